#pragma once
// The headless host: runs the app's run loop on the manual clock (tests, scripts) or the real clock,
// draws the visible windows into pictures, and drives the app like a finger and a keyboard would.
#include <CoreGraphics/CGImage.h>
#include <CoreMotion/CMMotionSource.h>
#include <UIKit/UIView.h>
#include <UIKit/UIWindow.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

struct HostOptions {
    CGSize screenSize { 375, 667 };
    CGFloat scale = 2;
    // False: a manual clock that only moves when told to (tests). True: real time.
    bool realClock = false;
    // Draws the status bar (Host/StatusBar.h) over the windows in every screen picture.
    bool statusBar = true;
};

class HeadlessHost {
public:
    explicit HeadlessHost(HostOptions options = {});
    ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    const HostOptions& options() const { return m_options; }

    // --- time ---
    // Moves the clock (manual) or runs the loop (real) for `seconds`, running what falls due.
    void advance(double seconds);
    // Runs what is due now.
    void drain();

    // --- pictures ---
    // The screen as the visible windows show it now (black where none draws) with the status bar
    // on top, at the screen's scale. Each window's picture is kept as its last rendering, from which transitions blend.
    CGImageRef renderScreen();
    // renderScreen as a PNG file; false when it cannot be written.
    bool screenshot(const std::string& path);
    // One view (its bounds) as a picture at the screen's scale.
    CGImageRef renderView(const std::shared_ptr<UIView>& view);

    // --- finding views (in the visible windows, front window first, depth first) ---
    std::vector<std::shared_ptr<UIView>> allViews() const;
    std::shared_ptr<UIView> findByTag(long tag) const;
    // A view whose accessibilityText() is `text` (visible views first).
    std::shared_ptr<UIView> findByText(const std::string& text) const;
    std::shared_ptr<UIView> findByAccessibilityLabel(const std::string& label) const;
    template<class T>
    std::shared_ptr<T> findByClass() const
    {
        for (auto& v : allViews())
            if (auto t = std::dynamic_pointer_cast<T>(v))
                return t;
        return nullptr;
    }
    template<class T>
    std::vector<std::shared_ptr<T>> findAllByClass() const
    {
        std::vector<std::shared_ptr<T>> out;
        for (auto& v : allViews())
            if (auto t = std::dynamic_pointer_cast<T>(v))
                out.push_back(t);
        return out;
    }
    // The centre of a view on the screen.
    CGPoint screenPointOf(const std::shared_ptr<UIView>& view) const;

    // --- touches (screen points) ---
    // A finger goes down; returns its number.
    int touchDown(CGPoint point);
    void touchMove(int finger, CGPoint point);
    void touchUp(int finger);
    void touchCancel(int finger);
    // Several fingers in one event.
    std::vector<int> touchesDown(const std::vector<CGPoint>& points);
    void touchesMove(const std::vector<int>& fingers, const std::vector<CGPoint>& points);
    void touchesUp(const std::vector<int>& fingers);

    // Gestures built from those. Each advances the clock by its duration.
    void tap(CGPoint point, int taps = 1);
    bool tap(const std::shared_ptr<UIView>& view, int taps = 1);
    void longPress(CGPoint point, double duration = 0.8);
    void pan(CGPoint from, CGPoint to, double duration = 0.3, int steps = 10);
    // Two fingers about `centre`, `fromDistance` apart, ending `toDistance` apart.
    void pinch(CGPoint centre, double fromDistance, double toDistance, double duration = 0.3, int steps = 10);
    // Two fingers `distance` apart turning by `angle` radians (clockwise positive).
    void rotate(CGPoint centre, double distance, double angle, double duration = 0.3, int steps = 10);

    // --- motion ---
    // Turns the phone about its y axis (along the screen) at `rate` radians per second for `seconds`:
    // the clock advances and the motion managers take their samples as it goes; then the phone is
    // held still again. Positive turns its right edge away (the view swings to the left).
    void rotateDevice(double rate, double seconds);
    void rotateDevice(CMRotationRate rate, double seconds);

    // --- keyboard ---
    // Types into the first responder; false when there is none.
    bool typeText(const std::string& text);
    bool deleteBackward();

private:
    struct Finger {
        std::shared_ptr<UITouch> touch;
        std::shared_ptr<UIWindow> window;
    };
    std::shared_ptr<UIWindow> windowAt(CGPoint point) const;
    void send(const std::vector<int>& fingers);
    HostOptions m_options;
    std::shared_ptr<Clock> m_previousClock;
    std::vector<std::optional<Finger>> m_fingers;
};
