/*
 * Scrolls by moving the origin of the view's bounds, which serves as the content offset. The pan
 * drives beginDrag, dragTo and endDrag; endDrag picks a target and starts a motion, which a
 * run-loop ticker advances through tick until finishMotion. Animated offset changes use the same
 * motion fields and ticker, so one motion runs at a time and a new one replaces the old. Offsets
 * are applied in setOffsetInternal, which also tells the observable, the indicators and the
 * delegate. The delegate can change the motion from inside such a call, so tick checks it again
 * afterwards.
 */
#include <UIKit/UIScrollView.h>

#include <Foundation/Clock.h>
#include <QuartzCore/CAAnimation.h>
#include <UIKit/UIPanGestureRecognizer.h>
#include <UIKit/UITapGestureRecognizer.h>
#include <UIKit/UIWindow.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kAnimationDuration = 0.3;
constexpr double kBounceDuration = 0.3;
constexpr double kPagingDuration = 0.3;
constexpr CGFloat kMinimumVelocity = 20;   // points per second below which a release does not coast
constexpr CGFloat kPagingFlick = 150;      // a flick at least this fast turns the page

// The indicator bars: thickness, distance from the edge, shortest length (reached when the content
// is very long or pulled far past an edge), how long they stay after the scrolling stops (and after
// a flash) and how long they take to fade.
constexpr CGFloat kIndicatorThickness = 2.5;
constexpr CGFloat kIndicatorEdge = 3;
constexpr CGFloat kIndicatorMinimumLength = 7;
constexpr double kIndicatorHold = 0.25;
constexpr double kIndicatorFlashHold = 0.75;
constexpr double kIndicatorFadeDuration = 0.25;
// Above the subviews' layers (which keep the default 0) whatever order they are added in.
constexpr CGFloat kIndicatorZPosition = 1000;
const std::string kIndicatorFadeKey = "UIScrollView.indicatorFade";

CGColorRef indicatorColour(long style)
{
    switch (style) {
    case UIScrollViewIndicatorStyleBlack:
        return CGColorCreateGenericRGB(0, 0, 0, 0.5);
    case UIScrollViewIndicatorStyleWhite:
        return CGColorCreateGenericRGB(1, 1, 1, 0.5);
    default:
        return CGColorCreateGenericRGB(0, 0, 0, 0.35);
    }
}

// One bar along an axis: where it starts and how long it is, in the view's own (unscrolled)
// coordinates. `trackStart`/`trackLength` is the run the bar may use, `visible` the bounds'
// extent, `content` the content's extent with its insets, `offset` the offset from the smallest
// one and `range` the distance the content can move.
struct Bar {
    CGFloat start;
    CGFloat length;
};

Bar indicatorBar(CGFloat trackStart, CGFloat trackLength, CGFloat visible, CGFloat content, CGFloat offset, CGFloat range)
{
    // Insets larger than the view would give a negative track; zero keeps the limits of the clamp
    // below in order.
    trackLength = std::max<CGFloat>(0, trackLength);
    CGFloat length = content > 0 ? trackLength * std::min<CGFloat>(1, visible / content) : trackLength;
    // Pulled past an edge, the bar shortens by the excess and stays against that end.
    CGFloat excess = offset < 0 ? -offset : (offset > range ? offset - range : 0);
    // The lower limit gives way to a track shorter than the minimum, since std::clamp needs its
    // limits in order. With a 400-point track, 500 points visible of 2000 and a range of 1500, the
    // bar is 100 long; pulled 30 past an edge, it is 70.
    length = std::clamp(length - excess, std::min(kIndicatorMinimumLength, trackLength), trackLength);
    CGFloat progress = range > 0 ? std::clamp(offset / range, CGFloat(0), CGFloat(1)) : 0;
    // The bar travels over the part of the track it does not fill. In the same example, offset 750
    // is halfway, so the bar starts 150 points into the track; at the far edge its end meets the
    // track's end.
    return { trackStart + progress * (trackLength - length), length };
}

