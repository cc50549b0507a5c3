#include "AppFixture.h"

#include <HUD/HUDView.h>
#include <Main/Other/RZHUDToast.h>

#include <httplib.h>

#include <atomic>
#include <thread>

namespace {

// WeChat's and Weibo's web APIs as the chains call them, on loopback.
class SocialAPI {
public:
    SocialAPI()
    {
        server.Get("/wechat/sns/oauth2/access_token", [this](const httplib::Request& req, httplib::Response& res) {
            ++tokenCalls;
            lastSecret = req.get_param_value("secret");
            if (req.get_param_value("code") != "GOODCODE") {
                res.set_content(R"({"errcode":40029,"errmsg":"invalid code"})", "application/json");
                return;
            }
            res.set_content(R"({"access_token":"WXTOKEN","expires_in":7200,"openid":"OPENID1","scope":"snsapi_userinfo"})", "application/json");
        });
        server.Get("/wechat/sns/userinfo", [](const httplib::Request& req, httplib::Response& res) {
            if (req.get_param_value("access_token") != "WXTOKEN") {
                res.set_content(R"({"errcode":40001})", "application/json");
                return;
            }
            res.set_content(R"({"openid":"OPENID1","nickname":"微信用户","sex":1,"headimgurl":"http://wx/head.png"})", "application/json");
        });
        server.Get("/weibo/2/users/show.json", [](const httplib::Request& req, httplib::Response& res) {
            if (req.get_param_value("access_token") != "WBTOKEN") {
                res.status = 403;
                res.set_content(R"({"error":"invalid_access_token"})", "application/json");
                return;
            }
            res.set_content(R"({"idstr":"55501","name":"微博用户","avatar_hd":"http://wb/head.jpg"})", "application/json");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::yield();
    }
    ~SocialAPI()
    {
        server.stop();
        thread.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port); }

    httplib::Server server;
    int port = 0;
    std::thread thread;
    std::atomic<int> tokenCalls { 0 };
    std::string lastSecret;
};

class SocialSignInTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        Json config = RZAppKeys::configuration();
        config["WeChat"]["APIBase"] = api.base() + "/wechat";
        config["Weibo"]["APIBase"] = api.base() + "/weibo";
        RZAppKeys::setConfiguration(config);
        launchToTabBar();
        delegate->setOnrespBlock([this](bool rename, bool isNew) { flags = { rename, isNew }; });
        // As the sign-in screen does: hide the HUD, count the failure.
        delegate->setErrorBlcok([this] {
            ++errors;
            RZHUDToast::hideHUD();
        });
    }
    std::optional<std::string> hudText()
    {
        auto hud = HUDView::HUDForView(delegate->window);
        return hud ? hud->labelText() : std::nullopt;
    }
    bool openLink(const std::string& url) { return app->hostOpenURL(NSURL::URLWithString(url)); }

    SocialAPI api;
    std::optional<std::pair<bool, bool>> flags;
    int errors = 0;
};

} // namespace

TEST_F(SocialSignInTest, WeChatMissingShowsItsAlert)
{
    WXApi::setInstalled(false);
    delegate->sendAuthRequest();
    auto alerts = RZAlert::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title.value_or(""), "本机没有安装微信");
    EXPECT_FALSE(alerts[0].message);
    EXPECT_EQ(alerts[0].buttons, (std::vector<std::string> { "我知道了 ", "去下载" }));
    RZAlert::dismissTop(1);
    ASSERT_FALSE(app->openedURLs().empty());
    EXPECT_EQ(app->openedURLs().back(), WXApi::getWXAppInstallUrl());
    EXPECT_TRUE(WXApi::sentRequests().empty());
}

TEST_F(SocialSignInTest, WeChatChainSignsInAndCallsBackOnce)
{
    WXApi::setInstalled(true);
    delegate->sendAuthRequest();
    ASSERT_EQ(WXApi::sentRequests().size(), 1u);
    auto req = WXApi::sentRequests()[0].auth;
    ASSERT_TRUE(req);
    EXPECT_EQ(req->scope, "snsapi_userinfo");

    ASSERT_TRUE(openLink(WXApi::authorizationAnswerURL(std::string("GOODCODE"), req->state)));
    EXPECT_EQ(hudText().value_or(""), "登录中...");
    ASSERT_TRUE(settle([&] { return flags.has_value() || errors > 0; }, 10));
    ASSERT_TRUE(flags) << "errors: " << errors;
    EXPECT_EQ(*flags, std::make_pair(true, true)) << "a new social user must choose a name";
    EXPECT_EQ(api.lastSecret, RZAppKeys::weChatAppSecret());
    auto record = RZUserInfoModel::takeUserToken();
    ASSERT_TRUE(record && record->isSignedIn());
    EXPECT_GT(record->ID, 0) << "the summary gives the service's user ID";
    EXPECT_EQ(record->access_token.value_or(""), "WXTOKEN");
    bool alias = false;
    for (const auto& c : UMPush::calls())
        alias = alias || (c.kind == "alias" && c.type == "WEIXIN" && c.value == record->usr_token.value_or(""));
    EXPECT_TRUE(alias);
    auto login = server.lastRequestTo("/api/User/Login");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->json["Wechat"]["openid"], "OPENID1");
    EXPECT_EQ(errors, 0);
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->dateForKey("oldLoginDate"));
}

