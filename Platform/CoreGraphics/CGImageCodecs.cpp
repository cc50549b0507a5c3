// Picture decoding and encoding through libjpeg-turbo, libpng and giflib. Every decoder checks sizes
// and stops cleanly on bad data (nullptr), so a truncated or corrupt file never crashes the app.
#include <CoreGraphics/CGCairo.h>
#include <CoreGraphics/CGImage.h>

#include <cairo.h>
#include <csetjmp>
#include <cstdio>
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr size_t kMaxPixels = size_t(1) << 28; // 16384 x 16384

// mgr has to stay the first member: libjpeg hands back a pointer to it, and jpegErrorExit casts
// that pointer to the whole struct to reach the jump buffer.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

// libjpeg requires that error_exit does not return, and its default ends the process. The jump
// goes back to the setjmp of the running codec function, which gives up with an empty result.
void jpegErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    longjmp(err->jump, 1);
}
void jpegSilence(j_common_ptr, int) { }

// Scales each colour by alpha, rounded to nearest: 200 at alpha 128 is (25600 + 127) / 255 = 100.
// The colour is widened to 32 bits, so the largest product, 65025, fits.
uint32_t premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    auto m = [a](uint32_t c) { return (c * a + 127) / 255; };
    return uint32_t(a) << 24 | m(r) << 16 | m(g) << 8 | m(b);
}

// Hands back src itself when it is null or already has the wanted size, so the result may be
// shared with the caller.
CGImageRef resampleTo(const CGImageRef& src, size_t w, size_t h)
{
    if (!src || (src->width() == w && src->height() == h))
        return src;
    return CGImageCreateByDrawing(w, h, src->isOpaque(), [&](cairo_t* cr) {
        // The scale must be set before the source, because cairo ties a pattern to the transform
        // in force when it is set. A 200 x 100 image drawn to 50 x 25 gets a scale of 0.25 each
        // way.
        cairo_scale(cr, double(w) / src->width(), double(h) / src->height());
        cairo_set_source_surface(cr, src->surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CGCairoFilter(kCGInterpolationDefault));
        // Padding repeats the border pixels, so the filter does not mix in transparency from
        // outside the image and fade the edges.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
    });
}

struct JpegDecodeState {
    CGImageRef img;
    std::vector<uint8_t> row;
    size_t targetW = 0, targetH = 0;
};

