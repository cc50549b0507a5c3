/*
 * Draws small shapes through the CGContext calls and compares the pixels that come back, mostly as
 * exact values. Two kinds of target are used: bitmap contexts, whose y axis points up and which
 * may write into memory owned by the test, and image contexts, whose y axis points down from the
 * top left. Pixels are read from an image made of the context, or directly from the test's own
 * memory. Row 0 of such an image is the top row for both kinds, so the same drawing can land in
 * different rows depending on the context.
 */
#include "support/FolioTest.h"

#include <CoreGraphics/CGContext.h>

#include <cairo.h>

#include <cmath>
#include <string>

namespace {

// The helpers row and column look at alpha only. A test that cares about colour has to compare
// whole pixels as well.
class CGContextTest : public FolioTest {
protected:
    // A 1-point-per-pixel image context, cleared transparent.
    CGContextRef imageContext(int w, int h) { return CGContext::createImageContext(CGSizeMake(w, h), false, 1); }
    static uint32_t px(const CGImageRef& img, int x, int y) { return img->pixelAt(x, y); }
    // Pixels come as 0xAARRGGBB, so the top byte is the alpha.
    static int alphaAt(const CGImageRef& img, int x, int y) { return int(img->pixelAt(x, y) >> 24); }
    // A row as '#' (opaque), '.' (clear) or '+' (partial).
    static std::string row(const CGImageRef& img, int y)
    {
        // Only exactly 255 becomes '#' and exactly 0 becomes '.', so an expected string without
        // '+' also proves that no edge is soft.
        std::string s;
        for (size_t x = 0; x < img->width(); ++x) {
            int a = alphaAt(img, (int)x, y);
            s += a == 255 ? '#' : a == 0 ? '.' : '+';
        }
        return s;
    }
    // Reads from the top row down, so the first character is the top of the image whichever way
    // the context's y axis points.
    static std::string column(const CGImageRef& img, int x)
    {
        std::string s;
        for (size_t y = 0; y < img->height(); ++y) {
            int a = alphaAt(img, x, (int)y);
            s += a == 255 ? '#' : a == 0 ? '.' : '+';
        }
        return s;
    }
};

TEST_F(CGContextTest, BitmapContextHasItsOriginAtTheBottomLeft)
{
    std::vector<uint8_t> mem(4 * 4 * 4, 0);
    // Four pixels of 4 bytes make the 16 bytes per row passed here.
    auto c = CGBitmapContextCreate(mem.data(), 4, 4, 8, 16, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Big);
    ASSERT_TRUE(c);
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
    // The bytes are read straight from mem below, so the drawing is flushed to it first.
    CGContextFlush(c);
    // Big-endian premultiplied-first: A, R, G, B in memory; the bottom row is the last in memory.
    const uint8_t* last = mem.data() + 3 * 16;
    // Three rows of 16 bytes put this at offset 48, the start of the last row, which is where the
    // user-space square at (0, 0) must land.
    EXPECT_EQ(last[0], 255);
    EXPECT_EQ(last[1], 255);
    EXPECT_EQ(last[2], 0);
    EXPECT_EQ(last[3], 0);
    EXPECT_EQ(mem[0], 0); // the top-left pixel is untouched
}

TEST_F(CGContextTest, CallerMemoryFormatsLayChannelsAsNamed)
{
    // One colour in five layouts. Green is 128 so that it can be told from full red and zero blue.
    // Little-endian order reverses the four bytes: A R G B = 255, 255, 128, 0 becomes 0, 128, 255,
    // 255.
    struct Case {
        CGBitmapInfo info;
        uint8_t bytes[4];
    } cases[] = {
        { kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Big, { 255, 255, 128, 0 } },
        { kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little, { 0, 128, 255, 255 } },
        { kCGImageAlphaPremultipliedLast, { 255, 128, 0, 255 } },
        { kCGImageAlphaNoneSkipLast, { 255, 128, 0, 255 } },
        { kCGImageAlphaPremultipliedLast | kCGBitmapByteOrder32Little, { 255, 0, 128, 255 } },
    };
    for (const auto& cs : cases) {
        // No expected byte is 9, so a channel that is never written shows up.
        uint8_t mem[4] = { 9, 9, 9, 9 };
        auto c = CGBitmapContextCreate(mem, 1, 1, 8, 4, CGColorSpaceCreateDeviceRGB(), cs.info);
        ASSERT_TRUE(c) << cs.info;
        CGContextSetRGBFillColor(c, 1, 128 / 255.0, 0, 1);
        CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
        EXPECT_EQ(std::vector<uint8_t>(mem, mem + 4), std::vector<uint8_t>(cs.bytes, cs.bytes + 4)) << "info " << cs.info;
        // Pixels written by the caller are what the next drawing composes over.
        auto img = CGBitmapContextCreateImage(c);
        // Whatever the layout in memory, reading back must give the same word: alpha 255, red 255,
        // green 128, blue 0.
        EXPECT_EQ(img->pixelAt(0, 0), 0xFFFF8000u);
    }
}

TEST_F(CGContextTest, RejectsFormatsItCannotDraw)
{
    auto rgb = CGColorSpaceCreateDeviceRGB();
    // 16 bits per component is refused; the contexts that succeed in these tests use 8.
    EXPECT_FALSE(CGBitmapContextCreate(nullptr, 4, 4, 16, 0, rgb, kCGImageAlphaPremultipliedFirst));
    // Four pixels of 4 bytes need 16 bytes per row, and 8 are offered. A row length of 0, as in
    // the accepted calls below, leaves the choice to the context.
    EXPECT_FALSE(CGBitmapContextCreate(nullptr, 4, 4, 8, 8, rgb, kCGImageAlphaPremultipliedFirst));   // rows too short
    EXPECT_FALSE(CGBitmapContextCreate(nullptr, 0, 4, 8, 0, rgb, kCGImageAlphaPremultipliedFirst));
    EXPECT_FALSE(CGBitmapContextCreate(nullptr, 4, 4, 8, 0, rgb, kCGImageAlphaLast));                 // not premultiplied
    // An alpha-only context needs no colour space, so null is accepted with this format.
    EXPECT_TRUE(CGBitmapContextCreate(nullptr, 4, 4, 8, 0, nullptr, kCGImageAlphaOnly));
    EXPECT_TRUE(CGBitmapContextCreate(nullptr, 4, 4, 8, 0, CGColorSpaceCreateDeviceGray(), kCGImageAlphaNone));
    // Every call takes a null context quietly.
    CGContextRef none;
    CGContextFillRect(none, CGRectMake(0, 0, 1, 1));
    EXPECT_FALSE(CGBitmapContextCreateImage(none));
}

TEST_F(CGContextTest, ImageContextIsFlippedAndScaled)
{
    auto c = CGContext::createImageContext(CGSizeMake(4, 3), false, 2);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->pixelWidth(), 8u);
    EXPECT_EQ(c->pixelHeight(), 6u);
    CGContextSetRGBFillColor(c, 0, 0, 1, 1);
    // At scale 2 one point covers 2 x 2 pixels. With y pointing down, the square at (0, 0) fills
    // the first two pixels of rows 0 and 1, and row 2 stays clear.
    CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
    auto img = c->makeImage();
    EXPECT_EQ(row(img, 0), "##......");
    EXPECT_EQ(row(img, 1), "##......");
    EXPECT_EQ(row(img, 2), "........");
    EXPECT_EQ(px(img, 0, 0), 0xFF0000FFu);
    // Fractional sizes round up to whole pixels.
    auto f = CGContext::createImageContext(CGSizeMake(10.1, 1), false, 0.3);
    ASSERT_TRUE(f);
    // 10.1 * 0.3 = 3.03, which rounds up to 4 pixels; rounding to nearest would give 3 and cut off
    // the edge.
    EXPECT_EQ(f->pixelWidth(), 4u);
    EXPECT_FALSE(CGContext::createImageContext(CGSizeMake(0, 10), false, 1));
}

