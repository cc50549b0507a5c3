/*
 * Turns CoreGraphics drawing calls into cairo calls on a bitmap, an image context or a borrowed
 * cairo_t. Transform, path, clip and line style live in the cairo context; colours, alpha, blend
 * mode, shadow and mask live in a State stack saved and restored in step with it. Fill, stroke and
 * image functions pass a callback to paintImpl, which runs it on the target, in a group, or
 * through paintWithShadow. Caller memory that cairo can't use directly is mirrored in a private
 * buffer, imported before drawing and exported again for the caller to read.
 */
#include <CoreGraphics/CGContext.h>

#include <CoreGraphics/CGBlur.h>
#include <CoreGraphics/CGCairo.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <malloc.h>

namespace {

// A frame allocates and frees picture buffers of megabytes. Above glibc's mmap threshold each free
// hands the pages back to the kernel and the next frame faults them in again, zeroed, which costs
// more than the drawing itself; held in the heap, a frame reuses the memory of the one before.
[[maybe_unused]] const bool kPictureBuffersStayInTheHeap = [] {
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    return true;
}();

// Longest side, 32768 pixels, that createBitmap and createImageContext accept. Both test it before
// they allocate, and a side within it can be cast to int for cairo without loss.
constexpr size_t kMaxSide = 1 << 15;

struct Layout32 {
    int a, r, g, b; // byte offsets in memory; a < 0: the alpha byte is skipped
    int skip;       // where the skipped byte lies
};

// Works out where each channel's byte lies in a 32-bit pixel. The offsets are set for big-endian
// order and mirrored with 3 - offset for little-endian: alpha first with 32Little starts as a 0, r
// 1, g 2, b 3 and ends as a 3, r 2, g 1, b 0, which is B G R A in memory. An unset byte order
// counts as big-endian. For a skipped alpha, a is -1 and skip keeps the position, so that
// exportForeign can still fill that byte.
Layout32 layoutOf(CGBitmapInfo info)
{
    uint32_t alpha = info & kCGBitmapAlphaInfoMask;
    bool little = (info & kCGBitmapByteOrderMask) == kCGBitmapByteOrder32Little;
    bool first = alpha == kCGImageAlphaPremultipliedFirst || alpha == kCGImageAlphaNoneSkipFirst;
    bool skip = alpha == kCGImageAlphaNoneSkipFirst || alpha == kCGImageAlphaNoneSkipLast;
    // Big-endian words in memory: first = A R G B, last = R G B A; little-endian reverses them.
    int a, r, g, b;
    if (first)
        a = 0, r = 1, g = 2, b = 3;
    else
        r = 0, g = 1, b = 2, a = 3;
    if (little)
        a = 3 - a, r = 3 - r, g = 3 - g, b = 3 - b;
    return Layout32 { skip ? -1 : a, r, g, b, a };
}

bool hostLittleEndian()
{
    const uint16_t one = 1;
    return *reinterpret_cast<const uint8_t*>(&one) == 1;
}

cairo_operator_t cairoOperator(CGBlendMode m)
{
    switch (m) {
    case kCGBlendModeNormal: return CAIRO_OPERATOR_OVER;
    case kCGBlendModeMultiply: return CAIRO_OPERATOR_MULTIPLY;
    case kCGBlendModeScreen: return CAIRO_OPERATOR_SCREEN;
    case kCGBlendModeOverlay: return CAIRO_OPERATOR_OVERLAY;
    case kCGBlendModeDarken: return CAIRO_OPERATOR_DARKEN;
    case kCGBlendModeLighten: return CAIRO_OPERATOR_LIGHTEN;
    case kCGBlendModeColorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
    case kCGBlendModeColorBurn: return CAIRO_OPERATOR_COLOR_BURN;
    case kCGBlendModeSoftLight: return CAIRO_OPERATOR_SOFT_LIGHT;
    case kCGBlendModeHardLight: return CAIRO_OPERATOR_HARD_LIGHT;
    case kCGBlendModeDifference: return CAIRO_OPERATOR_DIFFERENCE;
    case kCGBlendModeExclusion: return CAIRO_OPERATOR_EXCLUSION;
    case kCGBlendModeHue: return CAIRO_OPERATOR_HSL_HUE;
    case kCGBlendModeSaturation: return CAIRO_OPERATOR_HSL_SATURATION;
    case kCGBlendModeColor: return CAIRO_OPERATOR_HSL_COLOR;
    case kCGBlendModeLuminosity: return CAIRO_OPERATOR_HSL_LUMINOSITY;
    case kCGBlendModeClear: return CAIRO_OPERATOR_CLEAR;
    case kCGBlendModeCopy: return CAIRO_OPERATOR_SOURCE;
    case kCGBlendModeSourceIn: return CAIRO_OPERATOR_IN;
    case kCGBlendModeSourceOut: return CAIRO_OPERATOR_OUT;
    case kCGBlendModeSourceAtop: return CAIRO_OPERATOR_ATOP;
    case kCGBlendModeDestinationOver: return CAIRO_OPERATOR_DEST_OVER;
    case kCGBlendModeDestinationIn: return CAIRO_OPERATOR_DEST_IN;
    case kCGBlendModeDestinationOut: return CAIRO_OPERATOR_DEST_OUT;
    case kCGBlendModeDestinationAtop: return CAIRO_OPERATOR_DEST_ATOP;
    case kCGBlendModeXOR: return CAIRO_OPERATOR_XOR;
    case kCGBlendModePlusDarker: return CAIRO_OPERATOR_MULTIPLY; // cairo has no plus-darker; the nearest darkening mode
    case kCGBlendModePlusLighter: return CAIRO_OPERATOR_ADD;
    }
    // Reached only when m holds a value without a case above; plain over is the fallback.
    return CAIRO_OPERATOR_OVER;
}

// Operators that touch pixels outside the drawn shape; the platform bounds every blend by the shape.
bool unbounded(cairo_operator_t op)
{
    return op == CAIRO_OPERATOR_SOURCE || op == CAIRO_OPERATOR_CLEAR || op == CAIRO_OPERATOR_IN || op == CAIRO_OPERATOR_OUT
        || op == CAIRO_OPERATOR_DEST_IN || op == CAIRO_OPERATOR_DEST_ATOP;
}

// NaN is caught first because std::clamp would hand it back unchanged, and it would then reach
// cairo as a colour or an alpha.
double clamp01(double v) { return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0); }

void setColor(double* dst, double r, double g, double b, double a)
{
    dst[0] = r, dst[1] = g, dst[2] = b, dst[3] = a;
}

void setColor(double* dst, const CGColorRef& c)
{
    // No colour is stored as transparent black. For a shadow colour the zero alpha also switches
    // the shadow off, as paintImpl tests for it.
    if (!c) {
        setColor(dst, 0, 0, 0, 0);
        return;
    }
    setColor(dst, c->red(), c->green(), c->blue(), c->alpha());
}

