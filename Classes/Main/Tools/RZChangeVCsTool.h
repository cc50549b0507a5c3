#pragma once
// Screen switching at the top of the app: the root screen rule at launch (sign-in expiry, the
// first-launch onboarding, else the tab bar in a navigation stack), the sign-in expiry alert and
// the sign-out it leads to, the way to the messages screen, and the alerts of the start call and
// the online configuration (forced update, server message box). Class-level calls, main thread.
#include <Foundation/Json.h>

#include <functional>
#include <memory>

class UIAlertView;
class UIViewController;
class UIWindow;

// What the tool asks of the main tab bar, the one screen it steers. The tab bar implements it, so
// the tool reaches the screens through this and includes no controller.
class RZMainTabs {
public:
    // The sign-out's last steps: Home's feed emptied, every stack back at its root, Home selected.
    virtual void returnHomeSignedOut() = 0;
    // The sign-in screen presented; once signed in, the Profile tab is selected.
    virtual void presentSignInThenProfile() = 0;
    // The Profile tab selected and a new messages screen pushed on its stack.
    virtual void showMessages() = 0;

protected:
    ~RZMainTabs() = default;
};

// The screens the root screen rule puts in the window, and the tab bar now shown. The app's delegate
// fills these in at launch; until then the tool changes no screen.
struct RZMainScreens {
    // The root every launch after the first gets (and the onboarding's start button builds).
    std::function<std::shared_ptr<UIViewController>()> mainRoot;
    // The first launch's onboarding; its start button runs `start`.
    std::function<std::shared_ptr<UIViewController>(std::function<void()> start)> onboarding;
    // The tab bar of the app window's root stack, or nullptr.
    std::function<std::shared_ptr<RZMainTabs>()> currentTabs;
};

class RZChangeVCsTool {
public:
    static RZMainScreens& screens();

    // The root screen rule: the sign-in expiry step, then onboarding on the first launch ("NewFeature"
    // missing: it is set now and a new onboarding screen becomes the app window's root), otherwise
    // the main root.
    static void changeViewController();
    // The app's own window (the delegate's), whichever window is key: an alert's window takes the
    // key while it shows. Falls back to the key window when the delegate has none.
    static std::shared_ptr<UIWindow> appWindow();
    // The root every later launch gets (screens().mainRoot), or nullptr before the screens are known.
    static std::shared_ptr<UIViewController> mainRootController();

    // The expiry step alone: when the user default "oldLoginDate" holds a date at least
    // signInLifetime seconds old, the sign-in files are deleted, the per-user lists emptied and the
    // process-wide record reset (returns true); when the key is missing (or holds no date) it is set
    // to now.
    static bool signInExpiryStep();
    static constexpr double signInLifetime = 604700; // seven days less 100 s

    // The sign-in expiry alert ("提示" / "您的账号在另一个地方登录或者登录过期" / "我知道了", tag 10). Shown once
    // at a time; dismissing it signs the user out and presents sign-in, and lets the alert go so a
    // later expiry shows it again.
    static void timeOutOrlogout();
    // Whether the tool keeps an expiry alert now.
    static bool isShowingExpiryAlert();
    // The sign-out steps that follow: now forgetSignIn, then the Home tab's feed, the stacks back to
    // their roots and the Home tab selected.
    static void signOutLocally();
    // What a sign-out and the sign-in expiry forget on the device: the push alias of the user's
    // token (type "WEIXIN"), the notices dot ("haveNewsystemMessage" "0"), the per-user lists, the
    // sign-in and Weibo token files, the process-wide record and the "_token" cookie.
    static void forgetSignIn();

    // Selects the Profile tab and opens the messages screen from the own profile page.
    static void gotoMessageVc();
    // Whether remote notifications are allowed.
    static bool isOpenNotification();

    // A forced update (tag 10000): from the start call ({"Version", "Message", "Url"}) or the online
    // configuration. Shown when the running version is older than "Version"; its only button opens
    // "Url" and the alert comes back, so the old version cannot be used.
    static void showForcedUpdate(const Json& update);
    // A server message box (tag 10001): {"Title", "Message", "Button", "Url"}; "Url" (optional) is
    // opened by the second button.
    static void showServerMessage(const Json& box);
    // True when version text `a` is older than `b` ("2.3.0" < "2.10").
    static bool isVersionOlder(const std::string& a, const std::string& b);

    // Plugs the alerts and the sign-in end into the data layer's hooks.
    static void installNetworkHooks();
};
