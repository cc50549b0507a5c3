#pragma once
// A screen showing one tip picture from the app's resources (how to allow photo or notification
// access) in a vertical scroll view, with a back button.
#include <UIKit/UIViewController.h>

#include <memory>
#include <string>

class UIScrollView;
class UIImageView;

class RZTipsController : public UIViewController {
public:
    static std::shared_ptr<RZTipsController> create();

    // The resource picture's name ("hophoto.jpg" and the like); set before the screen loads.
    std::string imageName;
    std::shared_ptr<UIScrollView> scrollView;
    std::shared_ptr<UIImageView> imageView;

    void viewDidLoad() override;
    // Pops the screen (animated).
    void back();

protected:
    RZTipsController() = default;
};
