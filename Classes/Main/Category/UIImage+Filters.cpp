/*
 * Turns a picture into a filtered copy with Core Image, either through functions with fixed
 * parameters or by a name chosen at run time. The fixed presets go through runPreset, which wraps
 * the bitmap, sets the parameters and passes the filter to filterImageWithNameWithFilter for
 * rendering in a new context. filteredImage resolves names: it calls a listed preset, or renders a
 * plain filter itself in a context kept for the whole process. Both routes end in pictureFrom,
 * which takes scale and orientation from the source picture. A missing bitmap, an unknown filter
 * or a failed render gives null.
 */
#include <Main/Category/UIImage+Filters.h>

#include <CoreImage/CIContext.h>
#include <CoreImage/CIFilter.h>
#include <CoreImage/CIImage.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace UIImageFilters {

namespace {

using Preset = std::shared_ptr<UIImage> (*)(const UIImage&);

// The presets the dispatcher runs by name, in the order it compares them.
const std::vector<std::pair<std::string, Preset>>& dispatcherPresets()
{
    // Built once, on first use. Names must match exactly, and presets left out here, such as
    // addCIExposureAdjust1 or addCIPhotoEffectFade, cannot be reached through filteredImage by
    // their function names.
    static const std::vector<std::pair<std::string, Preset>> table = {
        { "addCIPhotoEffectTransfer", addCIPhotoEffectTransfer },
        { "addCIPhotoEffectTonal", addCIPhotoEffectTonal },
        { "addCIColorControls", addCIColorControls },
        { "addCIColorControls3", addCIColorControls3 },
        { "addCIColorMatrix", addCIColorMatrix },
        { "addCITemperatureAndTint", addCITemperatureAndTint },
        { "addCIExposureAdjust", addCIExposureAdjust },
        { "addCIVibrance", addCIVibrance },
        { "addCIWhitePointAdjust", addCIWhitePointAdjust },
        { "addCISharpenLuminance", addCISharpenLuminance },
        { "addCIColorMonochrome", addCIColorMonochrome },
        { "addCIVignette", addCIVignette },
        { "addCIVignetteCivBrace", addCIVignetteCivBrace },
    };
    return table;
}

std::shared_ptr<CIContext> newHardwareContext()
{
    // With the software renderer off, Core Image can work on the GPU.
    return CIContext::contextWithOptions({ { kCIContextUseSoftwareRenderer, false } });
}

// The dispatcher's Core Image road reuses one context for the life of the process.
std::shared_ptr<CIContext> sharedContext()
{
    static std::shared_ptr<CIContext> context = newHardwareContext();
    return context;
}

// Renders the whole extent of the filter's output, so the pixel size follows the filter and may
// differ from the input's. `like` lends only scale and orientation: a 200 x 100 pixel render at
// scale 2 becomes a picture of 100 x 50 points.
std::shared_ptr<UIImage> pictureFrom(const std::shared_ptr<CIContext>& context, const std::shared_ptr<CIImage>& output, const UIImage& like)
{
    if (!context || !output)
        return nullptr;
    auto cg = context->createCGImage(output, output->extent());
    if (!cg)
        return nullptr;
    // The pixels were filtered unrotated, so the source's orientation tag is still needed to show
    // them upright.
    return UIImage::imageWithCGImage(cg, like.scale(), like.imageOrientation());
}

// A preset: the stored pixels (orientation not applied) through one filter with fixed parameters.
std::shared_ptr<UIImage> runPreset(const UIImage& image, const char* filterName,
    const std::function<void(CIFilter&)>& parameters = {})
{
    // A UIImage backed by a CIImage has no CGImage and ends here with null.
    if (!image.CGImage())
        return nullptr;
    auto filter = CIFilter::filterWithName(filterName);
    if (!filter)
        return nullptr;
    filter->setValue(CIImage::imageWithCGImage(image.CGImage()), kCIInputImageKey);
    // An empty std::function tests false, so presets without parameters skip this call.
    if (parameters)
        parameters(*filter);
    return filterImageWithNameWithFilter(image, filter);
}

} // namespace

// The pixels come from the filter's own input, which the caller must have set; `image` supplies
// scale and orientation only. Each call creates a context, so a two-step preset such as
// addCIVignette creates two.
std::shared_ptr<UIImage> filterImageWithNameWithFilter(const UIImage& image, const std::shared_ptr<CIFilter>& filter)
{
    if (!filter)
        return nullptr;
    return pictureFrom(newHardwareContext(), filter->outputImage(), image);
}

