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

namespace {

// An opaque picture of pseudo-random pixels (a ground that shows any difference in blending).
CGImageRef noise(size_t w, size_t h, uint32_t seed)
{
    auto picture = CGImage::create(w, h, true);
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            uint32_t* p = reinterpret_cast<uint32_t*>(picture->mutableData() + y * picture->bytesPerRow()) + x;
            *p = 0xff000000u | (seed >> 8);
        }
    return picture;
}

bool samePixels(const CGImageRef& a, const CGImageRef& b)
{
    return a->width() == b->width() && a->height() == b->height()
        && std::memcmp(a->data(), b->data(), a->height() * a->bytesPerRow()) == 0;
}

// Where two pictures differ, for a failure message.
std::string firstDifference(const CGImageRef& a, const CGImageRef& b)
{
    size_t count = 0, fx = 0, fy = 0;
    int most = 0;
    for (size_t y = 0; y < a->height(); ++y)
        for (size_t x = 0; x < a->width(); ++x)
            if (uint32_t p = a->pixelAt(x, y), q = b->pixelAt(x, y); p != q) {
                if (!count++)
                    fx = x, fy = y;
                for (int shift = 0; shift < 32; shift += 8)
                    most = std::max(most, std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)));
            }
    if (!count)
        return "none";
    return std::to_string(count) + " pixels, by up to " + std::to_string(most) + ", first at (" + std::to_string(fx) + ", " + std::to_string(fy) + ")";
}

// A screen with an avatar: a ground picture and a container (at `origin`) holding a picture layer.
struct AvatarScene {
    std::shared_ptr<CALayer> root, container, avatar;
};

struct AvatarCase {
    const char* what;
    double scale;
    CGPoint origin;
    CGSize picture;        // pixels, shown at contents scale 2
    double radius;
    bool masks;
    std::string gravity;
    CGRect clip;           // the container's clipping rectangle in the root, empty: none
};

AvatarScene avatarScene(const AvatarCase& c, const CGImageRef& ground, const CGImageRef& picture)
{
    AvatarScene s;
    s.root = CALayer::layer();
    s.root->setFrame(CGRectMake(0, 0, 120, 90));
    s.root->setContents(ground);
    s.root->setContentsScale(double(ground->width()) / 120); // a device pixel a pixel: not resampled, not kept
    std::shared_ptr<CALayer> holder = s.root;
    if (!CGRectIsEmpty(c.clip)) {
        auto clip = CALayer::layer();
        clip->setFrame(c.clip);
        clip->setMasksToBounds(true);
        s.root->addSublayer(clip);
        holder = clip;
    }
    s.container = CALayer::layer();
    s.container->setFrame(CGRectMake(c.origin.x - holder->frame().origin.x, c.origin.y - holder->frame().origin.y, 80, 60));
    holder->addSublayer(s.container);
    s.avatar = CALayer::layer();
    s.avatar->setFrame(CGRectMake(10, 6, 36, 36));
    s.avatar->setContents(picture);
    s.avatar->setContentsScale(2);
    if (!c.gravity.empty())
        s.avatar->setContentsGravity(c.gravity);
    s.avatar->setCornerRadius(c.radius);
    s.avatar->setMasksToBounds(c.masks);
    s.container->addSublayer(s.avatar);
    return s;
}

} // namespace

// The largest difference of one channel between two pictures of one size (256 for other sizes).
int mostApart(const CGImageRef& a, const CGImageRef& b)
{
    if (a->width() != b->width() || a->height() != b->height())
        return 256;
    int most = 0;
    for (size_t y = 0; y < a->height(); ++y) {
        const uint32_t* ra = reinterpret_cast<const uint32_t*>(a->data() + y * a->bytesPerRow());
        const uint32_t* rb = reinterpret_cast<const uint32_t*>(b->data() + y * b->bytesPerRow());
        for (size_t x = 0; x < a->width(); ++x)
            if (ra[x] != rb[x]) // the same stored pixel reads the same
                for (int shift = 0; shift < 32; shift += 8)
                    most = std::max(most, std::abs(int((a->pixelAt(x, y) >> shift) & 0xff) - int((b->pixelAt(x, y) >> shift) & 0xff)));
    }
    return most;
}

struct ThreeFrames {
    CGImageRef first, second, third;
};

