#pragma once
// One finger on the screen. Its location is kept in its window's coordinates; locationInView:
// converts. A touch keeps the view it first hit for its whole life.
#include <CoreGraphics/CGGeometry.h>
#include <Foundation/NSObject.h>
#include <UIKit/UIKitDefines.h>

#include <memory>
#include <vector>

class UIView;
class UIWindow;
class UIGestureRecognizer;

class UITouch : public NSObject {
public:
    // A new touch at a point of `window` (the host and the test driver make these).
    static std::shared_ptr<UITouch> create(const std::shared_ptr<UIWindow>& window, CGPoint locationInWindow, double timestamp);

    // nullptr `view` gives window coordinates.
    CGPoint locationInView(const std::shared_ptr<UIView>& view) const;
    CGPoint previousLocationInView(const std::shared_ptr<UIView>& view) const;
    std::shared_ptr<UIView> view() const { return m_view.lock(); }
    std::shared_ptr<UIWindow> window() const { return m_window.lock(); }
    UITouchPhase phase() const { return m_phase; }
    unsigned long tapCount() const { return m_tapCount; }
    double timestamp() const { return m_timestamp; }
    // The recognisers that receive this touch (fixed when it began).
    std::vector<std::shared_ptr<UIGestureRecognizer>> gestureRecognizers() const;

    // Moves the touch (the host's driver); the phase becomes Moved (Stationary when it did not move).
    void moveTo(CGPoint locationInWindow, double timestamp);
    void setPhase(UITouchPhase phase, double timestamp);
    void setTapCount(unsigned long n) { m_tapCount = n; }

    // --- used by the window's event dispatch ---
    void setView(const std::shared_ptr<UIView>& v) { m_view = v; }
    void setGestureRecognizers(std::vector<std::weak_ptr<UIGestureRecognizer>> g) { m_recognizers = std::move(g); }
    const std::vector<std::weak_ptr<UIGestureRecognizer>>& recognizerLinks() const { return m_recognizers; }
    // The view no longer receives this touch (a recogniser took it).
    bool isCancelledForView() const { return m_cancelledForView; }
    void setCancelledForView(bool c) { m_cancelledForView = c; }
    // Whether the view has been sent touchesBegan for it (delayed touches may not have been).
    bool viewSawBegan() const { return m_viewSawBegan; }
    void setViewSawBegan(bool b) { m_viewSawBegan = b; }
    bool viewSawEnd() const { return m_viewSawEnd; }
    void setViewSawEnd(bool b) { m_viewSawEnd = b; }
    CGPoint windowLocation() const { return m_location; }

protected:
    UITouch() = default;

private:
    std::weak_ptr<UIWindow> m_window;
    std::weak_ptr<UIView> m_view;
    std::vector<std::weak_ptr<UIGestureRecognizer>> m_recognizers;
    CGPoint m_location, m_previous;
    UITouchPhase m_phase = UITouchPhaseBegan;
    unsigned long m_tapCount = 1;
    double m_timestamp = 0;
    bool m_cancelledForView = false;
    bool m_viewSawBegan = false;
    bool m_viewSawEnd = false;
};

// The platform's NSSet of touches.
class UITouchSet : public std::vector<std::shared_ptr<UITouch>> {
public:
    using std::vector<std::shared_ptr<UITouch>>::vector;
    std::shared_ptr<UITouch> anyObject() const { return empty() ? nullptr : front(); }
    size_t count() const { return size(); }
    bool containsObject(const std::shared_ptr<UITouch>& t) const;
};
