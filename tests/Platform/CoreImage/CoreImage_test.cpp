/*
 * Renders Core Image filters on small bitmaps and compares the pixels with values worked out on
 * the CPU, then checks the context's cropping and the QR encoder. A bitmap goes into a filter
 * through run(), which renders outputImage() over its own extent, and comes back as 32-bit pixels
 * with alpha in the top byte and blue in the lowest. Expected colours are computed in linear
 * light: lin() decodes sRGB, a formula is applied, and enc() encodes the result. expectFormula()
 * joins these steps over the shared swatches, so a filter's parameters must be set before it is
 * called.
 */
#include "support/FolioTest.h"

#include <CoreImage/CIContext.h>
#include <CoreImage/CIFilter.h>
#include <CoreImage/QRCode.h>

#include <array>
#include <cmath>
#include <functional>

namespace {

using RGB = std::array<double, 3>;

// Decodes an sRGB value in 0..1 to linear light, with the straight segment near black. 0x80 is 128
// / 255 = 0.502 and decodes to about 0.216.
double lin(double s) { return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4); }
// Inverse of lin(). Formulas may leave 0..1, so the value is clamped first, just as an 8-bit pixel
// has to be.
double enc(double l)
{
    l = std::clamp(l, 0.0, 1.0);
    return l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
}
// Takes linear channels. The weights add up to 1, so a grey is its own luma and saturation changes
// leave it alone.
double luma(const RGB& c) { return 0.2125 * c[0] + 0.7154 * c[1] + 0.0721 * c[2]; }

class CoreImageTest : public FolioTest {
protected:
    // Opaque test colours (8-bit sRGB).
    const std::vector<uint32_t> swatches = { 0xFF000000u, 0xFFFFFFFFu, 0xFF808080u, 0xFFC83C1Eu, 0xFF2080E0u, 0xFF40A040u, 0xFFF0E0D0u };

    // Builds a bitmap one row high, so pixel i is px[i] and row order plays no part.
    static CGImageRef strip(const std::vector<uint32_t>& px)
    {
        auto img = CGImage::create(px.size(), 1, true);
        for (size_t i = 0; i < px.size(); ++i)
            reinterpret_cast<uint32_t*>(img->mutableData())[i] = px[i];
        return img;
    }
    // Alpha is dropped, which is fine for the opaque swatches.
    static RGB linearOf(uint32_t p) { return { lin((p >> 16 & 0xFF) / 255.0), lin((p >> 8 & 0xFF) / 255.0), lin((p & 0xFF) / 255.0) }; }
    // Replaces the filter's input image and leaves its other values as they are. Pixel (0, 0) of
    // the result is the top left of the output's extent, which need not be the input's.
    static CGImageRef run(const std::shared_ptr<CIFilter>& f, const CGImageRef& input)
    {
        f->setValue(CIImage::imageWithCGImage(input), kCIInputImageKey);
        auto out = f->outputImage();
        // A filter that gives no image is passed on as null, before its extent is read.
        if (!out)
            return nullptr;
        return CIContext::contextWithOptions({ { kCIContextUseSoftwareRenderer, false } })->createCGImage(out, out->extent());
    }
    // Every swatch through the filter against `formula` on linear colour.
    void expectFormula(const std::shared_ptr<CIFilter>& f, const std::function<RGB(RGB)>& formula, int tolerance = 1)
    {
        // A fatal assertion leaves this helper alone, so the calling test still goes on to its
        // next filter.
        ASSERT_TRUE(f);
        auto out = run(f, strip(swatches));
        ASSERT_TRUE(out) << f->name();
        for (size_t i = 0; i < swatches.size(); ++i) {
            // Worked for 0xFF808080 at exposure 0.8: 0.2159 x 2^0.8 = 0.3758, which encodes to
            // 0.6467, and x 255 rounds to 165. The default tolerance of 1 allows for a different
            // last rounding in the renderer.
            RGB want = formula(linearOf(swatches[i]));
            uint32_t got = out->pixelAt(i, 0);
            int g[3] = { int(got >> 16 & 0xFF), int(got >> 8 & 0xFF), int(got & 0xFF) };
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(g[c], std::lround(enc(want[c]) * 255), tolerance) << f->name() << " swatch " << std::hex << swatches[i] << " channel " << c;
        }
    }
};

