// Publishing from the share page against its reference: the visibility answer ("设置密码" "1234")
// and the tap on "发布" with WeChat moments chosen, timed until the entry is stored and the three
// signed calls ("/WorkV2/VisibilityWork", "/Work/Share", "/WorkV2/Setting") are answered by the
// in-process stand-in; the reference is three signed POSTs of the very same bodies to the same
// stand-in, awaited the same way. BM_PublishVersusThreePosts runs the two in alternating rounds and
// reports "x_posts" (publish / reference; aim 1.5 or less).
#include <Foundation/RunLoop.h>
#include <Foundation/Sandbox.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Model/RZWorkList.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <Network/HTTPClient.h>
#include <SDK/WeChat/WXApi.h>
#include <Share/Controller/RZShareMessageEditController.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIScreen.h>

#include <OrchidLocal.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Both sides of the comparison share this one fixture: the same server, signed-in user and entry.
// Setup order matters, since the home and database directories are set before the user's data is
// stored, and the service override and archived token are in place before the first post().
struct Fixture {
    // The process id in the name keeps two runs at the same time out of each other's databases.
    std::filesystem::path home = std::filesystem::temp_directory_path() / ("folio-publish-bench-" + std::to_string(::getpid()));
    orchid::OrchidLocal server;
    std::shared_ptr<RZWorkList> entry;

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
        RZSqliteTool::setSignedInUserID(userId);
        WXApi::registerApp("wxbench");
        WXApi::setInstalled(true);
        Json created = post("/WorkV2/Create", Json { { "Title", "春游#踏青#" }, { "Desc", "一段描述" } });
        entry = std::make_shared<RZWorkList>();
        // The entry takes the ID the server has just assigned, because the calls on both sides
        // name the work by it. An answer without an ID gives 0.
        entry->ID = JSON::integerOr(created.value("data", Json::object()), "ID", 0);
        entry->Guid = "work-" + std::to_string(entry->ID);
        entry->Title = std::string("春游#踏青#");
        entry->Description = std::string("一段描述");
        entry->Public = 1;
        entry->Uri = server.baseURL() + "/main/" + std::to_string(entry->ID);
        entry->Thumbnail = server.baseURL() + "/img/cover.png";
    }
    ~Fixture()
    {
        // Teardown runs from user to resource: the server stops, the databases close, and only
        // then is the directory that holds them deleted.
        server.stop();
        RZSqliteTool::closeDatabases();
        // The error_code overload reports a failed delete instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }

    // Makes the asynchronous call synchronous by turning the main run loop until either callback
    // fires, for at most 10 seconds. A failure or a timeout returns a null Json.
    Json post(const std::string& path, const Json& params)
    {
        Json out;
        bool done = false;
        RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + path, params, [&](const Json& a) { out = a; done = true; },
            [&](const RZFailure&) { done = true; });
        RunLoop::main().runUntil([&] { return done; }, 10);
        return out;
    }
    // Until no transfer is under way and what they posted back has run.
    static void quiet()
    {
        // Draining can run callbacks that start new transfers, so one look at the counter is not
        // enough. The loop ends only when a pass drained nothing and no transfer is active, and
        // gives up after 1000 passes.
        for (int i = 0; i < 1000; ++i) {
            RunLoop::main().runUntil([] { return HTTPClient::activeTransfers() == 0; }, 10);
            if (RunLoop::main().drain() == 0 && HTTPClient::activeTransfers() == 0)
                return;
        }
    }
    std::shared_ptr<RZShareMessageEditController> page()
    {
        entry->Public = 1;
        // The page works on its own copy, so values that publishing assigns on the list do not
        // carry over into the next round's entry.
        auto list = std::make_shared<RZWorkList>(*entry);
        auto p = RZShareMessageEditController::init();
        p->setList(list);
        for (const auto& v : p->btns())
            if (auto b = std::dynamic_pointer_cast<UIButton>(v); b && b->tag() == 2)
                p->click(b);
        // Transfers started by building the page finish here, before the caller starts its clock.
        quiet();
        return p;
    }
    void publish(RZShareMessageEditController& p)
    {
        p.settingWorkPassWordWith("1234", p.list());
        p.share();
        quiet();
    }
    void threePosts()
    {
        // Successes and failures both count, so a refused call still ends the wait. The three
        // posts are started without waiting for one another.
        int answered = 0;
        auto count = [&](const Json&) { ++answered; };
        auto failed = [&](const RZFailure&) { ++answered; };
        const std::string base = RZServiceConfig::mainBase();
        RZNetWorkTool::rzPostWithURL(base + "/WorkV2/VisibilityWork", Json { { "workId", entry->ID }, { "Visibility", 4 }, { "accessPwd", "1234" } }, count, failed);
        RZNetWorkTool::rzPostWithURL(base + "/Work/Share",
            Json { { "Id", entry->ID }, { "Guid", *entry->Guid }, { "Title", *entry->Title }, { "Description", *entry->Description }, { "Width", "320" },
                { "Height", "667" }, { "Thumbnail", *entry->Thumbnail } },
            count, failed);
        RZNetWorkTool::rzPostWithURL(base + "/WorkV2/Setting",
            Json { { "Id", entry->ID }, { "Title", *entry->Title }, { "Description", *entry->Description }, { "Thumbnail", *entry->Thumbnail }, { "WorkVisibility", 1 } },
            count, failed);
        RunLoop::main().runUntil([&] { return answered == 3; }, 10);
        // publish() ends with the same wait, so both timings include it.
        quiet();
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_PublishVersusThreePosts(benchmark::State& state)
{
    constexpr int kRound = 20;
    // The first call builds the fixture, which keeps server start and sign-in out of the timed
    // loop.
    Fixture& f = fixture();
    Clock::duration publishTime {}, postTime {};
    for (auto _ : state) {
        for (int i = 0; i < kRound; ++i) {
            // Building the page comes before t0, so it is missing from the counters but still part
            // of the time the benchmark library reports.
            auto p = f.page();
            auto t0 = Clock::now();
            f.publish(*p);
            auto t1 = Clock::now();
            f.threePosts();
            auto t2 = Clock::now();
            publishTime += t1 - t0;
            postTime += t2 - t1;
        }
    }
    // With 5 iterations of 20 rounds, n is 100, so both millisecond counters are means per round.
    const double n = double(state.iterations()) * kRound;
    state.counters["publish_ms"] = std::chrono::duration<double, std::milli>(publishTime).count() / n;
    state.counters["posts_ms"] = std::chrono::duration<double, std::milli>(postTime).count() / n;
    // This is a ratio of totals, not a mean of per-round ratios: 600 ms against 400 ms over 100
    // rounds gives 6, 4 and 1.5.
    state.counters["x_posts"] = std::chrono::duration<double>(publishTime).count() / std::chrono::duration<double>(postTime).count();
}

} // namespace

BENCHMARK(BM_PublishVersusThreePosts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
