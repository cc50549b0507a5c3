// The motion manager over the host-driven motion source: sample rates on the manual clock, the queue
// samples go through, stopping, availability from the device facts.
#include "support/FolioTest.h"

#include <CoreMotion/CMMotionManager.h>
#include <Foundation/Device.h>
#include <Foundation/NSOperationQueue.h>
#include <Host/HeadlessHost.h>

#include <atomic>
#include <cmath>
#include <vector>

namespace {

// The motion source is reached through static calls, so its state is shared by the whole process.
// Resetting it after each test keeps a rotation or acceleration set by one from reaching the next.
class MotionManagerTest : public FolioTest {
protected:
    void TearDown() override
    {
        CMMotionSource::reset();
        FolioTest::TearDown();
    }
};

TEST_F(MotionManagerTest, IntervalsGiveTheirSampleRatesOnTheManualClock)
{
    // The expected count is the time divided by the interval, with the interval held to at least
    // 0.01 s. So 0.001 over half a second gives 0.5 / 0.01 = 50 samples, not 500, and 0.25 over
    // one second gives 4.
    struct Case {
        double interval;
        double seconds;
        size_t samples;
    } cases[] = {
        { 0, 1.0, 100 },       // as fast as the sensors go
        { 0.001, 0.5, 50 },    // nothing faster than they go
        { 1.0 / 60, 1.0, 60 }, // the editor's accelerometer rate
        { 0.25, 1.0, 4 },
    };
    for (const auto& c : cases) {
        // A new host and manager for each case, so samples and clock time of the case before don't
        // count.
        HeadlessHost host;
        auto manager = CMMotionManager::create();
        manager->setGyroUpdateInterval(c.interval);
        std::vector<std::shared_ptr<CMGyroData>> seen;
        manager->startGyroUpdatesToQueue(NSOperationQueue::mainQueue(), [&](const std::shared_ptr<CMGyroData>& d, const std::optional<NSError>& e) {
            EXPECT_FALSE(e);
            seen.push_back(d);
        });
        ASSERT_TRUE(manager->isGyroActive());
        // The extra nanosecond keeps the last sample inside the span. Adding up 1/60 sixty times
        // may land a hair past 1.0, and that sample would then be missed.
        host.rotateDevice(0.75, c.seconds + 1e-9);
        EXPECT_EQ(seen.size(), c.samples) << "interval " << c.interval;
        // Timestamps must rise strictly; two samples with the same time would fail.
        for (size_t i = 1; i < seen.size(); ++i)
            EXPECT_GT(seen[i]->timestamp, seen[i - 1]->timestamp);
        ASSERT_FALSE(seen.empty());
        EXPECT_DOUBLE_EQ(seen.back()->rotationRate.y, 0.75);
        EXPECT_DOUBLE_EQ(seen.back()->rotationRate.x, 0);
        // Compares pointers: the polled value is the very object the handler was given last.
        EXPECT_EQ(manager->gyroData(), seen.back());
        // The handler holds a reference to seen, which is destroyed before manager, so the updates
        // are ended first.
        manager->stopGyroUpdates();
    }
}

TEST_F(MotionManagerTest, RotateDeviceTurnsThenHoldsThePhoneStill)
{
    HeadlessHost host;
    auto manager = CMMotionManager::create();
    std::vector<double> rates;
    manager->startGyroUpdatesToQueue(NSOperationQueue::mainQueue(), [&](const std::shared_ptr<CMGyroData>& d, const std::optional<NSError>&) {
        rates.push_back(d->rotationRate.y);
    });
    // No interval was set, and the samples come every 0.01 s: five while turning at -2 and, after
    // the next advance of 0.03 s, three at rest, which makes the 8 below.
    host.rotateDevice(-2.0, 0.05 + 1e-9);
    // The turn has ended by the time rotateDevice() returns, so the source is already back at 0.
    EXPECT_DOUBLE_EQ(CMMotionSource::rotationRate().y, 0);
    host.advance(0.03 + 1e-9);
    ASSERT_EQ(rates.size(), 8u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(rates[i], -2.0);
    for (size_t i = 5; i < 8; ++i)
        EXPECT_DOUBLE_EQ(rates[i], 0);
    // All three axes.
    host.rotateDevice(CMRotationRate { 0.1, 0.2, 0.3 }, 0.01 + 1e-9);
    // One interval of 0.01 s is enough for one sample, and gyroData() keeps it after the turn is
    // over.
    EXPECT_DOUBLE_EQ(manager->gyroData()->rotationRate.z, 0.3);
}

TEST_F(MotionManagerTest, StoppingEndsTheSamplesAndARestartReplacesTheHandler)
{
    HeadlessHost host;
    auto manager = CMMotionManager::create();
    int seen = 0;
    manager->startGyroUpdatesToQueue(NSOperationQueue::mainQueue(), [&](const std::shared_ptr<CMGyroData>&, const std::optional<NSError>&) {
        // Stops the updates from inside their own handler, while a sample is being delivered. One
        // second would bring 100 samples, and none may follow the third.
        if (++seen == 3)
            manager->stopGyroUpdates();
    });
    EXPECT_EQ(CMMotionSource::activeGyroUpdates(), 1u);
    host.rotateDevice(1.0, 1.0);
    EXPECT_EQ(seen, 3);
    EXPECT_FALSE(manager->isGyroActive());
    EXPECT_EQ(CMMotionSource::activeGyroUpdates(), 0u);

    // A second start replaces the first handler and its queue: samples go to the new one only.
    int first = 0;
    // Replaced before the clock moves, so this handler must not see a single sample.
    manager->startGyroUpdatesToQueue(NSOperationQueue::mainQueue(), [&](const std::shared_ptr<CMGyroData>&, const std::optional<NSError>&) { ++first; });
    auto queue = NSOperationQueue::create();
    queue->setMaxConcurrentOperationCount(1);
    // Atomic because this handler runs on the queue's own thread while the test reads the count.
    std::atomic<int> offMain { 0 };
    manager->startGyroUpdatesToQueue(queue, [&](const std::shared_ptr<CMGyroData>&, const std::optional<NSError>&) { ++offMain; });
    // Replacing a handler must not register the manager a second time.
    EXPECT_EQ(CMMotionSource::activeGyroUpdates(), 1u);
    host.advance(0.05 + 1e-9);
    // advance() only gets the samples queued; without this wait the count could be read before the
    // handlers have run.
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(offMain.load(), 5);
    manager->stopGyroUpdates();
    // Time for five more samples, none of which may arrive after the stop.
    host.advance(0.05);
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(offMain.load(), 5);
}

TEST_F(MotionManagerTest, AManagerThatGoesStopsItsUpdates)
{
    HeadlessHost host;
    int seen = 0;
    {
        // The scope drops the last reference without calling stop. The counts fall to 0 only if
        // running updates don't themselves keep the manager alive.
        auto manager = CMMotionManager::create();
        manager->startGyroUpdatesToQueue(NSOperationQueue::mainQueue(), [&](const std::shared_ptr<CMGyroData>&, const std::optional<NSError>&) { ++seen; });
        manager->startAccelerometerUpdatesToQueue(NSOperationQueue::mainQueue(), [&](const std::shared_ptr<CMAccelerometerData>&, const std::optional<NSError>&) { ++seen; });
        EXPECT_EQ(CMMotionSource::activeAccelerometerUpdates(), 1u);
    }
    EXPECT_EQ(CMMotionSource::activeGyroUpdates(), 0u);
    EXPECT_EQ(CMMotionSource::activeAccelerometerUpdates(), 0u);
    // Half a second would bring samples to both handlers if either were still registered.
    host.advance(0.5);
    EXPECT_EQ(seen, 0);
}

TEST_F(MotionManagerTest, AccelerometerSamplesTheSourcesAcceleration)
{
    HeadlessHost host;
    auto manager = CMMotionManager::create();
    manager->setAccelerometerUpdateInterval(1.0 / 60);
    EXPECT_DOUBLE_EQ(manager->accelerometerUpdateInterval(), 1.0 / 60);
    std::vector<CMAcceleration> seen;
    manager->startAccelerometerUpdatesToQueue(NSOperationQueue::mainQueue(), [&](const std::shared_ptr<CMAccelerometerData>& d, const std::optional<NSError>&) {
        seen.push_back(d->acceleration);
    });
    // 0.5 s at 60 samples a second gives 30, with the same extra nanosecond against rounding.
    host.advance(0.5 + 1e-9);
    ASSERT_EQ(seen.size(), 30u);
    // Acceleration is in units of g, so gravity alone reads -1 along y when the phone stands
    // upright.
    EXPECT_DOUBLE_EQ(seen.back().y, -1) << "upright and still";
    // Changed while updates are running: the next sample must carry the new value without a
    // restart, so one more interval is enough.
    CMMotionSource::setAcceleration({ 0.5, -0.5, 0.7 });
    host.advance(1.0 / 60 + 1e-9);
    EXPECT_DOUBLE_EQ(seen.back().x, 0.5);
    EXPECT_DOUBLE_EQ(manager->accelerometerData()->acceleration.z, 0.7);
    manager->stopAccelerometerUpdates();
    EXPECT_FALSE(manager->isAccelerometerActive());
}

TEST_F(MotionManagerTest, AvailabilityFollowsTheDeviceFacts)
{
    HeadlessHost host;
    auto manager = CMMotionManager::create();
    EXPECT_TRUE(manager->isGyroAvailable());
    EXPECT_TRUE(manager->isAccelerometerAvailable());
    // The manager already exists, so this also shows that availability is asked for at each call
    // and not remembered from its creation.
    Device::update([](DeviceFacts& d) {
        d.hasGyroscope = false;
        d.hasAccelerometer = false;
    });
    EXPECT_FALSE(manager->isGyroAvailable());
    EXPECT_FALSE(manager->isAccelerometerAvailable());
    int seen = 0;
    // Starting without the sensor is allowed but does nothing: the manager stays inactive and the
    // handler is not called, not even with an error.
    manager->startGyroUpdatesToQueue(NSOperationQueue::mainQueue(), [&](const std::shared_ptr<CMGyroData>&, const std::optional<NSError>&) { ++seen; });
    manager->startAccelerometerUpdatesToQueue(NSOperationQueue::mainQueue(), [&](const std::shared_ptr<CMAccelerometerData>&, const std::optional<NSError>&) { ++seen; });
    EXPECT_FALSE(manager->isGyroActive());
    EXPECT_FALSE(manager->isAccelerometerActive());
    // With a gyroscope this turn would give samples; here the handlers stay silent and there is no
    // last value to poll.
    host.rotateDevice(3.0, 0.5);
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(manager->gyroData(), nullptr);
}

} // namespace
