#include <Accelerate/vImage.h>

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

namespace {

bool valid(const vImage_Buffer* b) { return b && b->data && b->width > 0 && b->height > 0 && b->rowBytes >= b->width * 4; }

uint8_t* row(const vImage_Buffer* b, size_t y) { return static_cast<uint8_t*>(b->data) + y * b->rowBytes; }

} // namespace

namespace {

// Exact (x + d / 2) / d for every sum x of a kernel of d pixels (x <= 255 d), by the cheapest route
// that is still exact for that whole range.
struct Divider {
    enum Kind { One, MulHigh, Float, Integer } kind = Integer;
    uint64_t d = 1, half = 0;
    uint16_t m = 0; // MulHigh: ((x + half) * m >> 16) >> shift, x + half within 16 bits
    int shift = 0;
    float fhalf = 0, inv = 0; // Float: (x + half + 0.5) * (1 / d), truncated

    explicit Divider(uint64_t n)
        : d(n)
        , half(n / 2)
    {
        const uint64_t top = 255 * d + half;
        if (d == 1) {
            kind = One;
            return;
        }
        if (top <= 65535) {
            // m = ceil(2^k / d) with error e = m d - 2^k; floor(x m / 2^k) = floor(x / d) whenever
            // x e < 2^k, so checking the largest x proves the whole range.
            for (int s = 0; s < 16; ++s) {
                const uint64_t k = 1ull << (16 + s), mm = (k + d - 1) / d;
                if (mm > 65535)
                    break;
                if ((mm * d - k) * top < k) {
                    kind = MulHigh, m = uint16_t(mm), shift = s;
                    return;
                }
            }
        }
        if (d <= 8000) {
            // x + half + 0.5 is exact in float and lies at least 0.5 / d from a whole multiple of d;
            // two float roundings move the quotient by under 256 * 2^-23 < 0.5 / 8000.
            kind = Float, fhalf = float(half) + 0.5f, inv = 1.0f / float(d);
            return;
        }
        kind = Integer;
    }

    template<class T>
    uint8_t operator()(T x) const
    {
        switch (kind) {
        case One:
            return uint8_t(x);
        case MulHigh:
            return uint8_t(uint16_t((uint32_t(uint16_t(x + half)) * m) >> 16) >> shift);
        case Float:
            return uint8_t(int32_t((float(x) + fhalf) * inv));
        default:
            return uint8_t((uint64_t(x) + half) / d);
        }
    }

    // out[i] = (hi[i] - lo[i]) divided, over n channel values: the inner loop of every row.
    template<class T>
    [[gnu::always_inline]] void span(const T* hi, const T* lo, uint8_t* out, long n) const
    {
        switch (kind) {
        case One:
            for (long i = 0; i < n; ++i)
                out[i] = uint8_t(T(hi[i] - lo[i]));
            break;
        case MulHigh: {
            const uint16_t h = uint16_t(half), mm = m;
            const int s = shift;
            long i = 0;
#if defined(__SSE2__)
            // The compiler does not find the 16-bit high multiply on its own.
            if constexpr (sizeof(T) == 2) {
                const __m128i vh = _mm_set1_epi16(short(h)), vm = _mm_set1_epi16(short(mm)), count = _mm_cvtsi32_si128(s);
                auto eight = [&](long k) {
                    __m128i x = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(hi + k)), _mm_loadu_si128(reinterpret_cast<const __m128i*>(lo + k)));
                    return _mm_srl_epi16(_mm_mulhi_epu16(_mm_add_epi16(x, vh), vm), count);
                };
                for (; i + 16 <= n; i += 16)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(eight(i), eight(i + 8)));
            }
#endif
            for (; i < n; ++i) {
                uint16_t x = uint16_t(hi[i] - lo[i] + h);
                out[i] = uint8_t(uint16_t((uint32_t(x) * mm) >> 16) >> s);
            }
            break;
        }
        case Float: {
            const float fh = fhalf, f = inv;
            for (long i = 0; i < n; ++i)
                out[i] = uint8_t(int32_t((float(T(hi[i] - lo[i])) + fh) * f));
            break;
        }
        default:
            for (long i = 0; i < n; ++i)
                out[i] = uint8_t((uint64_t(T(hi[i] - lo[i])) + half) / d);
        }
    }
};

