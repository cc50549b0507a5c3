/*
 * Keeps a tree of views and the tree of their layers in step, with geometry, opacity and hidden
 * state stored in the layer and read back from it. setFrame and setBounds end in sizeChanged,
 * which resizes subviews by their masks and marks layout; the layer later calls back into
 * layoutSublayersOfLayer and displayLayer. Single insertions and reorders pass through
 * insertSubviewAt, and setWindowForTree then carries a change of window down the subtree. The
 * layer gets its delegate on the first layer() call after a shared_ptr owns the view. Several
 * methods hold a strong reference to the view while overridable hooks run.
 */
#include <UIKit/UIView.h>

#include <QuartzCore/CARenderer.h>
#include <QuartzCore/CATransaction.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIGestureRecognizer.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>

#include <algorithm>
#include <cmath>

namespace {

const std::string& gravityFor(UIViewContentMode mode)
{
    switch (mode) {
    case UIViewContentModeScaleAspectFit: return kCAGravityResizeAspect;
    case UIViewContentModeScaleAspectFill: return kCAGravityResizeAspectFill;
    case UIViewContentModeCenter: return kCAGravityCenter;
    case UIViewContentModeTop: return kCAGravityTop;
    case UIViewContentModeBottom: return kCAGravityBottom;
    case UIViewContentModeLeft: return kCAGravityLeft;
    case UIViewContentModeRight: return kCAGravityRight;
    case UIViewContentModeTopLeft: return kCAGravityTopLeft;
    case UIViewContentModeTopRight: return kCAGravityTopRight;
    case UIViewContentModeBottomLeft: return kCAGravityBottomLeft;
    case UIViewContentModeBottomRight: return kCAGravityBottomRight;
    // ScaleToFill, Redraw and other modes not listed stretch the contents to the bounds.
    default: return kCAGravityResize;
    }
}

} // namespace

UIView::UIView(CGRect frame)
    : UIView(frame, CALayer::layer())
{
}

// A null layer is replaced by a plain one, so the body can use m_layer unchecked. It does not go
// through layer(), because no shared_ptr owns the view yet and the delegate cannot be linked.
UIView::UIView(CGRect frame, std::shared_ptr<CALayer> layer)
    : m_layer(layer ? std::move(layer) : CALayer::layer())
{
    m_layer->setContentsScale(UIScreen::mainScreen()->scale());
    // Every view is probed once for a drawRect: of its own.
    m_layer->setDrawsContent(true);
    m_layer->setNeedsDisplay();
    // The first frame is set with actions off, so it starts no implicit animation. Standardizing
    // turns a negative size round: (10, 0, -4, 5) becomes (6, 0, 4, 5).
    CATransaction::begin();
    CATransaction::setDisableActions(true);
    m_layer->setFrame(CGRectStandardize(frame));
    CATransaction::commit();
}

UIView::~UIView()
{
    for (auto& s : m_subviews)
        s->m_superview.reset();
}

std::shared_ptr<UIView> UIView::create(CGRect frame) { return makeObject<UIView>(frame); }

void UIView::ensureLayerLinked() const
{
    if (m_layerLinked)
        return;
    // weak_from_this() is empty until a shared_ptr owns the view, so a call made from a
    // constructor leaves the link to a later layer() call. The const is cast away because const
    // getters such as frame() also come through here.
    auto self = std::const_pointer_cast<UIView>(std::static_pointer_cast<const UIView>(weak_from_this().lock()));
    if (!self)
        return;
    m_layer->setDelegate(std::static_pointer_cast<CALayerDelegate>(self));
    m_layerLinked = true;
}

const std::shared_ptr<CALayer>& UIView::layer() const
{
    ensureLayerLinked();
    return m_layer;
}

// ---------- geometry ----------

void UIView::sizeChanged(CGSize oldSize)
{
    // A move without a resize stops here. Otherwise the subviews are resized first, so a later
    // layoutSubviews starts from the autoresized frames and can override them.
    if (oldSize == bounds().size)
        return;
    if (m_autoresizesSubviews)
        resizeSubviewsWithOldSize(oldSize);
    setNeedsLayout();
    if (m_contentMode == UIViewContentModeRedraw)
        setNeedsDisplay();
}

void UIView::setFrame(CGRect frame)
{
    // The size is read before the layer changes: the layer holds the only copy, and sizeChanged
    // needs the old value to work out the difference.
    CGSize old = bounds().size;
    layer()->setFrame(frame);
    sizeChanged(old);
}

