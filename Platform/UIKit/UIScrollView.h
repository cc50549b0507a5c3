#pragma once
// A view whose bounds origin is the content offset: it scrolls its subviews over a content area,
// follows drags, decelerates, bounces with rubber-banding at the edges and snaps to pages. Motion
// runs on the run loop's clock; while a drag is in progress the main loop is in the tracking mode.
// While the user drags or the content decelerates, thin bars at the right and bottom edges show how
// much of the content is on screen and where; they fade out shortly after the scrolling stops.
#include <UIKit/UIView.h>

#include <Foundation/Observable.h>
#include <Foundation/RunLoop.h>

#include <functional>
#include <memory>

class UIScrollView;
class UIPanGestureRecognizer;

class UIScrollViewDelegate {
public:
    virtual ~UIScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(UIScrollView&) {}
    virtual void scrollViewWillBeginDragging(UIScrollView&) {}
    // `targetContentOffset` may be changed to move where the scroll comes to rest.
    virtual void scrollViewWillEndDragging(UIScrollView&, CGPoint /*velocity*/, CGPoint& /*targetContentOffset*/) {}
    virtual void scrollViewDidEndDragging(UIScrollView&, bool /*willDecelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(UIScrollView&) {}
    virtual void scrollViewDidEndDecelerating(UIScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(UIScrollView&) {}
};

inline constexpr CGFloat UIScrollViewDecelerationRateNormal = 0.998;
inline constexpr CGFloat UIScrollViewDecelerationRateFast = 0.99;

enum UIScrollViewIndicatorStyle {
    UIScrollViewIndicatorStyleDefault, // dark bars, for light content
    UIScrollViewIndicatorStyleBlack,
    UIScrollViewIndicatorStyleWhite,
};

enum UIScrollViewKeyboardDismissMode {
    UIScrollViewKeyboardDismissModeNone,
    UIScrollViewKeyboardDismissModeOnDrag,
    UIScrollViewKeyboardDismissModeInteractive,
};

class UIScrollView : public UIView {
public:
    static std::shared_ptr<UIScrollView> create(CGRect frame = CGRectZero);
    ~UIScrollView() override;

    CGSize contentSize() const { return m_contentSize; }
    void setContentSize(CGSize size);
    CGPoint contentOffset() const { return bounds().origin; }
    // Sets the offset at once (cancelling a running offset animation or deceleration) and tells the
    // delegate when it changed.
    void setContentOffset(CGPoint offset);
    // Animated: moves there over 0.3 s and then sends did-end-scrolling-animation.
    void setContentOffset(CGPoint offset, bool animated);
    // Key-value observation of "contentOffset" and "contentSize": told of every change with the new
    // and the old value.
    Observable<CGPoint>& contentOffsetObservable() { return m_offsetObservable; }
    Observable<CGSize>& contentSizeObservable() { return m_sizeObservable; }
    UIEdgeInsets contentInset() const { return m_contentInset; }
    void setContentInset(UIEdgeInsets inset);
    // Where the indicator bars run: inside the bounds by these insets (the navigation controller
    // sets them with the content inset).
    UIEdgeInsets scrollIndicatorInsets;
    void setScrollIndicatorInsets(UIEdgeInsets insets);
    // Scrolls the least distance that shows `rect` (content coordinates).
    void scrollRectToVisible(CGRect rect, bool animated);

    bool pagingEnabled = false;
    bool bounces = true;
    bool alwaysBounceVertical = false;
    bool alwaysBounceHorizontal = false;
    bool showsHorizontalScrollIndicator = true;
    bool showsVerticalScrollIndicator = true;
    bool scrollsToTop = true;
    bool directionalLockEnabled = false;
    bool delaysContentTouches = true;
    bool canCancelContentTouches = true;
    CGFloat decelerationRate = UIScrollViewDecelerationRateNormal;
    long keyboardDismissMode = UIScrollViewKeyboardDismissModeNone;
    void setPagingEnabled(bool v) { pagingEnabled = v; }
    void setBounces(bool v) { bounces = v; }
    void setAlwaysBounceVertical(bool v) { alwaysBounceVertical = v; }
    void setAlwaysBounceHorizontal(bool v) { alwaysBounceHorizontal = v; }
    void setShowsVerticalScrollIndicator(bool v);
    void setShowsHorizontalScrollIndicator(bool v);
    long indicatorStyle = UIScrollViewIndicatorStyleDefault;
    void setIndicatorStyle(long style);
    // Shows the indicators for a moment (as after a scroll) without moving the content.
    void flashScrollIndicators();
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled);

    bool isTracking() const { return m_tracking; }
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }

    std::shared_ptr<UIScrollViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<UIScrollViewDelegate>& delegate) { m_delegate = delegate; }

    // The recogniser that drags the content (other recognisers may require it to fail).
    std::shared_ptr<UIPanGestureRecognizer> panGestureRecognizer() const { return m_pan; }

    // --- The drag itself, in this view's superview-independent window points. The pan recogniser
    // drives these; hosts may too. ---
    void beginDrag(CGPoint location);
    void dragTo(CGPoint location);
    // `velocity` in points per second of the finger, in window coordinates.
    void endDrag(CGPoint velocity);
    void cancelDrag();

    // The offset range the content can rest in (insets included).
    CGPoint minimumContentOffset() const;
    CGPoint maximumContentOffset() const;

    void drawRect(CGRect rect) override;
    void layoutSubviews() override;
    // The drag only begins along an axis the content can move on, so that a swipe or an enclosing
    // scroll view of the other direction gets the touch.
    bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;

protected:
    explicit UIScrollView(CGRect frame);
    void setup();
    // Called after every change of the offset, before the delegate hears of it: tables and grids
    // bring their visible cells up to date here.
    virtual void contentOffsetDidChange() {}
    void setOffsetInternal(CGPoint offset);
    // A tap recogniser that leaves the touches to the views under it (rows, items, their controls)
    // and calls `action` with this view while it lives. Tables and collections select with it.
    std::shared_ptr<UIGestureRecognizer> addContentTapRecognizer(std::function<void(UIScrollView&)> action);

private:
    void handlePan();
    void startTicking();
    void stopTicking();
    void tick();
    void finishMotion(bool fromAnimation);
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    CGPoint clampedOffset(CGPoint p) const;
    CGPoint rubberBanded(CGPoint raw) const;
    CGPoint pageTarget(CGPoint velocity) const;
    // The indicator bars are two plain layers on this view's layer, above the subviews' layers: they
    // are no subviews (callers that walk `subviews()` never meet them) and need no hit testing.
    void showIndicators();
    void scheduleIndicatorFade(double delay);
    void fadeIndicators();
    void layoutIndicators();

    enum class Motion { None, Animation, Deceleration, Bounce };

    CGSize m_contentSize;
    UIEdgeInsets m_contentInset;
    bool m_scrollEnabled = true;
    bool m_tracking = false;
    bool m_dragging = false;
    bool m_decelerating = false;
    std::weak_ptr<UIScrollViewDelegate> m_delegate;
    std::shared_ptr<UIPanGestureRecognizer> m_pan;

    CGPoint m_dragStartLocation;
    CGPoint m_dragStartOffset;
    CGPoint m_pageAtDragStart;
    bool m_dragMoved = false;
    NSRunLoopMode m_modeBeforeDrag;

    Motion m_motion = Motion::None;
    RunLoop::TimerID m_ticker = 0;
    double m_motionStart = 0;
    double m_motionDuration = 0;
    CGPoint m_from;
    CGPoint m_to;
    bool m_exponential = false;
    enum class Indicators { Hidden, Shown, Fading };
    Indicators m_indicators = Indicators::Hidden;
    std::shared_ptr<CALayer> m_verticalIndicator;
    std::shared_ptr<CALayer> m_horizontalIndicator;
    long m_indicatorColourStyle = -1;
    RunLoop::TimerID m_indicatorFadeTimer = 0;
    Observable<CGPoint> m_offsetObservable;
    Observable<CGSize> m_sizeObservable;
};
