#include <CoreGraphics/CGBlur.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace CGBlur {
namespace {

// Odd widths of three boxes whose combined variance ((w² - 1) / 12 each) comes closest to sigma²:
// m boxes of width wl and the rest of wl + 2.
void boxWidths(double sigma, int widths[3])
{
    const int n = 3;
    double s2 = sigma * sigma;
    int wl = int(std::floor(std::sqrt(12 * s2 / n + 1)));
    if (wl % 2 == 0)
        --wl;
    wl = std::max(1, wl);
    double m = (12 * s2 - n * wl * wl - 4 * n * wl - 3 * n) / (-4.0 * wl - 4);
    int small = std::clamp(int(std::lround(m)), 0, n);
    for (int i = 0; i < n; ++i)
        widths[i] = i < small ? wl : wl + 2;
}

double clampSigma(double sigma) { return std::isfinite(sigma) ? std::min(sigma, kMaxSigma) : 0; }

// One box of radius r down every column at once (row by row, so the inner loops run along memory).
void boxColumns(const uint16_t* s, uint16_t* d, int w, int h, int r, std::vector<uint32_t>& sum)
{
    const float inv = 1.0f / float(2 * r + 1);
    std::fill(sum.begin(), sum.end(), 0u);
    uint32_t* acc = sum.data();
    for (int y = 0; y <= std::min(r, h - 1); ++y) {
        const uint16_t* row = s + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x)
            acc[x] += row[x];
    }
    for (int y = 0; y < h; ++y) {
        uint16_t* out = d + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x)
            out[x] = uint16_t(float(acc[x]) * inv + 0.5f);
        int add = y + r + 1, sub = y - r;
        if (add < h) {
            const uint16_t* row = s + size_t(add) * size_t(w);
            for (int x = 0; x < w; ++x)
                acc[x] += row[x];
        }
        if (sub >= 0) {
            const uint16_t* row = s + size_t(sub) * size_t(w);
            for (int x = 0; x < w; ++x)
                acc[x] -= row[x];
        }
    }
}

// Visits every (x, y) of a w x h raster in tiles, so that a transposing copy stays in the cache on
// both sides.
template<typename F>
void transposed(size_t w, size_t h, F&& f)
{
    constexpr size_t kTile = 32;
    for (size_t y0 = 0; y0 < h; y0 += kTile)
        for (size_t x0 = 0; x0 < w; x0 += kTile) {
            size_t y1 = std::min(h, y0 + kTile), x1 = std::min(w, x0 + kTile);
            for (size_t y = y0; y < y1; ++y)
                for (size_t x = x0; x < x1; ++x)
                    f(x, y);
        }
}

} // namespace

int blurReach(double sigma)
{
    sigma = clampSigma(sigma);
    if (!(sigma > 0))
        return 0;
    int widths[3];
    boxWidths(sigma, widths);
    return (widths[0] - 1) / 2 + (widths[1] - 1) / 2 + (widths[2] - 1) / 2;
}

void blurCoverage(uint8_t* data, int width, int height, size_t stride, double sigma)
{
    sigma = clampSigma(sigma);
    if (!data || width <= 0 || height <= 0 || !(sigma > 0))
        return;
    int widths[3];
    boxWidths(sigma, widths);
    if (widths[0] == 1 && widths[1] == 1 && widths[2] == 1)
        return;
    const size_t w = size_t(width), h = size_t(height);
    // Coverage in 8.8 fixed point, so the six passes round at 1/256 of a level, not at a level.
    // Both directions run as passes down columns (whose inner loops run along memory and
    // vectorise): first over the transposed raster (blurring along x), then over the raster itself.
    std::vector<uint16_t> a(w * h), b(w * h);
    transposed(w, h, [&](size_t x, size_t y) { a[x * h + y] = uint16_t(data[y * stride + x] << 8); });
    std::vector<uint32_t> sums(std::max(w, h));
    auto passes = [&](uint16_t*& src, uint16_t*& dst, int cols, int rows) {
        for (int k = 0; k < 3; ++k) {
            int r = (widths[k] - 1) / 2;
            if (r == 0)
                continue;
            boxColumns(src, dst, cols, rows, r, sums);
            std::swap(src, dst);
        }
    };
    uint16_t* src = a.data();
    uint16_t* dst = b.data();
    passes(src, dst, height, width);
    transposed(w, h, [&](size_t x, size_t y) { dst[y * w + x] = src[x * h + y]; });
    std::swap(src, dst);
    passes(src, dst, width, height);
    for (size_t y = 0; y < h; ++y) {
        const uint16_t* row = src + y * w;
        uint8_t* out = data + y * stride;
        for (size_t x = 0; x < w; ++x)
            out[x] = uint8_t((row[x] + 128u) >> 8);
    }
}

void blurAlpha(cairo_surface_t* surface, double sigma)
{
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_A8)
        return;
    if (blurReach(sigma) == 0)
        return;
    cairo_surface_flush(surface);
    blurCoverage(cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface),
        size_t(cairo_image_surface_get_stride(surface)), sigma);
    cairo_surface_mark_dirty(surface);
}

} // namespace CGBlur
