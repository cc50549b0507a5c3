// Frames per second of a 320 x 568 screen at scale 2 while a 1,000-row table scrolls 8 points a
// frame (each frame: move, reuse cells, render the whole screen), against the reference of
// rendering the same screen without moving. Counters: frames per second, the cells the table made
// (it must stay near the rows visible) and the ratio of scrolling to standing frame times. The
// scroll is set in code (no indicator shows) or dragged by a finger (the indicator bar follows).
#include <Host/HeadlessHost.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITableView.h>
#include <UIKit/UITableViewCell.h>
#include <UIKit/UIWindow.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

class Rows : public UITableViewDataSource, public UITableViewDelegate {
public:
    long numberOfRowsInSection(UITableView&, long) override { return 1000; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, const NSIndexPath& ip) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell)
            cell = UITableViewCell::create(UITableViewCellStyleSubtitle, std::string("row"));
        cell->textLabel()->setText("第 " + std::to_string(ip.row) + " 行 Row");
        cell->detailTextLabel()->setText(std::string("副标题 subtitle"));
        cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
        return cell;
    }
};

struct Screen {
    Screen()
        : host(HostOptions { { 320, 568 }, 2, false })
    {
        window = UIWindow::create(UIScreen::mainScreen()->bounds());
        window->makeKeyAndVisible();
        rows = std::make_shared<Rows>();
        table = UITableView::create(window->bounds());
        table->rowHeight = 60;
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
        host.drain();
        host.renderScreen();
    }
    ~Screen() { window->setHidden(true); }
    HeadlessHost host;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<Rows> rows;
    std::shared_ptr<UITableView> table;
};

double g_standingSeconds = 0;

void BM_RenderStandingTable(benchmark::State& state)
{
    Screen s;
    auto start = std::chrono::steady_clock::now();
    size_t frames = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.host.renderScreen());
        ++frames;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    g_standingSeconds = seconds / double(frames);
    state.counters["fps"] = double(frames) / seconds;
}

void BM_ScrollTableRenderingEachFrame(benchmark::State& state)
{
    Screen s;
    CGFloat y = 0;
    const CGFloat limit = s.table->contentSize().height - s.table->bounds().size.height;
    auto start = std::chrono::steady_clock::now();
    size_t frames = 0;
    for (auto _ : state) {
        y += 8;
        if (y > limit)
            y = 0;
        s.table->setContentOffset(CGPointMake(0, y));
        s.host.drain();
        benchmark::DoNotOptimize(s.host.renderScreen());
        ++frames;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["fps"] = double(frames) / seconds;
    state.counters["cells_created"] = double(s.table->cellsCreated());
    state.counters["rows_visible"] = double(s.table->indexPathsForVisibleRows().size());
    if (g_standingSeconds > 0)
        state.counters["ratio_to_standing"] = (seconds / double(frames)) / g_standingSeconds;
}

void BM_DragTableRenderingEachFrame(benchmark::State& state)
{
    Screen s;
    const CGFloat limit = s.table->contentSize().height - s.table->bounds().size.height;
    CGFloat finger = 0;
    s.table->beginDrag(CGPointMake(160, 0));
    auto start = std::chrono::steady_clock::now();
    size_t frames = 0;
    for (auto _ : state) {
        finger -= 8;
        if (-finger > limit) {
            s.table->cancelDrag();
            s.table->setContentOffset(CGPointZero);
            finger = 0;
            s.table->beginDrag(CGPointMake(160, 0));
        }
        s.table->dragTo(CGPointMake(160, finger));
        s.host.drain();
        benchmark::DoNotOptimize(s.host.renderScreen());
        ++frames;
    }
    s.table->cancelDrag();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["fps"] = double(frames) / seconds;
    state.counters["cells_created"] = double(s.table->cellsCreated());
    if (g_standingSeconds > 0)
        state.counters["ratio_to_standing"] = (seconds / double(frames)) / g_standingSeconds;
}

} // namespace

BENCHMARK(BM_RenderStandingTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollTableRenderingEachFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragTableRenderingEachFrame)->Unit(benchmark::kMillisecond);
