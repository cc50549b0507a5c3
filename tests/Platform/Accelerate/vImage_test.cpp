/*
 * Checks box convolution, matrix multiplication and scaling of four-byte pixels, mostly against
 * plain loops that compute the same result straight from its definition. Random pictures with
 * fixed seeds are handed to the library, and the outcome is compared byte by byte with what the
 * loops give. The picture type owns its bytes and carries a buffer description pointing into them,
 * so the library writes directly into memory the tests can read. Where source and destination are
 * the same, a copy is taken beforehand, because the loops need the pixels as they were.
 */
#include "support/FolioTest.h"

#include <Accelerate/vImage.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace {

class vImageTest : public FolioTest {
protected:
    // A picture that owns its memory. The rule to keep is that buf.data points at this object's
    // own bytes, so bytes must not be resized after construction.
    struct Picture {
        std::vector<uint8_t> bytes;
        vImage_Buffer buf;
        // pad adds unused bytes after each row. A width of 17 with a pad of 8 gives rows of 17 * 4
        // + 8 = 76 bytes, which exposes code that takes the row length to be width * 4. The bytes
        // start at zero.
        Picture(size_t w, size_t h, size_t pad = 0)
            : bytes((w * 4 + pad) * h)
        {
            // The fields of vImage_Buffer are data, height, width and row length, in that order:
            // height comes before width.
            buf = { bytes.data(), h, w, w * 4 + pad };
        }
        // A default copy would leave buf.data pointing into the other picture, so writing to the
        // copy would change the original and the comparisons with it would prove nothing.
        Picture(const Picture& o)
            : bytes(o.bytes)
            , buf(o.buf)
        {
            buf.data = bytes.data();
        }
        // Being noexcept lets a growing vector of pictures move them instead of copying their
        // pixels.
        Picture(Picture&& o) noexcept
            : bytes(std::move(o.bytes))
            , buf(o.buf)
        {
            buf.data = bytes.data();
        }
        // Finds byte c of pixel (x, y) through the row length, so padding is skipped: with rows of
        // 76 bytes, (2, 1) and c = 3 is byte 76 + 8 + 3 = 87. Nothing is bounds-checked.
        uint8_t& at(size_t x, size_t y, int c) { return bytes[y * buf.rowBytes + x * 4 + c]; }
    };
    // The same seed gives the same picture on every run, so a failure can be repeated. The padding
    // is filled with noise too, and a read that strays into it would therefore change the result.
    static Picture random(size_t w, size_t h, unsigned seed, size_t pad = 0)
    {
        Picture p(w, h, pad);
        std::mt19937 rng(seed);
        for (auto& b : p.bytes)
            b = uint8_t(rng());
        return p;
    }
    // The box average computed directly from its definition.
    static uint8_t directBox(Picture& src, long x, long y, int c, int kw, int kh, vImage_Flags edge, const uint8_t* bg)
    {
        long W = (long)src.buf.width, H = (long)src.buf.height;
        // sum collects the values and n how many were counted. n cannot stay zero, because the
        // centre pixel itself lies within the picture.
        uint32_t sum = 0, n = 0;
        // The minus binds first and the division cuts towards zero, so for kh = 3 the loop runs
        // from -1 to 1. An odd size gives exactly kh rows, evenly placed around the pixel.
        for (long dy = -kh / 2; dy <= kh / 2; ++dy)
            for (long dx = -kw / 2; dx <= kw / 2; ++dx) {
                long sx = x + dx, sy = y + dy;
                bool in = sx >= 0 && sx < W && sy >= 0 && sy < H;
                if (edge == kvImageEdgeExtend) {
                    // Positions outside take the nearest border pixel, so border values count
                    // several times near an edge and n is always kw * kh.
                    sum += src.at(std::clamp(sx, 0L, W - 1), std::clamp(sy, 0L, H - 1), c);
                    ++n;
                } else if (edge == kvImageBackgroundColorFill) {
                    // Outside positions count as the background colour, so bg must not be null
                    // with this flag.
                    sum += in ? src.at(sx, sy, c) : bg[c];
                    ++n;
                } else if (in) {
                    // Outside positions are left out and the divisor shrinks with them. A 7 x 3
                    // kernel at the top left corner covers 4 columns and 2 rows, so it divides by
                    // 8 and not by 21.
                    sum += src.at(sx, sy, c);
                    ++n;
                }
            }
        // Adding half the divisor rounds to the nearest value: a sum of 14 over 9 pixels gives (14
        // + 4) / 9 = 2, where plain division would give 1.
        return uint8_t((sum + n / 2) / n);
    }
};

