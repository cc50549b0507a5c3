/*
 * Checks how the WeChat, QQ and Weibo interfaces send requests and take answers, without the real
 * apps. Sending depends on a registered app id and an installed flag, and the requests that pass
 * are read back from a sent list. Answers travel the other way: a link goes to handleOpenURL,
 * which either refuses it or passes one response object to the delegate. The state sits behind
 * static calls, so the fixture resets it before each test. The last test covers the Weibo web
 * login, where a code is taken from a redirect address.
 */
#include "support/FolioTest.h"

#include <SDK/QQ/QQApiInterface.h>
#include <SDK/WeChat/WXApi.h>
#include <SDK/Weibo/WeiboSDK.h>

namespace {

class SocialSDKTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        // Registration, the installed flag and the sent list would otherwise carry over between
        // tests, and checks such as "not installed" would depend on the order they run in.
        WXApi::reset();
        QQApiInterface::reset();
        WeiboSDK::reset();
    }
};

// Keeps the answers in order of arrival, so a test can check both their number and their content;
// it stays empty when a link is refused.
struct WXRecorder : WXApiDelegate {
    std::vector<std::shared_ptr<BaseResp>> answers;
    void onResp(const std::shared_ptr<BaseResp>& r) override { answers.push_back(r); }
};

} // namespace

TEST_F(SocialSDKTest, WeChatSendsOnlyWhenInstalledAndRegistered)
{
    auto auth = SendAuthReq::create();
    auth->scope = "snsapi_userinfo";
    EXPECT_FALSE(WXApi::sendReq(auth)) << "nothing registered, not installed";
    WXApi::registerApp("wx123");
    EXPECT_FALSE(WXApi::sendReq(auth)) << "not installed";
    WXApi::setInstalled(true);
    EXPECT_TRUE(WXApi::isWXAppInstalled());
    EXPECT_TRUE(WXApi::sendReq(auth));
    auto share = SendMessageToWXReq::create();
    share->scene = WXSceneTimeline;
    EXPECT_TRUE(WXApi::sendReq(share));
    // Only the two accepted requests are listed; the two refused above left no entry.
    ASSERT_EQ(WXApi::sentRequests().size(), 2u);
    EXPECT_EQ(WXApi::sentRequests()[0].auth->scope, "snsapi_userinfo");
    EXPECT_EQ(WXApi::sentRequests()[1].message->scene, WXSceneTimeline);
}

TEST_F(SocialSDKTest, WeChatAnswerLinksOfThisAppOnly)
{
    WXApi::registerApp("wx123");
    WXRecorder rec;
    // The link builder is given no app id, so registerApp has to come before it for the link to
    // match this app.
    EXPECT_TRUE(WXApi::handleOpenURL(WXApi::authorizationAnswerURL("C0DE", "folio"), &rec));
    ASSERT_EQ(rec.answers.size(), 1u);
    // The delegate receives the base response type; the cast proves that this is a login answer
    // and gives access to its code and state.
    auto auth = std::dynamic_pointer_cast<SendAuthResp>(rec.answers[0]);
    ASSERT_TRUE(auth);
    EXPECT_EQ(auth->errCode, WXSuccess);
    EXPECT_EQ(auth->code.value_or(""), "C0DE");
    EXPECT_EQ(auth->state, "folio");

    // errCode is compared only for handled links, so the 0 in the refused rows has no meaning. The
    // scheme must equal the registered id in full, and the host must be a known one. A login
    // answer with errCode 0 but no code turns into a denial, while a share answer needs no code to
    // succeed.
    struct Case {
        std::string url;
        bool handled;
        int errCode;
    } cases[] = {
        { "wx999://oauth?code=C&state=s&errCode=0", false, 0 },     // another app's link
        { "wx1234://oauth?code=C&state=s&errCode=0", false, 0 },    // a longer id is another app
        { "xwx123://oauth?code=C", false, 0 },
        { "wx123://unknown?code=C", false, 0 },
        { "wx123//oauth?code=C", false, 0 },
        { "wx123://oauth?state=s&errCode=-2", true, WXErrCodeUserCancel },
        { "wx123://oauth?state=s&errCode=0", true, WXErrCodeAuthDeny }, // a grant without a code
        { "wx123://share?errCode=0", true, WXSuccess },
    };
    for (const auto& c : cases) {
        WXRecorder r;
        EXPECT_EQ(WXApi::handleOpenURL(c.url, &r), c.handled) << c.url;
        if (c.handled) {
            ASSERT_EQ(r.answers.size(), 1u) << c.url;
            EXPECT_EQ(r.answers[0]->errCode, c.errCode) << c.url;
        } else {
            // Returning false is not enough: a refused link must not reach the delegate either.
            EXPECT_TRUE(r.answers.empty()) << c.url;
        }
    }
}

