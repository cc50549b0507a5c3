// The photo picker's costs, each against its reference in the same run (the two sides alternate):
//
// BM_PickerGridScroll: the picker (375 x 667 at scale 2) over a camera roll of 500 photos with warm
// thumbnails, its grid moved 8 points a frame from the top to the bottom and back, each frame
// rendered whole; the reference (BM_PickerGridStanding's work, counted in the same run) renders the
// same screen where the grid stands. The same drawing: "ratio_to_standing" is what scrolling, cell
// reuse and the cells' drawing add. "fps" is the scrolling side's frames per second.
//
// BM_AssetThumbnail: a cold square thumbnail of a 4032 x 3024 JPEG (its cache emptied for the
// file by a new file version each round) against reading the same file and decoding it with
// CGImageCreateWithData at the same size limit the thumbnail asks for (the decode is the
// thumbnail's main work; the ratio is the crop and the redraw to 240 x 240).
//
// BM_CachedPhotoFile: the picker's cached photo file of that photo (the full-screen image, the
// downscale rule, JPEG 0.5, written atomically under a GUID) against a plain read, decode to the
// same full-screen size, JPEG 0.5 encoding and atomic write of the same file (the same codec and
// file work; the ratio is the asset's rendition and the rule). "cpu_ratio" compares this thread's
// processor time, since both atomic writes wait for a shared disk.
#include <AssetsLibrary/ALAssetsLibrary.h>
#include <CoreGraphics/CGImage.h>
#include <Edit/MutableImagePicker/PicaAssetsPickerController.h>
#include <Foundation/NSData.h>
#include <Foundation/RunLoop.h>
#include <Foundation/Sandbox.h>
#include <Host/HeadlessHost.h>
#include <Main/Category/NSObjectGuid.h>
#include <Main/Controller/RZNavigationController.h>
#include <UIKit/UICollectionView.h>
#include <UIKit/UIImagePickerController.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <string>

#include <time.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