// Three frames of one tree with the renderer's counts fresh: the first draws afresh, the two after
// it copy the kept picture, within 2 levels of the first and alike.
ThreeFrames threeFramesKeptAfterTheFirst(CALayer& root, CGFloat scale)
{
    CARenderer::stats() = {};
    ThreeFrames f;
    f.first = CARenderer::renderToImage(root, scale);
    EXPECT_EQ(CARenderer::stats().keptContentsDrawn, 0u) << "the first frame draws afresh";
    f.second = CARenderer::renderToImage(root, scale);
    f.third = CARenderer::renderToImage(root, scale);
    EXPECT_EQ(CARenderer::stats().keptContentsDrawn, 2u) << "the frames after it copy the kept picture";
    EXPECT_LE(mostApart(f.first, f.second), 2) << firstDifference(f.first, f.second);
    EXPECT_TRUE(samePixels(f.second, f.third)) << "kept frames are alike: " << firstDifference(f.second, f.third);
    return f;
}

// A rounded picture is kept between frames and copied in whole pixels. Its frames show what drawing
// it afresh shows, standing or moved by whole pixels, at a fraction of a pixel, under its own clip
// and an ancestor's, to within two levels of a channel: cairo samples a scaled picture a
// 65536th of a pixel apart for each pixel grid it is drawn on, which tips a filter weight here and
// there (drawing afresh at another place does the same). Where an ancestor's clip cuts it through
// the middle of a pixel, it is drawn afresh.
TEST_F(RenderTest, AKeptRoundedPictureShowsWhatDrawingItAfreshShows)
{
    const AvatarCase cases[] = {
        { "at scale 2", 2, { 10, 6 }, { 76, 76 }, 18, true, "", CGRectNull },
        { "at a fraction of a pixel", 2, { 10.3, 6.7 }, { 76, 76 }, 18, true, "", CGRectNull },
        { "at scale 3", 3, { 10.25, 6.5 }, { 76, 76 }, 18, true, "", CGRectNull },
        { "scaled down", 3, { 10, 6.4 }, { 150, 150 }, 10, true, "", CGRectNull },
        { "a picture larger than its layer, filled and clipped", 2, { 10, 6.3 }, { 120, 80 }, 18, true, kCAGravityResizeAspectFill, CGRectNull },
        { "scaled up", 2, { 10.5, 6.25 }, { 20, 20 }, 18, true, "", CGRectNull },
        { "cut by an ancestor's clip at whole pixels", 2, { 10, 6.3 }, { 76, 76 }, 18, true, "", CGRectMake(0, 20, 120, 40) },
    };
    CARenderer::setStatsEnabled(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CGImageRef ground = noise(size_t(120 * c.scale), size_t(90 * c.scale), 7);
        const CGImageRef picture = noise(size_t(c.picture.width), size_t(c.picture.height), 99);
        auto fresh = [&](CGPoint origin) {
            AvatarCase moved = c;
            moved.origin = origin;
            auto s = avatarScene(moved, ground, picture);
            return CARenderer::renderToImage(*s.root, c.scale);
        };
        auto s = avatarScene(c, ground, picture);
        auto [first, second, third] = threeFramesKeptAfterTheFirst(*s.root, c.scale);
        // Moved by whole device pixels (a list scrolling 8 points at scale 2), against a fresh tree there.
        const double step = 8 * 2 / c.scale;
        for (int k = 1; k <= 2; ++k) {
            const CGPoint origin = CGPointMake(c.origin.x, c.origin.y + k * step);
            s.container->setPosition(CGPointMake(s.container->position().x, s.container->position().y + step));
            const size_t before = CARenderer::stats().keptContentsDrawn;
            auto moved = CARenderer::renderToImage(*s.root, c.scale);
            auto expected = fresh(origin);
            EXPECT_EQ(CARenderer::stats().keptContentsDrawn, before + 1) << "moved by whole pixels, the kept picture serves";
            EXPECT_LE(mostApart(expected, moved), 2) << "moved " << k << " steps: " << firstDifference(expected, moved);
        }
    }

    // An ancestor's clip through the middle of a pixel row: drawn afresh, frame after frame.
    const AvatarCase cut { "cut at a fraction of a pixel", 2, { 10, 6.3 }, { 76, 76 }, 18, true, "", CGRectMake(0, 20.3, 120, 40) };
    const CGImageRef picture = noise(76, 76, 99);
    auto s = avatarScene(cut, noise(240, 180, 7), picture);
    CARenderer::stats() = {};
    auto first = CARenderer::renderToImage(*s.root, 2);
    auto second = CARenderer::renderToImage(*s.root, 2);
    EXPECT_EQ(CARenderer::stats().keptContentsDrawn, 0u);
    EXPECT_TRUE(samePixels(first, second)) << firstDifference(first, second);
    CARenderer::setStatsEnabled(false);
}

