/*
 * Implements a set of named image filters that run on the CPU. A registry ties each name to
 * default inputs and a kernel function; filterWithName copies an entry into a new filter, callers
 * replace inputs with setValue, and outputImage hands the filter to its kernel. Kernels read
 * inputs back through typed getters that fall back when a value is missing or of another type, so
 * a wrong type is ignored without an error. Pixels are four floats, linear RGB premultiplied by
 * alpha, with rows from the top. Colour kernels share mapColour or mapDisplayColour, while the
 * spatial ones loop over the pixels themselves.
 */
#include <CoreImage/CIFilter.h>
#include <CoreImage/QRCode.h>

#include <algorithm>
#include <cmath>
#include <functional>

// The registry spells these names as literals, so the two must stay identical; otherwise a kernel
// misses the stored default and uses its own fallback.
const std::string kCIInputImageKey = "inputImage";
const std::string kCIOutputImageKey = "outputImage";
const std::string kCIInputRadiusKey = "inputRadius";
const std::string kCIInputIntensityKey = "inputIntensity";
const std::string kCIInputCenterKey = "inputCenter";
const std::string kCIInputColorKey = "inputColor";
const std::string kCIInputSaturationKey = "inputSaturation";
const std::string kCIInputBrightnessKey = "inputBrightness";
const std::string kCIInputContrastKey = "inputContrast";
const std::string kCIInputEVKey = "inputEV";
const std::string kCIInputSharpnessKey = "inputSharpness";

