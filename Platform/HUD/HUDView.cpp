/*
 * Draws a centred rounded box with an indicator and up to two texts over a parent view, and fades
 * it in and out. The setters only store a value and ask for a redraw; sizes are worked out afresh
 * from the stored values when the box is drawn. Showing and hiding share a generation counter:
 * each show or effective hide raises it, and a delayed block acts only if the number it captured
 * is still current. A hide ends in finishHide(), which takes the view out of its parent and runs
 * the completion block.
 */
#include <HUD/HUDView.h>

#include <Foundation/Dispatch.h>
#include <UIKit/NSStringDrawing.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr CGFloat kMargin = 20;
constexpr CGFloat kPadding = 4;
constexpr CGFloat kIndicator = 37;
constexpr CGFloat kLabelFont = 16;
constexpr CGFloat kDetailFont = 12;
// A margin outside and inside the box on both sides: 2 * 2 * 20 = 80. In a view 320 wide, text
// gets 240, the box is at most 280 for it, and 20 stays free at each side.
constexpr CGFloat kMaxLabelWidthInset = 2 * 2 * kMargin;

std::shared_ptr<UIFont> labelFont() { return UIFont::boldSystemFontOfSize(kLabelFont); }
std::shared_ptr<UIFont> detailFont() { return UIFont::boldSystemFontOfSize(kDetailFont); }

} // namespace

HUDView::HUDView(CGRect frame) : UIView(frame) { }

std::shared_ptr<HUDView> HUDView::initWithView(const std::shared_ptr<UIView>& view)
{
    // Without a view the HUD starts with an empty frame; show() takes the parent's bounds once it
    // has been added.
    auto hud = makeObject<HUDView>(view ? view->bounds() : CGRectZero);
    hud->setBackgroundColor(UIColor::clearColor());
    hud->setOpaque(false);
    // Invisible until show() raises the alpha.
    hud->setAlpha(0);
    hud->setAutoresizingMask(UIViewAutoresizing(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight));
    return hud;
}

std::shared_ptr<HUDView> HUDView::showHUDAddedTo(const std::shared_ptr<UIView>& view, bool animated)
{
    if (!view)
        return nullptr;
    auto hud = initWithView(view);
    // Added before show(), which reads the parent's bounds to size the HUD.
    view->addSubview(hud);
    hud->show(animated);
    return hud;
}

// Includes HUDs that are still fading out; callers that want live ones must test isShowing().
std::vector<std::shared_ptr<HUDView>> HUDView::allHUDsForView(const std::shared_ptr<UIView>& view)
{
    std::vector<std::shared_ptr<HUDView>> out;
    if (!view)
        return out;
    for (const auto& sub : view->subviews())
        if (auto hud = std::dynamic_pointer_cast<HUDView>(sub))
            out.push_back(hud);
    return out;
}

std::shared_ptr<HUDView> HUDView::HUDForView(const std::shared_ptr<UIView>& view)
{
    if (!view)
        return nullptr;
    // From the top down, without collecting the HUDs still fading out below it.
    const auto& subs = view->subviews();
    // Later subviews lie on top, so walking backwards finds the topmost first.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (auto hud = std::dynamic_pointer_cast<HUDView>(*it); hud && hud->isShowing())
            return hud;
    return nullptr;
}

bool HUDView::hideHUDForView(const std::shared_ptr<UIView>& view, bool animated)
{
    auto hud = HUDForView(view);
    if (!hud)
        return false;
    // Overrides a caller's false, so a HUD hidden through the view does leave it.
    hud->removeFromSuperViewOnHide = true;
    hud->hide(animated);
    return true;
}

size_t HUDView::hideAllHUDsForView(const std::shared_ptr<UIView>& view, bool animated)
{
    size_t n = 0;
    // Walks a separate list, because a hide without animation removes the HUD from the view's
    // subviews at once.
    for (const auto& hud : allHUDsForView(view))
        if (hud->isShowing()) {
            hud->removeFromSuperViewOnHide = true;
            hud->hide(animated);
            ++n;
        }
    return n;
}

void HUDView::setMode(HUDMode m)
{
    m_mode = m;
    setNeedsDisplay();
}

void HUDView::setLabelText(std::optional<std::string> text)
{
    m_labelText = std::move(text);
    setNeedsDisplay();
}

void HUDView::setDetailsLabelText(std::optional<std::string> text)
{
    m_detailsText = std::move(text);
    setNeedsDisplay();
}

void HUDView::setCustomImage(std::shared_ptr<UIImage> image)
{
    m_customImage = std::move(image);
    setNeedsDisplay();
}

