#pragma once
// The application object: its delegate and life-cycle states, the windows, opening URLs through a
// registry of installed handlers (filled by the SDK stand-ins and tests; every call is recorded),
// the icon badge, the network activity indicator, the status bar, and push and local
// notifications. The host drives launch, activation, backgrounding, opened URLs and arriving
// notifications through the host-side calls at the end.
#include <UIKit/UIResponder.h>

#include <Foundation/Json.h>
#include <Foundation/NSURL.h>
#include <Foundation/NSError.h>
#include <UIKit/UIKitDefines.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIApplication;
class UILocalNotification;
class UIViewController;
class UIWindow;

enum UIApplicationState { UIApplicationStateActive, UIApplicationStateInactive, UIApplicationStateBackground };
enum UIBackgroundFetchResult { UIBackgroundFetchResultNewData, UIBackgroundFetchResultNoData, UIBackgroundFetchResultFailed };

enum UIUserNotificationType : unsigned {
    UIUserNotificationTypeNone = 0,
    UIUserNotificationTypeBadge = 1 << 0,
    UIUserNotificationTypeSound = 1 << 1,
    UIUserNotificationTypeAlert = 1 << 2,
};
using UIRemoteNotificationType = unsigned;

enum UIStatusBarAnimation { UIStatusBarAnimationNone, UIStatusBarAnimationFade, UIStatusBarAnimationSlide };

// Launch option keys.
extern const std::string UIApplicationLaunchOptionsRemoteNotificationKey;
extern const std::string UIApplicationLaunchOptionsURLKey;
extern const std::string UIApplicationLaunchOptionsSourceApplicationKey;

class UIApplicationDelegate {
public:
    virtual ~UIApplicationDelegate() = default;
    virtual bool didFinishLaunchingWithOptions(UIApplication&, const Json& /*launchOptions*/) { return true; }
    virtual void applicationDidBecomeActive(UIApplication&) {}
    virtual void applicationWillResignActive(UIApplication&) {}
    virtual void applicationDidEnterBackground(UIApplication&) {}
    virtual void applicationWillEnterForeground(UIApplication&) {}
    virtual void applicationWillTerminate(UIApplication&) {}
    virtual void applicationDidReceiveMemoryWarning(UIApplication&) {}
    // An opened URL; returns whether it was handled. The default asks handleOpenURL.
    virtual bool openURL(UIApplication& app, const std::shared_ptr<NSURL>& url, const std::optional<std::string>& /*sourceApplication*/, const Json& /*annotation*/) { return handleOpenURL(app, url); }
    virtual bool handleOpenURL(UIApplication&, const std::shared_ptr<NSURL>&) { return false; }
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(UIApplication&, const std::string& /*deviceToken*/) {}
    virtual void didFailToRegisterForRemoteNotificationsWithError(UIApplication&, const NSError&) {}
    virtual void didRegisterUserNotificationSettings(UIApplication&, unsigned /*types*/) {}
    // With a completion handler the delegate must call once.
    virtual void didReceiveRemoteNotification(UIApplication&, const Json& /*userInfo*/, std::function<void(UIBackgroundFetchResult)> completionHandler)
    {
        if (completionHandler)
            completionHandler(UIBackgroundFetchResultNoData);
    }
    virtual void didReceiveLocalNotification(UIApplication&, const std::shared_ptr<UILocalNotification>&) {}

    // The app's main window (the delegate's window property).
    std::shared_ptr<UIWindow> window;
};

class UIApplication : public UIResponder {
public:
    static std::shared_ptr<UIApplication> sharedApplication();
    // A fresh application object (between tests).
    static void reset();

    std::shared_ptr<UIApplicationDelegate> delegate() const { return m_delegate; }
    void setDelegate(const std::shared_ptr<UIApplicationDelegate>& d) { m_delegate = d; }
    UIApplicationState applicationState() const { return m_state; }

    std::shared_ptr<UIWindow> keyWindow() const;
    std::vector<std::shared_ptr<UIWindow>> windows() const;

    // --- URLs ---
    // Opens through the installed handler of the URL's scheme; false when none is installed (the
    // attempt is recorded all the same).
    bool openURL(const std::shared_ptr<NSURL>& url);
    bool canOpenURL(const std::shared_ptr<NSURL>& url) const;
    using URLHandler = std::function<bool(const std::shared_ptr<NSURL>&)>;
    // Installs an app for `scheme` ("weixin", "http", ...); the handler may be empty (open succeeds).
    void registerURLScheme(const std::string& scheme, URLHandler handler = {});
    void unregisterURLScheme(const std::string& scheme);
    // Every URL passed to openURL, in order.
    const std::vector<std::string>& openedURLs() const { return m_openedURLs; }
    void clearOpenedURLs() { m_openedURLs.clear(); }