TEST_F(vImageTest, BoxConvolveMatchesTheDirectSum)
{
    const uint8_t bg[4] = { 10, 20, 30, 40 };
    struct Case {
        int kw, kh;
        vImage_Flags edge;
    } cases[] = {
        { 3, 3, kvImageEdgeExtend }, { 11, 11, kvImageEdgeExtend }, { 13, 5, kvImageEdgeExtend }, { 1, 7, kvImageEdgeExtend },
        { 5, 5, kvImageBackgroundColorFill }, { 7, 3, kvImageTruncateKernel }, { 25, 25, kvImageEdgeExtend },
    };
    for (const auto& cs : cases) {
        // The source has padded rows and the destination has none, so the two row lengths must be
        // applied separately.
        auto src = random(17, 12, 1, 8);
        Picture dst(17, 12);
        // The library takes the kernel's height before its width, the reverse of the order in
        // Case. Swapped arguments would show up in the kernels that are not square, such as 13 x
        // 5.
        ASSERT_EQ(vImageBoxConvolve_ARGB8888(&src.buf, &dst.buf, nullptr, 0, 0, cs.kh, cs.kw, bg, cs.edge), kvImageNoError);
        for (long y = 0; y < 12; ++y)
            for (long x = 0; x < 17; ++x)
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(dst.at(x, y, c), directBox(src, x, y, c, cs.kw, cs.kh, cs.edge, bg)) << cs.kw << "x" << cs.kh << " edge " << cs.edge << " at " << x << "," << y << " c" << c;
    }
}

TEST_F(vImageTest, BoxConvolveInPlaceThreePassesAndRegion)
{
    // b starts as an exact copy of a, so the two ways of running the passes have the same input.
    auto a = random(20, 15, 7), b = a;
    Picture tmp(20, 15);
    // The blur's three passes: a -> tmp -> a -> tmp, against the same passes in place.
    vImageBoxConvolve_ARGB8888(&a.buf, &tmp.buf, nullptr, 0, 0, 11, 11, nullptr, kvImageEdgeExtend);
    vImageBoxConvolve_ARGB8888(&tmp.buf, &a.buf, nullptr, 0, 0, 11, 11, nullptr, kvImageEdgeExtend);
    vImageBoxConvolve_ARGB8888(&a.buf, &tmp.buf, nullptr, 0, 0, 11, 11, nullptr, kvImageEdgeExtend);
    // Each pass reads and writes the same memory. A result written too early would be picked up by
    // later pixels of the same pass, and the final bytes would differ.
    for (int i = 0; i < 3; ++i)
        vImageBoxConvolve_ARGB8888(&b.buf, &b.buf, nullptr, 0, 0, 11, 11, nullptr, kvImageEdgeExtend);
    // The whole byte arrays can be compared because neither picture has padding.
    EXPECT_EQ(tmp.bytes, b.bytes);
    // A region of interest reads around itself.
    auto src = random(10, 10, 3);
    Picture roi(4, 3);
    // The region begins at column 2, row 5 of the source, and its size comes from the 4 x 3
    // destination. Output pixel (3, 2) is therefore source pixel (5, 7), and its kernel may read
    // source pixels beyond the region.
    ASSERT_EQ(vImageBoxConvolve_ARGB8888(&src.buf, &roi.buf, nullptr, 2, 5, 3, 3, nullptr, kvImageEdgeExtend), kvImageNoError);
    EXPECT_EQ(roi.at(0, 0, 1), directBox(src, 2, 5, 1, 3, 3, kvImageEdgeExtend, nullptr));
    EXPECT_EQ(roi.at(3, 2, 2), directBox(src, 5, 7, 2, 3, 3, kvImageEdgeExtend, nullptr));
}

