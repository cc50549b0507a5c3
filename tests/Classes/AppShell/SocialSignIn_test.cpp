/*
 * Takes the app delegate's social sign-in and sharing from the request to the outcome, with the
 * web APIs of WeChat and Weibo played by the local server. For a sign-in, the delegate sends a
 * request, the social app's answer comes back as a URL opened on the app, and the delegate goes on
 * to the service login and the user summary. The outcome arrives through two blocks, which the
 * fixture records as flags for success and a count of errors. WeChat answers are tied to the state
 * of the pending request, so a test must read that state after sending and before answering.
 */
#include "AppFixture.h"

#include <HUD/HUDView.h>
#include <Main/Other/RZHUDToast.h>


namespace {

class SocialSignInTest : public AppFixture {
protected:
    // The base set-up goes first, since the server address and the delegate are used here. The key
    // configuration is read, changed in its two API bases and set back whole, so the other keys
    // keep their values.
    void SetUp() override
    {
        AppFixture::SetUp();
        Json config = RZAppKeys::configuration();
        // WeChat's and Weibo's web APIs are the stand-in's.
        config["WeChat"]["APIBase"] = server.baseURL() + "/wechat";
        config["Weibo"]["APIBase"] = server.baseURL() + "/weibo";
        RZAppKeys::setConfiguration(config);
        launchToTabBar();
        delegate->setOnrespBlock([this](bool rename, bool isNew) { flags = { rename, isNew }; });
        // As the sign-in screen does: hide the HUD, count the failure.
        delegate->setErrorBlcok([this] {
            ++errors;
            RZHUDToast::hideHUD();
        });
    }
    // Gives nullopt both when no HUD is up and when the HUD has no label; the callers treat the
    // two alike.
    std::optional<std::string> hudText()
    {
        auto hud = HUDView::HUDForView(delegate->window);
        return hud ? hud->labelText() : std::nullopt;
    }
    bool openLink(const std::string& url) { return app->hostOpenURL(NSURL::URLWithString(url)); }

    // Counts the code-for-token exchanges that reached the server. An ignored answer leaves this
    // number unchanged, which is how the tests tell ignored from failed.
    size_t tokenCalls() const { return server.requestsTo("/sns/oauth2/access_token").size(); }

    // Empty until the success block runs, so that a call with both values false can still be told
    // from no call.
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
    // The first title ends in a space, which is part of the expected text; the expiry alert's
    // button has none.
    EXPECT_EQ(alerts[0].buttons, (std::vector<std::string> { "我知道了 ", "去下载" }));
    // Index 1 is the second button, the download one, and pressing it opens the install address.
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
    ASSERT_TRUE(delegate->pendingWeChatState());
    EXPECT_EQ(req->state, *delegate->pendingWeChatState());

    // The answer has to carry the state of the request just sent, otherwise the delegate does not
    // take it up.
    ASSERT_TRUE(openLink(WXApi::authorizationAnswerURL(server.weChatCode("OPENID1", "微信用户"), req->state)));
    EXPECT_EQ(hudText().value_or(""), "登录中...");
    // Waits for either outcome, so a failed chain ends the wait early and the next line can print
    // the error count.
    ASSERT_TRUE(settle([&] { return flags.has_value() || errors > 0; }, 10));
    ASSERT_TRUE(flags) << "errors: " << errors;
    EXPECT_EQ(*flags, std::make_pair(true, true)) << "a new social user must choose a name";
    auto exchange = server.lastRequestTo("/sns/oauth2/access_token");
    ASSERT_TRUE(exchange);
    // The exchange has to name the app's own secret, taken from the same configuration the set-up
    // changed.
    EXPECT_EQ(exchange->param("secret").value_or(""), RZAppKeys::weChatAppSecret());
    auto record = RZUserInfoModel::takeUserToken();
    ASSERT_TRUE(record && record->isSignedIn());
    EXPECT_GT(record->ID, 0) << "the summary gives the service's user ID";
    // rfind with position 0 is a prefix test; a missing token becomes an empty string and fails
    // it.
    EXPECT_EQ(record->access_token.value_or("").rfind("wx", 0), 0u) << "the WeChat token";
    EXPECT_EQ(RZUserInfoModel::shareUserinfoModel()->ID, record->ID) << "file and process-wide record agree";
    bool alias = false;
    // Other push calls may be recorded as well, so one alias entry with the type WEIXIN and the
    // service token as its value is enough.
    for (const auto& c : UMPush::calls())
        alias = alias || (c.kind == "alias" && c.type == "WEIXIN" && c.value == record->usr_token.value_or(""));
    EXPECT_TRUE(alias);
    auto login = server.lastRequestTo("/api/User/Login");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->json["Wechat"]["openid"], "OPENID1");
    EXPECT_EQ(errors, 0);
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->dateForKey("oldLoginDate"));
    EXPECT_FALSE(delegate->pendingWeChatState()) << "the state is used up";
}

