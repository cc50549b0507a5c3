#pragma once
// Operations on pictures used all over the app: bundle pictures with the "_os7" variant, stretchable
// pictures, scaling, upright redraws by orientation, tinting, the crop-downscale-blur behind the
// blurred backdrop and one-line text rendered into a picture. Stateless; the blur may run on any
// thread (it touches no view), the rest on the main thread.
#include <CoreGraphics/CGGeometry.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class UIImage;
class UIColor;

namespace UIImageCategory {

// --- class-level ---------------------------------------------------------------------------------
// The bundle picture `name` + "_os7" on system version 7 or later when it exists, else `name`; nil
// when neither exists.
std::shared_ptr<UIImage> imageWithName(const std::string& name);
// imageWithName stretched about its middle (caps at half width and height).
std::shared_ptr<UIImage> resizeImageWithName(const std::string& name);
// Caps top = h - 1, left = w - 1, bottom = h, right = w with w = width * andleft, h = height * andTop.
std::shared_ptr<UIImage> resizeImageWithName(const std::string& name, double andleft, double andTop);
// The picture redrawn upright at scale 1 (one pixel per point); the same object when already up.
std::shared_ptr<UIImage> fixOrientation(const std::shared_ptr<UIImage>& image);
// The picture's bitmap read as carrying orientation `with`, redrawn upright; orientation 0 gives the
// picture itself.
std::shared_ptr<UIImage> fixOrientation(const std::shared_ptr<UIImage>& image, int64_t with);
// Text lines in "FZLanTingHei-L-GBK" of size `withFont` on a canvas as large as the lines measure
// (screen scale), over a stretched background picture or a fill colour when given.
std::shared_ptr<UIImage> imageFromText(const std::vector<std::string>& lines, double withFont,
    const std::shared_ptr<UIColor>& withTextColor, const std::shared_ptr<UIImage>& withBgImage,
    const std::shared_ptr<UIColor>& withBgColor);
// Text lines in the named font, centred in a canvas of the rectangle's size at scale 2.
std::shared_ptr<UIImage> imageFromText(const std::vector<std::string>& lines, double withFont,
    const std::string& andFontName, const std::shared_ptr<UIColor>& withTextColor, CGRect andRect);
// The key window rendered opaque at the main screen's size and scale.
std::shared_ptr<UIImage> cutOffScreenImage();
// Scaled down (scaledToSize) when its area exceeds (screen width x 2) x ((screen height - 64) x 2).
std::shared_ptr<UIImage> compressImage(const std::shared_ptr<UIImage>& image);
// The picture drawn under a scale transform into a context `scaleFactor` times its size, scale 1.
std::shared_ptr<UIImage> scaleImage(const std::shared_ptr<UIImage>& image, double scaleFactor);

// --- instance --------------------------------------------------------------------------------------
// Redrawn stretched to exactly `size` at scale 1.
std::shared_ptr<UIImage> scaledToSize(const UIImage& image, CGSize size);
// The picture's shape (its alpha) filled with one colour, at its size and scale.
std::shared_ptr<UIImage> imageWithColor(const UIImage& image, const std::shared_ptr<UIColor>& color);
// Cuts `crop` (bitmap pixels, top-left origin) out, downscales to a quarter of `resize`, box-blurs
// three times and changes saturation, then tints. Scale 1. Nil (with a log line) for a picture under
// one point, a picture without bitmap, a mask without bitmap, or a crop or target that leaves
// nothing to draw.
std::shared_ptr<UIImage> applyBlurWithCrop(const UIImage& image, CGRect crop, CGSize resize, double blurRadius,
    const std::shared_ptr<UIColor>& tintColor, double saturationDeltaFactor, const std::shared_ptr<UIImage>& maskImage);
// Fills `size` keeping the aspect ratio, centred on the overflowing axis, at scale 1.
std::shared_ptr<UIImage> imageByScalingAndCroppingForSize(const UIImage& image, CGSize size);
// The picture mirrored left to right into a bitmap of its pixel size.
std::shared_ptr<UIImage> fixOrientationLeftToRight(const UIImage& image);
// A Gaussian blur of radius 2 of `image` (the receiver plays no part), cut to the result's extent.
std::shared_ptr<UIImage> FilterWith(const UIImage& receiver, const std::shared_ptr<UIImage>& image);

// The blur's box size for a radius: floor(r * 3 * sqrt(2 pi) / 4 + 0.5), made odd.
uint32_t blurBoxSize(double radius);
// The saturation matrix for the context's B, G, R, A memory order, in 1/256 units (row-major 4 x 4).
std::vector<int16_t> saturationMatrix(double saturationDeltaFactor);

} // namespace UIImageCategory