// The kept picture belongs to one picture, radius, size and placement: each change shows on the
// next frame.
TEST_F(RenderTest, AKeptPictureIsDroppedWhenItsContentsOrRadiusChange)
{
    auto solid = [](uint32_t argb) {
        auto picture = CGImage::create(76, 76, true);
        for (size_t y = 0; y < 76; ++y)
            for (size_t x = 0; x < 76; ++x)
                reinterpret_cast<uint32_t*>(picture->mutableData() + y * picture->bytesPerRow())[x] = argb;
        return picture;
    };
    auto root = box(CGRectMake(0, 0, 60, 60), rgb(1, 1, 1));
    auto avatar = CALayer::layer();
    avatar->setFrame(CGRectMake(10, 10, 36, 36));
    avatar->setContents(solid(0xffff0000));
    avatar->setContentsScale(2);
    avatar->setCornerRadius(18);
    avatar->setMasksToBounds(true);
    root->addSublayer(avatar);
    CARenderer::setStatsEnabled(true);
    CARenderer::stats() = {};
    auto frame = [&] { return CARenderer::renderToImage(*root, 2); };
    frame();
    frame();
    auto image = frame();
    ASSERT_GE(CARenderer::stats().keptContentsDrawn, 2u);
    // Device pixels: the centre, and the avatar's corner (outside the circle, inside the bounds).
    EXPECT_EQ(at(image, 56, 56).r, 255);
    EXPECT_EQ(at(image, 56, 56).g, 0);
    EXPECT_EQ(at(image, 22, 22).g, 255) << "the corner is cut round";

    avatar->setContents(solid(0xff0000ff));
    image = frame();
    EXPECT_EQ(at(image, 56, 56).b, 255) << "the new picture shows at once";
    EXPECT_EQ(at(image, 56, 56).r, 0);
    frame();
    image = frame();
    EXPECT_EQ(at(image, 56, 56).b, 255) << "and is kept in its turn";

    avatar->setCornerRadius(0);
    image = frame();
    EXPECT_EQ(at(image, 22, 22).b, 255) << "square corners show at once";
    EXPECT_EQ(at(image, 22, 22).g, 0);
    avatar->setCornerRadius(18);
    frame();
    image = frame();
    EXPECT_EQ(at(image, 22, 22).g, 255) << "round again";

    avatar->setBounds(CGRectMake(0, 0, 20, 20)); // centred at (28, 28)
    image = frame();
    EXPECT_EQ(at(image, 56, 56).b, 255);
    EXPECT_EQ(at(image, 80, 80).g, 255) << "the smaller avatar leaves the ground";
    CARenderer::setStatsEnabled(false);
}

namespace {

// A label's picture: rows of translucent "glyphs" (premultiplied noise in blobs) with clear gaps
// between them and round them, dense enough to be composited whole.
CGImageRef glyphs(size_t w, size_t h, uint32_t seed, uint32_t tint = 0x00ffffff)
{
    auto picture = CGImage::create(w, h, false);
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            uint32_t v = 0;
            if (y >= 3 && y + 3 < h && (x / 7) % 3 != 2 && x >= 2 && x + 2 < w) {
                const uint32_t a = (seed >> 24) | 0x30;
                auto c = [&](int shift) { return (((tint >> shift) & 0xff) * ((seed >> (shift / 2)) & 0xff) / 255) * a / 255; };
                v = (a << 24) | (c(16) << 16) | (c(8) << 8) | c(0);
            }
            reinterpret_cast<uint32_t*>(picture->mutableData() + y * picture->bytesPerRow())[x] = v;
        }
    return picture;
}

// A mostly clear picture of a few lines of "glyphs": two lines three clear rows apart (lines of
// text; their bands' reaches meet) and a thin line near the bottom (a row's separator).
CGImageRef glyphLines(size_t w, size_t h, uint32_t seed)
{
    auto picture = glyphs(w, h, seed);
    for (size_t y = 0; y < h; ++y) {
        const bool ink = (y >= 4 && y < 12) || (y >= 15 && y < 23) || (y + 10 >= h && y + 8 < h);
        if (!ink)
            std::memset(picture->mutableData() + y * picture->bytesPerRow(), 0, w * 4);
    }
    return picture;
}