TEST_F(SocialSignInTest, WeChatFailuresCallTheErrorBlockAndRefusalsNothing)
{
    WXApi::setInstalled(true);
    delegate->sendAuthRequest();
    // A bad code: the token answer is no token.
    openLink(WXApi::authorizationAnswerURL(std::string("BADCODE"), RZAppDelegate::weChatAuthState));
    ASSERT_TRUE(settle([&] { return errors > 0; }, 10));
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(flags);
    EXPECT_EQ(RZUserInfoModel::takeUserToken(), nullptr);

    // Refused or cancelled in WeChat: the HUD goes, neither callback runs.
    const int tokenCalls = api.tokenCalls;
    for (int code : { WXErrCodeUserCancel, WXErrCodeAuthDeny }) {
        RZHUDToast::showMessage(std::string("登录中..."));
        openLink(WXApi::authorizationAnswerURL(std::nullopt, RZAppDelegate::weChatAuthState, code));
        advance(0.5);
        EXPECT_FALSE(hudText()) << code;
    }
    // An answer to a request this app did not make (another state) is no sign-in either.
    openLink(WXApi::authorizationAnswerURL(std::string("GOODCODE"), "forged"));
    settle([] { return false; }, 0.3);
    EXPECT_EQ(api.tokenCalls, tokenCalls);
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(flags);
}

TEST_F(SocialSignInTest, WeiboAppChainSignsIn)
{
    WeiboSDK::setInstalled(true);
    auto req = WBAuthorizeRequest::request();
    req->redirectURI = RZAppKeys::weiboRedirectURI();
    req->scope = "all";
    delegate->sendWeiBoRequest(req);
    ASSERT_EQ(WeiboSDK::sentRequests().size(), 1u);
    ASSERT_TRUE(openLink(WeiboSDK::authorizationAnswerURL("55501", "WBTOKEN")));
    ASSERT_TRUE(settle([&] { return flags.has_value(); }, 10));
    auto record = RZUserInfoModel::takeUserToken();
    ASSERT_TRUE(record && record->isSignedIn());
    EXPECT_EQ(record->access_token.value_or(""), "WBTOKEN");
    auto login = server.lastRequestTo("/api/User/Login");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->json["Weibo"]["idstr"], "55501");
    EXPECT_EQ(errors, 0);
}

TEST_F(SocialSignInTest, WeiboFailuresShowTheToastAndNeverTheErrorBlock)
{
    WeiboSDK::setInstalled(true);
    ASSERT_TRUE(openLink(WeiboSDK::authorizationAnswerURL("55501", "EXPIREDTOKEN")));
    ASSERT_TRUE(settle([&] {
        auto hud = HUDView::HUDForView(delegate->window);
        return hud && hud->labelText() == std::optional<std::string>("登录失败");
    }, 10));
    EXPECT_EQ(errors, 0);
    EXPECT_FALSE(flags);
    EXPECT_EQ(RZUserInfoModel::takeUserToken(), nullptr);
}

TEST_F(SocialSignInTest, SharesGoToTheSocialApps)
{
    auto wx = SendMessageToWXReq::create();
    WXApi::setInstalled(true);
    delegate->sendMessageWith(wx);
    ASSERT_EQ(WXApi::sentRequests().size(), 1u);
    EXPECT_EQ(WXApi::sentRequests()[0].message, wx);
    WXApi::setInstalled(false);
    delegate->sendMessageWith(wx);
    EXPECT_EQ(WXApi::sentRequests().size(), 1u);
    EXPECT_EQ(RZAlert::visibleAlerts().size(), 1u);

    QQApiInterface::setInstalled(true);
    auto qq = SendMessageToQQReq::reqWithContent(QQApiNewsObject::objectWithURL("http://w", "t", "", "http://p"));
    delegate->tencentShareWith(qq, 5);
    delegate->tencentShareWith(qq, 7);
    delegate->tencentShareWith(qq, 6);
    ASSERT_EQ(QQApiInterface::sentRequests().size(), 2u);
    EXPECT_EQ(QQApiInterface::sentRequests()[0].target, QQApiInterface::Target::Chat);
    EXPECT_EQ(QQApiInterface::sentRequests()[1].target, QQApiInterface::Target::QZone);
}
