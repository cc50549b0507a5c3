// A feed-like screen: 200 views (cards with rounded corners and borders, pictures, labels) on a
// 375 x 667-point screen at scale 2, drawn by the renderer frame after frame. Reports frames per
// second and how a frame's time splits between the tree walk (presentation values, matrices,
// ordering) and cairo's drawing. The reference is the same screen without rounded corners and
// clipping (the same views, texts and pictures, so the same drawing but for the corners):
// BM_RenderScreen200Views_vs_square draws the two in turn and reports the ratio.
#include <Foundation/Clock.h>
#include <QuartzCore/CARenderer.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

namespace {

std::shared_ptr<UIImage> picture()
{
    // A 120 x 120-pixel gradient, the size of a thumbnail.
    auto image = CGImage::create(120, 120, true);
    uint8_t* d = image->mutableData();
    for (size_t y = 0; y < 120; ++y)
        for (size_t x = 0; x < 120; ++x) {
            uint8_t* p = d + y * image->bytesPerRow() + x * 4;
            p[0] = uint8_t(x * 2), p[1] = uint8_t(y * 2), p[2] = uint8_t(255 - x), p[3] = 255;
        }
    return UIImage::imageWithCGImage(image, 2);
}

std::shared_ptr<UIWindow> makeScreen(bool rounded)
{
    UIScreen::configure({ 375, 667 }, 2);
    auto window = UIWindow::create(CGRectMake(0, 0, 375, 667));
    window->setBackgroundColor(UIColor::colorWithWhite(0.95, 1));
    auto image = picture();
    auto font = UIFont::systemFontOfSize(13);
    // 40 cards of 5 views each: the card, its picture, two labels and a badge.
    for (int i = 0; i < 40; ++i) {
        double x = 8 + (i % 2) * 183, y = 8 + (i / 2) * 33;
        auto card = UIView::create(CGRectMake(x, y, 176, 30));
        card->setBackgroundColor(UIColor::whiteColor());
        if (rounded) {
            card->layer()->setCornerRadius(6);
            card->setClipsToBounds(true);
        }
        card->layer()->setBorderWidth(0.5);
        card->layer()->setBorderColor(UIColor::lightGrayColor()->CGColor());
        auto thumb = UIImageView::create(CGRectMake(2, 2, 26, 26));
        thumb->setImage(image);
        if (rounded) {
            thumb->layer()->setCornerRadius(13);
            thumb->setClipsToBounds(true);
        }
        auto title = UILabel::create(CGRectMake(32, 1, 110, 16));
        title->setFont(font);
        std::string name = "作品 ";
        name.append(std::to_string(i)).append(" · Folio");
        title->setText(name);
        auto subtitle = UILabel::create(CGRectMake(32, 16, 110, 13));
        subtitle->setFont(UIFont::systemFontOfSize(10));
        subtitle->setTextColor(UIColor::grayColor());
        subtitle->setText("3分钟前 · 1.2万");
        auto badge = UIView::create(CGRectMake(150, 8, 14, 14));
        badge->setBackgroundColor(UIColor::redColor());
        if (rounded)
            badge->layer()->setCornerRadius(7);
        card->addSubview(thumb);
        card->addSubview(title);
        card->addSubview(subtitle);
        card->addSubview(badge);
        window->addSubview(card);
    }
    window->makeKeyAndVisible();
    return window;
}

void renderFrames(benchmark::State& state, bool rounded)
{
    setCurrentClock(std::make_shared<ManualClock>());
    auto window = makeScreen(rounded);
    auto image = CGImage::create(750, 1334, true);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(image->mutableData(), CAIRO_FORMAT_RGB24, 750, 1334, int(image->bytesPerRow()));
    auto frame = [&] {
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, 2, 2);
        CARenderer::renderLayer(*window->layer(), cr, 2);
        cairo_destroy(cr);
    };
    frame(); // the labels draw their text once; later frames reuse it
    if (const char* out = std::getenv("FOLIO_BENCH_FRAME")) {
        std::string path = out;
        path.append(rounded ? "-rounded.png" : "-square.png");
        std::ofstream(path, std::ios::binary) << CGImageEncodePNG(image);
    }
    CARenderer::stats() = {};
    CARenderer::setStatsEnabled(true);
    for (auto _ : state)
        frame();
    CARenderer::setStatsEnabled(false);
    auto& s = CARenderer::stats();
    double frames = double(state.iterations());
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["views"] = double(s.layersDrawn) / frames;
    state.counters["walk_ms"] = s.walkSeconds * 1000 / frames;
    state.counters["cairo_ms"] = s.cairoSeconds * 1000 / frames;
    cairo_surface_destroy(surface);
    window->setHidden(true);
}

// Both screens in one loop, a frame of each in turn: "vs_square" is what the rounded corners and
// their clips cost over the same 200 views drawn square (the same tree, texts and pictures).
void BM_RenderScreen200Views_vs_square(benchmark::State& state)
{
    setCurrentClock(std::make_shared<ManualClock>());
    auto rounded = makeScreen(true), square = makeScreen(false);
    auto image = CGImage::create(750, 1334, true);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(image->mutableData(), CAIRO_FORMAT_RGB24, 750, 1334, int(image->bytesPerRow()));
    auto frame = [&](UIWindow& window) {
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, 2, 2);
        CARenderer::renderLayer(*window.layer(), cr, 2);
        cairo_destroy(cr);
    };
    frame(*rounded);
    frame(*square);
    using Clock = std::chrono::steady_clock;
    Clock::duration roundedTime {}, squareTime {};
    for (auto _ : state) {
        auto t0 = Clock::now();
        frame(*rounded);
        auto t1 = Clock::now();
        frame(*square);
        auto t2 = Clock::now();
        roundedTime += t1 - t0;
        squareTime += t2 - t1;
    }
    const double frames = double(state.iterations());
    state.counters["fps"] = frames / std::chrono::duration<double>(roundedTime).count();
    state.counters["square_fps"] = frames / std::chrono::duration<double>(squareTime).count();
    state.counters["vs_square"] = std::chrono::duration<double>(roundedTime).count() / std::chrono::duration<double>(squareTime).count();
    cairo_surface_destroy(surface);
    rounded->setHidden(true);
    square->setHidden(true);
}

void BM_RenderScreen200Views(benchmark::State& state) { renderFrames(state, true); }
void BM_RenderScreen200ViewsSquare(benchmark::State& state) { renderFrames(state, false); }

} // namespace

BENCHMARK(BM_RenderScreen200Views_vs_square)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderScreen200Views)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderScreen200ViewsSquare)->Unit(benchmark::kMillisecond);