// A row holding a label over a ground picture: the row at `origin` (points), the label at (57, 20)
// in it, its picture shown at contents scale 2.
struct LabelScene {
    std::shared_ptr<CALayer> root, row, label;
};

LabelScene labelScene(CGPoint origin, CGSize labelSize, const CGImageRef& ground, const CGImageRef& picture, double rowOpacity = 1,
    CGRect clip = CGRectNull)
{
    LabelScene s;
    s.root = CALayer::layer();
    s.root->setFrame(CGRectMake(0, 0, 320, 200));
    s.root->setContents(ground);
    s.root->setContentsScale(double(ground->width()) / 320); // a device pixel a pixel: not resampled, not kept
    std::shared_ptr<CALayer> holder = s.root;
    if (!CGRectIsNull(clip)) {
        auto c = CALayer::layer();
        c->setFrame(clip);
        c->setMasksToBounds(true);
        s.root->addSublayer(c);
        holder = c;
    }
    s.row = CALayer::layer();
    s.row->setFrame(CGRectMake(origin.x - holder->frame().origin.x, origin.y - holder->frame().origin.y, 320, 60));
    s.row->setOpacity(float(rowOpacity));
    holder->addSublayer(s.row);
    s.label = CALayer::layer();
    s.label->setFrame(CGRectMake(57, 20, labelSize.width, labelSize.height));
    s.label->setContents(picture);
    s.label->setContentsScale(2);
    s.row->addSublayer(s.label);
    return s;
}

} // namespace

// A square picture drawn at a fraction of a pixel (a label in a row whose height is a measured
// text's) is resampled; the renderer keeps the resampled copy and copies it at whole pixels. The
// copy shows what drawing the picture afresh shows, to within two levels of a channel, at every
// phase (phases less than 1/256 of a pixel apart among them), standing, moved by whole pixels (a
// list scrolling 8 points at scale 2), through a slight scale (a label whose width is no whole
// number of pixels), in a faded row, under an ancestor's clip at whole pixels, and for a mostly
// clear picture, kept only where its ink shows.
TEST_F(RenderTest, AKeptResampledPictureShowsWhatDrawingItAfreshShows)
{
    struct Case {
        const char* what;
        double scale;
        CGPoint origin;
        CGSize label;  // points; the picture is 2 x its size, rounded up
        double opacity;
        CGRect clip;
        bool sparse = false; // lines of glyphs with clear rows round them
    };
    const Case cases[] = {
        { "a quarter pixel down", 2, { 0, 10.125 }, { 120, 13 }, 1, CGRectNull },
        { "half a pixel down", 2, { 0, 10.25 }, { 120, 13 }, 1, CGRectNull },
        { "three quarters down and across", 2, { 0.375, 10.375 }, { 120, 13 }, 1, CGRectNull },
        { "a 512th of a pixel past a quarter", 2, { 0, 10.125 + 1.0 / 1024 }, { 120, 13 }, 1, CGRectNull },
        { "a 1024th of a pixel down", 2, { 0, 10 + 1.0 / 2048 }, { 120, 13 }, 1, CGRectNull },
        { "just short of a whole pixel", 2, { 0, 10.4999 }, { 120, 13 }, 1, CGRectNull },
        { "a width of no whole number of pixels", 2, { 0, 10.3 }, { 210.9375, 13 }, 1, CGRectNull },
        { "a height of no whole number of pixels", 2, { 0, 10.3 }, { 120, 12.7 }, 1, CGRectNull },
        { "at scale 3", 3, { 0, 10.2 }, { 120, 13 }, 1, CGRectNull },
        { "in a faded row", 2, { 0, 10.3 }, { 120, 13 }, 0.6, CGRectNull },
        { "cut by an ancestor's clip at whole pixels", 2, { 0, 10.3 }, { 120, 13 }, 1, CGRectMake(0, 5, 320, 30) },
        { "mostly clear, kept where its bands show", 2, { 0, 10.3 }, { 210, 40 }, 1, CGRectNull, true },
        { "mostly clear, through a slight scale", 2, { 0.25, 10.125 }, { 210.9375, 39.7 }, 1, CGRectNull, true },
        { "mostly clear, at scale 3", 3, { 0, 10.2 }, { 210, 40 }, 1, CGRectNull, true },
    };
    CARenderer::setStatsEnabled(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CGImageRef ground = noise(size_t(320 * c.scale), size_t(200 * c.scale), 11);
        const size_t pw = size_t(std::ceil(c.label.width * 2 - 1e-6)), ph = size_t(std::ceil(c.label.height * 2 - 1e-6));
        const CGImageRef picture = c.sparse ? glyphLines(pw, ph, 5) : glyphs(pw, ph, 5);
        auto fresh = [&](CGPoint origin) {
            auto s = labelScene(origin, c.label, ground, picture, c.opacity, c.clip);
            return CARenderer::renderToImage(*s.root, c.scale);
        };
        auto s = labelScene(c.origin, c.label, ground, picture, c.opacity, c.clip);
        auto [first, second, third] = threeFramesKeptAfterTheFirst(*s.root, c.scale);
        EXPECT_FALSE(samePixels(first, fresh(CGPointMake(c.origin.x, c.origin.y + 1 / c.scale)))) << "the label shows";
        const double step = 8 * 2 / c.scale;
        for (int k = 1; k <= 2; ++k) {
            const CGPoint origin = CGPointMake(c.origin.x, c.origin.y + k * step);
            s.row->setPosition(CGPointMake(s.row->position().x, s.row->position().y + step));
            const size_t before = CARenderer::stats().keptContentsDrawn;
            auto moved = CARenderer::renderToImage(*s.root, c.scale);
            EXPECT_EQ(CARenderer::stats().keptContentsDrawn, before + 1) << "moved by whole pixels, the kept picture serves";
            auto expected = fresh(origin);
            EXPECT_LE(mostApart(expected, moved), 2) << "moved " << k << " steps: " << firstDifference(expected, moved);
        }
    }
    CARenderer::setStatsEnabled(false);
}

