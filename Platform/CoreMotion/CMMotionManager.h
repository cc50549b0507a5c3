#pragma once
// CMMotionManager: gyroscope and accelerometer samples of the motion source (CMMotionSource.h),
// taken every update interval on the run loop's clock (interval 0: as often as the sensors deliver,
// 100 per second) and handed to the given operation queue until the updates are stopped. A sample
// already queued when updates stop is not handed over. Availability follows the device facts.
#include <CoreMotion/CMMotionSource.h>
#include <Foundation/NSError.h>
#include <Foundation/NSObject.h>

#include <functional>
#include <memory>
#include <optional>

class NSOperationQueue;
class NSTimer;

class CMLogItem : public NSObject {
public:
    // Seconds on the run loop's clock when the sample was taken.
    double timestamp = 0;
};

class CMGyroData : public CMLogItem {
public:
    CMRotationRate rotationRate;
};

class CMAccelerometerData : public CMLogItem {
public:
    CMAcceleration acceleration;
};

using CMGyroHandler = std::function<void(const std::shared_ptr<CMGyroData>& gyroData, const std::optional<NSError>& error)>;
using CMAccelerometerHandler = std::function<void(const std::shared_ptr<CMAccelerometerData>& accelerometerData, const std::optional<NSError>& error)>;

class CMMotionManager : public NSObject {
public:
    static std::shared_ptr<CMMotionManager> create();
    ~CMMotionManager() override;

    // The fastest the sensors deliver: 100 samples per second.
    static constexpr double kShortestInterval = 0.01;

    // --- gyroscope ---
    bool isGyroAvailable() const;
    bool isGyroActive() const { return m_gyroTimer != nullptr; }
    double gyroUpdateInterval() const { return m_gyroInterval; }
    // Takes effect at the next start.
    void setGyroUpdateInterval(double seconds) { m_gyroInterval = seconds; }
    // Nothing starts without a gyroscope; a second start replaces the queue and handler.
    void startGyroUpdatesToQueue(const std::shared_ptr<NSOperationQueue>& queue, CMGyroHandler handler);
    void stopGyroUpdates();
    // The last sample taken (nullptr before the first).
    std::shared_ptr<CMGyroData> gyroData() const { return m_gyroData; }

    // --- accelerometer ---
    bool isAccelerometerAvailable() const;
    bool isAccelerometerActive() const { return m_accelerometerTimer != nullptr; }
    double accelerometerUpdateInterval() const { return m_accelerometerInterval; }
    void setAccelerometerUpdateInterval(double seconds) { m_accelerometerInterval = seconds; }
    void startAccelerometerUpdatesToQueue(const std::shared_ptr<NSOperationQueue>& queue, CMAccelerometerHandler handler);
    void stopAccelerometerUpdates();
    std::shared_ptr<CMAccelerometerData> accelerometerData() const { return m_accelerometerData; }

protected:
    CMMotionManager() = default;

private:
    static double effectiveInterval(double requested);
    double m_gyroInterval = 0;
    double m_accelerometerInterval = 0;
    std::shared_ptr<NSTimer> m_gyroTimer, m_accelerometerTimer;
    std::shared_ptr<CMGyroData> m_gyroData;
    std::shared_ptr<CMAccelerometerData> m_accelerometerData;
    // Raised at every start and stop: a queued sample of an earlier run is dropped.
    std::shared_ptr<unsigned> m_gyroRun = std::make_shared<unsigned>(0);
    std::shared_ptr<unsigned> m_accelerometerRun = std::make_shared<unsigned>(0);
};
