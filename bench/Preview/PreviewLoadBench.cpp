// The edit preview from viewDidLoad to its finished load (user agent registered, the "_token"
// cookie set, the buttons built and laid out, the work's page fetched from the stand-in over
// loopback; the new work has no music, so no player starts) against its reference: a bare
// UIWebView loading the same page address from the same stand-in. BM_PreviewVersusBareWebView runs
// the two in alternating rounds and reports "ratio" (preview / bare web view); the aim is at most
// 1.3.
#include <Foundation/RunLoop.h>
#include <Foundation/Sandbox.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Model/RZWorkList.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <Preview/RZPreviewController.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWebView.h>

#include <OrchidLocal.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace {

struct Fixture {
    std::filesystem::path home = std::filesystem::temp_directory_path() / ("folio-preview-bench-" + std::to_string(::getpid()));
    orchid::OrchidLocal server;
    std::shared_ptr<RZWorkList> list;

    Fixture()
    {
        std::filesystem::create_directories(home);
        Sandbox::setHomeDirectory(home.string());
        RZSqliteTool::setDatabaseDirectory((home / "db").string());
        server.setKeepAliveTimeout(30);
        server.start();
        RZServiceConfig::overrideConfiguration(server.serviceConfiguration());
        const int64_t userId = server.addUser("bench", "benchpw");
        RZUserInfoModel::archiveUserIfo(server.issueToken(userId), Json { { "Id", userId }, { "nickname", "bench" } }, std::nullopt);
        RZSqliteTool::setSignedInUserID(userId);
        // Signed in a while before, as in use: the token is kept only from a sign-in file that has
        // stood unchanged for a moment (a file just written is read again on every call).
        std::filesystem::last_write_time(RZUserInfoModel::archivePath(), std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        Json files = Json::array();
        for (int i = 0; i < 6; ++i)
            files.push_back("http://127.0.0.1/p" + std::to_string(i) + ".jpg");
        Json created;
        bool done = false;
        RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + "/WorkV2/Create", Json { { "files", files }, { "Title", "预览" } },
            [&](const Json& a) { created = a; done = true; }, [&](const RZFailure&) { done = true; });
        RunLoop::main().runUntil([&] { return done; }, 10);
        list = NSObjectDictAndModel::modelWithKeyValues<RZWorkList>(created["data"], DictScope::Service);
        // One load of each, untimed: the first opens the connection to the stand-in and reads the
        // pictures and fonts, which neither side should pay in the timed rounds.
        if (list && list->Uri) {
            preview();
            bare();
        }
    }
    ~Fixture()
    {
        server.stop();
        RZSqliteTool::closeDatabases();
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
    bool preview()
    {
        auto p = RZPreviewController::create();
        p->setList(list);
        p->view(); // viewDidLoad: the web view is made and the load starts
        auto web = p->webView.lock();
        return web && RunLoop::main().runUntil([&] { return !web->isLoading(); }, 10) && web->pageTitle() == "预览";
    }
    bool bare()
    {
        auto web = UIWebView::create(UIScreen::mainScreen()->bounds());
        web->loadRequest(*list->Uri);
        return RunLoop::main().runUntil([&] { return !web->isLoading(); }, 10) && web->pageTitle() == "预览";
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_PreviewVersusBareWebView(benchmark::State& state)
{
    constexpr int kRound = 50;
    using Clock = std::chrono::steady_clock;
    Fixture& f = fixture();
    if (!f.list || !f.list->Uri) {
        state.SkipWithError("no work on the stand-in");
        return;
    }
    Clock::duration previewTime {}, bareTime {};
    int64_t failures = 0;
    bool previewFirst = true;
    for (auto _ : state) {
        // The sides take turns at going first.
        for (int side = 0; side < 2; ++side) {
            const bool previewSide = (side == 0) == previewFirst;
            auto start = Clock::now();
            for (int i = 0; i < kRound; ++i)
                failures += (previewSide ? f.preview() : f.bare()) ? 0 : 1;
            (previewSide ? previewTime : bareTime) += Clock::now() - start;
        }
        previewFirst = !previewFirst;
    }
    if (failures)
        state.SkipWithError("a load failed");
    state.counters["ratio"] = std::chrono::duration<double>(previewTime).count() / std::chrono::duration<double>(bareTime).count();
    state.counters["preview_ms"] = std::chrono::duration<double, std::milli>(previewTime).count() / double(state.iterations() * kRound);
    state.counters["bare_ms"] = std::chrono::duration<double, std::milli>(bareTime).count() / double(state.iterations() * kRound);
}
BENCHMARK(BM_PreviewVersusBareWebView)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
