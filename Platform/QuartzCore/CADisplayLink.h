#pragma once
// A frame clock: calls its target once per display frame (1/60 s on the shared clock) while it is
// added to the main run loop in a mode that is current. Tests step it by advancing the manual
// clock (or call step() directly). While scheduled it holds its target, as on the platform, until
// invalidate().
#include <Foundation/NSObject.h>
#include <Foundation/RunLoop.h>

#include <functional>
#include <memory>
#include <vector>

class CADisplayLink : public NSObject {
public:
    using Callback = std::function<void(CADisplayLink&)>;

    static std::shared_ptr<CADisplayLink> displayLinkWithBlock(Callback callback);
    template<class T>
    static std::shared_ptr<CADisplayLink> displayLinkWithTarget(const std::shared_ptr<T>& target, void (T::*selector)(CADisplayLink&))
    {
        return displayLinkWithBlock([target, selector](CADisplayLink& link) { ((*target).*selector)(link); });
    }
    ~CADisplayLink() override;

    // Adds the link to the main run loop in `mode` (a second mode adds to the first).
    void addToRunLoop(RunLoop& loop, const NSRunLoopMode& mode);
    void removeFromRunLoop(RunLoop& loop, const NSRunLoopMode& mode);
    // Stops for good and releases the target.
    void invalidate();
    bool isPaused() const { return m_paused; }
    void setPaused(bool p) { m_paused = p; }
    // Frames between calls (1 = every frame).
    long frameInterval() const { return m_frameInterval; }
    void setFrameInterval(long n) { m_frameInterval = n < 1 ? 1 : n; reschedule(); }
    // Clock time of the last frame and the time between frames.
    double timestamp() const { return m_timestamp; }
    double duration() const { return 1.0 / 60.0; }
    bool isValid() const { return m_valid; }

    // One frame now (what the run loop does every frame).
    void step();

protected:
    explicit CADisplayLink(Callback callback) : m_callback(std::move(callback)) {}

private:
    void reschedule();
    Callback m_callback;
    std::vector<NSRunLoopMode> m_modes;
    RunLoop::TimerID m_timer = 0;
    bool m_paused = false;
    bool m_valid = true;
    long m_frameInterval = 1;
    double m_timestamp = 0;
};
