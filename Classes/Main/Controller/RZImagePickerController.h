#pragma once
// The system image picker with a white background and the app's accent tint on its bar.
#include <UIKit/UIImagePickerController.h>

#include <memory>

class RZImagePickerController : public UIImagePickerController {
public:
    // A new picker; the presenter sets the source type and delegate and presents it.
    static std::shared_ptr<RZImagePickerController> imagePicker();

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

protected:
    RZImagePickerController() = default;
    void setUp();
};
