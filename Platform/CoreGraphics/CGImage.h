#pragma once
// Bitmaps. A CGImage is an immutable pixel buffer, always stored as 8-bit premultiplied ARGB in
// native 32-bit words (B, G, R, A in memory on little-endian hosts, cairo's ARGB32), row 0 at the
// top. Opaque images (decoded JPEGs, opaque contexts) say so in their alpha info.
#include <CoreGraphics/CGColor.h>
#include <CoreGraphics/CGGeometry.h>
#include <Foundation/NSObject.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

enum CGImageAlphaInfo : uint32_t {
    kCGImageAlphaNone = 0,
    kCGImageAlphaPremultipliedLast = 1,
    kCGImageAlphaPremultipliedFirst = 2,
    kCGImageAlphaLast = 3,
    kCGImageAlphaFirst = 4,
    kCGImageAlphaNoneSkipLast = 5,
    kCGImageAlphaNoneSkipFirst = 6,
    kCGImageAlphaOnly = 7,
};
using CGBitmapInfo = uint32_t;
inline constexpr CGBitmapInfo kCGBitmapAlphaInfoMask = 0x1F;
inline constexpr CGBitmapInfo kCGBitmapByteOrderMask = 0x7000;
inline constexpr CGBitmapInfo kCGBitmapByteOrderDefault = 0 << 12;
inline constexpr CGBitmapInfo kCGBitmapByteOrder16Little = 1 << 12;
inline constexpr CGBitmapInfo kCGBitmapByteOrder32Little = 2 << 12;
inline constexpr CGBitmapInfo kCGBitmapByteOrder16Big = 3 << 12;
inline constexpr CGBitmapInfo kCGBitmapByteOrder32Big = 4 << 12;

class CGImage : public NSObject {
public:
    // A width x height image with uninitialised (zeroed) pixels; nullptr for an empty or huge size.
    static std::shared_ptr<CGImage> create(size_t width, size_t height, bool opaque);
    // Copies native premultiplied ARGB32 rows (stride `bytesPerRow`).
    static std::shared_ptr<CGImage> createWithNativePixels(size_t width, size_t height, const uint8_t* data, size_t bytesPerRow, bool opaque);
    ~CGImage() override;

    size_t width() const { return m_width; }
    size_t height() const { return m_height; }
    size_t bytesPerRow() const { return m_bytesPerRow; }
    bool isOpaque() const { return m_opaque; }
    // Native premultiplied ARGB32 rows.
    const uint8_t* data() const { return m_pixels.data(); }
    // Writable only while the image is being built (decoders, contexts); images handed out are
    // never written again.
    uint8_t* mutableData() { return m_pixels.data(); }
    // A cairo surface over the pixels (for drawing the image); owned by the image.
    cairo_surface_t* surface() const;

    // The pixel at (x, y) as unpremultiplied 0xAARRGGBB (for tests and probes); 0 outside.
    uint32_t pixelAt(size_t x, size_t y) const;

protected:
    CGImage(size_t w, size_t h, bool opaque);

private:
    size_t m_width, m_height, m_bytesPerRow;
    bool m_opaque;
    std::vector<uint8_t> m_pixels;
    mutable cairo_surface_t* m_surface = nullptr;
};
using CGImageRef = std::shared_ptr<CGImage>;

inline void CGImageRelease(const CGImageRef&) { }
size_t CGImageGetWidth(const CGImageRef& image);
size_t CGImageGetHeight(const CGImageRef& image);
size_t CGImageGetBitsPerComponent(const CGImageRef& image);
size_t CGImageGetBitsPerPixel(const CGImageRef& image);
size_t CGImageGetBytesPerRow(const CGImageRef& image);
CGImageAlphaInfo CGImageGetAlphaInfo(const CGImageRef& image);
CGBitmapInfo CGImageGetBitmapInfo(const CGImageRef& image);
CGColorSpaceRef CGImageGetColorSpace(const CGImageRef& image);
// The part of the image inside `rect` (pixels, origin top left), rounded outward to whole pixels and
// limited to the image; nullptr when nothing of the image is inside.
CGImageRef CGImageCreateWithImageInRect(const CGImageRef& image, CGRect rect);
CGImageRef CGImageCreateCopy(const CGImageRef& image);
// The image shrunk by a whole factor k in both directions, each pixel the average of its k x k block
// (edge blocks average what they hold); the image itself for k <= 1. Drawing uses it before large
// reductions, where filtering every source pixel would cost as much as decoding.
CGImageRef CGImageCreateReducedByFactor(const CGImageRef& image, size_t k);
// The whole reduction factor worth taking when `image` is drawn into `pixelWidth` x `pixelHeight`
// device pixels: floor(min(width / pixelWidth, height / pixelHeight)), 1 when it does not shrink.
size_t CGImageReductionFactor(const CGImageRef& image, double pixelWidth, double pixelHeight);

// Decoding and encoding (JPEG through libjpeg-turbo, PNG through libpng, GIF through giflib).
// Failures (truncated, corrupt or unknown data) give nullptr / an empty result, never a crash.
enum class CGImageFileType { Unknown, JPEG, PNG, GIF };
CGImageFileType CGImageDetectType(std::string_view data);
// The first frame. With maxPixelSize > 0 the larger side is limited to it (a JPEG is then decoded
// with DCT scaling, then resampled), like ImageIO's thumbnail option; the aspect ratio is kept.
CGImageRef CGImageCreateWithData(std::string_view data, size_t maxPixelSize = 0);
// The EXIF orientation (1...8) of a JPEG, 1 when it has none.
int CGImageJPEGExifOrientation(std::string_view data);
struct CGImageGIFFrame {
    CGImageRef image;      // the frame composed over the earlier ones, full canvas size
    double delay = 0.1;    // seconds
};
// Every frame of a GIF; empty on failure.
std::vector<CGImageGIFFrame> CGImageCreateGIFFrames(std::string_view data);
// quality 0...1. Opaque encoding: transparent pixels come out composited over black, as the
// platform's JPEG encoder does.
std::string CGImageEncodeJPEG(const CGImageRef& image, double quality);
std::string CGImageEncodePNG(const CGImageRef& image);
