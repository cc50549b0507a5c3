// Pictures made by the image utilities, checked on their pixels.
#include "UIKitTestSupport.h"
#include "support/FolioTest.h"

#include <Foundation/Device.h>
#include <Foundation/Log.h>
#include <Main/Category/UIImage+Category.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>

#include <cmath>

using namespace uikit_test;

namespace {

// Calls the image helpers on small synthetic bitmaps and reads single pixels back. The inputs are
// chosen so that the right answer can be computed in the test: pixels coloured by their
// coordinates for rotation, flat colours for the saturation and tint arithmetic, a sharp edge for
// the blur. Sizes are checked both in points and in pixels, because some helpers keep the scale
// while others return scale 1. The last tests use named pictures and drawn text, where caps and
// rough ink positions stand in for exact pixels.
class ImageUtilitiesTest : public FolioTest {};

// A 4 x 3 bitmap whose every pixel is distinct: red = x, green = y.
uint32_t coordinateColour(size_t x, size_t y) { return argb(255, uint32_t(x * 40 + 10), uint32_t(y * 60 + 10), 128); }

// Describes one orientation from the result's side: for an upright pixel, source tells which
// stored pixel must have landed there.
struct OrientationCase {
    UIImageOrientation orientation;
    // When set, the upright picture has the bitmap's width and height exchanged.
    bool quarterTurn;
    // The stored pixel shown at upright (x, y), for a W x H bitmap.
    std::function<std::pair<size_t, size_t>(size_t x, size_t y, size_t W, size_t H)> source;
};

// Holds the orientations that need a redraw; the plain up case returns its input and has its own
// test. For the 4 x 3 bitmap, Right maps upright (0, 0) to stored (0, 2), the bottom-left pixel,
// and Left maps it to (3, 0), the top-right one.
const OrientationCase kOrientations[] = {
    { UIImageOrientationDown, false, [](size_t x, size_t y, size_t W, size_t H) { return std::pair { W - 1 - x, H - 1 - y }; } },
    { UIImageOrientationLeft, true, [](size_t x, size_t y, size_t W, size_t) { return std::pair { W - 1 - y, x }; } },
    { UIImageOrientationRight, true, [](size_t x, size_t y, size_t, size_t H) { return std::pair { y, H - 1 - x }; } },
    { UIImageOrientationUpMirrored, false, [](size_t x, size_t y, size_t W, size_t) { return std::pair { W - 1 - x, y }; } },
    { UIImageOrientationDownMirrored, false, [](size_t x, size_t y, size_t, size_t H) { return std::pair { x, H - 1 - y }; } },
    { UIImageOrientationLeftMirrored, true, [](size_t x, size_t y, size_t, size_t) { return std::pair { y, x }; } },
    { UIImageOrientationRightMirrored, true, [](size_t x, size_t y, size_t W, size_t H) { return std::pair { W - 1 - y, H - 1 - x }; } },
};

TEST_F(ImageUtilitiesTest, FixOrientationRedrawsEveryOrientationUpright)
{
    // The sides differ on purpose: on a square bitmap a forgotten exchange of width and height
    // would go unnoticed.
    const size_t W = 4, H = 3;
    auto bitmap = makeBitmap(W, H, coordinateColour);
    for (const auto& c : kOrientations) {
        SCOPED_TRACE(int(c.orientation));
        auto tagged = UIImage::imageWithCGImage(bitmap, 1, c.orientation);
        auto upright = UIImageCategory::fixOrientation(tagged);
        ASSERT_TRUE(upright);
        EXPECT_EQ(upright->imageOrientation(), UIImageOrientationUp);
        EXPECT_EQ(upright->scale(), 1);
        // Quarter turns give 3 x 4, the others stay 4 x 3.
        const size_t uw = c.quarterTurn ? H : W, uh = c.quarterTurn ? W : H;
        ASSERT_EQ(CGImageGetWidth(upright->CGImage()), uw);
        ASSERT_EQ(CGImageGetHeight(upright->CGImage()), uh);
        for (size_t y = 0; y < uh; ++y)
            for (size_t x = 0; x < uw; ++x) {
                // The expected colour is computed from the source position, so a wrong pixel's own
                // red and green tell where it came from.
                const auto [sx, sy] = c.source(x, y, W, H);
                EXPECT_EQ(pixel(upright, x, y), coordinateColour(sx, sy)) << "at " << x << "," << y;
            }

        // The same bitmap handed over as an up picture with the orientation beside it.
        auto fromAsset = UIImageCategory::fixOrientation(UIImage::imageWithCGImage(bitmap), int64_t(c.orientation));
        ASSERT_TRUE(fromAsset);
        // This overload takes the orientation as a number and must ignore the picture's own up
        // tag; otherwise it would hand the bitmap back unturned and keep the width of 4 for
        // quarter turns.
        ASSERT_EQ(CGImageGetWidth(fromAsset->CGImage()), uw);
        for (size_t y = 0; y < uh; ++y)
            for (size_t x = 0; x < uw; ++x)
                EXPECT_EQ(pixel(fromAsset, x, y), pixel(upright, x, y));
    }
}

TEST_F(ImageUtilitiesTest, FixOrientationKeepsAnUpPictureItself)
{
    auto up = solidImage(5, 5, argb(255, 1, 2, 3));
    // Compares pointers: an upright picture is passed through without a redraw. The 0 in the
    // second call is the numeric value of the up orientation.
    EXPECT_EQ(UIImageCategory::fixOrientation(up), up);
    EXPECT_EQ(UIImageCategory::fixOrientation(up, 0), up);
}

TEST_F(ImageUtilitiesTest, FixOrientationOfAPortraitPhotoGivesItsUprightSize)
{
    // A right-oriented photo of 30 x 40 points is a 40 x 30 bitmap.
    auto photo = UIImage::imageWithCGImage(makeBitmap(40, 30, coordinateColour), 1, UIImageOrientationRight);
    // Confirms the input first: size() already takes the orientation into account, so the redraw
    // must leave the size in points as it was while the bitmap turns from 40 x 30 to 30 x 40.
    EXPECT_EQ(photo->size(), CGSizeMake(30, 40));
    auto upright = UIImageCategory::fixOrientation(photo);
    EXPECT_EQ(upright->size(), CGSizeMake(30, 40));
    EXPECT_EQ(CGImageGetWidth(upright->CGImage()), 30u);
}

TEST_F(ImageUtilitiesTest, ScaledToSizeStretchesToExactPixelsAtScaleOne)
{
    // Left half red, right half blue, at scale 2: stretched, not cropped.
    auto image = makeImage(60, 40, [](size_t x, size_t) { return x < 30 ? argb(255, 255, 0, 0) : argb(255, 0, 0, 255); }, 2);
    // The source is 30 x 20 points, so reaching 30 x 30 changes the aspect ratio. The result has
    // 30 pixels a side and not 60, as the source's scale of 2 is not carried over.
    auto scaled = UIImageCategory::scaledToSize(*image, CGSizeMake(30, 30));
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->scale(), 1);
    EXPECT_EQ(CGImageGetWidth(scaled->CGImage()), 30u);
    EXPECT_EQ(CGImageGetHeight(scaled->CGImage()), 30u);
    // Columns 3 and 26 lie far from the colour seam at column 15, so smoothing during the resize
    // does not touch them.
    EXPECT_EQ(pixel(scaled, 3, 15), argb(255, 255, 0, 0));
    EXPECT_EQ(pixel(scaled, 26, 15), argb(255, 0, 0, 255));
}