    // --- Badge, indicator, idle timer ---
    long applicationIconBadgeNumber() const { return m_badge; }
    void setApplicationIconBadgeNumber(long n) { m_badge = n; }
    bool isNetworkActivityIndicatorVisible() const { return m_networkIndicator; }
    void setNetworkActivityIndicatorVisible(bool v) { m_networkIndicator = v; }
    bool idleTimerDisabled = false;

    // --- Status bar ---
    // What the bar shows now (the screen keeps it; hosts draw it): with controller-based appearance
    // the front screen's preferences, which default to the application-wide values below.
    bool isStatusBarHidden() const;
    UIStatusBarStyle statusBarStyle() const;
    CGRect statusBarFrame() const;
    // The application-wide values. A screen that names no preference of its own shows these.
    void setStatusBarHidden(bool hidden, UIStatusBarAnimation animation = UIStatusBarAnimationNone);
    void setStatusBarStyle(UIStatusBarStyle style, bool animated = false);
    bool applicationStatusBarHidden() const { return m_statusBarHidden; }
    UIStatusBarStyle applicationStatusBarStyle() const { return m_statusBarStyle; }
    // Controllers decide the status bar (the platform's default); off: only the calls above do.
    bool viewControllerBasedStatusBarAppearance = true;
    // Reads the front screen's preferences (hidden, style) into the status bar. Hosts call it before
    // every frame, so a push, a pop or a tab change shows on the next frame.
    void updateStatusBarAppearance();
    // The screen at the front of the key window: the root's front presented screen, down through
    // navigation stacks and tabs.
    std::shared_ptr<UIViewController> frontViewController() const;

    // --- Push notifications ---
    void registerUserNotificationSettings(unsigned types);
    unsigned currentUserNotificationTypes() const { return m_registeredTypes & m_allowedTypes; }
    // The older call: registers and asks for a device token at once.
    void registerForRemoteNotificationTypes(unsigned types);
    void registerForRemoteNotifications();
    void unregisterForRemoteNotifications();
    bool isRegisteredForRemoteNotifications() const { return m_registeredForRemote; }
    UIRemoteNotificationType enabledRemoteNotificationTypes() const { return m_registeredForRemote ? currentUserNotificationTypes() : 0; }

    // --- Local notifications ---
    void scheduleLocalNotification(const std::shared_ptr<UILocalNotification>& n);
    void presentLocalNotificationNow(const std::shared_ptr<UILocalNotification>& n);
    void cancelLocalNotification(const std::shared_ptr<UILocalNotification>& n);
    void cancelAllLocalNotifications();
    const std::vector<std::shared_ptr<UILocalNotification>>& scheduledLocalNotifications() const { return m_scheduled; }

    // --- The host's side ---
    struct PushConfiguration {
        // The token handed out on registration; nullopt makes registration fail.
        std::optional<std::string> deviceToken = std::string("0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0");
        // What the user allows in the system settings.
        unsigned allowedTypes = UIUserNotificationTypeBadge | UIUserNotificationTypeSound | UIUserNotificationTypeAlert;
    };
    PushConfiguration pushConfiguration;
    // Launches: the delegate hears did-finish-launching with the options, then becomes active.
    bool hostLaunch(const std::shared_ptr<UIApplicationDelegate>& delegate, const Json& launchOptions = Json::object());
    void hostBecomeActive();
    void hostResignActive();
    // Resigns active first when needed.
    void hostEnterBackground();
    // Back to the foreground and active.
    void hostEnterForeground();
    void hostTerminate();
    // Another app opens `url` in this one.
    bool hostOpenURL(const std::shared_ptr<NSURL>& url, const std::optional<std::string>& sourceApplication = std::nullopt, const Json& annotation = nullptr);
    // A push arrives (while running). The completion handler's answer is returned through `done`.
    void hostReceiveRemoteNotification(const Json& userInfo, std::function<void(UIBackgroundFetchResult)> done = {});
    // Local notifications due by now are delivered (while active).
    void hostDeliverDueLocalNotifications();

protected:
    UIApplication();

private:
    std::shared_ptr<UIApplicationDelegate> m_delegate;
    UIApplicationState m_state = UIApplicationStateInactive;
    std::map<std::string, URLHandler> m_handlers;
    std::vector<std::string> m_openedURLs;
    long m_badge = 0;
    bool m_networkIndicator = false;
    unsigned m_registeredTypes = 0;
    unsigned m_allowedTypes = 0;
    bool m_registeredForRemote = false;
    std::vector<std::shared_ptr<UILocalNotification>> m_scheduled;
    bool m_statusBarHidden = false;
    UIStatusBarStyle m_statusBarStyle = UIStatusBarStyleDefault;
};
