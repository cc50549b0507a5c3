#pragma once
// The application's delegate: the launch order, activation, push notifications, opened links
// (the app's own "orchidfolio" links and the WeChat, QQ and Weibo answers), the share hand-over
// to the social apps and the social sign-in chains. Main thread.
#include <Foundation/Json.h>
#include <Foundation/NSError.h>
#include <SDK/QQ/QQApiInterface.h>
#include <SDK/WeChat/WXApi.h>
#include <SDK/Weibo/WeiboSDK.h>
#include <UIKit/UIApplication.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RZAppDelegate : public UIResponder, public UIApplicationDelegate, public WXApiDelegate, public WeiboSDKDelegate, public QQApiInterfaceDelegate {
public:
    static std::shared_ptr<RZAppDelegate> create() { return makeObject<RZAppDelegate>(); }
    // The running app's delegate, or nullptr.
    static std::shared_ptr<RZAppDelegate> shared();

    // Run once, then cleared, by every WeChat answer (share or sign-in); a QQ answer leaves it.
    std::function<void()> backBlock;
    void setBackBlock(std::function<void()> block) { backBlock = std::move(block); }
    // Called once a social sign-in is complete (UsernameModificationRequired, IsNewUser).
    std::function<void(bool, bool)> onrespBlock;
    void setOnrespBlock(std::function<void(bool, bool)> block) { onrespBlock = std::move(block); }
    // Called when a step of the WeChat chain fails.
    std::function<void()> errorBlcok;
    void setErrorBlcok(std::function<void()> block) { errorBlcok = std::move(block); }

    // --- The platform's calls (the window is the delegate's `window`) ---
    bool didFinishLaunchingWithOptions(UIApplication& application, const Json& launchOptions) override;
    void applicationDidBecomeActive(UIApplication& application) override;
    bool openURL(UIApplication& application, const std::shared_ptr<NSURL>& url, const std::optional<std::string>& sourceApplication, const Json& annotation) override;
    bool handleOpenURL(UIApplication& application, const std::shared_ptr<NSURL>& url) override;
    void didRegisterForRemoteNotificationsWithDeviceToken(UIApplication& application, const std::string& deviceToken) override;
    void didFailToRegisterForRemoteNotificationsWithError(UIApplication& application, const NSError& error) override;
    void didReceiveRemoteNotification(UIApplication& application, const Json& userInfo, std::function<void(UIBackgroundFetchResult)> fetchCompletionHandler) override;
    // The link handling behind openURL and handleOpenURL, on the link's text.
    bool openLink(UIApplication& application, const std::string& url);

    // --- Shares ---
    // Hands a prepared WeChat request to WeChat, or tells the user WeChat is missing.
    void sendMessageWith(const std::shared_ptr<SendMessageToWXReq>& req);
    // Kind 7: QZone, kind 5: a QQ chat; any other kind does nothing.
    void tencentShareWith(const std::shared_ptr<SendMessageToQQReq>& req, long kind);

    // --- Sign-in ---
    void sendAuthRequest();
    void sendWeiBoRequest(const std::shared_ptr<WBAuthorizeRequest>& request);
    // The WeChat chain after a granted authorization: code exchange, WeChat profile, service sign-in.
    void takeAcceccTokenWithCode(const std::string& code);
    // The Weibo chain from a Weibo token on (the Weibo app's answer, or the sign-in screen's own
    // authorization page): the Weibo user, the service sign-in, then onrespBlock; failures show
    // "登录失败".
    void weiboUser(const std::string& accessToken, const std::string& uid);

    // --- Answers of the social apps ---
    void onResp(const std::shared_ptr<BaseResp>& resp) override;
    void didReceiveWeiboResponse(const std::shared_ptr<WBBaseResponse>& response) override;
    void onResp(const std::shared_ptr<QQBaseResp>& resp) override;

    // --- Helpers, also for tests ---
    // The user ID of an "orchidfolio" link whose last path component is made of digits; nullopt for
    // anything else.
    static std::optional<int64_t> profileUserIDFromURL(const std::string& url);
    // A profile link waiting for the tab bar (followed at activation).
    std::optional<int64_t> pendingProfileUserID;
    // The launch steps in the order they ran.
    const std::vector<std::string>& launchSteps() const { return m_launchSteps; }
    // The state of the WeChat authorization request now open (a new random text per request,
    // cleared by its answer), or nullopt.
    const std::optional<std::string>& pendingWeChatState() const { return m_weChatState; }

protected:
    RZAppDelegate() = default;

private:
    void step(const std::string& name) { m_launchSteps.push_back(name); }
    void showWeChatMissing();
    void weChatProfile(const std::string& accessToken, const std::string& openid);
    // The service sign-in with the social app's user record under `key` ("Wechat", "Weibo"); a
    // signed-in answer goes on to completeSignIn, anything else to `fail`.
    void serviceSignIn(const std::string& key, const Json& socialUser, const Json& profile, const std::string& accessToken, std::function<void()> fail);
    // After a service sign-in answered with code 200 (the user is signed in from here on): the
    // record archived, the push alias, the upload signature, the messages, the summary, then
    // onrespBlock, also when the summary cannot be had.
    void completeSignIn(const Json& answer, const Json& profile, const std::optional<std::string>& accessToken);
    void followPendingProfileLink();

    std::vector<std::string> m_launchSteps;
    std::shared_ptr<QQSignIn> m_qqSignIn;
    std::optional<std::string> m_weChatState;
};