// The image's pixels as cairo A8 coverage: its alpha, or its grey level when it is opaque.
cairo_surface_t* coverageOf(const CGImageRef& img)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, (int)img->width(), (int)img->height());
    cairo_surface_flush(s);
    uint8_t* d = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (size_t y = 0; y < img->height(); ++y) {
        const uint32_t* src = reinterpret_cast<const uint32_t*>(img->data() + y * img->bytesPerRow());
        for (size_t x = 0; x < img->width(); ++x) {
            uint32_t p = src[x];
            uint8_t v;
            if (img->isOpaque()) {
                uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                // The luminance weights add up to 256, so the shift divides them out and the 128
                // rounds: white gives (255 * 256 + 128) >> 8 = 255, pure green (255 * 183 + 128)
                // >> 8 = 182. exportForeign uses the same weights for grey bitmaps.
                v = (uint8_t)((r * 54 + g * 183 + b * 19 + 128) >> 8);
            } else {
                v = (uint8_t)(p >> 24);
            }
            d[y * stride + x] = v;
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

// The pattern matrix that puts pixel row 0 at the rectangle's maximum y (the platform's placement).
cairo_matrix_t imageMatrix(CGRect r, size_t W, size_t H)
{
    cairo_matrix_t m;
    double sx = r.size.width != 0 ? W / r.size.width : 0, sy = r.size.height != 0 ? H / r.size.height : 0;
    // A cairo pattern matrix runs from user space to image pixels, hence the image size over the
    // rectangle's size and the negative y scale. For a 100 x 80 image in the rectangle (10, 20,
    // 50, 40) both scales are 2: x = 10 maps to column 0, y = 60 to row 0 and y = 20 to row 80. A
    // zero-sized rectangle would give a matrix that can't be inverted, so drawImage and clipToMask
    // turn those away first.
    cairo_matrix_init(&m, sx, 0, 0, -sy, -r.origin.x * sx, (r.origin.y + r.size.height) * sy);
    return m;
}

} // namespace

cairo_filter_t CGCairoFilter(CGInterpolationQuality q)
{
    switch (q) {
    case kCGInterpolationNone: return CAIRO_FILTER_NEAREST;
    case kCGInterpolationLow: return CAIRO_FILTER_BILINEAR;
    case kCGInterpolationHigh: return CAIRO_FILTER_BEST;
    default: return CAIRO_FILTER_GOOD;
    }
}

// The body runs before the member vectors are freed, so the context and surface are let go while
// the pixel buffers they draw into still exist. For a context from createWithCairo this drops only
// the reference taken there.
CGContext::~CGContext()
{
    if (m_cr)
        cairo_destroy(m_cr);
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

std::shared_ptr<CGContext> CGContext::createBitmap(void* data, size_t width, size_t height, size_t bpc, size_t bytesPerRow, const CGColorSpaceRef& space, CGBitmapInfo info)
{
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || bpc != 8)
        return nullptr;
    uint32_t alpha = info & kCGBitmapAlphaInfoMask;
    uint32_t order = info & kCGBitmapByteOrderMask;
    bool alphaOnly = alpha == kCGImageAlphaOnly;
    bool grey = !alphaOnly && space && space->model() == kCGColorSpaceModelMonochrome;
    size_t bpp = (alphaOnly || grey) ? 1 : 4;
    // A grey pixel is a single byte with no room for alpha, so any other alpha setting is refused.
    if (grey && alpha != kCGImageAlphaNone)
        return nullptr;
    if (bpp == 4 && (alpha == kCGImageAlphaNone || alpha == kCGImageAlphaLast || alpha == kCGImageAlphaFirst))
        return nullptr; // the platform only draws into premultiplied or skipped alpha
    if (bpp == 4 && order != kCGBitmapByteOrderDefault && order != kCGBitmapByteOrder32Big && order != kCGBitmapByteOrder32Little)
        return nullptr;
    // Zero asks for tightly packed rows. Any other value must hold a whole row, 40 bytes for 10
    // RGBA pixels, and may be larger to leave padding.
    if (bytesPerRow == 0)
        bytesPerRow = width * bpp;
    if (bytesPerRow < width * bpp)
        return nullptr;

    auto c = makeObject<CGContext>();
    c->m_width = width;
    c->m_height = height;
    c->m_userBytesPerRow = bytesPerRow;
    c->m_bitsPerPixel = bpp * 8;
    c->m_info = info;
    c->m_alphaOnly = alphaOnly;
    c->m_grey = grey;
    c->m_opaque = grey || alpha == kCGImageAlphaNoneSkipFirst || alpha == kCGImageAlphaNoneSkipLast;
    // Without caller memory the context owns zeroed pixels. m_user then points into m_userOwn, so
    // that vector must not be resized while the context lives.
    if (!data) {
        c->m_userOwn.assign(bytesPerRow * height, 0);
        data = c->m_userOwn.data();
    }
    c->m_user = data;

    bool little = order == kCGBitmapByteOrder32Little;
    bool first = alpha == kCGImageAlphaPremultipliedFirst || alpha == kCGImageAlphaNoneSkipFirst;
    // Decides whether cairo can draw straight into the caller's memory. cairo's 32-bit pixels are
    // words in host byte order with alpha in the top byte, so alpha must come first and the byte
    // order must be the host's; its strides must also be multiples of 4. An alpha-only bitmap 10
    // pixels wide with 10-byte rows fails that last test and is drawn in a private buffer with
    // 12-byte rows instead.
    bool native = false;
    cairo_format_t fmt = CAIRO_FORMAT_ARGB32;
    if (alphaOnly) {
        fmt = CAIRO_FORMAT_A8;
        native = bytesPerRow % 4 == 0;
    } else if (!grey) {
        fmt = c->m_opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
        native = first && (little == hostLittleEndian()) && bytesPerRow % 4 == 0;
    }
    c->m_foreign = !native;
    if (native) {
        c->m_surface = cairo_image_surface_create_for_data(static_cast<uint8_t*>(data), fmt, (int)width, (int)height, (int)bytesPerRow);
    } else {
        // The private buffer uses the stride cairo asks for, independent of the caller's rows.
        // Grey is drawn as RGB24 and brought down to one channel by exportForeign.
        int stride = cairo_format_stride_for_width(grey ? CAIRO_FORMAT_RGB24 : fmt, (int)width);
        c->m_own.assign(size_t(stride) * height, 0);
        c->m_surface = cairo_image_surface_create_for_data(c->m_own.data(), grey ? CAIRO_FORMAT_RGB24 : fmt, (int)width, (int)height, stride);
    }
    // Returning here lets the destructor release the failed surface; m_cr isn't set yet, which it
    // allows for.
    if (cairo_surface_status(c->m_surface) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    c->m_cr = cairo_create(c->m_surface);
    // The platform's bitmap space: origin at the bottom left, y up.
    cairo_translate(c->m_cr, 0, (double)height);
    cairo_scale(c->m_cr, 1, -1);
    return c;
}

std::shared_ptr<CGContext> CGContext::createImageContext(CGSize size, bool opaque, CGFloat scale)
{
    // Written as negated comparisons so that NaN is refused as well as zero and negative values.
    if (!(scale > 0) || !(size.width > 0) || !(size.height > 0))
        return nullptr;
    // Part pixels round up, but the 1e-6 keeps floating-point noise from adding a row or column:
    // 10.3 points at scale 2 is 20.6 and gives 21 pixels, while 100.0000001 stays 100.
    double pw = std::ceil(size.width * scale - 1e-6), ph = std::ceil(size.height * scale - 1e-6);
    if (pw < 1 || ph < 1 || pw > kMaxSide || ph > kMaxSide)
        return nullptr;
    auto c = makeObject<CGContext>();
    c->m_width = (size_t)pw;
    c->m_height = (size_t)ph;
    c->m_scale = scale;
    c->m_opaque = opaque;
    c->m_info = (opaque ? kCGImageAlphaNoneSkipFirst : kCGImageAlphaPremultipliedFirst) | kCGBitmapByteOrder32Little;
    cairo_format_t fmt = opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    int stride = cairo_format_stride_for_width(fmt, (int)c->m_width);
    c->m_userBytesPerRow = (size_t)stride;
    c->m_userOwn.assign(size_t(stride) * c->m_height, 0);
    c->m_user = c->m_userOwn.data();
    if (opaque)
        CGSetOpaqueAlpha(c->m_userOwn.data(), c->m_width, c->m_height, c->m_userBytesPerRow);
    c->m_surface = cairo_image_surface_create_for_data(c->m_userOwn.data(), fmt, (int)c->m_width, (int)c->m_height, stride);
    c->m_cr = cairo_create(c->m_surface);
    // Rows of the picture run downwards, as y does in this context, so the matrix gets a scale but
    // no flip. The flag makes paintWithShadow read shadow offsets as y down.
    c->m_flipped = true;
    cairo_scale(c->m_cr, scale, scale);
    return c;
}

std::shared_ptr<CGContext> CGContext::createWithCairo(cairo_t* cr, CGFloat scale)
{
    if (!cr)
        return nullptr;
    auto c = makeObject<CGContext>();
    // The context takes its own reference, so the caller may drop theirs. m_surface is left alone:
    // the pixels belong to someone else, and beforeDraw, afterDraw, data and makeImage do nothing
    // without it.
    c->m_cr = cairo_reference(cr);
    c->m_scale = scale;
    c->m_flipped = true;
    cairo_surface_t* target = cairo_get_target(cr);
    // Only an image target has a size to ask for. For other targets the size isn't set here, and
    // clipToMask does nothing when it is zero.
    if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
        c->m_width = (size_t)cairo_image_surface_get_width(target);
        c->m_height = (size_t)cairo_image_surface_get_height(target);
    }
    return c;
}

// Copies the caller's memory over the private buffer, converting each pixel to cairo's word
// layout; a grey byte v becomes v in all three colour channels. It overwrites the whole buffer, so
// it must not run while drawing there is still waiting to be exported. The flush before and the
// mark after are what cairo requires around direct access to a surface's pixels.
void CGContext::importForeign()
{
    uint8_t* dst = m_own.data();
    int stride = cairo_image_surface_get_stride(m_surface);
    const uint8_t* src = static_cast<const uint8_t*>(m_user);
    cairo_surface_flush(m_surface);
    if (m_alphaOnly) {
        for (size_t y = 0; y < m_height; ++y)
            std::memcpy(dst + y * stride, src + y * m_userBytesPerRow, m_width);
    } else if (m_grey) {
        for (size_t y = 0; y < m_height; ++y) {
            auto* d = reinterpret_cast<uint32_t*>(dst + y * stride);
            for (size_t x = 0; x < m_width; ++x) {
                uint32_t v = src[y * m_userBytesPerRow + x];
                d[x] = 0xFF000000u | v << 16 | v << 8 | v;
            }
        }
    } else {
        Layout32 l = layoutOf(m_info);
        for (size_t y = 0; y < m_height; ++y) {
            auto* d = reinterpret_cast<uint32_t*>(dst + y * stride);
            const uint8_t* s = src + y * m_userBytesPerRow;
            for (size_t x = 0; x < m_width; ++x, s += 4) {
                // A skipped alpha byte may hold anything in the caller's memory, so it is read as
                // opaque.
                uint32_t a = l.a >= 0 ? s[l.a] : 255;
                d[x] = a << 24 | uint32_t(s[l.r]) << 16 | uint32_t(s[l.g]) << 8 | s[l.b];
            }
        }
    }
    cairo_surface_mark_dirty(m_surface);
}

// The reverse of importForeign: writes the whole private buffer back in the caller's layout,
// leaving padding at the row ends alone. Anything the caller wrote to the memory since the last
// import is replaced. A skipped alpha byte is written as 255 rather than left as it was.
void CGContext::exportForeign()
{
    cairo_surface_flush(m_surface);
    const uint8_t* src = m_own.data();
    int stride = cairo_image_surface_get_stride(m_surface);
    uint8_t* dst = static_cast<uint8_t*>(m_user);
    if (m_alphaOnly) {
        for (size_t y = 0; y < m_height; ++y)
            std::memcpy(dst + y * m_userBytesPerRow, src + y * stride, m_width);
    } else if (m_grey) {
        for (size_t y = 0; y < m_height; ++y) {
            auto* s = reinterpret_cast<const uint32_t*>(src + y * stride);
            for (size_t x = 0; x < m_width; ++x) {
                uint32_t p = s[x];
                uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                dst[y * m_userBytesPerRow + x] = (uint8_t)((r * 54 + g * 183 + b * 19 + 128) >> 8);
            }
        }
    } else {
        Layout32 l = layoutOf(m_info);
        for (size_t y = 0; y < m_height; ++y) {
            auto* s = reinterpret_cast<const uint32_t*>(src + y * stride);
            uint8_t* d = dst + y * m_userBytesPerRow;
            for (size_t x = 0; x < m_width; ++x, d += 4) {
                uint32_t p = s[x];
                if (l.a >= 0)
                    d[l.a] = m_opaque ? 255 : (uint8_t)(p >> 24);
                else
                    d[l.skip] = 255;
                d[l.r] = (uint8_t)(p >> 16);
                d[l.g] = (uint8_t)(p >> 8);
                d[l.b] = (uint8_t)p;
            }
        }
    }
}

// Picks up what the caller may have written to the bitmap's memory since the last drawing. A
// native surface is only marked dirty, as cairo draws in that very memory. A foreign one is
// imported again, except while drawing made through cairo() is waiting for export: importing then
// would wipe it out.
void CGContext::beforeDraw()
{
    if (!m_surface)
        return;
    if (m_foreign) {
        if (!m_pendingExport)
            importForeign();
    } else {
        cairo_surface_mark_dirty(m_surface);
    }
}

// Makes finished drawing visible in the caller's memory. For a foreign bitmap the export carries
// the whole private buffer, including anything drawn through cairo() before, so the pending flag
// can be cleared.
void CGContext::afterDraw()
{
    if (!m_surface)
        return;
    if (m_foreign) {
        exportForeign();
        m_pendingExport = false;
    } else {
        cairo_surface_flush(m_surface);
    }
}

// Hands out the cairo context for drawing this class can't see the end of. The import is done now
// and the export is left pending until data, makeImage or the next afterDraw. Further calls while
// it is pending don't import again, so drawing already made through the context survives.
cairo_t* CGContext::cairo()
{
    if (m_surface) {
        if (m_foreign && !m_pendingExport) {
            importForeign();
            m_pendingExport = true;
        } else if (!m_foreign) {
            cairo_surface_mark_dirty(m_surface);
        }
    }
    return m_cr;
}

// Brings the memory up to date before handing it out, so callers should ask again after drawing
// through cairo() rather than keep an earlier pointer and expect it to be current.
void* CGContext::data()
{
    if (!m_surface)
        return nullptr;
    if (m_foreign && m_pendingExport) {
        exportForeign();
        m_pendingExport = false;
    }
    cairo_surface_flush(m_surface);
    return m_user;
}

CGImageRef CGContext::makeImage()
{
    if (!m_surface)
        return nullptr;
    // Both branches leave the private buffer and the caller's memory equal. With an export pending
    // the buffer is the newer one; otherwise the caller may have written to the memory directly,
    // and the import picks that up for the image.
    if (m_foreign && m_pendingExport) {
        exportForeign();
        m_pendingExport = false;
    } else if (m_foreign) {
        importForeign();
    }
    cairo_surface_flush(m_surface);
    const uint8_t* px = cairo_image_surface_get_data(m_surface);
    int stride = cairo_image_surface_get_stride(m_surface);
    // Coverage alone becomes an image of black pixels with that alpha; since the colour is
    // premultiplied, its three channels stay 0.
    if (m_alphaOnly) {
        auto img = CGImage::create(m_width, m_height, false);
        for (size_t y = 0; y < m_height; ++y) {
            auto* d = reinterpret_cast<uint32_t*>(img->mutableData() + y * img->bytesPerRow());
            for (size_t x = 0; x < m_width; ++x)
                d[x] = uint32_t(px[y * stride + x]) << 24;
        }
        return img;
    }
    return CGImage::createWithNativePixels(m_width, m_height, px, (size_t)stride, m_opaque);
}

void CGContext::saveState()
{
    // The cairo state and our own must be pushed together, as each holds part of the graphics
    // state: the clip is in one, the mask in the other. The new entry starts as a copy of the
    // current one.
    cairo_save(m_cr);
    m_states.push_back(m_states.back());
}

void CGContext::restoreState()
{
    // The bottom entry is never popped, because saveState copies the last entry and needs one to
    // be there. Returning before cairo_restore matters too: an unmatched restore would put the
    // cairo context into an error state that stops further drawing.
    if (m_states.size() <= 1)
        return; // unbalanced restore: ignored, as the platform logs and ignores it
    cairo_restore(m_cr);
    m_states.pop_back();
}

// With withAlpha the context's alpha is multiplied into the colour's, so 0.5 and 0.5 give 0.25.
// Drawing run through paint must leave it out, since paintImpl applies it there and it would count
// twice. Components are clamped here, not when they are stored.
void CGContext::setSourceFill(bool withAlpha)
{
    auto& s = state();
    cairo_set_source_rgba(m_cr, clamp01(s.fill[0]), clamp01(s.fill[1]), clamp01(s.fill[2]), clamp01(s.fill[3]) * (withAlpha ? clamp01(s.alpha) : 1));
}

void CGContext::setSourceStroke(bool withAlpha)
{
    auto& s = state();
    cairo_set_source_rgba(m_cr, clamp01(s.stroke[0]), clamp01(s.stroke[1]), clamp01(s.stroke[2]), clamp01(s.stroke[3]) * (withAlpha ? clamp01(s.alpha) : 1));
}

// For drawing that ignores the context's alpha. paintImpl applies it to the finished result, so
// overlapping parts of the drawing don't show through each other.
void CGContext::paint(const std::function<void(cairo_t*)>& draw, std::optional<CGRect> bounds)
{
    paintImpl(draw, false, bounds);
}

namespace {

// Whole device pixels [x0, x1) x [y0, y1).
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    // An empty box stays empty; growing it blindly would turn nothing into a square of 2 * m
    // pixels.
    PixelBox grown(int m) const { return empty() ? *this : PixelBox { x0 - m, y0 - m, x1 + m, y1 + m }; }
    PixelBox intersected(const PixelBox& o) const
    {
        PixelBox r { std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1) };
        // Boxes that don't meet would give negative sizes, so the result is brought back to the
        // plain empty box.
        return r.empty() ? PixelBox {} : r;
    }
    PixelBox united(const PixelBox& o) const
    {
        // Empty boxes are left out, as their zero corners would otherwise stretch the result to
        // the origin.
        if (empty())
            return o;
        if (o.empty())
            return *this;
        return { std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1) };
    }
};

