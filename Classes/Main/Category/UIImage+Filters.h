#pragma once
// Photo filter presets and the dispatcher that turns a filter name into a filtered picture. A name is
// "Original", a Core Image filter name (default parameters) or one of the preset names below.
#include <memory>
#include <string>

class UIImage;
class CIFilter;

namespace UIImageFilters {

// "Original" gives `withOriginalImage` itself; a preset name runs that preset on `image`; any other
// Core Image filter name runs that filter with its defaults ("CIVignetteEffect" centred on the
// picture); nil for a name that is none of these.
std::shared_ptr<UIImage> filteredImage(const std::shared_ptr<UIImage>& image, const std::string& withFilterName,
    const std::shared_ptr<UIImage>& withOriginalImage);

// Renders a filter whose input is already set, keeping the receiver's scale and orientation.
std::shared_ptr<UIImage> filterImageWithNameWithFilter(const UIImage& image, const std::shared_ptr<CIFilter>& filter);

// The presets: each filters the stored pixels and keeps the receiver's scale and orientation tag.
std::shared_ptr<UIImage> addCIPhotoEffectTransfer(const UIImage& image);
std::shared_ptr<UIImage> addCIPhotoEffectTonal(const UIImage& image);
std::shared_ptr<UIImage> addCIColorControls(const UIImage& image);
std::shared_ptr<UIImage> addCIColorControls3(const UIImage& image);
std::shared_ptr<UIImage> addCIColorMatrix(const UIImage& image);
std::shared_ptr<UIImage> addCITemperatureAndTint(const UIImage& image);
std::shared_ptr<UIImage> addCIExposureAdjust(const UIImage& image);
std::shared_ptr<UIImage> addCIVibrance(const UIImage& image);
std::shared_ptr<UIImage> addCIWhitePointAdjust(const UIImage& image);
std::shared_ptr<UIImage> addCISharpenLuminance(const UIImage& image);
std::shared_ptr<UIImage> addCIColorMonochrome(const UIImage& image);
std::shared_ptr<UIImage> addCIVignette(const UIImage& image);
std::shared_ptr<UIImage> addCIVignetteCivBrace(const UIImage& image);
std::shared_ptr<UIImage> addCIExposureAdjust1(const UIImage& image);
std::shared_ptr<UIImage> addCIPhotoEffectInstant(const UIImage& image);
std::shared_ptr<UIImage> addCIPhotoEffectFade(const UIImage& image);
std::shared_ptr<UIImage> addCIPhotoEffectChrome(const UIImage& image);
std::shared_ptr<UIImage> addCISRGBToneCurveToLinear(const UIImage& image);
std::shared_ptr<UIImage> addFiltersCIHighlightShadowAdjust(const UIImage& image);
std::shared_ptr<UIImage> addFiltersCIGaussianBlurWithRadius(const UIImage& image);
std::shared_ptr<UIImage> addFiltersCISepiaTone(const UIImage& image);

} // namespace UIImageFilters
