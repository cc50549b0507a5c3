/*
 * Draws the sample pictures in code, encodes them to JPEG or PNG bytes in memory, and fills photo
 * library folders on disk. Each scene function passes a lambda to draw(), which runs it at once on
 * a fresh bitmap context; shapes go on back to front, the caption last. Scenes place things by
 * fractions of width and height, so one function serves several picture shapes. ALMakeSamplePhotos
 * gathers the encoded pictures in a list, and ALWriteSamplePhotos turns the list's order into
 * rising modification times, which the library sorts by. ALCopyPhotosIntoEmptyLibrary stands apart
 * from the drawing: it copies files already on disk.
 */
#include <AssetsLibrary/ALSamplePhotos.h>

#include <CoreGraphics/CGContext.h>
#include <CoreGraphics/CGImage.h>
#include <Foundation/NSData.h>
#include <UIKit/NSStringDrawing.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Components run from 0 to 1, as CGContextSetRGBFillColor takes them.
struct RGB {
    double r, g, b;
};

// Linear blend: t = 0 gives a, t = 1 gives b. t is not clamped, so callers keep it within 0 to 1.
RGB mix(RGB a, RGB b, double t)
{
    return { a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t };
}

// Paints nothing itself: it sets the context's fill colour, which holds for later shapes until the
// next call.
void fill(const CGContextRef& c, RGB colour, double alpha = 1)
{
    CGContextSetRGBFillColor(c, colour.r, colour.g, colour.b, alpha);
}

// A vertical gradient in bands (cheap and smooth enough once encoded).
void sky(const CGContextRef& c, double w, double h, RGB top, RGB bottom)
{
    const int bands = 64;
    for (int i = 0; i < bands; ++i) {
        // Dividing by bands - 1 makes the first band exactly `top` and the last exactly `bottom`.
        fill(c, mix(top, bottom, double(i) / (bands - 1)));
        // The extra unit of height overlaps the next band, so rounding leaves no seam. With h =
        // 1536 a band is 24 high and drawn 25. The last one spills a unit below h: past the
        // picture's edge in most scenes, and under the first water band in seaScene.
        CGContextFillRect(c, CGRectMake(0, h * i / bands, w, h / bands + 1));
    }
}

// Fills everything from a wavy crest down to h. The two sine weights add up to 1, so the crest
// stays within `amplitude` of `base`. `waves` is the number of slow waves across the width, and
// `phase` shifts the outline so two ridges differ.
void ridge(const CGContextRef& c, double w, double h, double base, double amplitude, double waves, double phase, RGB colour)
{
    fill(c, colour);
    CGContextMoveToPoint(c, 0, h);
    const int steps = 200;
    for (int i = 0; i <= steps; ++i) {
        // The outline depends on i / steps and not on pixels, so a panorama gets the same number
        // of waves as a portrait, only stretched.
        double x = w * i / steps;
        double y = base - amplitude * (0.6 * std::sin(waves * 2 * M_PI * i / steps + phase) + 0.4 * std::sin(waves * 5.3 * M_PI * i / steps + phase * 1.7));
        CGContextAddLineToPoint(c, x, y);
    }
    // Down to the bottom right corner; the fill closes the path along the bottom edge to the
    // starting corner.
    CGContextAddLineToPoint(c, w, h);
    CGContextFillPath(c);
}

// The caption: the scene's name and its size, on a dark band at the bottom.
void caption(const CGContextRef& c, double w, double h, const std::string& title, const std::string& size)
{
    const double unit = std::min(w, h);
    // The band follows the shorter side, so a panorama's caption stays in proportion: 6000 x 1200
    // gives 192. The minimum of 60 takes over when the shorter side is under 375.
    const double band = std::max(60.0, unit * 0.16);
    fill(c, { 0, 0, 0 }, 0.55);
    CGContextFillRect(c, CGRectMake(0, h - band, w, band));
    auto font = UIFont::boldSystemFontOfSize(band * 0.36);
    auto small = UIFont::systemFontOfSize(band * 0.26);
    NSAttributes big { { NSFontAttributeName, font }, { NSForegroundColorAttributeName, UIColor::whiteColor() } };
    NSAttributes light { { NSFontAttributeName, small }, { NSForegroundColorAttributeName, UIColor::colorWithWhite(0.85, 1) } };
    NSStringDrawing::drawAtPoint(title, CGPointMake(band * 0.3, h - band * 0.92), big);
    NSStringDrawing::drawAtPoint(size, CGPointMake(band * 0.3, h - band * 0.45), light);
}