// How far content follows a finger beyond its edge: less and less the further it is pulled.
CGFloat rubberBand(CGFloat excess, CGFloat dimension)
{
    if (dimension <= 0)
        return 0;
    // A pull of 100 points in a 500-point view moves the content about 49.5. The result approaches
    // the dimension but never reaches it, however far the finger goes.
    return (1.0 - 1.0 / (excess * 0.55 / dimension + 1.0)) * dimension;
}

// Starts fast and slows down: at half the time it has covered 0.875 of the way.
double easeOut(double t) { return 1 - (1 - t) * (1 - t) * (1 - t); }
// Slow at both ends: 0.0625 of the way at a quarter of the time, and exactly half at half the
// time.
double easeInOut(double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2; }

} // namespace

std::shared_ptr<UIScrollView> UIScrollView::create(CGRect frame)
{
    auto view = makeObject<UIScrollView>(frame);
    // Must follow construction: setup takes a weak reference from self, which needs the object to
    // have its shared owner already.
    view->setup();
    return view;
}

UIScrollView::UIScrollView(CGRect frame)
    : UIView(frame)
{
    setClipsToBounds(true);
}

UIScrollView::~UIScrollView()
{
    // The callback holds the view weakly and would do nothing once it is gone, but the repeating
    // timer would go on firing in the main run loop.
    if (m_ticker)
        RunLoop::main().cancel(m_ticker);
    if (m_indicatorFadeTimer)
        RunLoop::main().cancel(m_indicatorFadeTimer);
}

void UIScrollView::setup()
{
    // A second call would otherwise add a second pan, and both would drive the same drag.
    if (m_pan)
        return;
    m_pan = UIPanGestureRecognizer::create();
    // The view owns the recognizer and the recognizer owns this closure, so a strong reference
    // here would be a cycle that keeps the view alive for good.
    std::weak_ptr<UIScrollView> weak = self<UIScrollView>();
    m_pan->addTarget([weak](UIGestureRecognizer&) {
        if (auto strong = weak.lock())
            strong->handlePan();
    });
    addGestureRecognizer(m_pan);
}

std::shared_ptr<UIGestureRecognizer> UIScrollView::addContentTapRecognizer(std::function<void(UIScrollView&)> action)
{
    std::weak_ptr<UIScrollView> weak = self<UIScrollView>();
    auto tap = UITapGestureRecognizer::create();
    tap->addTarget([weak, action = std::move(action)](UIGestureRecognizer&) {
        if (auto strong = weak.lock())
            action(*strong);
    });
    // Lets the views under the finger still receive their touches when the tap is recognised.
    tap->setCancelsTouchesInView(false);
    addGestureRecognizer(tap);
    return tap;
}

void UIScrollView::handlePan()
{
    auto pan = m_pan;
    auto window = this->window();
    CGPoint location = pan->locationInView(nullptr);
    switch (pan->state()) {
    case UIGestureRecognizerStateBegan: {
        // The pan begins after the finger has moved; start from where the finger went down.
        CGPoint t = pan->translationInView(nullptr);
        // If the finger is at 300 after moving 10, the drag starts from 290, and the dragTo that
        // follows applies those 10 points at once.
        beginDrag(CGPointMake(location.x - t.x, location.y - t.y));
        dragTo(location);
        break;
    }
    case UIGestureRecognizerStateChanged:
        dragTo(location);
        break;
    case UIGestureRecognizerStateEnded:
        endDrag(pan->velocityInView(nullptr));
        break;
    case UIGestureRecognizerStateCancelled:
    case UIGestureRecognizerStateFailed:
        cancelDrag();
        break;
    default:
        break;
    }
    (void)window;
}

// Leaves the offset as it is, even when smaller content puts it out of range; the next drag or
// clamped scroll brings it back.
void UIScrollView::setContentSize(CGSize size)
{
    m_contentSize = size;
    m_sizeObservable.set(size);
    if (m_indicators != Indicators::Hidden)
        layoutIndicators();
    setNeedsLayout();
}

