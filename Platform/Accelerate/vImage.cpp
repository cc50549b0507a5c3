#include <Accelerate/vImage.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

bool valid(const vImage_Buffer* b) { return b && b->data && b->width > 0 && b->height > 0 && b->rowBytes >= b->width * 4; }

uint8_t* row(const vImage_Buffer* b, size_t y) { return static_cast<uint8_t*>(b->data) + y * b->rowBytes; }

// Exact (n + d / 2) / d for the sums a box can make, through a float reciprocal and one correction.
struct Divider {
    uint32_t d, half;
    float inv;
    explicit Divider(uint32_t div) : d(div), half(div / 2), inv(1.0f / float(div)) { }
    uint8_t operator()(uint32_t n) const
    {
        uint32_t m = n + half;
        uint32_t q = (uint32_t)(float(m) * inv);
        if ((q + 1) * d <= m)
            ++q;
        else if (q * d > m)
            --q;
        return (uint8_t)std::min<uint32_t>(q, 255);
    }
};

} // namespace

vImage_Error vImageBoxConvolve_ARGB8888(const vImage_Buffer* src, const vImage_Buffer* dest, void*, vImagePixelCount offX, vImagePixelCount offY,
    uint32_t kh, uint32_t kw, const uint8_t* background, vImage_Flags flags)
{
    if (flags & kvImageGetTempBufferSize)
        return 0;
    if (!valid(src) || !valid(dest))
        return kvImageNullPointerArgument;
    if (kh == 0 || kw == 0 || kh % 2 == 0 || kw % 2 == 0)
        return kvImageInvalidKernelSize;
    vImage_Flags edge = flags & (kvImageEdgeExtend | kvImageBackgroundColorFill | kvImageCopyInPlace | kvImageTruncateKernel);
    if (edge == 0 || (edge & (edge - 1)) != 0)
        return kvImageInvalidEdgeStyle;
    if (edge == kvImageBackgroundColorFill && !background)
        return kvImageNullPointerArgument;
    if (offX >= src->width)
        return kvImageInvalidOffset_X;
    if (offY >= src->height)
        return kvImageInvalidOffset_Y;
    if (offX + dest->width > src->width || offY + dest->height > src->height)
        return kvImageRoiLargerThanInputBuffer;

    const long W = (long)src->width, H = (long)src->height;
    const long outW = (long)dest->width, outH = (long)dest->height;
    const long rx = kw / 2, ry = kh / 2;
    const bool extend = edge == kvImageEdgeExtend, fill = edge == kvImageBackgroundColorFill, truncate = edge == kvImageTruncateKernel;
    // Horizontal sums of one source row for every output column (4 channels interleaved), in a ring
    // of kh rows, so each source row is summed once and rows may be overwritten behind us (in place).
    std::vector<uint32_t> ring(size_t(kh) * outW * 4);
    std::vector<uint32_t> colSum(size_t(outW) * 4, 0);
    std::vector<uint8_t> padded(size_t(W + 2 * rx) * 4);
    std::vector<uint8_t> copyRows;
    if (edge == kvImageCopyInPlace) {
        // Pixels whose kernel leaves the image keep their source values; keep a copy of those rows
        // so that writing in place cannot change them first.
        copyRows.resize(size_t(outH) * outW * 4);
        for (long y = 0; y < outH; ++y)
            std::memcpy(&copyRows[size_t(y) * outW * 4], row(src, offY + y) + offX * 4, size_t(outW) * 4);
    }
    auto horizontal = [&](long sy, uint32_t* out) {
        // Source row sy (may lie outside: edge rule), summed over the kernel width per output column.
        if (sy < 0 || sy >= H) {
            if (fill) {
                for (long x = 0; x < outW; ++x)
                    for (int c = 0; c < 4; ++c)
                        out[x * 4 + c] = background[c] * kw;
                return;
            }
            if (extend)
                sy = std::clamp(sy, 0L, H - 1);
            else {
                std::fill(out, out + outW * 4, 0);
                return;
            }
        }
        const uint8_t* s = row(src, (size_t)sy);
        uint8_t* p = padded.data();
        for (long x = 0; x < rx; ++x)
            for (int c = 0; c < 4; ++c)
                p[x * 4 + c] = extend ? s[c] : fill ? background[c] : 0;
        std::memcpy(p + rx * 4, s, size_t(W) * 4);
        for (long x = 0; x < rx; ++x)
            for (int c = 0; c < 4; ++c)
                p[(rx + W + x) * 4 + c] = extend ? s[(W - 1) * 4 + c] : fill ? background[c] : 0;
        // Padded column of source x is x + rx; the window of output x covers source offX + x - rx ... + rx.
        uint32_t acc[4] = { 0, 0, 0, 0 };
        const uint8_t* base = p + offX * 4;
        for (long k = 0; k < (long)kw; ++k)
            for (int c = 0; c < 4; ++c)
                acc[c] += base[k * 4 + c];
        for (long x = 0; x < outW; ++x) {
            for (int c = 0; c < 4; ++c)
                out[x * 4 + c] = acc[c];
            if (x + 1 < outW)
                for (int c = 0; c < 4; ++c)
                    acc[c] += base[(x + kw) * 4 + c] - base[x * 4 + c];
        }
    };
    auto ringRow = [&](long sy) { return &ring[size_t(((sy % (long)kh) + kh) % kh) * outW * 4]; };
    // Prime the column sums with the rows of the first output row's window.
    long firstSrc = (long)offY - ry;
    for (long k = 0; k < (long)kh; ++k) {
        uint32_t* r = ringRow(firstSrc + k);
        horizontal(firstSrc + k, r);
        for (long i = 0; i < outW * 4; ++i)
            colSum[i] += r[i];
    }
    Divider div(kw * kh);
    for (long y = 0; y < outH; ++y) {
        long sy = (long)offY + y;
        uint8_t* d = row(dest, (size_t)y);
        if (truncate) {
            long cy = std::min(H - 1, sy + ry) - std::max(0L, sy - ry) + 1;
            for (long x = 0; x < outW; ++x) {
                long sx = (long)offX + x;
                long cx = std::min(W - 1, sx + rx) - std::max(0L, sx - rx) + 1;
                uint32_t n = uint32_t(cx * cy);
                for (int c = 0; c < 4; ++c)
                    d[x * 4 + c] = (uint8_t)std::min<uint32_t>(255, (colSum[x * 4 + c] + n / 2) / n);
            }
        } else {
            for (long i = 0; i < outW * 4; ++i)
                d[i] = div(colSum[i]);
            if (!copyRows.empty()) {
                bool rowOut = sy - ry < 0 || sy + ry >= H;
                for (long x = 0; x < outW; ++x) {
                    long sx = (long)offX + x;
                    if (rowOut || sx - rx < 0 || sx + rx >= W)
                        std::memcpy(d + x * 4, &copyRows[(size_t(y) * outW + x) * 4], 4);
                }
            }
        }
        if (y + 1 < outH) {
            long leave = sy - ry, enter = sy + ry + 1;
            uint32_t* old = ringRow(leave);
            for (long i = 0; i < outW * 4; ++i)
                colSum[i] -= old[i];
            horizontal(enter, old); // the leaving row's slot takes the entering row
            for (long i = 0; i < outW * 4; ++i)
                colSum[i] += old[i];
        }
    }
    return kvImageNoError;
}

