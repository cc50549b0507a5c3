/*
 * Keeps the state of the one application object and plays the system's part towards its delegate.
 * The host calls move it between inactive, active and background; each change sets the state
 * first, then calls the delegate, then posts the notification. URL handlers and registration
 * answers are posted to the main run loop, so they arrive after the requesting call has returned.
 * Status bar values are stored here but shown by the screen, where the front controller's
 * preferences may replace them.
 */
#include <UIKit/UIApplication.h>

#include <Foundation/Clock.h>
#include <Foundation/NSNotificationCenter.h>
#include <Foundation/RunLoop.h>
#include <UIKit/UILocalNotification.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIViewController.h>
#include <UIKit/UIWindow.h>

#include <algorithm>
#include <cctype>

const std::string UIApplicationLaunchOptionsRemoteNotificationKey = "UIApplicationLaunchOptionsRemoteNotificationKey";
const std::string UIApplicationLaunchOptionsURLKey = "UIApplicationLaunchOptionsURLKey";
const std::string UIApplicationLaunchOptionsSourceApplicationKey = "UIApplicationLaunchOptionsSourceApplicationKey";

namespace {

// A static inside a function is built on first use, so the object can be asked for during start-up
// without depending on the order in which files are initialised.
std::shared_ptr<UIApplication>& shared()
{
    static std::shared_ptr<UIApplication> app;
    return app;
}

std::string lower(std::string s)
{
    // The cast matters: std::tolower is undefined for negative values, which a plain char can hold
    // for non-ASCII bytes.
    for (auto& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void post(const std::string& name)
{
    NSNotificationCenter::defaultCenter()->postNotificationName(name, UIApplication::sharedApplication());
}

} // namespace

std::shared_ptr<UIApplication> UIApplication::sharedApplication()
{
    if (!shared())
        shared() = makeObject<UIApplication>();
    return shared();
}

void UIApplication::reset()
{
    // Drops only this reference. Callbacks already queued hold their own and still run against the
    // old object; the next sharedApplication() makes a new one.
    shared().reset();
}

// These schemes get empty handlers: opening them succeeds and runs nothing.
UIApplication::UIApplication()
{
    // What a handset has installed: the browser, the store, mail, phone and messages.
    for (const char* scheme : { "http", "https", "itms-apps", "itms", "itms-services", "mailto", "tel", "sms" })
        m_handlers[scheme] = {};
}

std::shared_ptr<UIWindow> UIApplication::keyWindow() const
{
    return UIWindow::keyWindow();
}

std::vector<std::shared_ptr<UIWindow>> UIApplication::windows() const
{
    return UIWindow::visibleWindows();
}

bool UIApplication::canOpenURL(const std::shared_ptr<NSURL>& url) const
{
    return url && !url->scheme().empty() && m_handlers.count(lower(url->scheme())) > 0;
}

bool UIApplication::openURL(const std::shared_ptr<NSURL>& url)
{
    if (!url)
        return false;
    // Recorded before the lookup so that failed attempts are listed too.
    m_openedURLs.push_back(url->absoluteString());
    auto it = m_handlers.find(lower(url->scheme()));
    if (it == m_handlers.end())
        return false;
    if (!it->second)
        return true;
    // The other app runs its handler after this call returns, as a switch of apps does.
    auto handler = it->second;
    // The handler is copied into the task, so it still runs if the scheme is unregistered
    // meanwhile. Its own result is ignored; the caller has already been told true.
    RunLoop::main().post([handler, url] { handler(url); });
    return true;
}

void UIApplication::registerURLScheme(const std::string& scheme, URLHandler handler)
{
    // Schemes are stored in lower case and looked up the same way, so "HTTP" and "http" are one
    // entry. Registering again replaces the earlier handler.
    m_handlers[lower(scheme)] = std::move(handler);
}

void UIApplication::unregisterURLScheme(const std::string& scheme)
{
    m_handlers.erase(lower(scheme));
}

bool UIApplication::isStatusBarHidden() const
{
    return UIScreen::mainScreen()->isStatusBarHidden();
}

void UIApplication::setStatusBarHidden(bool hidden, UIStatusBarAnimation)
{
    m_statusBarHidden = hidden;
    UIScreen::mainScreen()->setStatusBarHidden(hidden);
    // Must come after the screen is set: with controller-based appearance the front controller has
    // the last word, and without a front controller the value just set stays.
    updateStatusBarAppearance();
}

UIStatusBarStyle UIApplication::statusBarStyle() const
{
    return UIScreen::mainScreen()->statusBarStyle();
}

void UIApplication::setStatusBarStyle(UIStatusBarStyle style, bool)
{
    m_statusBarStyle = style;
    UIScreen::mainScreen()->setStatusBarStyle(style);
    updateStatusBarAppearance();
}

CGRect UIApplication::statusBarFrame() const
{
    return UIScreen::mainScreen()->statusBarFrame();
}

std::shared_ptr<UIViewController> UIApplication::frontViewController() const
{
    auto window = keyWindow();
    if (!window)
        return nullptr;
    // A missing root, or one that is not a view controller, leaves no front screen, and the status
    // bar is then left as it is.
    auto root = std::dynamic_pointer_cast<UIViewController>(window->rootViewController());
    if (!root)
        return nullptr;
    return root->frontPresentedViewController();
}

void UIApplication::updateStatusBarAppearance()
{
    if (!viewControllerBasedStatusBarAppearance)
        return;
    auto front = frontViewController();
    if (!front)
        return;
    auto hiddenSource = front;
    // Containers hand the decision down to a child, and the last one in the chain decides. The
    // limit of 32 ends the walk if controllers point at each other in a circle. Style is followed
    // separately below, as a container may name a different child for it.
    for (int i = 0; i < 32; ++i) {
        auto child = hiddenSource->childViewControllerForStatusBarHidden();
        if (!child || child == hiddenSource)
            break;
        hiddenSource = child;
    }
    auto styleSource = front;
    for (int i = 0; i < 32; ++i) {
        auto child = styleSource->childViewControllerForStatusBarStyle();
        if (!child || child == styleSource)
            break;
        styleSource = child;
    }
    UIScreen::mainScreen()->setStatusBarHidden(hiddenSource->prefersStatusBarHidden());
    UIScreen::mainScreen()->setStatusBarStyle(styleSource->preferredStatusBarStyle());
}

void UIApplication::registerUserNotificationSettings(unsigned types)
{
    m_registeredTypes = types;
    // The user's permission is copied at registration, so a later change to pushConfiguration
    // counts only after registering again.
    m_allowedTypes = pushConfiguration.allowedTypes;
    auto app = self<UIApplication>();
    // The delegate hears only what was both asked for and allowed: asking for badge, sound and
    // alert (7) with badge and alert allowed (5) reports 5. Holding app strongly keeps it alive
    // until this runs.
    RunLoop::main().post([app, types] {
        if (auto d = app->delegate())
            d->didRegisterUserNotificationSettings(*app, types & app->m_allowedTypes);
    });
}

void UIApplication::registerForRemoteNotificationTypes(unsigned types)
{
    m_registeredTypes = types;
    m_allowedTypes = pushConfiguration.allowedTypes;
    registerForRemoteNotifications();
}

void UIApplication::registerForRemoteNotifications()
{
    auto app = self<UIApplication>();
    // The token is fixed now, so the flag set here and the answer sent later agree even if the
    // configuration changes in between. The delegate, however, is looked up only when the answer
    // runs.
    auto token = pushConfiguration.deviceToken;
    if (token)
        m_registeredForRemote = true;
    RunLoop::main().post([app, token] {
        auto d = app->delegate();
        if (!d)
            return;
        if (token)
            d->didRegisterForRemoteNotificationsWithDeviceToken(*app, *token);
        else
            d->didFailToRegisterForRemoteNotificationsWithError(*app, NSError::errorWithDomain(NSCocoaErrorDomain, 3010, "remote notifications are not supported"));
    });
}

void UIApplication::unregisterForRemoteNotifications()
{
    m_registeredForRemote = false;
}

void UIApplication::scheduleLocalNotification(const std::shared_ptr<UILocalNotification>& n)
{
    if (n)
        m_scheduled.push_back(n);
}

void UIApplication::presentLocalNotificationNow(const std::shared_ptr<UILocalNotification>& n)
{
    if (!n)
        return;
    // Outside the active state the delegate is not called.
    if (m_state == UIApplicationStateActive)
        if (auto d = delegate())
            d->didReceiveLocalNotification(*this, n);
}

void UIApplication::cancelLocalNotification(const std::shared_ptr<UILocalNotification>& n)
{
    // Compares pointers, not contents: every entry for this same object goes, while another
    // notification with equal fields stays.
    std::erase(m_scheduled, n);
}

void UIApplication::cancelAllLocalNotifications()
{
    m_scheduled.clear();
}

bool UIApplication::hostLaunch(const std::shared_ptr<UIApplicationDelegate>& delegate, const Json& launchOptions)
{
    m_delegate = delegate;
    // Also set on a repeated launch; if the state were still active, hostBecomeActive() would
    // return early and the delegate would miss its call.
    m_state = UIApplicationStateInactive;
    bool ok = true;
    // Options that are not a JSON object are replaced by an empty one, so the delegate can look up
    // keys directly. A false result is returned to the host but does not stop activation.
    if (m_delegate)
        ok = m_delegate->didFinishLaunchingWithOptions(*this, launchOptions.is_object() ? launchOptions : Json::object());
    hostBecomeActive();
    return ok;
}

void UIApplication::hostBecomeActive()
{
    if (m_state == UIApplicationStateActive)
        return;
    m_state = UIApplicationStateActive;
    if (auto d = delegate())
        d->applicationDidBecomeActive(*this);
    post(UIApplicationDidBecomeActiveNotification);
}

void UIApplication::hostResignActive()
{
    if (m_state != UIApplicationStateActive)
        return;
    m_state = UIApplicationStateInactive;
    if (auto d = delegate())
        d->applicationWillResignActive(*this);
    post(UIApplicationWillResignActiveNotification);
}

void UIApplication::hostEnterBackground()
{
    // An active app passes through inactive first, so the delegate hears will-resign-active before
    // did-enter-background. For an app already inactive this does nothing.
    hostResignActive();
    if (m_state == UIApplicationStateBackground)
        return;
    m_state = UIApplicationStateBackground;
    if (auto d = delegate())
        d->applicationDidEnterBackground(*this);
    post(UIApplicationDidEnterBackgroundNotification);
}

void UIApplication::hostEnterForeground()
{
    // An app that was merely inactive skips this step and only becomes active again.
    if (m_state == UIApplicationStateBackground) {
        m_state = UIApplicationStateInactive;
        if (auto d = delegate())
            d->applicationWillEnterForeground(*this);
        post(UIApplicationWillEnterForegroundNotification);
    }
    hostBecomeActive();
}

void UIApplication::hostTerminate()
{
    if (auto d = delegate())
        d->applicationWillTerminate(*this);
}

bool UIApplication::hostOpenURL(const std::shared_ptr<NSURL>& url, const std::optional<std::string>& sourceApplication, const Json& annotation)
{
    if (!url)
        return false;
    auto d = delegate();
    return d && d->openURL(*this, url, sourceApplication, annotation);
}

void UIApplication::hostReceiveRemoteNotification(const Json& userInfo, std::function<void(UIBackgroundFetchResult)> done)
{
    auto d = delegate();
    // Without a delegate nobody answers, so done is never called.
    if (!d)
        return;
    // The handler answers once, however often the delegate calls it.
    auto answered = std::make_shared<bool>(false);
    // Copies of this handler share one flag through the pointer, so the first call counts
    // whichever copy makes it. The flag is set before done runs, which also stops a call made from
    // inside done.
    d->didReceiveRemoteNotification(*this, userInfo, [answered, done](UIBackgroundFetchResult r) {
        if (*answered)
            return;
        *answered = true;
        if (done)
            done(r);
    });
}

void UIApplication::hostDeliverDueLocalNotifications()
{
    double now = NSDate::date().timeIntervalSince1970;
    std::vector<std::shared_ptr<UILocalNotification>> due;
    // Collected first and delivered afterwards, because the delegate may schedule or cancel
    // notifications in its callback and would change the list while it is being walked. An entry
    // without a date, or dated exactly now, counts as due.
    std::erase_if(m_scheduled, [&](const auto& n) {
        if (n->fireDate && n->fireDate->timeIntervalSince1970 > now)
            return false;
        due.push_back(n);
        return true;
    });
    for (auto& n : due)
        presentLocalNotificationNow(n);
}