TEST_F(ImageUtilitiesTest, ImageWithColorFillsTheShapeAndIgnoresItsColours)
{
    // An opaque disc-free square in the top-left quarter, transparent elsewhere, at scale 2.
    auto image = makeImage(20, 20, [](size_t x, size_t y) { return x < 10 && y < 10 ? argb(255, 10, 200, 30) : argb(0, 0, 0, 0); }, 2);
    auto tinted = UIImageCategory::imageWithColor(*image, UIColor::colorWithRed(1, 0, 0, 1));
    ASSERT_TRUE(tinted);
    EXPECT_EQ(tinted->scale(), 2);
    EXPECT_EQ(tinted->size(), CGSizeMake(10, 10));
    EXPECT_EQ(pixel(tinted, 2, 2), argb(255, 255, 0, 0));   // upright: the shape stays top left
    EXPECT_EQ(alphaOf(pixel(tinted, 17, 17)), 0u);
    // The bottom-left probe catches a vertical flip: drawn upside down, the filled square would
    // cover this pixel.
    EXPECT_EQ(alphaOf(pixel(tinted, 2, 17)), 0u);
}

TEST_F(ImageUtilitiesTest, BlurReturnsAQuarterOfTheRequestedSize)
{
    auto screen = solidImage(320, 568, argb(255, 90, 90, 90));
    auto blurred = UIImageCategory::applyBlurWithCrop(*screen, CGRectMake(0, 0, 320, 568), CGSizeMake(320, 568), 6,
        UIColor::colorWithRed(0, 0, 0, 0.5), 1.8, nullptr);
    ASSERT_TRUE(blurred);
    EXPECT_EQ(blurred->scale(), 1);
    EXPECT_EQ(CGImageGetWidth(blurred->CGImage()), 80u);
    // 320 / 4 = 80 and 568 / 4 = 142. The reduced bitmap is returned as it is, not enlarged again.
    EXPECT_EQ(CGImageGetHeight(blurred->CGImage()), 142u);
}

