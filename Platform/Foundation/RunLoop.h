#pragma once
// The main run loop: the main queue, timers and run-loop modes. Every callback the app sees runs on
// the thread that drives this loop. Work may be posted from any thread.
#include <Foundation/Clock.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <deque>
#include <string>
#include <thread>
#include <vector>

class NSTimer;

using NSRunLoopMode = std::string;
extern const NSRunLoopMode NSDefaultRunLoopMode;   // "kCFRunLoopDefaultMode"
extern const NSRunLoopMode NSRunLoopCommonModes;   // "kCFRunLoopCommonModes": default and tracking
extern const NSRunLoopMode UITrackingRunLoopMode;  // "UITrackingRunLoopMode": while a scroll view is dragged

class RunLoop {
public:
    using TimerID = uint64_t;

    // The main run loop. The first call records the calling thread as the main thread.
    static RunLoop& main();
    static bool isMainThread();

    // Posts work to run on the main thread in a later turn, in posting order. Any thread.
    void post(std::function<void()> work);

    // Schedules `work` at clock time `fireAt`; with interval > 0 it repeats. It runs only while the loop
    // is in one of `modes` (NSRunLoopCommonModes means every mode). A due timer whose mode is not
    // current waits until that mode comes back, then fires once. Main thread only.
    TimerID schedule(double fireAt, double interval, std::vector<NSRunLoopMode> modes, std::function<void()> work);
    // Also runs in `mode` from now on.
    void addMode(TimerID id, const NSRunLoopMode& mode);
    void cancel(TimerID id);
    // Adds an NSTimer in `mode` (Foundation/NSTimer.h); the loop owns it until it is invalidated.
    void addTimer(const std::shared_ptr<NSTimer>& timer, const NSRunLoopMode& mode);
    bool isScheduled(TimerID id) const;
    // The next fire time of a scheduled timer, or a negative value.
    double fireDate(TimerID id) const;
    void setFireDate(TimerID id, double fireAt);

    // The mode the loop is running in. Scroll views switch to the tracking mode while dragged.
    const NSRunLoopMode& currentMode() const { return m_mode; }
    void setCurrentMode(const NSRunLoopMode& mode);

    // Runs everything that is due now: posted work (including what that work posts) and due timers.
    // Returns how many items ran.
    size_t drain();

    // Manual clock: moves the clock forward by `seconds`, stopping at each due timer in time order,
    // and runs it and the work it posts, then drains at the end time. Real clock: runs the loop for
    // that long, waiting between items, and returns at the end time (or when stop() is called).
    void advance(double seconds);

    // Runs until `done()` is true or `realTimeout` seconds of wall time have passed, waiting (not
    // sleeping) for work posted from other threads. Returns done(). On a manual clock time does not
    // move, so only posted work and timers already due run.
    bool runUntil(const std::function<bool()>& done, double realTimeout = 10.0);

    // The app's loop: runs until stop() is called.
    void run();
    void stop();

    // Drops every timer and posted item (between tests).
    void reset();

private:
    RunLoop();
    struct Timer {
        double fireAt = 0;
        double interval = 0;
        std::vector<NSRunLoopMode> modes;
        std::function<void()> work;
    };
    bool runsIn(const Timer& t) const;
    bool runPosted();
    bool runOneDueTimer(double now);
    double nextDueTime() const; // earliest timer eligible in the current mode; <0 if none
    static std::chrono::steady_clock::time_point deadlineAfter(double seconds);
    // Runs and waits as runUntil does, up to a wall-clock deadline.
    bool runUntilDeadline(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline);

    std::thread::id m_mainThread;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_posted;
    std::map<TimerID, Timer> m_timers;
    TimerID m_nextID = 1;
    NSRunLoopMode m_mode;
    bool m_stop = false;
};
