#pragma once
// Timers on the main run loop. The run loop owns a scheduled timer (owners keep a weak_ptr or a
// shared_ptr they drop); invalidate() removes it. A timer fires only while the loop runs in one of
// the modes it was added to. Fire dates are on the run loop's clock (Foundation/Clock.h).
#include <Foundation/Json.h>
#include <Foundation/NSObject.h>
#include <Foundation/RunLoop.h>

#include <functional>
#include <memory>
#include <vector>

class NSTimer : public NSObject {
public:
    using Block = std::function<void(NSTimer&)>;

    // A timer added to the main run loop in the default mode, first firing `interval` seconds from now.
    static std::shared_ptr<NSTimer> scheduledTimerWithTimeInterval(double interval, bool repeats, Block block, Json userInfo = nullptr);
    // Target-selector form: the target is held weakly; once it is gone the timer invalidates itself.
    template<class T>
    static std::shared_ptr<NSTimer> scheduledTimerWithTimeInterval(double interval, const std::shared_ptr<T>& target, void (T::*selector)(NSTimer&), bool repeats, Json userInfo = nullptr)
    {
        auto timer = timerWithTimeInterval(interval, target, selector, repeats, std::move(userInfo));
        timer->addToRunLoop(NSDefaultRunLoopMode);
        return timer;
    }
    // An unscheduled timer: nothing happens until it is added (RunLoop::addTimer or addToRunLoop).
    static std::shared_ptr<NSTimer> timerWithTimeInterval(double interval, bool repeats, Block block, Json userInfo = nullptr);
    template<class T>
    static std::shared_ptr<NSTimer> timerWithTimeInterval(double interval, const std::shared_ptr<T>& target, void (T::*selector)(NSTimer&), bool repeats, Json userInfo = nullptr)
    {
        std::weak_ptr<T> weak = target;
        return timerWithTimeInterval(interval, repeats, [weak, selector](NSTimer& timer) {
            if (auto strong = weak.lock())
                ((*strong).*selector)(timer);
            else
                timer.invalidate();
        }, std::move(userInfo));
    }

    // Adds the timer to the main run loop in `mode` (again with another mode: it runs in both).
    // An invalidated timer cannot be added again.
    void addToRunLoop(const NSRunLoopMode& mode);
    // Stops the timer for good and releases it from the run loop. Safe to call from its own block.
    void invalidate();
    bool isValid() const { return m_valid; }
    // Fires now, outside its schedule; a one-shot timer is then invalidated.
    void fire();

    double timeInterval() const { return m_interval; }
    bool repeats() const { return m_repeats; }
    // Clock time of the next fire.
    double fireDate() const;
    // Moves the next fire (a repeating timer goes on every interval from there).
    void setFireDate(double clockTime);
    const Json& userInfo() const { return m_userInfo; }

protected:
    NSTimer(double interval, bool repeats, Block block, Json userInfo);

private:
    void fireFromRunLoop();
    double m_interval = 0;
    bool m_repeats = false;
    Block m_block;
    Json m_userInfo;
    bool m_valid = true;
    double m_fireDate = 0;
    RunLoop::TimerID m_id = 0;
    std::vector<NSRunLoopMode> m_modes;
};