void UIScrollView::setContentInset(UIEdgeInsets inset)
{
    // The offset keeps the content where it was relative to the inset's top and left, as on the
    // platform (a larger top inset moves the resting offset up).
    CGPoint offset = contentOffset();
    // Compared with the old inset, so this has to come before m_contentInset changes. When the top
    // inset grows from 0 to 64, an offset of 0 becomes -64, while an offset of 200 stays 200. Half
    // a point of slack absorbs rounding.
    bool atTop = std::abs(offset.y + m_contentInset.top) < 0.5;
    bool atLeft = std::abs(offset.x + m_contentInset.left) < 0.5;
    m_contentInset = inset;
    if (atTop)
        offset.y = -inset.top;
    if (atLeft)
        offset.x = -inset.left;
    setOffsetInternal(offset);
    // Needed even if the offset did not change: setOffsetInternal then returns early, and the
    // layout pass is what fits the indicators to the new range.
    setNeedsLayout();
}

void UIScrollView::setScrollEnabled(bool enabled)
{
    m_scrollEnabled = enabled;
    if (m_pan)
        m_pan->setEnabled(enabled);
}

CGPoint UIScrollView::minimumContentOffset() const
{
    return { -m_contentInset.left, -m_contentInset.top };
}

CGPoint UIScrollView::maximumContentOffset() const
{
    CGSize size = bounds().size;
    // In a 667-point view, 1000 points of content with a bottom inset of 50 can scroll to 383.
    // Content shorter than the view would give a maximum below the minimum; taking the larger of
    // the two leaves no range and keeps the clamps elsewhere valid.
    return { std::max(-m_contentInset.left, m_contentSize.width + m_contentInset.right - size.width),
        std::max(-m_contentInset.top, m_contentSize.height + m_contentInset.bottom - size.height) };
}

bool UIScrollView::canScrollHorizontally() const
{
    // With the always-bounce flag an axis accepts drags even without any range; the content then
    // only stretches and comes back on release.
    return alwaysBounceHorizontal || maximumContentOffset().x > minimumContentOffset().x;
}

bool UIScrollView::canScrollVertically() const
{
    return alwaysBounceVertical || maximumContentOffset().y > minimumContentOffset().y;
}

CGPoint UIScrollView::clampedOffset(CGPoint p) const
{
    CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    return { std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y) };
}

CGPoint UIScrollView::rubberBanded(CGPoint raw) const
{
    CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    CGSize size = bounds().size;
    auto axis = [&](CGFloat v, CGFloat mn, CGFloat mx, CGFloat dim) {
        // Without bouncing, the content stops dead at its edge while the finger goes on.
        if (!bounces)
            return std::clamp(v, mn, mx);
        if (v < mn)
            return mn - rubberBand(mn - v, dim);
        if (v > mx)
            return mx + rubberBand(v - mx, dim);
        return v;
    };
    return { axis(raw.x, lo.x, hi.x, size.width), axis(raw.y, lo.y, hi.y, size.height) };
}

void UIScrollView::setOffsetInternal(CGPoint offset)
{
    CGRect b = bounds();
    // Besides saving work, this ends the recursion when a delegate sets the same offset again from
    // scrollViewDidScroll.
    if (b.origin == offset)
        return;
    b.origin = offset;
    // The bounds change before anyone is told, so observers, indicators and the delegate read the
    // new offset.
    setBounds(b);
    m_offsetObservable.set(offset);
    if (m_indicators != Indicators::Hidden)
        layoutIndicators();
    contentOffsetDidChange();
    if (auto d = delegate())
        d->scrollViewDidScroll(*this);
}

void UIScrollView::setContentOffset(CGPoint offset)
{
    // An immediate offset ends a running motion, or the next tick would overwrite it. The delegate
    // gets no end-of-motion call for a motion stopped this way.
    if (m_motion != Motion::None) {
        bool wasDecelerating = m_decelerating;
        m_motion = Motion::None;
        m_decelerating = false;
        stopTicking();
        if (wasDecelerating && !m_dragging)
            scheduleIndicatorFade(kIndicatorHold);
    }
    setOffsetInternal(offset);
}