std::shared_ptr<UIImage> addCIPhotoEffectTransfer(const UIImage& image) { return runPreset(image, "CIPhotoEffectTransfer"); }
std::shared_ptr<UIImage> addCIPhotoEffectTonal(const UIImage& image) { return runPreset(image, "CIPhotoEffectTonal"); }

// Contrast 1.0 is neutral, so only the saturation changes, to twice the original.
std::shared_ptr<UIImage> addCIColorControls(const UIImage& image)
{
    return runPreset(image, "CIColorControls", [](CIFilter& f) {
        f.setValue(2.0, "inputSaturation");
        f.setValue(1.0, "inputContrast");
    });
}

// A milder boost than addCIColorControls: contrast 1.0 and brightness 0.0 are both neutral.
std::shared_ptr<UIImage> addCIColorControls3(const UIImage& image)
{
    return runPreset(image, "CIColorControls", [](CIFilter& f) {
        f.setValue(1.3, "inputSaturation");
        f.setValue(1.0, "inputContrast");
        f.setValue(0.0, "inputBrightness");
    });
}

// Each vector holds the weights of the input's red, green, blue and alpha for one output channel.
// Red passes unchanged, while a fifth of it is added to the others: red 0.5 and green 0.4 give
// green 0.2 * 0.5 + 0.4 = 0.5.
std::shared_ptr<UIImage> addCIColorMatrix(const UIImage& image)
{
    return runPreset(image, "CIColorMatrix", [](CIFilter& f) {
        f.setValue(CIVector::vectorWithX(1, 0, 0, 0), "inputRVector");
        f.setValue(CIVector::vectorWithX(0.2, 1, 0, 0), "inputGVector");
        f.setValue(CIVector::vectorWithX(0.2, 0, 1, 0), "inputBVector");
        f.setValue(CIVector::vectorWithX(0.2, 0, 0, 1), "inputAVector");
        f.setValue(CIVector::vectorWithX(0, 0, 0, 0), "inputBiasVector");
    });
}

// In both vectors x is a colour temperature in kelvin and y a tint, left at 0 here.
std::shared_ptr<UIImage> addCITemperatureAndTint(const UIImage& image)
{
    return runPreset(image, "CITemperatureAndTint", [](CIFilter& f) {
        f.setValue(CIVector::vectorWithX(8000, 0), "inputNeutral");
        f.setValue(CIVector::vectorWithX(6500, 0), "inputTargetNeutral");
    });
}

// Exposure scales light by 2 to the power of EV, so 0.8 brightens by about 1.74 times.
std::shared_ptr<UIImage> addCIExposureAdjust(const UIImage& image)
{
    return runPreset(image, "CIExposureAdjust", [](CIFilter& f) { f.setValue(0.8, "inputEV"); });
}

std::shared_ptr<UIImage> addCIVibrance(const UIImage& image)
{
    return runPreset(image, "CIVibrance", [](CIFilter& f) { f.setValue(2.0, "inputAmount"); });
}

// The given colour is what white turns into, so light grey darkens the picture.
std::shared_ptr<UIImage> addCIWhitePointAdjust(const UIImage& image)
{
    return runPreset(image, "CIWhitePointAdjust", [](CIFilter& f) {
        f.setValue(CIColor::colorWithCGColor(UIColor::lightGrayColor()->CGColor()), "inputColor");
    });
}

std::shared_ptr<UIImage> addCISharpenLuminance(const UIImage& image)
{
    return runPreset(image, "CISharpenLuminance", [](CIFilter& f) { f.setValue(1.0, "inputSharpness"); });
}

std::shared_ptr<UIImage> addCIColorMonochrome(const UIImage& image)
{
    return runPreset(image, "CIColorMonochrome", [](CIFilter& f) {
        f.setValue(CIColor::colorWithCGColor(UIColor::colorWithRed(246 / 255.0, 246 / 255.0, 246 / 255.0, 1.0)->CGColor()), "inputColor");
        f.setValue(1.0, "inputIntensity");
    });
}

