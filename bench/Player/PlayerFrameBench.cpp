// A frame of the work player: a 375 x 667-point window at scale 2 holding the player's view (its
// web view empty, the overlay over it: title, counts, avatar, heart, like badge, likers row,
// comment badge and buttons). One frame is `reloadMessage` of the current work (as on every return
// to the player: every text, badge, the likers row and the heart rewritten, the overlay's fade-in
// started), the clock moved by 1/60 s and the window rendered. Aim: 60 frames per second or more on one core.
//
// The reference, measured in the same run with a frame of each in turn, is the same window
// rendered again with nothing changed: "x_unchanged" is what the refresh and its frame cost
// against a frame of the still overlay (aim: 1.5 or less).
#include <Foundation/Clock.h>
#include <Foundation/RunLoop.h>
#include <QuartzCore/CARenderer.h>
#include <Relationship/Controller/RZFollowingWorksController.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::shared_ptr<RZWorkList>> works()
{
    std::vector<std::shared_ptr<RZWorkList>> out;
    for (int i = 0; i < 3; ++i) {
        auto w = std::make_shared<RZWorkList>();
        w->ID = 100 + i;
        w->Title = "春天的西湖 " + std::to_string(i);
        w->creatat = "3小时前";
        w->Total = std::make_shared<RZTotal>();
        w->Total->Visit = 12345 + i;
        w->Total->Share = 87;
        w->Total->Text = 12;
        w->Total->Like = 9;
        for (int j = 0; j < 9; ++j) {
            auto f = std::make_shared<RZFans>();
            f->User = std::make_shared<RZUser>();
            f->User->Id = j + 1;
            w->likes.push_back(f);
        }
        out.push_back(w);
    }
    return out;
}

struct Surface {
    std::shared_ptr<CGImage> image = CGImage::create(750, 1334, true);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(image->mutableData(), CAIRO_FORMAT_RGB24, 750, 1334, int(image->bytesPerRow()));
    ~Surface() { cairo_surface_destroy(surface); }
    void render(UIWindow& window)
    {
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, 2, 2);
        CARenderer::renderLayer(*window.layer(), cr, 2);
        cairo_destroy(cr);
    }
};

void BM_PlayerRefreshFrame_x_unchanged(benchmark::State& state)
{
    setCurrentClock(std::make_shared<ManualClock>());
    UIScreen::configure(CGSizeMake(375, 667), 2);
    auto window = UIWindow::create(CGRectMake(0, 0, 375, 667));
    window->setBackgroundColor(UIColor::blackColor());
    auto player = RZFollowingWorksController::init();
    player->setWorks(works());
    player->setIndex(1);
    player->setCouldBack(true);
    window->addSubview(player->view());
    window->setHidden(false);
    window->layoutIfNeeded();
    RunLoop::main().advance(1);
    Surface surface;
    surface.render(*window);
    Clock::duration refreshTime {}, stillTime {};
    for (auto _ : state) {
        auto t0 = Clock::now();
        player->reloadMessage();
        RunLoop::main().advance(1.0 / 60);
        surface.render(*window);
        auto t1 = Clock::now();
        surface.render(*window);
        auto t2 = Clock::now();
        refreshTime += t1 - t0;
        stillTime += t2 - t1;
    }
    const double frames = double(state.iterations());
    state.counters["fps"] = frames / std::chrono::duration<double>(refreshTime).count();
    state.counters["still_fps"] = frames / std::chrono::duration<double>(stillTime).count();
    state.counters["x_unchanged"] = std::chrono::duration<double>(refreshTime).count() / std::chrono::duration<double>(stillTime).count();
    window->setHidden(true);
}

} // namespace

BENCHMARK(BM_PlayerRefreshFrame_x_unchanged)->Unit(benchmark::kMillisecond)->UseRealTime();
