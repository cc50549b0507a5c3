/*
 * Lays scaled sign-in buttons over two stacked image views and brings the sign-in roads to a
 * common end. The WeChat and Weibo roads register an answer callback with the app delegate before
 * sending their request, and the answer arrives in socialSignInFinished(); the account road pushes
 * its own screen and comes back through a block. The slideshow runs beside this as a chain of
 * timed animations governed by two flags, one set while the screen is shown, the other while a
 * cycle is under way. Callbacks hold the screen weakly, so a late one does nothing.
 */
#include <Login/RZLoginController.h>

#include <Foundation/Digest.h>
#include <Foundation/Dispatch.h>
#include <Foundation/NSURL.h>
#include <Foundation/NSUserDefaults.h>
#include <Login/RZOrchidLoginController.h>
#include <Main/Category/NSObject+Transtion.h>
#include <Main/Category/NSObjectCategory.h>
#include <Main/Category/UIImage+Category.h>
#include <Main/Category/UIView+Animation.h>
#include <Main/Other/RZAppDelegate.h>
#include <Main/Other/RZAppKeys.h>
#include <Main/Other/RZHUDToast.h>
#include <Share/View/RZWeiboSignInPage.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Preview/RZHotWorkPreViewController.h>
#include <Profile/Controller/RZSettingUserInfoController.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <SDK/Weibo/WeiboSDK.h>
#include <Share/Model/RZShareTargets.h>
#include <Main/Category/UIView+Category.h>
#include <UIKit/UIActivityIndicatorView.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UIScreen.h>

namespace {

constexpr const char* kPageName = "登陆";
constexpr double kPhotographSeconds = 6.0;

// S() and V() scale a 320 by 568 point layout to the screen: a width of 375 gives S() = 1.171875,
// so a 244 point button becomes about 286 points wide.
double S() { return UIScreen::mainScreen()->bounds().size.width / 320.0; }
double V() { return UIScreen::mainScreen()->bounds().size.height / 568.0; }

std::shared_ptr<UIFont> appFont(CGFloat size)
{
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

} // namespace

std::string RZLoginController::photographName(int n) { return "login_00" + std::to_string(n) + "-568.jpg"; }

// Returns a reference to one function shared by all these screens, so assigning to it changes each
// later draw. An empty function is allowed: the caller then draws for itself.
std::function<int()>& RZLoginController::photographDraw()
{
    static std::function<int()> draw = [] { return int(arc4random_uniform(4)) + 1; };
    return draw;
}

// Redraws until the number lies in 1 to 4 and differs from `index`. Passing 0 rules out no
// photograph, which is how the first one is chosen.
int RZLoginController::drawPhotographOtherThan(int index) const
{
    auto& draw = photographDraw();
    // The limit matters because the draw can be replaced: one that returned 2 forever while
    // `index` is 2 would never let the loop end. After 64 misses the fallback gives 2 % 4 + 1 = 3,
    // and for 4 it wraps to 1.
    for (int tries = 0; tries < 64; ++tries) {
        int n = draw ? draw() : int(arc4random_uniform(4)) + 1;
        if (n >= 1 && n <= 4 && n != index)
            return n;
    }
    // A draw that keeps repeating itself still moves on to another photograph.
    return index % 4 + 1;
}

// Made and added to the view on first use, so the first call fixes its place among the subviews.
// addMySubViews() asks for this view, then the second, before it adds a button; otherwise the
// photographs would cover the buttons.
std::shared_ptr<UIImageView> RZLoginController::backImageView1()
{
    if (!m_back1) {
        m_back1 = UIImageView::create(view()->bounds());
        m_back1->setContentMode(UIViewContentModeScaleAspectFill);
        m_back1->setClipsToBounds(true);
        view()->addSubview(m_back1);
    }
    return m_back1;
}

std::shared_ptr<UIImageView> RZLoginController::backImageView2()
{
    if (!m_back2) {
        m_back2 = UIImageView::create(view()->bounds());
        m_back2->setContentMode(UIViewContentModeScaleAspectFill);
        m_back2->setClipsToBounds(true);
        view()->addSubview(m_back2);
    }
    return m_back2;
}

// --- Building -----------------------------------------------------------------------------------

void RZLoginController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    // Black shows through while the photographs cross: with both at alpha 0.5 they cover 1 - 0.5 *
    // 0.5 = 75 percent.
    view()->setBackgroundColor(UIColor::blackColor());
    addMySubViews();
    isLogined = true;
}