// Reads the header, picks a DCT scale, decodes row by row and leaves the remaining reduction to
// resampleTo. libjpeg errors after the setjmp end in its cleanup branch and give nullptr.
CGImageRef decodeJPEG(std::string_view data, size_t maxPixelSize)
{
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegSilence;
    // Everything the decoder fills lives behind this pointer, so a longjmp skips no destructor
    // and leaves no value in a register.
    auto state = std::make_unique<JpegDecodeState>();
    JpegDecodeState* const st = state.get();
    jpeg_create_decompress(&cinfo);
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.data()), (unsigned long)data.size());
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    size_t fullW = cinfo.image_width, fullH = cinfo.image_height;
    if (fullW == 0 || fullH == 0 || fullW * fullH > kMaxPixels) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    st->targetW = fullW;
    st->targetH = fullH;
    if (maxPixelSize > 0 && std::max(fullW, fullH) > maxPixelSize) {
        // 4000 x 3000 limited to 600 gives k = 0.15 and a target of 600 x 450. The lower bound of
        // 1 keeps a very thin picture from rounding to a zero side.
        double k = double(maxPixelSize) / double(std::max(fullW, fullH));
        st->targetW = std::max<size_t>(1, (size_t)std::lround(fullW * k));
        st->targetH = std::max<size_t>(1, (size_t)std::lround(fullH * k));
        // The smallest DCT scale M/8 that still gives at least the target size.
        for (unsigned m = 1; m <= 8; ++m) {
            // For that target m = 1 gives 500 x 375, too small, so m = 2 is taken and its 1000 x
            // 750 is resampled later. m = 8 is the full size, so a match is certain. The scale has
            // to be set before jpeg_start_decompress.
            if (fullW * m / 8 >= st->targetW && fullH * m / 8 >= st->targetH) {
                cinfo.scale_num = m;
                cinfo.scale_denom = 8;
                break;
            }
        }
    }
    // libjpeg converts YCCK to CMYK but not to RGB, so both four-ink forms are requested as CMYK
    // and turned into RGB below.
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&cinfo);
    size_t w = cinfo.output_width, h = cinfo.output_height;
    st->img = CGImage::create(w, h, true);
    if (!st->img) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    if (cmyk)
        st->row.resize(w * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        size_t y = cinfo.output_scanline;
        uint8_t* dst = st->img->mutableData() + y * st->img->bytesPerRow();
        JSAMPROW rows[1] = { cmyk ? st->row.data() : dst };
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1)
            break;
        if (cmyk) {
            // Adobe writes inverted CMYK; the product gives RGB.
            bool inverted = cinfo.saw_Adobe_marker;
            const uint8_t* row = st->row.data();
            auto* out = reinterpret_cast<uint32_t*>(dst);
            for (size_t x = 0; x < w; ++x) {
                uint32_t c = row[x * 4], m = row[x * 4 + 1], yy = row[x * 4 + 2], k = row[x * 4 + 3];
                if (!inverted) {
                    c = 255 - c, m = 255 - m, yy = 255 - yy, k = 255 - k;
                }
                // Here 255 means no ink, so each channel is the ink value times black: c = 200 and
                // k = 128 give a red of 100. Alpha is forced to 255 to match the opaque image.
                out[x] = 0xFF000000u | ((c * k + 127) / 255) << 16 | ((m * k + 127) / 255) << 8 | ((yy * k + 127) / 255);
            }
        }
    }
    // A truncated file keeps what was decoded (libjpeg fills the rest); the decoder only warned.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return resampleTo(st->img, st->targetW, st->targetH);
}

