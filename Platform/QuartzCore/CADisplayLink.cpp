/*
 * Drives a callback from a repeating main run-loop timer. Adding or removing a mode rebuilds the
 * timer in reschedule(), and each firing lands in step(), which stamps the time and runs the
 * callback unless the link is paused. invalidate() is final: afterwards the link takes no further
 * mode.
 */
#include <QuartzCore/CADisplayLink.h>

#include <Foundation/Clock.h>

#include <algorithm>

std::shared_ptr<CADisplayLink> CADisplayLink::displayLinkWithBlock(Callback callback)
{
    return makeObject<CADisplayLink>(std::move(callback));
}

CADisplayLink::~CADisplayLink()
{
    if (m_timer)
        RunLoop::main().cancel(m_timer);
}

void CADisplayLink::addToRunLoop(RunLoop& loop, const NSRunLoopMode& mode)
{
    if (!m_valid)
        return;
    if (std::find(m_modes.begin(), m_modes.end(), mode) != m_modes.end())
        return;
    m_modes.push_back(mode);
    reschedule();
}

void CADisplayLink::removeFromRunLoop(RunLoop& loop, const NSRunLoopMode& mode)
{
    m_modes.erase(std::remove(m_modes.begin(), m_modes.end(), mode), m_modes.end());
    reschedule();
}

void CADisplayLink::reschedule()
{
    if (m_timer) {
        RunLoop::main().cancel(m_timer);
        m_timer = 0;
    }
    if (!m_valid || m_modes.empty())
        return;
    // With a frame interval of 2 the timer fires every 2/60 s, about 33 ms, first one interval
    // from now.
    double interval = duration() * double(m_frameInterval);
    // The run loop owns the scheduled link (and through it the target) until invalidate().
    auto self = this->self<CADisplayLink>();
    m_timer = RunLoop::main().schedule(currentClock().now() + interval, interval, m_modes, [self] { self->step(); });
}

void CADisplayLink::invalidate()
{
    if (!m_valid)
        return;
    m_valid = false;
    m_modes.clear();
    if (m_timer)
        RunLoop::main().cancel(m_timer);
    m_timer = 0;
    m_callback = nullptr;
}

void CADisplayLink::step()
{
    if (!m_valid || m_paused)
        return;
    m_timestamp = currentClock().now();
    // Holds the link until the callback returns, even if that drops its last other owner.
    auto keep = self<CADisplayLink>();
    auto callback = m_callback; // the callback may invalidate the link
    if (callback)
        callback(*this);
}
