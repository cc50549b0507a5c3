/*
 * Turns gestures into changes of a frame's centre, bounds and rotation and reports them to a
 * weakly held delegate, with a few small drawing views beside it. The content follows the bounds
 * by autoresizing, the border is fitted around the content and the handles sit on the border's
 * corners, so a change of size has to run in that order. Construction has two stages: the object
 * is made first, then its children and recognizers are wired. The handles join the superview only
 * at layout, and the frame works without content until some is set.
 */
#include <Edit/View/EditCellViews/MVStickerView.h>

#include <CoreGraphics/CGContext.h>
#include <Main/Category/UIImage+Category.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILongPressGestureRecognizer.h>
#include <UIKit/UIPanGestureRecognizer.h>
#include <UIKit/UIPinchGestureRecognizer.h>
#include <UIKit/UITapGestureRecognizer.h>

#include <algorithm>
#include <cmath>

// The divisor is 255.0 because 254 / 255 in integers would give 0.
std::shared_ptr<UIColor> MVStickerRed(double alpha) { return UIColor::colorWithRed(254 / 255.0, 36 / 255.0, 84 / 255.0, alpha); }

namespace {

// Strokes along the edge of the bounds, so half of the width falls outside them and is clipped: a
// width of 2 leaves 1 point visible inside. The saved state keeps the width, colour and cap from
// leaking into later drawing.
void strokeBounds(const CGRect& bounds, double width)
{
    auto c = UIGraphicsGetCurrentContext();
    if (!c)
        return;
    CGContextSaveGState(c);
    CGContextSetLineWidth(c, width);
    CGContextSetStrokeColorWithColor(c, MVStickerRed()->CGColor());
    CGContextAddRect(c, bounds);
    CGContextSetShouldAntialias(c, true);
    CGContextSetLineCap(c, kCGLineCapButt);
    CGContextStrokePath(c);
    CGContextRestoreGState(c);
}

double distance(CGPoint a, CGPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

} // namespace

// --- The small views ------------------------------------------------------------------------------

MVGripViewBorderView::MVGripViewBorderView(CGRect frame)
    : UIView(frame)
{
    // Clear, because setMvContentView brings the border in front of the content, which has to show
    // through.
    setBackgroundColor(UIColor::clearColor());
    layer()->setShouldRasterize(true);
}

std::shared_ptr<MVGripViewBorderView> MVGripViewBorderView::initWithFrame(CGRect frame) { return makeObject<MVGripViewBorderView>(frame); }

void MVGripViewBorderView::drawRect(CGRect) { strokeBounds(bounds(), borderWidth); }

std::shared_ptr<RZTextColorView> RZTextColorView::initWithFrame(CGRect frame) { return makeObject<RZTextColorView>(frame); }

void RZTextColorView::drawRect(CGRect)
{
    auto c = UIGraphicsGetCurrentContext();
    if (!c)
        return;
    const double w = bounds().size.width, h = bounds().size.height;
    // 4 points drawn, 3 skipped. The outline is one continuous path, so the pattern runs on around
    // the corners instead of restarting at each side.
    const CGFloat dash[] = { 4, 3 };
    CGContextSetLineDash(c, 0, dash, 2);
    CGContextMoveToPoint(c, 0, 0);
    CGContextAddLineToPoint(c, w, 0);
    CGContextAddLineToPoint(c, w, h);
    CGContextAddLineToPoint(c, 0, h);
    CGContextAddLineToPoint(c, 0, 0);
    CGContextSetLineWidth(c, 1);
    CGContextSetStrokeColorWithColor(c, MVStickerRed()->CGColor());
    CGContextSetLineCap(c, kCGLineCapButt);
    CGContextStrokePath(c);
}

RZBorderViewNew::RZBorderViewNew(CGRect frame)
    : UIView(frame)
{
    setBackgroundColor(UIColor::clearColor());
    layer()->setShouldRasterize(true);
}

std::shared_ptr<RZBorderViewNew> RZBorderViewNew::initWithFrame(CGRect frame) { return makeObject<RZBorderViewNew>(frame); }

void RZBorderViewNew::drawRect(CGRect) { strokeBounds(bounds(), 2); }

std::shared_ptr<RZTextAssistView> RZTextAssistView::initWithFrame(CGRect frame)
{
    auto view = makeObject<RZTextAssistView>(frame);
    view->setUp();
    return view;
}

void RZTextAssistView::setUp()
{
    imageView = UIImageView::create(bounds());
    imageView->setImage(UIImageCategory::imageWithName("text_ssist"));
    imageView->setAlpha(0);
    addSubview(imageView);
}

// The picture has no autoresizing mask, so each layout pass stretches it to the page again.
void RZTextAssistView::layoutSubviews() { imageView->setFrame(bounds()); }

void RZTextAssistView::setShowLine(bool show)
{
    // The block holds the picture itself and not this view, so the fade can finish even if the
    // guide is released meanwhile.
    auto image = imageView;
    UIView::animateWithDuration(0.5, 0, 1.0, 5.0, 0, [image, show] { image->setAlpha(show ? 1 : 0); }, nullptr);
}

// --- The frame ------------------------------------------------------------------------------------

std::shared_ptr<MVStickerView> MVStickerView::initWithFrame(CGRect frame)
{
    // The two setup calls need a shared pointer to the view for their targets and delegates, which
    // does not exist yet inside the constructor.
    auto view = makeObject<MVStickerView>(frame);
    view->setupDefaultAttributes();
    view->addRecognizers();
    return view;
}

void MVStickerView::setupDefaultAttributes()
{
    auto self = this->self<MVStickerView>();
    borderView = MVGripViewBorderView::initWithFrame(CGRectZero);
    borderView->setHidden(true);
    addSubview(borderView);

    // Both handles are only created here; there is no superview to put them in yet, so
    // layoutSubviews adds them.
    m_resizingControl = UIButton::create();
    m_resizingControl->setBackgroundColor(UIColor::clearColor());
    m_resizingControl->setUserInteractionEnabled(true);
    m_resizingControl->setImage(UIImageCategory::imageWithName("scale_btn"), UIControlStateNormal);
    m_resizingControl->setImage(UIImageCategory::imageWithName("scale_btn"), UIControlStateHighlighted);
    // This pan belongs to the handle, which is not a subview of the frame, so dragging it does not
    // also run handlePan.
    auto resize = UIPanGestureRecognizer::create();
    resize->addTarget(self, &MVStickerView::resizeTranslate);
    m_resizingControl->addGestureRecognizer(resize);

    m_deleteControl = UIButton::create();
    m_deleteControl->setBackgroundColor(UIColor::clearColor());
    m_deleteControl->setUserInteractionEnabled(true);
    m_deleteControl->setImage(UIImageCategory::imageWithName("deleteBtn"), UIControlStateNormal);
    m_deleteControl->setImage(UIImageCategory::imageWithName("deleteBtn"), UIControlStateHighlighted);
    m_deleteControl->addTarget(self, &MVStickerView::deleteBtnClick, UIControlEventTouchUpInside);

    // The angle from the centre to the bottom right corner, the handle's direction at rotation 0.
    // For a 200 x 100 frame it is atan2(50, 100), about 0.46 rad. resizeStep measures the finger's
    // angle against it.
    const CGRect f = frame();
    const CGPoint c = center();
    deltaAngle = float(std::atan2(f.origin.y + f.size.height - c.y, f.origin.x + f.size.width - c.x));
}

void MVStickerView::addRecognizers()
{
    auto self = this->self<MVStickerView>();
    auto asDelegate = std::static_pointer_cast<UIGestureRecognizerDelegate>(self);
    auto pinch = UIPinchGestureRecognizer::create();
    pinch->addTarget(self, &MVStickerView::pinchView);
    pinch->setDelegate(asDelegate);
    addGestureRecognizer(pinch);
    auto pan = UIPanGestureRecognizer::create();
    pan->addTarget(self, &MVStickerView::handlePan);
    pan->setDelegate(asDelegate);
    addGestureRecognizer(pan);
    auto tap = UITapGestureRecognizer::create();
    tap->addTarget(self, &MVStickerView::handleTap);
    tap->setDelegate(asDelegate);
    auto hold = UILongPressGestureRecognizer::create();
    hold->addTarget(self, &MVStickerView::handleLong);
    hold->setMinimumPressDuration(0.2);
    // A tap counts only once both the drag and the hold have failed: a still touch of 0.1 s is a
    // tap, one of 0.3 s is a hold.
    tap->requireGestureRecognizerToFail(pan);
    tap->requireGestureRecognizerToFail(hold);
    addGestureRecognizer(tap);
    addGestureRecognizer(hold);
}

// Makes the border 5 points larger than the content on each side, so 200 x 100 gives 210 x 110.
// The content's bounds are in its own coordinates, so the frame supplies only the size and the
// centre then sets the place. The content must already have its new size.
void MVStickerView::refitBorder()
{
    if (!m_mvContentView)
        return;
    const CGRect cb = m_mvContentView->bounds();
    borderView->setFrame(CGRectInset(cb, -5, -5));
    borderView->setCenter(m_mvContentView->center());
}

void MVStickerView::setMvContentView(const std::shared_ptr<UIView>& content)
{
    if (m_mvContentView)
        m_mvContentView->removeFromSuperview();
    m_mvContentView = content;
    if (!content)
        return;
    // The content must fill the frame before refitBorder measures it.
    content->setFrame(bounds());
    refitBorder();
    content->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(content);
    // The content was just added on top, so the border has to be raised again.
    bringSubviewToFront(borderView);
    if (m_colorView)
        m_colorView->removeFromSuperview();
    // A fresh highlight for each content, added last so that it covers both content and border. It
    // takes no touches, which leaves the gestures underneath working.
    m_colorView = RZTextColorView::initWithFrame(content->frame());
    m_colorView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    m_colorView->setBackgroundColor(MVStickerRed(0.4));
    m_colorView->setAlpha(0);
    m_colorView->setUserInteractionEnabled(false);
    addSubview(m_colorView);
}

// The content always fills the frame, so it takes the current bounds whatever rect is passed.
void MVStickerView::setContentViewRect(CGRect)
{
    if (!m_mvContentView)
        return;
    m_mvContentView->setFrame(bounds());
    refitBorder();
    borderView->setNeedsDisplay();
}

// Resizes the content only. The border's place comes from refitBorder and the handles' from
// resizeControlFrame.
void MVStickerView::setFrame(CGRect frame)
{
    UIView::setFrame(frame);
    if (m_mvContentView)
        m_mvContentView->setFrame(bounds());
    if (borderView)
        borderView->setNeedsDisplay();
}

// The handles are outside this view and do not turn with it, so each new transform has to move
// them to the corners' new places.
void MVStickerView::setTransform(CGAffineTransform t)
{
    UIView::setTransform(t);
    resizeControlFrame();
}

void MVStickerView::layoutSubviews()
{
    UIView::layoutSubviews();
    auto parent = superview();
    if (!parent)
        return;
    for (const auto& handle : { m_resizingControl, m_deleteControl })
        if (handle && !handle->superview())
            parent->addSubview(handle);
}

// The border's corners are in this view's coordinates and the handles in the parent's, so each
// corner is converted through the current rotation. With a 200 x 100 content the corners are (-5,
// -5) for delete and (205, 105) for resize, before conversion.
void MVStickerView::resizeControlFrame()
{
    if (!m_resizingControl || !m_deleteControl || !borderView)
        return;
    m_resizingControl->setFrame(CGRectMake(0, 0, 50, 50));
    m_deleteControl->setFrame(CGRectMake(0, 0, 50, 50));
    auto parent = superview();
    const CGRect b = borderView->frame();
    auto toParent = [&](CGPoint p) { return parent ? convertPointToView(p, parent) : p; };
    m_resizingControl->setCenter(toParent(CGPointMake(CGRectGetMaxX(b), CGRectGetMaxY(b))));
    m_deleteControl->setCenter(toParent(CGPointMake(b.origin.x, b.origin.y)));
}

// The handles are siblings of this view, so hiding the view alone would leave them on screen; they
// are switched separately.
void MVStickerView::showEditingHandles()
{
    m_resizingControl->setHidden(false);
    m_deleteControl->setHidden(false);
    borderView->setHidden(false);
}

void MVStickerView::hideEditingHandles()
{
    m_resizingControl->setHidden(true);
    m_deleteControl->setHidden(true);
    borderView->setHidden(true);
}

void MVStickerView::resizeTranslate(UIGestureRecognizer& recognizer)
{
    // Measured in the superview, whose axes stay still while this view turns, and in which
    // center() is also given.
    resizeStep(recognizer.state(), recognizer.locationInView(superview()));
}

void MVStickerView::resizeStep(UIGestureRecognizerState state, CGPoint finger)
{
    const CGPoint c = center();
    if (state == UIGestureRecognizerStateBegan) {
        // Bounds rather than frame: the frame of a rotated view is its enclosing box, not its real
        // size.
        initialBounds = bounds();
        initialDistance = distance(c, finger);
        // A start on the centre, or a frame with a side of 0, gives no scale to follow: the
        // gesture then leaves the frame as it is rather than storing NaN geometry.
        const double shortSide = std::min(initialBounds.size.width, initialBounds.size.height);
        m_resizeUsable = initialDistance > 0 && std::isfinite(initialDistance) && shortSide > 0;
        return;
    }
    if (state == UIGestureRecognizerStateChanged) {
        if (!m_resizeUsable)
            return;
        // Rotation is the finger's angle minus the handle's resting angle. With deltaAngle 0.46
        // and the finger straight below the centre, a is 1.57, d is -1.11, and the frame turns
        // 1.11 rad clockwise.
        const float a = float(std::atan2(finger.y - c.y, finger.x - c.x));
        float d = deltaAngle - a;
        // Within 0.05 rad of level the frame snaps to (almost) level.
        if (d > -0.05f && d < 0.05f)
            d = 0.00001f;
        // The scale that brings the shorter side to 10 points. A start of 200 x 50 gives 0.2, so a
        // finger asking for 0.1 still leaves 40 x 10.
        const double floor = 10 / std::min(initialBounds.size.width, initialBounds.size.height);
        // Scale is relative to the start of the gesture, not the previous step, so rounding does
        // not build up: begun at 100 points from the centre and now at 150, it is 1.5.
        double s = distance(c, finger) / initialDistance;
        if (!std::isfinite(s))
            return;
        s = std::max(s, floor);
        // Only this step writes the stored angle; a transform set from outside leaves it as it
        // was.
        m_realAngle = -d;
        // Calls the base version to skip the override, which would place the handles before the
        // new size and border are known.
        UIView::setTransform(CGAffineTransformMakeRotation(-d));
        setBounds(CGRectMake(initialBounds.origin.x, initialBounds.origin.y, initialBounds.size.width * s, initialBounds.size.height * s));
        refitBorder();
        setNeedsDisplay();
        resizeControlFrame();
        // By now size, border and handles all agree, so the delegate can read any of them.
        tell([this](MVStickerViewDelegate& d) { d.stickerViewEditing(*this); });
        borderView->setNeedsDisplay();
        setNeedsDisplay();
        return;
    }
    if (state == UIGestureRecognizerStateEnded)
        setNeedsDisplay();
}

void MVStickerView::pinchView(UIGestureRecognizer& recognizer)
{
    auto& pinch = static_cast<UIPinchGestureRecognizer&>(recognizer);
    pinchStep(pinch.scale());
    // pinchStep multiplies the current bounds, so the recognizer must restart at 1. Otherwise
    // total scales of 1.2 and then 1.5 would multiply to 1.8.
    pinch.setScale(1);
}

void MVStickerView::pinchStep(double scale)
{
    // The floor is 10 divided by the shorter side, at most 1. A side of 50 may shrink by 0.2 at
    // most; a side of 8 would give 1.25, so it is held at 1 and cannot shrink further.
    const CGRect b = bounds();
    const double shortSide = std::min(b.size.width, b.size.height);
    if (!std::isfinite(scale) || scale <= 0 || !(shortSide > 0))
        return;
    // The pinch shares the handle's floor: the shorter side stops at 10 points (a frame already
    // smaller is not grown by it).
    double s = std::max(scale, std::min(1.0, 10 / shortSide));
    setBounds(CGRectMake(b.origin.x, b.origin.y, b.size.width * s, b.size.height * s));
    refitBorder();
    // Told before the handles are placed, so they also follow any change the delegate makes to the
    // frame.
    tell([this](MVStickerViewDelegate& d) { d.stickerViewEditing(*this); });
    resizeControlFrame();
    borderView->setNeedsDisplay();
}

void MVStickerView::handlePan(UIGestureRecognizer& recognizer)
{
    auto& pan = static_cast<UIPanGestureRecognizer&>(recognizer);
    auto parent = superview();
    // Taken in the parent's coordinates, so a rotated frame still follows the finger. It is
    // cleared below because each step adds it to the centre, and an uncleared total would be added
    // again.
    const CGPoint t = pan.translationInView(parent);
    if (auto v = pan.view())
        v->setCenter(CGPointMake(v->center().x + t.x, v->center().y + t.y));
    resizeControlFrame();
    pan.setTranslation(CGPointZero, parent);
    if (pan.state() == UIGestureRecognizerStateEnded || pan.state() == UIGestureRecognizerStateCancelled)
        tell([this](MVStickerViewDelegate& d) { d.stickerViewDidCancelEditing(*this); });
}

void MVStickerView::handleTap(UIGestureRecognizer& recognizer)
{
    if (recognizer.state() != UIGestureRecognizerStateEnded)
        return;
    // The tap is reported before the end of editing, so the delegate handles it while the frame
    // still counts as being edited.
    tell([this](MVStickerViewDelegate& d) { d.stickerViewTap(*this); });
    tell([this](MVStickerViewDelegate& d) { d.stickerViewDidCancelEditing(*this); });
}

void MVStickerView::handleLong(UIGestureRecognizer&)
{
    // The recognizer's state is not examined, so one hold can report more than once as it begins,
    // moves and ends.
    tell([this](MVStickerViewDelegate& d) { d.stickerViewLong(*this); });
}

void MVStickerView::deleteBtnClick()
{
    // Nothing is deleted yet; the answer arrives in clickedButtonAtIndex. The confirming title
    // stands in the cancel button's place, which gives it index 0, so the order of titles and the
    // test there must change together.
    auto alert = UIAlertView::initWithTitle(std::nullopt, std::string("确认删除文字?"), std::static_pointer_cast<UIAlertViewDelegate>(self<MVStickerView>()),
        std::string("确定"), { "取消" });
    alert->show();
}

void MVStickerView::clickedButtonAtIndex(UIAlertView&, long buttonIndex)
{
    if (buttonIndex == 0)
        tell([this](MVStickerViewDelegate& d) { d.stickerViewDelete(*this); });
}

void MVStickerView::setShowTipColor(bool show)
{
    if (!m_colorView)
        return;
    auto colour = m_colorView;
    if (!show) {
        colour->setAlpha(0);
        return;
    }
    // Redraws the dashes for the current size. Setting alpha to 0 next makes a repeated flash
    // start from invisible; it then fades in for 0.4 s and out for 0.4 s.
    colour->setNeedsDisplay();
    colour->setAlpha(0);
    // The blocks ride on the highlight's own animations: they hold it weakly.
    std::weak_ptr<RZTextColorView> weak = colour;
    UIView::animateWithDuration(0.4, [colour] { colour->setAlpha(1); }, [weak](bool) {
        UIView::animateWithDuration(0.4, 0, UIViewAnimationOptionCurveEaseIn, [weak] {
            if (auto c = weak.lock())
                c->setAlpha(0);
        }, nullptr);
    });
}

void MVStickerView::touchesBegan(const UITouchSet&, const std::shared_ptr<UIEvent>&)
{
    tell([this](MVStickerViewDelegate& d) { d.stickerViewDidBeginEditing(*this); });
}

void MVStickerView::touchesEnded(const UITouchSet&, const std::shared_ptr<UIEvent>&)
{
    // A drag or tap reports its end through stickerViewDidCancelEditing instead, from its own
    // handler.
    tell([this](MVStickerViewDelegate& d) { d.stickerViewDidEndEditing(*this); });
}