namespace {

// This thread's processor time: both sides run on it, and the machine and its disk are shared.
double threadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::string photo(size_t w, size_t h, size_t seed)
{
    auto image = CGImage::create(w, h, true);
    for (size_t y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image->mutableData() + y * image->bytesPerRow());
        for (size_t x = 0; x < w; ++x) {
            const uint32_t r = uint32_t((x * 255 / w + seed * 40) & 0xff);
            const uint32_t g = uint32_t((y * 255 / h + seed * 7) & 0xff);
            const uint32_t b = uint32_t((((x / 37) ^ (y / 53)) * 29 + seed * 17) & 0xff);
            row[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    return CGImageEncodeJPEG(image, 0.9);
}

// A sandbox of its own for the whole program, with its photo folder.
struct Home {
    std::string path;
    Home()
    {
        char pattern[] = "/tmp/folio-picker-bench-XXXXXX";
        path = mkdtemp(pattern) ? pattern : "/tmp/folio-picker-bench";
        Sandbox::setHomeDirectory(path);
        fs::create_directories(Sandbox::cachesDirectory());
        fs::create_directories(UIImagePickerController::photoLibraryPath());
    }
    ~Home()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

Home& home()
{
    static Home h;
    return h;
}

HeadlessHost& host()
{
    static HeadlessHost h(HostOptions { { 375, 667 }, 2, false });
    return h;
}

// The asset with this URL, waited for.
std::shared_ptr<ALAsset> assetFor(const std::shared_ptr<ALAssetsLibrary>& library, const std::string& url)
{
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
                return found;
        }
        usleep(500);
    }
}

// --- The grid ---

constexpr size_t kGridPhotos = 500;
constexpr int kRound = 40;
constexpr CGFloat kStep = 8;

struct GridScreen {
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIViewController> root;
    std::shared_ptr<PicaAssetsPickerController> picker;
    bool ready = false;

    GridScreen()
    {
        home();
        host();
        const std::string folder = UIImagePickerController::photoLibraryPath();
        const std::string one = photo(640, 480, 3);
        for (size_t i = 0; i < kGridPhotos; ++i) {
            const fs::path file = fs::path(folder) / ("IMG_" + std::to_string(10000 + i) + ".JPG");
            NSData::writeToFile(i % 5 == 0 ? photo(480, 640, i) : one, file.string(), false);
            std::error_code ec;
            fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::seconds(kGridPhotos - i), ec);
        }
        ALAssetsLibrary::shared()->rescan();
        ALAssetsLibrary::shared()->currentState();
        window = UIWindow::create(UIScreen::mainScreen()->bounds());
        window->makeKeyAndVisible();
        root = UIViewController::create();
        window->setRootViewController(root);
        picker = PicaAssetsPickerController::create();
        picker->setType(2);
        picker->setMaximumNumberOfSelectionPhoto(9);
        root->presentViewController(RZNavigationController::initWithRootViewController(picker), false);
        host().drain();
        RunLoop::main().runUntil([&] { return picker->assets().size() == kGridPhotos; }, 60);
        host().advance(1);
        ready = picker->assets().size() == kGridPhotos;
        // Warm thumbnails: one pass over the whole grid.
        auto grid = picker->collectionView();
        while (ready && step(grid, 240)) {
            host().drain();
            host().renderScreen();
        }
        grid->setContentOffset(CGPointMake(0, 0));
        host().drain();
        host().renderScreen();
    }
    // Moves the grid by `by` (down, or up when negative), within its content; false at an end.
    static bool step(const std::shared_ptr<UICollectionView>& grid, CGFloat by)
    {
        const CGFloat bottom = std::max<CGFloat>(0, grid->contentSize().height - grid->bounds().size.height);
        const CGFloat y = grid->contentOffset().y;
        const CGFloat next = std::clamp<CGFloat>(y + by, 0, bottom);
        if (next == y)
            return false;
        grid->setContentOffset(CGPointMake(0, next));
        return true;
    }
};

GridScreen& grid()
{
    static GridScreen g;
    return g;
}

void BM_PickerGridScroll(benchmark::State& state)
{
    auto& g = grid();
    if (!g.ready) {
        state.SkipWithError("the photos were not listed");
        return;
    }
    auto view = g.picker->collectionView();
    CGFloat direction = kStep;
    Steady::duration moving {}, standing {};
    size_t frames = 0;
    CGFloat travelled = 0;
    for (auto _ : state) {
        auto t0 = Steady::now();
        for (int i = 0; i < kRound; ++i) {
            if (!GridScreen::step(view, direction)) {
                direction = -direction;
                GridScreen::step(view, direction);
            }
            travelled += kStep;
            host().drain();
            benchmark::DoNotOptimize(host().renderScreen());
        }
        auto t1 = Steady::now();
        for (int i = 0; i < kRound; ++i) {
            host().drain();
            benchmark::DoNotOptimize(host().renderScreen());
        }
        auto t2 = Steady::now();
        moving += t1 - t0;
        standing += t2 - t1;
        frames += kRound;
    }
    const double movingS = std::chrono::duration<double>(moving).count();
    const double standingS = std::chrono::duration<double>(standing).count();
    state.counters["fps"] = movingS > 0 ? double(frames) / movingS : 0;
    state.counters["standing_fps"] = standingS > 0 ? double(frames) / standingS : 0;
    state.counters["ratio_to_standing"] = standingS > 0 ? movingS / standingS : 0;
    state.counters["points_scrolled"] = double(travelled);
    state.counters["cells_created"] = double(view->cellsCreated());
}
BENCHMARK(BM_PickerGridScroll)->Unit(benchmark::kMillisecond)->MinTime(3);

// The reference alone: the same screen rendered where the grid stands.
void BM_PickerGridStanding(benchmark::State& state)
{
    auto& g = grid();
    if (!g.ready) {
        state.SkipWithError("the photos were not listed");
        return;
    }
    size_t frames = 0;
    const auto t0 = Steady::now();
    for (auto _ : state) {
        host().drain();
        benchmark::DoNotOptimize(host().renderScreen());
        ++frames;
    }
    const double s = std::chrono::duration<double>(Steady::now() - t0).count();
    state.counters["fps"] = s > 0 ? double(frames) / s : 0;
}
BENCHMARK(BM_PickerGridStanding)->Unit(benchmark::kMillisecond)->MinTime(1);

// --- One large photo ---

struct LargePhoto {
    std::string path, url;
    std::shared_ptr<ALAssetsLibrary> library;
    int64_t version = 0;
    LargePhoto()
    {
        home();
        library = ALAssetsLibrary::create();
        const fs::path dir = fs::path(UIImagePickerController::photoLibraryPath()) / "Large";
        fs::create_directories(dir);
        path = (dir / "IMG_4032.JPG").string();
        NSData::writeToFile(photo(4032, 3024, 1), path);
        library->rescan();
        library->currentState();
        if (auto a = [&]() -> std::shared_ptr<ALAsset> {
                std::shared_ptr<ALAsset> found;
                bool done = false;
                std::mutex m;
                library->enumerateGroupsWithTypes(ALAssetsGroupAlbum, [&](const std::shared_ptr<ALAssetsGroup>& g, bool*) {
                    if (!g || g->name() != "Large")
                        return;
                    g->enumerateAssetsUsingBlock([&](const std::shared_ptr<ALAsset>& asset, size_t, bool*) {
                        std::lock_guard<std::mutex> lock(m);
                        if (asset)
                            found = asset;
                        else
                            done = true;
                    });
                }, [&](const NSError&) {
                    std::lock_guard<std::mutex> lock(m);
                    done = true;
                });
                for (;;) {
                    {
                        std::lock_guard<std::mutex> lock(m);
                        if (done)
                            return found;
                    }
                    usleep(500);
                }
            }())
            url = a->url();
    }
    // The asset read anew after its file got a new version: its thumbnail is cold.
    std::shared_ptr<ALAsset> freshAsset()
    {
        std::error_code ec;
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(1000) + std::chrono::milliseconds(++version), ec);
        library->rescan();
        return assetFor(library, url);
    }
};