void UIView::setBounds(CGRect b)
{
    CGSize old = bounds().size;
    layer()->setBounds(CGRectStandardize(b));
    sizeChanged(old);
}

void UIView::setCenter(CGPoint c) { layer()->setPosition(c); }
void UIView::setTransform(CGAffineTransform t) { layer()->setAffineTransform(t); }
void UIView::setAlpha(CGFloat a) { layer()->setOpacity(float(std::clamp(a, 0.0, 1.0))); }
void UIView::setHidden(bool h) { layer()->setHidden(h); }

void UIView::setBackgroundColor(const std::shared_ptr<UIColor>& color)
{
    // The layer receives just the CGColor, so the UIColor is kept here for backgroundColor() to
    // return. Null clears both.
    m_backgroundColor = color;
    layer()->setBackgroundColor(color ? color->CGColor() : nullptr);
}

void UIView::setContentMode(UIViewContentMode mode)
{
    m_contentMode = mode;
    layer()->setContentsGravity(gravityFor(mode));
    // Redraw asks for new contents when the bounds change; the other modes reuse the old contents,
    // placed by the gravity set above.
    layer()->setNeedsDisplayOnBoundsChange(mode == UIViewContentModeRedraw);
}

std::shared_ptr<UIColor> UIView::tintColor() const
{
    // The nearest colour wins, starting with this view. Nothing is cached, so a new tint on an
    // ancestor shows at the next call.
    for (auto v = self<const UIView>(); v; v = v->superview())
        if (v->m_tintColor)
            return v->m_tintColor;
    return UIColor::colorWithRed(0, 122 / 255.0, 1, 1);
}

// ---------- tree ----------

std::shared_ptr<UIWindow> UIView::window() const
{
    // The search starts at the superview, so this body does not report a window as its own window.
    for (auto v = superview(); v; v = v->superview())
        if (auto w = std::dynamic_pointer_cast<UIWindow>(v))
            return w;
    return nullptr;
}

// Callers change the superview link first and pass in both windows, the old one having been read
// before the change. A view hears willMoveToWindow before its subviews do and didMoveToWindow
// after them.
void UIView::setWindowForTree(const std::shared_ptr<UIWindow>& oldWindow, const std::shared_ptr<UIWindow>& newWindow)
{
    if (oldWindow == newWindow)
        return;
    auto keep = self<UIView>();
    if (oldWindow && !newWindow) {
        // A view leaving the window gives up being first responder.
        auto fr = UIResponder::currentFirstResponder();
        // Links inside the subtree are still whole, so a responder at any depth is found. A move
        // straight from one window to another skips this and leaves the first responder alone.
        if (auto frView = std::dynamic_pointer_cast<UIView>(fr); frView && (frView == keep || frView->isDescendantOfView(keep)))
            frView->resignFirstResponder();
    }
    willMoveToWindow(newWindow);
    // The loop runs over a copy because the hooks may add or remove subviews, which would
    // invalidate iterators into m_subviews.
    auto subs = m_subviews;
    for (auto& s : subs)
        s->setWindowForTree(oldWindow, newWindow);
    didMoveToWindow();
}

void UIView::insertSubviewAt(const std::shared_ptr<UIView>& view, size_t index)
{
    if (!view || view.get() == this)
        return;
    // A view cannot become a subview of its own descendant.
    if (isDescendantOfView(view))
        return;
    auto self = this->self<UIView>();
    auto keep = view;
    auto oldSuper = view->superview();
    auto oldWindow = view->window();
    // The base window() looks only above the view, so this view is first tested for being the
    // window itself.
    auto newWindow = std::dynamic_pointer_cast<UIWindow>(self) ? std::static_pointer_cast<UIWindow>(self) : window();
    // A reorder under the same superview runs no move hooks, since neither the superview nor the
    // window changes.
    if (oldSuper == self) {
        auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
        size_t from = size_t(it - m_subviews.begin());
        m_subviews.erase(it);
        // The index was counted with the view still in the list. Moving A above B in [A, B, C]
        // asks for index 2; A leaves from 0, so the index drops to 1 and the result is [B, A, C].
        if (from < index)
            --index;
        index = std::min(index, m_subviews.size());
        m_subviews.insert(m_subviews.begin() + ptrdiff_t(index), view);
        // The index counts without the view, so the layer leaves first (inserting it in place
        // would shift a move towards the front one place short).
        view->layer()->removeFromSuperlayer();
        layer()->insertSublayerAtIndex(view->layer(), index);
        return;
    }
    view->willMoveToSuperview(self);
    if (oldSuper) {
        oldSuper->willRemoveSubview(view);
        auto& subs = oldSuper->m_subviews;
        subs.erase(std::remove(subs.begin(), subs.end(), view), subs.end());
    }
    // The index is limited after the hooks above have run, since they may have changed the list.
    // This also lets addSubview pass an index past the end.
    index = std::min(index, m_subviews.size());
    m_subviews.insert(m_subviews.begin() + ptrdiff_t(index), view);
    view->m_superview = self;
    layer()->insertSublayerAtIndex(view->layer(), index);
    // The superview link and the layer are in place by now, so the window and superview
    // notifications see the finished tree.
    view->setWindowForTree(oldWindow, newWindow);
    view->didMoveToSuperview();
    didAddSubview(view);
}

