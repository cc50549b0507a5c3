// Tables without screens: the fit, the filter lookup, addresses told from local paths, the crop
// frame of the replaceable picture.
#include "support/FolioTest.h"
#include "../UIKit/UIKitTestSupport.h"

#include <CoreGraphics/CGImage.h>
#include <Edit/View/EditCellViews/RZEditApplyImageView.h>
#include <Edit/View/EditCellViews/RZEditImageView.h>
#include <Main/Category/UIImage+Filters.h>
#include <UIKit/UIImage.h>

using namespace uikit_test;

namespace {

// The tests call static functions with plain values, so no canvas, window or server is set up.
class PictureTablesTest : public FolioTest {};

TEST_F(PictureTablesTest, TheFitCoversTheFrame)
{
    struct Case {
        CGSize frame, picture;
        double zoom;
    };
    // The larger ratio wins because the picture must cover the frame: 1000 x 500 at 0.4 becomes
    // 400 x 200 and fills 200 x 200, while 0.2 would give 200 x 100 and leave half the height
    // bare. A side of zero must give 0 rather than a division by zero.
    const Case cases[] = {
        { { 200, 200 }, { 1000, 500 }, 0.4 }, // max(0.2, 0.4)
        { { 300, 200 }, { 100, 400 }, 3 },    // max(3, 0.5)
        { { 100, 50 }, { 200, 100 }, 0.5 },   // both ratios equal
        { { 240, 300 }, { 240, 300 }, 1 },
        { { 100, 80 }, { 0, 80 }, 0 },        // a picture without size gives no fit
        { { 100, 80 }, { 80, 0 }, 0 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(RZEditImageView::fitScale(c.frame, c.picture), c.zoom) << c.picture.width << " x " << c.picture.height;
}

// Each pixel of the two pictures equal.
bool samePixels(const std::shared_ptr<UIImage>& a, const std::shared_ptr<UIImage>& b)
{
    // A missing picture equals nothing, not even another missing one, so two failed filters cannot
    // pass as a match.
    if (!a || !b || !a->CGImage() || !b->CGImage())
        return false;
    const auto& ia = a->CGImage();
    const auto& ib = b->CGImage();
    // Sizes are compared first because the loops use the first picture's bounds to read both.
    if (ia->width() != ib->width() || ia->height() != ib->height())
        return false;
    for (size_t y = 0; y < ia->height(); ++y)
        for (size_t x = 0; x < ia->width(); ++x)
            if (ia->pixelAt(x, y) != ib->pixelAt(x, y))
                return false;
    return true;
}

TEST_F(PictureTablesTest, TheFilterLookup)
{
    // Red runs to 15 * 15 = 225 and green to 11 * 20 = 220, so no channel overflows. The varied
    // colours give the filters something to change.
    auto picture = makeImage(16, 12, [](size_t x, size_t y) { return argb(255, uint32_t(x * 15), uint32_t(y * 20), 120); });
    using UIImageFilters::filteredImage;
    struct Case {
        const char* name;
        std::shared_ptr<UIImage> expected;
    };
    // The expected pictures come from calling the presets directly. Names without the "add" prefix
    // are expected to pass through the general filter call under their own name.
    const Case cases[] = {
        { "addCIVignette", UIImageFilters::addCIVibrance(*picture) }, // the vibrance preset, not the vignette
        { "addCIVibrance", UIImageFilters::addCIVibrance(*picture) },
        { "addCIVignetteCivBrace", UIImageFilters::addCIVignetteCivBrace(*picture) },
        { "addCIPhotoEffectTransfer", UIImageFilters::addCIPhotoEffectTransfer(*picture) },
        { "addCIPhotoEffectTonal", UIImageFilters::addCIPhotoEffectTonal(*picture) },
        { "addCIColorControls", UIImageFilters::addCIColorControls(*picture) },
        { "addCIColorControls3", UIImageFilters::addCIColorControls3(*picture) },
        { "addCIColorMatrix", UIImageFilters::addCIColorMatrix(*picture) },
        { "addCITemperatureAndTint", UIImageFilters::addCITemperatureAndTint(*picture) },
        { "addCIExposureAdjust", UIImageFilters::addCIExposureAdjust(*picture) },
        { "addCIWhitePointAdjust", UIImageFilters::addCIWhitePointAdjust(*picture) },
        { "addCISharpenLuminance", UIImageFilters::addCISharpenLuminance(*picture) },
        { "addCIColorMonochrome", UIImageFilters::addCIColorMonochrome(*picture) },
        { "CIPhotoEffectMono", filteredImage(picture, "CIPhotoEffectMono", picture) },
        { "CIPhotoEffectInstant", filteredImage(picture, "CIPhotoEffectInstant", picture) },
        { "CIVignetteEffect", filteredImage(picture, "CIVignetteEffect", picture) },
    };
    for (const auto& c : cases) {
        auto out = RZEditImageView::filteredImage(picture, c.name);
        // This must stop the test on a missing result, because samePixels is false for null and
        // the "changes the picture" check would then pass.
        ASSERT_TRUE(out) << c.name;
        EXPECT_TRUE(samePixels(out, c.expected)) << c.name;
        EXPECT_FALSE(samePixels(out, picture)) << c.name << " changes the picture";
    }
    // The vignette preset is a different picture from the one "addCIVignette" names.
    EXPECT_FALSE(samePixels(RZEditImageView::filteredImage(picture, "addCIVignette"), UIImageFilters::addCIVignette(*picture)));
    // "Original" is the picture itself; a name that is no filter leaves it as it is.
    EXPECT_EQ(RZEditImageView::filteredImage(picture, "Original"), picture);
    // Comparing shared pointers checks identity: the same object comes back, not an equal copy.
    EXPECT_EQ(RZEditImageView::filteredImage(picture, "CINoSuchFilter"), picture);
    EXPECT_EQ(RZEditImageView::filteredImage(nullptr, "CIPhotoEffectMono"), nullptr);
}

TEST_F(PictureTablesTest, AddressesAreToldFromLocalPathsByTheirScheme)
{
    struct Case {
        std::optional<std::string> text;
        bool address;
    };
    // A web scheme counts in either case of letters. A file scheme is still local, a scheme that
    // is empty or starts with a digit is none, and absent text is treated like empty text.
    const Case cases[] = {
        { "http://127.0.0.1:8080/p.png", true },
        { "https://img.example.com/a.jpg", true },
        { "HTTPS://IMG/A.JPG", true },
        { "/var/mobile/Containers/Data/photo.jpg", false }, // a path, whatever it contains
        { "/home/user/Library/Caches/var.jpg", false },
        { "file:///tmp/photo.jpg", false },
        { "photo.jpg", false },
        { "://nohost", false },
        { "1http://x", false },
        { "", false },
        { std::nullopt, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(RZEditImageView::isAddress(c.text), c.address) << c.text.value_or("(none)");
}

TEST_F(PictureTablesTest, TheCropFrameIsTheElementCentredOnTheScreen)
{
    struct Case {
        CGSize element, screen;
        CGRect rect;
    };
    // The origin is half the space left over: (320 - 240) / 2 = 40 and (568 - 160) / 2 = 204. An
    // element as large as the screen starts at zero, and halves such as 137.5 are kept, not
    // rounded to whole points.
    const Case cases[] = {
        { { 240, 160 }, { 320, 568 }, { { 40, 204 }, { 240, 160 } } },
        { { 375, 667 }, { 375, 667 }, { { 0, 0 }, { 375, 667 } } },
        { { 100, 50 }, { 375, 667 }, { { 137.5, 308.5 }, { 100, 50 } } },
    };
    // The exact comparison works because halves have an exact binary form.
    for (const auto& c : cases)
        EXPECT_TRUE(CGRectEqualToRect(RZEditApplyImageView::cropRect(c.element, c.screen), c.rect));
}

} // namespace