TEST_F(CGContextTest, FillRulesDecideTheInnerSquare)
{
    // Two squares wound the same way: non-zero keeps the inner one, even-odd cuts it out.
    for (bool evenOdd : { false, true }) {
        auto c = imageContext(8, 8);
        CGContextSetShouldAntialias(c, false);
        CGContextAddRect(c, CGRectMake(0, 0, 8, 8));
        CGContextAddRect(c, CGRectMake(2, 2, 4, 4));
        if (evenOdd)
            CGContextEOFillPath(c);
        else
            CGContextFillPath(c);
        auto img = c->makeImage();
        // Row 4 crosses the inner square, which spans y 2 to 6. Points in it are enclosed twice:
        // non-zero sees a winding of 2 and fills, even-odd sees an even count and leaves a gap.
        // Row 0 runs above the square and is full either way.
        EXPECT_EQ(row(img, 4), evenOdd ? "##....##" : "########");
        EXPECT_EQ(row(img, 0), "########");
    }
}

TEST_F(CGContextTest, PentagramCentreIsInsideOnlyUnderNonZero)
{
    const double w = 100, h = 100;
    // The angles are 18 and 36 degrees in radians, giving a = 32.5 and b = 36.3. The star's points
    // are therefore about (17.5, 0), (100, 63.7), (0, 63.7), (82.5, 0) and (50, 100), joined so
    // that the edges cross and wind twice round the centre.
    const double a = h * std::tan(0.31415927f), b = 0.5 * w * std::tan(0.62831855f);
    for (bool evenOdd : { false, true }) {
        auto c = imageContext(100, 100);
        auto path = CGPathCreateMutable();
        CGPathMoveToPoint(path, nullptr, 0.5 * w - a, 0);
        CGPathAddLineToPoint(path, nullptr, w, h - b);
        CGPathAddLineToPoint(path, nullptr, 0, h - b);
        CGPathAddLineToPoint(path, nullptr, 0.5 * w + a, 0);
        CGPathAddLineToPoint(path, nullptr, 0.5 * w, h);
        CGPathCloseSubpath(path);
        CGContextAddPath(c, path);
        if (evenOdd)
            CGContextEOClip(c);
        else
            CGContextClip(c);
        // The path has become the clip, so filling the whole area paints just what the rule counts
        // as inside.
        CGContextSetRGBFillColor(c, 0, 1, 0, 1);
        CGContextFillRect(c, CGRectMake(0, 0, w, h));
        auto img = c->makeImage();
        EXPECT_EQ(alphaAt(img, 50, 55), evenOdd ? 0 : 255) << "centre, evenOdd=" << evenOdd;
        EXPECT_EQ(alphaAt(img, 50, 90), 255) << "the apex";  // y is down here: the apex sits at h
        EXPECT_EQ(alphaAt(img, 2, 2), 0);
        // The hit test on the path must agree with the clip for the same point and rule.
        EXPECT_EQ(CGPathContainsPoint(path, nullptr, { 50, 55 }, evenOdd), !evenOdd);
    }
}

