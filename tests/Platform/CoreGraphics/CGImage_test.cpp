/*
 * Builds small pictures in memory, sends them through cropping, PNG, JPEG and GIF coding and block
 * reduction, and checks the resulting sizes and pixels. Pixels are 32-bit words with alpha in the
 * top byte, then red, green and blue, and colours are premultiplied by alpha. Lossless paths are
 * compared exactly, JPEG only by average error or a loose bound. Malformed input and pictures past
 * the size limit must yield a null image or an empty frame list. Only the GIF composition test
 * touches the disk, writing into the fixture's temporary directory and reading the bytes back.
 */
#include "support/FolioTest.h"

#include <CoreGraphics/CGImage.h>

#include <cairo.h>

#include <gif_lib.h>

#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

class CGImageTest : public FolioTest {
protected:
    // 16 x 8: left half red, right half blue, a green top row; opaque unless `alpha` < 255.
    static CGImageRef fixture(uint8_t alpha = 255)
    {
        // The last argument marks the picture opaque, so it has to agree with the alpha written
        // below.
        auto img = CGImage::create(16, 8, alpha == 255);
        auto* p = reinterpret_cast<uint32_t*>(img->mutableData());
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) {
                uint32_t r = 0, g = 0, b = 0;
                if (y == 0)
                    g = 255;
                else if (x < 8)
                    r = 255;
                else
                    b = 255;
                // Premultiplies with rounding to nearest: for alpha 128, (255 * 128 + 127) / 255
                // gives 128, and for alpha 0 every channel becomes 0.
                auto m = [alpha](uint32_t c) { return (c * alpha + 127) / 255; };
                // Indexing by y * 16 relies on rows being packed with no padding between them.
                p[y * 16 + x] = uint32_t(alpha) << 24 | m(r) << 16 | m(g) << 8 | m(b);
            }
        return img;
    }
    // The shift picks the channel: 24 for alpha, 16 for red, 8 for green and 0 for blue.
    static int channel(uint32_t v, int shift) { return int(v >> shift & 0xFF); }
};

TEST_F(CGImageTest, CropRoundsOutwardAndStaysInside)
{
    auto img = fixture();
    // x runs 7.5 to 9.5 and widens to 7 to 10; y runs 0.2 to 1.2 and widens to 0 to 2.
    auto c = CGImageCreateWithImageInRect(img, CGRectMake(7.5, 0.2, 2, 1));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->width(), 3u); // 7 ... 10
    EXPECT_EQ(c->height(), 2u);
    // Row 1 is read because row 0 is green across. Column 0 of the crop is source column 7, the
    // last red one, and column 2 is source column 9, which is blue.
    EXPECT_EQ(c->pixelAt(0, 1), 0xFFFF0000u);
    EXPECT_EQ(c->pixelAt(2, 1), 0xFF0000FFu);
    // The request reaches x 22 and y 14, so it is cut to the picture's 16 x 8 and leaves 4 x 4.
    auto edge = CGImageCreateWithImageInRect(img, CGRectMake(12, 4, 10, 10));
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->width(), 4u);
    EXPECT_EQ(edge->height(), 4u);
    // No overlap gives a null image, not an empty one, and so does a null source.
    EXPECT_FALSE(CGImageCreateWithImageInRect(img, CGRectMake(20, 0, 4, 4)));
    EXPECT_FALSE(CGImageCreateWithImageInRect(nullptr, CGRectMake(0, 0, 4, 4)));
}

TEST_F(CGImageTest, PNGRoundTripKeepsPixelsAndAlpha)
{
    // PNG stores colours without premultiplication. Exact equality still holds at 128 because the
    // channels are either zero or full, so dividing by alpha and multiplying again loses nothing.
    for (uint8_t alpha : { uint8_t(255), uint8_t(128), uint8_t(0) }) {
        auto img = fixture(alpha);
        std::string png = CGImageEncodePNG(img);
        ASSERT_EQ(CGImageDetectType(png), CGImageFileType::PNG);
        auto back = CGImageCreateWithData(png);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->width(), 16u);
        EXPECT_EQ(back->isOpaque(), alpha == 255);
        // Row 0 samples the green line; row 3 samples red at x 0 and blue at x 12.
        for (int y : { 0, 3 })
            for (int x : { 0, 12 })
                EXPECT_EQ(back->pixelAt(x, y), img->pixelAt(x, y)) << int(alpha) << " at " << x << "," << y;
    }
}

