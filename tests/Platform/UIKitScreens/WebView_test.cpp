// The web view against pages served over loopback: delegate decisions, page scripts and links,
// history, the user agent and cookies that go only to their own host.
#include "ScreensTest.h"

#include <Foundation/NSUserDefaults.h>
#include <UIKit/NSHTTPCookieStorage.h>
#include <UIKit/ScriptableWebEngine.h>
#include <UIKit/UIWebView.h>

#include <httplib.h>

#include <algorithm>
#include <mutex>
#include <thread>

namespace {

// Serves small pages from a loopback HTTP server on a background thread and loads them in a web
// view whose delegate writes down what it is asked and how loads end. A test starts a load, pumps
// the run loop until the delegate's counters move, then compares the view, the recorder and the
// scriptable engine with what the page should have caused. The server's handlers run off the
// test's thread, so what /echo collects is shared under a mutex. Cookies live in process-wide
// storage, which the fixture empties before and after each test.
class Pages {
public:
    Pages()
    {
        server.Get("/start", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><head><title>Start &amp; go</title></head><body>"
                            "<a href=\"/second\">next</a><a href=\"folioapp://share?title=x\">share</a>"
                            "<script>window.location.href = \"folioapp://close\";</script></body></html>",
                "text/html");
        });
        server.Get("/second", [](const httplib::Request&, httplib::Response& res) {
            // No Domain attribute, so the cookie belongs to just the host that answered.
            res.set_header("Set-Cookie", "token=abc123; Path=/");
            res.set_content("<title>Second</title>", "text/html");
        });
        server.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/second"); });
        server.Get("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            cookies.push_back(req.get_header_value("Cookie"));
            agents.push_back(req.get_header_value("User-Agent"));
            res.set_content("<title>Echo</title>", "text/html");
        });
        // One request per connection, so that stopping does not wait out idle keep-alives.
        server.set_keep_alive_max_count(1);
        // Binding happens here, before the thread starts, so the port is settled by the time url()
        // can be called.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    // The order matters: stop() makes listen_after_bind() return, and only then can join() finish.
    // Destroying the thread unjoined would end the process.
    ~Pages()
    {
        server.stop();
        thread.join();
    }
    std::string url(const std::string& host, const std::string& path) const { return "http://" + host + ":" + std::to_string(port) + path; }

    httplib::Server server;
    int port = 0;
    std::thread thread;
    // Guards cookies and agents, which the /echo handler fills; hold it when reading them too.
    std::mutex mutex;
    std::vector<std::string> cookies;
    std::vector<std::string> agents;
};

class Recorder : public UIWebViewDelegate {
public:
    bool shouldStartLoadWithRequest(UIWebView&, const std::shared_ptr<NSURL>& url, UIWebViewNavigationType type) override
    {
        // Noted before the decision, so refused addresses are listed as well; asked and types stay
        // in step, one entry each per question.
        asked.push_back(url->absoluteString());
        types.push_back(type);
        // App links are caught here and never loaded.
        if (url->scheme() == "folioapp") {
            caught.push_back(url->absoluteString());
            return false;
        }
        return true;
    }
    void webViewDidStartLoad(UIWebView&) override { ++started; }
    void webViewDidFinishLoad(UIWebView&) override { ++finished; }
    void didFailLoadWithError(UIWebView&, const NSError& e) override { errors.push_back(e.code); }
    std::vector<std::string> asked;
    std::vector<UIWebViewNavigationType> types;
    std::vector<std::string> caught;
    std::vector<int64_t> errors;
    int started = 0;
    int finished = 0;
};

class WebViewTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        NSHTTPCookieStorage::sharedHTTPCookieStorage()->removeAllCookies();
        web = UIWebView::create(CGRectMake(0, 64, 320, 504));
        web->setDelegate(recorder);
        window->addSubview(web);
    }
    void TearDown() override
    {
        NSHTTPCookieStorage::sharedHTTPCookieStorage()->removeAllCookies();
        ScreensTest::TearDown();
    }
    // Waits until one more load has either finished or failed. True therefore means that the load
    // ended, not that it worked: "not a url" also gives true, with one entry in errors. The count
    // is taken before loadRequest() so that an end reported during the call is not missed.
    bool load(const std::string& url)
    {
        int before = recorder->finished + int(recorder->errors.size());
        web->loadRequest(url);
        return runUntil([&] { return recorder->finished + int(recorder->errors.size()) > before; });
    }
    // The cast is unchecked, so it holds only while the view's engine is a ScriptableWebEngine.
    std::shared_ptr<ScriptableWebEngine> page() { return std::static_pointer_cast<ScriptableWebEngine>(web->engine()); }

    // Declared first and so destroyed last: the server outlives the fixture's references to the
    // view and its delegate.
    Pages pages;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<UIWebView> web;
};

