#include "support/FolioTest.h"

#include <CoreGraphics/CGContext.h>

#include <cairo.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

// Context shadows (CGContextSetShadow / CGContextSetShadowWithColor), checked on the pixels.
namespace {

class CGShadowTest : public FolioTest {
protected:
    static CGContextRef canvas(int w, int h, CGFloat scale = 1) { return CGContext::createImageContext(CGSizeMake(w, h), false, scale); }
    static int alphaAt(const CGImageRef& img, int x, int y) { return int(img->pixelAt(size_t(x), size_t(y)) >> 24); }
    static int redAt(const CGImageRef& img, int x, int y) { return int((img->pixelAt(size_t(x), size_t(y)) >> 16) & 0xFF); }
    // Sum of alpha over a pixel box.
    static long coverage(const CGImageRef& img, int x0, int y0, int x1, int y1)
    {
        long sum = 0;
        for (int y = std::max(0, y0); y < std::min<int>(y1, int(img->height())); ++y)
            for (int x = std::max(0, x0); x < std::min<int>(x1, int(img->width())); ++x)
                sum += alphaAt(img, x, y);
        return sum;
    }
    // Pixels along row y from x0 (inclusive) to x1 (exclusive) whose alpha is strictly between 0 and 255.
    static int softPixels(const CGImageRef& img, int y, int x0, int x1)
    {
        int n = 0;
        for (int x = x0; x < x1; ++x) {
            int a = alphaAt(img, x, y);
            n += a > 0 && a < 255;
        }
        return n;
    }
    static CGColorRef black() { return CGColorCreateGenericRGB(0, 0, 0, 1); }
};

// A red 16 x 30 square at (4, 10) casting an opaque black shadow 30 points to the right: content and
// shadow stay apart, so the shadow's pixels can be read on their own.
CGImageRef squareWithShadow(CGFloat blur, CGFloat scale = 1)
{
    auto c = CGContext::createImageContext(CGSizeMake(80, 50), false, scale);
    CGContextSetShadowWithColor(c, CGSizeMake(30, 0), blur, CGColorCreateGenericRGB(0, 0, 0, 1));
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(4, 10, 16, 30));
    return c->makeImage();
}

TEST_F(CGShadowTest, BlurredShadowHasASoftSymmetricMonotoneEdgeAndKeepsItsCoverage)
{
    auto hard = squareWithShadow(0);
    auto soft = squareWithShadow(6); // deviation 3 pixels
    const int y = 25, edge = 34;     // the shadow's left edge lies between pixels 33 and 34
    // The content itself is drawn as before, on top, sharp.
    EXPECT_EQ(hard->pixelAt(10, y), 0xFFFF0000u);
    EXPECT_EQ(soft->pixelAt(10, y), 0xFFFF0000u);
    EXPECT_EQ(soft->pixelAt(4, y), 0xFFFF0000u);
    EXPECT_EQ(alphaAt(soft, 3, y), 0);
    // Across the edge the alpha climbs steadily from nothing to full.
    std::vector<int> profile;
    for (int x = edge - 12; x < edge + 8; ++x)
        profile.push_back(alphaAt(soft, x, y));
    for (size_t i = 1; i < profile.size(); ++i)
        EXPECT_GE(profile[i], profile[i - 1]) << "x " << edge - 12 + int(i);
    EXPECT_EQ(profile.front(), 0);
    EXPECT_GE(alphaAt(soft, edge + 7, y), 250);
    // Symmetric about the edge: a pixel k inside and the one k outside add up to full coverage.
    for (int k = 0; k < 10; ++k)
        EXPECT_NEAR(alphaAt(soft, edge + k, y) + alphaAt(soft, edge - 1 - k, y), 255, 4) << "k " << k;
    EXPECT_NEAR(alphaAt(soft, edge, y), 128, 40); // half way up at the edge itself
    // The same shadow, spread: its total coverage is the hard one's.
    long hardSum = coverage(hard, 24, 0, 80, 50), softSum = coverage(soft, 24, 0, 80, 50);
    EXPECT_EQ(hardSum, 16L * 30 * 255);
    EXPECT_NEAR(double(softSum) / double(hardSum), 1.0, 0.02);
    // The blur is a Gaussian of deviation blur / 2: an edge's 16%..84% rise spans about 2 sigma.
    int lo = 0, hi = 0;
    for (int x = edge - 12; x < edge + 12; ++x) {
        int a = alphaAt(soft, x, y);
        lo += a < 0.16 * 255;
        hi += a < 0.84 * 255;
    }
    EXPECT_NEAR(hi - lo, 6, 1.5);
}