TEST_F(CGImageTest, JPEGRoundTripIsCloseAndQualityChangesSize)
{
    // A smooth photo-like picture.
    auto img = CGImage::create(64, 48, true);
    // The factors used below keep the channels within a byte: 63 * 4 = 252, 47 * 5 = 235 and 128 +
    // 31 = 159. An overflow would spill into the neighbouring channel.
    auto* p = reinterpret_cast<uint32_t*>(img->mutableData());
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            p[y * 64 + x] = 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | uint32_t(128 + (x ^ y) % 32);
    std::string hi = CGImageEncodeJPEG(img, 0.9), lo = CGImageEncodeJPEG(img, 0.5);
    ASSERT_EQ(CGImageDetectType(hi), CGImageFileType::JPEG);
    EXPECT_LT(lo.size(), hi.size());
    auto back = CGImageCreateWithData(hi);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isOpaque());
    EXPECT_EQ(back->width(), 64u);
    EXPECT_EQ(back->height(), 48u);
    double err = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            for (int s : { 0, 8, 16 })
                err += std::abs(channel(back->pixelAt(x, y), s) - channel(img->pixelAt(x, y), s));
    // The mean is taken over 64 * 48 * 3 = 9216 channel values and must stay below 3 levels out of
    // 255.
    EXPECT_LT(err / (64 * 48 * 3), 3.0);
    // Transparent pixels are written over black.
    auto clear = fixture(0);
    auto black = CGImageCreateWithData(CGImageEncodeJPEG(clear, 0.9));
    ASSERT_TRUE(black);
    // Pixel (4, 4) lies in the half that would be red if alpha were ignored; the bound of 8 leaves
    // room for JPEG loss.
    EXPECT_LT(channel(black->pixelAt(4, 4), 16), 8);
}

TEST_F(CGImageTest, ScaledDecodeLimitsTheLargerSide)
{
    auto img = CGImage::create(400, 300, true);
    std::string jpg = CGImageEncodeJPEG(img, 0.8);
    // The second argument caps the longer side and the other follows in proportion: 400 to 100
    // takes 300 to 75.
    auto small = CGImageCreateWithData(jpg, 100);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width(), 100u);
    EXPECT_EQ(small->height(), 75u);
    auto png = CGImageCreateWithData(CGImageEncodePNG(img), 40);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width(), 40u);
    EXPECT_EQ(png->height(), 30u);
}

TEST_F(CGImageTest, BrokenDataFailsCleanly)
{
    auto img = fixture();
    std::string png = CGImageEncodePNG(img), jpg = CGImageEncodeJPEG(img, 0.9);
    EXPECT_FALSE(CGImageCreateWithData(""));
    EXPECT_FALSE(CGImageCreateWithData("not a picture at all"));
    EXPECT_FALSE(CGImageCreateWithData(png.substr(0, png.size() / 2)));
    // A valid signature followed by junk gets past type detection by signature, so the failure has
    // to come from the decoder.
    EXPECT_FALSE(CGImageCreateWithData(std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, '\xff')));
    EXPECT_FALSE(CGImageCreateWithData(std::string("\xff\xd8\xff", 3)));
    // A JPEG cut after its header decodes to what it has, or fails; it never crashes.
    (void)CGImageCreateWithData(jpg.substr(0, jpg.size() * 2 / 3));
    EXPECT_FALSE(CGImageCreateWithData("GIF89a\x01\x00"));
    EXPECT_TRUE(CGImageCreateGIFFrames("GIF89a").empty());
}