void UIScrollView::setContentOffset(CGPoint offset, bool animated)
{
    if (!animated) {
        setContentOffset(offset);
        return;
    }
    if (m_decelerating && !m_dragging)
        scheduleIndicatorFade(kIndicatorHold);
    m_decelerating = false;
    // With no distance to cover no animation starts, so scrollViewDidEndScrollingAnimation is not
    // sent in this case. A motion already running is stopped.
    if (offset == contentOffset()) {
        m_motion = Motion::None;
        stopTicking();
        return;
    }
    m_motion = Motion::Animation;
    // Starts from where the content is now, so replacing a motion halfway causes no jump.
    m_from = contentOffset();
    m_to = offset;
    m_motionStart = currentClock().now();
    m_motionDuration = kAnimationDuration;
    startTicking();
}

void UIScrollView::scrollRectToVisible(CGRect rect, bool animated)
{
    CGRect visible = UIEdgeInsetsInsetRect(bounds(), m_contentInset);
    CGPoint offset = contentOffset();
    if (CGRectGetMaxX(rect) > CGRectGetMaxX(visible))
        offset.x += CGRectGetMaxX(rect) - CGRectGetMaxX(visible);
    if (CGRectGetMinX(rect) < CGRectGetMinX(visible) + (offset.x - contentOffset().x))
        offset.x = CGRectGetMinX(rect) - m_contentInset.left;
    if (CGRectGetMaxY(rect) > CGRectGetMaxY(visible))
        offset.y += CGRectGetMaxY(rect) - CGRectGetMaxY(visible);
    // Tested against the view as already shifted by the step above, so the top edge wins when the
    // rectangle is too tall. With 0 to 500 visible and no insets, a rectangle from 480 to 1080
    // first gives offset 580, which would hide its top, and then 480.
    if (CGRectGetMinY(rect) < CGRectGetMinY(visible) + (offset.y - contentOffset().y))
        offset.y = CGRectGetMinY(rect) - m_contentInset.top;
    setContentOffset(clampedOffset(offset), animated);
}

void UIScrollView::beginDrag(CGPoint location)
{
    if (!m_scrollEnabled)
        return;
    // A finger on moving content stops it where it is.
    if (m_motion != Motion::None) {
        m_motion = Motion::None;
        stopTicking();
        if (m_decelerating) {
            m_decelerating = false;
        }
    }
    // Tracking means a finger is down; dragging starts with the first dragTo. A touch that only
    // stops moving content therefore sends the delegate no drag calls.
    m_tracking = true;
    m_dragMoved = false;
    m_dragStartLocation = location;
    m_dragStartOffset = contentOffset();
    m_pageAtDragStart = contentOffset();
}

void UIScrollView::dragTo(CGPoint location)
{
    if (!m_tracking)
        return;
    if (!m_dragging) {
        m_dragging = true;
        // Saved so that endDrag can put it back. During the drag the main loop is in tracking
        // mode, which holds up work scheduled for the default mode alone.
        m_modeBeforeDrag = RunLoop::main().currentMode();
        RunLoop::main().setCurrentMode(UITrackingRunLoopMode);
        if (keyboardDismissMode == UIScrollViewKeyboardDismissModeOnDrag || keyboardDismissMode == UIScrollViewKeyboardDismissModeInteractive)
            if (auto w = window())
                w->endEditing(true);
        showIndicators();
        if (auto d = delegate())
            d->scrollViewWillBeginDragging(*this);
    }
    // Worked out afresh from the start of the drag, because rubber-banding an offset that is
    // already banded would shrink the pull again at each move. A drag begun at offset 100 whose
    // finger goes from 300 to 250 gives 150. An axis that can't scroll keeps its starting offset.
    CGPoint raw = m_dragStartOffset;
    if (canScrollHorizontally())
        raw.x -= location.x - m_dragStartLocation.x;
    if (canScrollVertically())
        raw.y -= location.y - m_dragStartLocation.y;
    m_dragMoved = true;
    setOffsetInternal(rubberBanded(raw));
}