TEST_F(ImageUtilitiesTest, BlurWithoutRadiusOnlyChangesSaturationByTheLuminanceMatrix)
{
    const uint32_t r = 150, g = 120, b = 100;
    // A flat picture with radius 0 and no tint leaves the saturation step as the one thing that
    // can change a colour.
    auto image = solidImage(40, 40, argb(255, r, g, b));
    const double s = double(1.8f);
    auto out = UIImageCategory::applyBlurWithCrop(*image, CGRectMake(0, 0, 40, 40), CGSizeMake(40, 40), 0, nullptr, s, nullptr);
    ASSERT_TRUE(out);
    const double L = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const uint32_t p = pixel(out, 5, 5);
    // A channel moves away from the luminance by the factor s. With L = 124.934, red goes from 150
    // to about 170, green from 120 to 116 and blue from 100 to 80; the tolerance absorbs integer
    // rounding.
    EXPECT_NEAR(double(redOf(p)), L + s * (r - L), 2.0);
    EXPECT_NEAR(double(greenOf(p)), L + s * (g - L), 2.0);
    EXPECT_NEAR(double(blueOf(p)), L + s * (b - L), 2.0);
    EXPECT_EQ(alphaOf(p), 255u);

    // The matrix in 1/256 units, rows for the context's B, G, R order.
    const auto m = UIImageCategory::saturationMatrix(s);
    ASSERT_EQ(m.size(), 16u);
    // Blue's share of itself: 0.0722 + 0.9278 * 1.8 = 1.74224, times 256 is 446.01, stored as 446.
    EXPECT_EQ(m[0], int16_t(std::lround((0.0722 + 0.9278 * s) * 256)));
    EXPECT_EQ(m[5], int16_t(std::lround((0.7152 + 0.2848 * s) * 256)));
    EXPECT_EQ(m[10], int16_t(std::lround((0.2126 + 0.7873 * s) * 256)));
    // Green's share in another channel is negative once s exceeds 1: 0.7152 * -0.8 * 256 =
    // -146.47, stored as -146. The entries therefore have to be signed.
    EXPECT_EQ(m[4], int16_t(std::lround((0.7152 - 0.7152 * s) * 256)));
    // 256 stands for 1.0, so alpha passes through unchanged.
    EXPECT_EQ(m[15], 256);
}