TEST_F(CGShadowTest, ABarSpreadsIntoAGaussianOfHalfTheBlur)
{
    // A 4-pixel-wide bar's shadow: across it, the bar's own spread (variance (4² - 1) / 12) plus the
    // blur's, a Gaussian of deviation blur / 2.
    auto c = canvas(64, 64);
    CGContextSetShadowWithColor(c, CGSizeMake(20, 0), 8, black());
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(8, 10, 4, 44));
    auto img = c->makeImage();
    double sum = 0, mean = 0;
    for (int y = 25; y < 40; ++y)
        for (int x = 14; x < 64; ++x) {
            double a = alphaAt(img, x, y);
            sum += a, mean += a * x;
        }
    ASSERT_GT(sum, 0);
    mean /= sum;
    EXPECT_NEAR(mean, 29.5, 0.05); // centred on the bar moved by the offset (pixels 28...31)
    double var = 0;
    for (int y = 25; y < 40; ++y)
        for (int x = 14; x < 64; ++x)
            var += alphaAt(img, x, y) * (x - mean) * (x - mean);
    EXPECT_NEAR(std::sqrt(var / sum - 15.0 / 12), 4.0, 0.3);
}

TEST_F(CGShadowTest, ZeroBlurIsAHardCopyAtTheOffset)
{
    struct Case {
        const char* name;
        bool bitmap;
    } cases[] = { { "image context: y down", false }, { "bitmap context: y up", true } };
    for (const auto& cs : cases) {
        auto c = cs.bitmap ? CGBitmapContextCreate(nullptr, 12, 12, 8, 0, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little)
                           : canvas(12, 12);
        CGContextSetShadowWithColor(c, CGSizeMake(3, 2), 0, CGColorCreateGenericRGB(0, 0, 1, 1));
        CGContextSetRGBFillColor(c, 1, 0, 0, 1);
        CGContextFillRect(c, CGRectMake(2, 2, 4, 4));
        auto img = c->makeImage();
        // Rows top to bottom; the shadow lies 3 right and 2 down (image) or 2 up (bitmap, y up).
        int contentTop = cs.bitmap ? 12 - 6 : 2;
        int shadowTop = cs.bitmap ? contentTop - 2 : contentTop + 2;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                bool content = x >= 2 && x < 6 && y >= contentTop && y < contentTop + 4;
                bool shade = x >= 5 && x < 9 && y >= shadowTop && y < shadowTop + 4;
                uint32_t want = content ? 0xFFFF0000u : shade ? 0xFF0000FFu : 0;
                ASSERT_EQ(img->pixelAt(size_t(x), size_t(y)), want) << cs.name << " at " << x << "," << y;
            }
    }
}

TEST_F(CGShadowTest, ScaleTwoBlursTwiceAsManyPixelsAtTheSameOffset)
{
    auto one = squareWithShadow(6, 1);
    auto two = squareWithShadow(6, 2);
    ASSERT_EQ(two->width(), 160u);
    int softOne = softPixels(one, 25, 22, 80);
    int softTwo = softPixels(two, 50, 44, 160);
    EXPECT_GT(softOne, 8);
    EXPECT_NEAR(double(softTwo) / softOne, 2.0, 0.25) << softOne << " vs " << softTwo;
    // The offset is in points: the edge sits at 34 points in both.
    EXPECT_NEAR(alphaAt(one, 34, 25), alphaAt(two, 68, 50), 20);
    EXPECT_NEAR(alphaAt(one, 34, 25) + alphaAt(one, 33, 25), 255, 6);
    EXPECT_NEAR(alphaAt(two, 68, 50) + alphaAt(two, 67, 50), 255, 6);
}

TEST_F(CGShadowTest, ShadowOffsetAndBlurIgnoreTheTransform)
{
    // A context scaled by 2 in user space: the shadow still lies 30 points (pixels here) away and
    // blurs by 3 pixels, as the offset and blur are in the base space.
    auto c = canvas(80, 50);
    CGContextScaleCTM(c, 2, 2);
    CGContextSetShadowWithColor(c, CGSizeMake(30, 0), 6, black());
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(2, 5, 8, 15));
    auto img = c->makeImage();
    EXPECT_NEAR(alphaAt(img, 34, 25) + alphaAt(img, 33, 25), 255, 6);
    EXPECT_NEAR(softPixels(img, 25, 22, 80), softPixels(squareWithShadow(6), 25, 22, 80), 1);
}