TEST_F(CGContextTest, DashPatternsWithButtCapsMatchTheirLengths)
{
    // The pattern 4, 3 repeats every 7 pixels: four repeats cover 28 of the 30, and the last 2
    // begin a new dash. An empty pattern means a solid line.
    struct Case {
        std::vector<double> dash;
        std::string expect;
    } cases[] = {
        { { 4, 3 }, "####...####...####...####...##" },
        { { 1, 1 }, "#.#.#.#.#.#.#.#.#.#.#.#.#.#.#." },
        { {}, "##############################" },
    };
    for (const auto& cs : cases) {
        auto c = imageContext(30, 3);
        CGContextSetShouldAntialias(c, false);
        CGContextSetLineWidth(c, 1);
        // Butt caps end each dash at its exact length; other caps would reach into the gaps and
        // change the strings.
        CGContextSetLineCap(c, kCGLineCapButt);
        CGContextSetLineDash(c, 0, cs.dash.data(), cs.dash.size());
        CGContextMoveToPoint(c, 0, 1.5);
        CGContextAddLineToPoint(c, 30, 1.5);
        CGContextStrokePath(c);
        auto img = c->makeImage();
        EXPECT_EQ(row(img, 1), cs.expect);
        EXPECT_EQ(row(img, 0), std::string(30, '.'));
    }
}

