// Hit testing, the responder chain, first responders, drawRect: and the rendered view tree.
#include "support/FolioTest.h"

#include <CoreGraphics/CGContext.h>
#include <QuartzCore/CARenderer.h>
#include <QuartzCore/CAShapeLayer.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>

#include <cmath>
#include <fstream>

namespace {

// Notes a touch and stops it there, or, with `handles` off, leaves it to UIView's own
// touchesBegan, which passes it on to the next responder. The log therefore tells which view of a
// chain took the touch.
class Recorder : public UIView {
public:
    static std::shared_ptr<Recorder> create(CGRect f) { return makeObject<Recorder>(f); }
    std::vector<std::string> log;
    bool handles = true;
    void touchesBegan(const UITouchSet& t, const std::shared_ptr<UIEvent>& e) override
    {
        if (handles)
            log.push_back("began");
        else
            UIView::touchesBegan(t, e);
    }

protected:
    using UIView::UIView;
};

// A view that accepts first responder status, which a plain UIView refuses, and collects the text
// inserted into it.
class Field : public UIView {
public:
    static std::shared_ptr<Field> create() { return makeObject<Field>(CGRectZero); }
    bool canBecomeFirstResponder() const override { return true; }
    std::string text;
    void insertText(const std::string& t) override { text += t; }

protected:
    using UIView::UIView;
};

// Calls the base drawRect: first, as subclasses often do, then draws only while `on`.
class BaseFirst : public UIView {
public:
    static std::shared_ptr<BaseFirst> create(CGRect f) { return makeObject<BaseFirst>(f); }
    bool on = true;
    void drawRect(CGRect rect) override
    {
        // Calling the base must not mark the view as one that draws nothing, or the red below
        // would be lost.
        UIView::drawRect(rect);
        if (!on)
            return;
        auto c = UIGraphicsGetCurrentContext();
        CGContextSetRGBFillColor(c, 1, 0, 0, 1);
        CGContextFillRect(c, rect);
    }

protected:
    using UIView::UIView;
};

// Counts its drawing calls, which shows when a kept picture is reused. Only the left half is
// painted green, so a test must sample there.
class Drawn : public UIView {
public:
    static std::shared_ptr<Drawn> create(CGRect f) { return makeObject<Drawn>(f); }
    int draws = 0;
    void drawRect(CGRect rect) override
    {
        ++draws;
        auto c = UIGraphicsGetCurrentContext();
        CGContextSetRGBFillColor(c, 0, 1, 0, 1);
        CGContextFillRect(c, CGRectMake(0, 0, rect.size.width / 2, rect.size.height));
    }

protected:
    using UIView::UIView;
};

// Takes image pixels, not points, and cuts off fractions. Tests that render at scale 2 multiply
// their points by two: y 181.5 is row 363.
uint32_t pixel(const CGImageRef& image, double x, double y) { return image->pixelAt(size_t(x), size_t(y)); }
// A pixel holds alpha in its top byte, then red, green and blue, so opaque white is 0xffffffff.
int red(uint32_t p) { return int((p >> 16) & 0xff); }
int green(uint32_t p) { return int((p >> 8) & 0xff); }
int blue(uint32_t p) { return int(p & 0xff); }

class ViewEventTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        UIScreen::resetToDefault();
        window = UIWindow::create(CGRectMake(0, 0, 200, 200));
        // The views under test need a visible window above them for hits, first responders and
        // rendering.
        window->makeKeyAndVisible();
    }
    std::shared_ptr<UIWindow> window;
};

} // namespace