namespace {

using Img = std::shared_ptr<CIImage>;

// Rec. 709 luma weights, as Core Image uses.
constexpr float kLr = 0.2125f, kLg = 0.7154f, kLb = 0.0721f;

// The weights add up to 1, so a grey keeps its own value as its luma.
float luma(const float* c) { return kLr * c[0] + kLg * c[1] + kLb * c[2]; }

// Runs `f` on every pixel's unpremultiplied linear colour (rgb in/out); alpha is kept.
Img mapColour(const CIFilter& f, const std::function<void(float* rgb)>& fn)
{
    Img in = f.image(kCIInputImageKey);
    if (!in)
        return nullptr;
    // Works on a copy, since the input image may be shared with other filters.
    std::vector<float> out(in->pixels());
    for (size_t i = 0; i < out.size(); i += 4) {
        float a = out[i + 3];
        // Fully transparent pixels are left as they are, which also avoids dividing by zero.
        if (a <= 0)
            continue;
        float c[3] = { out[i] / a, out[i + 1] / a, out[i + 2] / a };
        fn(c);
        // Results are not clamped here, so a filter may leave values below 0 or above 1 for the
        // next one to use.
        out[i] = c[0] * a, out[i + 1] = c[1] * a, out[i + 2] = c[2] * a;
    }
    return CIImage::create(in->extent(), std::move(out), in->isOpaque());
}

// The same on display (sRGB-coded) values: the photo looks are tone curves on what the eye sees.
Img mapDisplayColour(const CIFilter& f, const std::function<void(float* rgb)>& fn)
{
    // Unlike plain mapColour, this clamps to 0...1 both before and after `fn`, so
    // brighter-than-white input is cut off at white.
    return mapColour(f, [&](float* c) {
        for (int k = 0; k < 3; ++k)
            c[k] = CILinearToSRGB(std::clamp(c[k], 0.0f, 1.0f));
        fn(c);
        for (int k = 0; k < 3; ++k)
            c[k] = CISRGBToLinear(std::clamp(c[k], 0.0f, 1.0f));
    });
}

// Colour components arrive sRGB-coded, while the kernels that use this multiply linear pixels.
float linearOf(double srgb) { return CISRGBToLinear((float)srgb); }

Img colorControls(const CIFilter& f)
{
    // Each fallback equals the registry's default, and with these three values the filter leaves
    // the colour unchanged.
    float s = (float)f.number(kCIInputSaturationKey, 1), b = (float)f.number(kCIInputBrightnessKey, 0), k = (float)f.number(kCIInputContrastKey, 1);
    return mapColour(f, [&](float* c) {
        float l = luma(c);
        for (int i = 0; i < 3; ++i) {
            // The order matters: saturation around luma, then brightness, then contrast around
            // 0.5. A grey of 0.6 with brightness 0.1 and contrast 2 becomes (0.7 - 0.5) * 2 + 0.5
            // = 0.9.
            float v = l + (c[i] - l) * s;
            v += b;
            c[i] = (v - 0.5f) * k + 0.5f;
        }
    });
}

// Computes each output channel as the dot product of its row with the unpremultiplied input RGBA,
// plus a bias. It does not use mapColour because alpha can change too.
Img colorMatrix(const CIFilter& f)
{
    Img in = f.image(kCIInputImageKey);
    if (!in)
        return nullptr;
    const char* keys[5] = { "inputRVector", "inputGVector", "inputBVector", "inputAVector", "inputBiasVector" };
    float m[5][4];
    for (int r = 0; r < 5; ++r) {
        auto v = f.vector(keys[r]);
        // A missing vector becomes its identity row. For the bias row r is 4 and never equals c,
        // so it becomes all zeros.
        for (int c = 0; c < 4; ++c)
            m[r][c] = v ? (float)v->valueAtIndex(c) : (r == c ? 1.0f : 0.0f);
    }
    std::vector<float> out(in->pixels());
    // The result can only be marked opaque if alpha passes through untouched: alpha row 0, 0, 0, 1
    // and no alpha bias.
    bool opaque = in->isOpaque() && m[3][0] == 0 && m[3][1] == 0 && m[3][2] == 0 && m[3][3] == 1 && m[4][3] == 0;
    for (size_t i = 0; i < out.size(); i += 4) {
        float a = out[i + 3];
        // Transparent pixels enter as zeros instead of being skipped, because the bias can still
        // make them visible.
        float u[4] = { a > 0 ? out[i] / a : 0, a > 0 ? out[i + 1] / a : 0, a > 0 ? out[i + 2] / a : 0, a };
        float r[4];
        for (int k = 0; k < 4; ++k)
            r[k] = m[k][0] * u[0] + m[k][1] * u[1] + m[k][2] * u[2] + m[k][3] * u[3] + m[4][k];
        // Colour is premultiplied with the new alpha, so alpha has to be clamped first. The colour
        // channels themselves are not clamped.
        float na = std::clamp(r[3], 0.0f, 1.0f);
        out[i] = r[0] * na, out[i + 1] = r[1] * na, out[i + 2] = r[2] * na, out[i + 3] = na;
    }
    return CIImage::create(in->extent(), std::move(out), opaque);
}

Img exposure(const CIFilter& f)
{
    // One EV doubles the linear light: 1 gives a gain of 2, -1 gives 0.5 and the default 0.5 gives
    // about 1.41.
    float k = std::pow(2.0f, (float)f.number(kCIInputEVKey, 0.5));
    return mapColour(f, [&](float* c) {
        for (int i = 0; i < 3; ++i)
            c[i] *= k;
    });
}

// Correlated colour temperature (kelvin) and tint to CIE xy: the Kim et al. cubic fit of the
// Planckian locus; tint moves the point across the locus in the 1960 uv plane (1 = 0.0001 in uv
// towards green for negative, magenta for positive).
void whiteOf(double kelvin, double tint, double& x, double& y)
{
    // Temperatures outside the range of the fit are pulled to its ends. For 6500 the result is
    // about x 0.3135, y 0.3237.
    double T = std::clamp(kelvin, 1667.0, 25000.0);
    double t = 1e3 / T, t2 = t * t, t3 = t2 * t;
    x = T <= 4000 ? -0.2661239 * t3 - 0.2343589 * t2 + 0.8776956 * t + 0.179910 : -3.0258469 * t3 + 2.1070379 * t2 + 0.2226347 * t + 0.240390;
    double x2 = x * x, x3 = x2 * x;
    if (T <= 2222)
        y = -1.1063814 * x3 - 1.34811020 * x2 + 2.18555832 * x - 0.20219683;
    else if (T <= 4000)
        y = -0.9549476 * x3 - 1.37418593 * x2 + 2.09137015 * x - 0.16748867;
    else
        y = 3.0817580 * x3 - 5.87338670 * x2 + 3.75112997 * x - 0.37001483;
    // Converts xy to uv, shifts v only, and converts back. A tint of 10 lowers v by 0.001; with
    // zero tint the round trip is skipped.
    if (tint != 0) {
        double d = -2 * x + 12 * y + 3;
        double u = 4 * x / d, v = 6 * y / d;
        v -= tint * 1e-4;
        double dd = 2 * u - 8 * v + 4;
        x = 3 * u / dd;
        y = 2 * v / dd;
    }
}

// Builds one 3x3 matrix up front and applies it to each pixel. When neutral and target are the
// same white, the scale factors are all 1 and the matrix is the identity up to rounding of the
// constants.
Img temperatureAndTint(const CIFilter& f)
{
    auto n = f.vector("inputNeutral"), t = f.vector("inputTargetNeutral");
    double sx, sy, tx, ty;
    whiteOf(n ? n->X() : 6500, n ? n->Y() : 0, sx, sy);
    whiteOf(t ? t->X() : 6500, t ? t->Y() : 0, tx, ty);
    // Bradford adaptation from the neutral's white to the target's, in XYZ of linear sRGB.
    const double B[3][3] = { { 0.8951, 0.2664, -0.1614 }, { -0.7502, 1.7135, 0.0367 }, { 0.0389, -0.0685, 1.0296 } };
    const double Bi[3][3] = { { 0.9869929, -0.1470543, 0.1599627 }, { 0.4323053, 0.5183603, 0.0492912 }, { -0.0085287, 0.0400428, 0.9684867 } };
    const double M[3][3] = { { 0.4124564, 0.3575761, 0.1804375 }, { 0.2126729, 0.7151522, 0.0721750 }, { 0.0193339, 0.1191920, 0.9503041 } };
    const double Mi[3][3] = { { 3.2404542, -1.5371385, -0.4985314 }, { -0.9692660, 1.8760108, 0.0415560 }, { 0.0556434, -0.2040259, 1.0572252 } };
    auto lms = [&](double x, double y, double out[3]) {
        // Both whites are given luminance Y = 1, so only their chromaticity differs, not their
        // brightness.
        double X = x / y, Y = 1, Z = (1 - x - y) / y;
        for (int i = 0; i < 3; ++i)
            out[i] = B[i][0] * X + B[i][1] * Y + B[i][2] * Z;
    };
    double s[3], d[3];
    lms(sx, sy, s);
    lms(tx, ty, d);
    // The products below accumulate with +=, so the arrays must start at zero.
    double A[3][3] = {}, T1[3][3] = {}, R[3][3] = {};
    // A is Bi with each column scaled by the target-to-source ratio of that response. The full
    // chain is R = Mi * Bi * scale * B * M, read from right to left as applied to a pixel.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            A[i][j] = Bi[i][j] * (d[j] / s[j]);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                T1[i][j] += A[i][k] * B[k][j];
    double T2[3][3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                T2[i][j] += T1[i][k] * M[k][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                R[i][j] += Mi[i][k] * T2[k][j];
    return mapColour(f, [&](float* c) {
        // The channels are copied first because the loop overwrites c while later rows still need
        // the original values.
        float r = c[0], g = c[1], b = c[2];
        for (int i = 0; i < 3; ++i)
            c[i] = float(R[i][0] * r + R[i][1] * g + R[i][2] * b);
    });
}

// Raises saturation more for dull colours than for vivid ones. For (0.8, 0.6, 0.4) the saturation
// is 0.5, so an amount of 1 gives k = 1.5, while a colour with a zero channel and no negative one
// keeps k = 1.
Img vibrance(const CIFilter& f)
{
    float amount = (float)f.number("inputAmount", 0);
    return mapColour(f, [&](float* c) {
        float mx = std::max({ c[0], c[1], c[2] }), mn = std::min({ c[0], c[1], c[2] });
        // Guards the division for black, which then counts as unsaturated.
        float sat = mx > 0 ? (mx - mn) / mx : 0;
        float k = 1 + amount * (1 - sat);
        float l = luma(c);
        for (int i = 0; i < 3; ++i)
            c[i] = l + (c[i] - l) * k;
    });
}

Img whitePoint(const CIFilter& f)
{
    auto col = f.color(kCIInputColorKey);
    // Without a colour the factors are 1 and the image is unchanged.
    float w[3] = { col ? linearOf(col->red()) : 1, col ? linearOf(col->green()) : 1, col ? linearOf(col->blue()) : 1 };
    return mapColour(f, [&](float* c) {
        for (int i = 0; i < 3; ++i)
            c[i] *= w[i];
    });
}

// Tints the luma with the colour, then blends from the original (intensity 0) to the tinted grey
// (intensity 1).
Img monochrome(const CIFilter& f)
{
    auto col = f.color(kCIInputColorKey);
    float m[3] = { col ? linearOf(col->red()) : linearOf(0.6), col ? linearOf(col->green()) : linearOf(0.45), col ? linearOf(col->blue()) : linearOf(0.3) };
    float k = (float)f.number(kCIInputIntensityKey, 1);
    return mapColour(f, [&](float* c) {
        float l = luma(c);
        for (int i = 0; i < 3; ++i)
            c[i] = c[i] + (l * m[i] - c[i]) * k;
    });
}

Img sepia(const CIFilter& f)
{
    float k = (float)f.number(kCIInputIntensityKey, 1);
    return mapColour(f, [&](float* c) {
        float r = c[0], g = c[1], b = c[2];
        // All three sums are taken before c changes. The red weights add up to 1.351, so white
        // exceeds 1 here and is left unclamped.
        float s[3] = { 0.393f * r + 0.769f * g + 0.189f * b, 0.349f * r + 0.686f * g + 0.168f * b, 0.272f * r + 0.534f * g + 0.131f * b };
        for (int i = 0; i < 3; ++i)
            c[i] = c[i] + (s[i] - c[i]) * k;
    });
}

// Treats the stored values as sRGB-coded and decodes them once more, channel by channel.
Img toLinearCurve(const CIFilter& f)
{
    return mapColour(f, [&](float* c) {
        for (int i = 0; i < 3; ++i)
            c[i] = CISRGBToLinear(c[i]);
    });
}

Img highlightShadow(const CIFilter& f)
{
    float hi = (float)f.number("inputHighlightAmount", 1), sh = (float)f.number("inputShadowAmount", 0);
    return mapDisplayColour(f, [&](float* c) {
        float l = std::clamp(luma(c), 0.0f, 1.0f);
        // Shadows are weighted by (1 - l) squared and highlights by l squared, so each mostly
        // leaves the other end alone. Black with a shadow amount of 1 gets a gain of 1.1; white
        // with a highlight amount of 0 gets 0.5. The defaults 1 and 0 give a gain of 1.
        float gain = (1 + 0.1f * sh * (1 - l) * (1 - l)) * (1 - 0.5f * (1 - hi) * l * l);
        // One gain for all channels keeps their ratios in display values.
        for (int i = 0; i < 3; ++i)
            c[i] *= gain;
    });
}

// `d` is a fraction of the half diagonal. Nothing darkens up to half the radius, then the loss
// grows with the square of the excess: radius 1 and intensity 1 at a corner (d close to 1) give
// about 1 - 0.5 * 0.5 = 0.75.
float vignetteFactor(float d, float radius, float intensity)
{
    float e = std::max(0.0f, d - radius * 0.5f);
    return std::clamp(1 - intensity * e * e, 0.0f, 1.0f);
}

Img vignette(const CIFilter& f)
{
    Img in = f.image(kCIInputImageKey);
    if (!in)
        return nullptr;
    float radius = (float)f.number(kCIInputRadiusKey, 1), intensity = (float)f.number(kCIInputIntensityKey, 0);
    size_t w = in->width(), h = in->height();
    float cx = w / 2.0f, cy = h / 2.0f, half = std::sqrt(cx * cx + cy * cy);
    std::vector<float> out(in->pixels());
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            // Distances are measured from pixel centres, hence the added 0.5, so the falloff is
            // symmetric about the middle of the image.
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            float k = vignetteFactor(std::sqrt(dx * dx + dy * dy) / half, radius, intensity);
            float* p = &out[(y * w + x) * 4];
            // Scaling premultiplied colour darkens it directly; alpha stays as it was.
            p[0] *= k, p[1] *= k, p[2] *= k;
        }
    return CIImage::create(in->extent(), std::move(out), in->isOpaque());
}

float smoothstep(float a, float b, float x)
{
    // With no width between the edges this is a hard step, which avoids dividing by zero.
    // vignetteEffect gets here when its falloff is 0.
    if (b <= a)
        return x < a ? 0.0f : 1.0f;
    float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Unlike vignette, the centre and radius are in pixels of the image's coordinate space, not
// relative to its size.
Img vignetteEffect(const CIFilter& f)
{
    Img in = f.image(kCIInputImageKey);
    if (!in)
        return nullptr;
    auto c = f.vector(kCIInputCenterKey);
    float cx = c ? (float)c->X() : 150, cy = c ? (float)c->Y() : 150;
    float radius = (float)f.number(kCIInputRadiusKey, 150), intensity = (float)f.number(kCIInputIntensityKey, 1), falloff = (float)f.number("inputFalloff", 0.5);
    CGRect e = in->extent();
    size_t w = in->width(), h = in->height();
    std::vector<float> out(in->pixels());
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            // The centre is in the image's coordinates: y up from the bottom of the extent.
            float px = float(e.origin.x + x + 0.5), py = float(CGRectGetMaxY(e) - y - 0.5);
            float d = std::hypot(px - cx, py - cy);
            // With radius 150 and falloff 0.5, pixels within 75 are untouched. At 112.5 the step
            // is 0.5, and from 150 outwards the full intensity applies.
            float k = 1 - intensity * smoothstep(radius * (1 - falloff), radius, d);
            float* p = &out[(y * w + x) * 4];
            p[0] *= k, p[1] *= k, p[2] *= k;
        }
    return CIImage::create(in->extent(), std::move(out), in->isOpaque());
}

// Returns 2 * half + 1 weights reaching three sigmas each way; sigma 10 gives half 30 and 61
// weights. Sigma must be above zero, as it is divided by.
std::vector<float> gaussianKernel(float sigma, int& half)
{
    half = std::max(1, (int)std::ceil(3 * sigma));
    std::vector<float> k(size_t(2 * half + 1));
    float sum = 0;
    for (int i = -half; i <= half; ++i)
        sum += k[size_t(i + half)] = std::exp(-(i * i) / (2 * sigma * sigma));
    // Weights that add up to 1 keep flat areas at their original level.
    for (auto& v : k)
        v /= sum;
    return k;
}

// Separable Gaussian over a w x h plane of `ch` floats per pixel; outside counts as `edge` rule:
// clamp (true) or zero (false).
std::vector<float> blurPlane(const std::vector<float>& src, size_t w, size_t h, int ch, float sigma, bool clampEdges)
{
    // The horizontal pass fills tmp and the vertical pass reads it, so the first must finish
    // completely. Two passes cost 2 * (2 * half + 1) samples per value instead of the square of
    // that width.
    int half;
    auto k = gaussianKernel(sigma, half);
    std::vector<float> tmp(src.size()), out(src.size());
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x)
            for (int c = 0; c < ch; ++c) {
                float acc = 0;
                for (int i = -half; i <= half; ++i) {
                    long sx = (long)x + i;
                    if (sx < 0 || sx >= (long)w) {
                        // A skipped sample counts as zero and the remaining weights are not
                        // rescaled, so values fade towards the border.
                        if (!clampEdges)
                            continue;
                        sx = std::clamp(sx, 0L, (long)w - 1);
                    }
                    acc += src[(y * w + (size_t)sx) * ch + c] * k[size_t(i + half)];
                }
                tmp[(y * w + x) * ch + c] = acc;
            }
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x)
            for (int c = 0; c < ch; ++c) {
                float acc = 0;
                for (int i = -half; i <= half; ++i) {
                    long sy = (long)y + i;
                    if (sy < 0 || sy >= (long)h) {
                        if (!clampEdges)
                            continue;
                        sy = std::clamp(sy, 0L, (long)h - 1);
                    }
                    acc += tmp[((size_t)sy * w + x) * ch + c] * k[size_t(i + half)];
                }
                out[(y * w + x) * ch + c] = acc;
            }
    return out;
}

