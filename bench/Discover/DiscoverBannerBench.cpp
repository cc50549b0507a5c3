// Frames per second of the discover page on a 375 x 667 screen at scale 2 while its banner carousel
// advances (each round: one advance of the carousel, then the 0.3 s of its slide at 60 frames a
// second, each frame stepping the clock, running what falls due and rendering the whole screen),
// against rendering the same screen standing still for as many frames. The page is loaded from the
// stand-in in-process: three banners, four topics, six avatars and twelve works with real covers.
// Counters: "fps" (advancing), "standing_fps" and "ratio_to_standing" (advancing / standing, from
// alternating rounds of the two). The aim: at least 60 frames a second and at most 1.5 times the
// standing screen's cost. Everything runs on the main thread (one core); run it pinned
// (taskset -c 0) to measure one core.
#include <CoreGraphics/CGImage.h>
#include <Foundation/NSTimer.h>
#include <Foundation/RunLoop.h>
#include <Foundation/Sandbox.h>
#include <HotWork/View/RZHotWorkBanerView.h>
#include <HotWork/View/RZHotWorkContentView.h>
#include <Host/HeadlessHost.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <Refresh/RefreshControl.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIViewController.h>
#include <UIKit/UIWindow.h>

#include <OrchidLocal.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace {

std::string solidPNG(size_t w, size_t h, uint32_t argb)
{
    auto image = CGImage::create(w, h, true);
    for (size_t y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image->mutableData() + y * image->bytesPerRow());
        for (size_t x = 0; x < w; ++x)
            row[x] = argb ^ static_cast<uint32_t>((x / 16 + y / 16) % 2 ? 0x00202020 : 0);
    }
    return CGImageEncodePNG(image);
}

bool post(const std::string& path, const Json& body, Json* answer = nullptr)
{
    bool done = false, ok = false;
    RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + path, body, [&](const Json& a) {
        if (answer)
            *answer = a;
        ok = true;
        done = true;
    }, [&](const RZFailure&) { done = true; });
    RunLoop::main().runUntil([&] { return done; }, 10);
    return ok;
}

struct Page {
    std::filesystem::path home = std::filesystem::temp_directory_path() / ("folio-discover-bench-" + std::to_string(::getpid()));
    HeadlessHost host { HostOptions { { 375, 667 }, 2, false, false } };
    orchid::OrchidLocal server;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIViewController> screen;
    std::shared_ptr<RZHotWorkContentView> content;

    Page()
    {
        std::filesystem::create_directories(home);
        Sandbox::setHomeDirectory(home.string());
        server.setDateTolerance(20 * 365 * 86400);
        server.setKeepAliveTimeout(30);
        server.start();
        RZServiceConfig::overrideConfiguration(server.serviceConfiguration());
        const int64_t author = server.addUser("bench", "benchpw", "作者");
        for (int i = 0; i < 5; ++i)
            server.addUser("people" + std::to_string(i), "benchpw", "达人");
        RZUserInfoModel::archiveUserIfo(server.issueToken(author), Json { { "Id", author }, { "nickname", "作者" } }, std::nullopt);
        for (int i = 0; i < 12; ++i) {
            const std::string cover = server.storePicture("cover-" + std::to_string(i) + ".png", solidPNG(240, 240, 0xFF3070C0 + 0x00100800u * i));
            Json made;
            post("/WorkV2/Create", Json { { "files", Json::array({ cover }) }, { "Title", "作品 " + std::to_string(i) } }, &made);
            post("/WorkV2/Publish", Json { { "workId", made["data"].value("ID", 0) } });
        }
        RZUserInfoModel::removeSignIn();
        Json banners = Json::array(), topics = Json::array();
        for (int i = 0; i < 3; ++i)
            banners.push_back(Json { { "Thumbnail", server.storePicture("banner-" + std::to_string(i) + ".png", solidPNG(750, 234, 0xFFD04030 + 0x00002030u * i)) }, { "Type", 0 },
                { "Url", server.baseURL() + "/main/1" } });
        for (int i = 0; i < 4; ++i)
            topics.push_back(Json { { "Id", i + 1 }, { "Title", "话题" + std::to_string(i) },
                { "ThumbnailUrl", server.storePicture("topic-" + std::to_string(i) + ".png", solidPNG(351, 142, 0xFF20A090)) } });
        server.setDiscoverBanners(banners);
        server.setDiscoverTopics(topics);

        const CGRect b = UIScreen::mainScreen()->bounds();
        window = UIWindow::create(b);
        screen = UIViewController::create();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        content = RZHotWorkContentView::create(b);
        content->setIsNotHotWork(true);
        content->setMenus(Json::array({ Json { { "ApiUrl", RZServiceConfig::mainBase() + "/dataflow/hot" } } }));
        content->setPages({ std::make_shared<std::vector<std::shared_ptr<RZWorkList>>>() });
        screen->view()->addSubview(content);
        content->pullDownOf(0)->beginRefreshing();
        RunLoop::main().runUntil([&] { return !content->pullDownOf(0)->isRefreshing(); }, 10);
        // Every picture in place before the frames are counted.
        for (int i = 0; i < 200; ++i) {
            RunLoop::main().runUntil([] { return false; }, 0.02);
            host.advance(0.01);
        }
        host.renderScreen();
    }
    ~Page()
    {
        window->setHidden(true);
        server.stop();
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
    std::shared_ptr<RZHotWorkBanerView> header() const { return host.findByClass<RZHotWorkBanerView>(); }
};

using Clock = std::chrono::steady_clock;
constexpr int kFrames = 18; // the 0.3 s slide at 60 frames a second

void BM_DiscoverBannerAdvance_vs_standing(benchmark::State& state)
{
    Page page;
    auto header = page.header();
    if (!header || !header->items) {
        state.SkipWithError("the discover page did not load its banners");
        return;
    }
    // The header's own timer would add advances of its own: let it start, then stop it.
    page.host.advance(3.5);
    if (auto own = header->myTimer.lock())
        own->invalidate();
    Clock::duration moving {}, standing {};
    size_t frames = 0;
    double moved = 0;
    for (auto _ : state) {
        // The timer's own step, as a tick does it; the 0.28 s jump back from the copy included.
        auto timer = NSTimer::timerWithTimeInterval(3.0, false, [](NSTimer&) {});
        const double before = header->scrollView->contentOffset().x;
        auto t0 = Clock::now();
        header->handleMaxShowTimer(*timer);
        for (int i = 0; i < kFrames; ++i) {
            page.host.advance(1.0 / 60);
            benchmark::DoNotOptimize(page.host.renderScreen());
        }
        auto t1 = Clock::now();
        for (int i = 0; i < kFrames; ++i)
            benchmark::DoNotOptimize(page.host.renderScreen());
        auto t2 = Clock::now();
        timer->invalidate();
        moved += std::abs(header->scrollView->contentOffset().x - before);
        moving += t1 - t0;
        standing += t2 - t1;
        frames += kFrames;
    }
    const double movingSeconds = std::chrono::duration<double>(moving).count(), standingSeconds = std::chrono::duration<double>(standing).count();
    state.counters["fps"] = double(frames) / movingSeconds;
    state.counters["standing_fps"] = double(frames) / standingSeconds;
    state.counters["ratio_to_standing"] = movingSeconds / standingSeconds;
    state.counters["screens_moved"] = moved / UIScreen::mainScreen()->bounds().size.width;
}

} // namespace

BENCHMARK(BM_DiscoverBannerAdvance_vs_standing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);
