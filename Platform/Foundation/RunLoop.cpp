/*
 * Runs queued work and timers one at a time on the thread that drives the loop. Other threads may
 * post under m_mutex; drain takes each item out under that lock and calls it after releasing it,
 * so the work may itself post, schedule or cancel. Waiting happens in runUntilDeadline, which
 * drains, tests its condition and sleeps until there is more to do, a stop or the deadline. Timers
 * follow the current Clock, and with a manual one advance steps time from one fire to the next.
 */
#include <Foundation/RunLoop.h>

#include <algorithm>
#include <chrono>
#include <cmath>

const NSRunLoopMode NSDefaultRunLoopMode = "kCFRunLoopDefaultMode";
const NSRunLoopMode NSRunLoopCommonModes = "kCFRunLoopCommonModes";
const NSRunLoopMode UITrackingRunLoopMode = "UITrackingRunLoopMode";

namespace {
std::shared_ptr<Clock>& clockSlot()
{
    static std::shared_ptr<Clock> clock = std::make_shared<RealClock>();
    return clock;
}
} // namespace

double RealClock::now() const
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

Clock& currentClock() { return *clockSlot(); }

void setCurrentClock(std::shared_ptr<Clock> clock)
{
    if (clock)
        clockSlot() = std::move(clock);
}

// Whichever thread first calls main(), even through isMainThread(), is recorded as the main
// thread, so that first call must come from it.
RunLoop::RunLoop()
    : m_mainThread(std::this_thread::get_id())
    , m_mode(NSDefaultRunLoopMode)
{
}

RunLoop& RunLoop::main()
{
    static RunLoop* loop = new RunLoop(); // lives for the process; worker threads may still post at exit
    return *loop;
}

bool RunLoop::isMainThread() { return std::this_thread::get_id() == main().m_mainThread; }

void RunLoop::post(std::function<void()> work)
{
    if (!work)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_posted.push_back(std::move(work));
    }
    m_wake.notify_all();
}

RunLoop::TimerID RunLoop::schedule(double fireAt, double interval, std::vector<NSRunLoopMode> modes, std::function<void()> work)
{
    std::lock_guard lock(m_mutex);
    TimerID id = m_nextID++;
    if (modes.empty())
        modes.push_back(NSDefaultRunLoopMode);
    m_timers[id] = Timer { fireAt, interval > 0 ? interval : 0, std::move(modes), std::move(work) };
    m_wake.notify_all();
    return id;
}

void RunLoop::addMode(TimerID id, const NSRunLoopMode& mode)
{
    std::lock_guard lock(m_mutex);
    auto it = m_timers.find(id);
    if (it != m_timers.end() && std::find(it->second.modes.begin(), it->second.modes.end(), mode) == it->second.modes.end())
        it->second.modes.push_back(mode);
}

void RunLoop::cancel(TimerID id)
{
    std::function<void()> doomed;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_timers.find(id);
        if (it == m_timers.end())
            return;
        doomed = std::move(it->second.work); // destroyed outside the lock: it may own objects that cancel timers
        m_timers.erase(it);
    }
}

bool RunLoop::isScheduled(TimerID id) const
{
    std::lock_guard lock(m_mutex);
    return m_timers.count(id) != 0;
}

double RunLoop::fireDate(TimerID id) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_timers.find(id);
    return it == m_timers.end() ? -1.0 : it->second.fireAt;
}

void RunLoop::setFireDate(TimerID id, double fireAt)
{
    std::lock_guard lock(m_mutex);
    auto it = m_timers.find(id);
    if (it != m_timers.end())
        it->second.fireAt = fireAt;
}

void RunLoop::setCurrentMode(const NSRunLoopMode& mode)
{
    m_mode = mode == NSRunLoopCommonModes ? NSDefaultRunLoopMode : mode;
}

bool RunLoop::runsIn(const Timer& t) const
{
    // A timer in the common modes fires whatever the current mode is; one with only the default
    // mode waits while the loop is in UITrackingRunLoopMode.
    for (const auto& m : t.modes)
        if (m == NSRunLoopCommonModes || m == m_mode)
            return true;
    return false;
}

bool RunLoop::runPosted()
{
    std::function<void()> work;
    {
        std::lock_guard lock(m_mutex);
        if (m_posted.empty())
            return false;
        work = std::move(m_posted.front());
        m_posted.pop_front();
    }
    work();
    return true;
}

double RunLoop::nextDueTime() const
{
    double best = -1;
    for (const auto& [id, t] : m_timers)
        if (runsIn(t) && (best < 0 || t.fireAt < best))
            best = t.fireAt;
    return best;
}