// q[0] = 0, q[k + 1] = q[k] + c[k] per channel over n pixels (sums wrap; only differences are used).
template<class T>
[[gnu::always_inline]] inline void prefixRow(const T* c, T* q, long n)
{
    for (int ch = 0; ch < 4; ++ch)
        q[ch] = 0;
    for (long k = 0; k < n; ++k)
        for (int ch = 0; ch < 4; ++ch)
            q[(k + 1) * 4 + ch] = T(q[k * 4 + ch] + c[k * 4 + ch]);
}

#if defined(__SSE2__)
// Two pixels of 16-bit sums per register; the running total is the only serial step (one add per
// two pixels).
template<>
[[gnu::always_inline]] inline void prefixRow<uint16_t>(const uint16_t* c, uint16_t* q, long n)
{
    std::memset(q, 0, 4 * sizeof(uint16_t));
    __m128i carry = _mm_setzero_si128();
    long k = 0;
    for (; k + 2 <= n; k += 2) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + k * 4));
        v = _mm_add_epi16(v, _mm_slli_si128(v, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q + (k + 1) * 4), _mm_add_epi16(v, carry));
        carry = _mm_add_epi16(carry, _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 2, 3, 2)));
    }
    for (; k < n; ++k)
        for (int ch = 0; ch < 4; ++ch)
            q[(k + 1) * 4 + ch] = uint16_t(q[k * 4 + ch] + c[k * 4 + ch]);
}

template<>
[[gnu::always_inline]] inline void prefixRow<uint32_t>(const uint32_t* c, uint32_t* q, long n)
{
    __m128i acc = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q), acc);
    for (long k = 0; k < n; ++k) {
        acc = _mm_add_epi32(acc, _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + k * 4)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q + (k + 1) * 4), acc);
    }
}
#endif

#if defined(__GNUC__) && defined(__x86_64__)
#define FOLIO_INTERIOR_AVX2 1
// The kernel-wide sums of one output row's inside pixels straight from the column sums, divided and
// stored, without a prefix row in memory: H(x + 1) = H(x) + c[x + kw] - c[x], four pixels per
// register, so the running total is one add per four pixels and the rest is parallel. 16-bit sums,
// the high-multiply divide (the same arithmetic as Divider::span, so the same bytes).
// `c` is the column sums from the first pixel's kernel start, `n` pixels are written to `out`.
#define FOLIO_AVX2 __attribute__((target("avx2"), always_inline)) inline

// D(k) = c[k + kw] - c[k] for four pixels from k, summed along the register.
FOLIO_AVX2 __m256i fourDifferences(const uint16_t* c, long k, long kw)
{
    __m256i d = _mm256_sub_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + (k + kw) * 4)),
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + k * 4)));
    d = _mm256_add_epi16(d, _mm256_slli_si256(d, 8));
    return _mm256_add_epi16(d, _mm256_blend_epi32(_mm256_setzero_si256(), _mm256_permute4x64_epi64(d, 0x55), 0xF0));
}

FOLIO_AVX2 __m256i dividedHigh(__m256i x, __m256i half, __m256i m, __m128i shift)
{
    return _mm256_srl_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(x, half), m), shift);
}