// Sending a second request replaces the pending state, so the first request's answer no longer
// counts. Taking up an answer uses the state, so the same state cannot start a second sign-in.
TEST_F(SocialSignInTest, EachRequestHasItsOwnStateAndAnAnswerCountsOnce)
{
    WXApi::setInstalled(true);
    delegate->sendAuthRequest();
    delegate->sendAuthRequest();
    ASSERT_EQ(WXApi::sentRequests().size(), 2u);
    const std::string first = WXApi::sentRequests()[0].auth->state, second = WXApi::sentRequests()[1].auth->state;
    EXPECT_NE(first, second);
    EXPECT_GE(second.size(), 16u);
    // The answer to the older request, or one with a state made up elsewhere, is nobody's.
    for (const std::string& state : { first, std::string("folio_wechat_login"), std::string("forged") }) {
        // The code comes from the server for each round, which leaves the state as the one thing
        // wrong with the answer.
        openLink(WXApi::authorizationAnswerURL(server.weChatCode("OPENID9"), state));
        // The condition stays false, so this runs the full 0.3 s and gives an unwanted exchange
        // time to show up in the count.
        settle([] { return false; }, 0.3);
        EXPECT_EQ(tokenCalls(), 0u) << state;
    }
    const std::string code = server.weChatCode("OPENID2");
    ASSERT_TRUE(openLink(WXApi::authorizationAnswerURL(code, second)));
    ASSERT_TRUE(settle([&] { return flags.has_value(); }, 10));
    const auto signedIn = RZUserInfoModel::takeUserToken();
    ASSERT_TRUE(signedIn && signedIn->isSignedIn());
    // The same answer again (replayed) starts nothing.
    flags.reset();
    // The code is new and the state is used: if the state were still accepted, the exchange count
    // would rise to 2 and OPENID3 would replace the signed-in user.
    openLink(WXApi::authorizationAnswerURL(server.weChatCode("OPENID3"), second));
    settle([] { return false; }, 0.3);
    EXPECT_EQ(tokenCalls(), 1u);
    EXPECT_FALSE(flags);
    EXPECT_EQ(RZUserInfoModel::takeUserToken()->usr_token, signedIn->usr_token);
}

TEST_F(SocialSignInTest, WeChatFailuresCallTheErrorBlockAndRefusalsNothing)
{
    WXApi::setInstalled(true);
    delegate->sendAuthRequest();
    // A bad code: the token answer is no token.
    openLink(WXApi::authorizationAnswerURL(std::string("BADCODE"), *delegate->pendingWeChatState()));
    // The exchange is asynchronous, so the error block has to be waited for; exactly one call is
    // expected from one bad code.
    ASSERT_TRUE(settle([&] { return errors > 0; }, 10));
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(flags);
    EXPECT_EQ(RZUserInfoModel::takeUserToken(), nullptr);

    // Refused or cancelled in WeChat: the HUD goes, neither callback runs.
    const size_t calls = tokenCalls();
    // The counts after the loop are compared with those from the bad code: the exchanges stay as
    // they were and errors stays at 1.
    for (int code : { WXErrCodeUserCancel, WXErrCodeAuthDeny }) {
        delegate->sendAuthRequest();
        // Put up by hand so that there is a HUD whose disappearance can be seen.
        RZHUDToast::showMessage(std::string("登录中..."));
        openLink(WXApi::authorizationAnswerURL(std::nullopt, *delegate->pendingWeChatState(), code));
        advance(0.5);
        EXPECT_FALSE(hudText()) << code;
    }
    EXPECT_EQ(tokenCalls(), calls);
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(flags);
}