// With 320-point pages and a drag begun on page 1, release at offset 400 is page 1.25: a velocity
// of 200 goes on to page 2 at 640, while a slow release returns to page 1 at 320.
CGPoint UIScrollView::pageTarget(CGPoint velocity) const
{
    CGSize page = bounds().size;
    CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    CGPoint offset = contentOffset();
    auto axis = [&](CGFloat current, CGFloat start, CGFloat v, CGFloat dim, CGFloat mn, CGFloat mx) {
        if (dim <= 0)
            return current;
        CGFloat startPage = std::round(start / dim);
        CGFloat target;
        if (v > kPagingFlick)
            target = std::floor(current / dim) + 1;
        else if (v < -kPagingFlick)
            target = std::ceil(current / dim) - 1;
        else
            target = std::round(current / dim);
        // A flick turns at most one page from where the drag began.
        target = std::clamp(target, startPage - 1, startPage + 1);
        // The last page may be narrower than the view, so a whole multiple of the page size could
        // lie past the end of the content.
        return std::clamp(target * dim, mn, mx);
    };
    return { axis(offset.x, m_pageAtDragStart.x, velocity.x, page.width, lo.x, hi.x),
        axis(offset.y, m_pageAtDragStart.y, velocity.y, page.height, lo.y, hi.y) };
}

void UIScrollView::endDrag(CGPoint fingerVelocity)
{
    if (!m_tracking)
        return;
    m_tracking = false;
    if (!m_dragging) {
        // A touch that only stopped moving content lets the indicators go.
        scheduleIndicatorFade(kIndicatorHold);
        return;
    }
    m_dragging = false;
    // Must happen on every way out of a drag, or the main loop would stay in tracking mode; that
    // is why cancelDrag comes through here too.
    RunLoop::main().setCurrentMode(m_modeBeforeDrag.empty() ? NSDefaultRunLoopMode : m_modeBeforeDrag);
    // The content moves against the finger.
    CGPoint v { canScrollHorizontally() ? -fingerVelocity.x : 0, canScrollVertically() ? -fingerVelocity.y : 0 };
    CGPoint offset = contentOffset();
    CGPoint target;
    if (pagingEnabled) {
        target = pageTarget(v);
    } else {
        // The distance covered when the speed is multiplied by the rate every millisecond, summed
        // to rest. At a rate of 0.998 the factor is 0.499, so 1000 points per second coast 499
        // points. The rate must be below 1, or this divides by zero.
        double factor = decelerationRate / (1 - decelerationRate) / 1000.0;
        CGPoint natural { offset.x + v.x * factor, offset.y + v.y * factor };
        if (std::hypot(v.x, v.y) < kMinimumVelocity)
            natural = offset;
        // Coasting ends at the edge at the latest; it does not run past it and bounce.
        target = clampedOffset(natural);
        // From beyond an edge the content only comes back.
        if (offset.y < minimumContentOffset().y || offset.y > maximumContentOffset().y)
            target.y = clampedOffset(offset).y;
        if (offset.x < minimumContentOffset().x || offset.x > maximumContentOffset().x)
            target.x = clampedOffset(offset).x;
    }
    if (auto d = delegate())
        d->scrollViewWillEndDragging(*this, v, target);
    // Less than half a point on both axes is not worth a motion. The remainder is then set
    // directly, so the content still rests exactly on its target.
    bool moves = std::abs(target.x - offset.x) >= 0.5 || std::abs(target.y - offset.y) >= 0.5;
    if (auto d = delegate())
        d->scrollViewDidEndDragging(*this, moves);
    if (!moves) {
        if (target != offset)
            setOffsetInternal(target);
        scheduleIndicatorFade(kIndicatorHold);
        return;
    }
    m_decelerating = true;
    if (auto d = delegate())
        d->scrollViewWillBeginDecelerating(*this);
    if (!m_decelerating) {
        scheduleIndicatorFade(kIndicatorHold);
        return; // the delegate set an offset and stopped it
    }
    m_from = offset;
    m_to = target;
    m_exponential = false;
    m_motionStart = currentClock().now();
    // True when either axis is out of range. The whole motion is then a short bounce, even if the
    // other axis would have coasted.
    bool outside = clampedOffset(offset) != offset;
    if (pagingEnabled || outside) {
        m_motion = outside ? Motion::Bounce : Motion::Deceleration;
        m_motionDuration = outside ? kBounceDuration : kPagingDuration;
    } else {
        m_motion = Motion::Deceleration;
        // Coasts until the decaying speed falls below a point per second.
        double speed = std::max(1.0, std::hypot(v.x, v.y));
        // At a rate of 0.998, 100 points per second take about 2.3 seconds, while 1000 would take
        // 3.45 and are cut to 3. The time depends on the speed alone, not on how far the target
        // is. The floor of 1 on the speed keeps the logarithm from going positive.
        m_motionDuration = std::clamp(std::log(1.0 / speed) / std::log(decelerationRate) / 1000.0, 0.2, 3.0);
        m_exponential = true;
    }
    startTicking();
}

