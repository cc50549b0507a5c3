#pragma once
// What the map, video, sign-up and advanced sign-up elements share: the change button on the
// element's top-right corner ("edit_signup_back", 42 x 27 points, x 416 / 504 on a 480-point
// screen), the red 2-point dashed outline, and their settings screen presented through the canvas
// at the root of a navigation stack of its own.
#include <CoreGraphics/CGGeometry.h>
#include <Edit/Controller/RZSignUpControllers/RZSignUpBaseViewController.h>

#include <functional>
#include <memory>
#include <string>

class RZEditBasicView;
class RZNavigationController;
class UIViewController;

namespace RZSettingsElement {

// The change button's size on this screen.
CGSize changeButtonSize();
// Shows the element's change button with its picture and sets its frame from the element's frame:
// 30 % of it over the element, its centre line on the element's top edge.
void placeChangeButton(RZEditBasicView& element);
// The outline, in the element's own coordinates (inside drawRect).
void drawDashedOutline(CGRect bounds);

// Presents `screen` as the root of a new navigation stack through the element's delegate
// (precentVC). Returns the stack (nullptr without a delegate).
std::shared_ptr<RZNavigationController> presentSettings(RZEditBasicView& element, const std::shared_ptr<UIViewController>& screen);

// What the address entry hands an element back (the video's link, the map's address), held by the
// element since the screen keeps its delegate weakly.
class AddressAnswer : public RZSignUpBaseSettingDelegate {
public:
    std::function<void(const std::optional<std::string>&)> url;
    void backURL(const std::optional<std::string>& address) override
    {
        if (url)
            url(address);
    }
};

} // namespace RZSettingsElement