void RZLoginController::addMySubViews()
{
    std::weak_ptr<RZLoginController> weak = self<RZLoginController>();
    // Turns a member function into a button handler. The screen owns its buttons, so a handler
    // holding the screen strongly would form a cycle and neither would be freed.
    auto on = [weak](void (RZLoginController::*action)()) {
        return [weak, action](UIControl&) {
            if (auto me = weak.lock())
                (me.get()->*action)();
        };
    };
    const double s = S(), v = V();
    const double half = view()->bounds().size.width / 2;

    const int first = drawPhotographOtherThan(0);
    backImageView1()->setImage(UIImageCategory::imageWithName(photographName(first)));
    backImageView2()->setAlpha(0);
    imageIndex = drawPhotographOtherThan(first);
    backImageView2()->setImage(UIImageCategory::imageWithName(photographName(imageIndex)));

    loginBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    loginBtn->setFrame(CGRectMake(0, v * 413, s * 244, s * 40));
    UIViewCategory::setCenterX(*loginBtn, half);
    loginBtn->setBackgroundImage(UIImageCategory::imageWithName("weixinlogin_nor"), UIControlStateNormal);
    loginBtn->setBackgroundImage(UIImageCategory::imageWithName("weixinlogin_highlight"), UIControlStateHighlighted);
    loginBtn->setAccessibilityLabel(std::string("微信登录"));
    loginBtn->addAction(on(&RZLoginController::login), UIControlEventTouchUpInside);
    view()->addSubview(loginBtn);

    weiBoLoginBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    weiBoLoginBtn->setFrame(CGRectMake(0, CGRectGetMaxY(loginBtn->frame()) + 10, s * 244, s * 40));
    UIViewCategory::setCenterX(*weiBoLoginBtn, half);
    weiBoLoginBtn->setBackgroundImage(UIImage::imageNamed("weibologin_nor"), UIControlStateNormal);
    weiBoLoginBtn->setBackgroundImage(UIImage::imageNamed("weibologin_highlight"), UIControlStateHighlighted);
    weiBoLoginBtn->setAccessibilityLabel(std::string("微博登录"));
    weiBoLoginBtn->addAction(on(&RZLoginController::weiBoLogin), UIControlEventTouchUpInside);
    view()->addSubview(weiBoLoginBtn);

    orchidLoginBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    orchidLoginBtn->setBackgroundColor(UIColor::clearColor());
    orchidLoginBtn->setTitle(std::string("Folio账号登录"), UIControlStateNormal);
    orchidLoginBtn->setTitleColor(UIColor::colorWithRed(171 / 255.0, 171 / 255.0, 171 / 255.0, 0.8), UIControlStateHighlighted);
    orchidLoginBtn->titleLabel()->setFont(appFont(14));
    orchidLoginBtn->setImage(UIImage::imageNamed("folio login arrow"), UIControlStateNormal);
    orchidLoginBtn->addAction(on(&RZLoginController::orchidLogin), UIControlEventTouchUpInside);
    view()->addSubview(orchidLoginBtn);

    cancelBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    cancelBtn->setFrame(CGRectMake(0, 0, 50, 50));
    cancelBtn->setImage(UIImage::imageNamed("closed"), UIControlStateNormal);
    cancelBtn->setAccessibilityLabel(std::string("关闭"));
    cancelBtn->addAction(on(&RZLoginController::cancel), UIControlEventTouchUpInside);
    view()->addSubview(cancelBtn);

    titleView = UIImageView::create(CGRectMake(0, v * 159, s * 114, s * 68));
    UIViewCategory::setCenterX(*titleView, half);
    titleView->setImage(UIImage::imageNamed("login_logo"));
    view()->addSubview(titleView);

    descriptionView = UIImageView::create(CGRectMake(0, v * 241, s * 160, s * 18));
    UIViewCategory::setCenterX(*descriptionView, half);
    descriptionView->setImage(UIImage::imageNamed("slogen"));
    view()->addSubview(descriptionView);

    promBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    promBtn->setTitle(std::string("无法登录?"), UIControlStateNormal);
    promBtn->setTitleColor(UIColor::colorWithRed(171 / 255.0, 171 / 255.0, 171 / 255.0, 0.8), UIControlStateHighlighted);
    promBtn->titleLabel()->setFont(appFont(14));
    promBtn->addAction(on(&RZLoginController::cannotLogin), UIControlEventTouchUpInside);
    view()->addSubview(promBtn);

    // Gives the account and help buttons their first frames, as if WeChat were present;
    // viewWillAppear() then corrects the layout for the device.
    layoutButtons(true);
}