TEST_F(CGContextTest, AntialiasingOffGivesHardEdges)
{
    auto c = imageContext(21, 21);
    CGContextSetShouldAntialias(c, false);
    // The 0.3 offset makes the outline cut through pixels, so any smoothing left on would give
    // partial alpha.
    CGContextFillEllipseInRect(c, CGRectMake(0.3, 0.3, 20, 20));
    auto img = c->makeImage();
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) {
            int a = alphaAt(img, x, y);
            ASSERT_TRUE(a == 0 || a == 255) << x << "," << y << " alpha " << a;
        }
    // Without this check an image with nothing drawn in it would pass the loop above.
    EXPECT_EQ(alphaAt(img, 10, 10), 255);
}

TEST_F(CGContextTest, ClipToMaskUsesTheMasksAlphaAndPlacement)
{
    // Mask: top row opaque, bottom row clear (as stored).
    auto mask = CGImage::create(2, 2, false);
    auto* m = reinterpret_cast<uint32_t*>(mask->mutableData());
    // The pixels are written as one run of 32-bit words, two to a row: words 0 and 1 are the top
    // row, 2 and 3 the bottom.
    m[0] = m[1] = 0xFF000000u;
    m[2] = m[3] = 0;
    // In a bitmap context (y up) the mask's top row lands at the top.
    auto b = CGBitmapContextCreate(nullptr, 2, 2, 8, 0, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    // The mask limits only later drawing, so it is set before the fill.
    CGContextClipToMask(b, CGRectMake(0, 0, 2, 2), mask);
    CGContextSetRGBFillColor(b, 1, 0, 0, 1);
    CGContextFillRect(b, CGRectMake(0, 0, 2, 2));
    auto bi = CGBitmapContextCreateImage(b);
    EXPECT_EQ(column(bi, 0), "#.");
    // In a flipped image context it lands upside down unless the caller flips first.
    auto c = imageContext(2, 2);
    // The mask's top row goes to the largest y of the rectangle, which is the bottom of the bitmap
    // when y points down.
    CGContextClipToMask(c, CGRectMake(0, 0, 2, 2), mask);
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 2, 2));
    EXPECT_EQ(column(c->makeImage(), 0), ".#");
    auto f = imageContext(2, 2);
    // Together these two calls map y to 2 - y. The order matters: scaling first would turn the
    // shift into -2 and move everything out of the bitmap.
    CGContextTranslateCTM(f, 0, 2);
    CGContextScaleCTM(f, 1, -1);
    CGContextClipToMask(f, CGRectMake(0, 0, 2, 2), mask);
    CGContextSetRGBFillColor(f, 1, 0, 0, 1);
    CGContextFillRect(f, CGRectMake(0, 0, 2, 2));
    EXPECT_EQ(column(f->makeImage(), 0), "#.");
    // Outside the mask's rectangle nothing is drawn; restoring the state lifts the mask.
    auto full = CGImage::create(2, 1, false);
    reinterpret_cast<uint32_t*>(full->mutableData())[0] = reinterpret_cast<uint32_t*>(full->mutableData())[1] = 0xFF000000u;
    auto g = imageContext(4, 1);
    // The state is saved before the mask is set, because restoring it is how the mask is removed
    // again.
    CGContextSaveGState(g);
    CGContextClipToMask(g, CGRectMake(0, 0, 2, 1), full);
    // No colour has been set, so this also relies on the default fill being opaque. The fill is 4
    // wide, and the mask's rectangle alone holds it to 2.
    CGContextFillRect(g, CGRectMake(0, 0, 4, 1));
    CGContextRestoreGState(g);
    EXPECT_EQ(row(g->makeImage(), 0), "##..");
    CGContextFillRect(g, CGRectMake(0, 0, 4, 1));
    EXPECT_EQ(row(g->makeImage(), 0), "####");
}

