// Pixels of layer trees drawn by the renderer.
#include "support/FolioTest.h"

#include <CoreGraphics/CGContext.h>
#include <QuartzCore/QuartzCore.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>

namespace {

CGColorRef rgb(double r, double g, double b, double a = 1) { return CGColorCreateGenericRGB(r, g, b, a); }

struct Pixel {
    int r, g, b, a;
};

Pixel at(const CGImageRef& image, double x, double y)
{
    uint32_t p = image->pixelAt(size_t(x), size_t(y));
    return { int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff), int(p >> 24) };
}

void save(const CGImageRef& image, const std::string& name)
{
    std::ofstream("/tmp/" + name, std::ios::binary) << CGImageEncodePNG(image);
}

std::shared_ptr<CALayer> box(CGRect frame, CGColorRef color)
{
    auto l = CALayer::layer();
    l->setFrame(frame);
    l->setBackgroundColor(std::move(color));
    return l;
}

class RenderTest : public FolioTest {};

} // namespace

TEST_F(RenderTest, BackgroundCornersBorderAndClipAtScaleTwo)
{
    auto root = box(CGRectMake(0, 0, 100, 100), rgb(1, 1, 1));
    auto card = box(CGRectMake(10, 10, 80, 80), rgb(0, 0, 1));
    card->setCornerRadius(20);
    card->setBorderWidth(4);
    card->setBorderColor(rgb(1, 0, 0));
    card->setMasksToBounds(true);
    // A child hanging out of the card is clipped by its rounded bounds.
    card->addSublayer(box(CGRectMake(40, 40, 80, 80), rgb(0, 1, 0)));
    root->addSublayer(card);
    auto image = CARenderer::renderToImage(*root, 2);
    save(image, "folio-render-basic.png");
    ASSERT_EQ(image->width(), 200u);
    ASSERT_EQ(image->height(), 200u);
    Pixel corner = at(image, 2 * 12, 2 * 12);  // outside the rounded corner
    EXPECT_EQ(corner.r, 255);
    EXPECT_EQ(corner.b, 255);
    Pixel border = at(image, 2 * 50, 2 * 11);  // inside the 4-pt border at the top
    EXPECT_GT(border.r, 200);
    EXPECT_LT(border.b, 60);
    Pixel inner = at(image, 2 * 30, 2 * 30);
    EXPECT_EQ(inner.b, 255);
    Pixel child = at(image, 2 * 70, 2 * 70);
    EXPECT_EQ(child.g, 255);
    Pixel corner2 = at(image, 2 * 88, 2 * 88);  // the child inside the bounds but past the rounded corner
    EXPECT_EQ(corner2.g, 255);
    EXPECT_EQ(corner2.r, 255);
    Pixel clipped = at(image, 2 * 95, 2 * 95);  // the child past the card: clipped away
    EXPECT_EQ(clipped.r, 255);
    EXPECT_EQ(clipped.g, 255);
    EXPECT_EQ(clipped.b, 255);
}

namespace {

// The rows of column x whose pixel is mostly `channel` (0 r, 1 g, 2 b).
int columnCoverage(const CGImageRef& image, size_t x, int channel)
{
    int n = 0;
    for (size_t y = 0; y < image->height(); ++y) {
        Pixel p = at(image, double(x), double(y));
        int v[3] = { p.r, p.g, p.b };
        if (v[channel] > 128 && v[(channel + 1) % 3] < 100 && v[(channel + 2) % 3] < 100)
            ++n;
    }
    return n;
}

} // namespace

TEST_F(RenderTest, LayerTurnedInDepthIsDrawnWithPerspective)
{
    auto root = box(CGRectMake(0, 0, 200, 120), rgb(1, 1, 1));
    auto card = box(CGRectMake(50, 10, 100, 100), rgb(1, 0, 0));
    CATransform3D t = CATransform3DIdentity;
    t.m34 = -0.002f;
    t = CATransform3DRotate(t, 0.9 * M_PI / 2 * 0.5, 0, 1, 0);
    card->setTransform(t);
    root->addSublayer(card);
    auto image = CARenderer::renderToImage(*root, 2);
    save(image, "folio-render-3d.png");
    // Left edge comes nearer (taller), right edge goes away (shorter), the whole narrower.
    int left = 0, right = 0;
    size_t first = 0, last = 0;
    for (size_t x = 0; x < image->width(); ++x) {
        int c = columnCoverage(image, x, 0);
        if (c > 0) {
            if (!first)
                first = x;
            last = x;
        }
    }
    ASSERT_GT(last, first);
    left = columnCoverage(image, first + 4, 0);
    right = columnCoverage(image, last - 4, 0);
    EXPECT_GT(left, 200 + 10);  // taller than the 100-pt (200-px) card
    EXPECT_LT(right, 200 - 10); // shorter
    EXPECT_LT(last - first, 200u);
    // The centre column is the card's own height: the turn is about its middle.
    EXPECT_NEAR(columnCoverage(image, 200, 0), 200, 3);
}

