#pragma once
// Screen switching at the top of the app: the root screen rule at launch (sign-in expiry, the
// first-launch onboarding, else the tab bar in a navigation stack), the sign-in expiry alert and
// the sign-out it leads to, the way to the messages screen, and the alerts of the start call and
// the online configuration (forced update, server message box). Class-level calls, main thread.
#include <Foundation/Json.h>

#include <memory>

class UIAlertView;
class UIViewController;
class UIWindow;

class RZChangeVCsTool {
public:
    // The root screen rule: the sign-in expiry step, then onboarding on the first launch ("NewFeature"
    // missing: it is set now and a new RZNewfeatureController becomes the key window's root),
    // otherwise a new RZNavigationController around a new RZTabBarController.
    static void changeViewController();
    // The app's own window (the delegate's), whichever window is key: an alert's window takes the
    // key while it shows. Falls back to the key window when the delegate has none.
    static std::shared_ptr<UIWindow> appWindow();
    // The root every later launch gets (and the onboarding's start button builds).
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
    // The sign-out steps that follow: now the files and per-user lists, the process-wide record, the
    // Home tab's feed, the stacks back to their roots and the Home tab selected.
    static void signOutLocally();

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