TEST_F(CoreImageTest, RegistryDefaultsAndValues)
{
    // Names that are not registered give a null filter, even when a registered name is contained
    // in them.
    EXPECT_FALSE(CIFilter::filterWithName("addCIExposureAdjust1"));
    EXPECT_FALSE(CIFilter::filterWithName(""));
    EXPECT_FALSE(CIFilter::filterWithName("Original"));
    for (const char* name : { "CIPhotoEffectInstant", "CIPhotoEffectChrome", "CIPhotoEffectTransfer", "CIPhotoEffectFade", "CIPhotoEffectMono", "CIPhotoEffectTonal",
             "CIColorControls", "CIColorMatrix", "CITemperatureAndTint", "CIExposureAdjust", "CIVibrance", "CIWhitePointAdjust", "CISharpenLuminance",
             "CIColorMonochrome", "CIVignette", "CIVignetteEffect", "CISRGBToneCurveToLinear", "CIHighlightShadowAdjust", "CIGaussianBlur", "CISepiaTone" }) {
        auto f = CIFilter::filterWithName(name);
        ASSERT_TRUE(f) << name;
        // Has to come before run(), which puts an input image into this same filter.
        EXPECT_FALSE(f->outputImage()) << name << " without an input image";
        auto out = run(f, strip({ 0xFF336699u, 0xFF996633u }));
        ASSERT_TRUE(out) << name;
        // A blur spreads past its input, so its output is wider than the two pixels given.
        if (std::string(name) != "CIGaussianBlur") {
            EXPECT_EQ(CGImageGetWidth(out), 2u) << name;
        }
    }
    auto f = CIFilter::filterWithName("CIExposureAdjust");
    // std::get also demands that the value is held as a double, not as another kind of number.
    EXPECT_EQ(std::get<double>(f->valueForKey(kCIInputEVKey)), 0.5);
    f->setValue(CIImage::imageWithCGImage(strip({ 0xFF000000u })), kCIInputImageKey);
    f->setValue(2.0, kCIInputEVKey);
    // Takes the exposure back from 2.0 to 0.5 but must not drop the input image set above.
    f->setDefaults();
    EXPECT_EQ(std::get<double>(f->valueForKey(kCIInputEVKey)), 0.5);
    EXPECT_TRUE(f->image(kCIInputImageKey)); // the input image stays
    // A parameter of the wrong kind falls back to the default.
    f->setValue(std::string("loud"), kCIInputEVKey);
    EXPECT_TRUE(f->outputImage());
}

