// WeChat and Weibo from the sign-in screen, against the stand-in's WeChat and Weibo web APIs:
// Weibo without its app on Weibo's own page (the registered redirect caught and never loaded, the
// secret in the token form and in no log line, a page closed during the exchange signing nobody
// in), Weibo through its app, WeChat through its app (another state does nothing).
#include "LoginFixture.h"

#include <UIKit/ScriptableWebEngine.h>
#include <UIKit/UIWebView.h>

namespace {

class SocialRoadsTest : public LoginFixture {
protected:
    // Weibo tapped without the Weibo app: the in-app page, loaded.
    std::shared_ptr<ScriptableWebEngine> openWeiboPage(const std::shared_ptr<RZLoginController>& login)
    {
        // Without the app, a tap on the Weibo button opens the in-app web view, which the rest of
        // this helper relies on.
        WeiboSDK::setInstalled(false);
        advance(2); // the buttons take touches once faded in
        EXPECT_TRUE(host->tap(login->weiBoLoginBtn));
        advance(0.3); // the page grows in, then loads
        EXPECT_TRUE(login->webView);
        if (!login->webView)
            return nullptr;
        auto engine = std::dynamic_pointer_cast<ScriptableWebEngine>(login->webView->engine());
        // The page arrives from the local server, so its links are polled for. A null engine keeps
        // the condition false until the wait runs out; the expectation then fails and the caller's
        // ASSERT_TRUE on the result stops the test.
        EXPECT_TRUE(settle([&] { return engine && !engine->links().empty(); }));
        return engine;
    }
    std::string redirectLink(const ScriptableWebEngine& engine)
    {
        // rfind with position 0 can match only at the very start, so a link that merely carries
        // the redirect address in its query is passed over. An empty result means the page has no
        // such link.
        for (const auto& l : engine.links())
            if (l.rfind(RZAppKeys::weiboRedirectURI(), 0) == 0)
                return l;
        return {};
    }
};

} // namespace

TEST_F(SocialRoadsTest, WeiboWithoutItsAppSignsInOnWeibosPage)
{
    // Raised before the screen opens, so the log check at the end also covers the debug lines
    // written during the sign-in.
    Log::setLevel(LogLevel::Debug);
    auto login = openSignIn();
    ASSERT_TRUE(login);
    auto engine = openWeiboPage(login);
    ASSERT_TRUE(engine);
    auto authorize = server.lastRequestTo("/oauth2/authorize");
    ASSERT_TRUE(authorize);
    EXPECT_EQ(authorize->param("client_id").value_or(""), RZAppKeys::weiboAppKey());
    EXPECT_EQ(authorize->param("redirect_uri").value_or(""), RZAppKeys::weiboRedirectURI());

    const std::string link = redirectLink(*engine);
    ASSERT_FALSE(link.empty());
    // Counting the engine's requests before the click shows that the caught redirect caused no
    // page load, beyond what clickLink returns.
    const size_t fetched = engine->requests.size();
    EXPECT_FALSE(engine->clickLink(link)) << "the redirect is caught, not loaded";
    EXPECT_EQ(engine->requests.size(), fetched);
    ASSERT_TRUE(server.waitForRequests("/oauth2/access_token", 1));
    const std::string form = server.lastRequestTo("/oauth2/access_token")->body;
    EXPECT_NE(form.find("client_secret=" + RZAppKeys::weiboAppSecret()), std::string::npos);
    EXPECT_NE(form.find("grant_type=authorization_code"), std::string::npos);
    // The 5 is the length of "code=". The rest of the link is taken as the code, which works
    // because nothing follows it there: "...?code=abc" gives "abc".
    EXPECT_NE(form.find("code=" + link.substr(link.find("code=") + 5)), std::string::npos);

    // The page shrinks away; the Weibo user, the service sign-in, the summary.
    ASSERT_TRUE(settle([&] { return !login->webView; }, 5) || (advance(0.3), !login->webView));
    advance(0.3);
    // The token, the Weibo user and the service sign-in follow one another over the network before
    // this screen appears, hence the longer wait.
    ASSERT_TRUE(settle([&] { return std::dynamic_pointer_cast<RZSettingUserInfoController>(front()) != nullptr; }, 10)) << "in front: " << frontName();
    auto show = server.lastRequestTo("/2/users/show.json");
    ASSERT_TRUE(show);
    EXPECT_EQ(show->param("source").value_or(""), RZAppKeys::weiboAppKey());
    auto signIn = server.lastRequestTo("/api/User/Login");
    ASSERT_TRUE(signIn);
    ASSERT_TRUE(signIn->json.contains("Weibo"));
    // The user sent to the service must be the one asked for at Weibo. The "?" fallback keeps a
    // missing uid from matching an empty idstr.
    EXPECT_EQ(signIn->json["Weibo"]["idstr"], show->param("uid").value_or("?"));
    auto record = RZUserInfoModel::takeUserToken();
    ASSERT_TRUE(record && record->isSignedIn());
    EXPECT_GT(record->ID, 0);
    EXPECT_EQ(successes, 0) << "a new Weibo user completes the profile first";
    const std::string token = record->access_token.value_or("");
    // Needed before the loop below: searching for an empty string succeeds at position 0 of every
    // line, so an empty token would make each log line look like a leak.
    EXPECT_FALSE(token.empty());
    for (const auto& line : logs()) {
        EXPECT_EQ(line.find(RZAppKeys::weiboAppSecret()), std::string::npos) << line;
        EXPECT_EQ(line.find(token), std::string::npos) << line;
    }
}