TEST_F(ViewEventTest, HitTestingSkipsHiddenTransparentAndInertViews)
{
    auto back = UIView::create(CGRectMake(0, 0, 100, 100));
    auto front = UIView::create(CGRectMake(0, 0, 100, 100));
    window->addSubview(back);
    window->addSubview(front);
    // `change` is applied to a freshly reset front view, and `expected` is the view then hit at
    // (50, 50).
    struct Case {
        std::function<void()> change;
        std::shared_ptr<UIView> expected;
    };
    // The two alpha cases pin the limit: at 0.009 the view is passed over, at 0.01 it is still
    // hit.
    const Case cases[] = {
        { [] {}, front },
        { [&] { front->setHidden(true); }, back },
        { [&] { front->setAlpha(0.009); }, back },
        { [&] { front->setAlpha(0.01); }, front },
        { [&] { front->setUserInteractionEnabled(false); }, back },
        { [&] { front->setFrame(CGRectMake(60, 60, 100, 100)); }, back }, // (50, 50) is outside it now
    };
    for (const auto& c : cases) {
        // Undoes the previous case, so the cases do not depend on their order.
        front->setHidden(false);
        front->setAlpha(1);
        front->setUserInteractionEnabled(true);
        front->setFrame(CGRectMake(0, 0, 100, 100));
        c.change();
        EXPECT_EQ(window->hitTest({ 50, 50 }, nullptr), c.expected);
    }
    // Outside the parent's bounds a subview is not reached, even when drawn there.
    auto inner = UIView::create(CGRectMake(80, 80, 50, 50));
    back->addSubview(inner);
    // Otherwise the front view would take the touch at (90, 90). The point (120, 120) is inside
    // the inner view, which reaches to 130, but outside its parent, which ends at 100.
    front->setHidden(true);
    EXPECT_EQ(window->hitTest({ 90, 90 }, nullptr), inner);
    EXPECT_EQ(window->hitTest({ 120, 120 }, nullptr), window);
    // Through a transform.
    back->setTransform(CGAffineTransformMakeScale(0.5, 0.5)); // now 25..75
    // The scale works about the centre (50, 50), so the hundred points shrink to fifty and (20,
    // 20) now misses the view.
    EXPECT_EQ(window->hitTest({ 20, 20 }, nullptr), window);
    EXPECT_EQ(window->hitTest({ 30, 30 }, nullptr), back);
}

TEST_F(ViewEventTest, UnhandledTouchesGoUpTheResponderChain)
{
    auto outer = Recorder::create(CGRectMake(0, 0, 100, 100));
    auto inner = Recorder::create(CGRectMake(10, 10, 50, 50));
    inner->handles = false;
    outer->addSubview(inner);
    window->addSubview(outer);
    auto touch = UITouch::create(window, { 20, 20 }, 0);
    window->sendEvent(UIEvent::create({ touch }, 0));
    // The touch keeps the view it hit, although the outer view is the one that handles it.
    EXPECT_EQ(touch->view(), inner);
    EXPECT_TRUE(inner->log.empty());
    EXPECT_EQ(outer->log, std::vector<std::string> { "began" });
    // The window's (20, 20) less the inner view's origin of (10, 10).
    EXPECT_EQ(touch->locationInView(inner), CGPointMake(10, 10));
}

TEST_F(ViewEventTest, FirstResponderAndEndEditing)
{
    auto field = Field::create();
    auto container = UIView::create();
    container->addSubview(field);
    window->addSubview(container);
    EXPECT_FALSE(container->becomeFirstResponder()); // a plain view cannot
    EXPECT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(UIResponder::currentFirstResponder(), field);
    // Text goes through whichever responder is current, and so ends up in the field.
    UIResponder::currentFirstResponder()->insertText("你好");
    EXPECT_EQ(field->text, "你好");
    // Called on the container, which is not the responder itself: the search covers its subtree.
    EXPECT_TRUE(container->endEditing(true));
    EXPECT_FALSE(field->isFirstResponder());
    field->becomeFirstResponder();
    field->removeFromSuperview(); // leaving the window resigns
    EXPECT_EQ(UIResponder::currentFirstResponder(), nullptr);
}

