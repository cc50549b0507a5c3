// The Home tab's following feed on a 375 x 667 screen at scale 2 (run it on one core):
// - BM_FeedScroll_vs_standing: 200 mixed items (Small rows and Large rows with likers and
//   comments), the table moved 8 points a frame with row reuse and fill, each frame rendered,
//   against rendering the same screen standing ("ratio_to_standing", alternating rounds).
// - BM_FeedSecondReload_vs_first: a reload of a freshly answered feed (every height measured)
//   against a second reload of the same list (heights kept per item): "ratio_second_to_first".
// - BM_FeedFirstReload_vs_direct: the first reload against measuring the same titles and comments
//   directly with the text engine: "ratio_to_direct".
// Pictures are left out (no addresses): the rows clear their picture views, nothing is fetched.
#include <Host/HeadlessHost.h>
#include <Main/Model/RZFollowWork.h>
#include <Relationship/Controller/RZHomePageController.h>
#include <Relationship/View/RZFollowWorkMeasure.h>
#include <UIKit/NSParagraphStyle.h>
#include <UIKit/NSStringDrawing.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIScrollView.h>
#include <UIKit/UIWindow.h>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kItems = 200, kRound = 50;
constexpr CGFloat kStep = 8;

std::shared_ptr<RZHomePageController::Works> feed()
{
    auto list = std::make_shared<RZHomePageController::Works>();
    for (int i = 0; i < kItems; ++i) {
        auto w = std::make_shared<RZFollowWork>();
        w->RelateId = 1000 + i;
        w->Id = std::to_string(i);
        w->Title = i % 3 ? "春天的西湖, 三月的一个周末 " + std::to_string(i) : "作品 " + std::to_string(i);
        w->_CreateAt = "2015-07-01T09:00:00";
        w->User = std::make_shared<RZUser>();
        w->User->Nickname = "用户" + std::to_string(i % 7);
        w->Total = std::make_shared<RZTotal>();
        w->Total->Like = i % 12;
        w->Total->Visit = 100 + i;
        w->Total->Text = i % 4;
        if (i % 4 != 0) {
            w->PreviewImgUrl = std::string(",,");
            for (int k = 0; k < i % 12; ++k) {
                auto f = std::make_shared<RZFans>();
                f->User = std::make_shared<RZUser>();
                w->Likes.push_back(f);
            }
            for (int k = 0; k < i % 4; ++k) {
                auto c = std::make_shared<RZComment>();
                c->User = std::make_shared<RZUser>();
                c->User->Nickname = "兰兰";
                c->Content = k % 2 ? "下次一起去看日落, 颜色好温柔, 这是哪里?" : "好看";
                w->Comments.push_back(c);
            }
        }
        list->push_back(w);
    }
    return list;
}

struct Screen {
    Screen()
        : host(HostOptions { { 375, 667 }, 2, false })
    {
        window = UIWindow::create(UIScreen::mainScreen()->bounds());
        window->makeKeyAndVisible();
        home = RZHomePageController::create();
        home->view()->setFrame(window->bounds());
        window->addSubview(home->view());
        home->scrollView->setContentOffset(CGPointZero);
        home->setWorks(feed());
        home->tableView->reloadData();
        host.drain();
        host.renderScreen();
    }
    ~Screen() { window->setHidden(true); }
    HeadlessHost host;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<RZHomePageController> home;
};

void BM_FeedScroll_vs_standing(benchmark::State& state)
{
    Screen s;
    auto table = s.home->tableView;
    const CGFloat limit = table->contentSize().height - table->bounds().size.height;
    CGFloat y = -64;
    Clock::duration moving {}, standing {};
    size_t frames = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < kRound; ++i) {
            y = y + kStep > limit ? -64 : y + kStep;
            table->setContentOffset(CGPointMake(0, y));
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
}

// One reload of the table and the layout pass that asks for the heights and the visible rows.
double reloadSeconds(Screen& s)
{
    auto t0 = Clock::now();
    s.home->tableView->reloadData();
    s.home->tableView->layoutIfNeeded();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_FeedSecondReload_vs_first(benchmark::State& state)
{
    Screen s;
    double first = 0, second = 0;
    for (auto _ : state) {
        s.home->setWorks(feed());
        first += reloadSeconds(s);
        second += reloadSeconds(s);
    }
    state.counters["first_ms"] = first * 1000 / double(state.iterations());
    state.counters["second_ms"] = second * 1000 / double(state.iterations());
    state.counters["ratio_second_to_first"] = second / first;
}

// The same titles and comments measured directly, as the first reload measures them.
double directSeconds(const RZHomePageController::Works& list)
{
    const double s = UIScreen::mainScreen()->bounds().size.width / 320;
    const unsigned options = NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingUsesFontLeading | NSStringDrawingTruncatesLastVisibleLine;
    auto font15 = UIFont::fontWithName("FZLanTingHei-L-GBK", 15), font11 = UIFont::fontWithName("FZLanTingHei-L-GBK", 11);
    auto para = NSParagraphStyle::defaultParagraphStyle();
    para->lineSpacing = 5;
    auto t0 = Clock::now();
    double sum = 0;
    for (auto& w : list) {
        sum += NSStringDrawing::boundingRectWithSize(w->Title.value_or(""), CGSizeMake((w->PreviewImgUrl ? 250 : 150) * s, 35), options,
            NSAttributes { { NSFontAttributeName, font15 } }).size.height;
        for (auto& c : w->Comments)
            sum += NSStringDrawing::boundingRectWithSize(c->User->Nickname.value_or("") + ": " + c->Content.value_or(""), CGSizeMake(250 * s, 32), options,
                NSAttributes { { NSFontAttributeName, font11 }, { NSParagraphStyleAttributeName, para } }).size.height;
    }
    benchmark::DoNotOptimize(sum);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_FeedFirstReload_vs_direct(benchmark::State& state)
{
    Screen s;
    double first = 0, direct = 0;
    for (auto _ : state) {
        auto list = feed();
        direct += directSeconds(*list);
        s.home->setWorks(list);
        first += reloadSeconds(s);
    }
    state.counters["first_ms"] = first * 1000 / double(state.iterations());
    state.counters["direct_ms"] = direct * 1000 / double(state.iterations());
    state.counters["ratio_to_direct"] = first / direct;
}

} // namespace

BENCHMARK(BM_FeedScroll_vs_standing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_FeedSecondReload_vs_first)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_FeedFirstReload_vs_direct)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