TEST_F(SocialRoadsTest, ClosingWeibosPageDuringTheExchangeSignsNobodyIn)
{
    auto login = openSignIn();
    ASSERT_TRUE(login);
    auto engine = openWeiboPage(login);
    ASSERT_TRUE(engine);
    const std::string link = redirectLink(*engine);
    ASSERT_FALSE(link.empty());
    // The fault is set before the click, because the click starts the exchange it has to slow
    // down.
    server.failNext("/oauth2/access_token", orchid::Fault::delay(600));
    EXPECT_FALSE(engine->clickLink(link));
    // The close button on the page, while the token is on its way.
    auto close = host->findByAccessibilityLabel("关闭");
    ASSERT_TRUE(close);
    // The lookup above proves that the page offers a button labelled "关闭"; the closing itself is
    // driven by calling the controller directly.
    login->cancelWeibo();
    advance(0.3);
    EXPECT_FALSE(login->webView);
    // The exchange did reach the server, so the checks below show that its answer was dropped and
    // not that it was never asked for.
    ASSERT_TRUE(server.waitForRequests("/oauth2/access_token", 1));
    // A condition that is never true makes settle wait its full time. The delayed token answer
    // gets its chance to arrive before the absence of further requests is checked.
    settle([] { return false; }, 1.0);
    advance(1);
    EXPECT_TRUE(server.requestsTo("/2/users/show.json").empty());
    EXPECT_TRUE(server.requestsTo("/api/User/Login").empty());
    EXPECT_EQ(RZUserInfoModel::takeUserToken(), nullptr);
    EXPECT_EQ(front(), login) << "the screen is as it was";
}

TEST_F(SocialRoadsTest, OnlyTheRegisteredRedirectIsCaught)
{
    auto login = openSignIn();
    ASSERT_TRUE(login);
    auto engine = openWeiboPage(login);
    ASSERT_TRUE(engine);
    const std::string link = redirectLink(*engine);
    // The address carries "code=abc" inside another parameter. Code that looked for "code="
    // anywhere would take "abc" for an authorization code and start an exchange.
    const std::string foreign = server.baseURL() + "/weibo/oauth2/authorize?client_id=1&redirect_uri=x&next=code=abc";
    EXPECT_TRUE(engine->navigate(foreign)) << "an address holding \"code=\" that is not the redirect loads";
    settle([] { return false; }, 0.3);
    EXPECT_TRUE(server.requestsTo("/oauth2/access_token").empty());
    // The added parameter means the code no longer runs to the end of the address, which tests
    // where the controller cuts it.
    EXPECT_FALSE(engine->navigate(link + "&state=x"));
    ASSERT_TRUE(server.waitForRequests("/oauth2/access_token", 1));
    const std::string code = link.substr(link.find("code=") + 5);
    // The "&" in the search marks the end of the code in the form. For "code=abc&state=x" the form
    // must hold "code=abc&"; had the state been taken along and escaped, it would not be found.
    EXPECT_NE(server.lastRequestTo("/oauth2/access_token")->body.find("code=" + code + "&"), std::string::npos) << "the code alone";
}

TEST_F(SocialRoadsTest, AFailedExchangeKeepsThePageOpen)
{
    auto login = openSignIn();
    ASSERT_TRUE(login);
    auto engine = openWeiboPage(login);
    ASSERT_TRUE(engine);
    server.failNext("/oauth2/access_token", orchid::Fault::status(400));
    // The redirect is still caught when the exchange is about to fail; the 400 answers the token
    // request and not the page.
    EXPECT_FALSE(engine->clickLink(redirectLink(*engine)));
    EXPECT_TRUE(waitForToast("出错啦!"));
    EXPECT_TRUE(login->webView) << "the page stays and can be closed";
    login->cancelWeibo();
    advance(0.5);
    EXPECT_FALSE(login->webView);
}

