/*
 * Takes an account name and a password, signs in with them and passes the result on in stages.
 * login() checks the fields and sorts the answer codes, signedIn() loads the user's summary, and
 * finish() either pushes the profile completion or runs `block`, the callback given by the screen
 * that pushed this one. The waiting message put up by login() stays through both requests, so each
 * way out has to take it down. Leaving by the back or cancel button does not run `block`.
 */
#include <Login/RZOrchidLoginController.h>

#include <Main/Category/NSObject+Transtion.h>
#include <Main/Category/UIBarButtonItem+Category.h>
#include <Main/Category/UIImage+Category.h>
#include <Main/Other/RZHUDToast.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <Profile/Controller/RZSettingUserInfoController.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <Main/Category/UIView+Category.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIScreen.h>

namespace {

double S() { return UIScreen::mainScreen()->bounds().size.width / 320.0; }

std::shared_ptr<UIFont> appFont(CGFloat size)
{
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

// A field not yet made counts as empty, so once both tests in login() have passed the fields can
// be read without a null check. Spaces count as input.
bool empty(const std::shared_ptr<UITextField>& field) { return !field || field->text().empty(); }

} // namespace

std::shared_ptr<RZOrchidLoginController> RZOrchidLoginController::create()
{
    auto screen = makeObject<RZOrchidLoginController>();
    // Asking for view() loads it, so viewDidLoad() has already run when create() returns, before
    // the caller can set `block`. Nothing in the loading may therefore depend on it.
    screen->view()->setBackgroundColor(UIColor::whiteColor());
    return screen;
}

void RZOrchidLoginController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    setTitle(std::string("Folio账号登录"));
    // The order is fixed: the two calls after this one use the views it makes without checking
    // them.
    stupSubviews();
    setSubviewsFrame();
    setSubviewsData();

    std::weak_ptr<RZOrchidLoginController> weak = self<RZOrchidLoginController>();
    auto cancel = UIButton::buttonWithType(UIButtonTypeCustom);
    cancel->setFrame(CGRectMake(0, 0, 32, 23));
    cancel->setTitle(std::string("取消"), UIControlStateNormal);
    cancel->titleLabel()->setFont(appFont(16));
    cancel->setTitleColor(UIColor::colorWithRed(254 / 255.0, 36 / 255.0, 84 / 255.0, 1), UIControlStateNormal);
    cancel->addAction([weak](UIControl&) {
        if (auto me = weak.lock())
            me->cancelLogin();
    }, UIControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(UIBarButtonItem::initWithCustomView(cancel));

    navigationItem()->setLeftBarButtonItem(UIBarButtonItemCategory::backItem([weak] {
        if (auto me = weak.lock())
            me->back();
    }));
}

void RZOrchidLoginController::stupSubviews()
{
    // The picture is added first so that it lies beneath the text fields, which are placed over
    // it.
    imageView = UIImageView::create();
    view()->addSubview(imageView);
    loginBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    std::weak_ptr<RZOrchidLoginController> weak = self<RZOrchidLoginController>();
    loginBtn->addAction([weak](UIControl&) {
        if (auto me = weak.lock())
            me->login();
    }, UIControlEventTouchUpInside);
    view()->addSubview(loginBtn);
    userNameTextField = UITextField::create();
    view()->addSubview(userNameTextField);
    passwordTextField = UITextField::create();
    view()->addSubview(passwordTextField);
}

void RZOrchidLoginController::setSubviewsFrame()
{
    // On a screen 320 points wide the picture is 286 wide and spans 89 to 180 from the top. The
    // name field spans 99 to 129 and the password field 144 to 174, so both fall inside it, and
    // the login button starts at 200. The fields take their left edge from the picture, so it has
    // to be centred before they are placed.
    const double s = S();
    const double width = view()->bounds().size.width;
    imageView->setFrame(CGRectMake(17, 89, width * 0.89375, s * 91));
    UIViewCategory::setCenterX(*imageView, width / 2);
    loginBtn->setFrame(CGRectMake(17, CGRectGetMaxY(imageView->frame()) + s * 20, width * 0.89375, s * 45));
    UIViewCategory::setCenterX(*loginBtn, width / 2);
    userNameTextField->setFrame(CGRectMake(UIViewCategory::x(*imageView) + s * 45, 99, width * 0.66875, s * 30));
    passwordTextField->setFrame(CGRectMake(UIViewCategory::x(*userNameTextField), CGRectGetMaxY(userNameTextField->frame()) + s * 15, width * 0.66875, s * 30));
}

void RZOrchidLoginController::setSubviewsData()
{
    imageView->setImage(UIImage::imageNamed("input_bg"));
    loginBtn->setBackgroundImage(UIImageCategory::resizeImageWithName("orchid_login_btn"), UIControlStateNormal);
    loginBtn->setTitle(std::string("登录"), UIControlStateNormal);
    loginBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    loginBtn->setTitleColor(UIColor::colorWithWhite(1, 0.5), UIControlStateHighlighted);
    loginBtn->titleLabel()->setFont(appFont(18));
    userNameTextField->setPlaceholder(std::string("请输入Folio账号"));
    userNameTextField->setFont(appFont(16));
    passwordTextField->setPlaceholder(std::string("请填写密码"));
    passwordTextField->setSecureTextEntry(true);
    passwordTextField->setFont(appFont(16));
}

void RZOrchidLoginController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    if (auto nav = navigationController())
        nav->setNavigationBarHidden(false, false);
    if (auto app = UIApplication::sharedApplication())
        app->setStatusBarHidden(false);
    setNeedsStatusBarAppearanceUpdate();
    UMAnalytics::beginLogPageView(pageName);
}