// Shapes that take the side and border paths: odd and one-pixel sides, kernels wider or taller than
// the picture, regions of interest at the edges, in place, and every edge rule including the copy of
// pixels whose kernel leaves the picture.
TEST_F(vImageTest, BoxConvolveEdgeShapesAndRegions)
{
    // The four channels have different values, so a background colour applied to the wrong channel
    // is noticed.
    const uint8_t bg[4] = { 200, 3, 90, 255 };
    const vImage_Flags edges[] = { kvImageEdgeExtend, kvImageBackgroundColorFill, kvImageTruncateKernel, kvImageCopyInPlace };
    struct Case {
        size_t w, h;
        int kw, kh;
        size_t offX, offY, outW, outH;
        bool inPlace;
    } cases[] = {
        { 1, 9, 5, 3, 0, 0, 1, 9, false },     // one pixel wide
        { 13, 1, 3, 7, 0, 0, 13, 1, false },   // one pixel tall
        { 7, 5, 21, 15, 0, 0, 7, 5, false },   // kernel larger than the picture both ways
        { 9, 6, 31, 1, 0, 0, 9, 6, true },     // wider than the picture, in place
        { 15, 11, 5, 7, 0, 0, 15, 11, true },  // odd sides, in place
        { 16, 12, 7, 5, 11, 0, 5, 12, false }, // region at the right edge
        { 16, 12, 3, 9, 0, 8, 16, 4, false },  // region at the bottom edge
        { 20, 14, 9, 3, 4, 3, 9, 7, false },   // region inside, kernel reaching out of it
        { 5, 5, 1, 1, 1, 2, 3, 2, false },     // identity kernel on a region
    };
    // Adds the copying edge rule to directBox, which does not know it, and passes the other rules
    // straight on.
    auto directWithCopy = [](Picture& src, long x, long y, int c, int kw, int kh, vImage_Flags edge, const uint8_t* bg) {
        long W = (long)src.buf.width, H = (long)src.buf.height;
        if (edge == kvImageCopyInPlace) {
            // A pixel whose kernel would cross the border is returned unchanged. For a width of 16
            // and a kernel 7 wide, columns 3 to 12 can be averaged and the three at either side
            // are copied.
            if (x - kw / 2 < 0 || x + kw / 2 >= W || y - kh / 2 < 0 || y + kh / 2 >= H)
                return src.at(x, y, c);
            edge = kvImageTruncateKernel; // the whole kernel is inside
        }
        return directBox(src, x, y, c, kw, kh, edge, bg);
    };
    for (const auto& cs : cases)
        for (vImage_Flags edge : edges) {
            auto src = random(cs.w, cs.h, unsigned(cs.w * 31 + cs.h), 4);
            // Taken before the call, since the in-place cases overwrite src and the direct sum
            // needs the pixels as they were.
            auto original = src;
            Picture out(cs.outW, cs.outH);
            // With the source as destination the region has to be the whole picture, which is why
            // the in-place cases have zero offsets and full sizes.
            const vImage_Buffer* dest = cs.inPlace ? &src.buf : &out.buf;
            ASSERT_EQ(vImageBoxConvolve_ARGB8888(&src.buf, dest, nullptr, cs.offX, cs.offY, cs.kh, cs.kw, bg, edge), kvImageNoError);
            // Output is counted from the region's own corner, so got at (x, y) is compared with
            // the original at (offX + x, offY + y).
            Picture& got = cs.inPlace ? src : out;
            for (size_t y = 0; y < cs.outH; ++y)
                for (size_t x = 0; x < cs.outW; ++x)
                    for (int c = 0; c < 4; ++c)
                        ASSERT_EQ(got.at(x, y, c), directWithCopy(original, long(cs.offX + x), long(cs.offY + y), c, cs.kw, cs.kh, edge, bg))
                            << cs.w << "x" << cs.h << " kernel " << cs.kw << "x" << cs.kh << " region " << cs.offX << "," << cs.offY << " edge " << edge
                            << " at " << x << "," << y << " c" << c;
        }
}