TEST_F(RenderTest, BackOfALayerIsHiddenWhenNotDoubleSided)
{
    auto root = box(CGRectMake(0, 0, 100, 100), rgb(1, 1, 1));
    auto card = box(CGRectMake(0, 0, 100, 100), rgb(1, 0, 0));
    CATransform3D t = CATransform3DIdentity;
    t.m34 = -0.002;
    card->setTransform(CATransform3DRotate(t, M_PI * 0.9, 0, 1, 0));
    root->addSublayer(card);
    EXPECT_GT(at(CARenderer::renderToImage(*root, 1), 50, 50).r - at(CARenderer::renderToImage(*root, 1), 50, 50).g, 200);
    card->setDoubleSided(false);
    EXPECT_EQ(at(CARenderer::renderToImage(*root, 1), 50, 50).g, 255);
}

TEST_F(RenderTest, ShapeLayersFillStrokeAndTrim)
{
    auto root = box(CGRectMake(0, 0, 100, 100), rgb(1, 1, 1));
    auto shape = CAShapeLayer::layer();
    shape->setFrame(CGRectMake(0, 0, 100, 100));
    auto path = CGPathCreateMutable();
    CGPathMoveToPoint(path, nullptr, 10, 50);
    CGPathAddLineToPoint(path, nullptr, 90, 50);
    shape->setPath(path);
    shape->setFillColor(nullptr);
    shape->setStrokeColor(rgb(0, 0, 1));
    shape->setLineWidth(6);
    shape->setStrokeEnd(0.5);
    root->addSublayer(shape);
    auto image = CARenderer::renderToImage(*root, 1);
    EXPECT_EQ(at(image, 30, 50).b, 255);
    EXPECT_LT(at(image, 30, 50).r, 10);
    EXPECT_EQ(at(image, 70, 50).r, 255); // past strokeEnd
}

TEST_F(RenderTest, MaskLayerOpacityAndShadow)
{
    auto root = box(CGRectMake(0, 0, 100, 100), rgb(1, 1, 1));
    auto masked = box(CGRectMake(0, 0, 100, 50), rgb(0, 0, 0));
    auto mask = CAShapeLayer::layer();
    mask->setFrame(CGRectMake(0, 0, 100, 50));
    mask->setPath(CGPathCreateWithRect(CGRectMake(0, 0, 50, 50), nullptr));
    masked->setMask(mask);
    root->addSublayer(masked);
    auto faded = box(CGRectMake(0, 60, 40, 40), rgb(0, 0, 0));
    faded->setOpacity(0.5);
    root->addSublayer(faded);
    auto shadowed = box(CGRectMake(55, 60, 30, 30), rgb(0, 0, 1));
    shadowed->setShadowColor(rgb(0, 0, 0));
    shadowed->setShadowOpacity(1);
    shadowed->setShadowOffset({ 5, 5 });
    shadowed->setShadowRadius(0);
    root->addSublayer(shadowed);
    auto image = CARenderer::renderToImage(*root, 2);
    save(image, "folio-render-mask.png");
    EXPECT_EQ(at(image, 50, 50).r, 0);     // inside the mask
    EXPECT_EQ(at(image, 150, 50).r, 255);  // masked away
    EXPECT_NEAR(at(image, 40, 160).r, 128, 2);
    EXPECT_EQ(at(image, 2 * 88, 2 * 93).b, 0); // the shadow, down and right of the square
    EXPECT_EQ(at(image, 2 * 88, 2 * 93).r, 0);
    EXPECT_EQ(at(image, 2 * 70, 2 * 75).b, 255);
}

