#include <UIKit/UIScrollView.h>

#include <Foundation/Clock.h>
#include <UIKit/UIPanGestureRecognizer.h>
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

// How far content follows a finger beyond its edge: less and less the further it is pulled.
CGFloat rubberBand(CGFloat excess, CGFloat dimension)
{
    if (dimension <= 0)
        return 0;
    return (1.0 - 1.0 / (excess * 0.55 / dimension + 1.0)) * dimension;
}

double easeOut(double t) { return 1 - (1 - t) * (1 - t) * (1 - t); }
double easeInOut(double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2; }

} // namespace

std::shared_ptr<UIScrollView> UIScrollView::create(CGRect frame)
{
    auto view = makeObject<UIScrollView>(frame);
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
    if (m_ticker)
        RunLoop::main().cancel(m_ticker);
}

void UIScrollView::setup()
{
    if (m_pan)
        return;
    m_pan = UIPanGestureRecognizer::create();
    std::weak_ptr<UIScrollView> weak = self<UIScrollView>();
    m_pan->addTarget([weak](UIGestureRecognizer&) {
        if (auto strong = weak.lock())
            strong->handlePan();
    });
    addGestureRecognizer(m_pan);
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

void UIScrollView::setContentSize(CGSize size)
{
    m_contentSize = size;
    m_sizeObservable.set(size);
    setNeedsLayout();
}

void UIScrollView::setContentInset(UIEdgeInsets inset)
{
    // The offset keeps the content where it was relative to the inset's top and left, as on the
    // platform (a larger top inset moves the resting offset up).
    CGPoint offset = contentOffset();
    bool atTop = std::abs(offset.y + m_contentInset.top) < 0.5;
    bool atLeft = std::abs(offset.x + m_contentInset.left) < 0.5;
    m_contentInset = inset;
    if (atTop)
        offset.y = -inset.top;
    if (atLeft)
        offset.x = -inset.left;
    setOffsetInternal(offset);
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
    return { std::max(-m_contentInset.left, m_contentSize.width + m_contentInset.right - size.width),
        std::max(-m_contentInset.top, m_contentSize.height + m_contentInset.bottom - size.height) };
}

bool UIScrollView::canScrollHorizontally() const
{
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
    if (b.origin == offset)
        return;
    b.origin = offset;
    setBounds(b);
    m_offsetObservable.set(offset);
    contentOffsetDidChange();
    if (auto d = delegate())
        d->scrollViewDidScroll(*this);
}

void UIScrollView::setContentOffset(CGPoint offset)
{
    if (m_motion != Motion::None) {
        bool wasDecelerating = m_decelerating;
        m_motion = Motion::None;
        m_decelerating = false;
        stopTicking();
        (void)wasDecelerating;
    }
    setOffsetInternal(offset);
}

void UIScrollView::setContentOffset(CGPoint offset, bool animated)
{
    if (!animated) {
        setContentOffset(offset);
        return;
    }
    m_decelerating = false;
    if (offset == contentOffset()) {
        m_motion = Motion::None;
        stopTicking();
        return;
    }
    m_motion = Motion::Animation;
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
        m_modeBeforeDrag = RunLoop::main().currentMode();
        RunLoop::main().setCurrentMode(UITrackingRunLoopMode);
        if (keyboardDismissMode == UIScrollViewKeyboardDismissModeOnDrag || keyboardDismissMode == UIScrollViewKeyboardDismissModeInteractive)
            if (auto w = window())
                w->endEditing(true);
        if (auto d = delegate())
            d->scrollViewWillBeginDragging(*this);
    }
    CGPoint raw = m_dragStartOffset;
    if (canScrollHorizontally())
        raw.x -= location.x - m_dragStartLocation.x;
    if (canScrollVertically())
        raw.y -= location.y - m_dragStartLocation.y;
    m_dragMoved = true;
    setOffsetInternal(rubberBanded(raw));
}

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
    if (!m_dragging)
        return;
    m_dragging = false;
    RunLoop::main().setCurrentMode(m_modeBeforeDrag.empty() ? NSDefaultRunLoopMode : m_modeBeforeDrag);
    // The content moves against the finger.
    CGPoint v { canScrollHorizontally() ? -fingerVelocity.x : 0, canScrollVertically() ? -fingerVelocity.y : 0 };
    CGPoint offset = contentOffset();
    CGPoint target;
    if (pagingEnabled) {
        target = pageTarget(v);
    } else {
        double factor = decelerationRate / (1 - decelerationRate) / 1000.0;
        CGPoint natural { offset.x + v.x * factor, offset.y + v.y * factor };
        if (std::hypot(v.x, v.y) < kMinimumVelocity)
            natural = offset;
        target = clampedOffset(natural);
        // From beyond an edge the content only comes back.
        if (offset.y < minimumContentOffset().y || offset.y > maximumContentOffset().y)
            target.y = clampedOffset(offset).y;
        if (offset.x < minimumContentOffset().x || offset.x > maximumContentOffset().x)
            target.x = clampedOffset(offset).x;
    }
    if (auto d = delegate())
        d->scrollViewWillEndDragging(*this, v, target);
    bool moves = std::abs(target.x - offset.x) >= 0.5 || std::abs(target.y - offset.y) >= 0.5;
    if (auto d = delegate())
        d->scrollViewDidEndDragging(*this, moves);
    if (!moves) {
        if (target != offset)
            setOffsetInternal(target);
        return;
    }
    m_decelerating = true;
    if (auto d = delegate())
        d->scrollViewWillBeginDecelerating(*this);
    if (!m_decelerating)
        return; // the delegate set an offset and stopped it
    m_from = offset;
    m_to = target;
    m_exponential = false;
    m_motionStart = currentClock().now();
    bool outside = clampedOffset(offset) != offset;
    if (pagingEnabled || outside) {
        m_motion = outside ? Motion::Bounce : Motion::Deceleration;
        m_motionDuration = outside ? kBounceDuration : kPagingDuration;
    } else {
        m_motion = Motion::Deceleration;
        // Coasts until the decaying speed falls below a point per second.
        double speed = std::max(1.0, std::hypot(v.x, v.y));
        m_motionDuration = std::clamp(std::log(1.0 / speed) / std::log(decelerationRate) / 1000.0, 0.2, 3.0);
        m_exponential = true;
    }
    startTicking();
}