vImage_Error vImageMatrixMultiply_ARGB8888(const vImage_Buffer* src, const vImage_Buffer* dest, const int16_t matrix[16], int32_t divisor,
    const int16_t* pre, const int32_t* post, vImage_Flags)
{
    if (!valid(src) || !valid(dest) || !matrix)
        return kvImageNullPointerArgument;
    if (divisor == 0)
        return kvImageInvalidParameter;
    if (src->width != dest->width || src->height != dest->height)
        return kvImageBufferSizeMismatch;
    int32_t m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = matrix[i];
    int32_t pb[4] = { 0, 0, 0, 0 }, qb[4] = { 0, 0, 0, 0 };
    for (int i = 0; pre && i < 4; ++i)
        pb[i] = pre[i];
    for (int i = 0; post && i < 4; ++i)
        qb[i] = post[i];
    for (size_t y = 0; y < src->height; ++y) {
        const uint8_t* s = row(src, y);
        uint8_t* d = row(dest, y);
        for (size_t x = 0; x < src->width; ++x) {
            int32_t in[4] = { s[x * 4] + pb[0], s[x * 4 + 1] + pb[1], s[x * 4 + 2] + pb[2], s[x * 4 + 3] + pb[3] };
            for (int j = 0; j < 4; ++j) {
                int32_t sum = in[0] * m[j] + in[1] * m[4 + j] + in[2] * m[8 + j] + in[3] * m[12 + j] + qb[j];
                int32_t v = sum / divisor;
                d[x * 4 + j] = (uint8_t)std::clamp(v, 0, 255);
            }
        }
    }
    return kvImageNoError;
}