void UIScrollView::cancelDrag()
{
    if (!m_tracking)
        return;
    // Treated as a release at zero velocity, so content pulled past an edge still comes back, a
    // paged view still settles on a page, and the delegate gets the usual end calls.
    endDrag(CGPointZero);
}

void UIScrollView::startTicking()
{
    // A ticker already running serves the new motion, since tick reads its course from the motion
    // fields.
    if (m_ticker)
        return;
    std::weak_ptr<UIScrollView> weak = self<UIScrollView>();
    // The common modes keep the motion going while the main loop is in tracking mode for a drag in
    // another view.
    m_ticker = RunLoop::main().schedule(currentClock().now() + kFrame, kFrame, { NSRunLoopCommonModes }, [weak] {
        if (auto strong = weak.lock())
            strong->tick();
    });
}

void UIScrollView::stopTicking()
{
    if (m_ticker) {
        RunLoop::main().cancel(m_ticker);
        m_ticker = 0;
    }
}

void UIScrollView::tick()
{
    if (m_motion == Motion::None) {
        stopTicking();
        return;
    }
    // Progress follows the clock and not the number of ticks, so late ticks skip ahead and the
    // motion still ends on time. A duration of zero finishes at once.
    double t = m_motionDuration > 0 ? (currentClock().now() - m_motionStart) / m_motionDuration : 1;
    t = std::clamp(t, 0.0, 1.0);
    double f;
    if (m_motion == Motion::Animation)
        f = easeInOut(t);
    else if (m_motion == Motion::Deceleration && m_exponential) {
        // Exponential decay of the speed, normalised so it ends on the target.
        double total = m_motionDuration * 1000.0;
        double end = 1 - std::pow(decelerationRate, total);
        // Dividing by the decay reached at the end makes f exactly 1 there. At a rate of 0.998
        // over 2.3 seconds the end value is about 0.99; halfway through, 0.9 of the speed is gone,
        // so f is about 0.91.
        f = end > 0 ? (1 - std::pow(decelerationRate, t * total)) / end : 1;
    } else
        f = easeOut(t);
    CGPoint p { m_from.x + (m_to.x - m_from.x) * f, m_from.y + (m_to.y - m_from.y) * f };
    if (t >= 1)
        p = m_to;
    // Kept because setOffsetInternal calls the delegate, which may stop the motion from there. It
    // also tells finishMotion which end call to send.
    Motion motion = m_motion;
    setOffsetInternal(p);
    if (m_motion != motion)
        return; // a delegate changed course
    if (t >= 1)
        finishMotion(motion == Motion::Animation);
}

void UIScrollView::finishMotion(bool fromAnimation)
{
    // The motion and its ticker are cleared before the delegate hears of the end, so a new motion
    // started from that call is not undone here.
    m_motion = Motion::None;
    stopTicking();
    if (!m_dragging)
        scheduleIndicatorFade(kIndicatorHold);
    if (fromAnimation) {
        if (auto d = delegate())
            d->scrollViewDidEndScrollingAnimation(*this);
        return;
    }
    m_decelerating = false;
    if (auto d = delegate())
        d->scrollViewDidEndDecelerating(*this);
}

