/*
 * Loads a bundle picture and makes its centre stretchable.
 */
#include <Main/Category/UIImage+CZHelp.h>

#include <UIKit/UIImage.h>

#include <algorithm>

namespace UIImageCZHelp {

std::shared_ptr<UIImage> resizableImageWithImage(const std::string& name)
{
    auto image = UIImage::imageNamed(name);
    if (!image)
        return nullptr;
    const CGSize size = image->size();
    const double pixel = 1.0 / std::max(1.0, double(image->scale()));
    // At 40 x 30 points and scale 2 a pixel is 0.5 points, so the caps are 19.75 and 14.75 and
    // half a point is left to stretch.
    const double h = std::max(0.0, (size.height - pixel) / 2), w = std::max(0.0, (size.width - pixel) / 2);
    return image->resizableImageWithCapInsets(UIEdgeInsetsMake(h, w, h, w), UIImageResizingModeStretch);
}

} // namespace UIImageCZHelp
