// The player's counters batch for 100 works (`loadTotlesWithArray`: the id list built, one signed
// GET of "/api/Total/List", the answer read into 100 counters records and each work's counters
// replaced), timed until its success block runs, against its reference: the signed GET of the very
// same query to the same in-process stand-in, awaited the same way, its answer left unread.
// BM_CountersBatch_x_signed_get runs the two in turn and reports "x_signed_get" (aim: 1.2 or less).
#include <Foundation/RunLoop.h>
#include <Foundation/Sandbox.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <Relationship/Controller/RZFollowingWorksController.h>
#include <UIKit/UIScreen.h>

#include <OrchidLocal.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Fixture {
    std::filesystem::path home = std::filesystem::temp_directory_path() / ("folio-counters-bench-" + std::to_string(::getpid()));
    orchid::OrchidLocal server;
    std::vector<RZPlayerItem> items;
    std::shared_ptr<RZFollowingWorksController> player = RZFollowingWorksController::init();

    Fixture()
    {
        std::filesystem::create_directories(home);
        Sandbox::setHomeDirectory(home.string());
        RZSqliteTool::setDatabaseDirectory((home / "db").string());
        UIScreen::configure(CGSizeMake(375, 667), 2);
        server.setKeepAliveTimeout(30);
        server.start();
        RZServiceConfig::overrideConfiguration(server.serviceConfiguration());
        const int64_t userId = server.addUser("bench", "benchpw");
        RZUserInfoModel::archiveUserIfo(server.issueToken(userId), Json { { "Id", userId }, { "nickname", "bench" } }, std::nullopt);
        for (int i = 0; i < 100; ++i) {
            auto w = std::make_shared<RZWorkList>();
            w->ID = 5000 + i;
            items.push_back(w);
        }
    }
    ~Fixture()
    {
        server.stop();
        RZSqliteTool::closeDatabases();
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
};

void BM_CountersBatch_x_signed_get(benchmark::State& state)
{
    static Fixture f;
    const std::string query = RZPlayerItems::countersIDList(f.items);
    Clock::duration batchTime {}, getTime {};
    for (auto _ : state) {
        bool done = false;
        auto t0 = Clock::now();
        f.player->loadTotlesWithArray(f.items, [&] { done = true; }, [&](const RZFailure&) { done = true; });
        RunLoop::main().runUntil([&] { return done; }, 10);
        auto t1 = Clock::now();
        done = false;
        auto p = LXMutableDictionary::dictionary();
        p->setObject(Json(query), "relateId");
        RZNetWorkTool::rzGetWithURL(RZServiceConfig::socialBase() + "/api/Total/List", p, [&](const Json&) { done = true; },
            [&](const RZFailure&) { done = true; });
        RunLoop::main().runUntil([&] { return done; }, 10);
        auto t2 = Clock::now();
        batchTime += t1 - t0;
        getTime += t2 - t1;
    }
    const double n = double(state.iterations());
    state.counters["batch_ms"] = std::chrono::duration<double, std::milli>(batchTime).count() / n;
    state.counters["get_ms"] = std::chrono::duration<double, std::milli>(getTime).count() / n;
    state.counters["x_signed_get"] = std::chrono::duration<double>(batchTime).count() / std::chrono::duration<double>(getTime).count();
}

} // namespace

BENCHMARK(BM_CountersBatch_x_signed_get)->Unit(benchmark::kMillisecond)->UseRealTime();
