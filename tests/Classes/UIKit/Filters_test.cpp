// The photo filter presets and the dispatcher, checked on pixels against the named Core Image
// filters run with the presets' parameters.
#include "UIKitTestSupport.h"
#include "support/FolioTest.h"

#include <CoreImage/CIContext.h>
#include <CoreImage/CIFilter.h>
#include <CoreImage/CIImage.h>
#include <Main/Category/UIImage+Filters.h>
#include <UIKit/UIColor.h>

#include <cmath>
#include <functional>

using namespace uikit_test;

namespace {

// Compares the filter dispatcher with Core Image run directly. A test sends a picture and a name
// through filteredImage, builds the expected picture with direct from the named filter and the
// parameters written in the test, and hands both to expectSamePixels. Presets of two steps are
// rebuilt by feeding one direct result into the next. The remaining tests cover what surrounds the
// filtering: scale, orientation, the size-dependent vignette and names that give no picture.
class FiltersTest : public FolioTest {
protected:
    // A colourful 24 x 16 picture: a red-to-blue ramp across, green down.
    std::shared_ptr<UIImage> photo = makeImage(24, 16, [](size_t x, size_t y) {
        // No channel leaves 0 to 255 on this size: red runs 250 down to 20, green 40 up to 220,
        // blue 20 up to 227. A picture wider than 25 pixels would make the unsigned red term wrap.
        return argb(255, uint32_t(250 - x * 10), uint32_t(40 + y * 12), uint32_t(20 + x * 9));
    });

    // The filter `name` with `parameters` run on `image` directly.
    static std::shared_ptr<UIImage> direct(const std::shared_ptr<UIImage>& image, const std::string& name,
        const std::function<void(CIFilter&)>& parameters)
    {
        // An unknown filter name gives null, which expectSamePixels reports as a failure instead
        // of dereferencing it.
        auto filter = CIFilter::filterWithName(name);
        if (!filter)
            return nullptr;
        filter->setValue(CIImage::imageWithCGImage(image->CGImage()), kCIInputImageKey);
        if (parameters)
            parameters(*filter);
        auto out = filter->outputImage();
        // Renders the output's own extent, so a filter that changed the picture's bounds would
        // show up as a size mismatch in the comparison.
        auto cg = CIContext::contextWithOptions()->createCGImage(out, out->extent());
        return UIImage::imageWithCGImage(cg, image->scale(), image->imageOrientation());
    }