// For a view that is already a subview this is a move to the front, as the index past the end is
// cut back after the view is taken out.
void UIView::addSubview(const std::shared_ptr<UIView>& view) { insertSubviewAt(view, m_subviews.size() + 1); }

void UIView::insertSubviewAtIndex(const std::shared_ptr<UIView>& view, long index)
{
    insertSubviewAt(view, index < 0 ? 0 : size_t(index));
}

void UIView::insertSubviewBelowSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling)
{
    auto it = std::find(m_subviews.begin(), m_subviews.end(), sibling);
    insertSubviewAt(view, it == m_subviews.end() ? 0 : size_t(it - m_subviews.begin()));
}

void UIView::insertSubviewAboveSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling)
{
    auto it = std::find(m_subviews.begin(), m_subviews.end(), sibling);
    insertSubviewAt(view, it == m_subviews.end() ? m_subviews.size() : size_t(it - m_subviews.begin()) + 1);
}

void UIView::exchangeSubviewAtIndex(long i, long j)
{
    if (i < 0 || j < 0 || size_t(i) >= m_subviews.size() || size_t(j) >= m_subviews.size() || i == j)
        return;
    std::swap(m_subviews[size_t(i)], m_subviews[size_t(j)]);
    // Walking upwards puts the layers below k in their final order first, so a later layer moves
    // towards the back and needs no index correction.
    for (size_t k = 0; k < m_subviews.size(); ++k)
        layer()->insertSublayerAtIndex(m_subviews[k]->layer(), k);
}

void UIView::bringSubviewToFront(const std::shared_ptr<UIView>& view)
{
    // With three subviews and the view at 0, index 3 drops to 2 once the view is taken out, which
    // is the end of the remaining two.
    if (view && view->superview().get() == this)
        insertSubviewAt(view, m_subviews.size());
}

void UIView::sendSubviewToBack(const std::shared_ptr<UIView>& view)
{
    if (view && view->superview().get() == this)
        insertSubviewAt(view, 0);
}

void UIView::removeFromSuperview()
{
    auto s = superview();
    if (!s)
        return;
    // The superview's list may hold the last reference to this view, so one is kept until the
    // final hook has run.
    auto keep = self<UIView>();
    // Read before the link is cut, because window() finds the window by walking up through the
    // superviews.
    auto oldWindow = window();
    willMoveToSuperview(nullptr);
    s->willRemoveSubview(keep);
    auto& subs = s->m_subviews;
    subs.erase(std::remove(subs.begin(), subs.end(), keep), subs.end());
    m_superview.reset();
    layer()->removeFromSuperlayer();
    setWindowForTree(oldWindow, nullptr);
    didMoveToSuperview();
}

bool UIView::isDescendantOfView(const std::shared_ptr<const UIView>& view) const
{
    if (!view)
        return false;
    // The walk starts at this view, so a view counts as its own descendant. insertSubviewAt relies
    // on this walk to refuse a cycle.
    for (const UIView* v = this; v; v = v->m_superview.lock().get())
        if (v == view.get())
            return true;
    return false;
}

std::shared_ptr<UIView> UIView::viewWithTag(long tag)
{
    // Tags start at 0, so a search for 0 returns this view itself unless its tag was changed.
    if (m_tag == tag)
        return self<UIView>();
    for (auto& s : m_subviews)
        if (auto v = s->viewWithTag(tag))
            return v;
    return nullptr;
}

// ---------- layout ----------

void UIView::setNeedsLayout() { layer()->setNeedsLayout(); }

void UIView::layoutIfNeeded()
{
    // Overridden layout code may release the last outside reference to the view, so one is held
    // until the pass ends.
    auto keep = self<UIView>();
    layer()->layoutIfNeeded();
}