TEST_F(ImageUtilitiesTest, BlurTintOfHalfBlackHalvesEveryPixel)
{
    auto image = solidImage(40, 40, argb(255, 200, 100, 40));
    // A saturation of 1.0 changes nothing, which isolates the tint. Black at alpha 0.5 keeps half
    // of the colour below it: 200, 100 and 40 become 100, 50 and 20.
    auto out = UIImageCategory::applyBlurWithCrop(*image, CGRectMake(0, 0, 40, 40), CGSizeMake(40, 40), 0,
        UIColor::colorWithRed(0, 0, 0, 0.5), 1.0, nullptr);
    ASSERT_TRUE(out);
    const uint32_t p = pixel(out, 4, 4);
    EXPECT_NEAR(double(redOf(p)), 100, 1.5);
    EXPECT_NEAR(double(greenOf(p)), 50, 1.5);
    EXPECT_NEAR(double(blueOf(p)), 20, 1.5);
}

TEST_F(ImageUtilitiesTest, BlurSoftensAnEdgeOverTheBoxWidth)
{
    // White left half, black right half; downscaled to 40 x 40, an 11 box (radius 6) three times.
    auto image = makeImage(160, 160, [](size_t x, size_t) { return x < 80 ? argb(255, 255, 255, 255) : argb(255, 0, 0, 0); });
    auto out = UIImageCategory::applyBlurWithCrop(*image, CGRectMake(0, 0, 160, 160), CGSizeMake(160, 160), 6, nullptr, 1.0, nullptr);
    ASSERT_TRUE(out);
    EXPECT_EQ(CGImageGetWidth(out->CGImage()), 40u);
    // After the reduction to a quarter the edge sits at column 20, where white and black mix, so a
    // broad middle range is accepted.
    const uint32_t atEdge = redOf(pixel(out, 20, 20));
    EXPECT_GT(atEdge, 60u);
    EXPECT_LT(atEdge, 195u);
    // An 11 pixel box reaches 5 pixels to a side, so three passes reach 15. Columns 1 and 38 are
    // at least 18 away from the edge and keep their colour.
    EXPECT_GT(redOf(pixel(out, 1, 20)), 240u);  // far from the edge nothing changes
    EXPECT_LT(redOf(pixel(out, 38, 20)), 15u);
    // The sizes checked are odd, which gives the box a middle pixel and keeps the blur from
    // shifting the picture.
    EXPECT_EQ(UIImageCategory::blurBoxSize(6), 11u);
    EXPECT_EQ(UIImageCategory::blurBoxSize(7), 13u);
    EXPECT_EQ(UIImageCategory::blurBoxSize(1), 3u);
}

TEST_F(ImageUtilitiesTest, BlurRefusesPicturesUnderOnePointWithItsLogLine)
{
    std::vector<std::string> lines;
    Log::setSink([&](LogLevel, const std::string& line) { lines.push_back(line); });
    // The check works on points and not pixels: 1 / 2 = 0.5 and 10 / 2 = 5, the two numbers
    // expected in the log line. At scale 1 the same bitmap would be one point wide and meet the
    // minimum.
    auto thin = solidImage(1, 10, argb(255, 1, 1, 1), 2); // 0.5 points wide
    EXPECT_FALSE(UIImageCategory::applyBlurWithCrop(*thin, CGRectMake(0, 0, 1, 10), CGSizeMake(40, 40), 6, nullptr, 1.8, nullptr));
    // Stops the test if nothing was logged, since back() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("*** error: invalid size: (0.50 x 5.00). Both dimensions must be >= 1:"), std::string::npos);
}

