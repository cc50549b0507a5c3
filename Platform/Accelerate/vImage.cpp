#include <Accelerate/vImage.h>

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>
#include <cstring>
#include <vector>

namespace {

bool valid(const vImage_Buffer* b) { return b && b->data && b->width > 0 && b->height > 0 && b->rowBytes >= b->width * 4; }

uint8_t* row(const vImage_Buffer* b, size_t y) { return static_cast<uint8_t*>(b->data) + y * b->rowBytes; }

} // namespace

namespace {

struct BoxJob {
    const vImage_Buffer* src;
    const vImage_Buffer* dest;
    long offX, offY, kw, kh;
    const uint8_t* background;
    vImage_Flags edge;
    const std::vector<uint8_t>* copyRows;
};

// Output rows [y0, y1) of a box convolution. T holds the sums (16 bits when the kernel's total
// cannot pass 65535, which keeps the working rows in cache and the loops wide).
template<class T>
void boxRows(const BoxJob& j, long y0, long y1)
{
    const vImage_Buffer* src = j.src;
    const vImage_Buffer* dest = j.dest;
    const long W = (long)src->width, H = (long)src->height, outW = (long)dest->width;
    const long rx = j.kw / 2, ry = j.kh / 2, kw = j.kw, kh = j.kh;
    const bool extend = j.edge == kvImageEdgeExtend, fill = j.edge == kvImageBackgroundColorFill, truncate = j.edge == kvImageTruncateKernel;
    const uint8_t* bg = j.background;
    const long n4 = outW * 4;
    std::vector<T> ring(size_t(kh) * n4);
    std::vector<T> colSum(size_t(n4), 0);
    std::vector<uint32_t> prefix(size_t(W + 2 * rx + 1) * 4);
    std::vector<T> fresh(static_cast<size_t>(n4));
    auto horizontal = [&](long sy, T* out) {
        if (sy < 0 || sy >= H) {
            if (fill) {
                for (long x = 0; x < outW; ++x)
                    for (int c = 0; c < 4; ++c)
                        out[x * 4 + c] = T(bg[c] * kw);
                return;
            }
            if (!extend) {
                std::fill(out, out + n4, T(0));
                return;
            }
            sy = std::clamp(sy, 0L, H - 1);
        }
        const uint8_t* s = row(src, (size_t)sy);
        // Running sums over the padded row: prefix[i] = sum of the first i padded pixels.
        uint32_t* P = prefix.data();
        uint32_t a[4] = { 0, 0, 0, 0 };
        P[0] = P[1] = P[2] = P[3] = 0;
        uint32_t* q = P + 4;
        uint8_t edgeL[4] = { 0, 0, 0, 0 }, edgeR[4] = { 0, 0, 0, 0 };
        for (int c = 0; c < 4; ++c) {
            edgeL[c] = extend ? s[c] : fill ? bg[c] : 0;
            edgeR[c] = extend ? s[(W - 1) * 4 + c] : fill ? bg[c] : 0;
        }
        for (long x = 0; x < rx; ++x, q += 4)
            for (int c = 0; c < 4; ++c)
                q[c] = a[c] += edgeL[c];
#if defined(__SSE2__)
        {
            // Four channels at once: widen the pixel to 32-bit lanes and add.
            const __m128i zero = _mm_setzero_si128();
            __m128i acc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
            for (long x = 0; x < W; ++x, q += 4) {
                int32_t v;
                std::memcpy(&v, s + x * 4, 4);
                __m128i px = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero), zero);
                acc = _mm_add_epi32(acc, px);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(q), acc);
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(a), acc);
        }
#else
        for (long x = 0; x < W; ++x, q += 4)
            for (int c = 0; c < 4; ++c)
                q[c] = a[c] += s[x * 4 + c];