TEST_F(WebViewTest, PageScriptNavigatesToACustomSchemeLinkThatTheDelegateRefuses)
{
    ASSERT_TRUE(load(pages.url("127.0.0.1", "/start")));
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_EQ(web->pageTitle(), "Start & go");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "Start & go");
    // The page's script runs after it loaded and asks to leave for the app link.
    ASSERT_TRUE(runUntil([&] { return !recorder->caught.empty(); }));
    EXPECT_EQ(recorder->caught, (std::vector<std::string> { "folioapp://close" }));
    // The app's own load of /start is not in this list; the one entry is the script's request.
    ASSERT_EQ(page()->navigations.size(), 1u);
    EXPECT_FALSE(page()->navigations[0].allowed);
    EXPECT_EQ(web->request()->absoluteString(), pages.url("127.0.0.1", "/start")) << "the page stays";
    // The refusal comes before a load begins, so neither the start count nor the errors move.
    EXPECT_EQ(recorder->started, 1);
    EXPECT_TRUE(recorder->errors.empty());

    // A tapped link goes to the delegate as a link click; an allowed one loads.
    EXPECT_FALSE(page()->clickLink("folioapp://share?title=x"));
    EXPECT_EQ(recorder->types.back(), UIWebViewNavigationTypeLinkClicked);
    EXPECT_TRUE(page()->clickLink("/second"));
    ASSERT_TRUE(runUntil([&] { return recorder->finished == 2; }));
    EXPECT_EQ(web->pageTitle(), "Second");
    EXPECT_TRUE(web->canGoBack());
    web->goBack();
    ASSERT_TRUE(runUntil([&] { return recorder->finished == 3; }));
    // Searched for rather than read with back(), because the start page's script may run again
    // after going back and add an entry behind this one.
    EXPECT_NE(std::find(recorder->types.begin(), recorder->types.end(), UIWebViewNavigationTypeBackForward), recorder->types.end());
    EXPECT_EQ(web->pageTitle(), "Start & go");
    EXPECT_TRUE(web->canGoForward());

    // Scripts the app evaluates are recorded and answered from the page's table.
    page()->scriptResults["window.folio.version()"] = "3";
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("window.folio.version()"), "3");
    // A script without an entry in the table gives an empty string but is still recorded.
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("window.stopAudio()"), "");
    EXPECT_EQ(page()->evaluatedScripts.back(), "window.stopAudio()");
}

TEST_F(WebViewTest, ACookieGoesOnlyToItsOwnHostWithTheUserAgentFromDefaults)
{
    // The view already exists at this point, made in SetUp, so the agent has to be looked up after
    // its creation.
    NSUserDefaults::standardUserDefaults()->registerDefaults(Json { { "UserAgent", "Folio/3.2 (iPhone7,2; iOS 8.4; WIFI)" } });
    ASSERT_TRUE(load(pages.url("127.0.0.1", "/second")));
    auto stored = NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookies();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->domain(), "127.0.0.1");

    // The app hands the page a token for its own host the way the platform does.
    NSHTTPCookie::Properties p;
    // No domain is given; the host comes from the URL passed to setCookies() below.
    p.name = "usr_token";
    p.value = "t-42";
    auto token = NSHTTPCookie::cookieWithProperties(p);
    NSHTTPCookieStorage::sharedHTTPCookieStorage()->setCookies({ token }, NSURL::URLWithString(pages.url("localhost", "/")));

    ASSERT_TRUE(load(pages.url("127.0.0.1", "/echo")));
    ASSERT_TRUE(load(pages.url("localhost", "/echo")));
    std::lock_guard lock(pages.mutex);
    ASSERT_EQ(pages.cookies.size(), 2u);
    // Whole header values are compared, so a cookie of the other host sent along would fail either
    // line.
    EXPECT_EQ(pages.cookies[0], "token=abc123");
    EXPECT_EQ(pages.cookies[1], "usr_token=t-42");
    EXPECT_EQ(pages.agents[0], "Folio/3.2 (iPhone7,2; iOS 8.4; WIFI)");
}

TEST_F(WebViewTest, RedirectsAskTheDelegateAndBadAddressesFailCleanly)
{
    ASSERT_TRUE(load(pages.url("127.0.0.1", "/moved")));
    EXPECT_EQ(web->request()->absoluteString(), pages.url("127.0.0.1", "/second"));
    // The redirect's target is put to the delegate as a question of its own, after /moved.
    EXPECT_EQ(recorder->asked.back(), pages.url("127.0.0.1", "/second"));

    // The three addresses fail at different stages: parsing, choosing a loader, connecting. The
    // second uses folioweb because the recorder would refuse folioapp itself.
    struct Case {
        const char* url;
        int64_t code;
    } cases[] = {
        { "not a url", NSURLErrorBadURL },
        { "folioweb://x", NSURLErrorUnsupportedURL },
        { "http://127.0.0.1:1/nothing-listens", NSURLErrorCannotConnectToHost },
    };
    for (const auto& c : cases) {
        // Cleared before load() takes its count, so the single error expected below belongs to
        // this address.
        recorder->errors.clear();
        ASSERT_TRUE(load(c.url)) << c.url;
        ASSERT_EQ(recorder->errors.size(), 1u) << c.url;
        EXPECT_EQ(recorder->errors[0], c.code) << c.url;
        EXPECT_FALSE(web->isLoading());
    }

    // A stop reports the cancellation and nothing arrives afterwards.
    recorder->errors.clear();
    int finished = recorder->finished;
    web->loadRequest(pages.url("127.0.0.1", "/second"));
    web->stopLoading();
    EXPECT_EQ(recorder->errors, (std::vector<int64_t> { NSURLErrorCancelled }));
    // The condition is never true, so this just runs the loop for 0.3 seconds, giving a late
    // finish the chance to show.
    runUntil([] { return false; }, 0.3);
    EXPECT_EQ(recorder->finished, finished);

    // A page given as text resolves its links against the base address.
    web->loadHTMLString("<title>Local</title><a href=\"page2.html\">2</a>", NSURL::URLWithString(pages.url("127.0.0.1", "/theme/")));
    ASSERT_TRUE(runUntil([&] { return recorder->finished == finished + 1; }));
    // The base ends in a slash, so page2.html lands inside /theme/. Without the slash, "theme"
    // would be replaced and the link would become /page2.html.
    EXPECT_EQ(page()->links(), (std::vector<std::string> { pages.url("127.0.0.1", "/theme/page2.html") }));
}

} // namespace