TEST_F(ViewEventTest, DrawRectFillsTheLayerAndPlainViewsDrawNothing)
{
    auto drawn = Drawn::create(CGRectMake(0, 0, 20, 10));
    auto plain = UIView::create(CGRectMake(0, 0, 20, 10));
    window->addSubview(drawn);
    window->addSubview(plain);
    // Rendering is what triggers drawRect:, so the count is 1 only after this call.
    auto image = CARenderer::renderToImage(*window->layer(), 2);
    EXPECT_EQ(drawn->draws, 1);
    ASSERT_TRUE(drawn->layer()->contents());
    EXPECT_EQ(drawn->layer()->contents()->width(), 40u); // at the screen's scale
    // A view without its own drawRect: gets no bitmap at all, which spares the memory for plain
    // containers.
    EXPECT_EQ(plain->layer()->contents(), nullptr);
    // The view covers 40 by 20 pixels here and its green half the first 20 columns, so (5, 5) lies
    // inside the green.
    EXPECT_EQ(green(pixel(image, 5, 5)), 255);
    CARenderer::renderToImage(*window->layer(), 2);
    EXPECT_EQ(drawn->draws, 1); // kept until asked again
    drawn->setNeedsDisplay();
    CARenderer::renderToImage(*window->layer(), 2);
    EXPECT_EQ(drawn->draws, 2);
}

TEST_F(ViewEventTest, RotatedClippedRoundedBorderedShadowedAndMaskedTreeAtScaleTwo)
{
    window->setBackgroundColor(UIColor::whiteColor());
    // A card turned by 90 degrees: clipped, rounded, bordered and shadowed.
    auto card = UIView::create(CGRectMake(50, 40, 100, 60));
    card->setBackgroundColor(UIColor::blueColor());
    // The green child reaches to x 150 and y 130 in a card of 100 by 60, so without clipping it
    // would spill over the window.
    card->setClipsToBounds(true);
    card->layer()->setCornerRadius(10);
    card->layer()->setBorderWidth(2);
    card->layer()->setBorderColor(UIColor::redColor()->CGColor());
    auto overflow = UIView::create(CGRectMake(50, 30, 100, 100)); // runs past the card's corner
    overflow->setBackgroundColor(UIColor::greenColor());
    card->addSubview(overflow);
    // The turn is about the centre (100, 70). A card point (x, y) lands at window (130 - y, 20 +
    // x), so the card's bottom edge becomes the left one. The samples below follow from this: (85,
    // 95) is card point (75, 45), inside the green child, and (100, 40) is (20, 30), left of it.
    card->setTransform(CGAffineTransformMakeRotation(M_PI / 2)); // now 70..130 x 20..120
    window->addSubview(card);
    auto shadowed = UIView::create(CGRectMake(140, 150, 40, 30));
    shadowed->setBackgroundColor(UIColor::blackColor());
    shadowed->layer()->setShadowColor(UIColor::blackColor()->CGColor());
    shadowed->layer()->setShadowOpacity(0.5);
    // The box ends at y 180 and its shadow, moved down by 2, at 182 before blurring. The sample at
    // 181.5 is therefore grey, and the one at 195 lies beyond the blur.
    shadowed->layer()->setShadowOffset({ 0, 2 });
    shadowed->layer()->setShadowRadius(3);
    window->addSubview(shadowed);
    // A picture masked by a circle.
    auto masked = UIView::create(CGRectMake(10, 140, 50, 50));
    masked->setBackgroundColor(UIColor::redColor());
    auto circle = CAShapeLayer::layer();
    circle->setFrame(masked->bounds());
    // The circle has radius 25 about the window's (35, 165). The corner sample at (12, 142) is
    // about 32 points away and is masked out.
    circle->setPath(CGPathCreateWithEllipseInRect(masked->bounds(), nullptr));
    masked->layer()->setMask(circle);
    window->addSubview(masked);

    auto image = CARenderer::renderToImage(*window->layer(), 2);
    ASSERT_EQ(image->width(), 400u);
    // Kept for looking at by eye; no check reads the file.
    std::ofstream("/tmp/folio-view-tree.png", std::ios::binary) << CGImageEncodePNG(image);
    // The turned card: blue at its middle, the green child where it lies inside, clipped outside.
    EXPECT_EQ(blue(pixel(image, 2 * 100, 2 * 40)), 255);
    // The card's (x 60..100, y 30..60) part is green; turned it lies at window x 70..100, y 70..110.
    EXPECT_EQ(green(pixel(image, 2 * 85, 2 * 95)), 255);
    EXPECT_EQ(red(pixel(image, 2 * 85, 2 * 95)), 0);
    // The border, drawn over the child along the turned card's left edge (x 70..72).
    EXPECT_GT(red(pixel(image, 2 * 71, 2 * 95)), 200);
    // Red over green must replace it, so the green part has to be low as well.
    EXPECT_LT(green(pixel(image, 2 * 71, 2 * 95)), 80);
    // Rounded corner: white outside it, clipped child not drawn past the card.
    EXPECT_EQ(pixel(image, 2 * 71, 2 * 21), 0xffffffffu);
    // This is card point (90, 70): within the child but below the card's 60 points, so clipped.
    EXPECT_EQ(pixel(image, 2 * 60, 2 * 110), 0xffffffffu);
    // The shadow below the black box fades out.
    uint32_t under = pixel(image, 2 * 160, 2 * 181.5);
    EXPECT_LT(red(under), 250);
    EXPECT_GT(red(under), 100);
    EXPECT_EQ(pixel(image, 2 * 160, 2 * 195), 0xffffffffu);
    // The circle mask: red inside, white in the square's corner.
    EXPECT_EQ(red(pixel(image, 2 * 35, 2 * 165)), 255);
    EXPECT_EQ(green(pixel(image, 2 * 35, 2 * 165)), 0);
    EXPECT_EQ(pixel(image, 2 * 12, 2 * 142), 0xffffffffu);
}