std::string sizeText(size_t w, size_t h)
{
    return std::to_string(w) + " × " + std::to_string(h);
}

// Opaque and at scale 1, so one drawing unit is one pixel and the image is exactly w x h. The
// scene runs before this returns, which is why the scene lambdas may capture their arguments by
// reference. nullptr when the context yields no image.
CGImageRef draw(size_t w, size_t h, const std::function<void(const CGContextRef&, double, double)>& scene)
{
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(CGFloat(w), CGFloat(h)), true, 1);
    scene(UIGraphicsGetCurrentContext(), double(w), double(h));
    // The image has to be taken while the context is still current, before it is ended.
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image ? image->CGImage() : nullptr;
}

CGImageRef landscapeScene(size_t w, size_t h, const std::string& title, RGB top, RGB bottom, RGB hills, double phase)
{
    return draw(w, h, [&](const CGContextRef& c, double W, double H) {
        sky(c, W, H, top, bottom);
        fill(c, { 1.0, 0.93, 0.7 });
        const double sun = std::min(W, H) * 0.12;
        CGContextFillEllipseInRect(c, CGRectMake(W * 0.7 - sun, H * 0.28 - sun, 2 * sun, 2 * sun));
        // The far ridge goes first and is blended 45% towards the horizon colour to look hazy: a
        // red of 0.2 against 0.9 becomes 0.515. The near ridge then covers its lower part in the
        // plain colour.
        ridge(c, W, H, H * 0.62, H * 0.08, 2.5, phase, mix(hills, bottom, 0.45));
        ridge(c, W, H, H * 0.74, H * 0.06, 3.5, phase + 1, hills);
        caption(c, W, H, title, sizeText(w, h));
    });
}

CGImageRef seaScene(size_t w, size_t h, const std::string& title)
{
    return draw(w, h, [&](const CGContextRef& c, double W, double H) {
        sky(c, W, H * 0.55, { 0.45, 0.7, 0.95 }, { 0.85, 0.93, 1.0 });
        for (int i = 0; i < 24; ++i) {
            fill(c, mix({ 0.1, 0.45, 0.7 }, { 0.02, 0.2, 0.4 }, i / 23.0));
            // Water bands start where the sky's height ends, at 0.55 H, and overlap by one unit
            // like the sky's.
            CGContextFillRect(c, CGRectMake(0, H * 0.55 + H * 0.45 * i / 24, W, H * 0.45 / 24 + 1));
        }
        // A sailing boat.
        fill(c, { 0.95, 0.95, 0.92 });
        CGContextMoveToPoint(c, W * 0.45, H * 0.52);
        CGContextAddLineToPoint(c, W * 0.45, H * 0.25);
        CGContextAddLineToPoint(c, W * 0.58, H * 0.52);
        CGContextFillPath(c);
        fill(c, { 0.55, 0.2, 0.12 });
        CGContextMoveToPoint(c, W * 0.38, H * 0.53);
        CGContextAddLineToPoint(c, W * 0.62, H * 0.53);
        CGContextAddLineToPoint(c, W * 0.58, H * 0.58);
        CGContextAddLineToPoint(c, W * 0.42, H * 0.58);
        CGContextFillPath(c);
        caption(c, W, H, title, sizeText(w, h));
    });
}

CGImageRef flowerScene(size_t w, size_t h, const std::string& title)
{
    return draw(w, h, [&](const CGContextRef& c, double W, double H) {
        sky(c, W, H, { 0.2, 0.45, 0.25 }, { 0.1, 0.25, 0.12 });
        const double cx = W / 2, cy = H * 0.42, r = std::min(W, H) * 0.14;
        fill(c, { 0.95, 0.45, 0.6 });
        for (int i = 0; i < 8; ++i) {
            double a = i * M_PI / 4;
            // Petal centres lie 1.3 r from the middle at steps of 45 degrees; subtracting r turns
            // a centre into the rectangle's corner. The yellow disc is drawn afterwards to cover
            // their inner ends.
            CGContextFillEllipseInRect(c, CGRectMake(cx + std::cos(a) * r * 1.3 - r, cy + std::sin(a) * r * 1.3 - r, 2 * r, 2 * r));
        }
        fill(c, { 1.0, 0.8, 0.2 });
        CGContextFillEllipseInRect(c, CGRectMake(cx - r, cy - r, 2 * r, 2 * r));
        caption(c, W, H, title, sizeText(w, h));
    });
}

