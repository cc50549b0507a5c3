// Arbitrary bytes as a picture (a download, a photo from the library): the JPEG, PNG and GIF decoders,
// the thumbnail size limit, every frame of a GIF and the hand-written EXIF orientation reader. A
// decoder must refuse what it cannot read without a crash, and what it gives must be a picture of
// the size asked for.
#include "support/FuzzCheck.h"

#include <CoreGraphics/CGImage.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void checkPicture(const CGImageRef& image, size_t maxPixelSize)
{
    if (!image)
        return;
    FUZZ_CHECK(image->width() > 0 && image->height() > 0);
    FUZZ_CHECK(image->bytesPerRow() >= image->width() * 4);
    if (maxPixelSize > 0)
        FUZZ_CHECK(std::max(image->width(), image->height()) <= maxPixelSize);
}

// Pictures up to the decoders' own limit (16384 x 16384) are read, but a 60-byte file declaring tens
// of millions of pixels costs seconds of filling and resampling and teaches the fuzzer nothing the
// same file at a smaller size does not. Files declaring more than this many pixels (the canvas, or
// any GIF frame) are left out here; the refusal of sizes past the limit is the same code either way.
constexpr uint64_t kFuzzPixelBudget = 1u << 20;

uint64_t be16(const uint8_t* p) { return uint64_t(p[0]) << 8 | p[1]; }
uint64_t le16(const uint8_t* p) { return uint64_t(p[1]) << 8 | p[0]; }

// The largest pixel count the file declares, as far as a quick walk of its headers finds.
uint64_t declaredPixels(const uint8_t* d, size_t n, CGImageFileType type)
{
    uint64_t most = 0;
    switch (type) {
    case CGImageFileType::PNG:
        if (n >= 24)
            most = (be16(d + 16) << 16 | be16(d + 18)) * (be16(d + 20) << 16 | be16(d + 22));
        break;
    case CGImageFileType::JPEG:
        for (size_t pos = 2; pos + 9 <= n && d[pos] == 0xFF;) {
            const uint8_t marker = d[pos + 1];
            if (marker == 0xD8 || marker == 0xFF || (marker >= 0xD0 && marker <= 0xD7)) {
                pos += marker == 0xFF ? 1 : 2;
                continue;
            }
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
                most = std::max(most, be16(d + pos + 5) * be16(d + pos + 7));
            pos += 2 + be16(d + pos + 2);
        }
        break;
    case CGImageFileType::GIF: {
        if (n < 13)
            break;
        most = le16(d + 6) * le16(d + 8);
        size_t pos = 13 + ((d[10] & 0x80) ? 3u << ((d[10] & 7) + 1) : 0);
        auto skipBlocks = [&] {
            while (pos < n && d[pos] != 0)
                pos += 1 + d[pos];
            ++pos;
        };
        while (pos < n) {
            if (d[pos] == 0x21) {
                pos += 2;
                skipBlocks();
            } else if (d[pos] == 0x2C && pos + 10 <= n) {
                most = std::max(most, le16(d + pos + 5) * le16(d + pos + 7));
                const uint8_t flags = d[pos + 9];
                pos += 10 + ((flags & 0x80) ? 3u << ((flags & 7) + 1) : 0) + 1;
                skipBlocks();
            } else {
                break;
            }
        }
        break;
    }
    case CGImageFileType::Unknown:
        break;
    }
    return most;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const CGImageFileType type = CGImageDetectType(bytes);
    if (declaredPixels(data, size, type) > kFuzzPixelBudget)
        return 0;

    // The thumbnail limit comes from the last byte, so a file's ending chooses it (0: none).
    const size_t maxPixelSize = size > 0 ? data[size - 1] % 48 : 0;
    const CGImageRef picture = CGImageCreateWithData(bytes, maxPixelSize);
    checkPicture(picture, maxPixelSize);
    FUZZ_CHECK(!picture || type != CGImageFileType::Unknown);

    const int orientation = CGImageJPEGExifOrientation(bytes);
    FUZZ_CHECK(orientation >= 1 && orientation <= 8);
    FUZZ_CHECK(type == CGImageFileType::JPEG || orientation == 1);

    const auto frames = CGImageCreateGIFFrames(bytes);
    FUZZ_CHECK(frames.empty() || type == CGImageFileType::GIF);
    for (const auto& frame : frames) {
        checkPicture(frame.image, 0);
        FUZZ_CHECK(frame.image && frame.image->width() == frames.front().image->width() && frame.image->height() == frames.front().image->height());
        FUZZ_CHECK(frame.delay > 0);
    }
    if (type == CGImageFileType::GIF && maxPixelSize == 0)
        FUZZ_CHECK(!picture == frames.empty()); // the picture of a GIF is its first frame
    return 0;
}