TEST_F(CoreImageTest, ColourFiltersFollowTheirFormulas)
{
    // At saturation 2 the distance from luma doubles. The green of 0xFFC83C1E goes from 0.045 to
    // 0.156 + (0.045 - 0.156) x 2 = -0.066, which is clamped to 0.
    auto controls = CIFilter::filterWithName("CIColorControls");
    controls->setValue(2.0, kCIInputSaturationKey);
    controls->setValue(1.0, kCIInputContrastKey);
    expectFormula(controls, [](RGB c) {
        double l = luma(c);
        for (auto& v : c)
            v = l + (v - l) * 2;
        return c;
    });
    // Fixes the order: saturation, then brightness, then contrast around 0.5, all on linear
    // values. Black becomes (0 + 0.1 - 0.5) x 1.2 + 0.5 = 0.02, stored as 39; white reaches 1.22
    // and is clamped to 255.
    auto bright = CIFilter::filterWithName("CIColorControls");
    bright->setValue(1.3, kCIInputSaturationKey);
    bright->setValue(0.1, kCIInputBrightnessKey);
    bright->setValue(1.2, kCIInputContrastKey);
    expectFormula(bright, [](RGB c) {
        double l = luma(c);
        for (auto& v : c)
            v = ((l + (v - l) * 1.3) + 0.1 - 0.5) * 1.2 + 0.5;
        return c;
    });

    // Each vector holds the weights of one output channel over the input's r, g, b and a. The
    // alpha row would give 1 + 0.2 r for an opaque pixel, but expectFormula() compares colour
    // channels only.
    auto matrix = CIFilter::filterWithName("CIColorMatrix");
    matrix->setValue(CIVector::vectorWithX(1, 0, 0, 0), "inputRVector");
    matrix->setValue(CIVector::vectorWithX(0.2, 1, 0, 0), "inputGVector");
    matrix->setValue(CIVector::vectorWithX(0.2, 0, 1, 0), "inputBVector");
    matrix->setValue(CIVector::vectorWithX(0.2, 0, 0, 1), "inputAVector");
    matrix->setValue(CIVector::vectorWithX(0, 0, 0, 0), "inputBiasVector");
    expectFormula(matrix, [](RGB c) { return RGB { c[0], 0.2 * c[0] + c[1], 0.2 * c[0] + c[2] }; });

    // One unit of EV doubles linear light, so the factor is a power of two and not a sum on the
    // stored bytes.
    auto ev = CIFilter::filterWithName("CIExposureAdjust");
    ev->setValue(0.8, kCIInputEVKey);
    expectFormula(ev, [](RGB c) {
        for (auto& v : c)
            v *= std::pow(2.0, 0.8);
        return c;
    });

    auto white = CIFilter::filterWithName("CIWhitePointAdjust");
    // The grey is given as an encoded value and must be decoded before it multiplies: 2/3 becomes
    // about 0.402.
    white->setValue(CIColor::colorWithCGColor(CGColorCreateGenericGray(2.0 / 3, 1)), kCIInputColorKey);
    expectFormula(white, [](RGB c) {
        for (auto& v : c)
            v *= lin(2.0 / 3);
        return c;
    });

    auto mono = CIFilter::filterWithName("CIColorMonochrome");
    // Intensity 1 replaces the colour completely by luma times the tint. This near-white tint
    // decodes to about 0.92, so white comes out slightly darkened.
    mono->setValue(CIColor::colorWithRed(246 / 255.0, 246 / 255.0, 246 / 255.0, 1), kCIInputColorKey);
    mono->setValue(1.0, kCIInputIntensityKey);
    expectFormula(mono, [](RGB c) {
        double l = luma(c) * lin(246 / 255.0);
        return RGB { l, l, l };
    });

    auto sepia = CIFilter::filterWithName("CISepiaTone");
    sepia->setValue(0.8, kCIInputIntensityKey);
    // All of s is computed before the loop overwrites c, as each sum needs the three original
    // channels. The filter then goes 0.8 of the way: red of white would be 1 + 0.351 x 0.8 = 1.28,
    // clamped to 1.
    expectFormula(sepia, [](RGB c) {
        RGB s { 0.393 * c[0] + 0.769 * c[1] + 0.189 * c[2], 0.349 * c[0] + 0.686 * c[1] + 0.168 * c[2], 0.272 * c[0] + 0.534 * c[1] + 0.131 * c[2] };
        for (int i = 0; i < 3; ++i)
            c[i] += (s[i] - c[i]) * 0.8;
        return c;
    });

    auto vib = CIFilter::filterWithName("CIVibrance");
    vib->setValue(2.0, "inputAmount");
    // The weaker a colour's saturation, the larger the boost. With a maximum of 0.8 and a minimum
    // of 0.4 the saturation is 0.5 and k = 1 + 2 x 0.5 = 2. The test for mx > 0 keeps black from
    // dividing by zero.
    expectFormula(vib, [](RGB c) {
        double mx = std::max({ c[0], c[1], c[2] }), mn = std::min({ c[0], c[1], c[2] });
        double k = 1 + 2 * (1 - (mx > 0 ? (mx - mn) / mx : 0));
        double l = luma(c);
        for (auto& v : c)
            v = l + (v - l) * k;
        return c;
    });

    // The curve is applied to values that are already linear, so a stored byte is decoded twice
    // and encoded once: 0x80 comes out as 55.
    expectFormula(CIFilter::filterWithName("CISRGBToneCurveToLinear"), [](RGB c) {
        for (auto& v : c)
            v = lin(v);
        return c;
    });

    auto photoMono = CIFilter::filterWithName("CIPhotoEffectMono");
    // This effect weighs the encoded channels, unlike the luma-based ones above. The closing lin()
    // cancels the enc() in expectFormula(), so g itself is what gets compared.
    expectFormula(photoMono, [](RGB c) {
        double g = 0.299 * enc(c[0]) + 0.587 * enc(c[1]) + 0.114 * enc(c[2]);
        return RGB { lin(g), lin(g), lin(g) };
    });
    auto fade = CIFilter::filterWithName("CIPhotoEffectFade");
    // Only the two ends of the curve are checked, on the green byte: 0.10 x 255 = 25.5 and 0.88 x
    // 255 = 224.4.
    auto faded = run(fade, strip({ 0xFF000000u, 0xFFFFFFFFu }));
    EXPECT_NEAR(int(faded->pixelAt(0, 0) >> 8 & 0xFF), 26, 1); // blacks lifted to 0.10
    EXPECT_NEAR(int(faded->pixelAt(1, 0) >> 8 & 0xFF), 224, 1); // whites lowered to 0.88
}

