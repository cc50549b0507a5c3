/*
 * Decides which screen fills the app's window and carries out the end of a sign-in on the device.
 * Screens are reached through the callbacks in screens(), and service events arrive through the
 * hooks that installNetworkHooks sets. An ended sign-in runs timeOutOrlogout, then signOutLocally,
 * then forgetSignIn; at launch changeViewController can reach forgetSignIn through the expiry
 * step. Two static records remember that the expiry or the update alert is up, so repeated events
 * do not stack alerts.
 */
#include <Main/Tools/RZChangeVCsTool.h>

#include <Foundation/Device.h>
#include <Foundation/Dispatch.h>
#include <Foundation/Log.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSDate.h>
#include <Foundation/NSURL.h>
#include <Foundation/NSUserDefaults.h>
#include <Main/Other/RZAlert.h>
#include <Main/Other/RZHUDToast.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <SDK/Umeng/UMPush.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIViewController.h>
#include <UIKit/UIWindow.h>

#include <cctype>
#include <vector>

namespace {

// The alert the tool keeps while it shows (the view itself where the platform gives one).
struct Kept {
    // Tested in place of `view`, so the one-at-a-time rule holds even when showing the alert hands
    // back no view.
    bool showing = false;
    std::shared_ptr<UIAlertView> view;
    void reset() { showing = false; view.reset(); }
    explicit operator bool() const { return showing; }
};

Kept& keptExpiryAlert()
{
    static Kept kept;
    return kept;
}

Kept& keptUpdateAlert()
{
    static Kept kept;
    return kept;
}

void openAddress(const std::string& address)
{
    if (auto url = NSURL::URLWithString(address))
        if (auto app = UIApplication::sharedApplication())
            app->openURL(url);
}

} // namespace

bool RZChangeVCsTool::signInExpiryStep()
{
    auto defaults = NSUserDefaults::standardUserDefaults();
    auto stamp = defaults->dateForKey("oldLoginDate");
    if (!stamp) {
        defaults->setDate(NSDate::date(), "oldLoginDate");
        return false;
    }
    // With signInLifetime at 604700, a stamp 604699 seconds old keeps the sign-in and one exactly
    // 604700 seconds old ends it.
    if (NSDate::date().timeIntervalSinceDate(*stamp) < signInLifetime)
        return false;
    forgetSignIn();
    return true;
}

// The order matters: the token is needed for removeAlias and the stored user selects the database
// to empty, so removeSignIn, which deletes the record behind both, has to come last.
void RZChangeVCsTool::forgetSignIn()
{
    RZUserInfoModel::shareUserinfoModel(); // the per-user database of the stored user is the one to empty
    // The next user of this device must not get this user's pushes nor see the notices dot.
    if (auto record = RZUserInfoModel::takeUserToken(); record && record->isSignedIn())
        UMPush::removeAlias(*record->usr_token, "WEIXIN");
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(Json("0"), "haveNewsystemMessage");
    // Signing out goes on when the lists cannot be emptied: they are the ended user's own file,
    // and the next sign-in of that user replaces them.
    if (!RZSqliteTool::deleteDataForLogout())
        Log::warning("work lists not emptied at sign-out: " + RZSqliteTool::lastError());
    // The sign-in file, the Weibo token file, the process-wide record and the pages' "_token" cookie.
    RZUserInfoModel::removeSignIn();
}

RZMainScreens& RZChangeVCsTool::screens()
{
    static RZMainScreens screens;
    return screens;
}

namespace {

std::shared_ptr<RZMainTabs> currentTabs()
{
    auto& screens = RZChangeVCsTool::screens();
    return screens.currentTabs ? screens.currentTabs() : nullptr;
}

} // namespace

std::shared_ptr<UIViewController> RZChangeVCsTool::mainRootController()
{
    auto& screens = RZChangeVCsTool::screens();
    return screens.mainRoot ? screens.mainRoot() : nullptr;
}

void RZChangeVCsTool::changeViewController()
{
    // Runs before the window check, so an overdue sign-in is dropped even when no screen can be
    // set; the result is not needed because the same root rule follows either way.
    signInExpiryStep();
    auto window = appWindow();
    if (!window || !screens().mainRoot || !screens().onboarding)
        return;
    auto defaults = NSUserDefaults::standardUserDefaults();
    if (!defaults->objectForKey("NewFeature")) {
        // Stored before onboarding is shown, so quitting halfway does not bring it up again at the
        // next launch.
        defaults->setDate(NSDate::date(), "NewFeature");
        // The onboarding's start button builds the same root the later launches get.
        window->setRootViewController(screens().onboarding([] {
            if (auto w = appWindow())
                w->setRootViewController(mainRootController());
        }));
        return;
    }
    window->setRootViewController(mainRootController());
}

void RZChangeVCsTool::timeOutOrlogout()
{
    auto& kept = keptExpiryAlert();
    // Several calls can answer 302 or 401 at about the same time; the record stays set through the
    // dismissal and the half-second delay, so they share one alert.
    if (kept)
        return;
    kept.showing = true;
    kept.view = RZAlert::show(std::string("提示"), std::string("您的账号在另一个地方登录或者登录过期"), std::string("我知道了"), {}, 10, [](long) {
        // As the settings sign-out: half a second later the user is signed out and sign-in comes up.
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, NSEC_PER_SEC / 2), dispatch_get_main_queue(), [] {
            signOutLocally();
            if (auto tabs = currentTabs())
                tabs->presentSignInThenProfile();
            // Let the alert go, so a later expiry in this process shows it again.
            keptExpiryAlert().reset();
        });
    });
}