CGImageRef cityScene(size_t w, size_t h, const std::string& title)
{
    return draw(w, h, [&](const CGContextRef& c, double W, double H) {
        sky(c, W, H, { 0.05, 0.05, 0.2 }, { 0.35, 0.15, 0.4 });
        unsigned seed = 7;
        // A small generator with a fixed seed, so the skyline is the same on each run. Unsigned
        // arithmetic wraps by definition. Each call moves the sequence on, so adding or dropping
        // one changes everything drawn after it.
        auto next = [&seed] { seed = seed * 1103515245u + 12345u; return (seed >> 16) & 0x7FFF; };
        double x = 0;
        while (x < W) {
            // Widths run from 0.08 to 0.179 of W and heights from 0.25 to 0.599 of H. The width is
            // never zero, so x keeps advancing and the loop ends; the last building may run past
            // the right edge.
            double bw = W * (0.08 + (next() % 100) / 1000.0), bh = H * (0.25 + (next() % 350) / 1000.0);
            fill(c, { 0.08, 0.08, 0.12 });
            CGContextFillRect(c, CGRectMake(x, H - bh, bw, bh));
            fill(c, { 1.0, 0.85, 0.4 });
            for (double wy = H - bh + bw * 0.15; wy < H - bw * 0.2; wy += bw * 0.22)
                for (double wx = x + bw * 0.15; wx < x + bw * 0.8; wx += bw * 0.25)
                    if (next() % 3)
                        CGContextFillRect(c, CGRectMake(wx, wy, bw * 0.1, bw * 0.1));
            x += bw + W * 0.01;
        }
        caption(c, W, H, title, sizeText(w, h));
    });
}

CGImageRef screenshotScene(size_t w, size_t h)
{
    return draw(w, h, [&](const CGContextRef& c, double W, double H) {
        fill(c, { 0.96, 0.96, 0.97 });
        CGContextFillRect(c, CGRectMake(0, 0, W, H));
        fill(c, { 0.99, 0.14, 0.33 });
        CGContextFillRect(c, CGRectMake(0, 0, W, H * 0.1));
        NSAttributes bar { { NSFontAttributeName, UIFont::boldSystemFontOfSize(W * 0.05) }, { NSForegroundColorAttributeName, UIColor::whiteColor() } };
        NSStringDrawing::drawAtPoint("Screenshot", CGPointMake(W * 0.05, H * 0.035), bar);
        for (int i = 0; i < 6; ++i) {
            // Rows are 0.12 H apart and 0.1 H high, leaving a gap of 0.02 H; the sixth ends at
            // 0.83 H.
            double y = H * 0.13 + i * H * 0.12;
            fill(c, { 1, 1, 1 });
            CGContextFillRect(c, CGRectMake(W * 0.04, y, W * 0.92, H * 0.1));
            fill(c, mix({ 0.4, 0.6, 0.9 }, { 0.9, 0.6, 0.3 }, i / 5.0));
            CGContextFillRect(c, CGRectMake(W * 0.07, y + H * 0.015, H * 0.07, H * 0.07));
            fill(c, { 0.75, 0.75, 0.78 });
            CGContextFillRect(c, CGRectMake(W * 0.07 + H * 0.09, y + H * 0.03, W * 0.5, H * 0.012));
            CGContextFillRect(c, CGRectMake(W * 0.07 + H * 0.09, y + H * 0.06, W * 0.35, H * 0.012));
        }
        caption(c, W, H, "PNG screenshot", sizeText(w, h));
    });
}

// The upright scene of the sideways photo: an arrow pointing up, so a picture shown unturned is
// plain to see.
CGImageRef uprightArrowScene(size_t w, size_t h)
{
    return draw(w, h, [&](const CGContextRef& c, double W, double H) {
        sky(c, W, H, { 0.98, 0.85, 0.55 }, { 0.95, 0.55, 0.35 });
        fill(c, { 0.2, 0.2, 0.3 });
        CGContextMoveToPoint(c, W * 0.5, H * 0.1);
        CGContextAddLineToPoint(c, W * 0.8, H * 0.4);
        CGContextAddLineToPoint(c, W * 0.6, H * 0.4);
        CGContextAddLineToPoint(c, W * 0.6, H * 0.7);
        CGContextAddLineToPoint(c, W * 0.4, H * 0.7);
        CGContextAddLineToPoint(c, W * 0.4, H * 0.4);
        CGContextAddLineToPoint(c, W * 0.2, H * 0.4);
        CGContextFillPath(c);
        // The caption gives the upright size; the stored picture has width and height swapped.
        caption(c, W, H, "Up (stored sideways, EXIF 6)", sizeText(w, h));
    });
}