bool UIScrollView::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer)
{
    if (&recognizer != m_pan.get())
        return UIView::gestureRecognizerShouldBegin(recognizer);
    if (!m_scrollEnabled)
        return false;
    CGPoint t = m_pan->translationInView(nullptr);
    // The larger movement picks the axis, and a tie counts as vertical. A mostly sideways pan on a
    // view that scrolls only vertically is refused, which leaves it to other recognizers. Once
    // begun, the drag moves both axes that can scroll.
    if (std::abs(t.x) > std::abs(t.y))
        return canScrollHorizontally();
    return canScrollVertically();
}

void UIScrollView::drawRect(CGRect rect)
{
    UIView::drawRect(rect);
}

void UIScrollView::layoutSubviews()
{
    UIView::layoutSubviews();
    if (m_indicators != Indicators::Hidden)
        layoutIndicators();
}

// --- Indicators ---

void UIScrollView::setScrollIndicatorInsets(UIEdgeInsets insets)
{
    scrollIndicatorInsets = insets;
    if (m_indicators != Indicators::Hidden)
        layoutIndicators();
}

void UIScrollView::setShowsVerticalScrollIndicator(bool v)
{
    showsVerticalScrollIndicator = v;
    if (m_indicators != Indicators::Hidden)
        layoutIndicators();
}

void UIScrollView::setShowsHorizontalScrollIndicator(bool v)
{
    showsHorizontalScrollIndicator = v;
    if (m_indicators != Indicators::Hidden)
        layoutIndicators();
}

void UIScrollView::setIndicatorStyle(long style)
{
    indicatorStyle = style;
    if (m_indicators != Indicators::Hidden)
        layoutIndicators();
}

void UIScrollView::flashScrollIndicators()
{
    showIndicators();
    // While a drag or a coast goes on, its own end schedules the fade, so the flash must not start
    // one early.
    if (!m_dragging && !m_decelerating)
        scheduleIndicatorFade(kIndicatorFlashHold);
}

void UIScrollView::showIndicators()
{
    // A fade left over from earlier scrolling would otherwise take the bars away in the middle of
    // the new one.
    if (m_indicatorFadeTimer) {
        RunLoop::main().cancel(m_indicatorFadeTimer);
        m_indicatorFadeTimer = 0;
    }
    // Both bars are made together on first use, so testing one is enough. They start hidden, and
    // layoutIndicators decides which of them to show.
    if (!m_verticalIndicator) {
        for (auto* bar : { &m_verticalIndicator, &m_horizontalIndicator }) {
            *bar = CALayer::layer();
            (*bar)->setZPosition(kIndicatorZPosition);
            (*bar)->setCornerRadius(kIndicatorThickness / 2);
            (*bar)->setHidden(true);
            layer()->addSublayer(*bar);
        }
    }
    for (auto& bar : { m_verticalIndicator, m_horizontalIndicator }) {
        bar->removeAnimationForKey(kIndicatorFadeKey);
        bar->setOpacity(1);
    }
    m_indicators = Indicators::Shown;
    layoutIndicators();
}

void UIScrollView::scheduleIndicatorFade(double delay)
{
    // A waiting timer is not replaced, so the first request stands until showIndicators cancels
    // it. Bars already fading or hidden need no timer.
    if (m_indicators != Indicators::Shown || m_indicatorFadeTimer)
        return;
    std::weak_ptr<UIScrollView> weak = self<UIScrollView>();
    m_indicatorFadeTimer = RunLoop::main().schedule(currentClock().now() + delay, 0, { NSRunLoopCommonModes }, [weak] {
        if (auto strong = weak.lock()) {
            // Cleared first, as a stale handle would make scheduleIndicatorFade refuse later
            // requests.
            strong->m_indicatorFadeTimer = 0;
            strong->fadeIndicators();
        }
    });
}