// Far enough for any surface cairo can make, near enough that sums of boxes cannot overflow.
constexpr double kPixelLimit = 1 << 24;

// Clamping comes before the cast because converting a double beyond int's range is undefined, and
// NaN would pass through the clamp.
int floorPixel(double v) { return std::isnan(v) ? 0 : (int)std::floor(std::clamp(v, -kPixelLimit, kPixelLimit)); }
int ceilPixel(double v) { return std::isnan(v) ? 0 : (int)std::ceil(std::clamp(v, -kPixelLimit, kPixelLimit)); }

// The whole pixels touched by the box (x0, y0)-(x1, y1).
PixelBox pixelsOf(double x0, double y0, double x1, double y1)
{
    // Low edges round down and high edges up, so a box from 1.2 to 3.1 covers the pixels [1, 4).
    PixelBox b { floorPixel(x0), floorPixel(y0), ceilPixel(x1), ceilPixel(y1) };
    return b.empty() ? PixelBox {} : b;
}

PixelBox deviceClip(cairo_t* cr)
{
    cairo_save(cr);
    // cairo reports clip extents in user space, so the identity matrix makes them come out in
    // device pixels.
    cairo_identity_matrix(cr);
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    cairo_restore(cr);
    return pixelsOf(x0, y0, x1, y1);
}