// The stored pixels of a picture to be shown turned a quarter clockwise (EXIF 6): the upright
// picture turned a quarter counter-clockwise.
CGImageRef turnedCounterClockwise(const CGImageRef& upright)
{
    const size_t w = upright->width(), h = upright->height();
    // Width and height swap: an upright 1536 x 2048 picture is stored as 2048 x 1536.
    auto out = CGImage::create(h, w, true);
    for (size_t y = 0; y < w; ++y) {
        // Pixels are copied as whole 32-bit values, so both images must use four bytes a pixel.
        // Rows are found through bytesPerRow, which may exceed width times four.
        auto* row = reinterpret_cast<uint32_t*>(out->mutableData() + y * out->bytesPerRow());
        for (size_t x = 0; x < h; ++x) {
            // Turned a quarter clockwise, stored (x, y) shows at upright (w - 1 - y, x).
            const size_t ux = w - 1 - y, uy = x;
            // Example with w = 1536: stored (0, 0) takes upright (1535, 0), so the top right
            // corner lands at the top left.
            row[x] = reinterpret_cast<const uint32_t*>(upright->data() + uy * upright->bytesPerRow())[ux];
        }
    }
    return out;
}

// A JPEG with a minimal EXIF segment holding only the orientation.
std::string withExifOrientation(const std::string& jpeg, int orientation)
{
    // The explicit lengths are needed throughout: these strings hold zero bytes, at which a plain
    // C string would end.
    std::string tiff("II\x2A\x00\x08\x00\x00\x00", 8);
    tiff += std::string("\x01\x00", 2);
    tiff += std::string("\x12\x01\x03\x00\x01\x00\x00\x00", 8);
    // "II" marks the data as little-endian, so the value's low byte comes first and zeros follow
    // it.
    tiff += char(orientation);
    tiff += std::string("\x00\x00\x00\x00\x00\x00\x00", 7);
    std::string payload = std::string("Exif\0\0", 6) + tiff;
    // A JPEG segment's length counts its own two bytes but not the marker: 6 + 26 bytes of payload
    // give 34, written high byte first.
    const size_t length = payload.size() + 2;
    // The segment goes straight after the two-byte start marker, ahead of the encoder's own
    // segments. `jpeg` must hold at least those two bytes, as substr(2) throws on less.
    return jpeg.substr(0, 2) + std::string("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + payload + jpeg.substr(2);
}

} // namespace

std::vector<ALSamplePhoto> ALMakeSamplePhotos()
{
    // The order of the pushes matters: ALWriteSamplePhotos dates the files by it.
    std::vector<ALSamplePhoto> photos;
    auto jpeg = [&](const std::string& name, const std::string& album, const CGImageRef& image) {
        photos.push_back({ name, album, CGImageEncodeJPEG(image, 0.85) });
    };
    jpeg("IMG_0001.JPG", {}, landscapeScene(2048, 1536, "Landscape", { 0.4, 0.65, 0.95 }, { 0.9, 0.95, 1.0 }, { 0.2, 0.5, 0.25 }, 0.3));
    jpeg("IMG_0002.JPG", {}, landscapeScene(1536, 2048, "Portrait", { 0.95, 0.6, 0.4 }, { 1.0, 0.9, 0.7 }, { 0.35, 0.25, 0.35 }, 1.2));
    jpeg("IMG_0003.JPG", {}, flowerScene(1600, 1600, "Square"));
    jpeg("IMG_0004.JPG", {}, landscapeScene(6000, 1200, "Panorama", { 0.3, 0.5, 0.85 }, { 0.8, 0.9, 1.0 }, { 0.3, 0.35, 0.45 }, 2.0));
    jpeg("IMG_0005.JPG", {}, seaScene(4032, 3024, "12 megapixels"));
    photos.push_back({ "IMG_0006.PNG", {}, CGImageEncodePNG(screenshotScene(750, 1334)) });
    // Turning the pixels and tagging them 6 cancel out, so a viewer that honours the tag shows the
    // arrow pointing up. The tag is added after encoding because it is spliced into the finished
    // bytes.
    photos.push_back({ "IMG_0007.JPG", {}, withExifOrientation(CGImageEncodeJPEG(turnedCounterClockwise(uprightArrowScene(1536, 2048)), 0.85), 6) });
    jpeg("IMG_0008.JPG", {}, cityScene(1080, 1920, "City at night"));
    jpeg("IMG_0101.JPG", "旅行", seaScene(3000, 2000, "Beach"));
    jpeg("IMG_0102.JPG", "旅行", landscapeScene(2000, 3000, "Mountain path", { 0.55, 0.75, 0.95 }, { 0.95, 0.97, 1.0 }, { 0.25, 0.4, 0.3 }, 0.8));
    jpeg("IMG_0103.JPG", "旅行", cityScene(1920, 1080, "Old town"));
    return photos;
}

