// The about screen and the web help page. About: the four lines from the bundle's configuration,
// the version, the site line opening the site, the WeChat line copying the id with its toast (each
// time), the other lines doing nothing. Help, over loopback from the stand-in's static page host:
// the view built during create, the app's user agent on every request, the bar's title from the
// page's <title>, the custom back walking the history before it leaves, the platform back leaving
// at once, the thanks page, and a page that fails stopping its spinner with a toast.
#include "FeedbackFixture.h"

#include <ChooseModel/View/RZChooseModelNavBar.h>
#include <ChooseModel/View/RZNarBackButton.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSData.h>
#include <Foundation/NSUserDefaults.h>
#include <Main/Category/NSObjectCategory.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Profile/Controller/RZAboutUsController.h>
#include <Profile/Controller/RZProblemController.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <UIKit/UIActivityIndicatorView.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIPasteboard.h>
#include <UIKit/ScriptableWebEngine.h>

namespace {

// The expected texts are built from the bundle's own configuration, so a change to the contact
// details needs no change here; only the wording around them is fixed in the tests.
class AboutTest : public FeedbackFixture {
protected:
    // The configuration file as the bundle holds it.
    static Json configuration()
    {
        // A missing or unreadable file fails the expectations here and still yields an empty
        // object, so the calling test goes on with empty values and its later checks report too.
        auto path = NSBundle::mainBundle()->pathForResource("AboutUs", "json");
        EXPECT_TRUE(path);
        auto parsed = path ? JSON::parse(NSData::dataWithContentsOfFile(*path).value_or("")) : std::nullopt;
        EXPECT_TRUE(parsed && parsed->is_object());
        return parsed.value_or(Json::object());
    }
};

// The pages load in real time while the fixture's clock stands still, so each navigation is
// followed by waitForPage before anything is read from the screen.
class HelpTest : public FeedbackFixture {
protected:
    // setUrl starts the load, before the push. The outcome of the wait is not checked here,
    // because the failure test also opens its page this way and a failed load ends the wait as
    // well.
    std::shared_ptr<RZProblemController> openHelp(const std::string& path, const std::string& title)
    {
        auto help = RZProblemController::create();
        help->setUrl(RZServiceConfig::helpHost() + path);
        help->setTitle(title);
        push(help);
        waitForPage(*help);
        return help;
    }
    // Waits (real time, the clock standing still) for the page's load to end.
    bool waitForPage(RZProblemController& help)
    {
        // The comma expression steps the clock by 0.01 only once loading has ended, and then
        // yields true. On a timeout after 5 seconds, or if the web view is gone, the result is
        // false and the clock is not moved.
        return runUntil([&] { auto web = help.webView.lock(); return web && !web->isLoading(); }, 5) && (advance(0.01), true);
    }
    // Gives null when the web view is gone or its engine is not the scriptable one; links can be
    // listed and clicked only through that type.
    static std::shared_ptr<ScriptableWebEngine> engineOf(RZProblemController& help)
    {
        auto web = help.webView.lock();
        return web ? std::dynamic_pointer_cast<ScriptableWebEngine>(web->engine()) : nullptr;
    }
    // A missing bar gives a marker text, so it can't be mistaken for a bar whose title is empty,
    // which the failed page test expects.
    static std::string barTitle(RZProblemController& help)
    {
        auto bar = help.customNar.lock();
        return bar ? bar->titleLabel()->text().value_or("") : std::string("(no bar)");
    }
};

} // namespace