void UIView::layoutSublayersOfLayer(CALayer& layer)
{
    if (&layer != m_layer.get())
        return;
    auto keep = self<UIView>();
    layoutSubviews();
}

void UIView::resizeSubviewsWithOldSize(CGSize oldSize)
{
    CGSize newSize = bounds().size;
    // Each flexible part of an axis takes a share of the change in proportion to its size (equal
    // shares when those sizes are all zero).
    auto distribute = [](double delta, double a, bool fa, double b, bool fb, double c, bool fc, double& da, double& db, double& dc) {
        da = db = dc = 0;
        int n = int(fa) + int(fb) + int(fc);
        if (n == 0)
            return;
        // Rigid parts are left out of the total, so the flexible ones absorb the whole change
        // between them.
        double total = (fa ? a : 0) + (fb ? b : 0) + (fc ? c : 0);
        if (total <= 0) {
            // With a change of 30 and two flexible parts of size zero, each gets 15; this branch
            // also avoids dividing by zero.
            if (fa) da = delta / n;
            if (fb) db = delta / n;
            if (fc) dc = delta / n;
            return;
        }
        if (fa) da = delta * a / total;
        if (fb) db = delta * b / total;
        if (fc) dc = delta * c / total;
    };
    auto subs = m_subviews;
    for (auto& v : subs) {
        UIViewAutoresizing m = v->m_autoresizingMask;
        if (m == UIViewAutoresizingNone)
            continue;
        CGRect f = v->frame();
        double dl, dw, dr, dt, dh, db;
        // The three parts are left margin, width and right margin in the old superview. If it
        // grows from 100 to 160 and a subview at x 10, width 40 has both margins flexible, the
        // parts 10 and 50 share 60: the left gains 10 and the right 50, so x becomes 20 and the
        // width stays 40.
        distribute(newSize.width - oldSize.width, f.origin.x, m & UIViewAutoresizingFlexibleLeftMargin, f.size.width,
            m & UIViewAutoresizingFlexibleWidth, oldSize.width - CGRectGetMaxX(f), m & UIViewAutoresizingFlexibleRightMargin, dl, dw, dr);
        distribute(newSize.height - oldSize.height, f.origin.y, m & UIViewAutoresizingFlexibleTopMargin, f.size.height,
            m & UIViewAutoresizingFlexibleHeight, oldSize.height - CGRectGetMaxY(f), m & UIViewAutoresizingFlexibleBottomMargin, dt, dh, db);
        (void)dr;
        (void)db;
        // The right and bottom shares need no use, as those margins follow from the new frame. The
        // limit stops a shrinking superview from giving a negative size: width 40 with a change of
        // -60 becomes 0.
        CGRect nf = CGRectMake(f.origin.x + dl, f.origin.y + dt, std::max(0.0, f.size.width + dw), std::max(0.0, f.size.height + dh));
        // Under a transform the frame is the box around the transformed view, so it is not written
        // back. The centre moves by the edge's shift plus half the growth: 10 and 20 move it by
        // 20.
        if (CGAffineTransformIsIdentity(v->transform())) {
            v->setFrame(nf);
        } else {
            // A transformed view keeps its transform; its centre and bounds follow.
            v->setCenter({ v->center().x + dl + dw / 2, v->center().y + dt + dh / 2 });
            CGRect b = v->bounds();
            v->setBounds({ b.origin, { std::max(0.0, b.size.width + dw), std::max(0.0, b.size.height + dh) } });
        }
    }
}

CGSize UIView::sizeThatFits(CGSize) { return bounds().size; }

void UIView::sizeToFit()
{
    CGRect f = frame();
    CGSize s = sizeThatFits(f.size);
    setFrame({ f.origin, s });
}

// ---------- drawing ----------

void UIView::drawRect(CGRect) { m_defaultDrawRectRan = true; }

bool UIView::isBlank(const std::shared_ptr<CGContext>& context)
{
    // A missing context or one without pixel data counts as blank.
    const auto* row = context ? static_cast<const uint8_t*>(context->data()) : nullptr;
    if (!row)
        return true;
    const size_t bytes = context->pixelWidth() * 4;
    // Rows advance by bytesPerRow, which may be larger than the four bytes per pixel compared
    // here, so padding at the end of a row is not looked at.
    for (size_t y = 0; y < context->pixelHeight(); ++y, row += context->bytesPerRow())
        for (size_t x = 0; x < bytes; ++x)
            if (row[x])
                return false;
    return true;
}

