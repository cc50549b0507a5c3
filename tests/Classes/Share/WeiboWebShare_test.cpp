// Weibo without its app: the share page signs in on Weibo's page (served by the stand-in), catches
// only the registered redirect, trades the code for a token with the app's secret and posts the
// four-part text with the cover.
#include "ShareFixture.h"

#include <UIKit/ScriptableWebEngine.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIWebView.h>

namespace {

// Starts with Weibo registered but not installed, which sends the share page down the web route.
// The helpers carry a test to the loaded sign-in page and find the redirect link on it; the test
// then decides how the sign-in goes on.
class WeiboWebShareTest : public ShareFixture {
protected:
    void SetUp() override
    {
        ShareFixture::SetUp();
        WeiboSDK::registerApp(RZAppKeys::weiboAppKey());
        WeiboSDK::setInstalled(false);
        // Lets debug lines through, so that the first test's search of the logs for the secret and
        // the token covers them as well.
        Log::setLevel(LogLevel::Debug);
    }
    // Publishes with Weibo chosen and waits until Weibo's sign-in page has loaded.
    std::shared_ptr<ScriptableWebEngine> publishToWeibo(const std::shared_ptr<RZShareMessageEditController>& page)
    {
        // The button with tag 5 is Weibo's. Clicking it only chooses the target; share() below
        // starts the publishing.
        for (const auto& v : page->btns())
            if (auto b = std::dynamic_pointer_cast<UIButton>(v); b && b->tag() == 5)
                page->click(b);
        page->share();
        advance(0.3); // the sign-in view grows in, then loads
        EXPECT_TRUE(page->webView);
        // An EXPECT does not end the function, so a missing web view has to be handled before it
        // is used. Callers check the result with ASSERT_TRUE for the same reason.
        if (!page->webView)
            return nullptr;
        auto engine = std::dynamic_pointer_cast<ScriptableWebEngine>(page->webView->engine());
        // Links on the page are the sign that it has loaded. The lambda tests engine first because
        // the cast gives null for another kind of engine.
        EXPECT_TRUE(settle([&] { return engine && !engine->links().empty(); }));
        return engine;
    }
    std::string redirectLink(const ScriptableWebEngine& engine)
    {
        // rfind with position 0 matches at the very start, so a link that merely contains the
        // redirect address further on is passed over. Without a match the result is an empty
        // string.
        for (const auto& l : engine.links())
            if (l.rfind(RZAppKeys::weiboRedirectURI(), 0) == 0)
                return l;
        return {};
    }
};

} // namespace

TEST_F(WeiboWebShareTest, SignsInPostsTheTextAndCloses)
{
    auto entry = draftWork("春游#踏青#");
    auto page = openSharePage(entry);
    // Waits for the 300-point-wide cover before publishing, since the picture goes out with the
    // post.
    settle([&] { return page->thumbImageView->image() && page->thumbImageView->image()->size().width == 300; });
    auto engine = publishToWeibo(page);
    ASSERT_TRUE(engine);
    EXPECT_TRUE(presented(page)) << "the page stays while the web route runs";
    ASSERT_TRUE(server.lastRequestTo("/oauth2/authorize"));
    auto authorize = *server.lastRequestTo("/oauth2/authorize");
    EXPECT_EQ(authorize.param("client_id").value_or(""), RZAppKeys::weiboAppKey());
    EXPECT_EQ(authorize.param("redirect_uri").value_or(""), RZAppKeys::weiboRedirectURI());

    const std::string link = redirectLink(*engine);
    ASSERT_FALSE(link.empty());
    // Counted before the click, so an equal count afterwards shows that the engine fetched nothing
    // for the redirect.
    const size_t fetchedBefore = engine->requests.size();
    EXPECT_FALSE(engine->clickLink(link)) << "the redirect is caught, not loaded";
    EXPECT_EQ(engine->requests.size(), fetchedBefore);
    ASSERT_TRUE(server.waitForRequests("/oauth2/access_token", 1));
    auto token = *server.lastRequestTo("/oauth2/access_token");
    const std::string form = token.body;
    EXPECT_NE(form.find("client_secret=" + RZAppKeys::weiboAppSecret()), std::string::npos);
    EXPECT_NE(form.find("grant_type=authorization_code"), std::string::npos);
    EXPECT_NE(form.find("client_id=" + RZAppKeys::weiboAppKey()), std::string::npos);
    // The server having seen the request does not mean the page has its answer yet, so the test
    // also waits until the token is in dict.
    ASSERT_TRUE(settle([&] { return page->dict.is_object() && page->dict.contains("access_token"); }));

    advance(0.3); // the sign-in view shrinks away, then the post goes
    ASSERT_TRUE(server.waitForRequests("/2/statuses/upload.json", 1));
    ASSERT_TRUE(settle([&] { return toastShows("分享成功"); }));
    auto posts = server.state()["weibo"]["posts"];
    ASSERT_EQ(posts.size(), 1u);
    // Four parts in order: the title with its own #踏青# tag untouched, the fixed invitation, the
    // work's link and the closing credit.
    EXPECT_EQ(posts[0]["text"], "春游#踏青# 点击链接播放超酷H5大片>> " + *entry->Uri + "  (通过 #Folio# 制作) @热门Folio");
    EXPECT_EQ(posts[0]["pic_type"], "image/png");
    EXPECT_EQ(posts[0]["pic_name"], "my.png");
    EXPECT_FALSE(page->webView);
    // The success toast appears first; the page needs this further second to close.
    advance(1);
    EXPECT_FALSE(presented(page));
    ASSERT_TRUE(WBAccent::accent()) << "the token of a successful post is kept";
    EXPECT_EQ(WBAccent::accent()->access_token, page->dict["access_token"].get<std::string>());
    // Neither the app secret nor the token may appear in a log line, although both were used in
    // this run. A failure prints the line that gave it away.
    for (const auto& line : logs()) {
        EXPECT_EQ(line.find(RZAppKeys::weiboAppSecret()), std::string::npos) << line;
        EXPECT_EQ(line.find(page->dict["access_token"].get<std::string>()), std::string::npos) << line;
    }
}

