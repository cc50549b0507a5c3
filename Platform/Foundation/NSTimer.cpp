#include <Foundation/NSTimer.h>

#include <algorithm>

NSTimer::NSTimer(double interval, bool repeats, Block block, Json userInfo)
    : m_interval(interval)
    , m_repeats(repeats)
    , m_block(std::move(block))
    , m_userInfo(std::move(userInfo))
{
    // A repeating timer needs a positive period (the platform uses 0.1 ms for a non-positive one).
    if (m_repeats && m_interval <= 0)
        m_interval = 0.0001;
    m_fireDate = currentClock().now() + std::max(0.0, m_interval);
}

std::shared_ptr<NSTimer> NSTimer::timerWithTimeInterval(double interval, bool repeats, Block block, Json userInfo)
{
    return makeObject<NSTimer>(interval, repeats, std::move(block), std::move(userInfo));
}

std::shared_ptr<NSTimer> NSTimer::scheduledTimerWithTimeInterval(double interval, bool repeats, Block block, Json userInfo)
{
    auto timer = timerWithTimeInterval(interval, repeats, std::move(block), std::move(userInfo));
    timer->addToRunLoop(NSDefaultRunLoopMode);
    return timer;
}

void NSTimer::addToRunLoop(const NSRunLoopMode& mode)
{
    if (!m_valid)
        return;
    if (std::find(m_modes.begin(), m_modes.end(), mode) == m_modes.end())
        m_modes.push_back(mode);
    RunLoop& loop = RunLoop::main();
    if (m_id != 0 && loop.isScheduled(m_id)) {
        loop.addMode(m_id, mode);
        return;
    }
    // The loop's entry owns the timer: it stays alive until it is invalidated (or, one-shot, fired).
    auto self = this->self<NSTimer>();
    m_id = loop.schedule(m_fireDate, m_repeats ? m_interval : 0, m_modes, [self] { self->fireFromRunLoop(); });
}

void NSTimer::fireFromRunLoop()
{
    if (!m_valid)
        return;
    if (!m_repeats)
        m_id = 0; // the loop has already dropped a one-shot entry
    fire();
}

void NSTimer::fire()
{
    if (!m_valid || !m_block)
        return;
    // Keep the block alive while it runs even if it invalidates its own timer.
    Block block = m_block;
    block(*this);
    if (!m_repeats)
        invalidate();
}

void NSTimer::invalidate()
{
    if (!m_valid)
        return;
    m_valid = false;
    m_block = nullptr; // releases what the block holds, as the platform releases the target
    if (m_id != 0) {
        RunLoop::TimerID id = m_id;
        m_id = 0;
        RunLoop::main().cancel(id); // may drop the last reference to this timer: touch nothing after
    }
}

double NSTimer::fireDate() const
{
    if (m_id != 0) {
        double t = RunLoop::main().fireDate(m_id);
        if (t >= 0)
            return t;
    }
    return m_fireDate;
}

void NSTimer::setFireDate(double clockTime)
{
    m_fireDate = clockTime;
    if (m_id != 0)
        RunLoop::main().setFireDate(m_id, clockTime);
}

void RunLoop::addTimer(const std::shared_ptr<NSTimer>& timer, const NSRunLoopMode& mode)
{
    if (timer)
        timer->addToRunLoop(mode);
}
