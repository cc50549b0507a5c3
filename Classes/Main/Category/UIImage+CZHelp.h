#pragma once
// UIImage(CZHelp): a bundle picture made stretchable about its middle, as the feedback bubbles use
// their backgrounds.
#include <memory>
#include <string>

class UIImage;

namespace UIImageCZHelp {

// The picture named `name`, stretchable with caps of half its height at top and bottom and half its
// width at left and right, so only the middle pixel line stretches (each cap stops half a pixel
// short of the middle: caps that met would leave nothing to stretch). Nil when there is no such
// picture.
std::shared_ptr<UIImage> resizableImageWithImage(const std::string& name);

} // namespace UIImageCZHelp
