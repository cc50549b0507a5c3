/*
 * Turns bitmaps into premultiplied linear-light float images and builds the colour and vector
 * values used alongside them. A bitmap is decoded pixel by pixel, through a shared table when
 * opaque and through the transfer function when partly transparent. The result then passes through
 * create, which rounds the extent and refuses an empty one before the constructor sizes the pixel
 * store.
 */
#include <CoreImage/CIImage.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {
// Built once, on first use: entry i is the linear value of 8-bit level i, which spares opaque
// pixels a pow per channel.
const std::array<float, 256>& decodeTable()
{
    static const std::array<float, 256> t = [] {
        std::array<float, 256> a {};
        for (int i = 0; i < 256; ++i)
            a[i] = CISRGBToLinear(i / 255.0f);
        return a;
    }();
    return t;
}
}

float CISRGBToLinear(float v)
{
    float s = std::fabs(v);
    float l = s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
    return v < 0 ? -l : l;
}

float CILinearToSRGB(float v)
{
    float s = std::fabs(v);
    float e = s <= 0.0031308f ? s * 12.92f : 1.055f * std::pow(s, 1 / 2.4f) - 0.055f;
    return v < 0 ? -e : e;
}

CIImage::CIImage(CGRect extent, std::vector<float> pixels, bool opaque)
    : m_extent(extent)
    , m_w((size_t)extent.size.width)
    , m_h((size_t)extent.size.height)
    , m_pixels(std::move(pixels))
    , m_opaque(opaque)
{
    // Short input is padded with transparent black and long input is cut, so pixel() stays inside
    // the store for coordinates within the extent.
    m_pixels.resize(m_w * m_h * 4, 0.0f);
}

std::shared_ptr<CIImage> CIImage::create(CGRect extent, std::vector<float> pixels, bool opaque)
{
    // Rounds outward to whole pixels: a width of 10.5 from x = 0 becomes 11, and the pixels are
    // laid out for that rounded size.
    extent = CGRectIntegral(extent);
    if (CGRectIsNull(extent) || extent.size.width < 1 || extent.size.height < 1)
        return nullptr;
    return makeObject<CIImage>(extent, std::move(pixels), opaque);
}

std::shared_ptr<CIImage> CIImage::imageWithCGImage(const CGImageRef& image)
{
    if (!image)
        return nullptr;
    size_t w = image->width(), h = image->height();
    const auto& lut = decodeTable();
    std::vector<float> px(w * h * 4);
    for (size_t y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(image->data() + y * image->bytesPerRow());
        for (size_t x = 0; x < w; ++x) {
            uint32_t p = row[x];
            uint32_t a = image->isOpaque() ? 255 : p >> 24;
            float* o = &px[(y * w + x) * 4];
            if (a == 0) {
                o[0] = o[1] = o[2] = o[3] = 0;
                continue;
            }
            float af = a / 255.0f;
            // With a = 128 and c = 64 the straight value is 0.5, linear 0.214, stored as about
            // 0.107. The min holds a channel larger than its alpha at 1.
            auto lin = [&](uint32_t c) {
                if (a == 255)
                    return lut[c];
                // Unpremultiply, linearise, premultiply again.
                return CISRGBToLinear(std::min(1.0f, c / 255.0f / af)) * af;
            };
            o[0] = lin((p >> 16) & 0xFF);
            o[1] = lin((p >> 8) & 0xFF);
            o[2] = lin(p & 0xFF);
            o[3] = af;
        }
    }
    return create(CGRectMake(0, 0, (CGFloat)w, (CGFloat)h), std::move(px), image->isOpaque());
}

std::shared_ptr<CIColor> CIColor::colorWithRed(double r, double g, double b, double a) { return makeObject<CIColor>(r, g, b, a); }
std::shared_ptr<CIColor> CIColor::colorWithCGColor(const CGColorRef& c)
{
    if (!c)
        return nullptr;
    return makeObject<CIColor>(c->red(), c->green(), c->blue(), c->alpha());
}

std::shared_ptr<CIVector> CIVector::vectorWithX(double x) { return makeObject<CIVector>(std::vector<double> { x }); }
std::shared_ptr<CIVector> CIVector::vectorWithX(double x, double y) { return makeObject<CIVector>(std::vector<double> { x, y }); }
std::shared_ptr<CIVector> CIVector::vectorWithX(double x, double y, double z, double w) { return makeObject<CIVector>(std::vector<double> { x, y, z, w }); }
std::shared_ptr<CIVector> CIVector::vectorWithValues(const std::vector<double>& v) { return makeObject<CIVector>(v); }
