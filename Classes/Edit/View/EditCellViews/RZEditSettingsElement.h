#pragma once
// What the map, video, sign-up and advanced sign-up elements share: the change button on the
// element's top-right corner ("edit_signup_back", 42 x 27 points, x 416 / 504 on a 480-point
// screen), the red 2-point dashed outline, and their settings screen presented through the canvas.
//
// Until the settings screens are in the tree each is an RZPlaceholderController (at the root of an
// RZNavigationController) whose `arguments` hold what the screen is set up with; when it finishes
// (its `finishBlock`), its arguments at that moment are the answer, and the stack is dismissed.
#include <CoreGraphics/CGGeometry.h>
#include <Foundation/Json.h>

#include <functional>
#include <memory>
#include <string>

class RZEditBasicView;
class RZPlaceholderController;

namespace RZSettingsElement {

// The change button's size on this screen.
CGSize changeButtonSize();
// Shows the element's change button with its picture and sets its frame from the element's frame:
// 30 % of it over the element, its centre line on the element's top edge.
void placeChangeButton(RZEditBasicView& element);
// The outline, in the element's own coordinates (inside drawRect).
void drawDashedOutline(CGRect bounds);

using Answer = std::function<void(const Json& answer)>;
// Presents the screen through the element's delegate (precentVC). `answer` runs when it finishes;
// it is given the element's weak hold by the caller. Returns the screen (nullptr without a delegate).
std::shared_ptr<RZPlaceholderController> presentSettings(RZEditBasicView& element, const std::string& screenName, const std::string& title,
    Json arguments, Answer answer);

} // namespace RZSettingsElement