TEST_F(ImageUtilitiesTest, NamedPicturesPreferTheNewSystemVariant)
{
    // "back_btn_normal" has no "_os7" variant: the plain picture comes back on every version.
    Device::update([](DeviceFacts& d) { d.systemVersion = "8.4"; });
    EXPECT_TRUE(UIImageCategory::imageWithName("back_btn_normal"));
    // A name that matches no picture gives null, and the stretchable variant passes that null on,
    // so callers have to test the result.
    EXPECT_FALSE(UIImageCategory::imageWithName("no such picture"));
    EXPECT_FALSE(UIImageCategory::resizeImageWithName("no such picture"));
}

TEST_F(ImageUtilitiesTest, StretchablePictureCapsFollowTheFractions)
{
    // navbar_background is 10 x 64 points: caps top 31, left 4, bottom 32, right 5.
    auto bar = UIImageCategory::resizeImageWithName("navbar_background");
    ASSERT_TRUE(bar);
    // The caps leave a single point to stretch each way: 64 - 31 - 32 = 1 row and 10 - 4 - 5 = 1
    // column.
    EXPECT_EQ(bar->capInsets(), UIEdgeInsetsMake(31, 4, 32, 5));
    EXPECT_EQ(bar->resizingMode(), UIImageResizingModeStretch);
}

TEST_F(ImageUtilitiesTest, TextPictureIsAsLargeAsItsMeasuredLine)
{
    auto picture = UIImageCategory::imageFromText({ "作品" }, 11, UIColor::blackColor(), nullptr, nullptr);
    ASSERT_TRUE(picture);
    // Bounds instead of exact numbers, because the measured line depends on the font. Two square
    // characters at 11 points take about 22 points of width, well inside the range.
    EXPECT_GT(picture->size().width, 10);
    EXPECT_LT(picture->size().width, 40);
    EXPECT_GT(picture->size().height, 10);
    // Transparent canvas, dark glyph pixels somewhere.
    bool dark = false;
    auto cg = picture->CGImage();
    for (size_t y = 0; y < CGImageGetHeight(cg); ++y)
        for (size_t x = 0; x < CGImageGetWidth(cg); ++x)
            dark = dark || alphaOf(cg->pixelAt(x, y)) > 128;
    EXPECT_TRUE(dark);
    // A clear corner shows that the canvas was not filled, so the opaque pixels found above come
    // from the glyphs.
    EXPECT_EQ(alphaOf(cg->pixelAt(0, 0)), 0u);
}

TEST_F(ImageUtilitiesTest, TextPictureInARectangleIsTheRectangleAtScaleTwo)
{
    auto picture = UIImageCategory::imageFromText({ "预览" }, 14, "FZLanTingHei-L-GBK", UIColor::blackColor(), CGRectMake(10, 10, 200, 40));
    ASSERT_TRUE(picture);
    // The rectangle's origin of (10, 10) does not enlarge the picture; just its 200 x 40 size
    // counts.
    EXPECT_EQ(picture->size(), CGSizeMake(200, 40));
    EXPECT_EQ(CGImageGetWidth(picture->CGImage()), 400u);
    EXPECT_EQ(CGImageGetHeight(picture->CGImage()), 80u);
    // The line sits in the middle: the corners stay clear, the centre has ink nearby.
    auto cg = picture->CGImage();
    EXPECT_EQ(alphaOf(cg->pixelAt(4, 4)), 0u);
    bool inkInMiddle = false;
    // The window is centred on the bitmap's middle at (200, 40), reaching 40 pixels sideways and
    // 20 up and down. Text left at the top-left corner would miss it.
    for (size_t x = 160; x < 240; ++x)
        for (size_t y = 20; y < 60; ++y)
            inkInMiddle = inkInMiddle || alphaOf(cg->pixelAt(x, y)) > 128;
    EXPECT_TRUE(inkInMiddle);
}

} // namespace
