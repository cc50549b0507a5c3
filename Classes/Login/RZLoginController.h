#pragma once
// The full-screen sign-in screen: WeChat, Weibo (through its app, or Weibo's own authorization
// page in a web view of this screen) and a Folio account, a help link and a close button, over an
// endless cross-fading slideshow of four photographs. Callers make it the root of a navigation
// controller they present; everything it pushes (the account screen, the profile completion, the
// help page) goes onto that stack, and a finished sign-in dismisses the whole stack.
//
// The success callback travels on: a known user's sign-in runs it as the stack goes; a new user (or
// one whose name must change) gets the profile completion, which hands it on.
#include <Foundation/Json.h>
#include <UIKit/UIViewController.h>
#include <Share/View/RZWeiboSignInPage.h>
#include <UIKit/UIWebView.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class UIButton;
class UIImageView;

class RZLoginController : public UIViewController, public RZWeiboSignInOwner {
public:
    static std::shared_ptr<RZLoginController> create() { return makeObject<RZLoginController>(); }

    // Run when the sign-in finishes; may be empty.
    std::function<void()> sucessBlock;
    void setSucessBlock(std::function<void()> block) { sucessBlock = std::move(block); }

    // YES from the loading of the view until the first appearance has started its fade-in.
    bool isLogined = false;
    // The slideshow starts another cycle only while YES (on screen).
    bool haveBackImageAnimation = false;
    // The number (1 to 4) of the photograph put up last.
    int imageIndex = 0;

    std::shared_ptr<UIImageView> backImageView1();
    std::shared_ptr<UIImageView> backImageView2();
    std::shared_ptr<UIButton> loginBtn;       // WeChat
    std::shared_ptr<UIButton> weiBoLoginBtn;  // Weibo
    std::shared_ptr<UIButton> orchidLoginBtn; // "Folio账号登录"
    std::shared_ptr<UIButton> promBtn;        // "无法登录?"
    std::shared_ptr<UIButton> cancelBtn;      // close
    std::shared_ptr<UIImageView> titleView;   // logo
    std::shared_ptr<UIImageView> descriptionView; // slogan

    // The bundle picture of photograph `n` ("login_00<n>-568.jpg").
    static std::string photographName(int n);
    // How the slideshow draws a number from 1 to 4: arc4random by default; the main job's play
    // gives a fixed sequence so its pictures repeat run to run.
    static std::function<int()>& photographDraw();

    // --- Button actions ---
    void login();       // WeChat
    void weiBoLogin();  // Weibo
    void orchidLogin(); // the account screen
    void cancel();      // close, no success callback
    void cannotLogin(); // the help page
    void cancelWeibo() override; // closes the in-app page

    // --- Inner steps ---
    void addMySubViews();
    void backImageAnimation();
    void setupWebView();
    void loadDataFor(const std::shared_ptr<UIWebView>& web);
    // The authorization code caught from the registered redirect: traded for Weibo's token.
    void addaccesscode(const std::string& code);
    // Weibo's token answer ("access_token", "uid"): the Weibo user, then the service sign-in.
    void weiBoLoginWith(const Json& answer);
    // The in-app page's token answer: the page closes, then the sign-in goes on.
    void weiboSignedIn(const Json& answer) override;
    // The end of a social sign-in (the user is signed in): the profile completion for a new user or
    // one who must choose a new name, else the success callback and the stack dismissed.
    void socialSignInFinished(bool usernameModificationRequired, bool isNewUser);

    // --- Screen ---
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool prefersStatusBarHidden() override { return true; }

protected:
    RZLoginController() = default;

private:
    int drawPhotographOtherThan(int index) const;
    void layoutButtons(bool withWeChat);
    void dismissStack(bool animated, std::function<void()> completion);
    void closeWebView(std::function<void()> then);
    std::shared_ptr<UIImageView> m_back1, m_back2;
    bool m_slideshowRunning = false;
};