void UIView::setNeedsDisplay()
{
    // displayLayer switches drawing off for a view that proved blank, so it must be switched on
    // again before a redraw is asked for.
    layer()->setDrawsContent(true);
    layer()->setNeedsDisplay();
}

bool UIView::displayLayer(CALayer& layer)
{
    if (&layer != m_layer.get())
        return false;
    auto keep = self<UIView>();
    CGRect b = bounds();
    if (b.size.width <= 0 || b.size.height <= 0) {
        // Nothing to draw into yet; probe again once the view has a size.
        layer.setNeedsDisplay();
        return true;
    }
    // The context is made when drawRect asks for it: a view that draws nothing of its own (the base
    // drawRect only, not opaque) then costs no picture of its size at all.
    const bool opaque = isOpaque();
    const CGFloat scale = layer.contentsScale();
    CGContextRef ctx;
    bool unusable = false;
    auto make = [&]() -> CGContextRef {
        ctx = CGContext::createImageContext(b.size, opaque, scale);
        unusable = !ctx;
        // drawRect works in bounds coordinates. With a bounds origin of (0, 50), the point (0, 50)
        // must land at the context's origin.
        if (ctx)
            CGContextTranslateCTM(ctx, -b.origin.x, -b.origin.y);
        return ctx;
    };
    // The base drawRect sets this flag, so it is cleared before the run; still false afterwards,
    // it means an override ran without calling the base.
    m_defaultDrawRectRan = false;
    UIGraphicsPushContextOnDemand(make);
    drawRect(b);
    UIGraphicsPopContext();
    // A null ctx alone could also mean that drawRect never asked for one, hence the separate flag.
    // After a failed creation the layer keeps its present contents.
    if (unusable)
        return true;
    if (!ctx && !(m_defaultDrawRectRan && !opaque)) {
        // Drew nothing, and yet the picture is not blank (an opaque one starts black) or the class
        // is not known to draw nothing: its picture is the untouched context.
        if (!make())
            return true;
    }
    // Most views draw nothing of their own (the base drawRect only): their blank context is looked
    // at where it is, without the copy a picture of it would make.
    const bool blank = m_defaultDrawRectRan && (!ctx || isBlank(ctx));
    // ctx is not null when blank is false: the step above made one unless the base ran on a view
    // that is not opaque, and in that case a null ctx makes blank true.
    auto picture = blank ? nullptr : ctx->makeImage();
    if (blank) {
        // The base drawRect: ran and nothing was drawn: the class draws nothing (now). Keep whatever
        // contents others gave the layer (an image view's picture), drop only our own earlier
        // drawing, and stop drawing until the next setNeedsDisplay. A subclass that calls the base
        // and then draws is kept, since its picture is not blank.
        if (m_contentsFromDrawRect) {
            layer.setContents(nullptr);
            m_contentsFromDrawRect = false;
        }
        layer.setDrawsContent(false);
        return true;
    }
    layer.setContents(picture);
    // Records that the contents are this view's own drawing, so a later blank run may remove them.
    m_contentsFromDrawRect = true;
    return true;
}

// ---------- events ----------

bool UIView::blockedByAnimation() const
{
    double now = CACurrentMediaTime();
    for (auto& key : m_layer->animationKeys()) {
        auto a = m_layer->animationForKey(key);
        // The animation blocks from its begin time up to, but not including, its end: one from 10
        // to 10.3 blocks at 10 and no longer at 10.3. A delayed one does not block before it
        // starts. The small margin absorbs rounding at the start.
        if (a && a->valueForKey("UIViewAnimationBlocksInteraction") == true && a->beginTime() <= now + 1e-9 && now < a->endTime())
            return true;
    }
    return false;
}

std::shared_ptr<UIView> UIView::hitTest(CGPoint point, const std::shared_ptr<UIEvent>& event)
{
    // Opacity is kept in single precision, so the limit is compared there too.
    if (isHidden() || !m_userInteractionEnabled || layer()->opacity() < 0.01f || blockedByAnimation())
        return nullptr;
    // Subviews are not asked when the point lies outside this view, so parts of them that stick
    // out take no touches by default.
    if (!pointInside(point, event))
        return nullptr;
    auto self = this->self<UIView>();
    // Later subviews lie in front, so the list is searched backwards and the front one wins where
    // two overlap.
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        auto sub = *it;
        CGPoint p = sub->convertPointFromView(point, self);
        if (auto hit = sub->hitTest(p, event))
            return hit;
    }
    return self;
}