TEST_F(SocialSDKTest, QQSharesGoToTheirTargets)
{
    auto req = SendMessageToQQReq::reqWithContent(QQApiNewsObject::objectWithURL("http://w/1", "T", "", "http://w/t.jpg"));
    // The same request is sent at each stage, so only the state changes the result: first no app
    // id, then no installed app, then success. The id is set through QQSignIn, yet QQApiInterface
    // goes by it.
    EXPECT_EQ(QQApiInterface::sendReq(req), QQApiSendResult::AppNotRegistered);
    QQSignIn::initWithAppId("1104");
    EXPECT_EQ(QQApiInterface::sendReq(req), QQApiSendResult::QQNotInstalled);
    QQApiInterface::setInstalled(true);
    EXPECT_EQ(QQApiInterface::sendReq(req), QQApiSendResult::Success);
    EXPECT_EQ(QQApiInterface::SendReqToQZone(req), QQApiSendResult::Success);
    // Registered and installed by now, so the missing content alone causes this result, and the
    // request is not added to the sent list.
    EXPECT_EQ(QQApiInterface::sendReq(SendMessageToQQReq::reqWithContent(nullptr)), QQApiSendResult::MessageContentNull);
    ASSERT_EQ(QQApiInterface::sentRequests().size(), 2u);
    EXPECT_EQ(QQApiInterface::sentRequests()[0].target, QQApiInterface::Target::Chat);
    EXPECT_EQ(QQApiInterface::sentRequests()[1].target, QQApiInterface::Target::QZone);
    auto news = std::dynamic_pointer_cast<QQApiNewsObject>(QQApiInterface::sentRequests()[1].request->message);
    ASSERT_TRUE(news);
    EXPECT_EQ(news->previewImageURL, "http://w/t.jpg");

    struct Rec : QQApiInterfaceDelegate {
        int count = 0;
        std::string result;
        void onResp(const std::shared_ptr<QQBaseResp>& r) override { ++count; result = r->result; }
    } rec;
    // The result is kept as text, so the error arrives as the string "-4" and not as a number.
    EXPECT_TRUE(QQApiInterface::handleOpenURL(QQApiInterface::shareAnswerURL("-4"), &rec));
    EXPECT_EQ(rec.result, "-4");
    // This link carries another app's id, and the next one has a host that merely begins with
    // "response". Neither may call the delegate, so the count stays at 1.
    EXPECT_FALSE(QQApiInterface::handleOpenURL("tencent9999://response?result=0", &rec));
    EXPECT_FALSE(QQApiInterface::handleOpenURL("tencent1104://responsex", &rec));
    EXPECT_EQ(rec.count, 1);
}