Img gaussianBlur(const CIFilter& f)
{
    Img in = f.image(kCIInputImageKey);
    if (!in)
        return nullptr;
    float sigma = (float)f.number(kCIInputRadiusKey, 10);
    // No blur returns the input image itself, not a copy, and keeps its extent.
    if (sigma <= 0)
        return in;
    // Must match the reach computed in gaussianKernel, or the padding would cut the blur off or
    // leave an empty rim. A 100 x 50 image with radius 10 grows to 160 x 110.
    int half = std::max(1, (int)std::ceil(3 * sigma));
    // The result reaches past the input by the kernel's reach; outside the input is transparent.
    size_t w = in->width() + 2 * half, h = in->height() + 2 * half;
    std::vector<float> padded(w * h * 4, 0);
    for (size_t y = 0; y < in->height(); ++y)
        std::copy_n(in->pixel(0, y), in->width() * 4, &padded[((y + half) * w + half) * 4]);
    // Blurring premultiplied values keeps the colour of transparent pixels from bleeding into
    // visible ones.
    auto out = blurPlane(padded, w, h, 4, sigma, false);
    // The negative inset grows the extent by the padding on each side, so the picture stays at the
    // same coordinates.
    return CIImage::create(CGRectInset(in->extent(), -half, -half), std::move(out));
}