void UIScrollView::fadeIndicators()
{
    if (m_indicators != Indicators::Shown)
        return;
    m_indicators = Indicators::Fading;
    std::weak_ptr<UIScrollView> weak = self<UIScrollView>();
    for (auto& bar : { m_verticalIndicator, m_horizontalIndicator }) {
        // The layer takes its final value now and the animation plays over it; otherwise the bar
        // would jump back to full opacity when the animation ends.
        bar->setOpacity(0);
        if (bar->isHidden())
            continue;
        auto fade = CABasicAnimation::animationWithKeyPath("opacity");
        fade->setFromValue(1.0);
        fade->setToValue(0.0);
        fade->setDuration(kIndicatorFadeDuration);
        // Once faded, the bars are hidden so that drawing skips them.
        fade->onStop = [weak](CAAnimation&, bool finished) {
            auto strong = weak.lock();
            // Checks the state as well because showIndicators may have brought the bars back
            // since. The first bar to finish hides both, and the second then finds the state
            // already changed.
            if (!strong || !finished || strong->m_indicators != Indicators::Fading)
                return;
            strong->m_indicators = Indicators::Hidden;
            strong->m_verticalIndicator->setHidden(true);
            strong->m_horizontalIndicator->setHidden(true);
        };
        bar->addAnimation(fade, kIndicatorFadeKey);
    }
    // With neither bar visible no animation was added, so no onStop will come to complete the
    // change of state.
    if (m_verticalIndicator->isHidden() && m_horizontalIndicator->isHidden())
        m_indicators = Indicators::Hidden;
}

// The bars are sublayers of the layer that scrolls, so their frames include the bounds origin.
// They stay put on screen because this runs again after each offset change.
void UIScrollView::layoutIndicators()
{
    if (!m_verticalIndicator)
        return;
    if (m_indicatorColourStyle != indicatorStyle) {
        m_indicatorColourStyle = indicatorStyle;
        auto colour = indicatorColour(indicatorStyle);
        m_verticalIndicator->setBackgroundColor(colour);
        m_horizontalIndicator->setBackgroundColor(colour);
    }
    const CGRect b = bounds();
    const CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    const UIEdgeInsets in = scrollIndicatorInsets;
    const UIEdgeInsets content = m_contentInset;
    // Only along an axis whose content is larger than the bounds; while fading, a bar that was not
    // showing stays away.
    const bool fading = m_indicators == Indicators::Fading;
    // Needs a real scroll range: an axis that moves only through its always-bounce flag shows no
    // bar.
    bool vertical = showsVerticalScrollIndicator && hi.y > lo.y && !(fading && m_verticalIndicator->isHidden());
    bool horizontal = showsHorizontalScrollIndicator && hi.x > lo.x && !(fading && m_horizontalIndicator->isHidden());
    // With both showing, each track stops short of the corner the other bar runs through.
    const CGFloat corner = kIndicatorThickness + kIndicatorEdge;
    if (vertical) {
        CGFloat start = in.top + kIndicatorEdge;
        // A 667-point-high view without insets gives a track of 661 points starting at 3; with the
        // horizontal bar also showing it is 655.5.
        CGFloat track = b.size.height - in.bottom - kIndicatorEdge - start - (horizontal ? corner : 0);
        Bar bar = indicatorBar(start, track, b.size.height, m_contentSize.height + content.top + content.bottom, b.origin.y - lo.y, hi.y - lo.y);
        m_verticalIndicator->setFrame(CGRectMake(b.origin.x + b.size.width - in.right - kIndicatorEdge - kIndicatorThickness, b.origin.y + bar.start,
            kIndicatorThickness, bar.length));
    }
    if (horizontal) {
        CGFloat start = in.left + kIndicatorEdge;
        CGFloat track = b.size.width - in.right - kIndicatorEdge - start - (vertical ? corner : 0);
        Bar bar = indicatorBar(start, track, b.size.width, m_contentSize.width + content.left + content.right, b.origin.x - lo.x, hi.x - lo.x);
        m_horizontalIndicator->setFrame(CGRectMake(b.origin.x + bar.start, b.origin.y + b.size.height - in.bottom - kIndicatorEdge - kIndicatorThickness,
            bar.length, kIndicatorThickness));
    }
    // The flag should be the opposite of vertical, so equal values mean it is out of date;
    // otherwise the layer is left untouched.
    if (m_verticalIndicator->isHidden() == vertical)
        m_verticalIndicator->setHidden(!vertical);
    if (m_horizontalIndicator->isHidden() == horizontal)
        m_horizontalIndicator->setHidden(!horizontal);
}