bool RunLoop::runOneDueTimer(double now)
{
    std::function<void()> work;
    TimerID chosen = 0;
    {
        std::lock_guard lock(m_mutex);
        double best = 0;
        for (const auto& [id, t] : m_timers) {
            if (!runsIn(t) || t.fireAt > now)
                continue;
            // The strict comparison keeps the first of equal fire times, and the map is walked in
            // id order, so the timer scheduled first fires first.
            if (chosen == 0 || t.fireAt < best) {
                chosen = id;
                best = t.fireAt;
            }
        }
        if (chosen == 0)
            return false;
        Timer& t = m_timers[chosen];
        if (t.interval > 0) {
            // Missed fires are skipped, as the platform's timers do: the next fire is the first
            // multiple of the interval after now.
            double next = t.fireAt + t.interval;
            // With fireAt 10, interval 2 and now 15, next is 12, already past, so it becomes 10 +
            // 2 * (floor(2.5) + 1) = 16.
            if (next <= now)
                next = t.fireAt + t.interval * (std::floor((now - t.fireAt) / t.interval) + 1);
            t.fireAt = next;
            work = t.work;
        } else {
            // A one-shot timer is gone before its work runs, so isScheduled is false inside it; a
            // repeating one already has its next fire date, which the work may change or cancel.
            work = std::move(t.work);
            m_timers.erase(chosen);
        }
    }
    if (work)
        work();
    return true;
}

size_t RunLoop::drain()
{
    size_t ran = 0;
    // Bounded so that work which re-posts itself forever cannot hang a test.
    for (size_t guard = 0; guard < 1000000; ++guard) {
        // Posted work goes first, so a due timer waits until the queue is empty.
        if (runPosted()) {
            ++ran;
            continue;
        }
        if (runOneDueTimer(currentClock().now())) {
            ++ran;
            continue;
        }
        break;
    }
    return ran;
}

void RunLoop::advance(double seconds)
{
    Clock& clock = currentClock();
    if (!clock.isManual()) {
        // The wait ends at the end time itself, not only at the next timer or posted item.
        runUntilDeadline([] { return false; }, deadlineAfter(std::max(0.0, seconds)));
        return;
    }
    auto& manual = static_cast<ManualClock&>(clock);
    const double end = manual.now() + std::max(0.0, seconds);
    drain();
    for (;;) {
        double due;
        {
            std::lock_guard lock(m_mutex);
            due = nextDueTime();
        }
        if (due < 0 || due > end)
            break;
        // Stops at each fire time instead of jumping to the end. A timer due at 1 and repeating
        // every 1 fires at 1, 2 and 3 in an advance of 3 from 0; one jump to 3 would fire it once,
        // as missed fires are skipped.
        manual.setNow(due);
        drain();
    }
    manual.setNow(end);
    drain();
}

std::chrono::steady_clock::time_point RunLoop::deadlineAfter(double seconds)
{
    using namespace std::chrono;
    return steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(seconds));
}

bool RunLoop::runUntil(const std::function<bool()>& done, double realTimeout)
{
    return runUntilDeadline(done, deadlineAfter(realTimeout));
}

bool RunLoop::runUntilDeadline(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline)
{
    using namespace std::chrono;
    for (;;) {
        drain();
        if (done())
            return true;
        std::unique_lock lock(m_mutex);
        if (steady_clock::now() >= deadline)
            return false;
        auto wakeAt = deadline;
        if (!currentClock().isManual()) {
            double due = nextDueTime();
            if (due >= 0) {
                double wait = std::max(0.0, due - currentClock().now());
                wakeAt = std::min(wakeAt, steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(wait)));
            }
        }
        // Testing the queue under the lock catches work posted after drain finished, whose notify
        // came before this wait.
        m_wake.wait_until(lock, wakeAt, [&] { return !m_posted.empty() || m_stop; });
        if (m_stop) {
            // The flag is used up here, so one stop ends one run, and a stop made before the run
            // began ends it after its first drain.
            m_stop = false;
            // Released first because done may call back into the loop and take the lock.
            lock.unlock();
            return done();
        }
    }
}

void RunLoop::run()
{
    runUntil([] { return false; }, 1e9);
}

void RunLoop::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
}

void RunLoop::reset()
{
    // Swapped out so that the work is destroyed after the lock is released, as in cancel. m_nextID
    // goes on counting, so an old id cannot match a later timer.
    std::deque<std::function<void()>> posted;
    std::map<TimerID, Timer> timers;
    {
        std::lock_guard lock(m_mutex);
        posted.swap(m_posted);
        timers.swap(m_timers);
        m_mode = NSDefaultRunLoopMode;
        m_stop = false;
    }
}