// An unsharp mask on brightness only: the difference between luma and its blurred copy is added
// equally to red, green and blue, so the differences between channels do not change.
Img sharpenLuminance(const CIFilter& f)
{
    Img in = f.image(kCIInputImageKey);
    if (!in)
        return nullptr;
    float amount = (float)f.number(kCIInputSharpnessKey, 0.4), sigma = (float)f.number(kCIInputRadiusKey, 1.69);
    size_t w = in->width(), h = in->height();
    std::vector<float> L(w * h);
    for (size_t i = 0; i < w * h; ++i)
        L[i] = luma(&in->pixels()[i * 4]);
    // Edges are clamped so that the border is not sharpened against black. With sigma at or below
    // zero the blurred copy equals L and the image comes out unchanged.
    auto blurred = sigma > 0 ? blurPlane(L, w, h, 1, sigma, true) : L;
    std::vector<float> out(in->pixels());
    for (size_t i = 0; i < w * h; ++i) {
        float d = amount * (L[i] - blurred[i]);
        float a = out[i * 4 + 3];
        for (int c = 0; c < 3; ++c)
            out[i * 4 + c] += d * a;
    }
    return CIImage::create(in->extent(), std::move(out), in->isOpaque());
}

// The photo looks (display values 0...1). Documented in docs/ARCHITECTURE.md.
float rec601(const float* c) { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; }
// Blends v with the smooth step of v by strength k. The points 0, 0.5 and 1 stay put; 0.25 falls
// to about 0.156 at k = 1.
float sCurve(float v, float k) { return v + k * (v * v * (3 - 2 * v) - v); }