TEST_F(CGShadowTest, TheClipCutsTheShadowAndContentOutsideItStillCastsOne)
{
    // Clipped to the left half: the shadow thrown to the right half is gone.
    auto c = canvas(80, 50);
    CGContextClipToRect(c, CGRectMake(0, 0, 30, 50));
    CGContextSetShadowWithColor(c, CGSizeMake(30, 0), 6, black());
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(4, 10, 16, 30));
    auto img = c->makeImage();
    EXPECT_EQ(img->pixelAt(10, 25), 0xFFFF0000u);
    EXPECT_EQ(coverage(img, 30, 0, 80, 50), 0);
    // The edge of a clip cuts the soft part too: clipped at 40, the blur's outer half shows up to
    // there and nothing past it.
    auto d = canvas(80, 50);
    CGContextClipToRect(d, CGRectMake(0, 0, 40, 50));
    CGContextSetShadowWithColor(d, CGSizeMake(30, 0), 6, black());
    CGContextSetRGBFillColor(d, 1, 0, 0, 1);
    CGContextFillRect(d, CGRectMake(4, 10, 16, 30));
    auto di = d->makeImage();
    auto whole = squareWithShadow(6);
    for (int x = 24; x < 40; ++x)
        EXPECT_EQ(alphaAt(di, x, 25), alphaAt(whole, x, 25)) << x;
    EXPECT_EQ(coverage(di, 40, 0, 80, 50), 0);
    // An inner shadow: clipped to a square, a frame drawn around it (outside the clip, so invisible
    // itself) casts its soft shadow into the square.
    auto e = canvas(60, 60);
    CGContextAddRect(e, CGRectMake(10, 10, 40, 40));
    CGContextClip(e);
    CGContextSetShadowWithColor(e, CGSizeMake(0, 0), 8, black());
    CGContextSetRGBFillColor(e, 1, 0, 0, 1);
    CGContextAddRect(e, CGRectMake(-20, -20, 100, 100));
    CGContextAddRect(e, CGRectMake(10, 10, 40, 40));
    CGContextEOFillPath(e);
    auto ei = e->makeImage();
    EXPECT_EQ(alphaAt(ei, 5, 30), 0);                // outside the clip: nothing
    EXPECT_GT(alphaAt(ei, 10, 30), 100);             // at the square's inner edge: dark
    EXPECT_LT(alphaAt(ei, 10, 30), 255);
    EXPECT_GT(alphaAt(ei, 10, 30), alphaAt(ei, 13, 30));
    EXPECT_EQ(alphaAt(ei, 30, 30), 0);               // the middle is clear
    EXPECT_EQ(redAt(ei, 10, 30), 0);                 // shadow only, no red frame
}

TEST_F(CGShadowTest, ShadowFollowsTheGlobalAlphaTheBlendModeAndTheMask)
{
    // Global alpha scales content and shadow alike.
    auto c = canvas(80, 50);
    CGContextSetAlpha(c, 0.5);
    CGContextSetShadowWithColor(c, CGSizeMake(30, 0), 6, black());
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(4, 10, 16, 30));
    auto img = c->makeImage();
    EXPECT_NEAR(alphaAt(img, 10, 25), 128, 1);
    EXPECT_NEAR(alphaAt(img, 42, 25), 128, 3);
    EXPECT_NEAR(double(coverage(img, 24, 0, 80, 50)) / coverage(squareWithShadow(6), 24, 0, 80, 50), 0.5, 0.02);

    // A mask clip: only its left half (as drawn) lets anything through.
    auto mask = CGImage::create(80, 1, false);
    auto* m = reinterpret_cast<uint32_t*>(mask->mutableData());
    for (int x = 0; x < 80; ++x)
        m[x] = x < 40 ? 0xFF000000u : 0;
    auto k = canvas(80, 50);
    CGContextClipToMask(k, CGRectMake(0, 0, 80, 50), mask);
    CGContextSetShadowWithColor(k, CGSizeMake(30, 0), 6, black());
    CGContextSetRGBFillColor(k, 1, 0, 0, 1);
    CGContextFillRect(k, CGRectMake(4, 10, 16, 30));
    auto ki = k->makeImage();
    EXPECT_GT(alphaAt(ki, 36, 25), 200);
    EXPECT_EQ(coverage(ki, 40, 0, 80, 50), 0);

    // Blend mode: the shadowed drawing multiplies onto a white ground, shadow included.
    auto b = canvas(80, 50);
    CGContextSetRGBFillColor(b, 1, 1, 1, 1);
    CGContextFillRect(b, CGRectMake(0, 0, 80, 50));
    CGContextSetBlendMode(b, kCGBlendModeMultiply);
    CGContextSetShadowWithColor(b, CGSizeMake(30, 0), 6, CGColorCreateGenericRGB(0, 0, 1, 1));
    CGContextSetRGBFillColor(b, 1, 0, 0, 1);
    CGContextFillRect(b, CGRectMake(4, 10, 16, 30));
    auto bi = b->makeImage();
    EXPECT_EQ(bi->pixelAt(10, 25), 0xFFFF0000u);     // white x red
    EXPECT_EQ(bi->pixelAt(42, 25), 0xFF0000FFu);     // white x blue
    EXPECT_EQ(bi->pixelAt(70, 5), 0xFFFFFFFFu);      // untouched
    EXPECT_EQ(alphaAt(bi, 34, 25), 255);
}

