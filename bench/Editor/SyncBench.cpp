// A single-mode page sync (one page of 10 elements, one of them changed) against its reference:
// a signed POST of the very same "/WorkV2/UptPage" parameters (the `viewModel` the sync posted,
// with the same `preid` and the next `editorVer`) to the same stand-in, plus one savePublish of the
// work. Both sides make the same exchange and write the same work, so the ratio is what the sync
// adds: the ten change hashes, the request built from the page, the stored edit version and the
// answer merged. BM_SignedVersusPlain runs the two in alternating rounds and reports "ratio"
// (sync / reference); BM_SyncOnePage and BM_SignedPostAndSave are single-side diagnostics.
#include <Edit/Model/RZPageSync.h>
#include <Edit/View/EditCellViews/RZEditBasicView.h>
#include <Foundation/RunLoop.h>
#include <Foundation/Sandbox.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Main/Tools/RZUserInfoModel.h>

#include <OrchidLocal.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace {

struct Fixture {
    std::filesystem::path home = std::filesystem::temp_directory_path() / ("folio-sync-bench-" + std::to_string(::getpid()));
    orchid::OrchidLocal server;
    std::shared_ptr<RZPublishModel> work;
    std::shared_ptr<RZPageSync> sync;
    int64_t userId = 0;

    Fixture()
    {
        std::filesystem::create_directories(home);
        Sandbox::setHomeDirectory(home.string());
        RZSqliteTool::setDatabaseDirectory((home / "db").string());
        server.setKeepAliveTimeout(30);
        server.start();
        RZServiceConfig::overrideConfiguration(server.serviceConfiguration());
        userId = server.addUser("bench", "benchpw");
        std::string token = server.issueToken(userId);
        RZUserInfoModel::archiveUserIfo(token, Json { { "Id", userId }, { "nickname", "bench" } }, std::nullopt);
        RZSqliteTool::setSignedInUserID(userId);

        Json created = post("/WorkV2/Create", Json { { "files", Json::array({ "http://127.0.0.1/p.jpg" }) }, { "Title", "bench" } });
        work = NSObjectDictAndModel::modelWithKeyValues<RZPublishModel>(created["data"]);
        auto page = work->Pages.at(0);
        // Nine texts beside the picture, the page sent once so every element has its ID and hash.
        for (int i = 0; i < 9; ++i) {
            auto m = std::make_shared<RZPublishMedias>();
            m->Category = 1;
            m->Type = 2;
            m->Text = "第" + std::to_string(i + 1) + "行 the line of text " + std::to_string(i);
            m->FontFamily = "FZLanTingHei-L-GBK";
            m->Color = "#dcdcdc";
            m->Size = 20;
            m->X = 20;
            m->Y = 40.0 * i;
            m->W = 280;
            m->H = 30;
            m->Animation = Json { { "Name", "fadeIn" }, { "Duration", 1.0 } };
            m->needUpdate = true;
            page->Medias.push_back(m);
        }
        (void)RZSqliteTool::savePublish(*work);
        sync = RZPageSync::create(work, 0);
        bool done = false;
        sync->syncPage(page, [&](bool) { done = true; });
        RunLoop::main().runUntil([&] { return done; }, 10);
    }
    ~Fixture()
    {
        server.stop();
        RZSqliteTool::closeDatabases();
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }

    Json post(const std::string& path, const Json& params)
    {
        Json out;
        bool done = false;
        RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + path, params, [&](const Json& a) { out = a; done = true; },
            [&](const RZFailure&) { done = true; });
        RunLoop::main().runUntil([&] { return done; }, 10);
        return out;
    }

    // One edit: the fourth text moves by a point.
    void edit(int64_t n) { work->Pages[0]->Medias[4]->X = 20 + double(n % 2); }

    bool syncOnce()
    {
        bool done = false, ok = false;
        sync->syncPage(work->Pages[0], [&](bool r) { done = true; ok = r; });
        RunLoop::main().runUntil([&] { return done; }, 10);
        return ok;
    }

    // The reference: the same parameters the sync sends, signed and posted, then the work stored.
    bool postAndSave(int64_t editorVer)
    {
        const auto& page = *work->Pages[0];
        auto params = LXMutableDictionary::dictionary();
        params->setObject(Json(work->ID), "workId");
        params->setObject(RZPageSync::viewModelFor(page, { page.Medias[4] }), "viewModel");
        params->setObject(Json(-1), "preid");
        params->setObject(Json(editorVer), "editorVer");
        bool done = false, ok = false;
        RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + "/WorkV2/UptPage", params, [&](const Json&) { done = ok = true; },
            [&](const RZFailure&) { done = true; });
        RunLoop::main().runUntil([&] { return done; }, 10);
        return RZSqliteTool::savePublish(*work) && ok;
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_SyncOnePage(benchmark::State& state)
{
    Fixture& f = fixture();
    int64_t n = 0, failures = 0;
    for (auto _ : state) {
        f.edit(++n);
        failures += f.syncOnce() ? 0 : 1;
    }
    if (failures)
        state.SkipWithError("a sync failed");
}

void BM_SignedPostAndSave(benchmark::State& state)
{
    Fixture& f = fixture();
    int64_t failures = 0;
    for (auto _ : state)
        failures += f.postAndSave(f.sync->workVer() + 1) ? 0 : 1;
    if (failures)
        state.SkipWithError("a POST failed");
}

// Each iteration is a round of kRound syncs, each after one edit, then kRound reference calls.
void BM_SignedVersusPlain(benchmark::State& state)
{
    constexpr int kRound = 100;
    using Clock = std::chrono::steady_clock;
    Fixture& f = fixture();
    Clock::duration syncTime {}, plainTime {};
    int64_t n = 0, failures = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        for (int i = 0; i < kRound; ++i) {
            f.edit(++n);
            failures += f.syncOnce() ? 0 : 1;
        }
        auto middle = Clock::now();
        for (int i = 0; i < kRound; ++i)
            failures += f.postAndSave(f.sync->workVer() + 1) ? 0 : 1;
        auto end = Clock::now();
        syncTime += middle - start;
        plainTime += end - middle;
    }
    if (failures)
        state.SkipWithError("a call failed");
    double calls = static_cast<double>(state.iterations()) * kRound;
    state.counters["sync_us"] = std::chrono::duration<double, std::micro>(syncTime).count() / calls;
    state.counters["reference_us"] = std::chrono::duration<double, std::micro>(plainTime).count() / calls;
    state.counters["ratio"] = std::chrono::duration<double>(syncTime).count() / std::chrono::duration<double>(plainTime).count();
}

} // namespace

BENCHMARK(BM_SyncOnePage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SignedPostAndSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SignedVersusPlain)->Unit(benchmark::kMillisecond)->Iterations(20);