__attribute__((target("avx2"))) void interiorRowAvx2(const uint16_t* c, long n, long kw, uint8_t* out, uint16_t half, uint16_t m, int shift)
{
    if (n <= 0)
        return;
    uint16_t h[4] = {};
    for (long j = 0; j < kw; ++j)
        for (int ch = 0; ch < 4; ++ch)
            h[ch] = uint16_t(h[ch] + c[j * 4 + ch]);
    auto divide = [&](uint16_t x) { return uint8_t(uint16_t((uint32_t(uint16_t(x + half)) * m) >> 16) >> shift); };
    for (int ch = 0; ch < 4; ++ch)
        out[ch] = divide(h[ch]);
    long i = 1;
    if (n >= 9) {
        uint64_t h64;
        std::memcpy(&h64, h, 8);
        __m256i carry = _mm256_set1_epi64x(int64_t(h64)); // H of the pixel before, in every slot
        const __m256i vh = _mm256_set1_epi16(short(half)), vm = _mm256_set1_epi16(short(m));
        const __m128i count = _mm_cvtsi32_si128(shift);
        for (; i + 8 <= n; i += 8) {
            const __m256i a = fourDifferences(c, i - 1, kw), b = fourDifferences(c, i + 3, kw);
            // The carry's chain is one add per four pixels; the broadcasts hang off the side.
            const __m256i mid = _mm256_add_epi16(carry, _mm256_permute4x64_epi64(a, 0xFF));
            const __m256i ha = _mm256_add_epi16(a, carry), hb = _mm256_add_epi16(b, mid);
            carry = _mm256_add_epi16(mid, _mm256_permute4x64_epi64(b, 0xFF));
            const __m256i bytes = _mm256_packus_epi16(dividedHigh(ha, vh, vm, count), dividedHigh(hb, vh, vm, count));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i * 4), _mm256_permute4x64_epi64(bytes, 0xD8));
        }
        h64 = uint64_t(_mm_cvtsi128_si64(_mm256_castsi256_si128(carry)));
        std::memcpy(h, &h64, 8);
    }
    for (; i < n; ++i)
        for (int ch = 0; ch < 4; ++ch) {
            h[ch] = uint16_t(h[ch] + c[(i - 1 + kw) * 4 + ch] - c[(i - 1) * 4 + ch]);
            out[i * 4 + ch] = divide(h[ch]);
        }
}