// The sign-in is complete once the login answers 200 and the token is stored. A summary that fails
// afterwards leaves the ID at 0 but still ends in the success block, so callers must not read an
// ID of 0 as signed out.
TEST_F(SocialSignInTest, AFailedSummaryAfterTheSignInStillFinishesIt)
{
    WXApi::setInstalled(true);
    server.failNext("/api/User/Summary", orchid::Fault::code(500));
    delegate->sendAuthRequest();
    openLink(WXApi::authorizationAnswerURL(server.weChatCode("OPENID4"), *delegate->pendingWeChatState()));
    ASSERT_TRUE(settle([&] { return flags.has_value() || errors > 0; }, 10));
    EXPECT_TRUE(flags) << "signed in since the code 200";
    EXPECT_EQ(errors, 0);
    auto record = RZUserInfoModel::takeUserToken();
    ASSERT_TRUE(record && record->isSignedIn());
    EXPECT_EQ(record->ID, 0) << "no summary: the ID comes later";
}

TEST_F(SocialSignInTest, WeiboAppChainSignsIn)
{
    WeiboSDK::setInstalled(true);
    auto req = WBAuthorizeRequest::request();
    req->redirectURI = RZAppKeys::weiboRedirectURI();
    req->scope = "all";
    delegate->sendWeiBoRequest(req);
    ASSERT_EQ(WeiboSDK::sentRequests().size(), 1u);
    const std::string token = server.weiboToken("5550000001", "微博用户");
    // Weibo's answer brings the user ID and the token itself, so there is no code to exchange; the
    // token goes straight to the profile request and its result on to the service login.
    ASSERT_TRUE(openLink(WeiboSDK::authorizationAnswerURL("5550000001", token)));
    ASSERT_TRUE(settle([&] { return flags.has_value(); }, 10));
    auto record = RZUserInfoModel::takeUserToken();
    ASSERT_TRUE(record && record->isSignedIn());
    EXPECT_EQ(record->access_token.value_or(""), token);
    auto show = server.lastRequestTo("/2/users/show.json");
    ASSERT_TRUE(show);
    EXPECT_EQ(show->param("source").value_or(""), RZAppKeys::weiboAppKey());
    auto login = server.lastRequestTo("/api/User/Login");
    ASSERT_TRUE(login);
    // The login body carries the Weibo profile under its own key, as it carries the WeChat one
    // under "Wechat".
    EXPECT_EQ(login->json["Weibo"]["idstr"], "5550000001");
    EXPECT_EQ(errors, 0);
}

TEST_F(SocialSignInTest, WeiboFailuresShowTheToastAndNeverTheErrorBlock)
{
    WeiboSDK::setInstalled(true);
    ASSERT_TRUE(openLink(WeiboSDK::authorizationAnswerURL("5550000001", "EXPIREDTOKEN")));
    // Neither block reports a Weibo failure, so the toast's text is the event to wait for.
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
    // The count stays at 1 from the first share: with WeChat missing, the message is not sent and
    // the alert shows in its place.
    EXPECT_EQ(WXApi::sentRequests().size(), 1u);
    EXPECT_EQ(RZAlert::visibleAlerts().size(), 1u);

    QQApiInterface::setInstalled(true);
    auto qq = SendMessageToQQReq::reqWithContent(QQApiNewsObject::objectWithURL("http://w", "t", "", "http://p"));
    delegate->tencentShareWith(qq, 5);
    // Scene 7 stands between the two known ones: 5 goes to a chat and 6 to QZone, and two requests
    // in that order show that 7 was dropped without disturbing its neighbours.
    delegate->tencentShareWith(qq, 7);
    delegate->tencentShareWith(qq, 6);
    ASSERT_EQ(QQApiInterface::sentRequests().size(), 2u);
    EXPECT_EQ(QQApiInterface::sentRequests()[0].target, QQApiInterface::Target::Chat);
    EXPECT_EQ(QQApiInterface::sentRequests()[1].target, QQApiInterface::Target::QZone);
}
