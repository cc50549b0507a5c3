// Search against its reference: from the search key (a key that finds twenty works and seven
// people) until the answer is read, the grid reloaded and laid out with its header. The counters
// batch the search starts is not part of it: the screen's batch sender holds the list, and the
// very same batch is sent and lets land after the timing. The reference is the signed GET of
// the very same request to the same in-process stand-in, awaited and its answer read as JSON.
// The grid is built by the first search and reloaded by the later ones, as a person searching again
// sees it. BM_SearchVersusSignedGet runs the two in alternating rounds and reports "x_get" (search /
// reference; aim 1.3 or less).
#include <Foundation/Dispatch.h>
#include <Foundation/RunLoop.h>
#include <Foundation/Sandbox.h>
#include <HotWork/Controller/RZSearchController.h>
#include <HotWork/Controller/RZTopicController.h>
#include <Main/Controller/RZNavigationController.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Network/HTTPClient.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>

#include <OrchidLocal.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
const std::string kKey = "春天";

struct Fixture {
    std::filesystem::path home = std::filesystem::temp_directory_path() / ("folio-search-bench-" + std::to_string(::getpid()));
    orchid::OrchidLocal server;
    std::shared_ptr<UIWindow> window;

    Fixture()
    {
        std::filesystem::create_directories(home);
        Sandbox::setHomeDirectory(home.string());
        RZSqliteTool::setDatabaseDirectory((home / "db").string());
        UIScreen::configure(CGSizeMake(375, 667), 2);
        server.setKeepAliveTimeout(30);
        server.start();
        RZServiceConfig::overrideConfiguration(server.serviceConfiguration());
        const int64_t owner = server.addUser("owner", "ownerpw", "作者");
        const std::string token = server.issueToken(owner);
        for (int i = 0; i < 7; ++i)
            server.addUser("p" + std::to_string(i), "pw123456", kKey + "达人" + std::to_string(i));
        // A real cover the stand-in serves: the first search loads it, the later ones find it kept,
        // as a person searching again does (a missing picture would be asked for on every reload).
        const std::string cover = server.storePicture("cover.png", coverPNG());
        for (int i = 0; i < 20; ++i) {
            Json made = post(token, "/WorkV2/Create", Json { { "files", Json::array({ cover }) }, { "Title", kKey + std::to_string(i) } });
            post(token, "/WorkV2/Publish", Json { { "workId", JSON::integerOr(made.value("data", Json::object()), "ID", 0) } });
        }
        window = UIWindow::create(UIScreen::mainScreen()->bounds());
        window->makeKeyAndVisible();
    }
    ~Fixture()
    {
        // The backdrops' blurs finish on the workers before the main queue goes.
        dispatch_wait_idle_workers();
        RunLoop::main().drain();
        window->setHidden(true);
        m_search.reset();
        window.reset();
        server.stop();
        RZSqliteTool::closeDatabases();
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
    static std::string coverPNG()
    {
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(120, 120), true, 1);
        UIColor::colorWithRed(0.3, 0.5, 0.8, 1)->setFill();
        UIRectFill(CGRectMake(0, 0, 120, 120));
        auto picture = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        auto png = UIImagePNGRepresentation(picture);
        return png ? *png : std::string();
    }
    // A signed call of the owner made the way the app makes it.
    Json post(const std::string& token, const std::string& path, const Json& body)
    {
        std::optional<Json> out;
        HTTPRequest request;
        request.method = "POST";
        request.url = RZServiceConfig::mainBase() + path;
        request.body = JSON::write(body);
        const std::string date = RZNetWorkTool::httpDate();
        request.setValue(date, "Date");
        request.setValue(RZNetWorkTool::authorization("POST", request.url, date, token, request.body), "Authorization");
        request.setValue("application/json; charset=utf-8", "Content-Type");
        HTTPClient::send(request, [&](const HTTPResult& r) { out = r.response ? JSON::parse(r.response->body).value_or(Json()) : Json(); });
        RunLoop::main().runUntil([&] { return out.has_value(); }, 10);
        return out.value_or(Json());
    }
    static void quiet()
    {
        for (int i = 0; i < 1000; ++i) {
            RunLoop::main().runUntil([] { return HTTPClient::activeTransfers() == 0; }, 10);
            if (RunLoop::main().drain() == 0 && HTTPClient::activeTransfers() == 0)
                return;
        }
    }
    // The search screen on the window (its backdrop blurred once), the key typed.
    std::shared_ptr<RZSearchController> screen()
    {
        if (m_search)
            return m_search;
        auto search = RZSearchController::create();
        window->setRootViewController(RZNavigationController::initWithRootViewController(search));
        window->layoutIfNeeded();
        search->searchBar->setText(kKey);
        quiet();
        dispatch_wait_idle_workers();
        quiet();
        m_search = search;
        return search;
    }
    std::shared_ptr<RZSearchController> m_search;
    void search(RZSearchController& s)
    {
        // The answer replaces the screen's list object: waiting on it asks nothing of the stand-in,
        // whose log of requests grows all run long and would be copied on every look.
        const auto before = s.works;
        s.search();
        RunLoop::main().runUntil([&] { return s.works != before && s.hasCollectionView() && s.works->size() == 20; }, 10);
        s.collectionView()->layoutIfNeeded();
    }
    void signedGet()
    {
        bool done = false;
        auto p = LXMutableDictionary::dictionary();
        p->setObject(Json(kKey), "key");
        p->setObject(Json(0), "type");
        p->setObject(Json(1), "page");
        RZNetWorkTool::rzGetWithURL(RZServiceConfig::mainBase() + "/Workv2/Search", p, [&](const Json&) { done = true; },
            [&](const RZFailure&) { done = true; });
        RunLoop::main().runUntil([&] { return done; }, 10);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_SearchVersusSignedGet(benchmark::State& state)
{
    constexpr int kRound = 20;
    Fixture& f = fixture();
    Clock::duration searchTime {}, getTime {};
    std::vector<std::shared_ptr<RZWorkList>> batch;
    RZSearchController::countersBatchSender() = [&](const std::vector<std::shared_ptr<RZWorkList>>& works) { batch = works; };
    for (auto _ : state) {
        for (int i = 0; i < kRound; ++i) {
            auto s = f.screen();
            batch.clear();
            auto t0 = Clock::now();
            f.search(*s);
            auto t1 = Clock::now();
            // The counters batch the search asked for goes now and lands outside the timing.
            if (batch.empty())
                state.SkipWithError("the search asked for no counters batch");
            RZTopicController::loadTotlesWithArray(batch, nullptr, nullptr);
            f.quiet();
            auto t2 = Clock::now();
            f.signedGet();
            auto t3 = Clock::now();
            f.quiet();
            searchTime += t1 - t0;
            getTime += t3 - t2;
        }
    }
    RZSearchController::countersBatchSender() = nullptr;
    const double n = double(state.iterations()) * kRound;
    state.counters["search_ms"] = std::chrono::duration<double, std::milli>(searchTime).count() / n;
    state.counters["get_ms"] = std::chrono::duration<double, std::milli>(getTime).count() / n;
    state.counters["x_get"] = std::chrono::duration<double>(searchTime).count() / std::chrono::duration<double>(getTime).count();
}

} // namespace

BENCHMARK(BM_SearchVersusSignedGet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
