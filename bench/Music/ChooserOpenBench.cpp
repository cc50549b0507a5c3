// Opening the music chooser on a 375 x 667 screen at scale 2 with 500 entries in 20 categories in
// the store (run it on one core): BM_OpenChooser_vs_readAndPlainTable pushes a new chooser onto a
// navigation stack (its view built, the groups and the list read from the store, the table laid
// out) and draws its first frame, then pops it. The reference, in the same rounds: one
// `cacheBgmList` read and a plain table of the same 500 rows (20 sections of names) made, laid out
// and drawn in the same window. "ratio" is the chooser against the reference; the aim is 2 or less.
#include <Foundation/Sandbox.h>
#include <Host/HeadlessHost.h>
#include <Main/Controller/RZNavigationController.h>
#include <Main/Tools/RZSqliteTool.h>
#include <MainSetting/Controller/RZBGMSettingController.h>
#include <MainSetting/Model/RZBgmModel.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITableView.h>
#include <UIKit/UITableViewCell.h>
#include <UIKit/UIWindow.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kEntries = 500, kCategories = 20, kRound = 20;

std::string categoryName(int c) { return "分类" + std::to_string(c + 1); }

// The reference table: the stored rows by category, one plain cell per entry.
class PlainRows : public UITableViewDataSource, public UITableViewDelegate {
public:
    std::vector<std::vector<std::string>> sections;
    long numberOfSectionsInTableView(UITableView&) override { return long(sections.size()); }
    long numberOfRowsInSection(UITableView&, long section) override { return long(sections[size_t(section)].size()); }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, const NSIndexPath& ip) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell)
            cell = UITableViewCell::create(UITableViewCellStyleDefault, std::string("row"));
        cell->textLabel()->setText(sections[size_t(ip.section)][size_t(ip.row)]);
        return cell;
    }
};

struct Screen {
    std::filesystem::path home = std::filesystem::temp_directory_path() / ("folio-music-bench-" + std::to_string(::getpid()));
    HeadlessHost host { HostOptions { { 375, 667 }, 2, false } };
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<RZNavigationController> stack;
    std::shared_ptr<PlainRows> plain = std::make_shared<PlainRows>();

    Screen()
    {
        std::filesystem::create_directories(home);
        Sandbox::setHomeDirectory(home.string());
        RZSqliteTool::setDatabaseDirectory((home / "db").string());
        std::vector<RZBgmModel> entries;
        for (int i = 0; i < kEntries; ++i) {
            RZBgmModel e;
            e.Id = 1000 + i;
            e.Category = categoryName(i % kCategories);
            e.Name = "曲目 " + std::to_string(i) + " Spring Song";
            e._Url = "http://127.0.0.1:9/music/" + std::to_string(i) + ".mp3";
            e.customBgm = "网络";
            entries.push_back(e);
        }
        if (!RZSqliteTool::saveBGMlists(entries))
            std::fprintf(stderr, "music bench: the entries were not stored\n");
        window = UIWindow::create(UIScreen::mainScreen()->bounds());
        auto root = UIViewController::create();
        stack = RZNavigationController::initWithRootViewController(root);
        window->setRootViewController(stack);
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

void BM_OpenChooser_vs_readAndPlainTable(benchmark::State& state)
{
    Screen s;
    Clock::duration chooser {}, reference {};
    long sections = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < kRound; ++i) {
            auto screen = RZBGMSettingController::create();
            screen->settingWorkID = 1;
            s.stack->pushViewController(screen, false);
            screen->tableView->layoutIfNeeded();
            s.host.drain();
            benchmark::DoNotOptimize(s.host.renderScreen());
            sections = screen->tableView->numberOfSections();
            s.stack->popViewControllerAnimated(false);
            s.host.drain();
        }
        auto t1 = Clock::now();
        for (int i = 0; i < kRound; ++i) {
            auto rows = RZSqliteTool::cacheBgmList();
            // Each category a section, in the order the rows first name it.
            std::map<std::string, size_t> sectionOf;
            s.plain->sections.clear();
            for (const auto& e : rows) {
                auto [it, added] = sectionOf.emplace(e->Category.value_or(""), s.plain->sections.size());
                if (added)
                    s.plain->sections.emplace_back();
                s.plain->sections[it->second].push_back(e->Name.value_or(""));
            }
            auto table = UITableView::create(s.window->bounds(), UITableViewStylePlain);
            table->setDataSource(std::static_pointer_cast<UITableViewDataSource>(s.plain));
            table->setDelegate(std::static_pointer_cast<UITableViewDelegate>(s.plain));
            s.window->addSubview(table);
            table->layoutIfNeeded();
            benchmark::DoNotOptimize(s.host.renderScreen());
            table->removeFromSuperview();
            s.host.drain();
        }
        auto t2 = Clock::now();
        chooser += t1 - t0;
        reference += t2 - t1;
    }
    const double c = std::chrono::duration<double>(chooser).count(), r = std::chrono::duration<double>(reference).count();
    const double n = double(state.iterations() * kRound);
    state.counters["chooser_ms"] = c * 1000 / n;
    state.counters["reference_ms"] = r * 1000 / n;
    state.counters["sections"] = double(sections);
    state.counters["ratio"] = c / r;
}
BENCHMARK(BM_OpenChooser_vs_readAndPlainTable)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
