// The styled text element's costs against the text engine doing the same text, in alternating
// rounds of one run:
// - BM_StyledTextPicture_vs_TextLayout ("ratio"): the element's text picture of a three-line text
//   (its label drawn at three pixels per point, PNG-encoded and written to Caches/<workID>) against
//   one TextLayout of the same attributed text in the same box drawn into an image context of the
//   same size at the same scale and PNG-encoded: the same glyphs, the same pixels, the same codec;
//   what the ratio shows is the label and layer round and the file.
//   "cpu_ratio" is the same from the thread's processor time, without the file system's waits.
// - BM_StickerResizeStep_vs_TextMeasure ("ratio"): one step of the sticker frame's resize handle
//   (bounds, border, handles, the element's callback re-fitting the label to the new size) against
//   one TextLayout measure of the same text with the label's attributes in an unlimited box, the
//   measure every refit needs at least once.
#include <ChooseModel/Model/RZModelMedia.h>
#include <Edit/View/EditCellViews/MVStickerView.h>
#include <Edit/View/EditCellViews/RZEditTextView.h>
#include <Edit/View/OtherViews/RZEditLabel.h>
#include <Foundation/Clock.h>
#include <Foundation/Sandbox.h>
#include <UIKit/NSAttributedString.h>
#include <UIKit/TextLayout.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIScreen.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }
// This thread's processor time: the file system's waits (the element writes a file) left out.
double cpuNow()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

const char* kThreeLines = "春眠不觉晓，处处闻啼鸟\n夜来风雨声\n花落知多少";

// One styled text element bound in a plain parent (its sticker frame beside it), with its own
// home folder for the pictures.
struct Element {
    std::shared_ptr<UIView> parent;
    std::shared_ptr<RZEditTextView> text;
    std::filesystem::path home;

    Element()
    {
        setCurrentClock(std::make_shared<ManualClock>());
        UIScreen::configure(CGSizeMake(375, 667), 2);
        std::random_device rd;
        home = std::filesystem::temp_directory_path() / ("folio-text-bench-" + std::to_string(rd()));
        std::filesystem::create_directories(home);
        Sandbox::setHomeDirectory(home.string());
        parent = UIView::create(CGRectMake(0, 0, 375, 600));
        text = RZEditTextView::initWithFrame(CGRectZero);
        text->workID = 1;
        parent->addSubview(text);
        auto slot = std::make_shared<RZModelMedia>();
        slot->Category = 7;
        slot->Text = kThreeLines;
        slot->X = 20, slot->Y = 40, slot->W = 260, slot->H = 120;
        slot->Size = 24;
        slot->Color = "#d82c33";
        slot->FontFamily = "FZLanTingHei-L-GBK";
        text->setModelMedia(slot);
    }
    ~Element()
    {
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
};

void BM_StyledTextPicture_vs_TextLayout(benchmark::State& state)
{
    Element e;
    auto label = e.text->textLabel;
    const CGSize size = label->bounds().size;
    auto attributed = label->attributedText();
    TextContainer box;
    box.size = size;
    box.usesLineFragmentOrigin = true;
    box.usesFontLeading = true;
    double element = 0, reference = 0, elementCpu = 0, referenceCpu = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        const double c0 = cpuNow();
        auto t0 = Clock::now();
        const bool written = e.text->getTexttoImage();
        auto t1 = Clock::now();
        const double c1 = cpuNow();
        TextLayout layout(attributed, box);
        UIGraphicsBeginImageContextWithOptions(size, false, 3);
        layout.drawInContext(UIGraphicsGetCurrentContext(), CGPointZero);
        auto picture = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        auto png = UIImagePNGRepresentation(picture);
        auto t2 = Clock::now();
        const double c2 = cpuNow();
        elementCpu += c1 - c0;
        referenceCpu += c2 - c1;
        benchmark::DoNotOptimize(written);
        bytes = png ? png->size() : 0;
        element += seconds(t0, t1);
        reference += seconds(t1, t2);
    }
    state.counters["element_ms"] = element / double(state.iterations()) * 1e3;
    state.counters["textlayout_png_ms"] = reference / double(state.iterations()) * 1e3;
    state.counters["png_bytes"] = double(bytes);
    state.counters["ratio"] = element / reference;
    state.counters["cpu_ratio"] = elementCpu / referenceCpu;
}
BENCHMARK(BM_StyledTextPicture_vs_TextLayout)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StickerResizeStep_vs_TextMeasure(benchmark::State& state)
{
    Element e;
    auto sticker = e.text->userResizableView;
    sticker->showEditingHandles();
    const CGPoint c = sticker->center();
    const CGRect b = sticker->bounds();
    const CGPoint corner = CGPointMake(c.x + b.size.width / 2, c.y + b.size.height / 2);
    sticker->resizeStep(UIGestureRecognizerStateBegan, corner);
    auto attributes = e.text->textLabel->Attributed();
    auto attributed = NSAttributedString::create(kThreeLines, attributes);
    const TextContainer unlimited = TextContainer::withOptions(CGSizeMake(3.4028234663852886e38, 3.4028234663852886e38), 0x23);
    double step = 0, measure = 0;
    int64_t i = 0;
    for (auto _ : state) {
        // The finger moves along the corner's diagonal, in and out by a few points.
        const double k = 1.0 + 0.02 * double(i++ % 10);
        const CGPoint finger = CGPointMake(c.x + (corner.x - c.x) * k, c.y + (corner.y - c.y) * k);
        auto t0 = Clock::now();
        sticker->resizeStep(UIGestureRecognizerStateChanged, finger);
        auto t1 = Clock::now();
        TextLayout layout(attributed, unlimited);
        benchmark::DoNotOptimize(layout.usedSize());
        auto t2 = Clock::now();
        step += seconds(t0, t1);
        measure += seconds(t1, t2);
    }
    state.counters["step_us"] = step / double(state.iterations()) * 1e6;
    state.counters["measure_us"] = measure / double(state.iterations()) * 1e6;
    state.counters["ratio"] = step / measure;
}
BENCHMARK(BM_StickerResizeStep_vs_TextMeasure)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