bool RZChangeVCsTool::isShowingExpiryAlert() { return bool(keptExpiryAlert()); }

void RZChangeVCsTool::signOutLocally()
{
    forgetSignIn();
    if (auto tabs = currentTabs())
        tabs->returnHomeSignedOut();
}

std::shared_ptr<UIWindow> RZChangeVCsTool::appWindow()
{
    if (auto app = UIApplication::sharedApplication())
        if (auto d = app->delegate(); d && d->window)
            return d->window;
    return UIWindow::keyWindow();
}

void RZChangeVCsTool::gotoMessageVc()
{
    if (auto tabs = currentTabs())
        tabs->showMessages();
}

bool RZChangeVCsTool::isOpenNotification()
{
    auto app = UIApplication::sharedApplication();
    if (!app)
        return false;
    // From iOS 8 the per-type query below no longer serves, so the registration state is asked for
    // instead.
    if (Device::systemVersionNumber() >= 8.0)
        return app->isRegisteredForRemoteNotifications();
    const unsigned all = UIUserNotificationTypeBadge | UIUserNotificationTypeSound | UIUserNotificationTypeAlert;
    return (app->enabledRemoteNotificationTypes() & all) == all;
}

void RZChangeVCsTool::showForcedUpdate(const Json& update)
{
    const std::string version = JSON::stringOr(update, "Version");
    // An update without "Version" is ignored, and so is one that the running version already
    // meets.
    if (version.empty() || !isVersionOlder(NSBundle::mainBundle()->shortVersion(), version))
        return;
    if (keptUpdateAlert())
        return;
    const std::string message = JSON::stringOr(update, "Message", "当前版本已停止使用,请更新到最新版本");
    const std::string address = JSON::stringOr(update, "Url");
    keptUpdateAlert().showing = true;
    // `update` is captured by value because the tap comes after this call has returned, when the
    // caller's Json may be gone.
    keptUpdateAlert().view = RZAlert::show(std::string("发现新版本"), message, std::nullopt, { "立即更新" }, 10000, [update, address](long) {
        // Must come before the call to showForcedUpdate below: with the record still set, that
        // call would return at once and the alert would not come back.
        keptUpdateAlert().reset();
        if (!address.empty())
            openAddress(address);
        // The old version stays closed: the alert comes back.
        showForcedUpdate(update);
    });
}

void RZChangeVCsTool::showServerMessage(const Json& box)
{
    if (!box.is_object())
        return;
    const std::string message = JSON::stringOr(box, "Message");
    const std::string title = JSON::stringOr(box, "Title", "提示");
    // The default title does not count here: a box with neither a message nor a "Title" of its own
    // is dropped.
    if (message.empty() && !JSON::string(box, "Title"))
        return;
    const std::string address = JSON::stringOr(box, "Url");
    std::vector<std::string> others;
    if (!address.empty())
        others.push_back(JSON::stringOr(box, "LinkButton", "查看"));
    RZAlert::show(title, message, JSON::stringOr(box, "Button", "我知道了"), others, 10001, [address](long index) {
        if (index == 1 && !address.empty())
            openAddress(address);
    });
}

void RZChangeVCsTool::installNetworkHooks()
{
    auto& hooks = RZNetWorkTool::hooks();
    hooks.signInEnded = [] { timeOutOrlogout(); };
    hooks.serverMessageBox = [](const Json& box) { showServerMessage(box); };
    hooks.forcedUpdate = [](const Json& update) { showForcedUpdate(update); };
    hooks.registerPushAlias = [](const std::string& token) { UMPush::addAlias(token, "WEIXIN"); };
    hooks.signInTransportFailed = [] {
        RZHUDToast::hideHUD();
        RZHUDToast::showError(std::string("出错啦"));
    };
}

bool RZChangeVCsTool::isVersionOlder(const std::string& a, const std::string& b)
{
    auto parts = [](const std::string& v) {
        std::vector<long> out;
        // -1 means no digit seen since the last dot. "2..1" therefore reads as 2, 0, 1, while a
        // trailing dot as in "2." adds no extra part.
        long cur = -1;
        for (char ch : v) {
            if (std::isdigit(static_cast<unsigned char>(ch))) {
                cur = (cur < 0 ? 0 : cur) * 10 + (ch - '0');
                if (cur > 1000000000)
                    cur = 1000000000;
            } else if (ch == '.') {
                out.push_back(cur < 0 ? 0 : cur);
                cur = -1;
            } else {
                break; // "2.3.0-beta": the numbers before the suffix decide
            }
        }
        if (cur >= 0)
            out.push_back(cur);
        return out;
    };
    auto pa = parts(a), pb = parts(b);
    // No leading number at all, as in "beta", leaves the list empty; nothing counts as older than
    // such a text, so it cannot force an update.
    if (pb.empty())
        return false;
    // Equal lengths make "2.3" and "2.3.0" the same; unpadded, the shorter list would compare as
    // less. With "2.3.0" and "2.10" the lists are 2, 3, 0 and 2, 10, 0, and 3 < 10 makes the first
    // older.
    size_t n = std::max(pa.size(), pb.size());
    pa.resize(n, 0);
    pb.resize(n, 0);
    return pa < pb;
}