// Scales the distance from grey: s below 1 mutes colours, above 1 strengthens them and can push
// channels outside 0...1.
void saturate(float* c, float s)
{
    float l = rec601(c);
    for (int i = 0; i < 3; ++i)
        c[i] = l + (c[i] - l) * s;
}

Img photoMono(const CIFilter& f)
{
    return mapDisplayColour(f, [](float* c) { c[0] = c[1] = c[2] = rec601(c); });
}
// Mono with a half-strength S-curve for somewhat more contrast.
Img photoTonal(const CIFilter& f)
{
    return mapDisplayColour(f, [](float* c) { c[0] = c[1] = c[2] = sCurve(std::clamp(rec601(c), 0.0f, 1.0f), 0.5f); });
}
Img photoNoir(const CIFilter& f)
{
    return mapDisplayColour(f, [](float* c) {
        float v = sCurve(std::clamp(rec601(c), 0.0f, 1.0f), 1.0f);
        // Adds contrast on top of the full curve and shifts it slightly darker: 0.5 becomes 0.47,
        // and values of v below about 0.14 go to black.
        c[0] = c[1] = c[2] = std::clamp((v - 0.5f) * 1.3f + 0.47f, 0.0f, 1.0f);
    });
}
Img photoFade(const CIFilter& f)
{
    return mapDisplayColour(f, [](float* c) {
        saturate(c, 0.7f);
        // Compresses the range so that black rises to 0.10 and white drops to 0.88; the extra red
        // then makes it slightly warm.
        for (int i = 0; i < 3; ++i)
            c[i] = 0.10f + 0.78f * c[i];
        c[0] += 0.02f;
    });
}
Img photoChrome(const CIFilter& f)
{
    return mapDisplayColour(f, [](float* c) {
        saturate(c, 1.25f);
        // The boost above can leave 0...1, where the S-curve no longer behaves as a contrast
        // curve, so values are clamped first.
        for (int i = 0; i < 3; ++i)
            c[i] = sCurve(std::clamp(c[i], 0.0f, 1.0f), 0.3f);
    });
}
Img photoInstant(const CIFilter& f)
{
    return mapDisplayColour(f, [](float* c) {
        saturate(c, 0.85f);
        // White becomes (1.00, 0.94, 0.81), a warm tone, since blue is compressed the most.
        c[0] = 0.06f + 0.94f * c[0];
        c[1] = 0.04f + 0.90f * c[1];
        c[2] = 0.03f + 0.78f * c[2];
    });
}
Img photoTransfer(const CIFilter& f)
{
    return mapDisplayColour(f, [](float* c) {
        // The exponent lifts the red midtones: 0.5 becomes about 0.54 before scaling. Blue has the
        // highest floor and the lowest ceiling, giving bluish shadows and yellowish highlights.
        c[0] = 0.05f + 0.95f * std::pow(std::clamp(c[0], 0.0f, 1.0f), 0.9f);
        c[1] = 0.04f + 0.90f * c[1];
        c[2] = 0.08f + 0.72f * c[2];
    });
}
Img photoProcess(const CIFilter& f)
{
    return mapDisplayColour(f, [](float* c) {
        saturate(c, 0.9f);
        // Black becomes (0.02, 0.03, 0.10) and white (0.92, 0.98, 0.98), so the whole range leans
        // cool.
        c[0] = 0.02f + 0.90f * c[0];
        c[1] = 0.03f + 0.95f * c[1];
        c[2] = 0.10f + 0.88f * c[2];
    });
}