TEST_F(CoreImageTest, TemperatureAndTintMovesTheWhitePoint)
{
    auto same = CIFilter::filterWithName("CITemperatureAndTint");
    expectFormula(same, [](RGB c) { return c; }); // neutral equal to target: no change
    auto warm = CIFilter::filterWithName("CITemperatureAndTint");
    // Moving a bluish 8000 K neutral to 6500 K takes blue away. The check asks for a direction and
    // a margin of 10 steps, not for an exact colour.
    warm->setValue(CIVector::vectorWithX(8000, 0), "inputNeutral");
    warm->setValue(CIVector::vectorWithX(6500, 0), "inputTargetNeutral");
    auto out = run(warm, strip({ 0xFF808080u }));
    uint32_t p = out->pixelAt(0, 0);
    EXPECT_GT(int(p >> 16 & 0xFF), int(p & 0xFF) + 10); // grey turns warmer: more red than blue
}

TEST_F(CoreImageTest, VignettesDarkenTowardsTheEdges)
{
    auto grey = CGImage::create(300, 200, true);
    auto* g = reinterpret_cast<uint32_t*>(grey->mutableData());
    std::fill(g, g + 300 * 200, 0xFFC0C0C0u);
    auto v = CIFilter::filterWithName("CIVignette");
    // The 0.25 and the 5 in the checks below belong to this radius and intensity, so they have to
    // change together.
    v->setValue(0.5, kCIInputRadiusKey);
    v->setValue(5.0, kCIInputIntensityKey);
    auto out = run(v, grey);
    EXPECT_EQ(out->pixelAt(150, 100), 0xFFC0C0C0u);
    // At the corner the distance is 1 half-diagonal: 1 - 5 x (1 - 0.25)^2 < 0, black.
    EXPECT_EQ(out->pixelAt(0, 0) & 0xFFFFFF, 0u);
    // Halfway along: d = 0.5 -> factor 1 - 5 x 0.0625.
    uint32_t mid = out->pixelAt(75 - 1, 50 - 1);
    // Distances run from the pixel's centre, hence 74.5 and 49.5: 90.8 / 180.3 = 0.504. That gives
    // k = 0.678 and an expected byte of 161.
    double dd = std::hypot(74.5 - 150, 49.5 - 100) / std::hypot(150.0, 100.0);
    double k = std::clamp(1 - 5 * std::pow(std::max(0.0, dd - 0.25), 2), 0.0, 1.0);
    EXPECT_NEAR(int(mid & 0xFF), std::lround(enc(lin(0xC0 / 255.0) * k) * 255), 1);

    auto e = CIFilter::filterWithName("CIVignetteEffect");
    // Here the centre and the radius are in pixels, where CIVignette's distance is relative to the
    // half-diagonal.
    e->setValue(CIVector::vectorWithX(150, 100), kCIInputCenterKey);
    e->setValue(0.9, kCIInputIntensityKey);
    e->setValue(100.0, kCIInputRadiusKey);
    auto eo = run(e, grey);
    EXPECT_EQ(eo->pixelAt(150, 100), 0xFFC0C0C0u);
    // The corner is about 180 pixels from the centre, past the radius of 100, so the full
    // intensity applies: a factor of 1 - 0.9 = 0.1, which gives 65.
    EXPECT_NEAR(int(eo->pixelAt(0, 0) & 0xFF), std::lround(enc(lin(0xC0 / 255.0) * 0.1) * 255), 1);
    // Inside the falloff's start (half the radius) nothing changes.
    EXPECT_EQ(eo->pixelAt(150 + 40, 100), 0xFFC0C0C0u);
}

