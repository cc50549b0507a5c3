// The picture element's costs against named references in the same run, the two sides
// alternating call by call:
// - the framed picture file of a 240 x 300-point element (its adjuster rendered at 3 pixels per
//   point, encoded as JPEG 0.5, the earlier file deleted and the new one written atomically)
//   against UIImageJPEGRepresentation at 0.5 of the same 720 x 900 pixels (ratio "vs_jpeg": the
//   same encoding; what remains is the rendering and the file; "cpu_vs_jpeg" leaves out the wait
//   for the disk);
// - the ten filter-strip previews made through the element's filter lookup against the plain
//   calls of the same ten filters: the preset functions called directly and the Core Image
//   filters run by name through one context (ratio "vs_cifilter": the same filters; what remains
//   is the lookup).
#include <CoreGraphics/CGImage.h>
#include <CoreImage/CIContext.h>
#include <CoreImage/CIFilter.h>
#include <CoreImage/CIImage.h>
#include <Edit/Controller/RZPictureEditing.h>
#include <Edit/View/EditCellViews/RZChangeImageView.h>
#include <Edit/View/EditCellViews/RZEditImageView.h>
#include <Foundation/Sandbox.h>
#include <Main/Category/UIImage+Filters.h>
#include <Main/Category/UIView+Category.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIScreen.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }
// The calling thread's processor time (the atomic write's wait for the disk is not in it).
double cpuNow()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A photo-like picture: smooth gradients with fine noise.
std::shared_ptr<UIImage> photo(size_t w, size_t h)
{
    auto img = CGImage::create(w, h, true);
    auto* p = reinterpret_cast<uint32_t*>(img->mutableData());
    std::mt19937 rng(7);
    const size_t stride = img->bytesPerRow() / 4;
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            const uint32_t n = rng() & 15;
            const uint32_t r = uint32_t(x * 200 / w) + n, g = uint32_t(y * 180 / h) + n, b = uint32_t(((x + y) * 120) / (w + h)) + n;
            p[y * stride + x] = 0xff000000u | (r << 16) | (g << 8) | b;
        }
    return UIImage::imageWithCGImage(img);
}

struct Home {
    Home()
    {
        dir = std::filesystem::temp_directory_path() / ("folio-picture-bench-" + std::to_string(std::random_device {}()));
        std::filesystem::create_directories(dir / "Library" / "Caches");
        Sandbox::setHomeDirectory(dir.string());
        UIScreen::configure(CGSizeMake(375, 667), 2);
    }
    ~Home() { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

void BM_FramedFile240x300_vs_jpeg(benchmark::State& state)
{
    Home home;
    auto e = RZEditImageView::initWithFrame();
    e->prectent = 1;
    e->prectentW = 1;
    auto slot = std::make_shared<RZModelMedia>();
    slot->Category = 2;
    slot->W = 240;
    slot->H = 300;
    slot->ImagePinch = 0;
    e->setModelMedia(slot);
    e->workID = 1;
    e->showPicture(photo(1200, 1500));
    if (!e->getImagePath()) {
        state.SkipWithError("no framed file");
        return;
    }
    // The reference encodes the very pixels the element writes.
    auto pixels = e->framedPicture();
    double framed = 0, jpeg = 0, framedCpu = 0, jpegCpu = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        const double c0 = cpuNow();
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(e->getImagePath());
        auto t1 = Clock::now();
        const double c1 = cpuNow();
        auto data = UIImageJPEGRepresentation(pixels, 0.5);
        benchmark::DoNotOptimize(data);
        auto t2 = Clock::now();
        const double c2 = cpuNow();
        framed += seconds(t0, t1);
        jpeg += seconds(t1, t2);
        framedCpu += c1 - c0;
        jpegCpu += c2 - c1;
        bytes = data ? data->size() : 0;
    }
    state.counters["cpu_vs_jpeg"] = framedCpu / jpegCpu;
    state.counters["framed_ms"] = framed / state.iterations() * 1e3;
    state.counters["jpeg_ms"] = jpeg / state.iterations() * 1e3;
    state.counters["vs_jpeg"] = framed / jpeg;
    state.counters["jpeg_bytes"] = double(bytes);
}
BENCHMARK(BM_FramedFile240x300_vs_jpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

// The strip's ten filters called plainly: presets directly, Core Image filters by name.
std::vector<std::shared_ptr<UIImage>> plainFilters(const std::shared_ptr<UIImage>& p, const std::shared_ptr<CIContext>& context)
{
    auto ci = [&](const char* name) {
        auto f = CIFilter::filterWithName(name);
        f->setValue(CIImage::imageWithCGImage(p->CGImage()), kCIInputImageKey);
        f->setDefaults();
        auto out = f->outputImage();
        return UIImage::imageWithCGImage(context->createCGImage(out, out->extent()), p->scale(), p->imageOrientation());
    };
    return {
        p,
        UIImageFilters::addCIVignetteCivBrace(*p),
        ci("CIPhotoEffectInstant"),
        ci("CIPhotoEffectChrome"),
        ci("CIPhotoEffectTransfer"),
        UIImageFilters::addCIExposureAdjust(*p),
        UIImageFilters::addCIColorMatrix(*p),
        UIImageFilters::addCISharpenLuminance(*p),
        ci("CIPhotoEffectFade"),
        ci("CIPhotoEffectMono"),
    };
}

void BM_TenStripFilters_vs_cifilter(benchmark::State& state)
{
    auto editing = RZPictureEditing::create(nullptr, nullptr);
    auto thumb = photo(state.range(0), state.range(0) * 4 / 3);
    auto context = CIContext::contextWithOptions({ { kCIContextUseSoftwareRenderer, false } });
    double strip = 0, plain = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto a = editing->filterPreviews(thumb);
        benchmark::DoNotOptimize(a);
        auto t1 = Clock::now();
        auto b = plainFilters(thumb, context);
        benchmark::DoNotOptimize(b);
        auto t2 = Clock::now();
        strip += seconds(t0, t1);
        plain += seconds(t1, t2);
    }
    state.counters["strip_ms"] = strip / state.iterations() * 1e3;
    state.counters["plain_ms"] = plain / state.iterations() * 1e3;
    state.counters["vs_cifilter"] = strip / plain;
}
// The strip's thumbnail (92 points on its short side) and a whole photo's worth.
BENCHMARK(BM_TenStripFilters_vs_cifilter)->Arg(92)->Arg(720)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