// Kernels whose sums need 32 bits, and one with a divisor past the fast paths, on every pixel.
TEST_F(vImageTest, BoxConvolveWideSumsEveryPixel)
{
    // Sixteen bits hold up to 65535. A 17 x 17 kernel can reach 289 * 255 = 73695. A 257 x 1
    // kernel reaches exactly 65535, which fits until the 128 for rounding is added.
    struct Case {
        int kw, kh;
        vImage_Flags edge;
    } cases[] = { { 17, 17, kvImageEdgeExtend }, { 257, 1, kvImageEdgeExtend }, { 101, 91, kvImageEdgeExtend }, { 41, 61, kvImageBackgroundColorFill } };
    const uint8_t bg[4] = { 1, 128, 254, 77 };
    for (const auto& cs : cases) {
        // At 23 x 19 the picture is smaller than three of these kernels in at least one direction,
        // so border handling and large sums are tested together.
        auto src = random(23, 19, 9);
        Picture dst(23, 19);
        ASSERT_EQ(vImageBoxConvolve_ARGB8888(&src.buf, &dst.buf, nullptr, 0, 0, cs.kh, cs.kw, bg, cs.edge), kvImageNoError);
        for (long y = 0; y < 19; ++y)
            for (long x = 0; x < 23; ++x)
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(dst.at(x, y, c), directBox(src, x, y, c, cs.kw, cs.kh, cs.edge, bg)) << cs.kw << "x" << cs.kh << " at " << x << "," << y << " c" << c;
    }
}

// Rows wide enough for the wide loops, with every remainder of their eight-pixel steps, regions
// that start inside the picture and in place: every pixel against the direct sum.
TEST_F(vImageTest, BoxConvolveWideRowsEveryRemainder)
{
    const uint8_t bg[4] = { 9, 250, 128, 0 };
    // An outW or outH of 0 stands for the full width or height of the picture, which changes from
    // run to run.
    struct Case {
        int kw, kh;
        vImage_Flags edge;
        size_t offX, offY, outW, outH;
        bool inPlace;
    } cases[] = {
        { 11, 11, kvImageEdgeExtend, 0, 0, 0, 0, false },
        { 3, 3, kvImageEdgeExtend, 0, 0, 0, 0, true },
        { 15, 1, kvImageBackgroundColorFill, 0, 0, 0, 0, false },
        { 1, 9, kvImageEdgeExtend, 0, 0, 0, 0, false },
        { 9, 5, kvImageCopyInPlace, 0, 0, 0, 0, false },
        { 7, 7, kvImageEdgeExtend, 3, 2, 20, 9, false },
        { 5, 3, kvImageBackgroundColorFill, 6, 1, 25, 10, false },
    };
    // Widths 32 to 40 leave every remainder from 0 to 7 when divided by eight, so the pixels left
    // over after the wide steps are reached in each possible number.
    for (const auto& cs : cases)
        for (size_t w = 32; w <= 40; ++w) {
            // The region may not reach past the right side. The tightest case is an offset of 6 in
            // a width of 32: 26 columns remain and 25 are asked for.
            const size_t h = 13, outW = cs.outW ? std::min(cs.outW, w - cs.offX) : w, outH = cs.outH ? cs.outH : h;
            auto src = random(w, h, unsigned(w * 7 + cs.kw), 12);
            auto original = src;
            Picture out(outW, outH);
            const vImage_Buffer* dest = cs.inPlace ? &src.buf : &out.buf;
            ASSERT_EQ(vImageBoxConvolve_ARGB8888(&src.buf, dest, nullptr, cs.offX, cs.offY, cs.kh, cs.kw, bg, cs.edge), kvImageNoError);
            Picture& got = cs.inPlace ? src : out;
            for (size_t y = 0; y < outH; ++y)
                for (size_t x = 0; x < outW; ++x)
                    for (int c = 0; c < 4; ++c) {
                        // Source coordinates of the output pixel, signed so that subtracting half
                        // a kernel near the border gives a negative number and does not wrap
                        // round.
                        const long sx = long(cs.offX + x), sy = long(cs.offY + y);
                        // True when part of the kernel falls outside the picture: at a width of 32
                        // and a kernel 9 wide, that is columns 0 to 3 and 28 to 31, whatever the
                        // row.
                        const bool leaves = sx - cs.kw / 2 < 0 || sx + cs.kw / 2 >= long(w) || sy - cs.kh / 2 < 0 || sy + cs.kh / 2 >= long(h);
                        // Under the copying rule such pixels keep their original value. The others
                        // have their whole kernel inside, so averaging with the truncating rule
                        // drops nothing and divides by the full kw * kh.
                        const uint8_t want = cs.edge == kvImageCopyInPlace
                            ? (leaves ? original.at(sx, sy, c) : directBox(original, sx, sy, c, cs.kw, cs.kh, kvImageTruncateKernel, bg))
                            : directBox(original, sx, sy, c, cs.kw, cs.kh, cs.edge, bg);
                        ASSERT_EQ(got.at(x, y, c), want) << w << " wide, kernel " << cs.kw << "x" << cs.kh << " edge " << cs.edge << " region "
                                                         << cs.offX << "," << cs.offY << " at " << x << "," << y << " c" << c;
                    }
        }
}