    // Returns void because the fatal gtest assertions need it. They leave just this helper, so the
    // calling test goes on after a mismatch.
    static void expectSamePixels(const std::shared_ptr<UIImage>& a, const std::shared_ptr<UIImage>& b)
    {
        ASSERT_TRUE(a && b);
        ASSERT_EQ(CGImageGetWidth(a->CGImage()), CGImageGetWidth(b->CGImage()));
        ASSERT_EQ(CGImageGetHeight(a->CGImage()), CGImageGetHeight(b->CGImage()));
        // Samples every third row and column: 8 x 6 = 48 pixels for the 24 x 16 photo.
        for (size_t y = 0; y < CGImageGetHeight(a->CGImage()); y += 3)
            for (size_t x = 0; x < CGImageGetWidth(a->CGImage()); x += 3)
                ASSERT_EQ(pixel(a, x, y), pixel(b, x, y)) << "at " << x << "," << y;
    }
};

TEST_F(FiltersTest, EveryDispatcherPresetRunsItsFilterWithItsParameters)
{
    auto vec = [](double x, double y, double z, double w) { return CIVector::vectorWithX(x, y, z, w); };
    struct Case {
        const char* name;
        const char* filter;
        std::function<void(CIFilter&)> parameters;
    };
    const Case cases[] = {
        { "addCIPhotoEffectTransfer", "CIPhotoEffectTransfer", {} },
        { "addCIPhotoEffectTonal", "CIPhotoEffectTonal", {} },
        { "addCIColorControls", "CIColorControls", [](CIFilter& f) { f.setValue(2.0, "inputSaturation"); f.setValue(1.0, "inputContrast"); } },
        { "addCIColorControls3", "CIColorControls", [](CIFilter& f) { f.setValue(1.3, "inputSaturation"); f.setValue(1.0, "inputContrast"); f.setValue(0.0, "inputBrightness"); } },
        { "addCIColorMatrix", "CIColorMatrix", [&](CIFilter& f) {
             f.setValue(vec(1, 0, 0, 0), "inputRVector");
             // A vector is the row multiplied with the input's red, green, blue and alpha. Here
             // green becomes 0.2 * red + green, so red 0.5 and green 0.4 give 0.5.
             f.setValue(vec(0.2, 1, 0, 0), "inputGVector");
             f.setValue(vec(0.2, 0, 1, 0), "inputBVector");
             f.setValue(vec(0.2, 0, 0, 1), "inputAVector");
             f.setValue(vec(0, 0, 0, 0), "inputBiasVector"); } },
        { "addCITemperatureAndTint", "CITemperatureAndTint", [](CIFilter& f) {
             // The first component is the colour temperature and the second the tint, which stays
             // 0 in both vectors.
             f.setValue(CIVector::vectorWithX(8000, 0), "inputNeutral");
             f.setValue(CIVector::vectorWithX(6500, 0), "inputTargetNeutral"); } },
        { "addCIExposureAdjust", "CIExposureAdjust", [](CIFilter& f) { f.setValue(0.8, "inputEV"); } },
        { "addCIVibrance", "CIVibrance", [](CIFilter& f) { f.setValue(2.0, "inputAmount"); } },
        { "addCIWhitePointAdjust", "CIWhitePointAdjust", [](CIFilter& f) { f.setValue(CIColor::colorWithRed(2.0 / 3, 2.0 / 3, 2.0 / 3, 1), "inputColor"); } },
        { "addCISharpenLuminance", "CISharpenLuminance", [](CIFilter& f) { f.setValue(1.0, "inputSharpness"); } },
        { "addCIColorMonochrome", "CIColorMonochrome", [](CIFilter& f) {
             // The divisor is a floating-point literal on purpose: 246 / 255 in integers would be
             // 0 and give black.
             f.setValue(CIColor::colorWithRed(246 / 255.0, 246 / 255.0, 246 / 255.0, 1), "inputColor");
             f.setValue(1.0, "inputIntensity"); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto viaName = UIImageFilters::filteredImage(photo, c.name, photo);
        expectSamePixels(viaName, direct(photo, c.filter, c.parameters));
        // The filter changed something (none of them is the identity on this picture).
        bool changed = false;
        // Guards against both sides being the unfiltered photo, which would satisfy the comparison
        // above. One differing pixel along row 8 is enough.
        for (size_t x = 0; x < 24 && !changed; x += 2)
            changed = pixel(viaName, x, 8) != pixel(photo, x, 8);
        EXPECT_TRUE(changed);
    }
}

TEST_F(FiltersTest, TwoStepPresetsRunTheirSecondStep)
{
    auto vignette = direct(photo, "CIVignette", [](CIFilter& f) { f.setValue(0.5, "inputRadius"); f.setValue(5.0, "inputIntensity"); });
    // The order matters: sharpening works on the already darkened picture, so the expected side
    // takes the vignette's output as its input.
    expectSamePixels(UIImageFilters::filteredImage(photo, "addCIVignette", photo),
        direct(vignette, "CISharpenLuminance", [](CIFilter& f) { f.setValue(1.0, "inputSharpness"); }));

    auto brace = direct(photo, "CIVignette", [](CIFilter& f) { f.setValue(0.01, "inputRadius"); f.setValue(17.0, "inputIntensity"); });
    // An exposure of 2 EV multiplies the colours by 2 to the power 2, so this second step
    // brightens fourfold what the vignette left.
    expectSamePixels(UIImageFilters::filteredImage(photo, "addCIVignetteCivBrace", photo),
        direct(brace, "CIExposureAdjust", [](CIFilter& f) { f.setValue(2.0, "inputEV"); }));
}

TEST_F(FiltersTest, CoreImageNamesRunWithDefaultsAndKeepScaleAndOrientation)
{
    // The 24 x 16 bitmap at scale 2 turned right measures 8 x 12 points. Code that redrew the
    // picture upright would swap the bitmap's sides, and the width check would catch it.
    auto tagged = UIImage::imageWithCGImage(photo->CGImage(), 2, UIImageOrientationRight);
    for (const char* name : { "CIPhotoEffectMono", "CIPhotoEffectInstant" }) {
        SCOPED_TRACE(name);
        auto out = UIImageFilters::filteredImage(tagged, name, tagged);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->scale(), 2);
        EXPECT_EQ(out->imageOrientation(), UIImageOrientationRight);
        // The stored pixels are filtered as stored: same bitmap size.
        EXPECT_EQ(CGImageGetWidth(out->CGImage()), 24u);
        expectSamePixels(out, direct(tagged, name, [](CIFilter& f) { f.setDefaults(); }));
    }
    // A preset keeps them too.
    auto preset = UIImageFilters::filteredImage(tagged, "addCIVibrance", tagged);
    ASSERT_TRUE(preset);
    EXPECT_EQ(preset->imageOrientation(), UIImageOrientationRight);
    EXPECT_EQ(preset->scale(), 2);
}

TEST_F(FiltersTest, VignetteEffectIsCentredOnThePicture)
{
    auto wide = makeImage(300, 200, [](size_t, size_t) { return argb(255, 200, 200, 200); });
    auto out = UIImageFilters::filteredImage(wide, "CIVignetteEffect", wide);
    // The centre is half of each side, (150, 100). Width and height differ so that a swapped or
    // shared coordinate would be noticed.
    expectSamePixels(out, direct(wide, "CIVignetteEffect", [](CIFilter& f) {
        f.setDefaults();
        f.setValue(CIVector::vectorWithX(150, 100), "inputCenter");
        // The float constant widened to double, about 0.89999998, and not the double 0.9, to match
        // the value bit for bit.
        f.setValue(double(0.9f), "inputIntensity");
        f.setValue(100.0, "inputRadius");
    }));
}

TEST_F(FiltersTest, OriginalAndUnknownNames)
{
    auto other = solidImage(4, 4, argb(255, 1, 2, 3));
    // The third argument comes back as the same object. Passing a picture different from the first
    // argument is what tells the two apart.
    EXPECT_EQ(UIImageFilters::filteredImage(photo, "Original", other), other);
    EXPECT_FALSE(UIImageFilters::filteredImage(photo, "", photo));
    EXPECT_FALSE(UIImageFilters::filteredImage(photo, "NoSuchFilter", photo));
    // Names are matched with their case, so the lower-case spelling falls through to the filter
    // lookup and yields null.
    EXPECT_FALSE(UIImageFilters::filteredImage(photo, "original", photo));
    // The second step of the strong vignette is no dispatcher name and no Core Image filter.
    EXPECT_FALSE(UIImageFilters::filteredImage(photo, "addCIExposureAdjust1", photo));
    EXPECT_TRUE(UIImageFilters::addCIExposureAdjust1(*photo));
}

} // namespace
