#pragma once
// Signing in with a Folio account: the account name and password on one input background, "登录",
// a back arrow to the sign-in screen and "取消", which leaves the sign-in altogether. The sign-in
// screen pushes it onto its own stack and gives it `block`, which ends the whole sign-in.
#include <UIKit/UITextField.h>
#include <UIKit/UIViewController.h>

#include <functional>
#include <memory>

class UIButton;
class UIImageView;

class RZOrchidLoginController : public UIViewController {
public:
    static std::shared_ptr<RZOrchidLoginController> create();

    // Run when a user who needs no profile completion has signed in; may be empty.
    std::function<void()> block;
    void setBlock(std::function<void()> b) { block = std::move(b); }

    std::shared_ptr<UIImageView> imageView;
    std::shared_ptr<UIButton> loginBtn;
    std::shared_ptr<UITextField> userNameTextField;
    std::shared_ptr<UITextField> passwordTextField;

    // The analytics page of this screen, begun and ended under the same name.
    static constexpr const char* pageName = "Orchid登录";

    void login();
    void back();
    void cancelLogin();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool prefersStatusBarHidden() override { return false; }
    void touchesBegan(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;

protected:
    RZOrchidLoginController() = default;

private:
    void stupSubviews();
    void setSubviewsFrame();
    void setSubviewsData();
    // After code 200: the signed-in user's summary, then the next screen.
    void signedIn(bool needsProfile);
    void finish(bool needsProfile);
};