// There is no scaled decoding as for JPEG, so the full picture is held in memory even for a small
// maxPixelSize.
CGImageRef decodePNG(std::string_view data, size_t maxPixelSize)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size()))
        return nullptr;
    if (image.width == 0 || image.height == 0 || size_t(image.width) * image.height > kMaxPixels) {
        png_image_free(&image);
        return nullptr;
    }
    // A palette with transparency reports the alpha flag too.
    bool opaque = !(image.format & PNG_FORMAT_FLAG_ALPHA);
    // This overwrites the file's own format, so the alpha flag has to be read first. It makes
    // libpng convert grey, palette and 16-bit pictures to 8-bit BGRA.
    image.format = PNG_FORMAT_BGRA;
    auto img = CGImage::create(image.width, image.height, false);
    if (!img) {
        png_image_free(&image);
        return nullptr;
    }
    if (!png_image_finish_read(&image, nullptr, img->mutableData(), (png_int_32)img->bytesPerRow(), nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    auto* p = reinterpret_cast<uint32_t*>(img->mutableData());
    bool allOpaque = true;
    // Walks all rows as one array, which relies on a stride of exactly width * 4. Pixels with
    // alpha 255 are already the same in premultiplied form.
    for (size_t i = 0; i < img->width() * img->height(); ++i) {
        uint32_t v = p[i];
        uint8_t a = v >> 24;
        if (a != 255) {
            allOpaque = false;
            p[i] = premultiply((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF, a);
        }
    }
    CGImageRef out = img;
    // Opacity is fixed when an image is created, hence the copy. A file with an alpha channel
    // stays non-opaque even if each pixel turns out to be solid.
    if (allOpaque && opaque)
        out = CGImage::createWithNativePixels(img->width(), img->height(), img->data(), img->bytesPerRow(), true);
    if (maxPixelSize > 0 && std::max(out->width(), out->height()) > maxPixelSize) {
        double k = double(maxPixelSize) / double(std::max(out->width(), out->height()));
        out = resampleTo(out, std::max<size_t>(1, (size_t)std::lround(out->width() * k)), std::max<size_t>(1, (size_t)std::lround(out->height() * k)));
    }
    return out;
}

struct GifSource {
    const uint8_t* data;
    size_t size, pos;
};

// Returning fewer bytes than asked is how giflib learns of the end: with 10 bytes left, a request
// for 256 gets 10 and the next one 0.
int gifRead(GifFileType* gif, GifByteType* buf, int len)
{
    auto* s = static_cast<GifSource*>(gif->UserData);
    size_t n = std::min<size_t>(size_t(std::max(len, 0)), s->size - s->pos);
    std::memcpy(buf, s->data + s->pos, n);
    s->pos += n;
    return (int)n;
}

// Frames are painted in order on one canvas that carries over. Each pass paints, copies the canvas
// as the frame's image, then applies the disposal so that the canvas is ready for the next frame.
std::vector<CGImageGIFFrame> decodeGIF(std::string_view data, bool firstOnly)
{
    std::vector<CGImageGIFFrame> frames;
    GifSource src { reinterpret_cast<const uint8_t*>(data.data()), data.size(), 0 };
    int error = 0;
    GifFileType* gif = DGifOpen(&src, gifRead, &error);
    if (!gif)
        return frames;
    // DGifSlurp reads the whole file before any frame is composed, so a failure in a late frame
    // gives an empty result even when only the first is wanted.
    if (DGifSlurp(gif) != GIF_OK || gif->SWidth <= 0 || gif->SHeight <= 0 || size_t(gif->SWidth) * gif->SHeight > kMaxPixels || gif->ImageCount < 1) {
        DGifCloseFile(gif, &error);
        return frames;
    }
    size_t W = gif->SWidth, H = gif->SHeight;
    std::vector<uint32_t> canvas(W * H, 0), previous;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& si = gif->SavedImages[i];
        GraphicsControlBlock gcb;
        // These values stand when the frame has no graphics control extension, since the call
        // below then leaves gcb unchanged.
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.DelayTime = 0;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, i, &gcb);
        const ColorMapObject* cmap = si.ImageDesc.ColorMap ? si.ImageDesc.ColorMap : gif->SColorMap;
        if (!cmap || !si.RasterBits)
            continue;
        if (gcb.DisposalMode == DISPOSE_PREVIOUS)
            previous = canvas;
        long fx = si.ImageDesc.Left, fy = si.ImageDesc.Top, fw = si.ImageDesc.Width, fh = si.ImageDesc.Height;
        for (long y = 0; y < fh; ++y) {
            long cy = fy + y;
            if (cy < 0 || cy >= (long)H)
                continue;
            for (long x = 0; x < fw; ++x) {
                long cx = fx + x;
                if (cx < 0 || cx >= (long)W)
                    continue;
                int idx = si.RasterBits[y * fw + x];
                // Transparent pixels leave the earlier frames visible. An index past the colour
                // table is treated the same way, which keeps the lookup in range.
                if (idx == gcb.TransparentColor || idx >= cmap->ColorCount)
                    continue;
                const GifColorType& c = cmap->Colors[idx];
                canvas[cy * W + cx] = 0xFF000000u | uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
            }
        }
        CGImageGIFFrame f;
        f.image = CGImage::createWithNativePixels(W, H, reinterpret_cast<const uint8_t*>(canvas.data()), W * 4, false);
        // Browsers and the platform treat tiny delays as 0.1 s.
        f.delay = gcb.DelayTime <= 1 ? 0.1 : gcb.DelayTime / 100.0;
        frames.push_back(std::move(f));
        if (firstOnly)
            break;
        // Clears the frame's rectangle to transparent, not to the file's background colour. It
        // comes after the copy, so it affects the next frame and not this one.
        if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
            for (long y = std::max(0L, fy); y < std::min((long)H, fy + fh); ++y)
                for (long x = std::max(0L, fx); x < std::min((long)W, fx + fw); ++x)
                    canvas[y * W + x] = 0;
        } else if (gcb.DisposalMode == DISPOSE_PREVIOUS && !previous.empty()) {
            canvas = previous;
        }
    }
    DGifCloseFile(gif, &error);
    return frames;
}

} // namespace