TEST_F(SocialSDKTest, WeiboAppAnswers)
{
    WeiboSDK::registerApp("2045");
    struct Rec : WeiboSDKDelegate {
        std::vector<std::shared_ptr<WBBaseResponse>> answers;
        void didReceiveWeiboResponse(const std::shared_ptr<WBBaseResponse>& r) override { answers.push_back(r); }
    } rec;
    EXPECT_TRUE(WeiboSDK::handleOpenURL(WeiboSDK::authorizationAnswerURL("u1", "tok"), &rec));
    // An empty user id still counts as handled: the delegate is told, but with a denial instead of
    // a success.
    EXPECT_TRUE(WeiboSDK::handleOpenURL(WeiboSDK::authorizationAnswerURL("", "tok"), &rec));
    EXPECT_TRUE(WeiboSDK::handleOpenURL(WeiboSDK::shareAnswerURL(), &rec));
    // Refused for a foreign app id, and the next for an unknown type; the three answers expected
    // below show that neither reached the delegate.
    EXPECT_FALSE(WeiboSDK::handleOpenURL("wb9999://response?type=auth&statusCode=0&uid=u&access_token=t", &rec));
    EXPECT_FALSE(WeiboSDK::handleOpenURL("wb2045://response?type=other", &rec));
    ASSERT_EQ(rec.answers.size(), 3u);
    auto auth = std::dynamic_pointer_cast<WBAuthorizeResponse>(rec.answers[0]);
    ASSERT_TRUE(auth);
    EXPECT_EQ(auth->statusCode, WeiboSDKResponseStatusCodeSuccess);
    EXPECT_EQ(auth->userID, "u1");
    EXPECT_EQ(auth->accessToken, "tok");
    EXPECT_EQ(rec.answers[1]->statusCode, WeiboSDKResponseStatusCodeAuthDeny) << "a grant without its user is refused";
    EXPECT_TRUE(std::dynamic_pointer_cast<WBSendMessageToWeiboResponse>(rec.answers[2]));

    // The app id is already registered here, so the installed flag alone decides, and only the
    // second request is recorded.
    EXPECT_FALSE(WeiboSDK::sendRequest(WBAuthorizeRequest::request())) << "not installed";
    WeiboSDK::setInstalled(true);
    EXPECT_TRUE(WeiboSDK::sendRequest(WBAuthorizeRequest::request()));
    EXPECT_EQ(WeiboSDK::sentRequests().size(), 1u);
}

TEST_F(SocialSDKTest, WeiboWebCodeOnlyFromTheRegisteredRedirect)
{
    const std::string redirect = "https://folio.example/weibo/callback";
    // An empty optional means that no code may be taken. Letter case in the host, a slash after
    // the path and an explicit port 443 make no difference, and the code is percent-decoded, so
    // x%2By gives x+y. A different scheme, host, port or path, or a user name before the host,
    // rules the address out, as does the redirect appearing only inside another address's query.
    // An empty code counts as none, and xcode is not mistaken for code.
    struct Case {
        std::string url;
        std::optional<std::string> code;
    } cases[] = {
        { "https://folio.example/weibo/callback?code=abc123", "abc123" },
        { "https://FOLIO.example/weibo/callback/?state=1&code=abc", "abc" },
        { "https://folio.example:443/weibo/callback?code=x%2By", "x+y" },
        { "https://folio.example/weibo/callback?code=", std::nullopt },
        { "https://folio.example/weibo/callback", std::nullopt },
        { "https://folio.example/weibo/callback?xcode=1", std::nullopt },
        { "https://evil.example/weibo/callback?code=abc", std::nullopt },
        { "https://evil.example/?next=https://folio.example/weibo/callback?code=abc", std::nullopt },
        { "https://evil.example/login?code=abc", std::nullopt },
        { "http://folio.example/weibo/callback?code=abc", std::nullopt },
        { "https://folio.example:8443/weibo/callback?code=abc", std::nullopt },
        { "https://folio.example/weibo/callbackx?code=abc", std::nullopt },
        { "https://folio.example/weibo?code=abc", std::nullopt },
        { "https://folio.example.evil.example/weibo/callback?code=abc", std::nullopt },
        { "https://user@folio.example/weibo/callback?code=abc", std::nullopt },
        { "not a url code=abc", std::nullopt },
    };
    // The address is printed on failure because all rows share this one check.
    for (const auto& c : cases)
        EXPECT_EQ(WeiboSDK::authorizationCodeFromRedirect(c.url, redirect), c.code) << c.url;
}