// Two addresses that both hold a code: the foreign one must load and trigger no token request, the
// registered one must be caught even with a field added.
TEST_F(WeiboWebShareTest, OnlyTheRegisteredRedirectIsCaught)
{
    auto entry = draftWork("春游");
    auto page = openSharePage(entry);
    auto engine = publishToWeibo(page);
    ASSERT_TRUE(engine);
    const std::string link = redirectLink(*engine);
    ASSERT_FALSE(link.empty());
    // An address holding "code=" that is not the redirect loads like any other page.
    const std::string foreign = server.baseURL() + "/weibo/oauth2/authorize?client_id=1&redirect_uri=x&next=code=abc";
    EXPECT_TRUE(engine->navigate(foreign));
    // The condition is never true, so this simply lets 0.3 seconds pass, time in which a wrongly
    // caught code would have reached the server.
    settle([] { return false; }, 0.3);
    EXPECT_TRUE(server.requestsTo("/oauth2/access_token").empty());
    // The redirect with more fields after the code hands over the code alone.
    EXPECT_FALSE(engine->navigate(link + "&state=x"));
    ASSERT_TRUE(server.waitForRequests("/oauth2/access_token", 1));
    // Skips the five characters of "code=" and takes the rest, which works because the code is the
    // last field of the link on the page.
    const std::string code = link.substr(link.find("code=") + 5);
    // The "&" after the code is part of the search: it proves the value ended there, where code
    // plus "&state=x" taken whole would not match.
    EXPECT_NE(server.lastRequestTo("/oauth2/access_token")->body.find("code=" + code + "&"), std::string::npos);
}

TEST_F(WeiboWebShareTest, AClosedSignInPostsNothingWhenTheTokenComesLate)
{
    auto entry = draftWork("春游");
    auto page = openSharePage(entry);
    auto engine = publishToWeibo(page);
    ASSERT_TRUE(engine);
    // The fault must be in place before the click, since the click itself starts the token
    // request.
    server.failNext("/oauth2/access_token", orchid::Fault::delay(400));
    engine->clickLink(redirectLink(*engine));
    std::shared_ptr<UIButton> close;
    // The web view's own subviews are searched, and the last button among them is kept as the
    // close button.
    for (const auto& v : page->webView->subviews())
        if (auto b = std::dynamic_pointer_cast<UIButton>(v))
            close = b;
    ASSERT_TRUE(close);
    host->tap(close);
    advance(0.3);
    EXPECT_FALSE(page->webView);
    ASSERT_TRUE(server.waitForRequests("/oauth2/access_token", 1));
    // First the late answer gets time to arrive, then the host's clock moves on for anything it
    // might start, then a post would have time to reach the server. Checking earlier would pass
    // without proving anything.
    settle([] { return false; }, 0.5);
    advance(0.5);
    settle([] { return false; }, 0.3);
    EXPECT_TRUE(server.requestsTo("/2/statuses/upload.json").empty());
    EXPECT_TRUE(presented(page));
    // The token did arrive, but a sign-in that was closed leaves none stored.
    EXPECT_FALSE(WBAccent::accent());
}