Img qrGenerator(const CIFilter& f)
{
    std::string message = f.text("inputMessage");
    std::string level = f.text("inputCorrectionLevel");
    // Any level other than L, Q or H is treated as M, including a missing one.
    QRCodeLevel l = level == "L" ? QRCodeLevel::L : level == "Q" ? QRCodeLevel::Q : level == "H" ? QRCodeLevel::H : QRCodeLevel::M;
    auto code = QRCodeEncode(message, l);
    // A failed encoding makes outputImage return null, so callers have to check.
    if (!code)
        return nullptr;
    // One pixel per module, dark modules black, light ones white, no quiet zone.
    size_t w = (size_t)code->width;
    std::vector<float> px(w * w * 4);
    for (size_t y = 0; y < w; ++y)
        for (size_t x = 0; x < w; ++x) {
            float v = code->dark((int)x, (int)y) ? 0.0f : 1.0f;
            float* p = &px[(y * w + x) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 1;
        }
    return CIImage::create(CGRectMake(0, 0, (CGFloat)w, (CGFloat)w), std::move(px), true);
}

// One registered filter: the defaults seed each new instance, and the kernel is what outputImage
// calls.
struct Entry {
    const char* name;
    std::map<std::string, CIValue> defaults;
    CIFilter::Kernel kernel;
};

const std::vector<Entry>& registry()
{
    // Built on first use and kept for the life of the program. Numbers must be stored as doubles,
    // since number() reads no other type. Copying the defaults copies shared pointers, so filters
    // of one kind share the same default vector and colour objects. An added filter needs only an
    // entry here.
    static const std::vector<Entry> r = {
        { "CIColorControls", { { "inputSaturation", 1.0 }, { "inputBrightness", 0.0 }, { "inputContrast", 1.0 } }, colorControls },
        { "CIColorMatrix", { { "inputRVector", CIVector::vectorWithX(1, 0, 0, 0) }, { "inputGVector", CIVector::vectorWithX(0, 1, 0, 0) }, { "inputBVector", CIVector::vectorWithX(0, 0, 1, 0) }, { "inputAVector", CIVector::vectorWithX(0, 0, 0, 1) }, { "inputBiasVector", CIVector::vectorWithX(0, 0, 0, 0) } }, colorMatrix },
        { "CIExposureAdjust", { { "inputEV", 0.5 } }, exposure },
        { "CITemperatureAndTint", { { "inputNeutral", CIVector::vectorWithX(6500, 0) }, { "inputTargetNeutral", CIVector::vectorWithX(6500, 0) } }, temperatureAndTint },
        { "CIVibrance", { { "inputAmount", 0.0 } }, vibrance },
        { "CIWhitePointAdjust", { { "inputColor", CIColor::colorWithRed(1, 1, 1, 1) } }, whitePoint },
        { "CISharpenLuminance", { { "inputSharpness", 0.4 }, { "inputRadius", 1.69 } }, sharpenLuminance },
        { "CIColorMonochrome", { { "inputColor", CIColor::colorWithRed(0.6, 0.45, 0.3, 1) }, { "inputIntensity", 1.0 } }, monochrome },
        { "CIVignette", { { "inputRadius", 1.0 }, { "inputIntensity", 0.0 } }, vignette },
        { "CIVignetteEffect", { { "inputCenter", CIVector::vectorWithX(150, 150) }, { "inputRadius", 150.0 }, { "inputIntensity", 1.0 }, { "inputFalloff", 0.5 } }, vignetteEffect },
        { "CISepiaTone", { { "inputIntensity", 1.0 } }, sepia },
        { "CIGaussianBlur", { { "inputRadius", 10.0 } }, gaussianBlur },
        { "CISRGBToneCurveToLinear", {}, toLinearCurve },
        { "CIHighlightShadowAdjust", { { "inputHighlightAmount", 1.0 }, { "inputShadowAmount", 0.0 }, { "inputRadius", 0.0 } }, highlightShadow },
        { "CIPhotoEffectMono", {}, photoMono },
        { "CIPhotoEffectTonal", {}, photoTonal },
        { "CIPhotoEffectNoir", {}, photoNoir },
        { "CIPhotoEffectFade", {}, photoFade },
        { "CIPhotoEffectChrome", {}, photoChrome },
        { "CIPhotoEffectInstant", {}, photoInstant },
        { "CIPhotoEffectTransfer", {}, photoTransfer },
        { "CIPhotoEffectProcess", {}, photoProcess },
        { "CIQRCodeGenerator", { { "inputMessage", std::string() }, { "inputCorrectionLevel", std::string("M") } }, qrGenerator },
    };
    return r;
}

} // namespace