// The device pixels a user-space rectangle covers.
PixelBox deviceBox(cairo_t* cr, CGRect r)
{
    r = CGRectStandardize(r);
    if (CGRectIsNull(r) || !std::isfinite(r.origin.x) || !std::isfinite(r.origin.y) || !std::isfinite(r.size.width) || !std::isfinite(r.size.height))
        return {};
    // All four corners are transformed, since under a rotation the extremes can come from any of
    // them and two opposite corners would give too small a box.
    double xs[4] = { r.origin.x, r.origin.x + r.size.width, r.origin.x, r.origin.x + r.size.width };
    double ys[4] = { r.origin.y, r.origin.y, r.origin.y + r.size.height, r.origin.y + r.size.height };
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(cr, &xs[i], &ys[i]);
        x0 = std::min(x0, xs[i]), x1 = std::max(x1, xs[i]);
        y0 = std::min(y0, ys[i]), y1 = std::max(y1, ys[i]);
    }
    // A pixel of slack for antialiasing and hinting.
    return pixelsOf(x0 - 1, y0 - 1, x1 + 1, y1 + 1);
}

// Narrows the clip to a device box, leaving the current path and the transform as they were.
void clipToPixels(cairo_t* cr, const PixelBox& b)
{
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // The path is both copied and added back under the identity matrix, so it keeps its device
    // position; the caller's matrix is put back only after that. cairo_clip intersects with the
    // clip already set and uses up the path, which is why the copy is needed.
    cairo_identity_matrix(cr);
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, b.x0, b.y0, b.width(), b.height());
    cairo_clip(cr);
    if (path->status == CAIRO_STATUS_SUCCESS)
        cairo_append_path(cr, path);
    cairo_path_destroy(path);
    cairo_set_matrix(cr, &m);
}

// The device pixels with any coverage in a group's picture.
PixelBox inkOf(cairo_pattern_t* group)
{
    cairo_surface_t* surface = nullptr;
    // The surface still belongs to the pattern and isn't destroyed here. The mapped image is ours
    // to unmap, so the code after the mapping must not return before that.
    if (cairo_pattern_get_surface(group, &surface) != CAIRO_STATUS_SUCCESS || !surface)
        return {};
    double ox = 0, oy = 0;
    cairo_surface_get_device_offset(surface, &ox, &oy);
    cairo_surface_t* image = cairo_surface_map_to_image(surface, nullptr);
    cairo_surface_flush(image);
    int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    int stride = cairo_image_surface_get_stride(image);
    const uint8_t* data = cairo_image_surface_get_data(image);
    cairo_format_t format = cairo_image_surface_get_format(image);
    PixelBox ink;
    if (!data || (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_A8)) {
        ink = { 0, 0, w, h }; // no alpha to look at: all of it
    } else {
        int x0 = w, y0 = h, x1 = -1, y1 = -1;
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = data + ptrdiff_t(y) * stride;
            int first = -1, last = -1;
            if (format == CAIRO_FORMAT_ARGB32) {
                const uint32_t* px = reinterpret_cast<const uint32_t*>(row);
                for (int x = 0; x < w; ++x)
                    if (px[x] >> 24) {
                        first = x;
                        break;
                    }
                // Searching from the right stops at the last covered pixel and can't fail, as the
                // pixel at first has coverage itself. A row thus costs only its empty margins, not
                // its whole width.
                if (first >= 0)
                    for (int x = w - 1; x >= first; --x)
                        if (px[x] >> 24) {
                            last = x;
                            break;
                        }
            } else {
                for (int x = 0; x < w; ++x)
                    if (row[x]) {
                        first = x;
                        break;
                    }
                if (first >= 0)
                    for (int x = w - 1; x >= first; --x)
                        if (row[x]) {
                            last = x;
                            break;
                        }
            }
            if (first < 0)
                continue;
            x0 = std::min(x0, first), x1 = std::max(x1, last);
            // Rows are visited from the top, so the latest row with coverage is also the lowest.
            y0 = std::min(y0, y), y1 = y;
        }
        if (x1 >= 0)
            ink = { x0, y0, x1 + 1, y1 + 1 };
    }
    cairo_surface_unmap_image(surface, image);
    if (ink.empty())
        return {};
    // Device pixel = picture pixel - the picture's device offset.
    int dx = (int)std::lround(ox), dy = (int)std::lround(oy);
    // A group that begins at device pixel (30, 40) has the offset (-30, -40), so its picture pixel
    // (5, 5) is device pixel (35, 45).
    return { ink.x0 - dx, ink.y0 - dy, ink.x1 - dx, ink.y1 - dy };
}

} // namespace

// The common way in for painting: it picks the cheapest route that still treats the drawing as one
// object. A shadow goes to paintWithShadow; with neither mask nor alpha left to apply, draw runs
// directly on the target with the blend operator; otherwise it runs into a group that is then
// composed. When drawAppliesAlpha is set, draw has put the context's alpha into its own source, so
// alpha counts as 1 here. Bounds are used for shadows only.
void CGContext::paintImpl(const std::function<void(cairo_t*)>& draw, bool drawAppliesAlpha, std::optional<CGRect> bounds)
{
    beforeDraw();
    State& s = state();
    cairo_operator_t op = cairoOperator(s.blend);
    // hasShadow repeats this test, and pathBounds looks up bounds only when it holds, so the two
    // must change together. A shadow with neither offset nor blur would lie under its own drawing
    // and is skipped.
    bool shadow = s.shadowColor[3] > 0 && (s.shadowOffset.width != 0 || s.shadowOffset.height != 0 || s.shadowBlur > 0);
    double alpha = drawAppliesAlpha ? 1 : clamp01(s.alpha);
    if (shadow) {
        paintWithShadow(draw, alpha, bounds);
        afterDraw();
        return;
    }
    if (!s.mask && alpha >= 1) {
        cairo_save(m_cr);
        cairo_set_operator(m_cr, op);
        draw(m_cr);
        cairo_restore(m_cr);
        afterDraw();
        return;
    }
    cairo_save(m_cr);
    cairo_push_group(m_cr);
    // Inside the group the parts are layered with plain over; the blend mode is for the group as a
    // whole against the target.
    cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
    draw(m_cr);
    cairo_pattern_t* content = cairo_pop_group(m_cr);
    cairo_set_operator(m_cr, op);
    if (s.mask) {
        if (alpha < 1)
            cairo_push_group(m_cr);
        // The order matters: cairo ties a source to the matrix in force when it is set, so the
        // content keeps its place, and the switch to the identity matrix then lets the mask line
        // up with device pixels.
        cairo_set_source(m_cr, content);
        cairo_identity_matrix(m_cr);
        cairo_mask_surface(m_cr, s.mask.get(), 0, 0);
        if (alpha < 1) {
            cairo_pop_group_to_source(m_cr);
            cairo_paint_with_alpha(m_cr, alpha);
        }
    } else {
        cairo_set_source(m_cr, content);
        cairo_paint_with_alpha(m_cr, alpha);
    }
    cairo_pattern_destroy(content);
    cairo_restore(m_cr);
}

