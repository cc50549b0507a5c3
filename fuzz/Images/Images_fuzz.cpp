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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const CGImageFileType type = CGImageDetectType(bytes);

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