// m_values is copied from the member because the parameter has already been moved from. This needs
// m_defaults to be declared before m_values in the class, as members are initialised in
// declaration order.
CIFilter::CIFilter(std::string name, std::map<std::string, CIValue> defaults, Kernel kernel)
    : m_name(std::move(name))
    , m_defaults(std::move(defaults))
    , m_values(m_defaults)
    , m_kernel(kernel)
{
}

// Names must match exactly, including case; an unknown one gives null.
std::shared_ptr<CIFilter> CIFilter::filterWithName(const std::string& name)
{
    for (const auto& e : registry())
        if (name == e.name)
            return makeObject<CIFilter>(name, e.defaults, e.kernel);
    return nullptr;
}

std::vector<std::string> CIFilter::filterNames()
{
    std::vector<std::string> names;
    for (const auto& e : registry())
        names.push_back(e.name);
    return names;
}

// Restores the inputs to their defaults but keeps a set input image. Other keys that have no
// default are dropped.
void CIFilter::setDefaults()
{
    auto image = m_values.find(kCIInputImageKey);
    CIValue keep = image != m_values.end() ? image->second : CIValue {};
    m_values = m_defaults;
    // An empty value is not written back, so a filter without an image does not gain an image key.
    if (!std::holds_alternative<std::monostate>(keep))
        m_values[kCIInputImageKey] = keep;
}