TEST_F(CoreImageTest, BlurAndSharpen)
{
    auto flat = CGImage::create(20, 20, true);
    auto* p = reinterpret_cast<uint32_t*>(flat->mutableData());
    std::fill(p, p + 400, 0xFF6080A0u);
    auto blur = CIFilter::filterWithName("CIGaussianBlur");
    blur->setValue(2.0, kCIInputRadiusKey);
    // Not sent through run(), because the extent itself is checked and only the input's own
    // rectangle is rendered.
    blur->setValue(CIImage::imageWithCGImage(flat), kCIInputImageKey);
    auto out = blur->outputImage();
    EXPECT_EQ(out->extent(), CGRectMake(-6, -6, 32, 32)); // the blur reaches 3 sigma past the input
    auto cropped = CIContext::contextWithOptions()->createCGImage(out, CGRectMake(0, 0, 20, 20));
    ASSERT_TRUE(cropped);
    // Pixel (10, 10) has at least nine pixels on every side, more than the reach of 6, so it sees
    // flat colour and must match exactly.
    EXPECT_EQ(cropped->pixelAt(10, 10), 0xFF6080A0u);
    EXPECT_LT(cropped->pixelAt(0, 0) >> 24, 255u); // edges fade into the transparent outside

    // Luminance sharpening leaves flat areas and steepens an edge.
    auto edge = CGImage::create(20, 1, true);
    auto* q = reinterpret_cast<uint32_t*>(edge->mutableData());
    for (int x = 0; x < 20; ++x)
        q[x] = x < 10 ? 0xFF404040u : 0xFFA0A0A0u;
    auto sharp = CIFilter::filterWithName("CISharpenLuminance");
    sharp->setValue(1.0, kCIInputSharpnessKey);
    auto s = run(sharp, edge);
    // The left end is ten pixels from the step and stays as it was, while the two pixels at the
    // step overshoot: the dark one gets darker and the light one lighter.
    EXPECT_EQ(s->pixelAt(0, 0), 0xFF404040u);
    EXPECT_LT(int(s->pixelAt(9, 0) & 0xFF), 0x40);
    EXPECT_GT(int(s->pixelAt(10, 0) & 0xFF), 0xA0);
}

