#pragma once
// "通知未打开": tells the user that push notifications are off, with a picture and a button "如何开启"
// that shows how to switch them on ("homessage.jpg" in a tips screen). Presented by the messages
// screen as the root of its own navigation stack; "关闭" dismisses that stack. It keeps no state and
// changes no setting.
#include <UIKit/UIViewController.h>

#include <memory>

class UIButton;
class UIImageView;

class RZNoMessageController : public UIViewController {
public:
    static std::shared_ptr<RZNoMessageController> create();

    void viewDidLoad() override;
    UIStatusBarStyle preferredStatusBarStyle() override { return UIStatusBarStyleDefault; }
    void stupSubViews();
    // "关闭": dismisses the presented stack (animated).
    void back();
    // "如何开启": pushes the tips picture (animated).
    void showPhotoTip();

    std::shared_ptr<UIImageView> imageView() const { return m_imageView; }
    std::shared_ptr<UIButton> tipButton() const { return m_tipButton; }
    std::shared_ptr<UIButton> closeButton() const { return m_closeButton; }

protected:
    RZNoMessageController() = default;

private:
    std::shared_ptr<UIImageView> m_imageView;
    std::shared_ptr<UIButton> m_tipButton;
    std::shared_ptr<UIButton> m_closeButton;
};
