/*
 * Starts the app and handles what the system and the WeChat, QQ and Weibo SDKs send back to it.
 * Launch sets up push, the window, the root screen and the SDKs in a fixed order. An opened link
 * leads either to a user's profile or to the SDK its scheme points to, which then reports through
 * onResp or didReceiveWeiboResponse. The WeChat and Weibo sign-ins each fetch a social profile and
 * meet in serviceSignIn; completeSignIn then archives the record and calls onrespBlock. Pending
 * requests hold the delegate weakly and do not keep it alive.
 */
#include <Main/Other/RZAppDelegate.h>

#include <Foundation/Digest.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSURL.h>
#include <HUD/ProgressHUD.h>
#include <Main/Controller/RZNavigationController.h>
#include <Main/Controller/RZTabBarController.h>
#include <Main/Other/RZAlert.h>
#include <Main/Other/RZAppKeys.h>
#include <Main/Other/RZHUDToast.h>
#include <Main/Other/RZLastWindow.h>
#include <Main/Tools/RZChangeVCsTool.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <Main/View/RZWhirlet.h>
#include <Newfeature/RZNewfeatureController.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <SDK/Umeng/UMFeedback.h>
#include <SDK/Umeng/UMPush.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>

#include <cctype>

namespace {

// Lower-cases the scheme because URL schemes ignore case: "WX12:" and "wx12:" both give "wx12".
// Text without a colon gives "", which matches no branch of openLink. The cast to unsigned char is
// needed since tolower is undefined for negative values.
std::string schemeOf(const std::string& url)
{
    auto colon = url.find(':');
    if (colon == std::string::npos)
        return {};
    std::string s = url.substr(0, colon);
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A text shorter than the prefix compares unequal, so "w" does not match "wx" and no length check
// is needed.
bool hasPrefix(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

// A service answer with code 200 and a dictionary "data" holding a non-empty "Token".
const Json* signedInData(const Json& answer)
{
    if (!answer.is_object() || JSON::integerOr(answer, "code", 0) != 200)
        return nullptr;
    // The returned pointer points into the answer, so it may be used only while that answer lives.
    const Json* data = JSON::dictionary(answer, "data");
    if (!data || JSON::stringOr(*data, "Token").empty())
        return nullptr;
    return data;
}

} // namespace

namespace {

// The screens the root screen rule switches between, and the tab bar it steers: the tool knows them
// only through these.
void installScreens()
{
    // These are functions rather than ready screens, so nothing is built until the tool asks for
    // it. They must be in place before launch reaches changeViewController, which picks the root
    // screen.
    auto& screens = RZChangeVCsTool::screens();
    screens.mainRoot = [] { return RZTabBarController::mainRoot(); };
    screens.onboarding = [](std::function<void()> start) -> std::shared_ptr<UIViewController> {
        auto onboarding = RZNewfeatureController::create();
        onboarding->startBlock = std::move(start);
        return onboarding;
    };
    screens.currentTabs = []() -> std::shared_ptr<RZMainTabs> { return RZTabBarController::current(); };
}

} // namespace

// Null while there is no application object or when its delegate is of another type, so callers
// must check the result.
std::shared_ptr<RZAppDelegate> RZAppDelegate::shared()
{
    auto app = UIApplication::sharedApplication();
    return app ? std::dynamic_pointer_cast<RZAppDelegate>(app->delegate()) : nullptr;
}

// --- Launch -----------------------------------------------------------------------------------------

bool RZAppDelegate::didFinishLaunchingWithOptions(UIApplication& application, const Json& launchOptions)
{
    m_launchSteps.clear();
    installScreens();
    RZChangeVCsTool::installNetworkHooks();
    // The window does not exist yet at this point; passing a function lets the HUD look it up when
    // it needs a container.
    ProgressHUD::setContainerProvider([] { return std::static_pointer_cast<UIView>(RZLastWindow::lastWindow()); });
    RZWhirlet::useForRefreshControls();
    const std::string appKey = RZAppKeys::umengAppKey();

    step("push.start");
    UMPush::startWithAppkey(appKey, launchOptions);
    step("push.badgeClear.off");
    UMPush::setBadgeClear(false);
    step("push.autoAlert.off");
    UMPush::setAutoAlert(false);
    step("notifications.register");
    application.registerUserNotificationSettings(UIUserNotificationTypeBadge | UIUserNotificationTypeSound | UIUserNotificationTypeAlert);
    application.registerForRemoteNotifications();

    // The record can be null or lack a sign-in; then no upload signature is asked for here, and
    // completeSignIn asks for it after the user signs in.
    if (auto record = RZUserInfoModel::takeUserToken(); record && record->isSignedIn()) {
        step("uploadSignature");
        RZNetWorkTool::getQCloudSign();
    }

    step("window");
    window = UIWindow::create(UIScreen::mainScreen()->bounds());
    window->setBackgroundColor(UIColor::blackColor());
    window->makeKeyAndVisible();

    step("rootScreenRule");
    RZChangeVCsTool::changeViewController();

    step("statusBar.light");
    application.setStatusBarStyle(UIStatusBarStyleLightContent);

    step("wechat.register");
    WXApi::registerApp(RZAppKeys::weChatAppId());

    step("analytics.version");
    UMAnalytics::setAppVersion(NSBundle::mainBundle()->shortVersion());

    step("sharedClient");
    RZNetWorkTool::setupSharedClient();

    step("analytics.start");
    UMAnalytics::startWithAppkey(appKey);
    step("feedback.appKey");
    UMFeedback::setAppkey(appKey);

    step("onlineConfig");
    // The answer comes later, after launch has moved on. Without a "ForceUpdateVersion" text
    // nothing is shown; a missing message or address is passed on as an empty string.
    UMAnalytics::updateOnlineConfig([](const Json& params) {
        // The switches the analytics service hands out: the lowest version still allowed.
        if (auto version = JSON::string(params, "ForceUpdateVersion"))
            RZChangeVCsTool::showForcedUpdate(Json { { "Version", *version }, { "Message", JSON::stringOr(params, "ForceUpdateMessage") },
                { "Url", JSON::stringOr(params, "ForceUpdateUrl") } });
    });

    // Present only when the app was started from a remote notification. The two checks are
    // independent: a notification with both "aps" and "type" goes to feedback and also counts as a
    // click. This comes after push and feedback have received their app key.
    if (const Json* note = JSON::dictionary(launchOptions, UIApplicationLaunchOptionsRemoteNotificationKey)) {
        step("launchNotification");
        if (note->contains("aps"))
            UMFeedback::didReceiveNotification(*note);
        if (note->contains("type"))
            UMPush::sendClickReportForRemoteNotification(*note);
    }

    step("qq.signIn");
    m_qqSignIn = QQSignIn::initWithAppId(RZAppKeys::qqAppId());

    step("weibo.register");
    WeiboSDK::registerApp(RZAppKeys::weiboAppKey());
    return true;
}

void RZAppDelegate::applicationDidBecomeActive(UIApplication& application)
{
    application.cancelAllLocalNotifications();
    RZNetWorkTool::bootStart();
    RZNetWorkTool::getMessages();
    followPendingProfileLink();
}

// Called from openLink and again each time the app becomes active, so a link that arrives too
// early gets another chance. With no link pending it does nothing.
void RZAppDelegate::followPendingProfileLink()
{
    if (!pendingProfileUserID)
        return;
    auto tabBar = RZTabBarController::current();
    if (!tabBar)
        return; // onboarding still shows: the link waits for the tab bar
    // The ID is copied out and cleared before the tab bar is told, so one link is followed once
    // even if following it leads back here.
    int64_t id = *pendingProfileUserID;
    pendingProfileUserID.reset();
    tabBar->followProfileLink(id);
}

// --- Opened links -----------------------------------------------------------------------------------

std::optional<int64_t> RZAppDelegate::profileUserIDFromURL(const std::string& url)
{
    auto parsed = NSURL::URLWithString(url);
    if (!parsed || parsed->scheme() != "orchidfolio")
        return std::nullopt;
    // The component as written: an escaped character (a slash among them) makes it no ID.
    const std::string& path = parsed->percentEncodedPath();
    // Keeps what follows the last slash: a path ending in "/42" gives "42", a path without a slash
    // is taken whole, and one ending in a slash gives an empty text, which is refused below.
    const std::string last = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    // The limit of 18 digits keeps the number within 64 bits, whose largest value has 19, so stoll
    // below cannot throw for overflow. Signs, spaces and letters are refused by the digit check,
    // and 0 by the last test.
    if (last.empty() || last.size() > 18)
        return std::nullopt;
    for (char c : last)
        if (c < '0' || c > '9')
            return std::nullopt;
    int64_t id = std::stoll(last);
    return id > 0 ? std::optional<int64_t>(id) : std::nullopt;
}

bool RZAppDelegate::openURL(UIApplication& application, const std::shared_ptr<NSURL>& url, const std::optional<std::string>&, const Json&)
{
    return url && openLink(application, url->absoluteString());
}

bool RZAppDelegate::handleOpenURL(UIApplication& application, const std::shared_ptr<NSURL>& url)
{
    return url && openLink(application, url->absoluteString());
}

// The result tells the system whether the link was taken. A profile link counts as taken even
// while onboarding hides the tab bar, because its ID is kept for later; a newer link replaces a
// waiting one, while an unreadable link leaves it alone.
bool RZAppDelegate::openLink(UIApplication& application, const std::string& url)
{
    const std::string scheme = schemeOf(url);
    if (scheme == "orchidfolio") {
        auto id = profileUserIDFromURL(url);
        if (!id)
            return false;
        pendingProfileUserID = id;
        // Opened while active: nothing else will come, so follow it now.
        if (application.applicationState() == UIApplicationStateActive)
            followPendingProfileLink();
        return true;
    }
    // Each SDK accepts only answers to this app ("wx" + its id, "tencent" + its id, "wb" + its key).
    if (hasPrefix(scheme, "wx"))
        return WXApi::handleOpenURL(url, this);
    if (hasPrefix(scheme, "tencent"))
        return QQApiInterface::handleOpenURL(url, this);
    if (hasPrefix(scheme, "wb"))
        return WeiboSDK::handleOpenURL(url, this);
    return false;
}

// --- Push -------------------------------------------------------------------------------------------

void RZAppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(UIApplication&, const std::string& deviceToken)
{
    UMPush::registerDeviceToken(deviceToken);
}

void RZAppDelegate::didFailToRegisterForRemoteNotificationsWithError(UIApplication&, const NSError& error)
{
    RZNetWorkTool::logFailure("PUSH", "registerForRemoteNotifications", "Error", std::to_string(error.code), std::nullopt, std::nullopt, Json::object(), error);
}

void RZAppDelegate::didReceiveRemoteNotification(UIApplication& application, const Json& userInfo, std::function<void(UIBackgroundFetchResult)> fetchCompletionHandler)
{
    UMPush::didReceiveRemoteNotification(userInfo);
    int64_t stored = 0;
    const Json* body = JSON::array(userInfo, "msgBody");
    // Only msgType 1 with an array in "msgBody" is stored. If two messages are saved, stored
    // becomes 2, the record is flagged and the system is told of new data; with nobody signed in
    // stored stays 0 and the answer is no data.
    if (body && JSON::integerOr(userInfo, "msgType", 0) == 1) {
        // Messages belong to a signed-in user: without one there is nobody to store them for, and
        // archiving a record would make a token-less sign-in file.
        auto record = RZUserInfoModel::takeUserToken();
        if (record && record->isSignedIn()) {
            stored = RZSqliteTool::saveReceivedMessages(*body);
            if (stored > 0) {
                record->haveNewMessage = true;
                RZUserInfoModel::archiveUserModel(record);
            }
        }
    }
    // iOS reports the inactive state when the user taps a notification, so the message screen
    // opens then. In the foreground the state is active and the user stays where they are; a push
    // with content-available set does not open it either.
    if (application.applicationState() == UIApplicationStateInactive && JSON::integerOr(userInfo, "content-available", 0) == 0)
        RZChangeVCsTool::gotoMessageVc();
    // The system expects this call once the work is done, so it comes last and is reached on all
    // paths above.
    if (fetchCompletionHandler)
        fetchCompletionHandler(stored > 0 ? UIBackgroundFetchResultNewData : UIBackgroundFetchResultNoData);
}

// --- Shares -----------------------------------------------------------------------------------------

void RZAppDelegate::showWeChatMissing()
{
    // The cancel button has index 0, so the download button is 1. A button put in front of it
    // would shift that number.
    RZAlert::show(std::string("本机没有安装微信"), std::nullopt, std::string("我知道了 "), { "去下载" }, 0, [](long index) {
        if (index == 1)
            if (auto app = UIApplication::sharedApplication())
                app->openURL(NSURL::URLWithString(WXApi::getWXAppInstallUrl()));
    });
}

void RZAppDelegate::sendMessageWith(const std::shared_ptr<SendMessageToWXReq>& req)
{
    if (WXApi::isWXAppInstalled())
        WXApi::sendReq(req);
    else
        showWeChatMissing();
}

void RZAppDelegate::tencentShareWith(const std::shared_ptr<SendMessageToQQReq>& req, long kind)
{
    // Kind 7 posts to QZone and kind 5 to a QQ chat; with another value nothing is sent.
    if (kind == 7)
        QQApiInterface::SendReqToQZone(req);
    else if (kind == 5)
        QQApiInterface::sendReq(req);
}

// --- WeChat sign-in ---------------------------------------------------------------------------------

void RZAppDelegate::sendAuthRequest()
{
    if (!WXApi::isWXAppInstalled()) {
        RZHUDToast::hideHUD();
        showWeChatMissing();
        return;
    }
    // A new random state for each request, accepted once: an answer link made up elsewhere (or
    // one replayed) cannot sign this app into another account.
    m_weChatState = "folio_" + NSUUID::lowercaseUUIDString();
    auto req = SendAuthReq::create();
    req->scope = "snsapi_userinfo";
    req->state = *m_weChatState;
    WXApi::sendReq(req);
}

void RZAppDelegate::onResp(const std::shared_ptr<BaseResp>& resp)
{
    // Runs for share and sign-in answers alike, before the state is checked. The block is moved
    // out and the member emptied first, so it runs once, and a new block set from inside it is not
    // lost. A moved-from function has no defined content, hence the explicit nullptr.
    if (auto block = std::move(backBlock)) {
        backBlock = nullptr;
        block();
    }
    auto auth = std::dynamic_pointer_cast<SendAuthResp>(resp);
    if (!auth)
        return; // share answers are not acted on
    if (!m_weChatState || auth->state != *m_weChatState)
        return; // not the answer to the request this app has open: nothing happens
    // Cleared before the error check, so a refused or cancelled sign-in also uses up the state and
    // a second answer carrying it is ignored.
    m_weChatState.reset();
    if (auth->errCode != WXSuccess || !auth->code || auth->code->empty()) {
        RZHUDToast::hideHUD();
        return;
    }
    RZHUDToast::showMessage(std::string("登录中..."));
    takeAcceccTokenWithCode(*auth->code);
}

void RZAppDelegate::takeAcceccTokenWithCode(const std::string& code)
{
    std::weak_ptr<RZAppDelegate> weak = self<RZAppDelegate>();
    // Failures of this step and of the later WeChat steps end in errorBlcok, if one is set; no
    // message is shown from here.
    auto fail = [weak] {
        if (auto me = weak.lock())
            if (me->errorBlcok)
                me->errorBlcok();
    };
    // The app secret is a setting of the bundle's configuration, never written in the code or a log.
    Json p = { { "appid", RZAppKeys::weChatAppId() }, { "secret", RZAppKeys::weChatAppSecret() }, { "code", code }, { "grant_type", "authorization_code" } };
    RZNetWorkTool::getWithURL(RZAppKeys::weChatAPIBase() + "/sns/oauth2/access_token", p,
        [weak, fail](const Json& answer) {
            auto me = weak.lock();
            if (!me)
                return;
            auto token = JSON::string(answer, "access_token");
            auto openid = JSON::string(answer, "openid");
            // Both values are needed, as the profile request sends the token together with the
            // openid. An answer that reports an error lacks them and ends here.
            if (!answer.is_object() || !token || !openid) {
                fail();
                return;
            }
            me->weChatProfile(*token, *openid);
        },
        [fail](const RZFailure&) { fail(); });
}

void RZAppDelegate::weChatProfile(const std::string& accessToken, const std::string& openid)
{
    std::weak_ptr<RZAppDelegate> weak = self<RZAppDelegate>();
    auto fail = [weak] {
        if (auto me = weak.lock())
            if (me->errorBlcok)
                me->errorBlcok();
    };
    RZNetWorkTool::getWithURL(RZAppKeys::weChatAPIBase() + "/sns/userinfo", Json { { "access_token", accessToken }, { "openid", openid } },
        [weak, fail, accessToken](const Json& wechat) {
            auto me = weak.lock();
            if (!me)
                return;
            if (!wechat.is_object() || !JSON::string(wechat, "openid")) {
                fail();
                return;
            }
            // Two forms of the user travel on: the untouched answer goes to the service, while
            // this reduced profile is what gets archived. Nickname and picture are left out when
            // absent, rather than stored empty.
            Json profile = Json::object();
            if (auto n = JSON::string(wechat, "nickname"))
                profile["nickname"] = *n;
            profile["Id"] = JSON::stringOr(wechat, "openid");
            if (auto h = JSON::string(wechat, "headimgurl"))
                profile["headimgurl"] = *h;
            profile["access_token"] = accessToken;
            me->serviceSignIn("Wechat", wechat, profile, accessToken, fail);
        },
        [fail](const RZFailure&) { fail(); });
}

// --- Weibo sign-in ----------------------------------------------------------------------------------

void RZAppDelegate::sendWeiBoRequest(const std::shared_ptr<WBAuthorizeRequest>& request)
{
    // A missing request and one the SDK refuses to send end the same way: the progress display
    // goes and the failure is shown.
    if (!request || !WeiboSDK::sendRequest(request)) {
        RZHUDToast::hideHUD();
        RZHUDToast::showError(std::string("登录失败"));
    }
}

void RZAppDelegate::didReceiveWeiboResponse(const std::shared_ptr<WBBaseResponse>& response)
{
    auto auth = std::dynamic_pointer_cast<WBAuthorizeResponse>(response);
    if (!auth)
        return; // share answers are not acted on
    // A success status alone is not enough, since the next request needs both the token and the
    // user ID. When the user cancelled, only the progress display is removed, without an error.
    if (auth->statusCode != WeiboSDKResponseStatusCodeSuccess || auth->accessToken.empty() || auth->userID.empty()) {
        RZHUDToast::hideHUD();
        if (auth->statusCode != WeiboSDKResponseStatusCodeUserCancel)
            RZHUDToast::showError(std::string("登录失败"));
        return;
    }
    RZHUDToast::showMessage(std::string("登录中..."));
    weiboUser(auth->accessToken, auth->userID);
}

void RZAppDelegate::weiboUser(const std::string& accessToken, const std::string& uid)
{
    std::weak_ptr<RZAppDelegate> weak = self<RZAppDelegate>();
    // Unlike the WeChat steps, a Weibo failure shows its own error and does not call errorBlcok.
    auto fail = [] {
        RZHUDToast::hideHUD();
        RZHUDToast::showError(std::string("登录失败"));
    };
    Json p = Json::object();
    p["access_token"] = accessToken;
    p["uid"] = uid;
    // The key is sent as a number when it can be read as one; stoll throws otherwise, and the text
    // is sent as it is.
    try {
        p["source"] = std::stoll(RZAppKeys::weiboAppKey());
    } catch (...) {
        p["source"] = RZAppKeys::weiboAppKey();
    }
    RZNetWorkTool::getWithURL(RZAppKeys::weiboAPIBase() + "/2/users/show.json", p,
        [weak, fail, accessToken](const Json& user) {
            auto me = weak.lock();
            if (!me)
                return;
            if (!user.is_object() || (!user.contains("idstr") && !user.contains("id"))) {
                fail();
                return;
            }
            // Weibo's "name" and "avatar_hd" are stored under the keys the WeChat profile uses, so
            // completeSignIn can archive either without knowing its source.
            Json profile = Json::object();
            if (auto n = JSON::string(user, "name"))
                profile["nickname"] = *n;
            if (auto id = JSON::string(user, "idstr"))
                profile["Id"] = *id;
            if (auto h = JSON::string(user, "avatar_hd"))
                profile["headimgurl"] = *h;
            // A token in the user answer wins over the one from the authorization; the same choice
            // goes into the profile and on to serviceSignIn.
            const std::string token = JSON::string(user, "access_token").value_or(accessToken);
            profile["access_token"] = token;
            me->serviceSignIn("Weibo", user, profile, token, fail);
        },
        [fail](const RZFailure&) { fail(); });
}

void RZAppDelegate::onResp(const std::shared_ptr<QQBaseResp>&)
{
    // QQ's share answers are not acted on and leave backBlock in place.
}

// --- The common end of the social sign-ins ----------------------------------------------------------

void RZAppDelegate::serviceSignIn(const std::string& key, const Json& socialUser, const Json& profile, const std::string& accessToken, std::function<void()> fail)
{
    std::weak_ptr<RZAppDelegate> weak = self<RZAppDelegate>();
    // The body has a single entry whose key names the network, "Wechat" or "Weibo", and whose
    // value is that network's own answer. An answer without code 200 or without a token counts as
    // a failure, although the request itself succeeded.
    RZNetWorkTool::postWithURL(RZServiceConfig::signInBase() + "/api/User/Login?v=2", Json { { key, socialUser } },
        [weak, fail, profile, accessToken](const Json& answer) {
            auto me = weak.lock();
            if (!me)
                return;
            if (!signedInData(answer)) {
                fail();
                return;
            }
            me->completeSignIn(answer, profile, accessToken);
        },
        [fail](const RZFailure&) { fail(); });
}

// The answer must already have passed signedInData, as serviceSignIn checks: the pointer is
// dereferenced here without a test. The data reference points into the answer and is not used by
// the later callbacks, which take copies of the two flags instead.
void RZAppDelegate::completeSignIn(const Json& answer, const Json& profile, const std::optional<std::string>& accessToken)
{
    const Json& data = *signedInData(answer);
    const std::string token = JSON::stringOr(data, "Token");
    const bool usernameModificationRequired = JSON::flag(data, "UsernameModificationRequired").value_or(false);
    const bool isNewUser = JSON::flag(data, "IsNewUser").value_or(false);

    RZUserInfoModel::archiveUserIfo(token, profile, accessToken);
    UMPush::addAlias(token, "WEIXIN");
    RZNetWorkTool::getQCloudSign();
    RZNetWorkTool::getMessages();

    std::weak_ptr<RZAppDelegate> weak = self<RZAppDelegate>();
    // Runs after the summary request whether it succeeded or not, and reads onrespBlock only then,
    // so a block replaced in the meantime is the one called. On success the summary is archived
    // first, so the block finds it in the record.
    auto finish = [weak, usernameModificationRequired, isNewUser] {
        auto me = weak.lock();
        if (me && me->onrespBlock)
            me->onrespBlock(usernameModificationRequired, isNewUser);
    };
    // Signed in from the code 200 on: a summary that cannot be had still finishes the sign-in (the
    // profile page fetches it while the record lacks the ID or the sex).
    RZNetWorkTool::loadUserInfoWithFollowID(0,
        [finish](const Json& summary) {
            RZUserInfoModel::archiveSummary(summary);
            finish();
        },
        [finish](const RZFailure&) { finish(); });
}