// The kept copy of a resampled picture belongs to one picture, place and size: a new text or
// colour (a new picture), a move by a fraction of a pixel and a new frame each show on the very
// next frame as a fresh tree draws them. A picture at whole pixels is not kept at all.
TEST_F(RenderTest, AKeptResampledPictureFollowsEveryChange)
{
    const CGImageRef ground = noise(640, 400, 4);
    const CGImageRef text = glyphs(240, 26, 5), otherText = glyphs(240, 26, 6), otherColour = glyphs(240, 26, 5, 0x00ff2040);
    struct Step {
        const char* what;
        std::function<void(LabelScene&)> change;
        CGImageRef picture; // what the label shows after the change
        CGPoint origin;
        CGSize size;
        bool kept; // whether the kept copy may serve the frame right after the change
    };
    const Step steps[] = {
        { "standing", [](LabelScene&) {}, text, { 0, 10.3 }, { 120, 13 }, true },
        { "a new text", [&](LabelScene& s) { s.label->setContents(otherText); }, otherText, { 0, 10.3 }, { 120, 13 }, false },
        { "a new colour", [&](LabelScene& s) { s.label->setContents(otherColour); }, otherColour, { 0, 10.3 }, { 120, 13 }, false },
        { "moved by a fraction of a pixel", [](LabelScene& s) { s.row->setPosition(CGPointMake(s.row->position().x, s.row->position().y + 0.1)); },
            otherColour, { 0, 10.4 }, { 120, 13 }, false },
        { "moved back", [](LabelScene& s) { s.row->setPosition(CGPointMake(s.row->position().x, s.row->position().y - 0.1)); }, otherColour,
            { 0, 10.3 }, { 120, 13 }, false },
        { "a new frame", [](LabelScene& s) { s.label->setFrame(CGRectMake(57, 20, 110, 13)); }, otherColour, { 0, 10.3 }, { 110, 13 }, false },
    };
    CARenderer::setStatsEnabled(true);
    auto live = labelScene({ 0, 10.3 }, { 120, 13 }, ground, text);
    CARenderer::renderToImage(*live.root, 2);
    CARenderer::renderToImage(*live.root, 2);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(live);
        CARenderer::stats() = {};
        auto shown = CARenderer::renderToImage(*live.root, 2);
        EXPECT_EQ(CARenderer::stats().keptContentsDrawn, step.kept ? 1u : 0u);
        auto s = labelScene(step.origin, step.size, ground, step.picture);
        auto expected = CARenderer::renderToImage(*s.root, 2);
        EXPECT_LE(mostApart(expected, shown), 2) << firstDifference(expected, shown);
        // And kept again from the second frame alike.
        CARenderer::renderToImage(*live.root, 2);
        CARenderer::stats() = {};
        shown = CARenderer::renderToImage(*live.root, 2);
        EXPECT_EQ(CARenderer::stats().keptContentsDrawn, 1u);
        EXPECT_LE(mostApart(expected, shown), 2) << "kept: " << firstDifference(expected, shown);
    }
    // At whole pixels, one picture pixel to a device pixel, the picture is copied as it is.
    auto whole = labelScene({ 0, 10.5 }, { 120, 13 }, ground, text);
    CARenderer::renderToImage(*whole.root, 2);
    CARenderer::stats() = {};
    CARenderer::renderToImage(*whole.root, 2);
    CARenderer::renderToImage(*whole.root, 2);
    EXPECT_EQ(CARenderer::stats().keptContentsDrawn, 0u);
    CARenderer::setStatsEnabled(false);
}