void HUDView::setGlyph(HUDGlyph g)
{
    m_glyph = g;
    setNeedsDisplay();
}

// The space the picture takes in the current mode. A height of zero means there is none, and
// boxSize() and drawRect() then leave out its padding as well.
CGSize HUDView::indicatorSize() const
{
    switch (m_mode) {
    case HUDMode::Text:
        return { 0, 0 };
    case HUDMode::CustomView:
        if (m_customImage)
            return m_customImage->size();
        return m_glyph == HUDGlyph::None ? CGSize { 0, 0 } : CGSize { kIndicator, kIndicator };
    default:
        return { kIndicator, kIndicator };
    }
}

void HUDView::setProgress(float p)
{
    m_progress = std::clamp(p, 0.0f, 1.0f);
    setNeedsDisplay();
}

void HUDView::show(bool animated)
{
    // Makes every pending delayed hide and fade end stale, so none of them can take down the HUD
    // just shown.
    ++m_generation;
    m_showing = true;
    if (auto sv = superview())
        setFrame(sv->bounds());
    setNeedsDisplay();
    if (animated && fadeDuration > 0) {
        // The blocks here and in hide() hold the HUD weakly, so a pending fade or timer doesn't
        // keep it alive after its owners let go.
        std::weak_ptr<HUDView> weak = self<HUDView>();
        UIView::animateWithDuration(fadeDuration, [weak] {
            if (auto me = weak.lock())
                me->setAlpha(1);
        });
    } else {
        setAlpha(1);
    }
}

void HUDView::hide(bool animated)
{
    // A second hide during the fade does nothing, so the fade isn't restarted and its end isn't
    // put off.
    if (!m_showing)
        return;
    m_showing = false;
    // Raising the number also voids delayed hides still waiting; the copy identifies this hide to
    // finishHide().
    const uint64_t generation = ++m_generation;
    if (animated && fadeDuration > 0) {
        std::weak_ptr<HUDView> weak = self<HUDView>();
        UIView::animateWithDuration(fadeDuration, [weak] {
            if (auto me = weak.lock())
                me->setAlpha(0);
        });
        // The end of the fade is timed on the clock, not on the animation's completion, so a HUD
        // always leaves even where animations are switched off.
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(fadeDuration * NSEC_PER_SEC)), dispatch_get_main_queue(), [weak, generation] {
            if (auto me = weak.lock())
                me->finishHide(generation);
        });
    } else {
        // Without a fade the removal and the completion block run before hide() returns.
        finishHide(generation);
    }
}

void HUDView::hide(bool animated, double afterDelay)
{
    std::weak_ptr<HUDView> weak = self<HUDView>();
    // Captures the number without raising it, so the HUD still counts as showing during the delay.
    // For example, a hide scheduled at generation 1 is dropped if a show has made it 2 by the time
    // the delay ends.
    const uint64_t generation = m_generation;
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(afterDelay * NSEC_PER_SEC)), dispatch_get_main_queue(), [weak, animated, generation] {
        auto me = weak.lock();
        if (me && me->m_generation == generation) // shown again meanwhile: that show wins
            me->hide(animated);
    });
}

void HUDView::finishHide(uint64_t generation)
{
    // The HUD was shown again during the fade, so this end no longer applies.
    if (generation != m_generation)
        return;
    // Needed for the hide without a fade, and harmless after one.
    setAlpha(0);
    // The parent may hold the last strong reference; without this one, removal could destroy the
    // HUD while the lines below still use it.
    auto keep = self<HUDView>();
    if (removeFromSuperViewOnHide)
        removeFromSuperview();
    // The block is moved out before it is called, so it runs once and may itself set a new
    // completionBlock or show the HUD again. The explicit null is needed because a moved-from
    // std::function has an unspecified value.
    if (auto done = std::move(completionBlock)) {
        completionBlock = nullptr;
        done();
    }
}