void RZOrchidLoginController::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    // Hides the status bar again for the sign-in screen beneath, which is shown without one.
    if (auto app = UIApplication::sharedApplication())
        app->setStatusBarHidden(true);
    UMAnalytics::endLogPageView(pageName);
}

void RZOrchidLoginController::touchesBegan(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event)
{
    view()->endEditing(true);
    UIViewController::touchesBegan(touches, event);
}

void RZOrchidLoginController::login()
{
    // The name is tested first, and both are sent as typed.
    if (empty(userNameTextField)) {
        RZHUDToast::showError(std::string("请先输入用户名"));
        return;
    }
    if (empty(passwordTextField)) {
        RZHUDToast::showError(std::string("请先输入用户名密码"));
        return;
    }
    RZHUDToast::showMessage(std::string("正在载入..."));
    std::weak_ptr<RZOrchidLoginController> weak = self<RZOrchidLoginController>();
    RZNetWorkTool::OrchidLoginWithUserName(userNameTextField->text(), passwordTextField->text(), [weak](int64_t code, const Json& answer) {
        auto me = weak.lock();
        if (!me)
            return;
        if (code == -1)
            return; // no answer: the data layer has hidden the HUD and said so

        if (code == 401 || code == 1002) {
            RZHUDToast::hideHUD();
            RZHUDToast::showError(std::string("密码或账号错误"));
            return;
        }
        if (code != 200) {
            RZHUDToast::hideHUD();
            RZHUDToast::showError(std::string("出错啦"));
            return;
        }
        // An answer without "data", or without these flags, counts as a known user who keeps the
        // name, so the profile step is skipped.
        const Json* data = JSON::dictionary(answer, "data");
        const bool isNew = data && JSON::flag(*data, "IsNewUser").value_or(false);
        const bool rename = data && JSON::flag(*data, "UsernameModificationRequired").value_or(false);
        // The message is left up on purpose, as the summary is still to be loaded; signedIn()
        // hides it when that request ends either way.
        me->signedIn(isNew || rename);
    });
}

void RZOrchidLoginController::signedIn(bool needsProfile)
{
    // These two requests are started and not waited for: the sign-in goes on whatever becomes of
    // them.
    RZNetWorkTool::getQCloudSign();
    RZNetWorkTool::getMessages();
    std::weak_ptr<RZOrchidLoginController> weak = self<RZOrchidLoginController>();
    RZNetWorkTool::loadUserInfoWithFollowID(0,
        [weak, needsProfile](const Json& summary) {
            // The summary is stored and the message hidden before the screen is looked up, so both
            // happen even if the screen has gone. Storing comes before finish() so that whatever
            // runs next finds the record filled.
            RZUserInfoModel::archiveSummary(summary);
            RZHUDToast::hideHUD();
            if (auto me = weak.lock())
                me->finish(needsProfile);
        },
        [weak, needsProfile](const RZFailure&) {
            // Signed in since the code 200, summary or not: the sign-in finishes, and the profile
            // page fetches the summary itself while the record lacks it.
            RZHUDToast::hideHUD();
            if (auto me = weak.lock())
                me->finish(needsProfile);
        });
}

void RZOrchidLoginController::finish(bool needsProfile)
{
    if (needsProfile) {
        auto next = RZSettingUserInfoController::create();
        next->setType(1);
        // `block` is handed over unrun. Running it here as well would report the sign-in before
        // the profile is complete.
        next->setSucessBlock(block);
        if (auto nav = navigationController())
            nav->pushViewController(next, true);
        return;
    }
    if (block)
        block();
}

void RZOrchidLoginController::back()
{
    if (auto nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void RZOrchidLoginController::cancelLogin()
{
    // Dismisses the whole stack, the sign-in screen included, whereas back() pops just this screen
    // and returns to it.
    if (auto nav = navigationController())
        nav->dismissViewControllerAnimated(false);
    else
        dismissViewControllerAnimated(false);
    NSObjectTranstion::topTranstionFade();
}