TEST_F(CoreImageTest, ContextCutsTheRectangleFromTheBottom)
{
    auto img = CGImage::create(2, 2, true);
    auto* p = reinterpret_cast<uint32_t*>(img->mutableData());
    p[0] = p[1] = 0xFFFF0000u; // top row
    p[2] = p[3] = 0xFF0000FFu; // bottom row
    auto ci = CIImage::imageWithCGImage(img);
    EXPECT_EQ(ci->extent(), CGRectMake(0, 0, 2, 2));
    auto ctx = CIContext::contextWithOptions();
    // Rectangles count y from the bottom but bitmap rows are stored from the top, so y 0..1 has to
    // pick p[2] and p[3].
    auto bottom = ctx->createCGImage(ci, CGRectMake(0, 0, 2, 1));
    ASSERT_TRUE(bottom);
    EXPECT_EQ(bottom->pixelAt(0, 0), 0xFF0000FFu);
    auto whole = ctx->createCGImage(ci, ci->extent());
    EXPECT_EQ(whole->pixelAt(1, 0), 0xFFFF0000u);
    EXPECT_TRUE(whole->isOpaque());
    // A rectangle wholly outside the image gives null, as does a null image, instead of an empty
    // bitmap.
    EXPECT_FALSE(ctx->createCGImage(ci, CGRectMake(5, 5, 1, 1)));
    EXPECT_FALSE(ctx->createCGImage(nullptr, CGRectMake(0, 0, 1, 1)));
    // Stored pixels round-trip exactly through the working space.
    auto strip8 = CGImage::create(256, 1, true);
    // Red climbs and green falls through all 256 values while blue covers 0..127 twice. The
    // comparison has no tolerance, so a working format that merges neighbouring dark values would
    // fail.
    for (int i = 0; i < 256; ++i)
        reinterpret_cast<uint32_t*>(strip8->mutableData())[i] = 0xFF000000u | uint32_t(i) << 16 | uint32_t(255 - i) << 8 | uint32_t(i / 2);
    auto back = ctx->createCGImage(CIImage::imageWithCGImage(strip8), CGRectMake(0, 0, 256, 1));
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(back->pixelAt(i, 0), strip8->pixelAt(i, 0)) << i;
}

TEST_F(CoreImageTest, QRCodesAsPictures)
{
    EXPECT_FALSE(QRCodeEncode(""));
    auto code = QRCodeEncode("https://folio.example/w/12345");
    ASSERT_TRUE(code);
    EXPECT_GE(code->width, 21);
    // A QR code of version v is 17 + 4v modules wide, which makes 21 the smallest.
    EXPECT_EQ((code->width - 17) % 4, 0);
    EXPECT_TRUE(code->dark(0, 0)); // finder pattern corner
    EXPECT_FALSE(code->dark(7, 7)); // its separator
    auto img = QRCodeCreateImage(*code, 444);
    ASSERT_TRUE(img);
    EXPECT_EQ(CGImageGetWidth(img), 444u);
    // Size of one module in pixels, with three quiet modules on both sides: a code 25 wide would
    // give 444 / 31 = 14.3. Module m of the code has its middle at (m + 3.5) x z, so 3.5 hits
    // module 0 and 10.5 hits module 7.
    double z = 444.0 / (code->width + 6);
    // The quiet zone (three modules) is transparent; the finder's corner module is black.
    EXPECT_EQ(img->pixelAt(size_t(z), size_t(z)), 0u);
    EXPECT_EQ(img->pixelAt(size_t(3.5 * z), size_t(3.5 * z)), 0xFF000000u);
    EXPECT_EQ(img->pixelAt(size_t(10.5 * z), size_t(10.5 * z)), 0u); // separator module is light
    auto gen = CIFilter::filterWithName("CIQRCodeGenerator");
    gen->setValue(std::string("hello"), "inputMessage");
    auto out = gen->outputImage();
    ASSERT_TRUE(out);
    // A text this short fits the smallest version, and the generator draws one unit per module
    // with no quiet zone.
    EXPECT_EQ(out->extent().size.width, 21);
    // Beyond the 2953 bytes that the largest QR code can hold, so encoding must fail and not cut
    // the text.
    std::string tooLong(8000, 'x');
    EXPECT_FALSE(QRCodeEncode(tooLong));
}

} // namespace
