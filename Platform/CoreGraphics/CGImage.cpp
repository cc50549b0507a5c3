/*
 * Keeps images as tightly packed rows of 32-bit premultiplied pixels in cairo's native layout, and
 * derives new images from them by drawing, cropping, copying or averaging. New pixel memory comes
 * from CGImage::create, which refuses empty and oversized images, so callers must expect nullptr.
 * Opaque images hold 255 in the alpha byte, which is restored after outside pixels or cairo have
 * written to it. The cairo surface is made on first use and shares the image's memory.
 */
#include <CoreGraphics/CGCairo.h>
#include <CoreGraphics/CGImage.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr size_t kMaxSide = 1 << 15;
}

CGImage::CGImage(size_t w, size_t h, bool opaque)
    : m_width(w)
    , m_height(h)
    , m_bytesPerRow(w * 4)
    , m_opaque(opaque)
    , m_pixels(w * h * 4, 0)
{
    // The buffer starts zeroed, which is transparent; setting alpha makes an opaque image start
    // black.
    if (opaque)
        CGSetOpaqueAlpha(m_pixels.data(), w, h, m_bytesPerRow);
}

CGImage::~CGImage()
{
    // The surface only points into m_pixels, so it is released here, before the members are
    // destroyed.
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

std::shared_ptr<CGImage> CGImage::create(size_t width, size_t height, bool opaque)
{
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        return nullptr;
    return makeObject<CGImage>(width, height, opaque);
}

// Pixels are copied as they are, so they must already be in the native layout. Null data gives a
// blank image.
std::shared_ptr<CGImage> CGImage::createWithNativePixels(size_t width, size_t height, const uint8_t* data, size_t bytesPerRow, bool opaque)
{
    auto img = create(width, height, opaque);
    if (!img || !data)
        return img;
    // Copied row by row because the source stride may be larger than width * 4, as when cropping
    // from a wider image.
    for (size_t y = 0; y < height; ++y)
        std::memcpy(img->mutableData() + y * img->m_bytesPerRow, data + y * bytesPerRow, width * 4);
    // The copy has overwritten the alpha bytes set by the constructor.
    if (opaque)
        CGSetOpaqueAlpha(img->mutableData(), width, height, img->m_bytesPerRow);
    return img;
}

void CGSetOpaqueAlpha(uint8_t* pixels, size_t width, size_t height, size_t bytesPerRow)
{
    for (size_t y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(pixels + y * bytesPerRow);
        for (size_t x = 0; x < width; ++x)
            row[x] |= 0xFF000000u;
    }
}

CGImageRef CGImageCreateByDrawing(size_t width, size_t height, bool opaque, const std::function<void(cairo_t*)>& draw)
{
    auto out = CGImage::create(width, height, opaque);
    if (!out)
        return nullptr;
    // The surface draws straight into the new image's memory, so the image must outlive it and
    // nothing is copied afterwards.
    cairo_surface_t* s = cairo_image_surface_create_for_data(out->mutableData(), opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
        (int)width, (int)height, (int)out->bytesPerRow());
    cairo_t* cr = cairo_create(s);
    draw(cr);
    cairo_destroy(cr);
    // The flush completes pending drawing before the pixels are touched directly.
    cairo_surface_flush(s);
    cairo_surface_destroy(s);
    // RGB24 leaves the top byte undefined, so drawing may have changed the alpha.
    if (opaque)
        CGSetOpaqueAlpha(out->mutableData(), width, height, out->bytesPerRow());
    return out;
}

// The caller borrows the surface; the image keeps its reference until it is destroyed.
cairo_surface_t* CGImage::surface() const
{
    if (!m_surface)
        m_surface = cairo_image_surface_create_for_data(const_cast<uint8_t*>(m_pixels.data()), m_opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
            (int)m_width, (int)m_height, (int)m_bytesPerRow);
    return m_surface;
}

// Returns colours with the alpha divided out, as ARGB from the top byte down. Coordinates outside
// the image read as 0.
uint32_t CGImage::pixelAt(size_t x, size_t y) const
{
    if (x >= m_width || y >= m_height)
        return 0;
    uint32_t p = reinterpret_cast<const uint32_t*>(m_pixels.data() + y * m_bytesPerRow)[x];
    uint32_t a = m_opaque ? 255 : p >> 24;
    if (a == 0)
        return 0;
    // Adding a / 2 rounds to nearest: 64 at alpha 128 gives (16320 + 64) / 128 = 128. The cap
    // covers colours larger than their alpha.
    auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    uint32_t r = un((p >> 16) & 0xFF), g = un((p >> 8) & 0xFF), b = un(p & 0xFF);
    return a << 24 | r << 16 | g << 8 | b;
}

size_t CGImageGetWidth(const CGImageRef& i) { return i ? i->width() : 0; }
size_t CGImageGetHeight(const CGImageRef& i) { return i ? i->height() : 0; }
size_t CGImageGetBitsPerComponent(const CGImageRef& i) { return i ? 8 : 0; }
size_t CGImageGetBitsPerPixel(const CGImageRef& i) { return i ? 32 : 0; }
size_t CGImageGetBytesPerRow(const CGImageRef& i) { return i ? i->bytesPerRow() : 0; }
CGImageAlphaInfo CGImageGetAlphaInfo(const CGImageRef& i)
{
    if (!i)
        return kCGImageAlphaNone;
    return i->isOpaque() ? kCGImageAlphaNoneSkipFirst : kCGImageAlphaPremultipliedFirst;
}
CGBitmapInfo CGImageGetBitmapInfo(const CGImageRef& i) { return i ? (CGImageGetAlphaInfo(i) | kCGBitmapByteOrder32Little) : 0; }
CGColorSpaceRef CGImageGetColorSpace(const CGImageRef& i) { return i ? CGColorSpaceCreateDeviceRGB() : nullptr; }

CGImageRef CGImageCreateWithImageInRect(const CGImageRef& image, CGRect rect)
{
    if (!image || CGRectIsNull(rect))
        return nullptr;
    // Grows to whole pixels first, so a partly covered pixel is included: x 0.5 with width 1 takes
    // two columns.
    rect = CGRectIntegral(CGRectStandardize(rect));
    CGRect bounds = CGRectMake(0, 0, (CGFloat)image->width(), (CGFloat)image->height());
    CGRect r = CGRectIntersection(rect, bounds);
    if (CGRectIsNull(r) || r.size.width < 1 || r.size.height < 1)
        return nullptr;
    // The intersection with the bounds makes these values non-negative, so the casts cannot wrap.
    size_t x0 = (size_t)r.origin.x, y0 = (size_t)r.origin.y, w = (size_t)r.size.width, h = (size_t)r.size.height;
    return CGImage::createWithNativePixels(w, h, image->data() + y0 * image->bytesPerRow() + x0 * 4, image->bytesPerRow(), image->isOpaque());
}

CGImageRef CGImageCreateCopy(const CGImageRef& image)
{
    if (!image)
        return nullptr;
    return CGImage::createWithNativePixels(image->width(), image->height(), image->data(), image->bytesPerRow(), image->isOpaque());
}

// A factor of 0 or 1, or a failed allocation of the result by create, hands back the same image
// object, not a copy.
CGImageRef CGImageCreateReducedByFactor(const CGImageRef& image, size_t k)
{
    if (!image || k <= 1)
        return image;
    size_t W = image->width(), H = image->height();
    // Rounded up so leftover pixels get a block of their own: width 5 by factor 2 gives 3 columns,
    // the last averaging one source column.
    size_t w = (W + k - 1) / k, h = (H + k - 1) / k;
    auto out = CGImage::create(w, h, image->isOpaque());
    if (!out)
        return image;
    std::vector<uint32_t> acc(w * 4);
    std::vector<uint32_t> count(w);
    for (size_t oy = 0; oy < h; ++oy) {
        std::fill(acc.begin(), acc.end(), 0);
        size_t y0 = oy * k, y1 = std::min(H, y0 + k);
        for (size_t y = y0; y < y1; ++y) {
            const uint8_t* row = image->data() + y * image->bytesPerRow();
            for (size_t ox = 0, x = 0; ox < w; ++ox) {
                uint32_t a0 = 0, a1 = 0, a2 = 0, a3 = 0;
                // x runs on from block to block across the row; only end is recomputed.
                for (size_t end = std::min(W, x + k); x < end; ++x)
                    a0 += row[x * 4], a1 += row[x * 4 + 1], a2 += row[x * 4 + 2], a3 += row[x * 4 + 3];
                uint32_t* a = &acc[ox * 4];
                a[0] += a0, a[1] += a1, a[2] += a2, a[3] += a3;
            }
        }
        uint8_t* d = out->mutableData() + oy * out->bytesPerRow();
        for (size_t ox = 0; ox < w; ++ox) {
            // The number of source pixels really in this block, smaller at the right and bottom
            // edges. Dividing by k * k would darken those edges.
            uint32_t n = uint32_t((std::min(W, (ox + 1) * k) - ox * k) * (y1 - y0));
            // Averaging premultiplied values weights colour by alpha, and an alpha of 255
            // throughout stays 255, so opaque images need no repair.
            for (int c = 0; c < 4; ++c)
                d[ox * 4 + c] = uint8_t((acc[ox * 4 + c] + n / 2) / n);
        }
    }
    return out;
}

size_t CGImageReductionFactor(const CGImageRef& image, double pw, double ph)
{
    // Written as negated comparisons so that NaN sizes are rejected too.
    if (!image || !(pw > 0) || !(ph > 0))
        return 1;
    // The smaller ratio keeps both sides at least as large as the target: 100 x 100 for 30 x 40
    // gives 2.5, cut to 2, so a 50 x 50 image remains to be scaled.
    double k = std::min(image->width() / pw, image->height() / ph);
    return k >= 2 && std::isfinite(k) ? (size_t)k : 1;
}