TEST_F(ViewEventTest, SnapshotsAndHierarchyDrawing)
{
    auto v = UIView::create(CGRectMake(0, 0, 30, 20));
    v->setBackgroundColor(UIColor::redColor());
    // The view is in no window here, and the snapshot must still hold a bitmap, 30 points wide at
    // the screen's scale of 2.
    auto snap = v->snapshotViewAfterScreenUpdates(false);
    EXPECT_EQ(snap->bounds().size, CGSizeMake(30, 20));
    ASSERT_TRUE(snap->layer()->contents());
    EXPECT_EQ(snap->layer()->contents()->width(), 60u);
    // A scale below 1 is honoured: 30 by 20 points at 0.4 make 12 by 8 pixels, with (6, 4) in the
    // middle.
    UIGraphicsBeginImageContextWithOptions({ 30, 20 }, false, 0.4);
    EXPECT_TRUE(v->drawViewHierarchyInRect(v->bounds(), true));
    auto ctx = UIGraphicsGetCurrentContext();
    // The picture is taken before the context is ended, since ending it removes it as the current
    // one.
    auto picture = ctx->makeImage();
    UIGraphicsEndImageContext();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 12u);
    EXPECT_EQ(red(picture->pixelAt(6, 4)), 255);
    // renderInContext: through the layer.
    auto c = CGContext::createImageContext({ 30, 20 }, false, 3);
    // At scale 3 the context has 90 by 60 pixels, so (45, 30) is the middle of the view.
    v->layer()->renderInContext(c);
    EXPECT_EQ(red(c->makeImage()->pixelAt(45, 30)), 255);
}

TEST_F(ViewEventTest, DrawingAfterTheBaseDrawRectIsKeptAndClearedWhenItStops)
{
    // White has full red too, so only the green part tells the red drawing (0) from the bare
    // window (255).
    window->setBackgroundColor(UIColor::whiteColor());
    auto view = BaseFirst::create(CGRectMake(0, 0, 20, 10));
    window->addSubview(view);
    auto image = CARenderer::renderToImage(*window->layer(), 2);
    EXPECT_EQ(red(pixel(image, 10, 10)), 255);
    EXPECT_EQ(green(pixel(image, 10, 10)), 0);
    // Drawing nothing now clears what it drew before; drawing again later comes back.
    view->on = false;
    // The drawn bitmap is kept between renderings, so changing `on` has no effect until a redraw
    // is asked for.
    view->setNeedsDisplay();
    image = CARenderer::renderToImage(*window->layer(), 2);
    EXPECT_EQ(green(pixel(image, 10, 10)), 255);
    view->on = true;
    view->setNeedsDisplay();
    image = CARenderer::renderToImage(*window->layer(), 2);
    EXPECT_EQ(green(pixel(image, 10, 10)), 0);
}
