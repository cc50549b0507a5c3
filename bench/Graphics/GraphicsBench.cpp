// Graphics speed against named references in the same run:
// - box blur of a 750 x 1334 picture against a plain copy of the same bytes (ratio "vs_copy");
// - JPEG decode, scale and encode of a 3264 x 2448 photo against djpeg | cjpeg (ratio "vs_cli");
// - measuring and drawing a 200-character CJK paragraph;
// - drawing that paragraph with a blurred text shadow against drawing it without (ratio
//   "vs_plain"), and a one-line shadowed title on a whole 375 x 667 screen at scale 2 against the
//   same title unshadowed (the shadow works on the title's pixels, not the screen's).
#include <Accelerate/vImage.h>
#include <CoreGraphics/CGImage.h>
#include <UIKit/NSStringDrawing.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

std::vector<uint8_t> noisePicture(size_t w, size_t h)
{
    std::vector<uint8_t> px(w * h * 4);
    std::mt19937 rng(42);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = uint8_t(rng());
    return px;
}

void BM_BoxBlur750x1334_vs_copy(benchmark::State& state)
{
    const vImage_Flags flags = kvImageEdgeExtend;
    const size_t w = 750, h = 1334;
    auto src = noisePicture(w, h);
    std::vector<uint8_t> dst(src.size()), copy(src.size());
    vImage_Buffer in { src.data(), h, w, w * 4 }, out { dst.data(), h, w, w * 4 };
    double blur = 0, plain = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        vImageBoxConvolve_ARGB8888(&in, &out, nullptr, 0, 0, 11, 11, nullptr, flags);
        benchmark::ClobberMemory();
        auto t1 = Clock::now();
        std::memcpy(copy.data(), src.data(), src.size());
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        blur += seconds(t0, t1);
        plain += seconds(t1, t2);
    }
    state.counters["blur_ms"] = blur / state.iterations() * 1e3;
    state.counters["copy_ms"] = plain / state.iterations() * 1e3;
    state.counters["vs_copy"] = blur / plain;
}
BENCHMARK(BM_BoxBlur750x1334_vs_copy)->Unit(benchmark::kMillisecond)->UseRealTime();

// A photo-like 3264 x 2448 JPEG (smooth gradients with fine noise), made once.
const std::string& photo()
{
    static const std::string bytes = [] {
        const size_t w = 3264, h = 2448;
        auto img = CGImage::create(w, h, true);
        auto* p = reinterpret_cast<uint32_t*>(img->mutableData());
        std::mt19937 rng(7);
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x) {
                int n = int(rng() % 24) - 12;
                int r = std::clamp(int(x * 255 / w) + n, 0, 255), g = std::clamp(int(y * 255 / h) + n, 0, 255), b = std::clamp(int((x + y) % 512 / 2) + n, 0, 255);
                p[y * w + x] = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
            }
        return CGImageEncodeJPEG(img, 0.9);
    }();
    return bytes;
}

std::string photoPath()
{
    static const std::string path = [] {
        std::string p = "/tmp/folio_bench_photo_" + std::to_string(getpid()) + ".jpg";
        std::ofstream(p, std::ios::binary) << photo();
        return p;
    }();
    return path;
}

double cliPipeline(const std::string& scale)
{
    std::string out = photoPath() + ".out.jpg";
    std::string cmd = "djpeg -scale " + scale + " " + photoPath() + " | cjpeg -quality 90 > " + out;
    auto t0 = Clock::now();
    int rc = std::system(cmd.c_str());
    auto t1 = Clock::now();
    if (rc != 0)
        return -1;
    return seconds(t0, t1);
}

// Same output as `djpeg -scale 1/4 | cjpeg -quality 90`: 816 x 612 at quality 90.
void BM_JPEGDecodeScaleEncode_quarter_vs_cli(benchmark::State& state)
{
    const std::string& data = photo();
    double ours = 0, cli = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto img = CGImageCreateWithData(data, 816);
        std::string jpg = CGImageEncodeJPEG(img, 0.9);
        auto t1 = Clock::now();
        bytes = jpg.size();
        ours += seconds(t0, t1);
        cli += cliPipeline("1/4");
    }
    state.counters["ours_ms"] = ours / state.iterations() * 1e3;
    state.counters["cli_ms"] = cli / state.iterations() * 1e3;
    state.counters["vs_cli"] = ours / cli;
    state.counters["out_bytes"] = (double)bytes;
}
BENCHMARK(BM_JPEGDecodeScaleEncode_quarter_vs_cli)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The crop screen's road: the whole photo decoded, redrawn at 640 x 480 through an image context,
// encoded at 0.9; against djpeg | cjpeg at full size (the CLI cannot scale to 640 x 480).
void BM_JPEGFullDecodeRedraw640_vs_cli(benchmark::State& state)
{
    const std::string& data = photo();
    double ours = 0, cli = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto img = UIImage::imageWithData(data);
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(640, 480), false, 1);
        img->drawInRect(CGRectMake(0, 0, 640, 480));
        auto small = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        auto jpg = UIImageJPEGRepresentation(small, 0.9);
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(jpg);
        ours += seconds(t0, t1);
        cli += cliPipeline("1/4");
    }
    state.counters["ours_ms"] = ours / state.iterations() * 1e3;
    state.counters["cli_quarter_ms"] = cli / state.iterations() * 1e3;
    state.counters["vs_cli"] = ours / cli;
}
BENCHMARK(BM_JPEGFullDecodeRedraw640_vs_cli)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

std::string cjkParagraph()
{
    std::string s;
    const char* sentence = "作品由多个页面组成，每一页都有自己的版式和元素。"; // 24 characters
    while (s.size() < 200 * 3)
        s += sentence;
    // Exactly 200 characters of three UTF-8 bytes.
    return s.substr(0, 200 * 3);
}

void BM_CJKParagraph200_MeasureAndDraw(benchmark::State& state)
{
    std::string text = cjkParagraph();
    auto style = NSParagraphStyle::defaultParagraphStyle();
    style->lineSpacing = 4;
    NSAttributes attrs { { NSFontAttributeName, UIFont::fontWithName("FZLanTingHei-L-GBK", 15) }, { NSParagraphStyleAttributeName, style } };
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(300, 600), false, 2);
    for (auto _ : state) {
        CGRect r = NSStringDrawing::boundingRectWithSize(text, CGSizeMake(300, 10000), 35, attrs);
        NSStringDrawing::drawInRect(text, CGRectMake(0, 0, 300, r.size.height), attrs);
        benchmark::DoNotOptimize(r);
    }
    UIGraphicsEndImageContext();
}
BENCHMARK(BM_CJKParagraph200_MeasureAndDraw)->Unit(benchmark::kMillisecond);

void BM_CJKParagraph200_MeasureOnly(benchmark::State& state)
{
    std::string text = cjkParagraph();
    NSAttributes attrs { { NSFontAttributeName, UIFont::fontWithName("FZLanTingHei-L-GBK", 15) } };
    for (auto _ : state) {
        CGRect r = NSStringDrawing::boundingRectWithSize(text, CGSizeMake(300, 10000), 35, attrs);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_CJKParagraph200_MeasureOnly)->Unit(benchmark::kMillisecond);

// Draws `text` in `box` with and without a blurred shadow, alternating, into a context of `canvas`
// points at scale 2; reports both times and their ratio.
void shadowedAgainstPlain(benchmark::State& state, const std::string& text, CGSize canvas, CGRect box, CGFloat fontSize)
{
    auto shadow = NSShadow::create();
    shadow->shadowOffset = CGSizeMake(0, 2);
    shadow->shadowBlurRadius = 4;
    shadow->shadowColor = UIColor::colorWithWhite(0, 0.5);
    auto style = NSParagraphStyle::defaultParagraphStyle();
    style->lineSpacing = 4;
    NSAttributes plain { { NSFontAttributeName, UIFont::fontWithName("FZLanTingHei-L-GBK", fontSize) }, { NSParagraphStyleAttributeName, style } };
    NSAttributes shadowed = plain;
    shadowed[NSShadowAttributeName] = shadow;
    UIGraphicsBeginImageContextWithOptions(canvas, false, 2);
    double withShadow = 0, without = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        NSStringDrawing::drawInRect(text, box, shadowed);
        auto t1 = Clock::now();
        NSStringDrawing::drawInRect(text, box, plain);
        auto t2 = Clock::now();
        withShadow += seconds(t0, t1);
        without += seconds(t1, t2);
    }
    UIGraphicsEndImageContext();
    state.counters["shadowed_ms"] = withShadow / state.iterations() * 1e3;
    state.counters["plain_ms"] = without / state.iterations() * 1e3;
    state.counters["vs_plain"] = withShadow / without;
}

void BM_CJKParagraph200_Shadowed_vs_plain(benchmark::State& state)
{
    shadowedAgainstPlain(state, cjkParagraph(), CGSizeMake(300, 600), CGRectMake(0, 0, 300, 600), 15);
}
BENCHMARK(BM_CJKParagraph200_Shadowed_vs_plain)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShadowedTitleOnScreen_vs_plain(benchmark::State& state)
{
    shadowedAgainstPlain(state, "作品标题 Title", CGSizeMake(375, 667), CGRectMake(20, 300, 335, 30), 17);
}
BENCHMARK(BM_ShadowedTitleOnScreen_vs_plain)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