CGImageFileType CGImageDetectType(std::string_view d)
{
    if (d.size() >= 3 && (uint8_t)d[0] == 0xFF && (uint8_t)d[1] == 0xD8 && (uint8_t)d[2] == 0xFF)
        return CGImageFileType::JPEG;
    if (d.size() >= 8 && std::memcmp(d.data(), "\x89PNG\r\n\x1a\n", 8) == 0)
        return CGImageFileType::PNG;
    if (d.size() >= 6 && (std::memcmp(d.data(), "GIF87a", 6) == 0 || std::memcmp(d.data(), "GIF89a", 6) == 0))
        return CGImageFileType::GIF;
    return CGImageFileType::Unknown;
}

CGImageRef CGImageCreateWithData(std::string_view data, size_t maxPixelSize)
{
    switch (CGImageDetectType(data)) {
    case CGImageFileType::JPEG:
        return decodeJPEG(data, maxPixelSize);
    case CGImageFileType::PNG:
        return decodePNG(data, maxPixelSize);
    case CGImageFileType::GIF: {
        auto frames = decodeGIF(data, true);
        if (frames.empty())
            return nullptr;
        auto img = frames.front().image;
        if (img && maxPixelSize > 0 && std::max(img->width(), img->height()) > maxPixelSize) {
            double k = double(maxPixelSize) / double(std::max(img->width(), img->height()));
            img = resampleTo(img, std::max<size_t>(1, (size_t)std::lround(img->width() * k)), std::max<size_t>(1, (size_t)std::lround(img->height() * k)));
        }
        return img;
    }
    case CGImageFileType::Unknown:
        break;
    }
    return nullptr;
}

std::vector<CGImageGIFFrame> CGImageCreateGIFFrames(std::string_view data)
{
    if (CGImageDetectType(data) != CGImageFileType::GIF)
        return {};
    return decodeGIF(data, false);
}

// Walks the segments up to the scan data and reads the orientation tag from the Exif block. None
// of the decoders above calls it, so decoded pixels keep the file's stored orientation.
int CGImageJPEGExifOrientation(std::string_view d)
{
    auto u8 = [&](size_t i) -> unsigned { return i < d.size() ? (uint8_t)d[i] : 0; };
    if (CGImageDetectType(d) != CGImageFileType::JPEG)
        return 1;
    size_t pos = 2;
    while (pos + 4 <= d.size()) {
        if (u8(pos) != 0xFF)
            return 1;
        unsigned marker = u8(pos + 1);
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)
            return 1;
        // The length counts its own two bytes but not the marker, so the next marker is at pos + 2
        // + len, and a value under 2 is invalid.
        size_t len = u8(pos + 2) << 8 | u8(pos + 3);
        if (len < 2 || pos + 2 + len > d.size())
            return 1;
        size_t seg = pos + 4;
        if (marker == 0xE1 && len >= 16 && d.substr(seg, 6) == std::string_view("Exif\0\0", 6)) {
            // Offsets inside the block count from the TIFF header, and r16 and r32 give 0 for
            // anything reaching past the segment's end.
            size_t tiff = seg + 6, end = pos + 2 + len;
            bool le = u8(tiff) == 'I';
            auto r16 = [&](size_t i) -> unsigned { return i + 2 > end ? 0 : le ? (u8(i) | u8(i + 1) << 8) : (u8(i) << 8 | u8(i + 1)); };
            auto r32 = [&](size_t i) -> size_t { return i + 4 > end ? 0 : le ? (r16(i) | size_t(r16(i + 2)) << 16) : (size_t(r16(i)) << 16 | r16(i + 2)); };
            size_t ifd = tiff + r32(tiff + 4);
            if (ifd + 2 > end)
                return 1;
            unsigned count = r16(ifd);
            for (unsigned i = 0; i < count; ++i) {
                // Entries follow the 2-byte count and take 12 bytes each, so entry 1 starts at ifd
                // + 14. The value sits at byte 8, and a 16-bit one fills the first two bytes there
                // in either byte order.
                size_t e = ifd + 2 + i * 12;
                if (e + 12 > end)
                    break;
                if (r16(e) == 0x0112) {
                    unsigned v = r16(e + 8);
                    return v >= 1 && v <= 8 ? (int)v : 1;
                }
            }
            return 1;
        }
        pos += 2 + len;
    }
    return 1;
}