// Neither the key nor the type is checked. A value of the wrong type is stored, and the kernel
// then uses its fallback.
void CIFilter::setValue(const CIValue& value, const std::string& key) { m_values[key] = value; }

CIValue CIFilter::valueForKey(const std::string& key) const
{
    auto it = m_values.find(key);
    return it == m_values.end() ? CIValue {} : it->second;
}

std::vector<std::string> CIFilter::inputKeys() const
{
    std::vector<std::string> keys;
    // The QR generator makes its picture from text and takes no input image.
    if (m_name != "CIQRCodeGenerator")
        keys.push_back(kCIInputImageKey);
    // The defaults are a sorted map, so these keys come in alphabetical order after the image.
    for (const auto& [k, v] : m_defaults)
        keys.push_back(k);
    return keys;
}

// Returns the fallback both for a missing key and for a value that is not a double.
double CIFilter::number(const std::string& key, double fallback) const
{
    auto it = m_values.find(key);
    if (it == m_values.end())
        return fallback;
    if (auto* d = std::get_if<double>(&it->second))
        return *d;
    return fallback;
}

std::shared_ptr<CIVector> CIFilter::vector(const std::string& key) const
{
    auto it = m_values.find(key);
    if (it == m_values.end())
        return nullptr;
    if (auto* v = std::get_if<std::shared_ptr<CIVector>>(&it->second))
        return *v;
    return nullptr;
}

std::shared_ptr<CIColor> CIFilter::color(const std::string& key) const
{
    auto it = m_values.find(key);
    if (it == m_values.end())
        return nullptr;
    if (auto* v = std::get_if<std::shared_ptr<CIColor>>(&it->second))
        return *v;
    return nullptr;
}

// Null means a missing key, a value of another type or a stored null pointer; the kernels that
// take an image check for it and return null in turn, so a failure passes down a chain of filters.
std::shared_ptr<CIImage> CIFilter::image(const std::string& key) const
{
    auto it = m_values.find(key);
    if (it == m_values.end())
        return nullptr;
    if (auto* v = std::get_if<std::shared_ptr<CIImage>>(&it->second))
        return *v;
    return nullptr;
}

std::string CIFilter::text(const std::string& key) const
{
    auto it = m_values.find(key);
    if (it == m_values.end())
        return {};
    if (auto* v = std::get_if<std::string>(&it->second))
        return *v;
    return {};
}

// Nothing is cached: each call runs the kernel again with the current inputs, so keep the result
// if it is needed more than once.
std::shared_ptr<CIImage> CIFilter::outputImage() const { return m_kernel ? m_kernel(*this) : nullptr; }