// Stacks indicator, label and details, with padding only between parts that are present, then adds
// the margins. The spinner alone gives 37 + 40 = 77 each way, so a box 77 square. A label of 60 by
// 20 under it gives 100 by 101, near enough to square to become 101 by 101, while one of 200 by 20
// gives 240 by 101 and stays oblong.
CGSize HUDView::boxSize() const
{
    // At least 40, so a very narrow or still unsized view doesn't yield a zero or negative text
    // width.
    const CGFloat maxText = std::max<CGFloat>(bounds().size.width - kMaxLabelWidthInset, 40);
    CGFloat w = 0, h = 0;
    CGSize ind = indicatorSize();
    w = ind.width;
    h = ind.height;
    if (m_labelText && !m_labelText->empty()) {
        // The height limit is 2 * 16 + 4 = 36. drawRect() measures with the same limits and fonts;
        // change both together or the text won't fit the box.
        CGSize s = NSStringDrawing::sizeWithFont(*m_labelText, labelFont(), CGSize { maxText, 2 * kLabelFont + 4 }, NSLineBreakByTruncatingTail);
        w = std::max(w, std::min(s.width, maxText));
        h += (h > 0 ? kPadding : 0) + s.height;
    }
    if (m_detailsText && !m_detailsText->empty()) {
        CGSize s = NSStringDrawing::sizeWithFont(*m_detailsText, detailFont(), CGSize { maxText, 400 }, NSLineBreakByWordWrapping);
        w = std::max(w, std::min(s.width, maxText));
        h += (h > 0 ? kPadding : 0) + s.height;
    }
    w += 2 * kMargin;
    h += 2 * kMargin;
    // A square box when the content is small, as the spinner alone looks best that way.
    CGFloat side = std::max(w, h);
    // Sides within a factor of 1.2 of each other also become square. The floor of 60 matters for a
    // HUD with no content, whose margins alone would give 40.
    if (side <= 100 || (w < h * 1.2 && h < w * 1.2))
        return { std::max<CGFloat>(side, 60), std::max<CGFloat>(side, 60) };
    return { w, h };
}

CGRect HUDView::boxFrame() const
{
    CGSize s = boxSize();
    CGRect b = bounds();
    // Rounded to whole points so the edges stay sharp: a box of 77 in a width of 320 starts at
    // 122, not 121.5.
    return { { std::round(b.origin.x + (b.size.width - s.width) / 2), std::round(b.origin.y + (b.size.height - s.height) / 2) }, s };
}

void HUDView::layoutSubviews()
{
    if (auto sv = superview())
        if (!CGRectEqualToRect(frame(), sv->bounds()))
            setFrame(sv->bounds());
    setNeedsDisplay();
}

