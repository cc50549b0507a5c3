/*
 * Turns a rectangle of a linear float image into an 8-bit sRGB bitmap with premultiplied alpha.
 * createCGImage clips the rectangle to the image's extent, converts it to top-down rows, then
 * unpremultiplies, encodes and premultiplies each pixel again. Encoding goes through encode(),
 * whose table is built on its first call and then shared by all contexts.
 */
#include <CoreImage/CIContext.h>

#include <algorithm>
#include <array>
#include <cmath>

const std::string kCIContextUseSoftwareRenderer = "kCIContextUseSoftwareRenderer";

namespace {
// Linear 0...1 to 8-bit sRGB through a fine table (4096 steps), rounded.
uint8_t encode(float v)
{
    static const std::array<uint8_t, 4097> t = [] {
        std::array<uint8_t, 4097> a {};
        for (int i = 0; i <= 4096; ++i)
            a[i] = (uint8_t)std::lround(std::clamp(CILinearToSRGB(i / 4096.0f), 0.0f, 1.0f) * 255);
        return a;
    }();
    // The negated test also sends NaN to 0.
    if (!(v > 0))
        return 0;
    if (v >= 1)
        return 255;
    // Interpolating between table steps keeps dark values exact enough.
    float f = v * 4096;
    int i = (int)f;
    // Below 64 steps (v under 1/64) the curve is at its steepest, so the value is computed
    // directly.
    if (i < 64)
        return (uint8_t)std::lround(std::clamp(CILinearToSRGB(v), 0.0f, 1.0f) * 255);
    return t[i + (f - i >= 0.5f ? 1 : 0)];
}
}

std::shared_ptr<CIContext> CIContext::contextWithOptions(const std::map<std::string, bool>& options)
{
    auto c = makeObject<CIContext>();
    c->m_options = options;
    return c;
}

CGImageRef CIContext::createCGImage(const std::shared_ptr<CIImage>& image, CGRect fromRect) const
{
    if (!image || CGRectIsNull(fromRect))
        return nullptr;
    CGRect e = image->extent();
    CGRect r = CGRectIntersection(CGRectIntegral(CGRectStandardize(fromRect)), e);
    if (CGRectIsNull(r) || r.size.width < 1 || r.size.height < 1)
        return nullptr;
    // r lies within the extent, so the offsets cannot go negative. For an extent spanning y 0 to
    // 100, a rectangle spanning 10 to 30 starts at row 70.
    size_t w = (size_t)r.size.width, h = (size_t)r.size.height;
    // Rows are counted from the top of the extent; the rectangle is given from the bottom.
    size_t x0 = size_t(r.origin.x - e.origin.x), y0 = size_t(CGRectGetMaxY(e) - CGRectGetMaxY(r));
    bool opaque = image->isOpaque();
    auto out = CGImage::create(w, h, opaque);
    if (!out)
        return nullptr;
    bool allOpaque = true;
    for (size_t y = 0; y < h; ++y) {
        uint32_t* d = reinterpret_cast<uint32_t*>(out->mutableData() + y * out->bytesPerRow());
        for (size_t x = 0; x < w; ++x) {
            const float* p = image->pixel(x0 + x, y0 + y);
            float a = opaque ? 1.0f : std::clamp(p[3], 0.0f, 1.0f);
            if (a <= 0) {
                d[x] = 0;
                allOpaque = false;
                continue;
            }
            uint32_t A = opaque ? 255 : (uint32_t)std::lround(a * 255);
            if (A < 255)
                allOpaque = false;
            auto ch = [&](float c) {
                // The sRGB curve is not linear, so alpha is divided out before encoding and
                // multiplied back after; v 200 with A 128 gives 100.
                uint32_t v = encode(std::clamp(c / a, 0.0f, 1.0f));
                return (v * A + 127) / 255;
            };
            d[x] = A << 24 | ch(p[0]) << 16 | ch(p[1]) << 8 | ch(p[2]);
        }
    }
    // allOpaque survives only when each alpha rounded to 255.
    if (!opaque && allOpaque)
        return CGImage::createWithNativePixels(w, h, out->data(), out->bytesPerRow(), true);
    return out;
}