TEST_F(vImageTest, LargePicturesInAndOutOfPlace)
{
    // same is a second copy to be overwritten, while src stays intact for the direct sums further
    // down.
    auto src = random(640, 480, 11), same = src;
    Picture out(640, 480);
    ASSERT_EQ(vImageBoxConvolve_ARGB8888(&src.buf, &out.buf, nullptr, 0, 0, 13, 13, nullptr, kvImageEdgeExtend), kvImageNoError);
    vImageBoxConvolve_ARGB8888(&same.buf, &same.buf, nullptr, 0, 0, 13, 13, nullptr, kvImageEdgeExtend);
    EXPECT_EQ(out.bytes, same.bytes);
    std::mt19937 rng(3);
    // Checking each byte would take 640 * 480 * 4 * 169, about 208 million reads. The full
    // comparison above ties the two runs together, and 200 random samples tie them to the
    // definition.
    for (int i = 0; i < 200; ++i) {
        long x = rng() % 640, y = rng() % 480;
        int c = rng() % 4;
        ASSERT_EQ(out.at(x, y, c), directBox(src, x, y, c, 13, 13, kvImageEdgeExtend, nullptr)) << x << "," << y;
    }
    // A kernel whose sums need 32 bits.
    Picture wide(640, 480);
    // 21 * 21 * 255 = 112455 no longer fits into 16 bits, whereas the 13 x 13 kernel above stays
    // at 43095.
    vImageBoxConvolve_ARGB8888(&src.buf, &wide.buf, nullptr, 0, 0, 21, 21, nullptr, kvImageEdgeExtend);
    EXPECT_EQ(wide.at(300, 200, 2), directBox(src, 300, 200, 2, 21, 21, kvImageEdgeExtend, nullptr));
    // The bottom left corner, where more than half of the kernel lies outside and repeats border
    // pixels.
    EXPECT_EQ(wide.at(0, 479, 0), directBox(src, 0, 479, 0, 21, 21, kvImageEdgeExtend, nullptr));
}

