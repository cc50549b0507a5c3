/*
 * Runs repeating timers that read the shared motion source, store the newest sample in the manager
 * and post it to an operation queue. Gyroscope and accelerometer take the same path through
 * startSampling but keep separate timers, intervals and run counters. The counter ties the stages
 * together: a queued block calls the handler only if the counter still has the value it captured.
 */
#include <CoreMotion/CMMotionManager.h>

#include <Foundation/Clock.h>
#include <Foundation/Device.h>
#include <Foundation/NSOperationQueue.h>
#include <Foundation/NSTimer.h>
#include <Foundation/RunLoop.h>

std::shared_ptr<CMMotionManager> CMMotionManager::create() { return makeObject<CMMotionManager>(); }

// Ends both timers and gives back the source's user counts; a stop with no running timer does
// nothing.
CMMotionManager::~CMMotionManager()
{
    stopGyroUpdates();
    stopAccelerometerUpdates();
}

double CMMotionManager::effectiveInterval(double requested)
{
    // Zero, negative and NaN requests fail the comparison and give 0.01, as does 0.005; 0.02 is
    // kept.
    return requested > kShortestInterval ? requested : kShortestInterval;
}

bool CMMotionManager::isGyroAvailable() const { return Device::current().hasGyroscope; }
bool CMMotionManager::isAccelerometerAvailable() const { return Device::current().hasAccelerometer; }

namespace {
// A null queue means the main queue. keep runs before the sample is queued, so the manager's
// latest value is updated even if the handler block is later dropped.
template<class Sample, class Handler, class Fill>
std::shared_ptr<NSTimer> startSampling(double interval, const std::shared_ptr<NSOperationQueue>& given, Handler handler,
    std::shared_ptr<unsigned> run, std::function<void(const std::shared_ptr<Sample>&)> keep, Fill fill)
{
    auto queue = given ? given : NSOperationQueue::mainQueue();
    // Retires blocks of the earlier run: once the counter goes from 1 to 2, a block holding 1 no
    // longer matches.
    const unsigned mine = ++*run;
    auto timer = NSTimer::timerWithTimeInterval(interval, true, [queue, handler, run, mine, keep, fill](NSTimer&) {
        auto sample = std::make_shared<Sample>();
        sample->timestamp = currentClock().now();
        fill(*sample);
        keep(sample);
        std::weak_ptr<unsigned> weakRun = run;
        queue->addOperationWithBlock([handler, weakRun, mine, sample] {
            // Stopped (or restarted) since this sample was taken: it is not handed over.
            auto r = weakRun.lock();
            if (!r || *r != mine)
                return;
            handler(sample, std::nullopt);
        });
    });
    // Samples go on while a scroll view tracks a finger.
    timer->addToRunLoop(NSRunLoopCommonModes);
    return timer;
}
} // namespace

void CMMotionManager::startGyroUpdatesToQueue(const std::shared_ptr<NSOperationQueue>& queue, CMGyroHandler handler)
{
    if (!isGyroAvailable() || !handler)
        return;
    // Read before the timer is replaced, so that a restart does not count this manager twice in
    // the source.
    const bool wasActive = isGyroActive();
    if (m_gyroTimer)
        m_gyroTimer->invalidate();
    // The manager owns the timer, so a strong reference in the timer's block would form a cycle
    // and keep the manager alive.
    std::weak_ptr<CMMotionManager> weak = self<CMMotionManager>();
    m_gyroTimer = startSampling<CMGyroData>(effectiveInterval(m_gyroInterval), queue, std::move(handler), m_gyroRun,
        [weak](const std::shared_ptr<CMGyroData>& s) { if (auto me = weak.lock()) me->m_gyroData = s; },
        [](CMGyroData& s) { s.rotationRate = CMMotionSource::rotationRate(); });
    if (!wasActive)
        CMMotionSource::gyroUpdatesStarted();
}

void CMMotionManager::stopGyroUpdates()
{
    if (!m_gyroTimer)
        return;
    m_gyroTimer->invalidate();
    m_gyroTimer.reset();
    // Invalidating the timer only prevents new samples; raising the counter drops those already
    // queued.
    ++*m_gyroRun;
    CMMotionSource::gyroUpdatesStopped();
}

void CMMotionManager::startAccelerometerUpdatesToQueue(const std::shared_ptr<NSOperationQueue>& queue, CMAccelerometerHandler handler)
{
    if (!isAccelerometerAvailable() || !handler)
        return;
    const bool wasActive = isAccelerometerActive();
    if (m_accelerometerTimer)
        m_accelerometerTimer->invalidate();
    std::weak_ptr<CMMotionManager> weak = self<CMMotionManager>();
    m_accelerometerTimer = startSampling<CMAccelerometerData>(effectiveInterval(m_accelerometerInterval), queue, std::move(handler), m_accelerometerRun,
        [weak](const std::shared_ptr<CMAccelerometerData>& s) { if (auto me = weak.lock()) me->m_accelerometerData = s; },
        [](CMAccelerometerData& s) { s.acceleration = CMMotionSource::acceleration(); });
    if (!wasActive)
        CMMotionSource::accelerometerUpdatesStarted();
}

void CMMotionManager::stopAccelerometerUpdates()
{
    // Keeps the source's count balanced: a repeated stop must not give back a use that was already
    // returned.
    if (!m_accelerometerTimer)
        return;
    m_accelerometerTimer->invalidate();
    m_accelerometerTimer.reset();
    ++*m_accelerometerRun;
    CMMotionSource::accelerometerUpdatesStopped();
}