namespace {

struct Taps {
    std::vector<int> start, count;
    std::vector<int16_t> weights; // count per output, 14-bit fixed point
    int maxCount = 0;
};

double lanczos3(double x)
{
    x = std::fabs(x);
    if (x < 1e-9)
        return 1;
    if (x >= 3)
        return 0;
    double px = M_PI * x;
    return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
}

Taps makeTaps(size_t in, size_t out)
{
    Taps t;
    double scale = double(in) / double(out);
    double support = 3 * std::max(1.0, scale);
    double step = std::max(1.0, scale);
    t.start.resize(out);
    t.count.resize(out);
    std::vector<std::vector<int16_t>> all(out);
    for (size_t o = 0; o < out; ++o) {
        double centre = (o + 0.5) * scale - 0.5;
        int lo = (int)std::ceil(centre - support), hi = (int)std::floor(centre + support);
        std::vector<double> w;
        double sum = 0;
        for (int i = lo; i <= hi; ++i) {
            double v = lanczos3((i - centre) / step);
            w.push_back(v);
            sum += v;
        }
        // Taps outside the picture fold onto its edge.
        std::vector<double> folded;
        int first = std::clamp(lo, 0, (int)in - 1), last = std::clamp(hi, 0, (int)in - 1);
        folded.assign(size_t(last - first + 1), 0.0);
        for (int i = lo; i <= hi; ++i)
            folded[size_t(std::clamp(i, 0, (int)in - 1) - first)] += w[size_t(i - lo)] / (sum != 0 ? sum : 1);
        t.start[o] = first;
        t.count[o] = (int)folded.size();
        int acc = 0;
        for (size_t k = 0; k < folded.size(); ++k) {
            int v = (int)std::lround(folded[k] * 16384);
            all[o].push_back((int16_t)std::clamp(v, -32768, 32767));
            acc += v;
        }
        // The fixed-point weights sum to exactly one.
        size_t centreTap = std::min(folded.size() - 1, size_t(std::clamp((int)std::lround(centre), first, last) - first));
        all[o][centreTap] = (int16_t)(all[o][centreTap] + (16384 - acc));
        t.maxCount = std::max(t.maxCount, t.count[o]);
    }
    for (size_t o = 0; o < out; ++o) {
        all[o].resize(size_t(t.maxCount), 0);
        t.weights.insert(t.weights.end(), all[o].begin(), all[o].end());
    }
    return t;
}

} // namespace

vImage_Error vImageScale_ARGB8888(const vImage_Buffer* src, const vImage_Buffer* dest, void*, vImage_Flags flags)
{
    if (flags & kvImageGetTempBufferSize)
        return 0;
    if (!valid(src) || !valid(dest))
        return kvImageNullPointerArgument;
    const size_t W = src->width, H = src->height, w = dest->width, h = dest->height;
    Taps tx = makeTaps(W, w), ty = makeTaps(H, h);
    // Horizontal pass into 16-bit rows (value x 64, signed for Lanczos' negative lobes).
    std::vector<int16_t> mid(W > 0 ? size_t(H) * w * 4 : 0);
    for (size_t y = 0; y < H; ++y) {
        const uint8_t* s = row(src, y);
        int16_t* m = &mid[y * w * 4];
        for (size_t x = 0; x < w; ++x) {
            int32_t acc[4] = { 0, 0, 0, 0 };
            const int16_t* wt = &tx.weights[x * tx.maxCount];
            const uint8_t* p = s + size_t(tx.start[x]) * 4;
            for (int k = 0; k < tx.count[x]; ++k)
                for (int c = 0; c < 4; ++c)
                    acc[c] += p[k * 4 + c] * wt[k];
            for (int c = 0; c < 4; ++c)
                m[x * 4 + c] = (int16_t)std::clamp((acc[c] + (1 << 7)) >> 8, -32768, 32767);
        }
    }
    std::vector<int32_t> acc(w * 4);
    for (size_t y = 0; y < h; ++y) {
        std::fill(acc.begin(), acc.end(), 0);
        const int16_t* wt = &ty.weights[y * ty.maxCount];
        for (int k = 0; k < ty.count[y]; ++k) {
            const int16_t* m = &mid[size_t(ty.start[y] + k) * w * 4];
            int32_t wk = wt[k];
            for (size_t i = 0; i < w * 4; ++i)
                acc[i] += m[i] * wk;
        }
        uint8_t* d = row(dest, y);
        for (size_t x = 0; x < w; ++x) {
            int v[4];
            for (int c = 0; c < 4; ++c)
                v[c] = std::clamp((acc[x * 4 + c] + (1 << 19)) >> 20, 0, 255);
            for (int c = 0; c < 4; ++c)
                d[x * 4 + c] = (uint8_t)v[c];
        }
    }
    return kvImageNoError;
}