// Works from the top down, each frame derived from the one before, so the order of the steps
// counts. On a 320 by 568 screen with WeChat the three sign-in buttons start at 413, 463 and 513;
// without it Weibo starts at 413 and the account button at 468.
void RZLoginController::layoutButtons(bool withWeChat)
{
    const double s = S(), v = V();
    const double half = view()->bounds().size.width / 2;
    loginBtn->setHidden(!withWeChat);
    // Without WeChat the Weibo button takes its place and the rest moves up with it.
    weiBoLoginBtn->setFrame(CGRectMake(0, withWeChat ? CGRectGetMaxY(loginBtn->frame()) + 10 : v * 413, s * 244, s * 40));
    UIViewCategory::setCenterX(*weiBoLoginBtn, half);
    orchidLoginBtn->setFrame(CGRectMake(0, CGRectGetMaxY(weiBoLoginBtn->frame()) + (withWeChat ? 10 : 15), 244, s * 20));
    UIViewCategory::setCenterX(*orchidLoginBtn, half);
    const double width = orchidLoginBtn->frame().size.width;
    orchidLoginBtn->setImageEdgeInsets(UIEdgeInsetsMake(s * -1.75, width / 7 * 4.8, 0, 0));
    orchidLoginBtn->setTitleEdgeInsets(UIEdgeInsetsMake(s * -1.75, 0, 0, 0));
    // The layout is forced now because the next line reads the title label's width, which is not
    // up to date until the title and its font have been laid out.
    orchidLoginBtn->layoutIfNeeded();
    UIViewCategory::setX(*orchidLoginBtn, UIViewCategory::x(*weiBoLoginBtn) - orchidLoginBtn->titleLabel()->frame().size.width);
    promBtn->setFrame(CGRectMake(CGRectGetMaxX(weiBoLoginBtn->frame()) - s * 60, UIViewCategory::y(*orchidLoginBtn) - 1, s * 70, s * (withWeChat ? 25 : 20)));
}

// --- Appearance ---------------------------------------------------------------------------------

void RZLoginController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    UMAnalytics::beginLogPageView(kPageName);
    if (auto nav = navigationController())
        nav->setNavigationBarHidden(true, false);
    auto app = UIApplication::sharedApplication();
    if (app)
        app->setStatusBarHidden(true);
    setNeedsStatusBarAppearanceUpdate();

    // Asked at each appearance, so installing or removing WeChat takes effect when the screen next
    // appears. canOpenURL also answers no when the app's Info.plist does not list the scheme.
    layoutButtons(app && app->canOpenURL(NSURL::URLWithString("weixin://")));

    // Runs once for each loading of the view, so coming back from a pushed screen does not repeat
    // the fade-in.
    if (isLogined) {
        for (const auto& v : std::vector<std::shared_ptr<UIView>> { titleView, loginBtn, weiBoLoginBtn, orchidLoginBtn, promBtn })
            UIViewAnimation::fadein(*v);
        isLogined = false;
        // The slogan follows 0.2 seconds after the rest (NSEC_PER_SEC / 5) and is kept invisible
        // until then.
        descriptionView->setAlpha(0);
        std::weak_ptr<UIImageView> slogan = descriptionView;
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, NSEC_PER_SEC / 5), dispatch_get_main_queue(), [slogan] {
            if (auto v = slogan.lock())
                UIViewAnimation::fadein(*v);
        });
    }
}

void RZLoginController::viewDidAppear(bool animated)
{
    UIViewController::viewDidAppear(animated);
    haveBackImageAnimation = true;
    backImageAnimation();
}