bool hasAvx2()
{
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
#endif

struct Box {
    const vImage_Buffer* src;
    const vImage_Buffer* dest;
    long offX, offY;
    uint64_t kw, kh;
    vImage_Flags edge;
    const uint8_t* background;
};

// Separable running sums. Per output row: the column sums (kh rows, per channel) slide down by one
// row (add the row entering, subtract the row leaving), a prefix over them gives every kw-wide sum
// as one difference, and the divide writes the row. Only the pixels whose kernel crosses the left or
// right edge take the per-pixel path; the rest is straight loops the compiler vectorises. Rows and
// columns outside the picture are never stored: they are counted (edge copies, background) instead,
// so memory stays one picture row wide whatever the kernel. T holds the sums: the narrowest type that
// holds 255 d + d / 2.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
// A second copy for AVX2 machines, picked at load time: the wide loops run twice as wide.
#define FOLIO_BOX_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define FOLIO_BOX_CLONES
#endif

template<class T>
FOLIO_BOX_CLONES void boxConvolve(const Box& b, const Divider& dv)
{
    const vImage_Buffer* src = b.src;
    const vImage_Buffer* dest = b.dest;
    const long W = (long)src->width, H = (long)src->height, outW = (long)dest->width, outH = (long)dest->height;
    const long offX = b.offX, offY = b.offY;
    // Radii beyond the picture add only edge copies; clamp them for the index arithmetic, the
    // counts below use the true radius.
    const uint64_t rxFull = b.kw / 2, ryFull = b.kh / 2;
    const long rx = (long)std::min<uint64_t>(rxFull, uint64_t(W) + 1), ry = (long)std::min<uint64_t>(ryFull, uint64_t(H) + 1);
    const bool extend = b.edge == kvImageEdgeExtend, fill = b.edge == kvImageBackgroundColorFill;
    const bool truncate = b.edge == kvImageTruncateKernel, copy = b.edge == kvImageCopyInPlace;
    const uint8_t* bg = b.background;

    // Source columns any output pixel reads.
    const long c0 = std::max(0L, offX - rx), c1 = std::min(W, offX + outW + rx), nc4 = (c1 - c0) * 4;
    std::vector<T> col(size_t(nc4), T(0)), q(size_t(nc4) + 4), sideSums(size_t(outW) * 4), zeros(size_t(outW) * 4, T(0));
    std::vector<uint8_t> outside(extend ? 0 : size_t(nc4), 0); // a row above or below the picture
    if (fill)
        for (long i = 0; i < nc4; ++i)
            outside[size_t(i)] = bg[i % 4];

    // Source rows, columns c0... . Writing in place (same rows) is served from a ring of the rows
    // the window still needs, copied as they enter it; any other overlap works on a private copy.
    const uint8_t* base = static_cast<const uint8_t*>(src->data) + c0 * 4;
    size_t stride = src->rowBytes;
    const uint8_t* sBegin = static_cast<const uint8_t*>(src->data);
    const uint8_t* sEnd = sBegin + (H - 1) * src->rowBytes + W * 4;
    const uint8_t* dBegin = static_cast<const uint8_t*>(dest->data);
    const uint8_t* dEnd = dBegin + (outH - 1) * dest->rowBytes + outW * 4;
    const bool overlap = sBegin < dEnd && dBegin < sEnd;
    const bool ringed = overlap && dest->data == src->data && dest->rowBytes == src->rowBytes;
    std::vector<uint8_t> whole, ring;
    if (overlap && !ringed) {
        whole.resize(size_t(H) * nc4);
        for (long r = 0; r < H; ++r)
            std::memcpy(&whole[size_t(r * nc4)], base + r * stride, size_t(nc4));
        base = whole.data();
        stride = size_t(nc4);
    }
    const long slots = std::min(ry * 2 + 2, H);
    long loaded = std::clamp(offY - ry, 0L, H - 1) - 1;
    if (ringed)
        ring.resize(size_t(slots * nc4));
    auto real = [&](long r) -> const uint8_t* {
        if (!ringed)
            return base + r * stride;
        // Rows enter in order; a row is copied before the output row sharing its memory is written.
        for (; loaded < r; ++loaded)
            std::memcpy(&ring[size_t(((loaded + 1) % slots) * nc4)], base + (loaded + 1) * stride, size_t(nc4));
        return &ring[size_t((r % slots) * nc4)];
    };
    auto rowAt = [&](long v) -> const uint8_t* {
        if (v < 0 || v >= H) {
            if (!extend)
                return outside.data();
            v = v < 0 ? 0 : H - 1;
        }
        return real(v);
    };
    auto addTimes = [&](const uint8_t* p, uint64_t times) {
        for (long i = 0; i < nc4; ++i)
            col[size_t(i)] = T(col[size_t(i)] + T(times * p[i]));
    };

    // The first window: rows offY - ry ... offY + ry, those outside the picture counted.
    {
        const long lo = std::max(0L, offY - ry), hi = std::min(H - 1, offY + ry);
        for (long r = lo; r <= hi; ++r)
            addTimes(real(r), 1);
        const uint64_t above = ryFull > uint64_t(offY) ? ryFull - uint64_t(offY) : 0;
        const uint64_t below = uint64_t(offY) + ryFull > uint64_t(H - 1) ? uint64_t(offY) + ryFull - uint64_t(H - 1) : 0;
        if (extend) {
            // Only rows already in the window are touched (the ring loads rows in order).
            if (above)
                addTimes(real(0), above);
            if (below)
                addTimes(real(H - 1), below);
        } else if (fill) {
            addTimes(outside.data(), above + below);
        }
    }

    T* q0 = q.data();
    const T* cs = col.data();
    // Output columns whose kernel stays inside the picture.
    const long xa = std::clamp(rx - offX, 0L, outW), xb = std::clamp(W - rx - offX, xa, outW);
#if FOLIO_INTERIOR_AVX2
    const bool fused = std::is_same_v<T, uint16_t> && dv.kind == Divider::MulHigh && !truncate && hasAvx2();
#else
    const bool fused = false;
#endif
    for (long y = 0; y < outH; ++y) {
        const long sy = offY + y;
        if (y > 0) {
            const uint8_t* in = rowAt(sy + ry);
            const uint8_t* out = rowAt(sy - ry - 1);
            if (in != out) {
                T* c = col.data();
                for (long i = 0; i < nc4; ++i)
                    c[i] = T(c[i] + in[i] - out[i]);
            }
        }
        uint8_t* o = row(dest, (size_t)y);
        const bool rowLeaves = uint64_t(sy) < ryFull || uint64_t(sy) + ryFull >= uint64_t(H);
        if (copy && rowLeaves) {
            std::memcpy(o, rowAt(sy) + (offX - c0) * 4, size_t(outW) * 4);
            continue;
        }
        if (fused) {
            // Only the side pixels read the prefix: the part of it they reach on each side (the
            // differences do not depend on where a part starts), or the whole row when those meet.
            const long left = std::min(c1 - c0, offX + xa + rx - c0), right = std::max(0L, offX + xb - rx - c0);
            if (right <= left) {
                prefixRow(cs, q0, c1 - c0);
            } else {
                prefixRow(cs, q0, left);
                prefixRow(cs + right * 4, q0 + right * 4, c1 - c0 - right);
            }
#if FOLIO_INTERIOR_AVX2
            if constexpr (std::is_same_v<T, uint16_t>)
                interiorRowAvx2(cs + (offX + xa - rx - c0) * 4, xb - xa, long(b.kw), o + xa * 4, uint16_t(dv.half), dv.m, dv.shift);
#endif
        } else {
            prefixRow(cs, q0, c1 - c0);
            if (!truncate && xb > xa) {
                const long lo = offX + xa - rx - c0, hi = offX + xa + rx + 1 - c0;
                dv.span(q0 + hi * 4, q0 + lo * 4, o + xa * 4, (xb - xa) * 4);
            }
        }
        if (copy) {
            const uint8_t* s = rowAt(sy) + (offX - c0) * 4;
            std::memcpy(o, s, size_t(xa) * 4);
            std::memcpy(o + xb * 4, s + xb * 4, size_t(outW - xb) * 4);
            continue;
        }
        // Pixels whose kernel crosses a side: the part inside plus the columns beyond the edge,
        // counted (the edge column repeated, or the background).
        T padL[4] = {}, padR[4] = {};
        for (int ch = 0; ch < 4; ++ch) {
            if (extend) {
                padL[ch] = c0 == 0 ? cs[ch] : T(0);
                padR[ch] = c1 == W ? cs[(W - 1 - c0) * 4 + ch] : T(0);
            } else if (fill) {
                padL[ch] = padR[ch] = T(b.kh * bg[ch]);
            }
        }
        auto sides = [&](long x0, long x1) {
            T* e = sideSums.data();
            for (long x = x0; x < x1; ++x, e += 4) {
                const long sx = offX + x;
                const long lo = std::max(0L, sx - rx), hi = std::min(W - 1, sx + rx);
                const uint64_t left = rxFull > uint64_t(sx) ? rxFull - uint64_t(sx) : 0;
                const uint64_t right = uint64_t(sx) + rxFull > uint64_t(W - 1) ? uint64_t(sx) + rxFull - uint64_t(W - 1) : 0;
                const T* qh = q0 + (hi + 1 - c0) * 4;
                const T* ql = q0 + (lo - c0) * 4;
                for (int ch = 0; ch < 4; ++ch)
                    e[ch] = T(qh[ch] - ql[ch] + T(left * padL[ch]) + T(right * padR[ch]));
            }
        };
        if (truncate) {
            // Each pixel divides by the number of its kernel's pixels inside the picture.
            sides(0, outW);
            const uint64_t cy = uint64_t(std::min(H - 1, sy + ry) - std::max(0L, sy - ry) + 1);
            for (long x = 0; x < outW; ++x) {
                const long sx = offX + x;
                const uint64_t n = uint64_t(std::min(W - 1, sx + rx) - std::max(0L, sx - rx) + 1) * cy;
                for (int ch = 0; ch < 4; ++ch)
                    o[x * 4 + ch] = uint8_t((uint64_t(sideSums[size_t(x * 4 + ch)]) + n / 2) / n);
            }
            continue;
        }
        sides(0, xa);
        dv.span(sideSums.data(), zeros.data(), o, xa * 4);
        sides(xb, outW);
        dv.span(sideSums.data(), zeros.data(), o + xb * 4, (outW - xb) * 4);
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
    const uint64_t d = uint64_t(kw) * kh;
    if (d > (UINT64_MAX - d / 2) / 255)
        return kvImageInvalidKernelSize; // the sums would not fit in 64 bits
    const Box box { src, dest, (long)offX, (long)offY, kw, kh, edge, background };
    const Divider dv(d);
    const uint64_t top = 255 * d + d / 2;
    // Runs on the calling thread: bands on worker threads measured slower (the blur's own pictures
    // are small), so kvImageDoNotTile is always in effect.
    if (top <= UINT16_MAX)
        boxConvolve<uint16_t>(box, dv);
    else if (top <= UINT32_MAX)
        boxConvolve<uint32_t>(box, dv);
    else
        boxConvolve<uint64_t>(box, dv);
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

// The taps of the last size pairs asked for: a live blur scales the same sizes every frame, and
// building the taps (a sine per tap) cost as much as the scaling itself. Shared by threads.
std::shared_ptr<const Taps> tapsFor(size_t in, size_t out)
{
    constexpr size_t kKept = 8;
    struct Entry {
        size_t in, out;
        std::shared_ptr<const Taps> taps;
    };
    static std::mutex mutex;
    static std::vector<Entry> kept;
    {
        std::lock_guard lock(mutex);
        for (size_t i = 0; i < kept.size(); ++i)
            if (kept[i].in == in && kept[i].out == out) {
                auto taps = kept[i].taps;
                // The most recent first, so the oldest goes when a new pair comes.
                std::rotate(kept.begin(), kept.begin() + ptrdiff_t(i), kept.begin() + ptrdiff_t(i) + 1);
                return taps;
            }
    }
    auto taps = std::make_shared<const Taps>(makeTaps(in, out));
    std::lock_guard lock(mutex);
    kept.insert(kept.begin(), Entry { in, out, taps });
    if (kept.size() > kKept)
        kept.pop_back();
    return taps;
}

} // namespace

vImage_Error vImageScale_ARGB8888(const vImage_Buffer* src, const vImage_Buffer* dest, void*, vImage_Flags flags)
{
    if (flags & kvImageGetTempBufferSize)
        return 0;
    if (!valid(src) || !valid(dest))
        return kvImageNullPointerArgument;
    const size_t W = src->width, H = src->height, w = dest->width, h = dest->height;
    const auto txKept = tapsFor(W, w), tyKept = tapsFor(H, h);
    const Taps &tx = *txKept, &ty = *tyKept;
    // Horizontal pass into 16-bit rows (value x 64, signed for Lanczos' negative lobes).
    std::vector<int16_t> mid(W > 0 ? size_t(H) * w * 4 : 0);
    for (size_t y = 0; y < H; ++y) {
        const uint8_t* s = row(src, y);
        int16_t* m = &mid[y * w * 4];
        for (size_t x = 0; x < w; ++x) {
            int32_t acc[4] = { 0, 0, 0, 0 };
            const int16_t* wt = &tx.weights[x * tx.maxCount];
            const uint8_t* p = s + size_t(tx.start[x]) * 4;
            const int count = tx.count[x];
            int k = 0;
#if defined(__SSE2__)
            // Two taps at a time: the pixels' channels interleaved pairwise against the two
            // weights, multiplied and summed in one step (the same integer sums).
            __m128i sum = _mm_setzero_si128();
            const __m128i zero = _mm_setzero_si128();
            for (; k + 1 < count; k += 2) {
                int32_t a, b;
                std::memcpy(&a, p + k * 4, 4);
                std::memcpy(&b, p + k * 4 + 4, 4);
                const __m128i pa = _mm_unpacklo_epi8(_mm_cvtsi32_si128(a), zero);
                const __m128i pb = _mm_unpacklo_epi8(_mm_cvtsi32_si128(b), zero);
                const __m128i weights = _mm_set1_epi32(int32_t(uint32_t(uint16_t(wt[k])) | (uint32_t(uint16_t(wt[k + 1])) << 16)));
                sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpacklo_epi16(pa, pb), weights));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(acc), sum);
#endif
            for (; k < count; ++k)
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