void UIScrollView::cancelDrag()
{
    if (!m_tracking)
        return;
    endDrag(CGPointZero);
}

void UIScrollView::startTicking()
{
    if (m_ticker)
        return;
    std::weak_ptr<UIScrollView> weak = self<UIScrollView>();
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
    double t = m_motionDuration > 0 ? (currentClock().now() - m_motionStart) / m_motionDuration : 1;
    t = std::clamp(t, 0.0, 1.0);
    double f;
    if (m_motion == Motion::Animation)
        f = easeInOut(t);
    else if (m_motion == Motion::Deceleration && m_exponential) {
        // Exponential decay of the speed, normalised so it ends on the target.
        double total = m_motionDuration * 1000.0;
        double end = 1 - std::pow(decelerationRate, total);
        f = end > 0 ? (1 - std::pow(decelerationRate, t * total)) / end : 1;
    } else
        f = easeOut(t);
    CGPoint p { m_from.x + (m_to.x - m_from.x) * f, m_from.y + (m_to.y - m_from.y) * f };
    if (t >= 1)
        p = m_to;
    Motion motion = m_motion;
    setOffsetInternal(p);
    if (m_motion != motion)
        return; // a delegate changed course
    if (t >= 1)
        finishMotion(motion == Motion::Animation);
}

void UIScrollView::finishMotion(bool fromAnimation)
{
    m_motion = Motion::None;
    stopTicking();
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
}
