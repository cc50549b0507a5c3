/*
 * Builds the picker ready to present, then tints its bar before each appearance and, when it sits
 * inside another navigation stack, uncovers that stack's bar once it has appeared.
 */
#include <Main/Controller/RZImagePickerController.h>

#include <UIKit/UIColor.h>
#include <UIKit/UINavigationBar.h>

std::shared_ptr<RZImagePickerController> RZImagePickerController::imagePicker()
{
    auto picker = makeObject<RZImagePickerController>();
    picker->setUp();
    return picker;
}

void RZImagePickerController::setUp()
{
    // The view loads at once so its background can be set before anything presents it.
    view()->setBackgroundColor(UIColor::whiteColor());
}

void RZImagePickerController::viewWillAppear(bool animated)
{
    UIImagePickerController::viewWillAppear(animated);
    navigationBar()->setTintColor(UIColor::colorWithRed(254 / 255.0, 36 / 255.0, 84 / 255.0, 1));
}

void RZImagePickerController::viewDidAppear(bool animated)
{
    UIImagePickerController::viewDidAppear(animated);
    // The picker is itself a navigation controller; this is the one around it, null when there is
    // none.
    if (auto nav = navigationController())
        nav->setNavigationBarHidden(false, false);
}