TEST_F(CGImageTest, ExifOrientationIsRead)
{
    std::string jpg = CGImageEncodeJPEG(fixture(), 0.9);
    // With no orientation stored the answer is 1, the upright default.
    EXPECT_EQ(CGImageJPEGExifOrientation(jpg), 1);
    // APP1 "Exif" with a little-endian TIFF header and one IFD entry: orientation 6.
    std::string tiff("II*\0\x08\0\0\0", 8);
    tiff += std::string("\x01\x00", 2);                                   // one entry
    tiff += std::string("\x12\x01\x03\x00\x01\x00\x00\x00\x06\x00\x00\x00", 12);
    tiff += std::string(4, '\0');
    std::string payload = std::string("Exif\0\0", 6) + tiff;
    // A JPEG segment length counts its own two bytes but not the marker: the payload is 6 + 26 =
    // 32 bytes, so 34 is written, high byte first.
    size_t len = payload.size() + 2;
    std::string app1 = std::string("\xFF\xE1", 2) + char(len >> 8) + char(len & 0xFF) + payload;
    // The segment goes right after the two-byte start-of-image marker, ahead of the encoder's own
    // segments.
    std::string tagged = jpg.substr(0, 2) + app1 + jpg.substr(2);
    EXPECT_EQ(CGImageJPEGExifOrientation(tagged), 6);
    EXPECT_TRUE(CGImageCreateWithData(tagged));
    // A damaged Exif block reads as no orientation.
    std::string damaged = jpg.substr(0, 2) + std::string("\xFF\xE1\x00\x10", 4) + std::string("Exif\0\0II*\0\xFF\xFF\xFF\x7F", 14) + jpg.substr(2);
    // The segment length is still right, 2 + 14 = 16, so only the content of the block is bad.
    EXPECT_EQ(CGImageJPEGExifOrientation(damaged), 1);
}

TEST_F(CGImageTest, GIFFramesComposeWithTheirDelays)
{
    // Two 2 x 1 frames: red-red, then a frame that paints only the right pixel blue.
    std::string path = (tempDir / "two.gif").string();
    int err = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &err);
    ASSERT_TRUE(gif);
    GifColorType colors[4] = { { 255, 0, 0 }, { 0, 0, 255 }, { 0, 0, 0 }, { 0, 0, 0 } };
    ColorMapObject* map = GifMakeMapObject(4, colors);
    // The version belongs to the file header, which is written with the screen descriptor, so it
    // must be set first.
    EGifSetGifVersion(gif, true);
    ASSERT_EQ(EGifPutScreenDesc(gif, 2, 1, 2, 0, map), GIF_OK);
    // A graphics control extension applies to the image after it, so it is written before the
    // image descriptor. Delays are in hundredths of a second.
    auto frame = [&](int left, int width, GifByteType index, int delay) {
        GraphicsControlBlock gcb { DISPOSAL_UNSPECIFIED, false, delay, NO_TRANSPARENT_COLOR };
        GifByteType ext[4];
        size_t n = EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, (int)n, ext);
        EGifPutImageDesc(gif, left, 0, width, 1, false, nullptr);
        std::vector<GifByteType> line(width, index);
        EGifPutLine(gif, line.data(), width);
    };
    frame(0, 2, 0, 10);
    frame(1, 1, 1, 50);
    // Closing flushes the file, so it must come before the read below. The library made its own
    // copy of the colour map, which leaves this one for the test to free.
    EGifCloseFile(gif, &err);
    GifFreeMapObject(map);
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    auto frames = CGImageCreateGIFFrames(bytes);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_DOUBLE_EQ(frames[0].delay, 0.1);
    EXPECT_DOUBLE_EQ(frames[1].delay, 0.5);
    EXPECT_EQ(frames[1].image->pixelAt(0, 0), 0xFFFF0000u); // kept from the first frame
    EXPECT_EQ(frames[1].image->pixelAt(1, 0), 0xFF0000FFu);
    // The single-image decoder returns the first frame, so the right pixel is still red here, not
    // the blue of the second.
    auto first = CGImageCreateWithData(bytes);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pixelAt(1, 0), 0xFFFF0000u);
}