// A header's picture of a height that is no whole number of pixels, with a hairline stroked along
// its bottom edge (half of it outside the picture). Through a scale, cairo samples past a picture's
// edge as padded or as clear depending on where the drawing lies against the picture, so such a
// picture draws its edge differently at different whole-pixel places (by 20 levels here) and is
// not kept; moved by a fraction of a pixel only, or with clear edges, it is.
TEST_F(RenderTest, APictureWithInkOnItsEdgeIsKeptOnlyWhereItsSamplingStaysTheSame)
{
    auto hairline = [](CGSize size) {
        auto ctx = CGContext::createImageContext(size, false, 2);
        CGContextMoveToPoint(ctx, 0, size.height);
        CGContextAddLineToPoint(ctx, size.width, size.height);
        CGContextSetLineWidth(ctx, 0.5);
        CGContextSetRGBStrokeColor(ctx, 171 / 255.0, 171 / 255.0, 171 / 255.0, 1);
        CGContextStrokePath(ctx);
        return ctx->makeImage();
    };
    struct Case {
        const char* what;
        CGSize size;
        double y;  // where the header stands, points
        bool kept;
    };
    const Case cases[] = {
        { "scaled, at a whole pixel", { 375, 263.6719 }, 0, false },
        { "scaled, moved by whole pixels", { 375, 263.6719 }, 8, false },
        { "at a fraction of a pixel, not scaled", { 375, 263.5 }, 0.25, true },
    };
    CARenderer::setStatsEnabled(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CGImageRef picture = hairline(c.size);
        auto scene = [&](double y) {
            auto root = box(CGRectMake(0, 0, 375, 320), rgb(1, 1, 1));
            auto header = CALayer::layer();
            header->setFrame(CGRectMake(0, y, c.size.width, c.size.height));
            header->setContents(picture);
            header->setContentsScale(2);
            root->addSublayer(header);
            return root;
        };
        auto live = scene(c.y);
        CARenderer::stats() = {};
        auto first = CARenderer::renderToImage(*live, 2);
        CARenderer::renderToImage(*live, 2);
        auto third = CARenderer::renderToImage(*live, 2);
        EXPECT_EQ(CARenderer::stats().keptContentsDrawn, c.kept ? 2u : 0u);
        EXPECT_LE(mostApart(first, third), 2) << firstDifference(first, third);
        for (int k = 1; k <= 2; ++k) {
            live->sublayers()[0]->setPosition(CGPointMake(live->sublayers()[0]->position().x, live->sublayers()[0]->position().y + 8));
            auto moved = CARenderer::renderToImage(*live, 2);
            auto expected = CARenderer::renderToImage(*scene(c.y + 8 * k), 2);
            EXPECT_LE(mostApart(expected, moved), 2) << "moved " << k << " steps: " << firstDifference(expected, moved);
        }
    }
    CARenderer::setStatsEnabled(false);
}