// Works in two renders: the vignetted picture becomes the input of the sharpening preset. A failed
// first render must stop here, since the second step takes a reference.
std::shared_ptr<UIImage> addCIVignette(const UIImage& image)
{
    auto vignetted = runPreset(image, "CIVignette", [](CIFilter& f) {
        f.setValue(0.5, "inputRadius");
        f.setValue(5.0, "inputIntensity");
    });
    return vignetted ? addCISharpenLuminance(*vignetted) : nullptr;
}

// Same two-step pattern as addCIVignette, but the second step is the stronger exposure preset,
// which brightens the vignetted result.
std::shared_ptr<UIImage> addCIVignetteCivBrace(const UIImage& image)
{
    auto vignetted = runPreset(image, "CIVignette", [](CIFilter& f) {
        f.setValue(0.01, "inputRadius");
        f.setValue(17.0, "inputIntensity");
    });
    return vignetted ? addCIExposureAdjust1(*vignetted) : nullptr;
}

// EV 2.0 multiplies light by 4, against about 1.74 in addCIExposureAdjust.
std::shared_ptr<UIImage> addCIExposureAdjust1(const UIImage& image)
{
    return runPreset(image, "CIExposureAdjust", [](CIFilter& f) { f.setValue(2.0, "inputEV"); });
}

std::shared_ptr<UIImage> addCIPhotoEffectInstant(const UIImage& image) { return runPreset(image, "CIPhotoEffectInstant"); }
std::shared_ptr<UIImage> addCIPhotoEffectFade(const UIImage& image) { return runPreset(image, "CIPhotoEffectFade"); }
std::shared_ptr<UIImage> addCIPhotoEffectChrome(const UIImage& image) { return runPreset(image, "CIPhotoEffectChrome"); }
std::shared_ptr<UIImage> addCISRGBToneCurveToLinear(const UIImage& image) { return runPreset(image, "CISRGBToneCurveToLinear"); }

std::shared_ptr<UIImage> addFiltersCIHighlightShadowAdjust(const UIImage& image)
{
    return runPreset(image, "CIHighlightShadowAdjust", [](CIFilter& f) {
        f.setValue(1.0, "inputHighlightAmount");
        f.setValue(10.0, "inputShadowAmount");
    });
}

// The radius is fixed at 2.0. A blur spreads past the picture's edges and the full extent is
// rendered, so the result can be larger than the input.
std::shared_ptr<UIImage> addFiltersCIGaussianBlurWithRadius(const UIImage& image)
{
    return runPreset(image, "CIGaussianBlur", [](CIFilter& f) { f.setValue(2.0, "inputRadius"); });
}

std::shared_ptr<UIImage> addFiltersCISepiaTone(const UIImage& image)
{
    return runPreset(image, "CISepiaTone", [](CIFilter& f) { f.setValue(0.8, "inputIntensity"); });
}

std::shared_ptr<UIImage> filteredImage(const std::shared_ptr<UIImage>& image, const std::string& withFilterName,
    const std::shared_ptr<UIImage>& withOriginalImage)
{
    // Tested before the null check, so the original comes back even when `image` is null.
    if (withFilterName == "Original")
        return withOriginalImage;
    if (!image)
        return nullptr;

    // Stays null for a picture without bitmap or a name Core Image does not know. Preset names
    // normally take that second path, so null is no failure until the table has been searched.
    std::shared_ptr<CIFilter> filter;
    if (image->CGImage()) {
        filter = CIFilter::filterWithName(withFilterName);
        if (filter) {
            filter->setValue(CIImage::imageWithCGImage(image->CGImage()), kCIInputImageKey);
            filter->setDefaults();
        }
    }
    // Set after setDefaults, which would otherwise overwrite these values. A size of 300 x 200
    // gives the vector (150, 100) and radius 100. The casts keep single precision, so the
    // intensity is the float nearest 0.9.
    if (filter && withFilterName == "CIVignetteEffect") {
        const double w = image->size().width, h = image->size().height;
        filter->setValue(CIVector::vectorWithX(w / 2, h / 2), "inputCenter");
        filter->setValue(double(0.9f), "inputIntensity");
        filter->setValue(double(float(std::min(w, h) / 2)), "inputRadius");
    }
    // A preset builds its own filter and context, so nothing prepared above is used once a name
    // matches.
    for (const auto& [name, preset] : dispatcherPresets()) {
        if (withFilterName == name)
            return preset(*image);
    }
    if (!filter)
        return nullptr;
    return pictureFrom(sharedContext(), filter->outputImage(), *image);
}

} // namespace UIImageFilters
