// The five pictures a sign-up form's button may show, at the image host's root under the names the
// app stores: round cards of the app's five button colours with a white bar, 124 x 124 pixels.
#include "Service.h"

#include <png.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace orchid {

namespace {

struct Button {
    const char* file;
    unsigned char r, g, b;
};

// The position of an entry is also the position of its drawn picture in signUpButtonPicture. Names
// must be lower case, because the requested route is lowered before it is compared. pictureRoutes
// repeats the same names, so a new button has to be added in both places.
constexpr std::array<Button, 5> kButtons { {
    { "09af374940fbfe480b6cbfe872527a19.png", 250, 97, 67 },
    { "62a2aa38945459663f2167b1f7f12a49.png", 52, 152, 219 },
    { "0afd78c6c9d725f9837b62f141b1d74e.png", 46, 204, 113 },
    { "7381fa2e75171c8dc4fa82ceec1ab2e6.png", 155, 89, 182 },
    { "b5a498121520b01f0cbebcb2d8303fd7.png", 241, 196, 15 },
} };

// Clamps the point to the rectangle shrunk by the radius and measures the distance to the clamped
// point. With the 124-pixel card and radius 18, (0.5, 0.5) clamps to (18, 18): 612.5 is over 324,
// so the corner is outside. (0.5, 60.5) clamps to (18, 60.5): 306.25 is inside.
bool insideRounded(double x, double y, double x0, double y0, double x1, double y1, double radius)
{
    if (x < x0 || x >= x1 || y < y0 || y >= y1)
        return false;
    const double cx = std::fmin(std::fmax(x, x0 + radius), x1 - radius);
    const double cy = std::fmin(std::fmax(y, y0 + radius), y1 - radius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

std::string drawn(const Button& button)
{
    const int w = 124, h = 124;
    std::vector<unsigned char> px(size_t(w) * h * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &px[(size_t(y) * w + x) * 4];
            // Sampling at pixel centres keeps the shape symmetric: columns 0 and 123 both lie 0.5
            // from their edge.
            const double fx = x + 0.5, fy = y + 0.5;
            // The bar lies within the card, so it has to be tested first or the card's colour
            // would cover it. Pixels in neither shape keep their zeros and stay transparent.
            if (insideRounded(fx, fy, 22, 54, 102, 70, 8)) {
                p[0] = p[1] = p[2] = p[3] = 255;
            } else if (insideRounded(fx, fy, 0, 0, w, h, 18)) {
                p[0] = button.r;
                p[1] = button.g;
                p[2] = button.b;
                p[3] = 255;
            }
        }
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer, libpng only reports the size needed. A row stride of 0 means tightly packed
    // rows, here 124 * 4 = 496 bytes each.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, px.data(), 0, nullptr) || size == 0)
        return {};
    std::string bytes(size, '\0');
    // size goes in as the room available and comes back as the number of bytes written.
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, px.data(), 0, nullptr))
        bytes.clear();
    bytes.resize(size);
    png_image_free(&image);
    return bytes;
}

} // namespace

Answer signUpButtonPicture(Call& c)
{
    // Drawn once, by whichever server thread asks first.
    static const std::array<std::string, 5> pictures = [] {
        std::array<std::string, 5> out;
        for (size_t i = 0; i < kButtons.size(); ++i)
            out[i] = drawn(kButtons[i]);
        return out;
    }();
    if (lower(c.r.service) == "img")
        for (size_t i = 0; i < kButtons.size(); ++i)
            if (lower(c.r.route) == std::string("/") + kButtons[i].file)
                return plainStatus(200, pictures[i], "image/png");
    return plainStatus(404, "not found");
}

} // namespace orchid
