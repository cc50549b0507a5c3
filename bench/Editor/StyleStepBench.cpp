// The style step's conversion of nine 3024 x 4032 photos (camera-roll JPEGs) against its reference:
// the same files decoded to the same full-screen size with CGImageCreateWithData, scaled by the same
// rule into a CoreGraphics image context (when the rule scales), encoded with CGImageEncodeJPEG at
// 0.5 and written under new names. The step's side is the whole road: setAssets on a new step (the
// full-screen images, the main-queue operations), then the main loop run until every photo is
// written. BM_StyleStepVersusDirect runs the two in alternating rounds (taking turns at going first)
// and reports "ratio" = step / direct in wall time and "cpu_ratio" in this thread's processor time
// (everything of both sides runs on it); the argument is the screen's scale (2: the 750 x 1000 full-screen images are kept as they
// are, the cap; 3: they are 1125 x 1500 and scaled to 852 x 1136).
#include <AssetsLibrary/ALAssetsLibrary.h>
#include <CoreGraphics/CGContext.h>
#include <CoreGraphics/CGImage.h>
#include <Edit/Controller/RZChooseThemeController.h>
#include <Foundation/NSData.h>
#include <Foundation/RunLoop.h>
#include <Foundation/Sandbox.h>
#include <Main/Category/NSObjectGuid.h>
#include <UIKit/UIImagePickerController.h>
#include <UIKit/UIScreen.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr size_t kPhotos = 9;
constexpr size_t kWidth = 3024, kHeight = 4032;

// A photo-like picture: smooth gradients with a pattern, so the JPEG is of realistic size.
std::string photo(size_t seed)
{
    auto image = CGImage::create(kWidth, kHeight, true);
    for (size_t y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image->mutableData() + y * image->bytesPerRow());
        for (size_t x = 0; x < kWidth; ++x) {
            const uint32_t r = uint32_t((x * 255 / kWidth + seed * 40) & 0xff);
            const uint32_t g = uint32_t((y * 255 / kHeight) & 0xff);
            const uint32_t b = uint32_t((((x / 37) ^ (y / 53)) * 29 + seed * 17) & 0xff);
            row[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    return CGImageEncodeJPEG(image, 0.9);
}

struct Fixture {
    std::string home;
    std::vector<std::shared_ptr<ALAsset>> assets;
    std::vector<std::string> files;
    CGFloat scale = 0;

    explicit Fixture()
    {
        char pattern[] = "/tmp/folio-style-bench-XXXXXX";
        home = mkdtemp(pattern) ? pattern : "/tmp/folio-style-bench";
        Sandbox::setHomeDirectory(home);
        fs::create_directories(Sandbox::cachesDirectory());
        auto library = ALAssetsLibrary::shared();
        std::vector<std::string> urls;
        for (size_t i = 0; i < kPhotos; ++i)
            if (auto url = library->addAsset(photo(i), "IMG_" + std::to_string(1000 + i) + ".JPG"))
                urls.push_back(*url);
        for (const auto& url : urls) {
            std::mutex m;
            std::shared_ptr<ALAsset> found;
            bool done = false;
            library->assetForURL(url, [&](const std::shared_ptr<ALAsset>& a) {
                std::lock_guard<std::mutex> lock(m);
                found = a;
                done = true;
            }, [&](const NSError&) {
                std::lock_guard<std::mutex> lock(m);
                done = true;
            });
            for (;;) {
                {
                    std::lock_guard<std::mutex> lock(m);
                    if (done)
                        break;
                }
                usleep(1000);
            }
            if (found) {
                assets.push_back(found);
                files.push_back(found->defaultRepresentation() ? (fs::path(UIImagePickerController::photoLibraryPath()) / found->defaultRepresentation()->filename()).string() : std::string());
            }
        }
    }
    ~Fixture()
    {
        std::error_code ec;
        fs::remove_all(home, ec);
    }
    void useScale(CGFloat s)
    {
        if (s != scale)
            UIScreen::configure({ 375, 667 }, s);
        scale = s;
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// The step's road for every photo; false when a photo was not written.
bool stepRound()
{
    auto step = RZChooseThemeController::create();
    step->setAssets(fixture().assets);
    RunLoop::main().runUntil([&] { return step->allPhotosDone(); }, 60);
    RunLoop::main().advance(0);
    // The step's files go with it here, as the direct side removes its own.
    return step->writtenCount() == kPhotos;
}

// The same work with the CoreGraphics calls: read, decode to the full-screen size, the rule,
// encode at 0.5, write.
bool directRound()
{
    const CGFloat scale = fixture().scale;
    const double boxW = std::round(375 * scale), boxH = std::round(667 * scale);
    bool ok = true;
    std::vector<std::string> written;
    for (const auto& path : fixture().files) {
        auto data = NSData::dataWithContentsOfFile(path);
        if (!data) {
            ok = false;
            continue;
        }
        const double f = std::min({ 1.0, boxW / double(kWidth), boxH / double(kHeight) });
        auto image = CGImageCreateWithData(*data, size_t(std::lround(double(kHeight) * f)));
        if (!image) {
            ok = false;
            continue;
        }
        const CGSize size = CGSizeMake(CGFloat(CGImageGetWidth(image)), CGFloat(CGImageGetHeight(image)));
        const CGSize target = RZChooseThemeController::targetSize(size);
        if (target.width != size.width || target.height != size.height) {
            // A scale-1 image context of the target size, the picture drawn into it.
            auto ctx = CGContext::createImageContext(target, false, 1);
            CGContextDrawImage(ctx, CGRectMake(0, 0, target.width, target.height), image);
            image = CGBitmapContextCreateImage(ctx);
        }
        const std::string out = Sandbox::cachesDirectory() + "/" + NSObjectGuid::guid();
        ok = NSData::writeToFile(CGImageEncodeJPEG(image, 0.5), out) && ok;
        written.push_back(out);
    }
    for (const auto& f : written)
        fs::remove(f);
    return ok;
}

// This thread's processor time: the machine is shared, and both sides run on this thread alone.
double threadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_StyleStepVersusDirect(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    fixture().useScale(CGFloat(state.range(0)));
    if (fixture().assets.size() != kPhotos) {
        state.SkipWithError("the photos could not be made");
        return;
    }
    Clock::duration stepTime {}, directTime {};
    double stepCPU = 0, directCPU = 0;
    int64_t failures = 0;
    bool stepFirst = false;
    auto timed = [&](bool step) {
        const auto start = Clock::now();
        const double cpu = threadSeconds();
        failures += (step ? stepRound() : directRound()) ? 0 : 1;
        (step ? stepCPU : directCPU) += threadSeconds() - cpu;
        (step ? stepTime : directTime) += Clock::now() - start;
    };
    for (auto _ : state) {
        // The sides take turns at going first.
        timed(stepFirst);
        timed(!stepFirst);
        stepFirst = !stepFirst;
    }
    if (failures)
        state.SkipWithError("a photo was not written");
    const double rounds = double(state.iterations());
    state.counters["direct_ms"] = std::chrono::duration<double, std::milli>(directTime).count() / rounds;
    state.counters["step_ms"] = std::chrono::duration<double, std::milli>(stepTime).count() / rounds;
    state.counters["ratio"] = std::chrono::duration<double>(stepTime).count() / std::chrono::duration<double>(directTime).count();
    state.counters["cpu_ratio"] = directCPU > 0 ? stepCPU / directCPU : 0;
}

} // namespace

BENCHMARK(BM_StyleStepVersusDirect)->Arg(2)->Arg(3)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(5.0);