TEST_F(RenderTest, ContentsFollowTheGravity)
{
    auto picture = CGImage::create(20, 10, true); // black 20 x 10 pixels
    auto root = box(CGRectMake(0, 0, 100, 100), rgb(1, 1, 1));
    auto fit = CALayer::layer();
    fit->setFrame(CGRectMake(0, 0, 100, 100));
    fit->setContents(picture);
    fit->setContentsGravity(kCAGravityResizeAspect);
    root->addSublayer(fit);
    auto image = CARenderer::renderToImage(*root, 1);
    EXPECT_EQ(at(image, 50, 50).r, 0);
    EXPECT_EQ(at(image, 50, 10).r, 255); // letterboxed: 100 x 50 in the middle
    fit->setContentsGravity(kCAGravityResize);
    EXPECT_EQ(at(CARenderer::renderToImage(*root, 1), 50, 10).r, 0);
    fit->setContentsGravity(kCAGravityCenter);
    fit->setContentsScale(1);
    image = CARenderer::renderToImage(*root, 1);
    EXPECT_EQ(at(image, 50, 50).r, 0);
    EXPECT_EQ(at(image, 35, 50).r, 255); // 20 x 10 at the centre
}

TEST_F(RenderTest, FadeTransitionBlendsFromTheLastPicture)
{
    auto root = box(CGRectMake(0, 0, 10, 10), rgb(1, 1, 1));
    CARenderer::renderToImage(*root, 1, false, true); // what the screen showed
    root->setBackgroundColor(rgb(0, 0, 0));
    auto fade = CATransition::animation();
    fade->setType(kCATransitionFade);
    fade->setSubtype(kCATransitionFromTop);
    fade->setDuration(0.2);
    root->addAnimation(fade, "");
    advance(0.1);
    EXPECT_NEAR(at(CARenderer::renderToImage(*root, 1), 5, 5).r, 128, 3);
    advance(0.15);
    EXPECT_EQ(at(CARenderer::renderToImage(*root, 1), 5, 5).r, 0);
    // Other types fall back to the fade.
    CARenderer::renderToImage(*root, 1, false, true);
    root->setBackgroundColor(rgb(1, 1, 1));
    auto cube = CATransition::animation();
    cube->setType("cube");
    cube->setDuration(0.4);
    root->addAnimation(cube, "");
    advance(0.1);
    EXPECT_NEAR(at(CARenderer::renderToImage(*root, 1), 5, 5).r, 64, 3);
}

TEST_F(RenderTest, RoundedPictureAndContentsRect)
{
    // A 4 x 4 picture whose left half is black and right half white, shown through a rounded layer.
    auto picture = CGImage::create(4, 4, false);
    uint8_t* d = picture->mutableData();
    for (size_t y = 0; y < 4; ++y)
        for (size_t x = 0; x < 4; ++x) {
            uint8_t v = x < 2 ? 0 : 255;
            uint8_t* p = d + y * picture->bytesPerRow() + x * 4;
            p[0] = p[1] = p[2] = v, p[3] = 255;
        }
    auto root = box(CGRectMake(0, 0, 100, 100), rgb(1, 0, 0));
    auto round = CALayer::layer();
    round->setFrame(CGRectMake(0, 0, 100, 100));
    round->setContents(picture);
    round->setCornerRadius(50);
    round->setMasksToBounds(true);
    root->addSublayer(round);
    auto image = CARenderer::renderToImage(*root, 1);
    EXPECT_EQ(at(image, 25, 50).r, 0);    // black half
    EXPECT_EQ(at(image, 75, 50).g, 255);  // white half
    EXPECT_EQ(at(image, 3, 3).g, 0);      // the red root outside the circle
    EXPECT_EQ(at(image, 3, 3).r, 255);
    // Only the right half of the picture, stretched over the layer.
    round->setContentsRect(CGRectMake(0.5, 0, 0.5, 1));
    image = CARenderer::renderToImage(*root, 1);
    EXPECT_EQ(at(image, 25, 50).g, 255);
}

TEST_F(RenderTest, APictureLargerThanItsLayerIsCutByTheRoundedParent)
{
    // A centred picture that reaches past its layer (as a label's blurred shadow does), inside a
    // rounded clipping card: it shows past the layer, but not in the card's rounded corner.
    auto root = box(CGRectMake(0, 0, 100, 100), rgb(1, 1, 1));
    auto card = box(CGRectMake(0, 0, 100, 100), rgb(0, 0, 1));
    card->setCornerRadius(30);
    card->setMasksToBounds(true);
    auto label = CALayer::layer();
    label->setFrame(CGRectMake(10, 10, 60, 60)); // clear of the corner's curve
    label->setContents(CGImage::create(80, 80, true)); // black, 10 pt past every side
    label->setContentsGravity(kCAGravityCenter);
    label->setContentsScale(1);
    card->addSublayer(label);
    root->addSublayer(card);
    auto image = CARenderer::renderToImage(*root, 1);
    EXPECT_EQ(at(image, 5, 40).r, 0) << "the picture shows past its layer";
    Pixel corner = at(image, 1, 1);
    EXPECT_EQ(corner.r, 255) << "outside the card's rounded corner";
    EXPECT_EQ(corner.b, 255);
}