TEST_F(vImageTest, BoxConvolveRejectsBadArguments)
{
    auto src = random(8, 8, 2);
    // big is one column wider than the source, so as a destination it asks for pixels the source
    // does not have.
    Picture dst(8, 8), big(9, 8);
    // An even kernel height has no middle row. The next two calls break the rule that exactly one
    // edge style must be given, first with none and then with two.
    EXPECT_EQ(vImageBoxConvolve_ARGB8888(&src.buf, &dst.buf, nullptr, 0, 0, 4, 3, nullptr, kvImageEdgeExtend), kvImageInvalidKernelSize);
    EXPECT_EQ(vImageBoxConvolve_ARGB8888(&src.buf, &dst.buf, nullptr, 0, 0, 3, 3, nullptr, kvImageNoFlags), kvImageInvalidEdgeStyle);
    EXPECT_EQ(vImageBoxConvolve_ARGB8888(&src.buf, &dst.buf, nullptr, 0, 0, 3, 3, nullptr, kvImageEdgeExtend | kvImageTruncateKernel), kvImageInvalidEdgeStyle);
    EXPECT_EQ(vImageBoxConvolve_ARGB8888(&src.buf, &big.buf, nullptr, 0, 0, 3, 3, nullptr, kvImageEdgeExtend), kvImageRoiLargerThanInputBuffer);
    EXPECT_EQ(vImageBoxConvolve_ARGB8888(nullptr, &dst.buf, nullptr, 0, 0, 3, 3, nullptr, kvImageEdgeExtend), kvImageNullPointerArgument);
    // With this flag the call returns the size of the scratch buffer it would need instead of a
    // status. Zero means none is required, which fits the null passed for it throughout these
    // tests.
    EXPECT_EQ(vImageBoxConvolve_ARGB8888(&src.buf, &dst.buf, nullptr, 0, 0, 3, 3, nullptr, kvImageEdgeExtend | kvImageGetTempBufferSize), 0);
}

TEST_F(vImageTest, MatrixMultiplyIsExactIntegerArithmetic)
{
    // The saturation matrix of the blur (s = 1.8) in 1/256 units, pixels laid out B, G, R, A.
    double s = 1.8;
    // Each row belongs to a source channel and each column to a result channel. The columns add up
    // to about 1 for whatever s is used, so equal B, G and R values come out nearly unchanged.
    double f[16] = {
        0.0722 + 0.9278 * s, 0.0722 - 0.0722 * s, 0.0722 - 0.0722 * s, 0,
        0.7152 - 0.7152 * s, 0.7152 + 0.2848 * s, 0.7152 - 0.7152 * s, 0,
        0.2126 - 0.2126 * s, 0.2126 - 0.2126 * s, 0.2126 + 0.7873 * s, 0,
        0, 0, 0, 1,
    };
    // The entries are rounded to whole 256ths. In the first column they become 446, -146 and -44,
    // which add up to 256, exactly one.
    int16_t m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = (int16_t)std::lround(f[i] * 256);
    auto src = random(9, 7, 5);
    Picture dst(9, 7);
    // The divisor 256 undoes the factor applied to the matrix.
    ASSERT_EQ(vImageMatrixMultiply_ARGB8888(&src.buf, &dst.buf, m, 256, nullptr, nullptr, kvImageNoFlags), kvImageNoError);
    for (size_t y = 0; y < 7; ++y)
        for (size_t x = 0; x < 9; ++x)
            for (int j = 0; j < 4; ++j) {
                int32_t sum = 0;
                for (int i = 0; i < 4; ++i)
                    sum += src.at(x, y, i) * m[i * 4 + j];
                // The division cuts towards zero without rounding, and then the value is limited
                // to a byte: a sum of -300 gives -1 and ends as 0.
                ASSERT_EQ(dst.at(x, y, j), std::clamp(sum / 256, 0, 255)) << x << "," << y << " c" << j;
            }
    // Grey pixels stay grey; alpha stays.
    Picture grey(1, 1);
    grey.at(0, 0, 0) = grey.at(0, 0, 1) = grey.at(0, 0, 2) = 100;
    grey.at(0, 0, 3) = 200;
    vImageMatrixMultiply_ARGB8888(&grey.buf, &grey.buf, m, 256, nullptr, nullptr, 0);
    // Rounding the entries may leave a column slightly off 256, so grey may shift by one. Alpha
    // has a single entry of exactly 256 and must stay the same.
    EXPECT_NEAR(grey.at(0, 0, 0), 100, 1);
    EXPECT_EQ(grey.at(0, 0, 3), 200);
    // Biases: pre-bias added before the product, post-bias before the division.
    int16_t id[16] = { 256, 0, 0, 0, 0, 256, 0, 0, 0, 0, 256, 0, 0, 0, 0, 256 };
    int16_t pre[4] = { 10, -10, 0, 0 };
    int32_t post[4] = { 128, 128, 128, 128 };
    Picture one(1, 1);
    one.at(0, 0, 0) = 250, one.at(0, 0, 1) = 5, one.at(0, 0, 2) = 7, one.at(0, 0, 3) = 9;
    vImageMatrixMultiply_ARGB8888(&one.buf, &one.buf, id, 256, pre, post, 0);
    // (250 + 10) * 256 + 128 = 66688, and divided by 256 that is 260, above the range of a byte.
    EXPECT_EQ(one.at(0, 0, 0), 255); // clamped
    EXPECT_EQ(one.at(0, 0, 1), 0);   // (-5 * 256 + 128) / 256 = -4 -> 0
    // (7 * 256 + 128) / 256 is 7.5 and is cut to 7: a post-bias of half the divisor rounds only
    // values that have a fraction to begin with.
    EXPECT_EQ(one.at(0, 0, 2), 7);
    // Dividing by zero is refused with an error code before any pixel is computed.
    EXPECT_EQ(vImageMatrixMultiply_ARGB8888(&one.buf, &one.buf, id, 0, nullptr, nullptr, 0), kvImageInvalidParameter);
}