// Everything below works in device pixels: the content is drawn unclipped into a picture bounded by
// what can show (the clip, and the clip moved back by the offset and grown by the blur's reach), its
// alpha is shifted and blurred over the drawn part only, and shadow and content are then composed
// through the clip, mask, alpha and blend mode as one.
void CGContext::paintWithShadow(const std::function<void(cairo_t*)>& draw, double alpha, std::optional<CGRect> bounds)
{
    State& s = state();
    cairo_operator_t op = cairoOperator(s.blend);
    // Shadow offsets are in the base space: points, y down in image contexts and up in bitmaps.
    double dx = s.shadowOffset.width * m_scale, dy = s.shadowOffset.height * m_scale;
    // In a bitmap y points up while device rows run down, so the offset changes sign. With a scale
    // of 2, an offset of (0, 3) moves the shadow 6 pixels down in an image context and 6 pixels up
    // in a bitmap.
    if (!m_flipped)
        dy = -dy;
    // If either part isn't finite, both are dropped and the shadow lies straight below the
    // drawing.
    if (!std::isfinite(dx) || !std::isfinite(dy))
        dx = dy = 0;
    // The limit of 4194304 pixels each way keeps the box sums below well inside int.
    dx = std::clamp(dx, -kPixelLimit / 4, kPixelLimit / 4);
    dy = std::clamp(dy, -kPixelLimit / 4, kPixelLimit / 4);
    double sigma = CGBlur::shadowSigma(s.shadowBlur, m_scale);
    // A blur of 8 at scale 2 gives sigma 8, box widths of 15, 15 and 17, and so a reach of 7 + 7 +
    // 8 = 22 pixels.
    int reach = CGBlur::blurReach(sigma);

    PixelBox clip = deviceClip(m_cr);
    if (m_surface)
        clip = clip.intersected({ 0, 0, (int)m_width, (int)m_height });
    // Content that can show: inside the clip itself, or where its shadow lands in the clip.
    PixelBox castsIntoClip = pixelsOf(clip.x0 - dx, clip.y0 - dy, clip.x1 - dx, clip.y1 - dy).grown(reach);
    // With a clip of [100, 200), dx = 10 and a reach of 22, the second box is [68, 212) and so is
    // the union: ink at pixel 68 moves to 78 and its blur just gets to 100.
    PixelBox need = clip.empty() ? PixelBox {} : clip.united(castsIntoClip);
    // The caller's bounds keep the picture small. They have to enclose all that draw paints, as
    // anything outside them is cut off, shadow included.
    if (bounds)
        need = need.intersected(deviceBox(m_cr, *bounds));
    if (need.empty()) {
        cairo_new_path(m_cr); // nothing shows; the drawing still uses up the path
        return;
    }

    cairo_save(m_cr);
    // Content beyond the caller's clip can still throw a shadow into it, so that clip is lifted
    // while the content is drawn. The box that replaces it limits how large a picture
    // cairo_push_group makes, and cairo_restore brings the real clip back.
    cairo_reset_clip(m_cr);
    clipToPixels(m_cr, need);
    cairo_push_group(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
    draw(m_cr);
    cairo_pattern_t* content = cairo_pop_group(m_cr);
    cairo_restore(m_cr);
    // The picture's pattern space is device space.
    cairo_matrix_t identity;
    // cairo_pop_group returns a pattern with a matrix meant for the transform in force at that
    // point. It is replaced because the content is used below under the identity matrix.
    cairo_matrix_init_identity(&identity);
    cairo_pattern_set_matrix(content, &identity);

    PixelBox ink = inkOf(content).intersected(need);
    PixelBox inkShown = ink.intersected(clip);
    // The blurred shadow's pixels: the drawn pixels moved by the offset and grown by the reach, as far
    // as they reach into the clip (kept grown by the reach so that the blur near the clip's edge
    // still sees its neighbours).
    PixelBox cast = pixelsOf(ink.x0 + dx, ink.y0 + dy, ink.x1 + dx, ink.y1 + dy).grown(reach);
    // Pixels outside the raster count as transparent to the blur, so a raster cut at the clip
    // itself would fade wrongly there. For ink [100, 150), dx = 10, a reach of 22 and a clip of
    // [0, 120), cast is [88, 182) and raster [88, 142): the 22 pixels past the clip feed the blur
    // and are never shown.
    PixelBox raster = cast.intersected(clip.grown(reach));
    cairo_surface_t* shadowAlpha = nullptr;
    // No ink or no overlap with the clip leaves shadowAlpha null, which the code below takes as no
    // shadow to draw.
    if (!ink.empty() && !raster.intersected(clip).empty()) {
        shadowAlpha = cairo_image_surface_create(CAIRO_FORMAT_A8, raster.width(), raster.height());
        // The device offset lets the small raster be addressed in the target's device pixels, both
        // when the content is drawn into it and when it later serves as a mask at (0, 0).
        cairo_surface_set_device_offset(shadowAlpha, -raster.x0, -raster.y0);
        cairo_t* a = cairo_create(shadowAlpha);
        cairo_matrix_t back;
        // A pattern matrix maps where we paint to where we read, so moving the picture by +dx, +dy
        // takes a translation by -dx, -dy.
        cairo_matrix_init_translate(&back, -dx, -dy);
        cairo_pattern_set_matrix(content, &back);
        cairo_set_source(a, content);
        cairo_paint(a);
        cairo_destroy(a);
        // The same pattern is drawn again unshifted as the content, so its matrix has to go back
        // first.
        cairo_pattern_set_matrix(content, &identity);
        CGBlur::blurAlpha(shadowAlpha, sigma);
    }
    if (inkShown.empty() && !shadowAlpha) {
        cairo_pattern_destroy(content);
        return;
    }
    const double* sc = s.shadowColor;
    auto drawShadowThenContent = [&](cairo_t* cr) {
        if (shadowAlpha) {
            // Only the shape comes from the content: the shadow colour is painted through the
            // blurred alpha, so its own alpha multiplies the coverage. The content goes on top
            // afterwards.
            cairo_set_source_rgba(cr, clamp01(sc[0]), clamp01(sc[1]), clamp01(sc[2]), clamp01(sc[3]));
            cairo_mask_surface(cr, shadowAlpha, 0, 0);
        }
        cairo_set_source(cr, content);
        cairo_paint(cr);
    };

    cairo_save(m_cr);
    cairo_identity_matrix(m_cr);
    if (op == CAIRO_OPERATOR_OVER && !s.mask && alpha >= 1) {
        // Straight onto the target: over is associative, so no picture of the two is needed.
        cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
        drawShadowThenContent(m_cr);
    } else {
        // Just the visible part is composed. It can't be empty here, since the return above covers
        // the case with neither visible ink nor a shadow.
        PixelBox all = inkShown.united(raster.intersected(clip));
        cairo_surface_t* composed = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, all.width(), all.height());
        cairo_surface_set_device_offset(composed, -all.x0, -all.y0);
        cairo_t* g = cairo_create(composed);
        drawShadowThenContent(g);
        cairo_destroy(g);
        // Operators that reach outside their source stop at the shadowed drawing.
        if (unbounded(op))
            clipToPixels(m_cr, all);
        cairo_set_operator(m_cr, op);
        if (s.mask) {
            if (alpha < 1)
                cairo_push_group(m_cr);
            cairo_set_source_surface(m_cr, composed, 0, 0);
            cairo_mask_surface(m_cr, s.mask.get(), 0, 0);
            if (alpha < 1) {
                cairo_pop_group_to_source(m_cr);
                cairo_paint_with_alpha(m_cr, alpha);
            }
        } else {
            cairo_set_source_surface(m_cr, composed, 0, 0);
            cairo_paint_with_alpha(m_cr, alpha);
        }
        cairo_surface_destroy(composed);
    }
    cairo_restore(m_cr);
    if (shadowAlpha)
        cairo_surface_destroy(shadowAlpha);
    // The picture, the shadow raster and the composed image are owned by this method, so a new
    // early return has to release the ones made by then.
    cairo_pattern_destroy(content);
}

// Runs f with an empty path and then restores the path being built. cairo_save doesn't cover the
// path, so it is copied by hand. The copy is in user coordinates, so f must leave the transform as
// it found it. Whatever path f leaves behind is thrown away.
void CGContext::preservingPath(const std::function<void()>& f)
{
    cairo_path_t* saved = cairo_copy_path(m_cr);
    cairo_new_path(m_cr);
    f();
    cairo_new_path(m_cr);
    if (saved->status == CAIRO_STATUS_SUCCESS)
        cairo_append_path(m_cr, saved);
    cairo_path_destroy(saved);
}

void CGContext::drawImage(CGRect rect, const CGImageRef& image)
{
    if (!image || rect.size.width == 0 || rect.size.height == 0)
        return;
    // A negative width or height is turned into the same rectangle with positive sizes, so such an
    // image isn't mirrored.
    rect = CGRectStandardize(rect);
    CGInterpolationQuality q = state().interpolation;
    double alpha = clamp01(state().alpha);
    CGImageRef source = image;
    cairo_matrix_t ctm;
    cairo_get_matrix(m_cr, &ctm);
    // Without rotation or skew the drawn size in device pixels is simply the rectangle times the
    // scale factors, which the reduction factor is chosen from. A strongly shrunk image is then
    // drawn from a smaller copy. Nearest-neighbour drawing stays with the original pixels.
    if (ctm.xy == 0 && ctm.yx == 0 && q != kCGInterpolationNone) {
        size_t k = CGImageReductionFactor(image, std::fabs(rect.size.width * ctm.xx), std::fabs(rect.size.height * ctm.yy));
        if (k > 1)
            source = CGImageCreateReducedByFactor(image, k);
    }
    preservingPath([&] { paintImpl([&](cairo_t* cr) {
        cairo_pattern_t* p = cairo_pattern_create_for_surface(source->surface());
        cairo_matrix_t m = imageMatrix(rect, source->width(), source->height());
        cairo_pattern_set_matrix(p, &m);
        cairo_pattern_set_filter(p, CGCairoFilter(q));
        // Past its edge the image repeats its outermost pixels, so filtering at the border doesn't
        // mix in transparency. The clip set below keeps those repeats out of the picture.
        cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
        cairo_new_path(cr);
        cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        cairo_clip(cr);
        cairo_set_source(cr, p);
        // The context's alpha is applied here, which is what the true passed to paintImpl stands
        // for; rect serves as the bounds for a shadow.
        cairo_paint_with_alpha(cr, alpha);
        cairo_pattern_destroy(p);
    }, true, rect); });
}