bool UIView::pointInside(CGPoint point, const std::shared_ptr<UIEvent>&) { return CGRectContainsPoint(bounds(), point); }

std::shared_ptr<UIResponder> UIView::nextResponder() const
{
    // The controller is held weakly; once it is gone, the chain goes straight to the superview.
    if (auto c = m_controller.lock())
        return c;
    return superview();
}

bool UIView::endEditing(bool force)
{
    auto fr = std::dynamic_pointer_cast<UIView>(UIResponder::currentFirstResponder());
    if (!fr || !fr->isDescendantOfView(self<UIView>()))
        return true;
    if (force) {
        bool resigned = fr->resignFirstResponder();
        // Checked again because the responder may have lost its place to another one even though
        // it answered false; that newcomer must not be cleared.
        if (!resigned && fr->isFirstResponder()) {
            // Forced: the responder goes whether or not it agrees.
            UIResponder::clearFirstResponder();
        }
        return true;
    }
    return fr->resignFirstResponder();
}

void UIView::addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer)
{
    if (!recognizer)
        return;
    // A recogniser belongs to one view at a time, so it leaves the old view's list before joining
    // this one. Adding it twice to the same view changes nothing.
    if (auto old = recognizer->view(); old && old.get() != this)
        old->removeGestureRecognizer(recognizer);
    if (std::find(m_gestureRecognizers.begin(), m_gestureRecognizers.end(), recognizer) != m_gestureRecognizers.end())
        return;
    m_gestureRecognizers.push_back(recognizer);
    recognizer->setView(self<UIView>());
}

void UIView::removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer)
{
    auto it = std::find(m_gestureRecognizers.begin(), m_gestureRecognizers.end(), recognizer);
    if (it == m_gestureRecognizers.end())
        return;
    // Erasing may drop the last reference, and the argument may refer to the erased entry itself,
    // so a copy is held for the call to setView.
    auto keep = *it;
    m_gestureRecognizers.erase(it);
    keep->setView(nullptr);
}

// ---------- coordinates ----------

static std::shared_ptr<const CALayer> layerOf(const std::shared_ptr<const UIView>& v) { return v ? v->layer() : nullptr; }

CGPoint UIView::convertPointToView(CGPoint point, const std::shared_ptr<const UIView>& view) const
{
    return layer()->convertPointToLayer(point, layerOf(view));
}

CGPoint UIView::convertPointFromView(CGPoint point, const std::shared_ptr<const UIView>& view) const
{
    return layer()->convertPointFromLayer(point, layerOf(view));
}

CGRect UIView::convertRectToView(CGRect rect, const std::shared_ptr<const UIView>& view) const
{
    return layer()->convertRectToLayer(rect, layerOf(view));
}

CGRect UIView::convertRectFromView(CGRect rect, const std::shared_ptr<const UIView>& view) const
{
    return layer()->convertRectFromLayer(rect, layerOf(view));
}

// ---------- copies ----------

std::shared_ptr<UIView> UIView::snapshotViewAfterScreenUpdates(bool)
{
    CGRect b = bounds();
    auto snapshot = UIView::create(CGRectMake(0, 0, b.size.width, b.size.height));
    // The picture is made at the screen's scale and the layer is told the same scale, so a width
    // of 100 points at scale 2 gives 200 pixels and still shows as 100 points. These contents do
    // not come from drawRect, so a blank probe in displayLayer leaves them in place.
    auto image = CARenderer::renderToImage(*layer(), UIScreen::mainScreen()->scale());
    snapshot->layer()->setContents(image);
    snapshot->layer()->setContentsScale(UIScreen::mainScreen()->scale());
    return snapshot;
}

bool UIView::drawViewHierarchyInRect(CGRect rect, bool)
{
    auto ctx = UIGraphicsGetCurrentContext();
    if (!ctx)
        return false;
    CGRect b = bounds();
    // An empty view has nothing to draw, and its size is a divisor below.
    if (b.size.width <= 0 || b.size.height <= 0)
        return false;
    CGContextSaveGState(ctx);
    CGContextTranslateCTM(ctx, rect.origin.x, rect.origin.y);
    // Maps the bounds size onto the rect: a 200 by 100 view drawn into 100 by 50 is scaled by 0.5
    // both ways. The saved state keeps this out of the caller's later drawing.
    CGContextScaleCTM(ctx, rect.size.width / b.size.width, rect.size.height / b.size.height);
    CARenderer::renderLayer(*layer(), ctx->cairo(), ctx->scale());
    CGContextRestoreGState(ctx);
    return true;
}
