#pragma once
// The discover content on the headless host (320 points wide unless a test says otherwise) against
// the stand-in, set up as its host sets it up, with a delegate that records what it is told.
#include "Classes/AppShell/ServiceFixture.h"

#include <HotWork/Model/RZBanner.h>
#include <HotWork/Model/RZHotworkTopic.h>
#include <HotWork/View/RZHotWorkBanerView.h>
#include <HotWork/View/RZHotWorkCell.h>
#include <HotWork/View/RZHotWorkContentView.h>
#include <CoreGraphics/CGImage.h>
#include <Host/HeadlessHost.h>
#include <Main/Tools/RZUserInfoModel.h>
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

    // A real picture of one colour (0xAARRGGBB), as PNG bytes.
    static std::string solidPNG(size_t w, size_t h, uint32_t argb)
    {
        auto image = CGImage::create(w, h, true);
        for (size_t y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(image->mutableData() + y * image->bytesPerRow());
            for (size_t x = 0; x < w; ++x)
                row[x] = argb;
        }
        return CGImageEncodePNG(image);
    }
    // Serves a picture of one colour; returns its address.
    std::string picture(const std::string& name, uint32_t argb, size_t w = 64, size_t h = 64)
    {
        return server.storePicture(name, solidPNG(w, h, argb));
    }

    // `count` published works of another user, each with a cover of its own colour; their IDs in
    // the order made (the discover list shows the newest first). Nobody is signed in afterwards.
    std::vector<int64_t> publishWorks(int count, const std::string& author = "author")
    {
        signIn(author, "author123");
        std::vector<int64_t> ids;
        for (int i = 0; i < count; ++i) {
            const uint32_t colour = 0xFF000000u | (static_cast<uint32_t>(40 + 20 * (i % 10)) << 16) | (static_cast<uint32_t>(200 - 15 * (i % 10)) << 8) | 0x80u;
            const std::string cover = picture("cover-" + author + "-" + std::to_string(i) + ".png", colour);
            Json made;
            bool done = false;
            RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + "/WorkV2/Create",
                Json { { "files", Json::array({ cover }) }, { "themeId", 1 }, { "bgMusic", "" }, { "Title", "作品 " + std::to_string(i + 1) }, { "Desc", "" } },
                [&](const Json& a) { made = a; done = true; }, [&](const RZFailure&) { done = true; });
            EXPECT_TRUE(runUntil([&] { return done; }));
            const int64_t id = JSON::integerOr(made.value("data", Json::object()), "ID", 0);
            EXPECT_GT(id, 0);
            done = false;
            RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + "/WorkV2/Publish", Json { { "workId", id } },
                [&](const Json&) { done = true; }, [&](const RZFailure&) { done = true; });
            EXPECT_TRUE(runUntil([&] { return done; }));
            ids.push_back(id);
        }
        RZUserInfoModel::removeSignIn();
        return ids;
    }

    // Three banners (a page, a template, a work) with pictures of their own colours.
    Json seedBanners(int count = 3)
    {
        static const uint32_t colours[] = { 0xFFD04030, 0xFF30A050, 0xFF3050D0, 0xFFC0A020, 0xFF8030B0 };
        Json banners = Json::array();
        for (int i = 0; i < count; ++i) {
            Json b = Json::object();
            b["Thumbnail"] = picture("banner-" + std::to_string(i) + ".png", colours[i % 5], 160, 50);
            b["Type"] = i % 3;
            b["Url"] = i % 3 == 1 ? RZServiceConfig::mainBase() + "/Banner/Work" : server.baseURL() + "/main/" + std::to_string(5000 + i);
            b["WorkId"] = 5000 + i;
            banners.push_back(b);
        }
        server.setDiscoverBanners(banners);
        return banners;
    }
    Json seedTopics(int count = 4)
    {
        static const char* titles[] = { "春游", "美食", "萌宠", "旅行", "读书", "音乐" };
        Json topics = Json::array();
        for (int i = 0; i < count; ++i)
            topics.push_back(Json { { "Id", 70 + i }, { "Title", titles[i % 6] },
                { "ThumbnailUrl", picture("topic-" + std::to_string(i) + ".png", 0xFF2090C0, 148, 60) }, { "Width", 148 }, { "Height", 60 },
                { "Description", std::string("关于") + titles[i % 6] }, { "FeelingUrl", nullptr } });
        server.setDiscoverTopics(topics);
        return topics;
    }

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
