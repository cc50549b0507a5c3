// Frames per second of a 320 x 568 screen at scale 2 while a 1,000-row table scrolls 8 points a
// frame (each frame: move, reuse cells, render the whole screen), against the reference of
// rendering the same screen at the same place without moving: the same drawing, so the ratio
// ("ratio_to_standing", from alternating rounds of the two) is what scrolling and cell reuse add.
// One run scrolls the whole table from the top to the bottom at least once. Counters also give the
// cells the table made (it must stay near the rows visible). The scroll is set in code (no
// indicator shows) or dragged by a finger (the indicator bar follows).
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

constexpr long kRows = 1000;
constexpr CGFloat kRowHeight = 60, kScreenHeight = 568, kStep = 8;

class Rows : public UITableViewDataSource, public UITableViewDelegate {
public:
    long numberOfRowsInSection(UITableView&, long) override { return kRows; }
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
        : host(HostOptions { { 320, kScreenHeight }, 2, false })
    {
        window = UIWindow::create(UIScreen::mainScreen()->bounds());
        window->makeKeyAndVisible();
        rows = std::make_shared<Rows>();
        table = UITableView::create(window->bounds());
        table->rowHeight = kRowHeight;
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

constexpr int kRound = 50; // frames of one side before the other side's round
// Rounds for one whole pass from the top to the bottom, and one more.
constexpr int64_t kRoundsPerPass = int64_t((kRows * kRowHeight - kScreenHeight) / kStep) / kRound + 2;

using Clock = std::chrono::steady_clock;

// Alternating rounds: kRound frames that each move the table by one step (`move`) and render, then
// kRound frames rendered where the table stands. `move` returns the distance it scrolled.
template<class Move>
void scrollAgainstStanding(benchmark::State& state, Screen& s, Move move)
{
    Clock::duration moving {}, standing {};
    CGFloat distance = 0;
    size_t frames = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < kRound; ++i) {
            distance += move();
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
    const double movingSeconds = std::chrono::duration<double>(moving).count(), standingSeconds = std::chrono::duration<double>(standing).count();
    state.counters["fps"] = double(frames) / movingSeconds;
    state.counters["standing_fps"] = double(frames) / standingSeconds;
    state.counters["ratio_to_standing"] = movingSeconds / standingSeconds;
    state.counters["cells_created"] = double(s.table->cellsCreated());
    state.counters["rows_scrolled"] = double(distance / kRowHeight);
}

void BM_ScrollTable_vs_standing(benchmark::State& state)
{
    Screen s;
    CGFloat y = 0;
    const CGFloat limit = s.table->contentSize().height - s.table->bounds().size.height;
    scrollAgainstStanding(state, s, [&] {
        const CGFloat from = y;
        y += kStep;
        if (y > limit)
            y = 0;
        s.table->setContentOffset(CGPointMake(0, y));
        return y > from ? y - from : 0;
    });
}

void BM_DragTable_vs_standing(benchmark::State& state)
{
    Screen s;
    const CGFloat limit = s.table->contentSize().height - s.table->bounds().size.height;
    CGFloat finger = 0;
    s.table->beginDrag(CGPointMake(160, 0));
    scrollAgainstStanding(state, s, [&] {
        finger -= kStep;
        if (-finger > limit) {
            s.table->cancelDrag();
            s.table->setContentOffset(CGPointZero);
            finger = 0;
            s.table->beginDrag(CGPointMake(160, 0));
            return CGFloat(0);
        }
        const CGFloat before = s.table->contentOffset().y;
        s.table->dragTo(CGPointMake(160, finger));
        return s.table->contentOffset().y - before;
    });
    s.table->cancelDrag();
}

} // namespace

BENCHMARK(BM_ScrollTable_vs_standing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kRoundsPerPass);
BENCHMARK(BM_DragTable_vs_standing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kRoundsPerPass);