TEST_F(CGImageTest, APictureIsAtMostWhatCairoCanDraw)
{
    EXPECT_FALSE(CGImage::create(32768, 1, true));
    EXPECT_FALSE(CGImage::create(1, 32768, false));
    auto tallest = CGImage::create(1, 32767, false);
    ASSERT_TRUE(tallest);
    // 32767 is the largest side cairo accepts, so the surface must be valid exactly at the limit.
    EXPECT_EQ(cairo_surface_status(tallest->surface()), CAIRO_STATUS_SUCCESS);
    // A 6 x 32768 GIF canvas: once frames whose pictures could not be drawn or resampled.
    std::string gif("GIF87a\x06\x00\x00\x80\x81\x00\x00" "\x00\x00\x00\xff\x00\x00\x00\xff\x00\x00\x00\xff"
                    "\x2c\x00\x00\x00\x00\x06\x00\x04\x00\x00" "\x02\x13\x0c\xc5\x31\x14\xc7\x50\x1c\x43\x71\x0c\xc5"
                    "\x31\x14\xc7\x50\x1c\x43\x71\x05\x00\x3b", 58);
    EXPECT_TRUE(CGImageCreateGIFFrames(gif).empty());
    // Asking for a small decode does not get round the limit on the canvas.
    EXPECT_FALSE(CGImageCreateWithData(gif, 11));
}

TEST_F(CGImageTest, AGIFCanvasWiderThanAPictureGivesNoFrames)
{
    // A 37126 x 4 canvas (within the pixel limit, past the widest picture) with one 6 x 4 frame:
    // the frames once came back without pictures.
    const std::string gif("GIF87a\x06\x91\x04\x00\x81\x00\x00" "\x00\x00\x00\xff\x00\x00\x00\xff\x00\x00\x00\xff"
                          "\x2c\x00\x00\x00\x00\x06\x00\x04\x00\x00" "\x02\x13\x0c\xc5\x31\x14\xc7\x50\x1c\x43\x71\x0c\xc5"
                          "\x31\x14\xc7\x50\x1c\x43\x71\x05\x00\x3b", 58);
    EXPECT_TRUE(CGImageCreateGIFFrames(gif).empty());
    EXPECT_FALSE(CGImageCreateWithData(gif));
    // The same frame on a canvas of its own size reads.
    std::string small = gif;
    // Bytes 6 and 7 hold the canvas width, low byte first: 0x9106 is 37126, and clearing the high
    // byte leaves 6.
    small[6] = '\x06';
    small[7] = '\x00';
    auto frames = CGImageCreateGIFFrames(small);
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_TRUE(frames[0].image);
    EXPECT_EQ(frames[0].image->width(), 6u);
}

} // namespace

namespace {

TEST_F(CGImageTest, ReductionAveragesWholeBlocks)
{
    // 5 x 2: columns alternate black and white; a factor of 2 averages pairs, the last column alone.
    auto img = CGImage::create(5, 2, true);
    auto* p = reinterpret_cast<uint32_t*>(img->mutableData());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            p[y * 5 + x] = x % 2 ? 0xFFFFFFFFu : 0xFF000000u;
    // Sizes round up, so 5 / 2 gives 3 columns and 2 / 2 gives 1 row.
    auto r = CGImageCreateReducedByFactor(img, 2);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->width(), 3u);
    EXPECT_EQ(r->height(), 1u);
    // Two black and two white pixels average 127.5, which rounds up to 0x80.
    EXPECT_EQ(r->pixelAt(0, 0), 0xFF808080u);
    // Column 4 is black and has no partner; counting a missing neighbour would change its colour
    // or alpha.
    EXPECT_EQ(r->pixelAt(2, 0), 0xFF000000u);
    EXPECT_EQ(CGImageCreateReducedByFactor(img, 1), img);
    // The ratios are 2.5 across and 2 down, giving a whole factor of 2. An equal size gives 1, and
    // so does a zero target width, which cannot be divided by.
    EXPECT_EQ(CGImageReductionFactor(img, 2, 1), 2u);
    EXPECT_EQ(CGImageReductionFactor(img, 5, 2), 1u);
    EXPECT_EQ(CGImageReductionFactor(img, 0, 2), 1u);
}

} // namespace