TEST_F(CGShadowTest, EveryKindOfDrawingCastsItsWholeShadow)
{
    // Each drawing's shadow, blurred, lands as far right of it as the offset says and is as wide as
    // the drawing plus the blur's spread: nothing is cut by how the drawing's area was estimated.
    auto picture = CGImage::create(10, 10, false);
    auto* p = reinterpret_cast<uint32_t*>(picture->mutableData());
    for (int i = 0; i < 100; ++i)
        p[i] = 0xFF00FF00u;
    struct Case {
        const char* name;
        std::function<void(const CGContextRef&)> draw;
        int inkX0, inkX1; // the drawing's own columns
    } cases[] = {
        { "fill", [](const CGContextRef& c) { CGContextFillRect(c, CGRectMake(5, 10, 10, 10)); }, 5, 15 },
        { "wide stroke", [](const CGContextRef& c) {
             CGContextSetLineWidth(c, 8);
             CGContextStrokeRect(c, CGRectMake(9, 14, 2, 2));
         }, 5, 15 },
        { "image", [&](const CGContextRef& c) { CGContextDrawImage(c, CGRectMake(5, 10, 10, 10), picture); }, 5, 15 },
        { "direct cairo", [](const CGContextRef& c) {
             c->paint([](cairo_t* cr) {
                 cairo_set_source_rgba(cr, 0, 0, 1, 1);
                 cairo_rectangle(cr, 5, 10, 10, 10);
                 cairo_fill(cr);
             });
         }, 5, 15 },
    };
    for (const auto& cs : cases) {
        auto c = canvas(60, 30);
        CGContextSetShadowWithColor(c, CGSizeMake(30, 0), 4, black());
        CGContextSetRGBFillColor(c, 1, 0, 0, 1);
        CGContextSetRGBStrokeColor(c, 1, 0, 0, 1);
        cs.draw(c);
        auto img = c->makeImage();
        // Columns of the shadow (right of the drawing) with any coverage on the middle row.
        int first = -1, last = -1;
        for (int x = cs.inkX1 + 1; x < 60; ++x)
            if (alphaAt(img, x, 15) > 0) {
                if (first < 0)
                    first = x;
                last = x;
            }
        ASSERT_GE(first, 0) << cs.name;
        // Symmetric spread (about 3 pixels for a deviation of 2) on both sides of 35...45.
        EXPECT_NEAR(35 - first, last + 1 - 45, 1) << cs.name;
        EXPECT_GE(35 - first, 3) << cs.name;
        EXPECT_GE(alphaAt(img, 40, 15), 250) << cs.name;
    }
}

TEST_F(CGShadowTest, ShadowNearTheEdgesOfALargeContextAndClearRect)
{
    // A small shadowed drawing in a corner of a large context: the shadow runs off the edge cleanly.
    auto c = canvas(1500, 1500);
    CGContextSetShadowWithColor(c, CGSizeMake(8, 8), 10, black());
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(1480, 1480, 40, 40));
    auto img = c->makeImage();
    EXPECT_EQ(img->pixelAt(1490, 1490), 0xFFFF0000u);
    EXPECT_EQ(alphaAt(img, 1470, 1470), 0);
    EXPECT_GT(alphaAt(img, 1478, 1492), 0);
    // Clearing is not drawing: with a shadow set it still clears (and casts nothing).
    CGContextClearRect(c, CGRectMake(1485, 1485, 10, 10));
    auto cleared = c->makeImage();
    EXPECT_EQ(cleared->pixelAt(1490, 1490), 0u);
    EXPECT_EQ(cleared->pixelAt(1499, 1499), 0xFFFF0000u);
}

} // namespace
