// A crop screen frame while a pinch zooms the picture: the real crop screen (normal mode, a
// 640 x 480 picture, a 300 x 252-point crop rectangle with its guide, tint strips and tips) in a
// 375 x 667-point window at scale 2 on the headless host; each frame the two fingers move (one
// touch event through the pinch recogniser into the screen's handler, which rescales the picture)
// and the screen is rendered. Aim: 60 frames per second or more on one core.
//
// The reference, measured in the same run with a frame of each in turn, is the same screen
// standing: rendered without a touch ("vs_standing"), so what remains is the gesture and the
// picture drawn at a new size; the aim is 1.3 or less.
#include <Edit/Controller/RZImageCropperViewController.h>
#include <Foundation/Sandbox.h>
#include <Host/HeadlessHost.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UIWindow.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;

std::shared_ptr<UIImage> photo(double w, double h)
{
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(w, h), true, 1);
    std::mt19937 rng(3);
    for (int i = 0; i < 400; ++i) {
        UIColor::colorWithRed((rng() % 255) / 255.0, (rng() % 255) / 255.0, (rng() % 255) / 255.0, 1)->setFill();
        UIRectFill(CGRectMake(rng() % int(w), rng() % int(h), 20 + rng() % 80, 20 + rng() % 80));
    }
    auto out = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return out;
}

void BM_CropPinchFrame_vs_standing(benchmark::State& state)
{
    const auto home = std::filesystem::temp_directory_path() / ("folio-crop-bench-" + std::to_string(std::random_device {}()));
    std::filesystem::create_directories(home);
    Sandbox::setHomeDirectory(home.string());
    {
        HeadlessHost host(HostOptions { CGSizeMake(375, 667), 2, false, false });
        auto window = UIWindow::create(CGRectMake(0, 0, 375, 667));
        auto cropper = RZImageCropperViewController::imageCropper();
        cropper->setOriginalImage(photo(640, 480));
        cropper->setCropFrame(CGRectMake(37.5, 207.5, 300, 252));
        auto nav = UINavigationController::initWithRootViewController(cropper);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        host.advance(0.5);
        host.renderScreen();

        const CGPoint c = CGPointMake(187.5, 333.5);
        double distance = 60, step = 2;
        auto fingers = host.touchesDown({ CGPointMake(c.x - distance / 2, c.y), CGPointMake(c.x + distance / 2, c.y) });
        Clock::duration pinchTime {}, standingTime {};
        for (auto _ : state) {
            auto t0 = Clock::now();
            // Apart to three times the start and back, a couple of points a frame.
            distance += step;
            if (distance > 180 || distance < 60)
                step = -step;
            host.touchesMove(fingers, { CGPointMake(c.x - distance / 2, c.y), CGPointMake(c.x + distance / 2, c.y) });
            auto a = host.renderScreen();
            auto t1 = Clock::now();
            auto b = host.renderScreen();
            auto t2 = Clock::now();
            benchmark::DoNotOptimize(a);
            benchmark::DoNotOptimize(b);
            pinchTime += t1 - t0;
            standingTime += t2 - t1;
        }
        host.touchesUp(fingers);
        host.advance(0.5);
        const double frames = double(state.iterations());
        state.counters["fps"] = frames / std::chrono::duration<double>(pinchTime).count();
        state.counters["standing_fps"] = frames / std::chrono::duration<double>(standingTime).count();
        state.counters["vs_standing"] = std::chrono::duration<double>(pinchTime).count() / std::chrono::duration<double>(standingTime).count();
        state.counters["zoom"] = cropper->showImgView->frame().size.width / cropper->oldFrame.size.width;
        window->setHidden(true);
    }
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
}

} // namespace

BENCHMARK(BM_CropPinchFrame_vs_standing)->Unit(benchmark::kMillisecond)->UseRealTime();