// Kept copies share a byte budget (64 MB). Copies of layers that are no longer drawn (a screen
// below the one shown) give way to those of the layers drawn now.
TEST_F(RenderTest, KeptCopiesOfLayersNoLongerDrawnGiveWayToTheOnesDrawnNow)
{
    const CGImageRef picture = glyphs(1024, 1024, 8); // about 4 MB a copy
    auto screen = [&] {
        auto root = box(CGRectMake(0, 0, 1040, 1040), rgb(1, 1, 1));
        for (int i = 0; i < 10; ++i) {
            auto l = CALayer::layer();
            l->setFrame(CGRectMake(0.3 + i, 0.3, 1024.5, 1024)); // resampled: at a fraction, slightly scaled
            l->setContents(picture);
            root->addSublayer(l);
        }
        return root;
    };
    // Two screens of 40 MB of copies each: both do not fit.
    auto first = screen(), second = screen();
    CARenderer::setStatsEnabled(true);
    auto threeFrames = [](CALayer& root) {
        CARenderer::renderToImage(root, 1);
        CARenderer::renderToImage(root, 1);
        CARenderer::stats() = {};
        return CARenderer::renderToImage(root, 1);
    };
    threeFrames(*first);
    EXPECT_EQ(CARenderer::stats().keptContentsDrawn, 10u);
    auto shown = threeFrames(*second);
    EXPECT_EQ(CARenderer::stats().keptContentsDrawn, 10u) << "the screen shown now is kept";
    auto expected = CARenderer::renderToImage(*screen(), 1);
    EXPECT_LE(mostApart(expected, shown), 2) << firstDifference(expected, shown);
    threeFrames(*first);
    EXPECT_EQ(CARenderer::stats().keptContentsDrawn, 10u) << "and the first again, once it shows again";
    CARenderer::setStatsEnabled(false);
}

// A mostly clear picture (a row's drawn separator lines) is composited only where it holds ink,
// with the pixels of compositing it whole.
TEST_F(RenderTest, AMostlyClearPictureShowsAsIfCompositedWhole)
{
    // Lines across a 300 x 120 picture, two of them three clear rows apart (lines of text), whose
    // bands' reaches overlap; its twin has ink down its left column too, which makes it one band,
    // composited whole.
    auto lines = [](bool column) {
        auto picture = CGImage::create(300, 120, false);
        for (size_t y = 0; y < 120; ++y)
            for (size_t x = 0; x < 300; ++x) {
                uint32_t v = 0;
                if (y == 0 || y == 1)
                    v = 0xffffffff;
                if (y == 90 && x >= 57)
                    v = 0x80555555; // half-covered grey, premultiplied
                if ((y == 40 || y == 44) && x >= 20)
                    v = 0x80102030;
                if (column && x == 0)
                    v = 0xff000000;
                reinterpret_cast<uint32_t*>(picture->mutableData() + y * picture->bytesPerRow())[x] = v;
            }
        return picture;
    };
    struct Place {
        const char* what;
        double scale;
        CGRect frame;
    };
    const Place places[] = {
        { "one picture pixel to a device pixel", 2, CGRectMake(5, 10, 150, 60) },
        { "at a fraction of a pixel", 2, CGRectMake(5, 10.3, 150, 60) },
        { "scaled up", 3, CGRectMake(5, 10.6, 150, 60) },
        { "scaled down", 1, CGRectMake(5, 10.25, 150, 60) },
    };
    const CGImageRef ground = noise(320, 200, 3);
    for (const auto& place : places) {
        SCOPED_TRACE(place.what);
        auto draw = [&](const CGImageRef& picture) {
            auto root = CALayer::layer();
            root->setFrame(CGRectMake(0, 0, 160, 100));
            root->setContents(ground);
            auto row = CALayer::layer();
            row->setFrame(place.frame);
            row->setContents(picture);
            row->setContentsScale(2);
            root->addSublayer(row);
            return CARenderer::renderToImage(*root, place.scale);
        };
        auto sparse = draw(lines(false)), whole = draw(lines(true));
        auto plainGround = [&] {
            auto root = CALayer::layer();
            root->setFrame(CGRectMake(0, 0, 160, 100));
            root->setContents(ground);
            return CARenderer::renderToImage(*root, place.scale);
        }();
        // Right of the twin's column (a few device pixels), the two agree pixel for pixel.
        const size_t from = size_t(std::ceil((place.frame.origin.x + 2) * place.scale)) + 4;
        size_t differ = 0, lineShows = 0;
        for (size_t y = 0; y < sparse->height(); ++y)
            for (size_t x = from; x < sparse->width(); ++x) {
                differ += sparse->pixelAt(x, y) != whole->pixelAt(x, y);
                lineShows += sparse->pixelAt(x, y) != plainGround->pixelAt(x, y);
            }
        EXPECT_EQ(differ, 0u) << firstDifference(sparse, whole);
        EXPECT_GT(lineShows, 0u) << "the lines are drawn";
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
