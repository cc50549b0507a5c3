// The own profile page on a 375 x 667 screen at scale 2, 300 published works and 50 drafts in the
// per-user store's work list cache (run it on one core):
// - BM_OwnPageAppearance_vs_reads: an appearance of the page (both lists re-read from the cache,
//   the grid reloaded, the counts and user taken from the sign-in record) and its first frame,
//   against the reference: the same two cache reads (`cacheWorkLists`, `cacheTrashLists`) and one
//   render of the same screen standing — the work an appearance cannot do without. "ratio".
// - BM_OwnGridScroll_vs_standing: the works grid moved 8 points a frame with cell reuse and fill,
//   each frame rendered, against rendering the same screen standing: "fps", "ratio_to_standing".
// Nobody holds a token, so the page sends nothing; covers have no address, so nothing is fetched.
#include <Foundation/Sandbox.h>
#include <Host/HeadlessHost.h>
#include <Main/Controller/RZNavigationController.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Model/RZWorkList.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <Profile/Controller/RZProfileController.h>
#include <UIKit/UICollectionView.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWorks = 300, kDrafts = 50, kRound = 50;
constexpr CGFloat kStep = 8;

struct Screen {
    std::filesystem::path home = std::filesystem::temp_directory_path() / ("folio-profile-bench-" + std::to_string(::getpid()));
    HeadlessHost host { HostOptions { { 375, 667 }, 2, false } };
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<RZProfileController> page;

    Screen()
    {
        std::filesystem::create_directories(home);
        Sandbox::setHomeDirectory(home.string());
        RZSqliteTool::setDatabaseDirectory((home / "db").string());
        auto record = std::make_shared<RZUserInfoModel>();
        record->ID = 7;
        record->sex = 1;
        record->nickname = "Folio";
        record->AllWorks = kWorks;
        record->RecycleWorks = kDrafts;
        RZUserInfoModel::archiveUserModel(record);
        RZSqliteTool::setSignedInUserID(7);
        Json works = Json::array();
        for (int i = 0; i < kWorks; ++i) {
            RZWorkList w;
            w.ID = 10000 + i;
            w.Title = i % 3 ? "春天的西湖, 三月的一个周末 " + std::to_string(i) : "作品 " + std::to_string(i);
            w.Public = 1 + i % 4;
            w.CreateAt = "2015-06-" + std::to_string(10 + i % 20) + "T09:00:00";
            w.Total = std::make_shared<RZTotal>();
            w.Total->Like = i % 12;
            w.Total->Text = i % 5;
            w.Total->Visit = 100 + i;
            works.push_back(NSObjectDictAndModel::toDictionary(w));
        }
        (void)RZSqliteTool::replaceWorkLists(works);
        for (int i = 0; i < kDrafts; ++i) {
            RZWorkList d;
            d.ID = 20000 + i;
            d.Title = "草稿 " + std::to_string(i);
            (void)RZSqliteTool::saveTrashList(NSObjectDictAndModel::toDictionary(d));
        }
        window = UIWindow::create(UIScreen::mainScreen()->bounds());
        page = RZProfileController::create();
        window->setRootViewController(RZNavigationController::initWithRootViewController(page));
        window->makeKeyAndVisible();
        host.drain();
        host.renderScreen();
    }
    ~Screen()
    {
        window->setHidden(true);
        RZSqliteTool::closeDatabases();
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
};

void BM_OwnPageAppearance_vs_reads(benchmark::State& state)
{
    Screen s;
    double appearance = 0, reference = 0;
    size_t rows = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        s.page->viewWillAppear(false);
        s.page->collectionView()->layoutIfNeeded();
        benchmark::DoNotOptimize(s.host.renderScreen());
        auto t1 = Clock::now();
        auto works = RZSqliteTool::cacheWorkLists();
        auto drafts = RZSqliteTool::cacheTrashLists();
        benchmark::DoNotOptimize(s.host.renderScreen());
        auto t2 = Clock::now();
        rows = works.size() + drafts.size();
        appearance += std::chrono::duration<double>(t1 - t0).count();
        reference += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["appearance_ms"] = appearance * 1000 / double(state.iterations());
    state.counters["reference_ms"] = reference * 1000 / double(state.iterations());
    state.counters["rows_read"] = double(rows);
    state.counters["ratio"] = appearance / reference;
}

void BM_OwnGridScroll_vs_standing(benchmark::State& state)
{
    Screen s;
    auto grid = s.page->collectionView();
    grid->layoutIfNeeded();
    const CGFloat limit = grid->contentSize().height - grid->bounds().size.height;
    CGFloat y = 0;
    Clock::duration moving {}, standing {};
    size_t frames = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < kRound; ++i) {
            y = y + kStep > limit ? 0 : y + kStep;
            grid->setContentOffset(CGPointMake(0, y));
            s.host.drain();
            benchmark::DoNotOptimize(s.host.renderScreen());
        }
        auto t1 = Clock::now();
        for (int i = 0; i < kRound; ++i)
            benchmark::DoNotOptimize(s.host.renderScreen());
        auto t2 = Clock::now();
        moving += t1 - t0;
        standing += t2 - t1;
        frames += kRound;
    }
    const double m = std::chrono::duration<double>(moving).count(), st = std::chrono::duration<double>(standing).count();
    state.counters["fps"] = double(frames) / m;
    state.counters["standing_fps"] = double(frames) / st;
    state.counters["ratio_to_standing"] = m / st;
    state.counters["cells_created"] = double(grid->cellsCreated());
}

} // namespace

BENCHMARK(BM_OwnPageAppearance_vs_reads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_OwnGridScroll_vs_standing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