// The failing counterpart of the previous test: the exchange breaks off after the sign-in was
// cancelled, and neither an error nor a post may follow. It cancels through cancelWeibo() instead
// of a tap.
TEST_F(WeiboWebShareTest, AClosedSignInShowsNothingWhenTheExchangeFailsLate)
{
    auto entry = draftWork("春游");
    auto page = openSharePage(entry);
    auto engine = publishToWeibo(page);
    ASSERT_TRUE(engine);
    server.failNext("/oauth2/access_token", orchid::Fault::stall(300));
    engine->clickLink(redirectLink(*engine));
    page->cancelWeibo();
    advance(0.3);
    EXPECT_FALSE(page->webView);
    ASSERT_TRUE(server.waitForRequests("/oauth2/access_token", 1));
    settle([] { return false; }, 1.0);
    advance(0.3);
    EXPECT_FALSE(toastShows("出错啦!")) << "the page that asked is gone";
    EXPECT_TRUE(server.requestsTo("/2/statuses/upload.json").empty());
    EXPECT_TRUE(presented(page));
}

TEST_F(WeiboWebShareTest, FaultyAnswersShowTheErrorAndKeepNoToken)
{
    struct Case {
        const char* name;
        std::function<void()> fault;
        bool signInStaysOpen;
        bool posts;
    };
    // The first two faults hit the token step, so the sign-in view stays open and no post is
    // tried. The last two hit the upload, when the view has already closed. The error_code case
    // fails through its body, so the page has to read the answer and not just its status.
    const std::vector<Case> cases = {
        { "a token answer without a token", [&] { server.failNext("/oauth2/access_token", orchid::Fault::body(R"({"uid":"1","expires_in":100})")); }, true, false },
        { "a refused token request", [&] { server.failNext("/oauth2/access_token", orchid::Fault::status(400)); }, true, false },
        { "an upload answered with error_code", [&] { server.failNext("/2/statuses/upload.json", orchid::Fault::body(R"({"error_code":20019,"error":"repeat"})")); }, false, true },
        { "a failed upload", [&] { server.failNext("/2/statuses/upload.json", orchid::Fault::status(500)); }, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto entry = draftWork(std::string("春游") + c.name);
        auto page = openSharePage(entry);
        auto engine = publishToWeibo(page);
        ASSERT_TRUE(engine);
        c.fault();
        // Cleared after the sign-in page has loaded and before the click, so that waiting for one
        // token request cannot be satisfied by an earlier case.
        server.clearRequests();
        engine->clickLink(redirectLink(*engine));
        ASSERT_TRUE(server.waitForRequests("/oauth2/access_token", 1));
        if (c.posts) {
            ASSERT_TRUE(settle([&] { return page->dict.is_object() && page->dict.contains("access_token"); }));
            advance(0.3);
            ASSERT_TRUE(server.waitForRequests("/2/statuses/upload.json", 1));
        }
        ASSERT_TRUE(settle([&] { return toastShows("出错啦!"); }));
        advance(0.3);
        EXPECT_EQ(bool(page->webView), c.signInStaysOpen);
        if (!c.posts) {
            EXPECT_TRUE(server.requestsTo("/2/statuses/upload.json").empty());
        }
        EXPECT_FALSE(toastShows("分享成功"));
        EXPECT_TRUE(presented(page));
        // Holds for the upload cases too: a token that was obtained is not kept unless its post
        // succeeds.
        EXPECT_FALSE(WBAccent::accent());
        // A failed share leaves the page open, so it is closed by hand before the next case opens
        // its own.
        page->dismissViewControllerAnimated(false);
        advance(1);
    }
}

// The app route has no sign-in view, so publishToWeibo, which waits for one, is not used here.
TEST_F(WeiboWebShareTest, WithTheWeiboAppThePageCloses)
{
    // Overrides the setup's false and must come before share(), which then hands the message to
    // the SDK at once: the request is checked without any waiting.
    WeiboSDK::setInstalled(true);
    auto entry = draftWork("春游");
    auto page = openSharePage(entry);
    for (const auto& v : page->btns())
        if (auto b = std::dynamic_pointer_cast<UIButton>(v); b && b->tag() == 5)
            page->click(b);
    page->share();
    ASSERT_EQ(WeiboSDK::sentRequests().size(), 1u);
    auto req = std::dynamic_pointer_cast<WBSendMessageToWeiboRequest>(WeiboSDK::sentRequests()[0]);
    ASSERT_TRUE(req && req->message);
    EXPECT_EQ(req->message->text, "春游 点击链接播放超酷H5大片>> " + *entry->Uri + "  (通过 #Folio# 制作) @热门Folio");
    ASSERT_TRUE(req->message->imageObject);
    EXPECT_TRUE(CGImageCreateWithData(req->message->imageObject->imageData)) << "the cover as JPEG";
    advance(1);
    EXPECT_FALSE(presented(page));
}
