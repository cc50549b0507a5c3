#include "support/FolioTest.h"

#include <CoreGraphics/CGBlur.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdint>
#include <string>
#include <vector>

// The coverage blur against a plain reading of its definition: three boxes along x, then three
// along y, in 8.8 fixed point, pixels outside the raster transparent. A raster that is mostly one
// opaque shape is blurred only around its rim; the values must be the same as blurring it all.
namespace {

struct Raster {
    int w, h;
    std::vector<uint8_t> px;
    Raster(int width, int height) : w(width), h(height), px(size_t(width) * size_t(height), 0) {}
    uint8_t& at(int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

std::vector<uint8_t> reference(const Raster& in, const int widths[3])
{
    const int w = in.w, h = in.h;
    std::vector<uint16_t> v(in.px.size());
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = uint16_t(in.px[i] << 8);
    auto pass = [&](int r, bool alongX) {
        std::vector<uint16_t> out(v.size());
        const float inv = 1.0f / float(2 * r + 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t sum = 0;
                for (int k = -r; k <= r; ++k) {
                    int sx = alongX ? x + k : x, sy = alongX ? y : y + k;
                    if (sx >= 0 && sy >= 0 && sx < w && sy < h)
                        sum += v[size_t(sy) * size_t(w) + size_t(sx)];
                }
                out[size_t(y) * size_t(w) + size_t(x)] = uint16_t(float(sum) * inv + 0.5f);
            }
        v.swap(out);
    };
    for (bool alongX : { true, false })
        for (int k = 0; k < 3; ++k)
            if ((widths[k] - 1) / 2 > 0)
                pass((widths[k] - 1) / 2, alongX);
    std::vector<uint8_t> out(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        out[i] = uint8_t((v[i] + 128u) >> 8);
    return out;
}

// A deviation and the box widths the blur picks for it (checked through its reach).
struct Case {
    std::string name;
    double sigma;
    int widths[3];
};

TEST(CGBlurTest, ARimBlurredAloneGivesTheValuesOfTheWholeBlur)
{
    const Case sigmas[] = { { "sigma 3", 3, { 5, 5, 7 } }, { "sigma 1.2", 1.2, { 1, 3, 3 } } };
    struct Shape {
        std::string name;
        int w, h;
        std::function<uint8_t(int, int)> value;
    };
    const Shape shapes[] = {
        // A page: an opaque rectangle with a soft edge and the blur's room round it.
        { "page", 120, 200, [](int x, int y) { return uint8_t(x >= 10 && x < 110 && y >= 10 && y < 190 ? (x == 10 || y == 189 ? 128 : 255) : 0); } },
        // Rounded corners: the core stops short of the rows that meet them.
        { "rounded", 90, 90,
            [](int x, int y) {
                double cx = std::clamp(double(x), 25.0, 64.0), cy = std::clamp(double(y), 25.0, 64.0);
                double d = std::hypot(x - cx, y - cy);
                return uint8_t(x >= 10 && x < 80 && y >= 10 && y < 80 && d < 15 ? 255 : 0);
            } },
        // A hole off the middle and a lone pixel beside the core.
        { "hole", 100, 100,
            [](int x, int y) {
                if (x >= 60 && x < 64 && y >= 20 && y < 24)
                    return uint8_t(0);
                if (x == 5 && y == 50)
                    return uint8_t(77);
                return uint8_t(x >= 8 && x < 92 && y >= 8 && y < 92 ? 255 : 0);
            } },
        // A core that fills the raster to its edges (no transparent rim).
        { "edge to edge", 64, 48, [](int x, int) { return uint8_t(x < 3 ? 40 : 200); } },
        // Too thin for a core: blurred whole.
        { "bar", 200, 12, [](int, int y) { return uint8_t(y >= 4 && y < 8 ? 255 : 0); } },
    };
    for (const auto& s : sigmas)
        for (const auto& shape : shapes) {
            SCOPED_TRACE(s.name + ", " + shape.name);
            Raster r(shape.w, shape.h);
            for (int y = 0; y < r.h; ++y)
                for (int x = 0; x < r.w; ++x)
                    r.at(x, y) = shape.value(x, y);
            ASSERT_EQ(CGBlur::blurReach(s.sigma), (s.widths[0] - 1) / 2 + (s.widths[1] - 1) / 2 + (s.widths[2] - 1) / 2);
            const std::vector<uint8_t> want = reference(r, s.widths);
            // Rows padded past the width: the blur reads and writes by its stride.
            const size_t stride = size_t(r.w) + 13;
            std::vector<uint8_t> got(stride * size_t(r.h), 0xAB);
            for (int y = 0; y < r.h; ++y)
                std::copy_n(r.px.data() + size_t(y) * size_t(r.w), r.w, got.data() + size_t(y) * stride);
            CGBlur::blurCoverage(got.data(), r.w, r.h, stride, s.sigma);
            int differing = 0;
            for (int y = 0; y < r.h; ++y) {
                for (int x = 0; x < r.w; ++x)
                    differing += got[size_t(y) * stride + size_t(x)] != want[size_t(y) * size_t(r.w) + size_t(x)];
                for (size_t x = size_t(r.w); x < stride; ++x)
                    EXPECT_EQ(got[size_t(y) * stride + x], 0xAB) << "padding written at row " << y;
            }
            EXPECT_EQ(differing, 0);
        }
}

} // namespace