TEST_F(vImageTest, ScaleKeepsFlatColourAndAveragesDetail)
{
    // With a flat picture any set of weights that adds up to one returns the same colour, so the
    // exact checks below catch weights that do not, at the borders as well as in the middle.
    Picture flat(40, 20);
    for (size_t y = 0; y < 20; ++y)
        for (size_t x = 0; x < 40; ++x)
            flat.at(x, y, 0) = 200, flat.at(x, y, 1) = 50, flat.at(x, y, 2) = 0, flat.at(x, y, 3) = 255;
    Picture quarter(10, 5);
    ASSERT_EQ(vImageScale_ARGB8888(&flat.buf, &quarter.buf, nullptr, kvImageNoFlags), kvImageNoError);
    for (size_t y = 0; y < 5; ++y)
        for (size_t x = 0; x < 10; ++x) {
            EXPECT_EQ(quarter.at(x, y, 0), 200);
            EXPECT_EQ(quarter.at(x, y, 1), 50);
            EXPECT_EQ(quarter.at(x, y, 3), 255);
        }
    // A fine checkerboard shrinks to its mean grey; the edges of a half-black, half-white picture stay.
    Picture checker(64, 64);
    for (size_t y = 0; y < 64; ++y)
        for (size_t x = 0; x < 64; ++x)
            for (int c = 0; c < 4; ++c)
                checker.at(x, y, c) = ((x + y) % 2) ? 255 : 0;
    Picture small(16, 16);
    vImageScale_ARGB8888(&checker.buf, &small.buf, nullptr, 0);
    // The mean of 0 and 255 is 127.5, and the filter may miss it by a little. Taking single pixels
    // without averaging would give 0 or 255.
    EXPECT_NEAR(small.at(8, 8, 1), 128, 3);
    Picture halves(32, 8);
    for (size_t y = 0; y < 8; ++y)
        for (size_t x = 0; x < 32; ++x)
            for (int c = 0; c < 4; ++c)
                halves.at(x, y, c) = x < 16 ? 0 : 255;
    Picture h8(8, 2);
    vImageScale_ARGB8888(&halves.buf, &h8.buf, nullptr, 0);
    // Output columns 0 and 7 stand for source columns 0 to 3 and 28 to 31, far from the step at
    // 16. They must be exactly black and white, with no bleeding from outside the picture.
    EXPECT_EQ(h8.at(0, 0, 0), 0);
    EXPECT_EQ(h8.at(7, 1, 0), 255);
    // Upscaling works too.
    Picture up(80, 40);
    EXPECT_EQ(vImageScale_ARGB8888(&flat.buf, &up.buf, nullptr, 0), kvImageNoError);
    // The far corner is where weights that reach past the border would darken the colour if they
    // were not made up for.
    EXPECT_EQ(up.at(79, 39, 0), 200);
}