TEST_F(AboutTest, TheFourLinesComeFromTheConfiguration)
{
    const Json config = configuration();
    auto about = push(RZAboutUsController::create());
    EXPECT_EQ(about->title().value_or(""), "关于我们");
    EXPECT_EQ(about->customNar->titleLabel()->text().value_or(""), "关于我们");
    EXPECT_EQ(about->versionLabel->text().value_or(""), "V" + NSBundle::mainBundle()->bundleVersion());
    // The site line shows only the host of the configured address, while a tap on it opens the
    // whole configured string.
    const std::string texts[4] = {
        "邮箱 : " + JSON::stringOr(config, "Email"),
        "PC版 : " + NSURL::URLWithString(JSON::stringOr(config, "WebSite"))->host() + "（百度搜索 Folio）",
        "微信服务号 : Folio（微信号：" + JSON::stringOr(config, "WeChatId") + " ）（点击复制）",
        "版权所有 " + JSON::stringOr(config, "Company"),
    };
    for (int tag = 0; tag < 4; ++tag) {
        auto line = about->infoLabels[size_t(tag)].lock();
        ASSERT_TRUE(line) << tag;
        EXPECT_EQ(line->tag(), tag);
        EXPECT_EQ(line->text().value_or(""), texts[tag]);
        // Label and expected text come from the same configuration, so an empty value could match
        // on both sides; this check makes sure each of the four keys really holds something.
        EXPECT_FALSE(JSON::stringOr(config, tag == 0 ? "Email" : tag == 1 ? "WebSite" : tag == 2 ? "WeChatId" : "Company").empty());
    }
    EXPECT_NEAR(about->infoLabels[3].lock()->frame().origin.y, H - 30, 1e-9) << "the rights line at the bottom";
    auto pages = UMAnalytics::openPages();
    EXPECT_NE(std::find(pages.begin(), pages.end(), "关于我们"), pages.end());
}

TEST_F(AboutTest, TheSiteLineOpensTheSiteAndTheWeChatLineCopiesTheIdEachTime)
{
    const Json config = configuration();
    auto about = push(RZAboutUsController::create());
    auto pasteboard = UIPasteboard::generalPasteboard();
    pasteboard->setString(std::string("before"));
    auto app = UIApplication::sharedApplication();
    app->clearOpenedURLs();

    // The e-mail and rights lines do nothing.
    host->tap(about->infoLabels[0].lock());
    // The results of these two taps are not asserted; what counts is that no address was opened,
    // the pasteboard still holds "before" and no toast is up.
    host->tap(about->infoLabels[3].lock());
    EXPECT_TRUE(app->openedURLs().empty());
    EXPECT_EQ(pasteboard->string().value_or(""), "before");
    EXPECT_TRUE(toasts().empty());

    ASSERT_TRUE(host->tap(about->infoLabels[1].lock()));
    EXPECT_EQ(app->openedURLs(), std::vector<std::string> { JSON::stringOr(config, "WebSite") });

    // Read after "before" was put on the pasteboard, so the difference counts the taps alone: one
    // copy each, count + 2 after the second. The text is the same both times and could not show
    // the second copy.
    const long count = pasteboard->changeCount();
    ASSERT_TRUE(host->tap(about->infoLabels[2].lock()));
    EXPECT_EQ(pasteboard->string().value_or(""), JSON::stringOr(config, "WeChatId"));
    EXPECT_TRUE(toastShows("复制好了，到微信里搜一下吧~"));
    // The first toast has to be gone before the second tap, or it would satisfy the last toast
    // check by itself.
    advance(1.5);
    EXPECT_TRUE(toasts().empty());
    ASSERT_TRUE(host->tap(about->infoLabels[2].lock()));
    EXPECT_EQ(pasteboard->changeCount(), count + 2) << "copied again";
    EXPECT_TRUE(toastShows("复制好了，到微信里搜一下吧~"));

    about->customNar->back();
    advance(0.5);
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(HelpTest, TheViewIsBuiltDuringCreateAndEveryRequestCarriesTheAppsUserAgent)
{
    auto help = RZProblemController::create();
    // Checked ahead of the push, which would need the view anyway and so hide whether create had
    // built it.
    EXPECT_TRUE(help->isViewLoaded());
    EXPECT_TRUE(help->navigationItem()->leftBarButtonItem()) << "viewDidLoad ran";
    auto web = help->webView.lock();
    auto bar = help->customNar.lock();
    ASSERT_TRUE(web && bar);
    EXPECT_EQ(web->frame(), CGRectMake(0, 64, W, H - 64));
    EXPECT_EQ(bar->backBtn()->titleForState(UIControlStateNormal).value_or(""), "返回");
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("UserAgent").value_or(""), NSObjectCategory::getUserAgent());

    help->setUrl(RZServiceConfig::helpHost() + "/qa/index.html");
    // Must be read before the wait: the load has begun with setUrl, though the screen is not
    // pushed yet.
    EXPECT_TRUE(help->ac()->isAnimating()) << "the spinner turns while the page loads";
    help->setTitle(std::string("常见问题"));
    push(help);
    ASSERT_TRUE(waitForPage(*help));
    EXPECT_FALSE(help->ac()->isAnimating());
    auto seen = server.requestsTo("/qa/index.html");
    // Exactly one request shows that pushing the screen does not load the page a second time.
    ASSERT_EQ(seen.size(), 1u) << "over loopback from the static page host";
    EXPECT_EQ(seen[0].header("user-agent").value_or(""), NSObjectCategory::getUserAgent());
    auto pages = UMAnalytics::openPages();
    EXPECT_NE(std::find(pages.begin(), pages.end(), "常见问题"), pages.end());
}