#endif
        for (long x = 0; x < rx; ++x, q += 4)
            for (int c = 0; c < 4; ++c)
                q[c] = a[c] += edgeR[c];
        // Output x covers padded pixels offX + x ... offX + x + kw - 1.
        const uint32_t* lo = P + j.offX * 4;
        const uint32_t* hi = P + (j.offX + kw) * 4;
        for (long k = 0; k < n4; ++k)
            out[k] = T(hi[k] - lo[k]);
    };
    auto ringRow = [&](long sy) { return &ring[size_t(((sy % kh) + kh) % kh) * n4]; };
    long first = j.offY + y0 - ry;
    for (long k = 0; k < kh; ++k) {
        T* r = ringRow(first + k);
        horizontal(first + k, r);
        for (long i = 0; i < n4; ++i)
            colSum[i] = T(colSum[i] + r[i]);
    }
    const uint32_t d = uint32_t(kw * kh), half = d / 2;
    const float inv = 1.0f / float(d);
    const bool floatDivide = d <= 8000; // (sum + half + 0.5) / d stays clear of whole numbers in float
    for (long y = y0; y < y1; ++y) {
        long sy = j.offY + y;
        uint8_t* out = row(dest, (size_t)y);
        if (truncate) {
            long cy = std::min(H - 1, sy + ry) - std::max(0L, sy - ry) + 1;
            for (long x = 0; x < outW; ++x) {
                long sx = j.offX + x;
                long cx = std::min(W - 1, sx + rx) - std::max(0L, sx - rx) + 1;
                uint32_t n = uint32_t(cx * cy);
                for (int c = 0; c < 4; ++c)
                    out[x * 4 + c] = (uint8_t)std::min<uint32_t>(255, (colSum[x * 4 + c] + n / 2) / n);
            }
        } else if (floatDivide) {
            if (y == y0)
                for (long i = 0; i < n4; ++i)
                    out[i] = (uint8_t)(int32_t)((float(colSum[i]) + float(half) + 0.5f) * inv);
        } else {
            for (long i = 0; i < n4; ++i)
                out[i] = (uint8_t)std::min<uint32_t>(255, (uint32_t(colSum[i]) + half) / d);
        }
        if (j.copyRows) {
            bool rowOut = sy - ry < 0 || sy + ry >= H;
            for (long x = 0; x < outW; ++x) {
                long sx = j.offX + x;
                if (rowOut || sx - rx < 0 || sx + rx >= W)
                    std::memcpy(out + x * 4, &(*j.copyRows)[(size_t(y) * outW + x) * 4], 4);
            }
        }
        if (y + 1 < y1) {
            T* slot = ringRow(sy - ry);
            horizontal(sy + ry + 1, fresh.data());
            const T* nw = fresh.data();
            if (floatDivide && !truncate) {
                // One pass: slide the column sums and write the next row.
                uint8_t* next = row(dest, (size_t)(y + 1));
                for (long i = 0; i < n4; ++i) {
                    T c = T(colSum[i] - slot[i] + nw[i]);
                    colSum[i] = c;
                    slot[i] = nw[i];
                    next[i] = (uint8_t)(int32_t)((float(c) + float(half) + 0.5f) * inv);
                }
            } else {
                for (long i = 0; i < n4; ++i) {
                    colSum[i] = T(colSum[i] - slot[i] + nw[i]);
                    slot[i] = nw[i];
                }
            }
        }
    }
}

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
    const long outW = (long)dest->width, outH = (long)dest->height;
    std::vector<uint8_t> copyRows;
    if (edge == kvImageCopyInPlace) {
        // Pixels whose kernel leaves the image keep their source values; copied first so that
        // writing in place cannot change them.
        copyRows.resize(size_t(outH) * outW * 4);
        for (long y = 0; y < outH; ++y)
            std::memcpy(&copyRows[size_t(y) * outW * 4], row(src, offY + y) + offX * 4, size_t(outW) * 4);
    }
    BoxJob job { src, dest, (long)offX, (long)offY, (long)kw, (long)kh, background, edge, copyRows.empty() ? nullptr : &copyRows };
    bool narrow = uint64_t(kw) * kh * 255 <= 65535;
    auto rows = [&](long y0, long y1) {
        if (narrow)
            boxRows<uint16_t>(job, y0, y1);
        else
            boxRows<uint32_t>(job, y0, y1);
    };
    // One pass over the rows. Splitting into bands on threads measured slower than this on a busy
    // host (the blur's own pictures are small), so kvImageDoNotTile is always in effect.
    rows(0, outH);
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