// A turned layer's flat picture is kept between frames: every change inside it must show, and a
// frame where only the turn changes must still follow the turn.
TEST_F(RenderTest, ATurnedLayersKeptPictureFollowsEveryChangeInsideIt)
{
    auto root = box(CGRectMake(0, 0, 200, 120), rgb(1, 1, 1));
    auto card = box(CGRectMake(50, 10, 100, 100), rgb(1, 0, 0));
    auto inner = box(CGRectMake(20, 20, 60, 60), rgb(0, 1, 0));
    auto deep = box(CGRectMake(10, 10, 40, 40), rgb(0, 1, 0));
    inner->addSublayer(deep);
    card->addSublayer(inner);
    root->addSublayer(card);
    auto turn = [&](double angle) {
        CATransform3D t = CATransform3DIdentity;
        t.m34 = -0.002;
        card->setTransform(CATransform3DRotate(t, angle, 0, 1, 0));
    };
    auto centre = [&] { return at(CARenderer::renderToImage(*root, 2), 200, 120); };
    auto width = [&] {
        auto image = CARenderer::renderToImage(*root, 2);
        size_t first = 0, last = 0;
        for (size_t x = 0; x < image->width(); ++x)
            if (at(image, double(x), 120).g < 128 || at(image, double(x), 120).r < 128) {
                if (!first)
                    first = x;
                last = x;
            }
        return int(last - first);
    };
    turn(0.5);
    auto first = CARenderer::renderToImage(*root, 2);
    auto again = CARenderer::renderToImage(*root, 2);
    ASSERT_EQ(first->height() * first->bytesPerRow(), again->height() * again->bytesPerRow());
    EXPECT_EQ(0, std::memcmp(first->data(), again->data(), first->height() * first->bytesPerRow())) << "an unchanged frame is drawn alike";
    EXPECT_GT(centre().g, 200);

    struct Step {
        const char* what;
        std::function<void()> change;
        int r, g, b;
    };
    const Step steps[] = {
        { "a colour two levels down", [&] { deep->setBackgroundColor(rgb(0, 0, 1)); }, 0, 0, 255 },
        { "a layer moved inside the card", [&] { deep->setPosition(CGPointMake(5, 5)); }, 0, 255, 0 },
        { "a layer hidden", [&] { inner->setHidden(true); }, 255, 0, 0 },
        { "a layer shown and its contents set", [&] {
             inner->setHidden(false);
             auto picture = CGImage::create(4, 4, true);
             std::memset(picture->mutableData(), 0xff, picture->height() * picture->bytesPerRow());
             inner->setContents(picture);
             inner->setBackgroundColor(nullptr);
         }, 255, 255, 255 },
        { "a layer taken out", [&] { inner->removeFromSuperlayer(); }, 255, 0, 0 },
        { "a layer put in", [&] { card->addSublayer(box(CGRectMake(30, 30, 40, 40), rgb(0, 0, 1))); }, 0, 0, 255 },
    };
    for (const auto& step : steps) {
        step.change();
        Pixel p = centre();
        EXPECT_NEAR(p.r, step.r, 8) << step.what;
        EXPECT_NEAR(p.g, step.g, 8) << step.what;
        EXPECT_NEAR(p.b, step.b, 8) << step.what;
    }
    // Only the turn changes from here: the card narrows as it turns further, its middle unchanged.
    int before = width();
    for (double angle : { 0.55, 0.6, 0.7, 0.9 }) {
        turn(angle);
        int now = width();
        EXPECT_LT(now, before) << angle;
        before = now;
        EXPECT_GT(centre().b, 240) << angle;
    }
}