TEST_F(HelpTest, TheTitleComesFromThePageAndTheCustomBackWalksTheHistoryBeforeLeaving)
{
    auto help = openHelp("/qa/index.html", "常见问题");
    EXPECT_EQ(help->title().value_or(""), "常见问题");
    EXPECT_EQ(barTitle(*help), "常见问题");
    auto engine = engineOf(*help);
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->links().size(), 2u) << "two more pages";

    ASSERT_TRUE(engine->clickLink("account.html"));
    ASSERT_TRUE(waitForPage(*help));
    // No test code sets this title, so it can only come from the loaded page; on the first page
    // the given title and the page's own are the same text.
    EXPECT_EQ(barTitle(*help), "账号与登录");
    ASSERT_TRUE(engine->clickLink("works.html"));
    ASSERT_TRUE(waitForPage(*help));
    EXPECT_EQ(barTitle(*help), "作品与分享");

    auto bar = help->customNar.lock();
    bar->back();
    ASSERT_TRUE(waitForPage(*help));
    EXPECT_EQ(barTitle(*help), "账号与登录");
    EXPECT_EQ(nav->topViewController(), help);
    bar->back();
    ASSERT_TRUE(waitForPage(*help));
    EXPECT_EQ(barTitle(*help), "常见问题");
    EXPECT_EQ(nav->topViewController(), help);
    bar->back();
    advance(0.5);
    EXPECT_EQ(nav->topViewController(), root) << "the third tap leaves";
    // The account page was fetched by its link and again on the way back from the works page,
    // which was itself visited once; going back therefore requests the page anew.
    EXPECT_EQ(server.requestsTo("/qa/account.html").size(), 2u);
    EXPECT_EQ(server.requestsTo("/qa/works.html").size(), 1u);
}

TEST_F(HelpTest, ThePlatformBackLeavesAtOnceAndTheThanksPageHasItsTitle)
{
    auto help = openHelp("/qa/index.html", "常见问题");
    ASSERT_TRUE(engineOf(*help)->clickLink("account.html"));
    ASSERT_TRUE(waitForPage(*help));
    // One page of history lies behind this one, so the custom back would only have returned to the
    // index; this button leaves the screen despite it.
    ASSERT_TRUE(host->tap(help->navigationItem()->leftBarButtonItem()->customView()));
    advance(0.5);
    EXPECT_EQ(nav->topViewController(), root);

    auto thanks = openHelp("/thanks/100.html", "感谢");
    EXPECT_EQ(barTitle(*thanks), "感谢");
    EXPECT_EQ(thanks->title().value_or(""), "感谢");
}

TEST_F(HelpTest, AFailedPageStopsTheSpinnerAndSaysSo)
{
    // Set before openHelp, since the request goes out as soon as the address is set. It hits one
    // request only, so the later load of the same page succeeds.
    server.failNext("/qa/index.html", orchid::Fault::reset());
    auto help = openHelp("/qa/index.html", "常见问题");
    EXPECT_FALSE(help->ac()->isAnimating());
    EXPECT_TRUE(toastShows("出错啦"));
    // The screen was given a title, yet the bar is empty: its text comes from a loaded page, not
    // from setTitle.
    EXPECT_EQ(barTitle(*help), "") << "the bar keeps its title";

    // A load that works afterwards.
    help->setUrl(RZServiceConfig::helpHost() + "/qa/index.html");
    ASSERT_TRUE(waitForPage(*help));
    EXPECT_EQ(barTitle(*help), "常见问题");

    // A stop on purpose is no failure to report.
    advance(1.0);
    help->setUrl(RZServiceConfig::helpHost() + "/qa/works.html");
    // Called straight after setUrl with no wait between, so the load is still under way when it is
    // stopped.
    help->webView.lock()->stopLoading();
    advance(0.1);
    EXPECT_FALSE(help->ac()->isAnimating());
    // The second let pass before this load gives the earlier failure's toast time to go, so one
    // found here would come from the stop.
    EXPECT_FALSE(toastShows("出错啦"));
}