TEST_F(SocialRoadsTest, WeiboThroughItsAppSignsIn)
{
    auto login = openSignIn();
    ASSERT_TRUE(login);
    WeiboSDK::registerApp(RZAppKeys::weiboAppKey());
    // With the app installed the same button sends a request through the SDK, and no web view is
    // involved.
    WeiboSDK::setInstalled(true);
    advance(2);
    host->tap(login->weiBoLoginBtn);
    ASSERT_EQ(WeiboSDK::sentRequests().size(), 1u);
    auto request = std::dynamic_pointer_cast<WBAuthorizeRequest>(WeiboSDK::sentRequests()[0]);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->redirectURI, RZAppKeys::weiboRedirectURI());
    EXPECT_EQ(request->scope, "all");
    // This answer already carries an access token, so there is no code to exchange. It enters by
    // the app's open-URL path, as an answer from another app would.
    ASSERT_TRUE(app->hostOpenURL(NSURL::URLWithString(WeiboSDK::authorizationAnswerURL("5550000123", server.weiboToken("5550000123", "微博朋友")))));
    ASSERT_TRUE(settle([&] { return std::dynamic_pointer_cast<RZSettingUserInfoController>(front()) != nullptr; }, 10)) << "in front: " << frontName();
    EXPECT_EQ(RZUserInfoModel::takeUserToken()->nickname.value_or(""), "微博朋友");
}

TEST_F(SocialRoadsTest, WeChatSignsInAndAnAnswerWithAnotherStateDoesNothing)
{
    launchToTabBar();
    app->registerURLScheme("weixin");
    WXApi::setInstalled(true);
    auto login = openSignIn();
    ASSERT_TRUE(login);
    ASSERT_FALSE(login->loginBtn->isHidden());
    advance(2);
    ASSERT_TRUE(host->tap(login->loginBtn));
    ASSERT_EQ(WXApi::sentRequests().size(), 1u);
    // The state is read from the request really sent, since an answer is accepted only if it
    // brings the same value back.
    const std::string state = WXApi::sentRequests()[0].auth->state;

    // An answer to no request of this app's.
    app->hostOpenURL(NSURL::URLWithString(WXApi::authorizationAnswerURL(server.weChatCode("OPENID7"), "folio_wechat_login")));
    // Time for a wrongly accepted answer to reach the server; without the wait the empty request
    // list would prove nothing.
    settle([] { return false; }, 0.3);
    advance(0.5);
    EXPECT_TRUE(server.requestsTo("/sns/oauth2/access_token").empty());
    EXPECT_EQ(RZUserInfoModel::takeUserToken(), nullptr);

    // The real answer: a new WeChat user, so the completion follows.
    ASSERT_TRUE(app->hostOpenURL(NSURL::URLWithString(WXApi::authorizationAnswerURL(server.weChatCode("OPENID7", "微信朋友"), state))));
    ASSERT_TRUE(settle([&] { return std::dynamic_pointer_cast<RZSettingUserInfoController>(front()) != nullptr; }, 10)) << "in front: " << frontName();
    auto record = RZUserInfoModel::takeUserToken();
    ASSERT_TRUE(record && record->isSignedIn());
    EXPECT_EQ(successes, 0);

    // A WeChat user who completed the profile before: signed in, the stack closes on Profile.
    advance(1);
    auto completion = std::dynamic_pointer_cast<RZSettingUserInfoController>(front());
    completion->nameTextField->setText(std::string("微信朋友"));
    host->tap(completion->nextBtn);
    ASSERT_TRUE(settle([&] { return frontName() == "RZMayFollowing"; }, 5));
    // Dismisses the whole sign-in stack, so that the second round starts again from the tab bar.
    completion->navigationController()->dismissViewControllerAnimated(false);
    advance(1);
    // Clears the sign-in on the device while the server still knows the user. That makes the next
    // round a returning user's sign-in.
    RZUserInfoModel::removeSignIn();
    login = openSignIn();
    ASSERT_TRUE(login);
    advance(2);
    host->tap(login->loginBtn);
    // The list still holds the first round's request, so the newest one is at the back. Its state
    // must differ, or an old answer could be used again.
    const std::string again = WXApi::sentRequests().back().auth->state;
    EXPECT_NE(again, state);
    ASSERT_TRUE(app->hostOpenURL(NSURL::URLWithString(WXApi::authorizationAnswerURL(server.weChatCode("OPENID7"), again))));
    // A returning user skips the profile completion: the stack closes, the success is reported and
    // the Profile tab is selected.
    ASSERT_TRUE(settle([&] { return !presented(); }, 10));
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(tabBar()->selectedIndex(), 1);
    EXPECT_EQ(RZUserInfoModel::takeUserToken()->ID, record->ID) << "the same user";
}

TEST_F(SocialRoadsTest, AFailedWeChatStepShowsItsToastAndTheScreenStays)
{
    launchToTabBar();
    app->registerURLScheme("weixin");
    WXApi::setInstalled(true);
    auto login = openSignIn();
    ASSERT_TRUE(login);
    advance(2);
    host->tap(login->loginBtn);
    // The state is the right one, so the answer is accepted and the failure comes from the
    // exchange, as the server never issued this code.
    app->hostOpenURL(NSURL::URLWithString(WXApi::authorizationAnswerURL(std::string("BADCODE"), WXApi::sentRequests()[0].auth->state)));
    EXPECT_TRUE(waitForToast("登录出错,请重新登录!", 10));
    EXPECT_EQ(front(), login);
    EXPECT_EQ(RZUserInfoModel::takeUserToken(), nullptr);
}
