#pragma once
// Reads a QR code picture back as a phone's camera would, with zbar: transparent pixels read as
// the white paper behind them. Suites that use it link zbar (PkgConfig::ZBAR).
#include <CoreGraphics/CGImage.h>

#include <zbar.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace folio_test {

// The text of the QR code in `image`, if one is read.
inline std::optional<std::string> readQRCode(const CGImageRef& image)
{
    const size_t w = CGImageGetWidth(image), h = CGImageGetHeight(image);
    std::vector<uint8_t> grey(w * h);
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            const uint32_t p = image->pixelAt(x, y);
            const double a = (p >> 24) / 255.0, v = (p & 0xFF) / 255.0;
            grey[y * w + x] = uint8_t(255 * (a * v + (1 - a)));
        }
    zbar::zbar_image_scanner_t* scanner = zbar::zbar_image_scanner_create();
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    zbar::zbar_image_t* img = zbar::zbar_image_create();
    zbar::zbar_image_set_format(img, zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(img, unsigned(w), unsigned(h));
    zbar::zbar_image_set_data(img, grey.data(), grey.size(), nullptr);
    std::optional<std::string> text;
    if (zbar::zbar_scan_image(scanner, img) > 0)
        for (const zbar::zbar_symbol_t* s = zbar::zbar_image_first_symbol(img); s; s = zbar::zbar_symbol_next(s))
            if (zbar::zbar_symbol_get_type(s) == zbar::ZBAR_QRCODE)
                text = std::string(zbar::zbar_symbol_get_data(s), zbar::zbar_symbol_get_data_length(s));
    zbar::zbar_image_destroy(img);
    zbar::zbar_image_scanner_destroy(scanner);
    return text;
}

} // namespace folio_test