std::string CGImageEncodeJPEG(const CGImageRef& image, double quality)
{
    if (!image)
        return {};
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegSilence;
    struct Out {
        unsigned char* buf = nullptr;
        unsigned long size = 0;
    };
    auto out = std::make_unique<Out>();
    Out* const o = out.get();
    jpeg_create_compress(&cinfo);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        free(o->buf);
        return {};
    }
    // libjpeg allocates the output and stores its final address and size in o during
    // jpeg_finish_compress, so they are read after that call and the buffer is released with free.
    jpeg_mem_dest(&cinfo, &o->buf, &o->size);
    cinfo.image_width = (JDIMENSION)image->width();
    cinfo.image_height = (JDIMENSION)image->height();
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX; // premultiplied colour without alpha: composited over black
    jpeg_set_defaults(&cinfo);
    // 0.8 becomes 80, values outside 0...1 are clamped, and 0 is raised to 1 below.
    int q = (int)std::lround(std::clamp(quality, 0.0, 1.0) * 100);
    jpeg_set_quality(&cinfo, std::max(q, 1), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(image->data() + cinfo.next_scanline * image->bytesPerRow());
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string bytes(reinterpret_cast<const char*>(o->buf), o->size);
    jpeg_destroy_compress(&cinfo);
    free(o->buf);
    return bytes;
}

std::string CGImageEncodePNG(const CGImageRef& image)
{
    if (!image)
        return {};
    size_t w = image->width(), h = image->height();
    std::vector<uint8_t> straight(w * h * 4);
    for (size_t y = 0; y < h; ++y) {
        const uint32_t* src = reinterpret_cast<const uint32_t*>(image->data() + y * image->bytesPerRow());
        uint8_t* dst = straight.data() + y * w * 4;
        for (size_t x = 0; x < w; ++x) {
            uint32_t p = src[x];
            uint32_t a = image->isOpaque() ? 255 : p >> 24;
            uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Undoes the premultiplication with rounding: 64 at alpha 128 is (16320 + 64) / 128 =
            // 128. The cap at 255 covers a colour larger than its alpha, and alpha 0 has no colour
            // to recover, so it becomes black.
            if (a != 255 && a != 0) {
                r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
                g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
                b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
            } else if (a == 0) {
                r = g = b = 0;
            }
            dst[x * 4] = (uint8_t)r;
            dst[x * 4 + 1] = (uint8_t)g;
            dst[x * 4 + 2] = (uint8_t)b;
            dst[x * 4 + 3] = (uint8_t)a;
        }
    }
    png_image pi;
    std::memset(&pi, 0, sizeof pi);
    pi.version = PNG_IMAGE_VERSION;
    pi.width = (png_uint_32)w;
    pi.height = (png_uint_32)h;
    pi.format = image->isOpaque() ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgb;
    const void* pixels = straight.data();
    png_int_32 stride = (png_int_32)(w * 4);
    if (image->isOpaque()) {
        rgb.resize(w * h * 3);
        for (size_t i = 0; i < w * h; ++i)
            std::memcpy(&rgb[i * 3], &straight[i * 4], 3);
        pixels = rgb.data();
        stride = (png_int_32)(w * 3);
    }
    png_alloc_size_t size = 0;
    // With a null buffer libpng just reports the size needed; the second call writes the data and
    // updates size to the bytes used, to which the string is trimmed.
    if (!png_image_write_to_memory(&pi, nullptr, &size, 0, pixels, stride, nullptr))
        return {};
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&pi, out.data(), &size, 0, pixels, stride, nullptr))
        return {};
    out.resize(size);
    return out;
}
