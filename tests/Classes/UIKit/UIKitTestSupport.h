#pragma once
// Small helpers of the UI kit tests: pictures built pixel by pixel and pixel probes.
#include <CoreGraphics/CGImage.h>
#include <UIKit/UIImage.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace uikit_test {

// 0xAARRGGBB (straight alpha).
inline uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }
inline uint32_t alphaOf(uint32_t p) { return p >> 24; }
inline uint32_t redOf(uint32_t p) { return (p >> 16) & 0xff; }
inline uint32_t greenOf(uint32_t p) { return (p >> 8) & 0xff; }
inline uint32_t blueOf(uint32_t p) { return p & 0xff; }

// A bitmap of w x h pixels whose pixel (x, y) (top-left origin) is colour(x, y) as 0xAARRGGBB.
inline CGImageRef makeBitmap(size_t w, size_t h, const std::function<uint32_t(size_t, size_t)>& colour)
{
    std::vector<uint8_t> px(w * h * 4);
    bool opaque = true;
    for (size_t y = 0; y < h; ++y) {
        for (size_t x = 0; x < w; ++x) {
            const uint32_t c = colour(x, y);
            const uint32_t a = alphaOf(c);
            opaque = opaque && a == 255;
            auto pre = [a](uint32_t v) { return uint8_t((v * a + 127) / 255); };
            uint8_t* p = &px[(y * w + x) * 4];
            p[0] = pre(blueOf(c));
            p[1] = pre(greenOf(c));
            p[2] = pre(redOf(c));
            p[3] = uint8_t(a);
        }
    }
    return CGImage::createWithNativePixels(w, h, px.data(), w * 4, opaque);
}

inline std::shared_ptr<UIImage> makeImage(size_t w, size_t h, const std::function<uint32_t(size_t, size_t)>& colour,
    double scale = 1, UIImageOrientation orientation = UIImageOrientationUp)
{
    return UIImage::imageWithCGImage(makeBitmap(w, h, colour), scale, orientation);
}

inline std::shared_ptr<UIImage> solidImage(size_t w, size_t h, uint32_t colour, double scale = 1)
{
    return makeImage(w, h, [colour](size_t, size_t) { return colour; }, scale);
}

inline uint32_t pixel(const std::shared_ptr<UIImage>& image, size_t x, size_t y) { return image->CGImage()->pixelAt(x, y); }

} // namespace uikit_test
