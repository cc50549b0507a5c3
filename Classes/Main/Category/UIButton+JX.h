#pragma once
// A picture button with its target and action in one call.
#include <CoreGraphics/CGGeometry.h>
#include <UIKit/UIControl.h>

#include <functional>
#include <memory>

class UIButton;
class UIImage;

namespace UIButtonJX {

// A custom button with that frame, the two pictures for the normal and highlighted states and the
// action on touch-up-inside; not added to any view.
std::shared_ptr<UIButton> btnaddTarget(std::function<void(UIControl&)> target, CGRect andFrame,
    const std::shared_ptr<UIImage>& andNormalImage, const std::shared_ptr<UIImage>& andHighImage);

} // namespace UIButtonJX