TEST_F(CGContextTest, DrawImagePutsTheTopRowAtMaxY)
{
    // 1 x 2 image: red on top, blue below.
    auto img = CGImage::create(1, 2, true);
    auto* p = reinterpret_cast<uint32_t*>(img->mutableData());
    p[0] = 0xFFFF0000u;
    p[1] = 0xFF0000FFu;
    auto b = CGBitmapContextCreate(nullptr, 1, 2, 8, 0, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    // Here y points up, so the largest y is the top of the bitmap and the image is upright without
    // any flip.
    CGContextDrawImage(b, CGRectMake(0, 0, 1, 2), img);
    auto out = CGBitmapContextCreateImage(b);
    EXPECT_EQ(out->pixelAt(0, 0), 0xFFFF0000u);
    EXPECT_EQ(out->pixelAt(0, 1), 0xFF0000FFu);
    // The flip recipe (translate by the height, scale (1, -1)) draws it upright in an image context.
    auto c = imageContext(1, 2);
    CGContextTranslateCTM(c, 0, 2);
    CGContextScaleCTM(c, 1, -1);
    CGContextDrawImage(c, CGRectMake(0, 0, 1, 2), img);
    auto up = c->makeImage();
    EXPECT_EQ(up->pixelAt(0, 0), 0xFFFF0000u);
    EXPECT_EQ(up->pixelAt(0, 1), 0xFF0000FFu);
}

TEST_F(CGContextTest, BlendModesAndAlpha)
{
    auto c = imageContext(1, 1);
    CGContextSetRGBFillColor(c, 1, 1, 1, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
    CGContextSetBlendMode(c, kCGBlendModeMultiply);
    CGContextSetRGBFillColor(c, 1, 0.5, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
    uint32_t v = c->makeImage()->pixelAt(0, 0);
    EXPECT_EQ(v >> 16 & 0xFF, 255u);
    // Multiplying white by the source gives the source itself. Half of 255 is 127.5, so either
    // neighbouring value is accepted.
    EXPECT_NEAR(int(v >> 8 & 0xFF), 128, 1);
    EXPECT_EQ(v & 0xFF, 0u);
    // Destination-in keeps the destination where the source covers it, only inside the shape.
    auto d = imageContext(2, 1);
    CGContextSetRGBFillColor(d, 0, 1, 0, 1);
    CGContextFillRect(d, CGRectMake(0, 0, 2, 1));
    // The result is the destination times the source alpha: 255 * 0.5 is about 128 in pixel 0. In
    // cairo this operator is unbounded and would clear pixel 1 too, so the effect has to be
    // confined to the filled shape.
    CGContextSetBlendMode(d, kCGBlendModeDestinationIn);
    CGContextSetRGBFillColor(d, 0, 0, 0, 0.5);
    CGContextFillRect(d, CGRectMake(0, 0, 1, 1));
    auto di = d->makeImage();
    EXPECT_NEAR(alphaAt(di, 0, 0), 128, 1);
    EXPECT_EQ(alphaAt(di, 1, 0), 255);
    // Global alpha.
    auto a = imageContext(1, 1);
    CGContextSetAlpha(a, 0.25);
    CGContextFillRect(a, CGRectMake(0, 0, 1, 1));
    // 0.25 * 255 = 63.75, with the default fill colour opaque.
    EXPECT_NEAR(alphaAt(a->makeImage(), 0, 0), 64, 1);
}

TEST_F(CGContextTest, SaveAndRestoreCoverColourTransformAndClip)
{
    auto c = imageContext(4, 1);
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextSaveGState(c);
    CGContextSetRGBFillColor(c, 0, 0, 1, 1);
    CGContextTranslateCTM(c, 2, 0);
    // The clip is given in the shifted space, so it covers device x 2 to 3, and the wide blue fill
    // below reaches only pixel 2.
    CGContextClipToRect(c, CGRectMake(0, 0, 1, 1));
    CGContextFillRect(c, CGRectMake(0, 0, 4, 1));
    CGContextRestoreGState(c);
    CGContextRestoreGState(c); // one restore too many is ignored
    // Anything left over from the saved block would show here: the colour would make pixel 0 blue,
    // the shift would move the square to pixel 2, and the clip would hide it.
    CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
    auto img = c->makeImage();
    EXPECT_EQ(img->pixelAt(0, 0), 0xFFFF0000u);
    EXPECT_EQ(img->pixelAt(1, 0), 0u);
    EXPECT_EQ(img->pixelAt(2, 0), 0xFF0000FFu);
    EXPECT_EQ(img->pixelAt(3, 0), 0u);
    CGAffineTransform t = CGContextGetCTM(c);
    // The -1 and the offset of 1, the bitmap's height, map y = 0 to the top edge at 1 and y = 1 to
    // 0.
    EXPECT_EQ(t, CGAffineTransformMake(1, 0, 0, -1, 0, 1)); // UIKit space seen from the device (y up)
}

TEST_F(CGContextTest, ArcsAndCirclesStrokeWhereExpected)
{
    auto c = imageContext(21, 21);
    CGContextSetShouldAntialias(c, false);
    CGContextSetLineWidth(c, 2);
    CGContextAddArc(c, 10.5, 10.5, 8, 0, 2 * M_PI, 0);
    CGContextStrokePath(c);
    auto img = c->makeImage();
    EXPECT_EQ(alphaAt(img, 10, 10), 0);   // hollow
    EXPECT_EQ(alphaAt(img, 18, 10), 255); // on the ring, right
    EXPECT_EQ(alphaAt(img, 10, 2), 255);  // on the ring, top
    // A half arc from 0 to pi, clockwise flag off, runs through +y (downwards here).
    auto h = imageContext(21, 21);
    CGContextSetShouldAntialias(h, false);
    CGContextSetLineWidth(h, 2);
    // Halfway along, at pi / 2, the arc passes (10.5, 18.5), so row 18 is painted while row 2 on
    // the opposite side stays clear.
    CGContextAddArc(h, 10.5, 10.5, 8, 0, M_PI, 0);
    CGContextStrokePath(h);
    auto hi = h->makeImage();
    EXPECT_EQ(alphaAt(hi, 10, 18), 255);
    EXPECT_EQ(alphaAt(hi, 10, 2), 0);
}

TEST_F(CGContextTest, DirectCairoDrawingShowsInTheBitmap)
{
    std::vector<uint8_t> mem(4, 0);
    auto c = CGBitmapContextCreate(mem.data(), 1, 1, 8, 4, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaPremultipliedLast);
    // Drawing through the cairo handle goes round the CGContext calls, yet it must end up in the
    // caller's memory all the same.
    cairo_t* cr = c->cairo();
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_paint(cr);
    // Called for its effect, not its result: asking for the data is the step that comes between
    // the direct drawing and reading mem.
    CGBitmapContextGetData(c);
    // The layout is R, G, B, A, so index 1 is green and index 3 is alpha.
    EXPECT_EQ(mem[1], 255);
    EXPECT_EQ(mem[3], 255);
}

} // namespace

namespace {

TEST_F(CGContextTest, DrawingAnImageLeavesTheCurrentPathAlone)
{
    auto c = imageContext(4, 1);
    CGContextMoveToPoint(c, 0, 0.5);
    CGContextAddLineToPoint(c, 2, 0.5);
    // The image is drawn while a path is still being built. The unfinished line must survive, with
    // its current point still at (2, 0.5), so that the caller can go on adding to it.
    CGContextDrawImage(c, CGRectMake(3, 0, 1, 1), CGImage::create(1, 1, true));
    EXPECT_FALSE(CGContextIsPathEmpty(c));
    EXPECT_EQ(CGContextGetPathCurrentPoint(c), CGPointMake(2, 0.5));
    // Filling a rectangle clears the path, as on the platform.
    CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
    EXPECT_TRUE(CGContextIsPathEmpty(c));
}

} // namespace