TEST_F(vImageTest, ScaleGivesTheSamePixelsWhateverSizesCameBeforeAndOnAnyThread)
{
    // Odd and even tap counts, shrinking and growing, more size pairs than are kept at once.
    struct Pair {
        // W and H are the source size, w and h the size to scale to.
        size_t W, H, w, h;
    };
    const std::vector<Pair> pairs = { { 375, 267, 93, 66 }, { 320, 568, 80, 142 }, { 97, 53, 31, 17 }, { 40, 20, 80, 40 }, { 13, 7, 3, 2 },
        { 64, 64, 16, 16 }, { 200, 3, 50, 1 }, { 5, 300, 2, 75 }, { 750, 534, 187, 133 }, { 33, 33, 33, 33 } };
    auto scaled = [](const Picture& src, size_t w, size_t h) {
        Picture out(w, h);
        EXPECT_EQ(vImageScale_ARGB8888(&src.buf, &out.buf, nullptr, kvImageNoFlags), kvImageNoError);
        return out.bytes;
    };
    std::vector<Picture> sources;
    std::vector<std::vector<uint8_t>> first;
    for (size_t i = 0; i < pairs.size(); ++i) {
        // Each source has its own seed, so a result returned for the wrong pair would not match by
        // chance. The results of this first pass are the reference for all later ones.
        sources.push_back(random(pairs[i].W, pairs[i].H, unsigned(i + 1)));
        first.push_back(scaled(sources[i], pairs[i].w, pairs[i].h));
    }
    // Going backwards gives the size pairs other predecessors than in the first pass, so anything
    // left over from an earlier size would show. The inner loop tests i before lowering it, so the
    // unsigned index stops at 0 without wrapping.
    for (int round = 0; round < 2; ++round)
        for (size_t i = pairs.size(); i-- > 0;)
            EXPECT_EQ(scaled(sources[i], pairs[i].w, pairs[i].h), first[i]) << "pair " << i << ", round " << round;
    std::vector<std::thread> threads;
    // One counter for each thread, set up before the threads start, so no two threads write to the
    // same element and no lock is needed.
    std::vector<int> mismatches(4, 0);
    for (size_t t = 0; t < mismatches.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round)
                for (size_t i = 0; i < pairs.size(); ++i) {
                    // Shifts the starting point by three pairs for each thread: they begin at 0,
                    // 3, 6 and 9 and so tend to ask for different sizes at the same moment.
                    const size_t k = (i + t * 3) % pairs.size();
                    Picture out(pairs[k].w, pairs[k].h);
                    vImageScale_ARGB8888(&sources[k].buf, &out.buf, nullptr, kvImageNoFlags);
                    // The comparison adds 1 for a picture that differs. The counts are kept and
                    // checked on the main thread after the joins.
                    mismatches[t] += out.bytes != first[k];
                }
        });
    // All threads must have ended before the counters are read and before the pictures they use by
    // reference go away.
    for (auto& th : threads)
        th.join();
    for (size_t t = 0; t < mismatches.size(); ++t)
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

} // namespace