// Renders the mask into an A8 surface the size of the target, using the transform in force now, so
// later changes to the transform don't move it. paintImpl and paintWithShadow apply it under the
// identity matrix. It is kept in the state, so restoring the graphics state brings back the mask
// from before.
void CGContext::clipToMask(CGRect rect, const CGImageRef& mask)
{
    if (!m_cr || m_width == 0 || m_height == 0)
        return;
    beforeDraw();
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_A8, (int)m_width, (int)m_height);
    cairo_t* mc = cairo_create(out);
    // A null mask or an empty rectangle leaves the surface fully transparent, which hides what is
    // painted through it.
    if (mask && rect.size.width != 0 && rect.size.height != 0) {
        rect = CGRectStandardize(rect);
        cairo_matrix_t ctm;
        cairo_get_matrix(m_cr, &ctm);
        // Set before the source and the rectangle, since cairo places both by the current matrix;
        // it goes back to the identity before the older mask, which is already in device pixels,
        // is combined.
        cairo_set_matrix(mc, &ctm);
        cairo_surface_t* cov = coverageOf(mask);
        cairo_pattern_t* p = cairo_pattern_create_for_surface(cov);
        cairo_matrix_t m = imageMatrix(rect, mask->width(), mask->height());
        cairo_pattern_set_matrix(p, &m);
        cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(p, CGCairoFilter(state().interpolation));
        cairo_rectangle(mc, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        cairo_clip(mc);
        cairo_set_source(mc, p);
        cairo_paint(mc);
        cairo_pattern_destroy(p);
        cairo_surface_destroy(cov);
        cairo_reset_clip(mc);
        cairo_identity_matrix(mc);
        // DEST_IN multiplies the new coverage by the old, so masks add up like clips: a pixel half
        // covered by both ends at a quarter. The result goes into a new surface because saved
        // states may still share the old one.
        if (state().mask) {
            cairo_set_operator(mc, CAIRO_OPERATOR_DEST_IN);
            cairo_set_source_surface(mc, state().mask.get(), 0, 0);
            cairo_paint(mc);
        }
    }
    cairo_destroy(mc);
    cairo_surface_flush(out);
    state().mask = std::shared_ptr<cairo_surface_t>(out, cairo_surface_destroy);
}

CGAffineTransform CGContext::ctm()
{
    cairo_matrix_t m;
    cairo_get_matrix(m_cr, &m);
    // cairo's matrix leads to rows that run down, while the platform's leads to a base space with
    // y up. For a fresh bitmap 100 pixels high, cairo holds y' = 100 - y, and the extra flip turns
    // that back into y, the identity. A borrowed context has no m_surface and reports cairo's
    // matrix as it is.
    CGAffineTransform t { m.xx, m.yx, m.xy, m.yy, m.x0, m.y0 };
    if (m_height > 0 && m_surface)
        t = CGAffineTransformConcat(t, CGAffineTransformMake(1, 0, 0, -1, 0, (CGFloat)m_height));
    return t;
}

// ---- The platform's functions.

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bpc, size_t bytesPerRow, const CGColorSpaceRef& space, CGBitmapInfo info)
{
    return CGContext::createBitmap(data, width, height, bpc, bytesPerRow, space, info);
}
CGImageRef CGBitmapContextCreateImage(const CGContextRef& c) { return c ? c->makeImage() : nullptr; }
void* CGBitmapContextGetData(const CGContextRef& c) { return c ? c->data() : nullptr; }
size_t CGBitmapContextGetWidth(const CGContextRef& c) { return c ? c->pixelWidth() : 0; }
size_t CGBitmapContextGetHeight(const CGContextRef& c) { return c ? c->pixelHeight() : 0; }
size_t CGBitmapContextGetBytesPerRow(const CGContextRef& c) { return c ? c->bytesPerRow() : 0; }
size_t CGBitmapContextGetBitsPerComponent(const CGContextRef& c) { return c && c->isBitmap() ? 8 : 0; }
size_t CGBitmapContextGetBitsPerPixel(const CGContextRef& c) { return c && c->isBitmap() ? c->bitsPerPixel() : 0; }
CGBitmapInfo CGBitmapContextGetBitmapInfo(const CGContextRef& c) { return c ? c->bitmapInfo() : 0; }
CGImageAlphaInfo CGBitmapContextGetAlphaInfo(const CGContextRef& c) { return c ? CGImageAlphaInfo(c->bitmapInfo() & kCGBitmapAlphaInfoMask) : kCGImageAlphaNone; }

void CGContextSaveGState(const CGContextRef& c)
{
    if (c)
        c->saveState();
}
void CGContextRestoreGState(const CGContextRef& c)
{
    if (c)
        c->restoreState();
}
void CGContextTranslateCTM(const CGContextRef& c, CGFloat tx, CGFloat ty)
{
    if (c)
        cairo_translate(c->rawCairo(), tx, ty);
}
void CGContextScaleCTM(const CGContextRef& c, CGFloat sx, CGFloat sy)
{
    // A zero factor can't be inverted and would put the cairo context into a lasting error state,
    // so the call is ignored. CGContextConcatCTM tests the determinant for the same reason.
    if (c && sx != 0 && sy != 0)
        cairo_scale(c->rawCairo(), sx, sy);
}
void CGContextRotateCTM(const CGContextRef& c, CGFloat angle)
{
    if (c)
        cairo_rotate(c->rawCairo(), angle);
}
void CGContextConcatCTM(const CGContextRef& c, CGAffineTransform t)
{
    if (!c || t.a * t.d - t.b * t.c == 0)
        return;
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(c->rawCairo(), &m);
}
CGAffineTransform CGContextGetCTM(const CGContextRef& c) { return c ? c->ctm() : CGAffineTransformIdentity; }