CGImageRef ALMakeCameraFrame()
{
    return flowerScene(1200, 1600, "Camera");
}

// Stops at the first file that cannot be written and leaves the earlier ones in place. Errors from
// making a folder or setting a time go unreported; a missing folder shows up as a failed write.
bool ALWriteSamplePhotos(const std::vector<ALSamplePhoto>& photos, const std::string& folder)
{
    std::error_code ec;
    // Modification times a second apart in list order: the library orders albums by them.
    auto when = std::chrono::file_clock::now() - std::chrono::seconds(photos.size() + 1);
    for (const auto& photo : photos) {
        fs::path dir = photo.album.empty() ? fs::path(folder) : fs::path(folder) / photo.album;
        fs::create_directories(dir, ec);
        const fs::path path = dir / photo.fileName;
        if (!NSData::writeToFile(photo.data, path.string()))
            return false;
        when += std::chrono::seconds(1);
        // Set after the write, which would itself stamp the file with the current time. With 11
        // photos the first is dated 11 seconds before the start and the last 1 second before it,
        // so none lies in the future.
        fs::last_write_time(path, when, ec);
    }
    return true;
}

// Goes one level deep: folders inside an album are not copied. File contents are not checked. A
// source without files gives 0, not nullopt, and a failure part way leaves the files already
// copied.
std::optional<size_t> ALCopyPhotosIntoEmptyLibrary(const std::string& sourceFolder, const std::string& libraryFolder)
{
    std::error_code ec;
    if (!fs::is_directory(sourceFolder, ec))
        return std::nullopt;
    if (fs::exists(libraryFolder, ec)) {
        // A regular file at any depth, hidden ones included, makes the library count as in use;
        // empty folders do not.
        for (fs::recursive_directory_iterator it(libraryFolder, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec))
                return std::nullopt;
    }
    auto visible = [](const fs::directory_entry& e) {
        const std::string name = e.path().filename().string();
        return !name.empty() && name[0] != '.' && !e.is_symlink();
    };
    // Files first, each folder's in name order, so the copies keep a known order.
    size_t copied = 0;
    auto copyFiles = [&](const fs::path& from, const fs::path& to) {
        std::vector<fs::path> files;
        for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec))
            if (visible(*it) && it->is_regular_file())
                files.push_back(it->path());
        // Directory iteration has no set order. Sorting makes the copies' modification times
        // follow the names, and files with equal times fall back to name order in the library
        // anyway.
        std::sort(files.begin(), files.end());
        // Returning before the folder is made means an empty source album creates no album.
        if (files.empty())
            return true;
        fs::create_directories(to, ec);
        for (const auto& f : files) {
            // With skip_existing a target already there is kept and copy_file returns false, which
            // ends the copy as a failure.
            if (!fs::copy_file(f, to / f.filename(), fs::copy_options::skip_existing, ec) || ec)
                return false;
            ++copied;
        }
        return true;
    };
    if (!copyFiles(sourceFolder, libraryFolder))
        return std::nullopt;
    std::vector<fs::path> albums;
    for (fs::directory_iterator it(sourceFolder, ec), end; !ec && it != end; it.increment(ec))
        if (visible(*it) && it->is_directory())
            albums.push_back(it->path());
    // Sorted so that albums are copied in the same order on each run.
    std::sort(albums.begin(), albums.end());
    for (const auto& a : albums)
        if (!copyFiles(a, fs::path(libraryFolder) / a.filename()))
            return std::nullopt;
    return copied;
}