// A shadow's blur is kept between frames while the layer's picture (its shadow settings among it),
// the blur and the map (but for a move by whole pixels) stay the same. Each frame below is drawn by a tree that has lived through
// every step before it and compared with a fresh tree set up the same way: the two must be the same
// pixel for pixel, so a kept shadow follows every change of its settings and of the layer's shape.
TEST_F(RenderTest, AKeptShadowFollowsItsSettingsAndTheLayersShape)
{
    using Change = std::function<void(CALayer& card)>;
    std::vector<Change> done;
    auto build = [&](std::shared_ptr<CALayer>& card) {
        auto root = box(CGRectMake(0, 0, 220, 160), rgb(1, 1, 1));
        card = box(CGRectMake(40, 30, 80, 60), rgb(0.2, 0.4, 1));
        card->setShadowColor(rgb(0, 0, 0));
        card->setShadowOpacity(0.8f);
        card->setShadowOffset(CGSizeMake(3, 4));
        card->setShadowRadius(4);
        card->addSublayer(box(CGRectMake(10, 10, 20, 20), rgb(1, 0.8, 0)));
        root->addSublayer(card);
        for (const auto& change : done)
            change(*card);
        return root;
    };
    std::shared_ptr<CALayer> card;
    auto live = build(card);
    auto same = [](const CGImageRef& a, const CGImageRef& b) {
        size_t differing = 0;
        for (size_t y = 0; y < a->height(); ++y)
            for (size_t x = 0; x < a->width(); ++x)
                differing += a->pixelAt(x, y) != b->pixelAt(x, y);
        return differing;
    };
    CARenderer::setStatsEnabled(true);
    CARenderer::stats() = {};
    CARenderer::renderToImage(*live, 2);
    EXPECT_EQ(CARenderer::stats().shadowsBlurred, 1u);

    struct Step {
        const char* what;
        Change change;
        bool kept; // whether the frame may draw the blur of the frame before
    };
    const Step steps[] = {
        { "nothing changed", [](CALayer&) {}, true },
        { "moved by whole pixels", [](CALayer& c) { c.setPosition(CGPointMake(c.position().x + 7, c.position().y - 3.5)); }, true },
        { "moved by half a pixel", [](CALayer& c) { c.setPosition(CGPointMake(c.position().x + 0.25, c.position().y)); }, false },
        { "a wider blur", [](CALayer& c) { c.setShadowRadius(9); }, false },
        { "another offset", [](CALayer& c) { c.setShadowOffset(CGSizeMake(-6, 2)); }, false },
        { "another colour and opacity", [](CALayer& c) {
             c.setShadowColor(rgb(0.8, 0, 0));
             c.setShadowOpacity(0.5f);
         }, false },
        { "standing", [](CALayer&) {}, true },
        { "larger bounds", [](CALayer& c) { c.setBounds(CGRectMake(0, 0, 100, 70)); }, false },
        { "a sublayer put in", [](CALayer& c) { c.addSublayer(box(CGRectMake(70, 50, 40, 30), rgb(0, 0.6, 0))); }, false },
        { "a sublayer moved", [](CALayer& c) { c.sublayers()[0]->setPosition(CGPointMake(5, 40)); }, false },
        { "rounded and clipped", [](CALayer& c) {
             c.setCornerRadius(16);
             c.setMasksToBounds(true);
         }, false },
        { "a shadow path", [](CALayer& c) { c.setShadowPath(CGPathCreateWithEllipseInRect(CGRectMake(-4, 8, 60, 40), nullptr)); }, false },
        { "moved by whole pixels with its path", [](CALayer& c) { c.setPosition(CGPointMake(c.position().x - 12, c.position().y + 5)); }, true },
        { "partly off the edge", [](CALayer& c) { c.setPosition(CGPointMake(c.position().x - 60, c.position().y)); }, false },
        { "back in whole", [](CALayer& c) { c.setPosition(CGPointMake(c.position().x + 60, c.position().y)); }, false },
        { "scaled", [](CALayer& c) { c.setAffineTransform(CGAffineTransformMakeScale(1.25, 1.25)); }, false },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(*card);
        done.push_back(step.change);
        CARenderer::stats() = {};
        auto now = CARenderer::renderToImage(*live, 2);
        const auto counted = CARenderer::stats();
        std::shared_ptr<CALayer> freshCard;
        auto fresh = build(freshCard);
        auto expected = CARenderer::renderToImage(*fresh, 2);
        EXPECT_EQ(same(now, expected), 0u);
        EXPECT_EQ(counted.shadowsKept + counted.shadowsBlurred, 1u);
        if (step.kept)
            EXPECT_EQ(counted.shadowsKept, 1u) << "the blur of the frame before serves";
        else
            EXPECT_EQ(counted.shadowsBlurred, 1u) << "blurred afresh";
    }
    CARenderer::setStatsEnabled(false);
    save(CARenderer::renderToImage(*live, 2), "folio-render-kept-shadow.png");
}