void CGContextBeginPath(const CGContextRef& c)
{
    if (c)
        cairo_new_path(c->rawCairo());
}
void CGContextMoveToPoint(const CGContextRef& c, CGFloat x, CGFloat y)
{
    if (c)
        cairo_move_to(c->rawCairo(), x, y);
}
void CGContextAddLineToPoint(const CGContextRef& c, CGFloat x, CGFloat y)
{
    if (c)
        cairo_line_to(c->rawCairo(), x, y);
}
void CGContextAddCurveToPoint(const CGContextRef& c, CGFloat c1x, CGFloat c1y, CGFloat c2x, CGFloat c2y, CGFloat x, CGFloat y)
{
    if (c)
        cairo_curve_to(c->rawCairo(), c1x, c1y, c2x, c2y, x, y);
}
void CGContextAddQuadCurveToPoint(const CGContextRef& c, CGFloat cx, CGFloat cy, CGFloat x, CGFloat y)
{
    if (!c)
        return;
    cairo_t* cr = c->rawCairo();
    // Without a current point the curve starts at its control point.
    double x0 = cx, y0 = cy;
    if (cairo_has_current_point(cr))
        cairo_get_current_point(cr, &x0, &y0);
    else
        cairo_move_to(cr, cx, cy);
    // cairo has only cubic curves, and a quadratic is the cubic whose control points lie two
    // thirds of the way from each end to the single one: from (0, 0) by way of (3, 3) to (6, 0),
    // they are (2, 2) and (4, 2).
    cairo_curve_to(cr, x0 + 2.0 / 3 * (cx - x0), y0 + 2.0 / 3 * (cy - y0), x + 2.0 / 3 * (cx - x), y + 2.0 / 3 * (cy - y), x, y);
}
void CGContextAddRect(const CGContextRef& c, CGRect r)
{
    if (!c)
        return;
    r = CGRectStandardize(r);
    cairo_rectangle(c->rawCairo(), r.origin.x, r.origin.y, r.size.width, r.size.height);
}
void CGContextAddRects(const CGContextRef& c, const CGRect* rects, size_t count)
{
    for (size_t i = 0; rects && i < count; ++i)
        CGContextAddRect(c, rects[i]);
}
void CGContextAddLines(const CGContextRef& c, const CGPoint* pts, size_t count)
{
    if (!c || !pts || count == 0)
        return;
    cairo_move_to(c->rawCairo(), pts[0].x, pts[0].y);
    for (size_t i = 1; i < count; ++i)
        cairo_line_to(c->rawCairo(), pts[i].x, pts[i].y);
}
void CGContextAddEllipseInRect(const CGContextRef& c, CGRect r)
{
    if (!c)
        return;
    r = CGRectStandardize(r);
    auto path = CGPathCreateMutable();
    CGPathAddEllipseInRect(path, nullptr, r);
    path->replay(c->rawCairo());
}
void CGContextAddArc(const CGContextRef& c, CGFloat x, CGFloat y, CGFloat radius, CGFloat a0, CGFloat a1, int clockwise)
{
    if (!c)
        return;
    // cairo_arc_negative runs through decreasing angles and cairo_arc through increasing ones. The
    // radius loses its sign, as cairo expects it to be positive.
    if (clockwise)
        cairo_arc_negative(c->rawCairo(), x, y, std::fabs(radius), a0, a1);
    else
        cairo_arc(c->rawCairo(), x, y, std::fabs(radius), a0, a1);
}
void CGContextAddArcToPoint(const CGContextRef& c, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2, CGFloat radius)
{
    if (!c)
        return;
    cairo_t* cr = c->rawCairo();
    double x0 = x1, y0 = y1;
    if (cairo_has_current_point(cr))
        cairo_get_current_point(cr, &x0, &y0);
    else
        cairo_move_to(cr, x1, y1);
    // The arc tangent to the lines (p0, p1) and (p1, p2).
    double ux = x0 - x1, uy = y0 - y1, vx = x2 - x1, vy = y2 - y1;
    double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    double cross = ux * vy - uy * vx;
    // With a point repeated, no radius, or all three points on one line there is no arc to fit,
    // and the divisions below would have a zero divisor, so a plain line to the corner stands in.
    if (lu == 0 || lv == 0 || radius <= 0 || std::fabs(cross) < 1e-12) {
        cairo_line_to(cr, x1, y1);
        return;
    }
    ux /= lu, uy /= lu, vx /= lv, vy /= lv;
    // Rounding can push the dot product slightly past 1, where acos gives NaN, hence the clamp.
    // For a corner at (10, 0) between (0, 0) and (10, 10) with radius 2, the angle is 90 degrees
    // and dist is 2, so the arc touches the lines at (8, 0) and (10, 2); its centre lies 2.83
    // along the bisector, at (8, 2).
    double angle = std::acos(std::clamp(ux * vx + uy * vy, -1.0, 1.0));
    double dist = radius / std::tan(angle / 2);
    double tx0 = x1 + ux * dist, ty0 = y1 + uy * dist, tx1 = x1 + vx * dist, ty1 = y1 + vy * dist;
    double bx = ux + vx, by = uy + vy, lb = std::hypot(bx, by);
    double cd = radius / std::sin(angle / 2);
    double cx = x1 + bx / lb * cd, cy = y1 + by / lb * cd;
    double a0 = std::atan2(ty0 - cy, tx0 - cx), a1 = std::atan2(ty1 - cy, tx1 - cx);
    cairo_line_to(cr, tx0, ty0);
    // The sign of cross tells which way the corner turns and so picks the short arc. In the
    // example above it is -100, and the arc runs through increasing angles from -90 to 0 degrees.
    if (cross > 0)
        cairo_arc_negative(cr, cx, cy, radius, a0, a1);
    else
        cairo_arc(cr, cx, cy, radius, a0, a1);
}
void CGContextAddPath(const CGContextRef& c, const CGPathRef& path)
{
    if (c && path)
        path->replay(c->rawCairo());
}
void CGContextClosePath(const CGContextRef& c)
{
    if (c && cairo_has_current_point(c->rawCairo()))
        cairo_close_path(c->rawCairo());
}
bool CGContextIsPathEmpty(const CGContextRef& c)
{
    if (!c)
        return true;
    cairo_path_t* p = cairo_copy_path(c->rawCairo());
    bool empty = p->num_data == 0;
    cairo_path_destroy(p);
    return empty;
}
CGPoint CGContextGetPathCurrentPoint(const CGContextRef& c)
{
    if (!c || !cairo_has_current_point(c->rawCairo()))
        return CGPointZero;
    double x, y;
    cairo_get_current_point(c->rawCairo(), &x, &y);
    return { x, y };
}
CGRect CGContextGetPathBoundingBox(const CGContextRef& c)
{
    // An empty path is told apart here because cairo would report a zero rectangle at the origin
    // for it.
    if (!c || CGContextIsPathEmpty(c))
        return CGRectNull;
    double x0, y0, x1, y1;
    cairo_path_extents(c->rawCairo(), &x0, &y0, &x1, &y1);
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

namespace {

// The same condition as in paintImpl, so that bounds are worked out exactly when the shadow route
// will use them.
bool hasShadow(CGContext& c)
{
    const auto& s = c.state();
    return s.shadowColor[3] > 0 && (s.shadowOffset.width != 0 || s.shadowOffset.height != 0 || s.shadowBlur > 0);
}

// The user-space box of the current path, for a shadow to work on (only looked up when one is set).
std::optional<CGRect> pathBounds(CGContext& c, bool stroked)
{
    if (!hasShadow(c))
        return std::nullopt;
    double x0, y0, x1, y1;
    cairo_path_extents(c.rawCairo(), &x0, &y0, &x1, &y1);
    CGRect r = CGRectMake(x0, y0, x1 - x0, y1 - y0);
    // The line's width, joins and caps reach past the path itself, so the stroke's extents are
    // added; empty ones are left out of the union.
    if (stroked) {
        cairo_stroke_extents(c.rawCairo(), &x0, &y0, &x1, &y1);
        if (x1 > x0 && y1 > y0)
            r = CGRectUnion(r, CGRectMake(x0, y0, x1 - x0, y1 - y0));
    }
    return r;
}

void fillCurrentPath(CGContext& c, bool evenOdd)
{
    cairo_operator_t op = cairoOperator(c.state().blend);
    c.paintWithAlpha([&](cairo_t* cr) {
        c.setSourceFill();
        cairo_set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        // Operators such as IN also change pixels outside a filled shape. Clipping to the path and
        // painting everything inside confines them to it. The clip doesn't outlast the drawing,
        // because paintImpl and paintWithShadow run it inside a saved state.
        if (unbounded(op)) {
            cairo_clip(cr);
            cairo_paint(cr);
        } else {
            cairo_fill(cr);
        }
    }, pathBounds(c, false));
}

void strokeCurrentPath(CGContext& c)
{
    c.paintWithAlpha([&](cairo_t* cr) {
        c.setSourceStroke();
        cairo_stroke(cr);
    }, pathBounds(c, true));
}

} // namespace

// For callbacks that put the context's alpha into their own source, which spares a translucent
// fill the detour through a group.
void CGContext::paintWithAlpha(const std::function<void(cairo_t*)>& draw, std::optional<CGRect> bounds) { paintImpl(draw, true, bounds); }

void CGContextFillPath(const CGContextRef& c)
{
    if (c)
        fillCurrentPath(*c, false);
}
void CGContextEOFillPath(const CGContextRef& c)
{
    if (c)
        fillCurrentPath(*c, true);
}
void CGContextStrokePath(const CGContextRef& c)
{
    if (c)
        strokeCurrentPath(*c);
}
void CGContextDrawPath(const CGContextRef& c, CGPathDrawingMode mode)
{
    if (!c)
        return;
    if (mode == kCGPathStroke) {
        strokeCurrentPath(*c);
        return;
    }
    bool eo = mode == kCGPathEOFill || mode == kCGPathEOFillStroke;
    bool stroke = mode == kCGPathFillStroke || mode == kCGPathEOFillStroke;
    // Fill and stroke go into one callback, so a shadow falls from both together and the fill gets
    // no shadow from the stroke on top. cairo_fill_preserve keeps the path for the stroke, which
    // then uses it up.
    c->paintWithAlpha([&](cairo_t* cr) {
        c->setSourceFill();
        cairo_set_fill_rule(cr, eo ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        if (stroke) {
            cairo_fill_preserve(cr);
            c->setSourceStroke();
            cairo_stroke(cr);
        } else {
            cairo_fill(cr);
        }
    }, pathBounds(*c, stroke));
}
void CGContextFillRect(const CGContextRef& c, CGRect r)
{
    if (!c)
        return;
    // A path under construction is dropped here, and the fill uses up the rectangle, so the path
    // is empty afterwards. The other functions that fill or stroke a given shape do the same.
    cairo_new_path(c->rawCairo());
    CGContextAddRect(c, r);
    fillCurrentPath(*c, false);
}
void CGContextFillRects(const CGContextRef& c, const CGRect* rects, size_t count)
{
    if (!c)
        return;
    cairo_new_path(c->rawCairo());
    CGContextAddRects(c, rects, count);
    fillCurrentPath(*c, false);
}
void CGContextStrokeRect(const CGContextRef& c, CGRect r)
{
    if (!c)
        return;
    cairo_new_path(c->rawCairo());
    CGContextAddRect(c, r);
    strokeCurrentPath(*c);
}
void CGContextStrokeRectWithWidth(const CGContextRef& c, CGRect r, CGFloat width)
{
    if (!c)
        return;
    cairo_t* cr = c->rawCairo();
    double old = cairo_get_line_width(cr);
    cairo_set_line_width(cr, width);
    CGContextStrokeRect(c, r);
    cairo_set_line_width(cr, old);
}
void CGContextClearRect(const CGContextRef& c, CGRect r)
{
    if (!c)
        return;
    r = CGRectStandardize(r);
    // Clearing casts no shadow (drawn through one, the clear would land in a transparent picture and
    // clear nothing).
    auto& s = c->state();
    double shadowAlpha = s.shadowColor[3];
    // Zero alpha makes paintImpl skip the shadow route; the saved value goes back after the paint,
    // leaving the rest of the shadow settings untouched.
    s.shadowColor[3] = 0;
    c->paintWithAlpha([&](cairo_t* cr) {
        cairo_new_path(cr);
        cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_fill(cr);
    });
    c->state().shadowColor[3] = shadowAlpha;
}
void CGContextFillEllipseInRect(const CGContextRef& c, CGRect r)
{
    if (!c)
        return;
    cairo_new_path(c->rawCairo());
    CGContextAddEllipseInRect(c, r);
    fillCurrentPath(*c, false);
}
void CGContextStrokeEllipseInRect(const CGContextRef& c, CGRect r)
{
    if (!c)
        return;
    cairo_new_path(c->rawCairo());
    CGContextAddEllipseInRect(c, r);
    strokeCurrentPath(*c);
}
void CGContextStrokeLineSegments(const CGContextRef& c, const CGPoint* pts, size_t count)
{
    if (!c || !pts)
        return;
    cairo_t* cr = c->rawCairo();
    cairo_new_path(cr);
    // Points are taken in pairs, each its own segment, and an odd one at the end is ignored: five
    // points give two lines. Writing i + 1 < count rather than i < count - 1 keeps a count of 0
    // from wrapping around.
    for (size_t i = 0; i + 1 < count; i += 2) {
        cairo_move_to(cr, pts[i].x, pts[i].y);
        cairo_line_to(cr, pts[i + 1].x, pts[i + 1].y);
    }
    strokeCurrentPath(*c);
}

void CGContextClip(const CGContextRef& c)
{
    if (!c)
        return;
    cairo_set_fill_rule(c->rawCairo(), CAIRO_FILL_RULE_WINDING);
    cairo_clip(c->rawCairo());
}
void CGContextEOClip(const CGContextRef& c)
{
    if (!c)
        return;
    // cairo uses the fill rule for clipping too, so it is switched for this clip and then set back
    // to winding, the rule the other clip functions expect.
    cairo_t* cr = c->rawCairo();
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}
void CGContextClipToRect(const CGContextRef& c, CGRect r)
{
    if (!c)
        return;
    cairo_t* cr = c->rawCairo();
    // cairo_clip uses up the current path, so the one being built is copied out and added back
    // once the rectangle has been clipped to. CGContextClipToRects and CGContextClip leave the
    // path empty instead.
    cairo_path_t* saved = cairo_copy_path(cr);
    cairo_new_path(cr);
    CGContextAddRect(c, r);
    cairo_clip(cr);
    cairo_append_path(cr, saved);
    cairo_path_destroy(saved);
}
void CGContextClipToRects(const CGContextRef& c, const CGRect* rects, size_t count)
{
    if (!c)
        return;
    cairo_t* cr = c->rawCairo();
    cairo_new_path(cr);
    CGContextAddRects(c, rects, count);
    cairo_clip(cr);
}
void CGContextClipToMask(const CGContextRef& c, CGRect rect, const CGImageRef& mask)
{
    if (c)
        c->clipToMask(rect, mask);
}
CGRect CGContextGetClipBoundingBox(const CGContextRef& c)
{
    if (!c)
        return CGRectNull;
    double x0, y0, x1, y1;
    cairo_clip_extents(c->rawCairo(), &x0, &y0, &x1, &y1);
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

void CGContextSetFillColorWithColor(const CGContextRef& c, const CGColorRef& color)
{
    if (c)
        setColor(c->state().fill, color);
}
void CGContextSetStrokeColorWithColor(const CGContextRef& c, const CGColorRef& color)
{
    if (c)
        setColor(c->state().stroke, color);
}
void CGContextSetRGBFillColor(const CGContextRef& c, CGFloat r, CGFloat g, CGFloat b, CGFloat a)
{
    if (c)
        setColor(c->state().fill, r, g, b, a);
}
void CGContextSetRGBStrokeColor(const CGContextRef& c, CGFloat r, CGFloat g, CGFloat b, CGFloat a)
{
    if (c)
        setColor(c->state().stroke, r, g, b, a);
}
void CGContextSetGrayFillColor(const CGContextRef& c, CGFloat w, CGFloat a) { CGContextSetRGBFillColor(c, w, w, w, a); }
void CGContextSetGrayStrokeColor(const CGContextRef& c, CGFloat w, CGFloat a) { CGContextSetRGBStrokeColor(c, w, w, w, a); }
void CGContextSetFillColor(const CGContextRef& c, const CGFloat* v)
{
    // Reads four values whatever colour space they came from, so v must point to r, g, b and a.
    if (v)
        CGContextSetRGBFillColor(c, v[0], v[1], v[2], v[3]);
}
void CGContextSetStrokeColor(const CGContextRef& c, const CGFloat* v)
{
    if (v)
        CGContextSetRGBStrokeColor(c, v[0], v[1], v[2], v[3]);
}
void CGContextSetAlpha(const CGContextRef& c, CGFloat alpha)
{
    if (c)
        c->state().alpha = clamp01(alpha);
}
void CGContextSetBlendMode(const CGContextRef& c, CGBlendMode mode)
{
    if (c)
        c->state().blend = mode;
}
void CGContextSetShadow(const CGContextRef& c, CGSize offset, CGFloat blur)
{
    if (!c)
        return;
    // Offset and blur are stored as given. paintWithShadow scales them by the context's scale
    // alone, so the current transform doesn't affect a shadow. The colour here is black at one
    // third alpha.
    auto& s = c->state();
    s.shadowOffset = offset;
    s.shadowBlur = blur;
    setColor(s.shadowColor, 0, 0, 0, 1.0 / 3);
}
void CGContextSetShadowWithColor(const CGContextRef& c, CGSize offset, CGFloat blur, const CGColorRef& color)
{
    if (!c)
        return;
    auto& s = c->state();
    s.shadowOffset = offset;
    s.shadowBlur = blur;
    // A null colour stores zero alpha, which turns the shadow off.
    setColor(s.shadowColor, color);
}
void CGContextSetLineWidth(const CGContextRef& c, CGFloat width)
{
    if (c && width >= 0)
        cairo_set_line_width(c->rawCairo(), width);
}
void CGContextSetLineCap(const CGContextRef& c, CGLineCap cap)
{
    if (c)
        cairo_set_line_cap(c->rawCairo(), cap == kCGLineCapRound ? CAIRO_LINE_CAP_ROUND : cap == kCGLineCapSquare ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT);
}
void CGContextSetLineJoin(const CGContextRef& c, CGLineJoin join)
{
    if (c)
        cairo_set_line_join(c->rawCairo(), join == kCGLineJoinRound ? CAIRO_LINE_JOIN_ROUND : join == kCGLineJoinBevel ? CAIRO_LINE_JOIN_BEVEL : CAIRO_LINE_JOIN_MITER);
}
void CGContextSetMiterLimit(const CGContextRef& c, CGFloat limit)
{
    if (c)
        cairo_set_miter_limit(c->rawCairo(), limit);
}
void CGContextSetLineDash(const CGContextRef& c, CGFloat phase, const CGFloat* lengths, size_t count)
{
    if (!c)
        return;
    bool any = false;
    for (size_t i = 0; lengths && i < count; ++i)
        any = any || lengths[i] > 0;
    // cairo treats a pattern with only zeros as an error that sticks to the context, so such a
    // pattern, like an empty one, means a solid line. Negative lengths would be an error too and
    // are raised to 0 below: 4, -1 becomes 4, 0.
    if (!lengths || count == 0 || !any) {
        cairo_set_dash(c->rawCairo(), nullptr, 0, 0);
        return;
    }
    std::vector<double> d(lengths, lengths + count);
    for (auto& v : d)
        v = std::max(0.0, v);
    cairo_set_dash(c->rawCairo(), d.data(), (int)d.size(), phase);
}
void CGContextSetShouldAntialias(const CGContextRef& c, bool on)
{
    if (!c)
        return;
    c->state().antialias = on;
    cairo_set_antialias(c->rawCairo(), on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}
void CGContextSetAllowsAntialiasing(const CGContextRef& c, bool on) { CGContextSetShouldAntialias(c, on); }
void CGContextSetInterpolationQuality(const CGContextRef& c, CGInterpolationQuality q)
{
    if (c)
        c->state().interpolation = q;
}
void CGContextSetFlatness(const CGContextRef& c, CGFloat f)
{
    // A flatness of 1 becomes a tolerance of 0.1, cairo's default, and the floor of 0.01 keeps a
    // tiny value from splitting curves into huge numbers of segments.
    if (c && f > 0)
        cairo_set_tolerance(c->rawCairo(), std::max(0.01, f * 0.1));
}
void CGContextSetCharacterSpacing(const CGContextRef& c, CGFloat spacing)
{
    if (c)
        c->state().characterSpacing = spacing;
}
void CGContextSetTextDrawingMode(const CGContextRef& c, CGTextDrawingMode mode)
{
    if (c)
        c->state().textMode = mode;
}
void CGContextDrawImage(const CGContextRef& c, CGRect rect, const CGImageRef& image)
{
    if (c)
        c->drawImage(rect, image);
}
void CGContextFlush(const CGContextRef& c)
{
    // Called for its effect: data() exports pending drawing and flushes the surface, and the
    // pointer isn't needed.
    if (c)
        c->data();
}
