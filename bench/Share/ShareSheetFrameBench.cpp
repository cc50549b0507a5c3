// A frame of the share sheet mid-rise: a 375 x 667-point window at scale 2 holding a striped host
// screen with the sheet over its lower part (the host contract's frame), continuous blur updating
// on. One frame is the clock moved by 1/60 s (the display link takes the blurred picture behind the
// sheet again, the buttons' rise moves) and the window rendered; the rise is started again every
// 0.3 s so every frame is mid-rise. Aim: 60 frames per second or more on one core.
//
// The reference, measured in the same run with a frame of each in turn, is the same tree at rest
// (another window with the same host and sheet, risen, blur updating off), rendered: "x_at_rest" is
// what the rising, live-blurred frame costs against the still one (aim: 1.5 or less).
//
// Only the sheet moves during the rise, so the blur behind it is taken once and kept. The second
// benchmark is the frame where it cannot be kept: a stripe under the sheet changes colour every
// frame, so each frame of the rise takes the picture behind and blurs it again.
#include <CoreGraphics/CGImage.h>
#include <Foundation/Clock.h>
#include <Foundation/RunLoop.h>
#include <QuartzCore/CALayer.h>
#include <QuartzCore/CARenderer.h>
#include <Share/View/RZHotWorksShareView.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Scene {
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<RZHotWorksShareView> sheet;
    std::vector<std::shared_ptr<UIView>> stripes;

    Scene()
    {
        window = UIWindow::create(CGRectMake(0, 0, 375, 667));
        window->setBackgroundColor(UIColor::whiteColor());
        for (int i = 0; i < 12; ++i) {
            auto stripe = UIView::create(CGRectMake(0, i * 56, 375, 28));
            stripe->setBackgroundColor(i % 2 ? UIColor::colorWithRed(0.9, 0.2, 0.2, 1) : UIColor::colorWithRed(0.2, 0.5, 0.9, 1));
            window->addSubview(stripe);
            stripes.push_back(stripe);
        }
        window->setHidden(false);
        sheet = RZHotWorksShareView::initWithFrame(CGRectMake(0, 667 - 667 * 0.4, 375, 667 * 0.4));
        sheet->Title = std::string("春游");
        sheet->url = std::string("http://127.0.0.1/main/1");
        window->addSubview(sheet);
        window->layoutIfNeeded();
    }
    ~Scene() { window->setHidden(true); }
};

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

void measureRise(benchmark::State& state, bool backdropChanges)
{
    setCurrentClock(std::make_shared<ManualClock>());
    UIScreen::configure(CGSizeMake(375, 667), 2);
    Scene rising, resting;
    RunLoop::main().advance(1); // the resting sheet has risen; its close button shows
    rising.sheet->setDynamic(true);
    Surface surface;
    surface.render(*rising.window);
    surface.render(*resting.window);
    Clock::duration risingTime {}, restingTime {};
    double sinceRise = 0;
    int64_t frame = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        if (sinceRise >= 0.3) {
            rising.sheet->setNeedsLayout();
            rising.sheet->layoutIfNeeded();
            sinceRise = 0;
        }
        if (backdropChanges) {
            const bool odd = (frame++ % 2) != 0;
            rising.stripes[9]->setBackgroundColor(odd ? UIColor::colorWithRed(0.9, 0.2, 0.2, 1) : UIColor::colorWithRed(0.2, 0.8, 0.3, 1));
        }
        RunLoop::main().advance(1.0 / 60);
        sinceRise += 1.0 / 60;
        surface.render(*rising.window);
        auto t1 = Clock::now();
        surface.render(*resting.window);
        auto t2 = Clock::now();
        risingTime += t1 - t0;
        restingTime += t2 - t1;
    }
    const double frames = double(state.iterations());
    state.counters["fps"] = frames / std::chrono::duration<double>(risingTime).count();
    state.counters["rest_fps"] = frames / std::chrono::duration<double>(restingTime).count();
    state.counters["x_at_rest"] = std::chrono::duration<double>(risingTime).count() / std::chrono::duration<double>(restingTime).count();
    rising.sheet->setDynamic(false);
}

void BM_ShareSheetFrameMidRise_x_at_rest(benchmark::State& state) { measureRise(state, false); }

void BM_ShareSheetFrameMidRiseOverChangingBackdrop_x_at_rest(benchmark::State& state) { measureRise(state, true); }

} // namespace

BENCHMARK(BM_ShareSheetFrameMidRise_x_at_rest)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShareSheetFrameMidRiseOverChangingBackdrop_x_at_rest)->Unit(benchmark::kMillisecond)->UseRealTime();
