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

// The three boxes along x, then along y, over the whole raster.
void blurWhole(uint8_t* data, int width, int height, size_t stride, const int widths[3])
{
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

// A rectangle of the raster whose pixels all hold one value (x1 <= x0 when none was found): grown
// from the middle pixel along its row and column, then cut to the rows that hold it all along.
struct Core {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

Core uniformCore(const uint8_t* data, int width, int height, size_t stride)
{
    Core c;
    const int mx = width / 2, my = height / 2;
    const uint8_t v = data[size_t(my) * stride + size_t(mx)];
    const uint8_t* mid = data + size_t(my) * stride;
    c.x0 = mx, c.x1 = mx + 1;
    while (c.x0 > 0 && mid[c.x0 - 1] == v)
        --c.x0;
    while (c.x1 < width && mid[c.x1] == v)
        ++c.x1;
    auto rowHolds = [&](int y) {
        const uint8_t* row = data + size_t(y) * stride;
        for (int x = c.x0; x < c.x1; ++x)
            if (row[x] != v)
                return false;
        return true;
    };
    c.y0 = my, c.y1 = my + 1;
    while (c.y0 > 0 && rowHolds(c.y0 - 1))
        --c.y0;
    while (c.y1 < height && rowHolds(c.y1))
        ++c.y1;
    return c;
}

// Blurs the part [ix0, ix1) x [iy0, iy1) of `source` on its own and writes its results inside
// [ox0, ox1) x [oy0, oy1) to `data`. The results are the whole raster's wherever the reach of a
// result stays inside the part or meets the raster's own edge there.
void blurPart(const std::vector<uint8_t>& source, int width, uint8_t* data, size_t stride, const int widths[3], int ix0, int iy0, int ix1,
    int iy1, int ox0, int oy0, int ox1, int oy1)
{
    if (ix1 <= ix0 || iy1 <= iy0 || ox1 <= ox0 || oy1 <= oy0)
        return;
    const int pw = ix1 - ix0, ph = iy1 - iy0;
    std::vector<uint8_t> part(size_t(pw) * size_t(ph));
    for (int y = 0; y < ph; ++y)
        std::memcpy(part.data() + size_t(y) * size_t(pw), source.data() + size_t(iy0 + y) * size_t(width) + size_t(ix0), size_t(pw));
    blurWhole(part.data(), pw, ph, size_t(pw), widths);
    for (int y = oy0; y < oy1; ++y)
        std::memcpy(data + size_t(y) * stride + size_t(ox0), part.data() + size_t(y - iy0) * size_t(pw) + size_t(ox0 - ix0), size_t(ox1 - ox0));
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
    const int R = (widths[0] - 1) / 2 + (widths[1] - 1) / 2 + (widths[2] - 1) / 2;
    // A shadow is mostly the inside of an opaque shape: every value whose reach holds one value
    // blurs to that value (the sums are exact), so only the rim around such a core is blurred, in
    // four bands, each with the reach of its results.
    const Core c = uniformCore(data, width, height, stride);
    const int cw = c.x1 - c.x0 - 2 * R, ch = c.y1 - c.y0 - 2 * R;
    if (cw <= 0 || ch <= 0 || double(cw) * double(ch) < 0.25 * double(width) * double(height)) {
        blurWhole(data, width, height, stride, widths);
        return;
    }
    std::vector<uint8_t> source(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(source.data() + size_t(y) * size_t(width), data + size_t(y) * stride, size_t(width));
    const int top = c.y0 + R, bottom = c.y1 - R, left = c.x0 + R, right = c.x1 - R;
    blurPart(source, width, data, stride, widths, 0, 0, width, std::min(height, top + R), 0, 0, width, top);
    blurPart(source, width, data, stride, widths, 0, std::max(0, bottom - R), width, height, 0, bottom, width, height);
    blurPart(source, width, data, stride, widths, 0, top - R, std::min(width, left + R), bottom + R, 0, top, left, bottom);
    blurPart(source, width, data, stride, widths, std::max(0, right - R), top - R, width, bottom + R, right, top, width, bottom);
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