void RZLoginController::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    // Only asks the slideshow to stop: the cycle under way plays on, for up to 12 seconds, and its
    // last completion then starts no other.
    haveBackImageAnimation = false;
    UMAnalytics::endLogPageView(kPageName);
}

// --- Slideshow ----------------------------------------------------------------------------------

void RZLoginController::backImageAnimation()
{
    // One chain at a time: shown again before its cycle ended, the running chain simply goes on.
    if (m_slideshowRunning)
        return;
    // A cycle is two animations of 6 seconds. First the lower view grows to 1.4 and fades out
    // while the upper shrinks from 1.4 to 1.2 and fades in; then the upper shrinks to 1 and fades
    // out while the lower, with a new photograph, grows from 1 to 1.2. The next cycle takes the
    // lower view up at 1.2, so its size does not jump while visible.
    m_slideshowRunning = true;
    imageIndex = drawPhotographOtherThan(imageIndex);
    auto one = backImageView1(), two = backImageView2();
    // The upper view is at alpha 0 here, both at the first start and after a full cycle, so its
    // picture and scale change unseen.
    two->setImage(UIImageCategory::imageWithName(photographName(imageIndex)));
    two->setTransform(CGAffineTransformMakeScale(1.4, 1.4));
    std::weak_ptr<RZLoginController> weak = self<RZLoginController>();
    UIView::animateWithDuration(kPhotographSeconds, 0, UIViewAnimationOptionOverrideInheritedDuration,
        [one, two] {
            one->setTransform(CGAffineTransformMakeScale(1.4, 1.4));
            one->setAlpha(0);
            two->setTransform(CGAffineTransformMakeScale(1.2, 1.2));
            two->setAlpha(1);
        },
        [weak](bool) {
            auto me = weak.lock();
            if (!me)
                return;
            me->imageIndex = me->drawPhotographOtherThan(me->imageIndex);
            auto one = me->backImageView1(), two = me->backImageView2();
            // The lower view has just faded out, so it can be reset without a visible jump.
            one->setTransform(CGAffineTransformIdentity);
            one->setImage(UIImageCategory::imageWithName(photographName(me->imageIndex)));
            UIView::animateWithDuration(kPhotographSeconds, 0, UIViewAnimationOptionOverrideInheritedDuration,
                [one, two] {
                    two->setTransform(CGAffineTransformIdentity);
                    two->setAlpha(0);
                    one->setTransform(CGAffineTransformMakeScale(1.2, 1.2));
                    one->setAlpha(1);
                },
                [weak](bool) {
                    auto me = weak.lock();
                    if (!me)
                        return;
                    // Must be cleared before the call below, which returns at once while it is
                    // set. If the screen is off, clearing it lets the next viewDidAppear() start a
                    // fresh cycle.
                    me->m_slideshowRunning = false;
                    if (me->haveBackImageAnimation)
                        me->backImageAnimation();
                });
        });
}

// --- Roads --------------------------------------------------------------------------------------

void RZLoginController::login()
{
    auto app = RZAppDelegate::shared();
    if (!app)
        return;
    std::weak_ptr<RZLoginController> weak = self<RZLoginController>();
    // The callbacks are in place before the request goes out, so an answer cannot find them unset.
    app->setOnrespBlock([weak](bool rename, bool isNew) {
        if (auto me = weak.lock())
            me->socialSignInFinished(rename, isNew);
    });
    app->setErrorBlcok([] {
        RZHUDToast::hideHUD();
        RZHUDToast::showError(std::string("登录出错,请重新登录!"));
    });
    app->sendAuthRequest();
}

void RZLoginController::weiBoLogin()
{
    if (!WeiboSDK::isWeiboAppInstalled()) {
        setupWebView();
        return;
    }
    auto app = RZAppDelegate::shared();
    if (!app)
        return;
    auto request = WBAuthorizeRequest::request();
    request->redirectURI = RZAppKeys::weiboRedirectURI();
    request->scope = "all";
    std::weak_ptr<RZLoginController> weak = self<RZLoginController>();
    app->setOnrespBlock([weak](bool rename, bool isNew) {
        if (auto me = weak.lock())
            me->socialSignInFinished(rename, isNew);
    });
    app->sendWeiBoRequest(request);
}

