#pragma once
// "修改密码": the signed-in user's account number and one hidden field for the new password; "保存"
// sends it to the sign-in service as typed ("NewPassword") and a success goes back to the settings
// list. The screen checks nothing itself: the service's answer decides, and a refusal shows "出错啦"
// with the typed text kept.
#include <UIKit/UIViewController.h>

#include <memory>

class UIButton;
class UILabel;
class UITextField;

class RZChangePassWordController : public UIViewController {
public:
    static std::shared_ptr<RZChangePassWordController> create() { return makeObject<RZChangePassWordController>(); }

    std::shared_ptr<UILabel> userIDlabel;
    std::shared_ptr<UITextField> passWordField;
    std::shared_ptr<UIButton> saveButton;

    // "保存": one request per tap.
    void save();
    // The back button and a successful change: pops, animated.
    void back();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    UIStatusBarStyle preferredStatusBarStyle() override { return UIStatusBarStyleDefault; }

protected:
    RZChangePassWordController() = default;

private:
    void stupSubViews();
};