void HUDView::drawRect(CGRect)
{
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c)
        return;
    if (dimBackground) {
        CGContextSetRGBFillColor(c, 0, 0, 0, 0.5);
        CGContextFillRect(c, bounds());
    }
    const CGRect box = boxFrame();
    const CGFloat r = 10;
    const CGFloat x0 = box.origin.x, y0 = box.origin.y, x1 = x0 + box.size.width, y1 = y0 + box.size.height;
    CGContextBeginPath(c);
    CGContextMoveToPoint(c, x0 + r, y0);
    // Each call draws the straight edge up to the corner and then the arc, so four calls make the
    // whole outline. The box is at least 60 on a side, which leaves room for the radius of 10.
    CGContextAddArcToPoint(c, x1, y0, x1, y1, r);
    CGContextAddArcToPoint(c, x1, y1, x0, y1, r);
    CGContextAddArcToPoint(c, x0, y1, x0, y0, r);
    CGContextAddArcToPoint(c, x0, y0, x1, y0, r);
    CGContextClosePath(c);
    CGContextSetRGBFillColor(c, 0, 0, 0, 0.8);
    CGContextFillPath(c);

    const CGFloat cx = x0 + box.size.width / 2;
    CGFloat y = y0 + kMargin;
    // The box was sized as the widest part plus two margins, so this is never narrower than the
    // text measured in boxSize().
    const CGFloat maxText = box.size.width - 2 * kMargin;
    // Centre the content block vertically inside the box.
    CGFloat contentH = 0;
    const CGSize indicator = indicatorSize();
    const bool hasIndicator = indicator.height > 0;
    CGSize label { 0, 0 }, detail { 0, 0 };
    if (m_labelText && !m_labelText->empty())
        label = NSStringDrawing::sizeWithFont(*m_labelText, labelFont(), CGSize { maxText, 2 * kLabelFont + 4 }, NSLineBreakByTruncatingTail);
    if (m_detailsText && !m_detailsText->empty())
        detail = NSStringDrawing::sizeWithFont(*m_detailsText, detailFont(), CGSize { maxText, 400 }, NSLineBreakByWordWrapping);
    // Must add up the parts as boxSize() does. With an indicator of 37 and a label of 20 it gives
    // 37 + 4 + 20 = 61, which in a box 101 high starts 20 below its top.
    for (CGFloat part : { indicator.height, label.height, detail.height })
        if (part > 0)
            contentH += (contentH > 0 ? kPadding : 0) + part;
    y = y0 + (box.size.height - contentH) / 2;

    if (hasIndicator) {
        if (m_mode == HUDMode::CustomView && m_customImage) {
            m_customImage->drawInRect({ { cx - indicator.width / 2, y }, indicator });
        } else if (m_mode == HUDMode::CustomView) {
            const CGFloat icy = y + kIndicator / 2;
            CGContextSetRGBStrokeColor(c, 1, 1, 1, 1);
            CGContextSetLineWidth(c, 3);
            CGContextSetLineCap(c, kCGLineCapRound);
            // Radius 16 plus half the line width of 3 reaches 17.5, inside the 18.5 that half the
            // indicator allows.
            CGContextStrokeEllipseInRect(c, { { cx - 16, icy - 16 }, { 32, 32 } });
            CGContextBeginPath(c);
            if (m_glyph == HUDGlyph::Success) {
                CGContextMoveToPoint(c, cx - 8, icy);
                CGContextAddLineToPoint(c, cx - 2, icy + 6);
                CGContextAddLineToPoint(c, cx + 9, icy - 6);
            } else {
                // The cross is for Error alone: with glyph None the indicator has no height and
                // this branch isn't reached.
                CGContextMoveToPoint(c, cx - 7, icy - 7);
                CGContextAddLineToPoint(c, cx + 7, icy + 7);
                CGContextMoveToPoint(c, cx + 7, icy - 7);
                CGContextAddLineToPoint(c, cx - 7, icy + 7);
            }
            CGContextStrokePath(c);
        } else if (m_mode == HUDMode::Determinate) {
            // The ring has a radius of 18.5 - 2 = 16.5, and the pie is 2 smaller so that a gap
            // shows between them.
            const CGFloat rad = kIndicator / 2 - 2;
            const CGFloat icy = y + kIndicator / 2;
            CGContextSetRGBStrokeColor(c, 1, 1, 1, 1);
            CGContextSetLineWidth(c, 2);
            CGContextStrokeEllipseInRect(c, { { cx - rad, icy - rad }, { 2 * rad, 2 * rad } });
            CGContextBeginPath(c);
            CGContextMoveToPoint(c, cx, icy);
            // Starts at twelve o'clock (-pi/2) and sweeps by the share done: a progress of 0.25
            // ends at angle 0, three o'clock. The path began at the centre, so closing it makes a
            // wedge.
            CGContextAddArc(c, cx, icy, rad - 2, -M_PI / 2, -M_PI / 2 + 2 * M_PI * m_progress, 0);
            CGContextClosePath(c);
            CGContextSetRGBFillColor(c, 1, 1, 1, 1);
            CGContextFillPath(c);
        } else {
            // Twelve spokes fading round the circle, as the platform's large white spinner.
            const CGFloat icy = y + kIndicator / 2;
            CGContextSetLineWidth(c, 3);
            CGContextSetLineCap(c, kCGLineCapRound);
            for (int i = 0; i < 12; ++i) {
                const double a = i * M_PI / 6;
                // Opacity rises from 0.25 at the first spoke to 1 at the last. The angles depend
                // only on i, so each redraw gives the same picture.
                CGContextSetRGBStrokeColor(c, 1, 1, 1, 0.25 + 0.75 * (i / 11.0));
                CGContextBeginPath(c);
                CGContextMoveToPoint(c, cx + 9 * std::cos(a), icy + 9 * std::sin(a));
                // The outer end plus half the line width is 17 + 1.5 = 18.5, exactly half the
                // indicator's size.
                CGContextAddLineToPoint(c, cx + 17 * std::cos(a), icy + 17 * std::sin(a));
                CGContextStrokePath(c);
            }
        }
        // From here y is the top of the next part; a part that is absent doesn't move it.
        y += indicator.height + kPadding;
    }
    if (label.height > 0) {
        auto color = UIColor::whiteColor();
        NSAttributes attrs;
        auto para = NSParagraphStyle::defaultParagraphStyle();
        para->alignment = NSTextAlignmentCenter;
        para->lineBreakMode = NSLineBreakByTruncatingTail;
        attrs[NSFontAttributeName] = labelFont();
        attrs[NSForegroundColorAttributeName] = color;
        attrs[NSParagraphStyleAttributeName] = para;
        NSStringDrawing::drawInRect(*m_labelText, { { x0 + kMargin, y }, { maxText, label.height } }, attrs);
        y += label.height + kPadding;
    }
    if (detail.height > 0) {
        NSAttributes attrs;
        auto para = NSParagraphStyle::defaultParagraphStyle();
        para->alignment = NSTextAlignmentCenter;
        attrs[NSFontAttributeName] = detailFont();
        attrs[NSForegroundColorAttributeName] = UIColor::whiteColor();
        attrs[NSParagraphStyleAttributeName] = para;
        NSStringDrawing::drawInRect(*m_detailsText, { { x0 + kMargin, y }, { maxText, detail.height } }, attrs);
    }
}
