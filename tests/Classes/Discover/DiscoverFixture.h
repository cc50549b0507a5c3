#pragma once
// The discover content on the headless host (320 points wide unless a test says otherwise) against
// the stand-in, set up as its host sets it up, with a delegate that records what it is told.
#include "Classes/AppShell/ServiceFixture.h"

#include <HotWork/Model/RZBanner.h>
#include <HotWork/Model/RZHotworkTopic.h>
#include <HotWork/View/RZHotWorkBanerView.h>
#include <HotWork/View/RZHotWorkCell.h>
#include <HotWork/View/RZHotWorkContentView.h>
#include <Host/HeadlessHost.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Model/RZWorkList.h>
#include <Refresh/RefreshControl.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIViewController.h>
#include <UIKit/UIWindow.h>

#include <string>
#include <vector>

// Records every report of the discover content.
class DiscoverRecorder : public NSObject, public RZHotWorkViewSubViewDelegate {
public:
    static std::shared_ptr<DiscoverRecorder> create() { return makeObject<DiscoverRecorder>(); }

    struct Report {
        std::string what;
        std::shared_ptr<UIView> sender;
        std::shared_ptr<RZBanner> banner;
        std::shared_ptr<LXMutableDictionary> prame;
        RZWorkLists works;
        long index = -1;
        CGFloat offset = 0;
    };
    std::vector<Report> reports;
    std::vector<CGFloat> scrollOffsets;

    void hotWorkViewSubViewScrollingOffset(const std::shared_ptr<UIView>&, CGFloat offset) override { scrollOffsets.push_back(offset); }
    void hotWorkViewSubViewSelectedWithBanner(const std::shared_ptr<UIView>& sender, const std::shared_ptr<RZBanner>& banner) override
    {
        reports.push_back({ "banner", sender, banner, nullptr, nullptr });
    }
    void hotWorkViewSubViewSelectedWithPrame(const std::shared_ptr<UIView>& sender, const std::shared_ptr<LXMutableDictionary>& prame) override
    {
        reports.push_back({ "topic", sender, nullptr, prame, nullptr });
    }
    void hotWorkViewSubViewSelectedWithWorks(const std::shared_ptr<UIView>& sender, const RZWorkLists& works, long index) override
    {
        reports.push_back({ "works", sender, nullptr, nullptr, works, index });
    }
    void moreTopics() override { reports.push_back({ "moreTopics" }); }
    void morePople() override { reports.push_back({ "morePople" }); }

    std::vector<std::string> whats() const
    {
        std::vector<std::string> out;
        for (const auto& r : reports)
            out.push_back(r.what);
        return out;
    }

protected:
    DiscoverRecorder() = default;
};

class DiscoverFixture : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        makeHost({ 320, 568 });
    }
    void TearDown() override
    {
        if (window)
            window->setHidden(true);
        content.reset();
        window.reset();
        screen.reset();
        host.reset();
        ServiceFixture::TearDown();
    }

    void makeHost(CGSize size)
    {
        if (window)
            window->setHidden(true);
        content.reset();
        window.reset();
        host.reset();
        HostOptions options;
        options.screenSize = size;
        options.statusBar = false;
        host = std::make_unique<HeadlessHost>(options);
    }

    CGFloat W() const { return UIScreen::mainScreen()->bounds().size.width; }

    // The discover content as the Home tab makes it: one menu on "/dataflow/hot", one empty list,
    // shown in a window (at x = 0 here: the test has no pager).
    std::shared_ptr<RZHotWorkContentView> showContent(const std::string& apiUrl = {})
    {
        const CGRect screenBounds = UIScreen::mainScreen()->bounds();
        window = UIWindow::create(screenBounds);
        screen = UIViewController::create();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        content = RZHotWorkContentView::create(CGRectMake(0, 0, screenBounds.size.width, screenBounds.size.height));
        content->setIsNotHotWork(true);
        recorder = DiscoverRecorder::create();
        content->setDelegate(recorder);
        content->setMenus(Json::array({ Json { { "ApiUrl", apiUrl.empty() ? RZServiceConfig::mainBase() + "/dataflow/hot" : apiUrl } } }));
        content->setPages({ std::make_shared<std::vector<std::shared_ptr<RZWorkList>>>() });
        screen->view()->addSubview(content);
        host->advance(0.1);
        return content;
    }

    std::shared_ptr<UICollectionView> grid() const { return content->itemViews.at(0); }
    RZWorkLists list() const { return content->pages.at(0); }

    // Runs the first load as the Home tab does (the pull-down control), waiting for the list and the
    // counters to arrive.
    void firstLoad(size_t countersCalls = 1)
    {
        const size_t before = server.requestsTo("/api/Total/List").size();
        content->pullDownOf(0)->beginRefreshing();
        ASSERT_TRUE(runUntil([&] { return !content->pullDownOf(0)->isRefreshing(); }, 10));
        if (countersCalls) {
            ASSERT_TRUE(runUntil([&] { return server.requestsTo("/api/Total/List").size() >= before + countersCalls; }, 10));
        }
        settleAnswers();
        host->advance(0.1);
    }
    // Lets answers already on their way land (real time; the manual clock stands still).
    void settleAnswers(double seconds = 0.3) { runUntil([] { return false; }, seconds); }

    // The banner header the grid shows.
    std::shared_ptr<RZHotWorkBanerView> header() const { return host->findByClass<RZHotWorkBanerView>(); }

    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIViewController> screen;
    std::shared_ptr<RZHotWorkContentView> content;
    std::shared_ptr<DiscoverRecorder> recorder;
};