void RZLoginController::socialSignInFinished(bool usernameModificationRequired, bool isNewUser)
{
    RZHUDToast::hideHUD();
    // Either flag is enough. The callback is not run here and the stack stays, as dismissing it
    // would take away the completion screen just pushed.
    if (isNewUser || usernameModificationRequired) {
        // Signed in, but the profile is not complete (or the name must change): the completion
        // screen carries the success callback on.
        auto next = RZSettingUserInfoController::create();
        next->setType(1);
        next->setSucessBlock(sucessBlock);
        if (auto nav = navigationController())
            nav->pushViewController(next, true);
        return;
    }
    // The callback runs before the stack is dismissed, while on the account road it is passed as
    // the completion of the dismissal. It must therefore not count on this screen being gone
    // already.
    if (sucessBlock)
        sucessBlock();
    dismissStack(false, {});
    NSObjectTranstion::topTranstionFade();
}

void RZLoginController::orchidLogin()
{
    auto account = RZOrchidLoginController::create();
    std::weak_ptr<RZLoginController> weak = self<RZLoginController>();
    account->setBlock([weak] {
        auto me = weak.lock();
        if (!me)
            return;
        me->dismissStack(false, me->sucessBlock);
        NSObjectTranstion::topTranstionFade();
    });
    if (auto nav = navigationController())
        nav->pushViewController(account, true);
}

void RZLoginController::cannotLogin()
{
    auto help = RZHotWorkPreViewController::create();
    help->setUrl(RZServiceConfig::helpHost() + "/qa/index.html#aboutlogin");
    if (auto nav = navigationController())
        nav->pushViewController(help, true);
}

void RZLoginController::cancel()
{
    dismissStack(false, {});
    NSObjectTranstion::topTranstionFade();
}

// Dismissing through the navigation controller takes the pushed screens along. Without one the
// screen dismisses itself with the same completion.
void RZLoginController::dismissStack(bool animated, std::function<void()> completion)
{
    auto nav = navigationController();
    if (nav)
        nav->dismissViewControllerAnimated(animated, std::move(completion));
    else
        dismissViewControllerAnimated(animated, std::move(completion));
}

// --- The in-app Weibo page ----------------------------------------------------------------------

void RZLoginController::setupWebView() { openWeiboPage(self<RZLoginController>(), view(), RZWeiboSignInPage::Style::Inset); }

void RZLoginController::loadDataFor(const std::shared_ptr<UIWebView>& web) { loadWeiboPage(web); }

void RZLoginController::addaccesscode(const std::string& code) { exchangeWeiboCode(code); }

void RZLoginController::weiboSignedIn(const Json& answer)
{
    std::weak_ptr<RZLoginController> weak = self<RZLoginController>();
    // The answer is captured by value, since the reference passed in need not live until the page
    // has closed and this block runs.
    closeWebView([weak, answer] {
        if (auto me = weak.lock())
            me->weiBoLoginWith(answer);
    });
}

void RZLoginController::closeWebView(std::function<void()> then) { closeWeiboPage(self<RZLoginController>(), std::move(then), true); }

void RZLoginController::cancelWeibo() { closeWebView({}); }

void RZLoginController::weiBoLoginWith(const Json& answer)
{
    auto app = RZAppDelegate::shared();
    // The next request needs both values, so a missing token or a missing or empty uid ends the
    // sign-in here, before a callback is registered. The uid is looked up only once the answer
    // proves to be an object with that key.
    const auto token = JSON::string(answer, "access_token");
    // Weibo writes the uid as text; a number is taken as well.
    const std::string uid = answer.is_object() && answer.contains("uid") ? JSON::text(answer["uid"]).value_or("") : "";
    if (!app || !token || uid.empty()) {
        RZHUDToast::showError(std::string("登录失败"));
        return;
    }
    std::weak_ptr<RZLoginController> weak = self<RZLoginController>();
    app->setOnrespBlock([weak](bool rename, bool isNew) {
        if (auto me = weak.lock())
            me->socialSignInFinished(rename, isNew);
    });
    RZHUDToast::showMessage(std::string("登录中..."));
    // The Weibo user, the service sign-in and the summary: the same chain as the Weibo app's.
    app->weiboUser(*token, uid);
}