LargePhoto& large()
{
    static LargePhoto p;
    return p;
}

void BM_AssetThumbnail(benchmark::State& state)
{
    auto& p = large();
    if (p.url.empty()) {
        state.SkipWithError("the photo was not listed");
        return;
    }
    // The thumbnail's own limit: the longer side at which the shorter one still covers 240.
    const size_t limit = size_t(std::ceil(4032.0 * 240.0 / 3024.0)) + 1;
    Steady::duration thumbTime {}, refTime {};
    bool thumbFirst = true;
    int64_t failures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto asset = p.freshAsset();
        state.ResumeTiming();
        auto thumb = [&] {
            auto t = Steady::now();
            CGImageRef square = asset ? asset->thumbnail() : CGImageRef {};
            thumbTime += Steady::now() - t;
            failures += square && square->width() == 240 ? 0 : 1;
        };
        auto reference = [&] {
            auto t = Steady::now();
            auto data = NSData::dataWithContentsOfFile(p.path);
            auto decoded = data ? CGImageCreateWithData(*data, limit) : CGImageRef {};
            benchmark::DoNotOptimize(decoded);
            refTime += Steady::now() - t;
        };
        if (thumbFirst) {
            thumb();
            reference();
        } else {
            reference();
            thumb();
        }
        thumbFirst = !thumbFirst;
    }
    if (failures)
        state.SkipWithError("a thumbnail was not made");
    const double a = std::chrono::duration<double>(thumbTime).count(), b = std::chrono::duration<double>(refTime).count();
    state.counters["ratio"] = b > 0 ? a / b : 0;
    state.counters["thumbnail_ms"] = state.iterations() ? a * 1e3 / double(state.iterations()) : 0;
    state.counters["decode_ms"] = state.iterations() ? b * 1e3 / double(state.iterations()) : 0;
}
BENCHMARK(BM_AssetThumbnail)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_CachedPhotoFile(benchmark::State& state)
{
    auto& p = large();
    auto asset = p.url.empty() ? nullptr : assetFor(p.library, p.url);
    if (!asset) {
        state.SkipWithError("the photo was not listed");
        return;
    }
    Steady::duration fileTime {}, refTime {};
    double fileCPU = 0, refCPU = 0;
    bool fileFirst = true;
    int64_t failures = 0;
    size_t fullW = 0, fullH = 0;
    for (auto _ : state) {
        auto picker = [&] {
            auto t = Steady::now();
            const double cpu = threadSeconds();
            CGImageRef full = asset->defaultRepresentation()->fullScreenImage();
            auto path = full ? PicaAssetsPickerController::writeCachedPhotoFile(UIImage::imageWithCGImage(full, 1), NSObjectGuid::guid()) : std::nullopt;
            fileTime += Steady::now() - t;
            fileCPU += threadSeconds() - cpu;
            if (full) {
                fullW = full->width();
                fullH = full->height();
            }
            failures += path ? 0 : 1;
            if (path)
                fs::remove(*path);
        };
        auto reference = [&] {
            auto t = Steady::now();
            const double cpu = threadSeconds();
            auto data = NSData::dataWithContentsOfFile(p.path);
            auto decoded = data ? CGImageCreateWithData(*data, std::max(fullW, fullH)) : CGImageRef {};
            const std::string out = Sandbox::cachesDirectory() + "/" + NSObjectGuid::guid();
            const bool ok = decoded && NSData::writeToFile(CGImageEncodeJPEG(decoded, 0.5), out, true);
            refTime += Steady::now() - t;
            refCPU += threadSeconds() - cpu;
            failures += ok ? 0 : 1;
            fs::remove(out);
        };
        if (fileFirst) {
            picker();
            reference();
        } else {
            reference();
            picker();
        }
        fileFirst = !fileFirst;
    }
    if (failures)
        state.SkipWithError("a file was not written");
    const double a = std::chrono::duration<double>(fileTime).count(), b = std::chrono::duration<double>(refTime).count();
    state.counters["ratio"] = b > 0 ? a / b : 0;
    state.counters["cpu_ratio"] = refCPU > 0 ? fileCPU / refCPU : 0;
    state.counters["file_ms"] = state.iterations() ? a * 1e3 / double(state.iterations()) : 0;
    state.counters["reference_ms"] = state.iterations() ? b * 1e3 / double(state.iterations()) : 0;
    state.counters["full_screen_w"] = double(fullW);
    state.counters["full_screen_h"] = double(fullH);
}
BENCHMARK(BM_CachedPhotoFile)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace
