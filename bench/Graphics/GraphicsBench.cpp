// Graphics speed against named references in the same run:
// - box blur of a 750 x 1334 picture against a plain copy of the same bytes (ratio "vs_copy");
// - JPEG decode at a quarter and encode of a 3264 x 2448 photo against libjpeg-turbo doing the same
//   in-process (ratio "vs_libjpeg"; the djpeg | cjpeg command line as a second figure, "vs_cli");
// - the crop screen's decode, redraw and encode against libjpeg-turbo's decode and encode alone;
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

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <stdlib.h>
#include <vector>

#include <jpeglib.h> // after <cstdio>: it uses FILE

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

// A photo-like 3264 x 2448 JPEG (smooth gradients with fine noise), made once, in memory.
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

struct JpegFailure {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

[[noreturn]] void jpegFail(j_common_ptr c) { std::longjmp(reinterpret_cast<JpegFailure*>(c->err)->jump, 1); }

struct Pixels {
    std::vector<uint8_t> bytes;
    size_t width = 0, height = 0;
};

// libjpeg-turbo's decoder at the DCT scale scaleNum/8 into BGRA rows (what the app keeps), with the
// accurate integer DCT the app asks for.
bool libjpegDecode(const std::string& data, unsigned scaleNum, Pixels& px)
{
    jpeg_decompress_struct in;
    JpegFailure err;
    in.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    jpeg_create_decompress(&in);
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&in);
        return false;
    }
    jpeg_mem_src(&in, reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&in, TRUE);
    in.scale_num = scaleNum;
    in.scale_denom = 8;
    in.out_color_space = JCS_EXT_BGRA;
    in.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&in);
    px.width = in.output_width;
    px.height = in.output_height;
    px.bytes.resize(px.width * px.height * 4);
    while (in.output_scanline < px.height) {
        JSAMPROW row = px.bytes.data() + size_t(in.output_scanline) * px.width * 4;
        jpeg_read_scanlines(&in, &row, 1);
    }
    jpeg_finish_decompress(&in);
    jpeg_destroy_decompress(&in);
    return true;
}

// libjpeg-turbo's encoder on the top-left w x h of the rows, at quality 90, into memory.
std::string libjpegEncode(const Pixels& px, size_t w, size_t h)
{
    jpeg_compress_struct out;
    JpegFailure err;
    out.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    jpeg_create_compress(&out);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&out);
        free(buf);
        return {};
    }
    jpeg_mem_dest(&out, &buf, &size);
    out.image_width = JDIMENSION(w);
    out.image_height = JDIMENSION(h);
    out.input_components = 4;
    out.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&out);
    jpeg_set_quality(&out, 90, TRUE);
    jpeg_start_compress(&out, TRUE);
    while (out.next_scanline < h) {
        JSAMPROW row = const_cast<uint8_t*>(px.bytes.data()) + size_t(out.next_scanline) * px.width * 4;
        jpeg_write_scanlines(&out, &row, 1);
    }
    jpeg_finish_compress(&out);
    std::string bytes(reinterpret_cast<const char*>(buf), size);
    jpeg_destroy_compress(&out);
    free(buf);
    return bytes;
}

std::string libjpegQuarter(const std::string& data)
{
    Pixels px;
    return libjpegDecode(data, 2, px) ? libjpegEncode(px, px.width, px.height) : std::string();
}

std::string libjpegFullThen640(const std::string& data)
{
    Pixels px;
    return libjpegDecode(data, 8, px) ? libjpegEncode(px, std::min<size_t>(640, px.width), std::min<size_t>(480, px.height)) : std::string();
}

// The photo as a file for the command line, in a folder of its own that goes when the benchmark ends.
class PhotoFile {
public:
    PhotoFile()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "folio-bench-photo-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_dir = pattern;
        std::ofstream(path(), std::ios::binary) << photo();
    }
    ~PhotoFile()
    {
        std::error_code ignored;
        if (!m_dir.empty())
            std::filesystem::remove_all(m_dir, ignored);
    }
    PhotoFile(const PhotoFile&) = delete;
    PhotoFile& operator=(const PhotoFile&) = delete;
    std::filesystem::path path() const { return m_dir / "photo.jpg"; }
    std::filesystem::path output() const { return m_dir / "out.jpg"; }

private:
    std::filesystem::path m_dir;
};

// The second, labelled reference: the same work as a shell pipeline, which also pays for a shell,
// two process starts, a pipe and the files.
double cliPipeline(const PhotoFile& file)
{
    std::string cmd = "djpeg -scale 1/4 " + file.path().string() + " | cjpeg -quality 90 > " + file.output().string();
    auto t0 = Clock::now();
    int rc = std::system(cmd.c_str());
    auto t1 = Clock::now();
    if (rc != 0)
        return -1;
    return seconds(t0, t1);
}

// 3264 x 2448 decoded at a quarter (816 x 612) and encoded at quality 0.9, against libjpeg-turbo
// doing the same in-process ("vs_libjpeg", alternating calls) and, labelled apart, the command line
// ("vs_cli").
void BM_JPEGDecodeScaleEncode_quarter_vs_libjpeg(benchmark::State& state)
{
    const std::string& data = photo();
    PhotoFile file;
    double ours = 0, lib = 0, cli = 0;
    size_t bytes = 0, libBytes = 0;
    bool sameBytes = true;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto img = CGImageCreateWithData(data, 816);
        std::string jpg = CGImageEncodeJPEG(img, 0.9);
        auto t1 = Clock::now();
        std::string ref = libjpegQuarter(data);
        auto t2 = Clock::now();
        ours += seconds(t0, t1);
        lib += seconds(t1, t2);
        bytes = jpg.size();
        libBytes = ref.size();
        sameBytes = sameBytes && jpg == ref;
        const double c = cliPipeline(file);
        if (c < 0) {
            state.SkipWithError("djpeg | cjpeg failed");
            return;
        }
        cli += c;
    }
    if (!sameBytes)
        state.SkipWithError("the app's picture differs from libjpeg-turbo's");
    state.counters["ours_ms"] = ours / state.iterations() * 1e3;
    state.counters["libjpeg_ms"] = lib / state.iterations() * 1e3;
    state.counters["vs_libjpeg"] = ours / lib;
    state.counters["cli_ms"] = cli / state.iterations() * 1e3;
    state.counters["vs_cli"] = ours / cli;
    state.counters["out_bytes"] = double(bytes);
    state.counters["libjpeg_bytes"] = double(libBytes);
}
BENCHMARK(BM_JPEGDecodeScaleEncode_quarter_vs_libjpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The crop screen's road: the whole photo decoded, redrawn at 640 x 480 through an image context and
// encoded at 0.9, against libjpeg-turbo in-process decoding the whole photo and encoding 640 x 480
// of it at quality 90: the same codec work, without the redraw ("vs_libjpeg" is what redrawing adds).
void BM_JPEGFullDecodeRedraw640_vs_libjpeg(benchmark::State& state)
{
    const std::string& data = photo();
    double ours = 0, lib = 0;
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
        std::string ref = libjpegFullThen640(data);
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(ref);
        ours += seconds(t0, t1);
        lib += seconds(t1, t2);
    }
    state.counters["ours_ms"] = ours / state.iterations() * 1e3;
    state.counters["libjpeg_ms"] = lib / state.iterations() * 1e3;
    state.counters["vs_libjpeg"] = ours / lib;
}
BENCHMARK(BM_JPEGFullDecodeRedraw640_vs_libjpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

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
