/*
 * Decodes picture bytes into bitmaps that carry a scale and an orientation, and paints them
 * through cairo. Lookups by name or path read a file and hand its bytes to imageWithData. The
 * stored pixels are not turned at load: size, drawing and the encoders apply the orientation when
 * asked. Drawing passes through drawInContext, then paints a plain picture in one piece or a
 * picture with caps as up to nine cells, both by way of paintSurface. Methods that return a
 * changed copy share the bitmap and differ only in the settings around it. Two caches, shared
 * between threads behind one mutex, serve imageNamed.
 */
#include <UIKit/UIImage.h>
#include <UIKit/UIGraphics.h>

#include <CoreGraphics/CGCairo.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSData.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace {

// True when the stored rows become displayed columns, so width and height must be swapped wherever
// stored and displayed sizes meet.
bool quarterTurn(UIImageOrientation o)
{
    return o == UIImageOrientationLeft || o == UIImageOrientationRight || o == UIImageOrientationLeftMirrored || o == UIImageOrientationRightMirrored;
}

// Maps the EXIF orientation tag to the enum, whose numbering differs: tag 6 becomes Right (3) and
// tag 8 becomes Left (2). Tag 1 and values outside 2 to 8 mean upright.
UIImageOrientation fromExif(int v)
{
    switch (v) {
    case 3: return UIImageOrientationDown;
    case 8: return UIImageOrientationLeft;
    case 6: return UIImageOrientationRight;
    case 2: return UIImageOrientationUpMirrored;
    case 4: return UIImageOrientationDownMirrored;
    case 5: return UIImageOrientationLeftMirrored;
    case 7: return UIImageOrientationRightMirrored;
    default: return UIImageOrientationUp;
    }
}

cairo_matrix_t toCairo(const CGAffineTransform& t)
{
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

// Paints `surface` (of w x h pixels) so that pixel space maps to user space by `pixelToUser`, inside
// `clip` (user space).
void paintSurface(cairo_t* cr, cairo_surface_t* surface, const CGAffineTransform& pixelToUser, CGRect clip, double alpha, CGInterpolationQuality q, cairo_extend_t extend)
{
    cairo_matrix_t m = toCairo(pixelToUser);
    // A cairo pattern matrix maps user space back to the pattern's pixels, the opposite of
    // pixelToUser, hence the inversion. A transform that flattens the picture to a line or point
    // has no inverse, and then nothing is painted.
    if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS)
        return;
    cairo_pattern_t* p = cairo_pattern_create_for_surface(surface);
    cairo_pattern_set_matrix(p, &m);
    cairo_pattern_set_filter(p, CGCairoFilter(q));
    cairo_pattern_set_extend(p, extend);
    cairo_save(cr);
    // The current path is not part of what cairo_save keeps, so the caller's path is lost here.
    // drawInContext wraps its drawing in preservingPath for this reason.
    cairo_new_path(cr);
    cairo_rectangle(cr, clip.origin.x, clip.origin.y, clip.size.width, clip.size.height);
    cairo_clip(cr);
    cairo_set_source(cr, p);
    // Paint fills the whole clip, so the clip rectangle alone bounds the result, even with an
    // extend mode that continues the surface without end.
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    cairo_pattern_destroy(p);
}

std::string stem(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = file.find_last_of('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

CGFloat scaleFromName(const std::string& path)
{
    std::string s = stem(path);
    if (s.size() >= 3 && s.compare(s.size() - 3, 3, "@3x") == 0)
        return 3;
    if (s.size() >= 3 && s.compare(s.size() - 3, 3, "@2x") == 0)
        return 2;
    return 1;
}

// Guards both maps below. It is not recursive, so code that holds it must not call imageNamed.
std::mutex g_cacheMutex;
// Loaded pictures by full file path. The map owns its pictures, so they outlive the callers that
// asked for them.
std::map<std::string, std::shared_ptr<UIImage>> g_cache;
// A name found before, by bundle folder and screen scale: finding a name walks up to twelve
// candidate files through the file system, which cost more than a screen's building.
std::map<std::string, std::shared_ptr<UIImage>> g_namedCache;

} // namespace

// A scale of zero or less becomes 1, which keeps the divisions by m_scale in size() and
// drawStretched valid.
UIImage::UIImage(CGImageRef cg, CGFloat scale, UIImageOrientation orientation)
    : m_cg(std::move(cg))
    , m_scale(scale > 0 ? scale : 1)
    , m_orientation(orientation)
{
}

std::shared_ptr<UIImage> UIImage::imageWithCGImage(const CGImageRef& image, CGFloat scale, UIImageOrientation orientation)
{
    if (!image)
        return nullptr;
    // An orientation number outside the enum, such as one cast from stored data, is treated as
    // upright, so later code meets only the eight known values.
    if (orientation < UIImageOrientationUp || orientation > UIImageOrientationRightMirrored)
        orientation = UIImageOrientationUp;
    return makeObject<UIImage>(image, scale, orientation);
}

std::shared_ptr<UIImage> UIImage::imageWithData(std::string_view data, CGFloat scale)
{
    auto cg = CGImageCreateWithData(data);
    if (!cg)
        return nullptr;
    // The orientation tag is read only for JPEG bytes. Other formats count as upright.
    UIImageOrientation o = CGImageDetectType(data) == CGImageFileType::JPEG ? fromExif(CGImageJPEGExifOrientation(data)) : UIImageOrientationUp;
    return imageWithCGImage(cg, scale, o);
}

std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(const std::string& path)
{
    auto bytes = NSData::dataWithContentsOfFile(path);
    if (!bytes)
        return nullptr;
    return imageWithData(*bytes, scaleFromName(path));
}

std::shared_ptr<UIImage> UIImage::imageNamed(const std::string& name)
{
    if (name.empty())
        return nullptr;
    auto bundle = NSBundle::mainBundle();
    if (!bundle)
        return nullptr;
    std::string base = name, ext;
    size_t slash = name.find_last_of('/');
    size_t dot = name.find_last_of('.');
    // A dot counts as the start of an extension only after the last slash, so "X.bundle/icon" has
    // none. An ending that is not a known picture type stays in the name: "v1.2" is searched as
    // "v1.2.png" and so on.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        std::string e = name.substr(dot + 1);
        if (e == "png" || e == "jpg" || e == "jpeg" || e == "gif" || e == "PNG" || e == "JPG") {
            base = name.substr(0, dot);
            ext = e;
        }
    }
    int screen = (int)std::lround(UIGraphicsMainScreenScale());
    // The line breaks keep the three parts apart. The screen scale belongs in the key because it
    // decides which variant is tried first, so a changed scale leads to a new search.
    const std::string namedKey = bundle->bundlePath() + '\n' + std::to_string(screen) + '\n' + name;
    {
        std::lock_guard lock(g_cacheMutex);
        auto it = g_namedCache.find(namedKey);
        // Only names that were found are stored, so a missing name is searched again on each call
        // and a file added later can still be picked up.
        if (it != g_namedCache.end())
            return it->second;
    }
    std::vector<std::string> suffixes;
    if (screen >= 3)
        suffixes = { "@3x", "@2x", "" };
    else if (screen == 2)
        suffixes = { "@2x", "", "@3x" };
    else
        suffixes = { "", "@2x", "@3x" };
    std::vector<std::string> exts = ext.empty() ? std::vector<std::string> { "png", "jpg", "jpeg", "gif" } : std::vector<std::string> { ext };
    for (const auto& e : exts) {
        for (const auto& s : suffixes) {
            auto path = bundle->pathForResource(base + s, e);
            if (!path)
                continue;
            // Held while the file is read and decoded, so two threads asking for the same new file
            // decode it once. It is released at the end of each pass, before the next candidate.
            std::lock_guard lock(g_cacheMutex);
            auto it = g_cache.find(*path);
            if (it != g_cache.end()) {
                g_namedCache[namedKey] = it->second;
                return it->second;
            }
            auto bytes = NSData::dataWithContentsOfFile(*path);
            // A file that cannot be read or decoded does not end the search; the next variant or
            // type gets its turn.
            if (!bytes)
                continue;
            auto img = imageWithData(*bytes, s == "@3x" ? 3 : s == "@2x" ? 2 : 1);
            if (!img)
                continue;
            g_cache[*path] = img;
            g_namedCache[namedKey] = img;
            return img;
        }
    }
    return nullptr;
}

// The result borrows bitmap, scale and orientation from the first frame, so it can be measured and
// drawn like a still picture. An empty list or a null first frame gives nullptr.
std::shared_ptr<UIImage> UIImage::animatedImageWithImages(const std::vector<std::shared_ptr<UIImage>>& images, double duration)
{
    if (images.empty() || !images.front())
        return nullptr;
    auto first = images.front();
    auto img = makeObject<UIImage>(first->m_cg, first->m_scale, first->m_orientation);
    img->m_images = images;
    img->m_duration = duration;
    return img;
}

std::shared_ptr<UIImage> UIImage::animatedImageWithGIFData(std::string_view data, CGFloat scale)
{
    auto frames = CGImageCreateGIFFrames(data);
    if (frames.empty())
        return nullptr;
    std::vector<std::shared_ptr<UIImage>> images;
    double total = 0;
    for (auto& f : frames) {
        images.push_back(imageWithCGImage(f.image, scale));
        // Only the sum of the frame delays is kept: delays of 0.1, 0.1 and 0.3 give a duration of
        // 0.5.
        total += f.delay;
    }
    return animatedImageWithImages(images, total);
}

// A 400 x 300 bitmap at scale 2 measures 200 x 150 points, or 150 x 200 when its orientation is a
// quarter turn.
CGSize UIImage::size() const
{
    CGFloat w = m_cg->width() / m_scale, h = m_cg->height() / m_scale;
    return quarterTurn(m_orientation) ? CGSizeMake(h, w) : CGSizeMake(w, h);
}

std::shared_ptr<UIImage> UIImage::resizableImageWithCapInsets(UIEdgeInsets capInsets, UIImageResizingMode mode) const
{
    auto img = makeObject<UIImage>(m_cg, m_scale, m_orientation);
    // Negative insets become 0, so the sum tests and cell edges in drawStretched work with caps of
    // zero or more.
    img->m_capInsets = { std::max(0.0, capInsets.top), std::max(0.0, capInsets.left), std::max(0.0, capInsets.bottom), std::max(0.0, capInsets.right) };
    img->m_resizingMode = mode;
    img->m_renderingMode = m_renderingMode;
    return img;
}

std::shared_ptr<UIImage> UIImage::stretchableImageWithLeftCapWidth(long left, long top) const
{
    CGSize s = size();
    UIEdgeInsets in;
    in.left = std::max(0L, left);
    in.top = std::max(0L, top);
    // For a width of 21 and a left cap of 10 the right cap is 21 - 10 - 1 = 10, leaving points 10
    // to 11 to stretch. A left cap that reaches the far edge would make this negative, so it stops
    // at 0.
    in.right = left > 0 ? std::max(0.0, s.width - left - 1) : 0;
    in.bottom = top > 0 ? std::max(0.0, s.height - top - 1) : 0;
    return resizableImageWithCapInsets(in, UIImageResizingModeStretch);
}

// Caps, frames and duration are carried over by hand because the constructor takes only bitmap,
// scale and orientation. A new setting on the class must be added here too.
std::shared_ptr<UIImage> UIImage::imageWithRenderingMode(UIImageRenderingMode mode) const
{
    auto img = makeObject<UIImage>(m_cg, m_scale, m_orientation);
    img->m_capInsets = m_capInsets;
    img->m_resizingMode = m_resizingMode;
    img->m_renderingMode = mode;
    img->m_images = m_images;
    img->m_duration = m_duration;
    return img;
}

// The six numbers give x' = a*x + c*y + tx and y' = b*x + d*y + ty. For Right that is x' = 1 - y
// and y' = x, so the stored top left corner (0, 0) lands at the top right (1, 0). The offsets
// bring the turned square back into 0 to 1.
CGAffineTransform UIImage::orientationTransform(UIImageOrientation o)
{
    switch (o) {
    case UIImageOrientationUp: return { 1, 0, 0, 1, 0, 0 };
    case UIImageOrientationDown: return { -1, 0, 0, -1, 1, 1 };
    case UIImageOrientationLeft: return { 0, -1, 1, 0, 0, 1 };
    case UIImageOrientationRight: return { 0, 1, -1, 0, 1, 0 };
    case UIImageOrientationUpMirrored: return { -1, 0, 0, 1, 1, 0 };
    case UIImageOrientationDownMirrored: return { 1, 0, 0, -1, 0, 1 };
    case UIImageOrientationLeftMirrored: return { 0, 1, 1, 0, 0, 0 };
    case UIImageOrientationRightMirrored: return { 0, -1, -1, 0, 1, 1 };
    }
    return CGAffineTransformIdentity;
}

CGImageRef UIImage::uprightCGImage() const
{
    if (m_orientation == UIImageOrientationUp)
        return m_cg;
    size_t W = m_cg->width(), H = m_cg->height();
    size_t w = quarterTurn(m_orientation) ? H : W, h = quarterTurn(m_orientation) ? W : H;
    // The steps apply in order: pixels to the unit square, the turn, then the unit square to the
    // new size. A 400 x 300 bitmap turned Right becomes 300 x 400, and its corner (400, 0) goes to
    // (1, 0), (1, 1) and finally (300, 400).
    CGAffineTransform t = CGAffineTransformMakeScale(1.0 / W, 1.0 / H);
    t = CGAffineTransformConcat(t, orientationTransform(m_orientation));
    t = CGAffineTransformConcat(t, CGAffineTransformMakeScale((CGFloat)w, (CGFloat)h));
    return CGImageCreateByDrawing(w, h, m_cg->isOpaque(), [&](cairo_t* cr) {
        // Source replaces the target pixels, alpha included, instead of blending over them.
        // Without interpolation the turn copies pixel for pixel.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        paintSurface(cr, m_cg->surface(), t, CGRectMake(0, 0, (CGFloat)w, (CGFloat)h), 1, kCGInterpolationNone, CAIRO_EXTEND_PAD);
    });
}

void UIImage::drawInContext(const CGContextRef& c, CGRect rect, CGBlendMode blendMode, CGFloat alpha) const
{
    if (!c || !m_cg || rect.size.width == 0 || rect.size.height == 0)
        return;
    // A negative width or height is turned into the same area with positive sizes, so it does not
    // mirror the picture. The clamps in drawStretched rely on sizes that are not negative.
    rect = CGRectStandardize(rect);
    c->preservingPath([&] { drawPreservingPath(c, rect, blendMode, alpha); });
}

void UIImage::drawPreservingPath(const CGContextRef& c, CGRect rect, CGBlendMode blendMode, CGFloat alpha) const
{
    CGContextSaveGState(c);
    CGContextSetBlendMode(c, blendMode);
    // The picture's alpha multiplies the context's own: 0.5 in a context at 0.5 paints at 0.25.
    double a = std::clamp(alpha, 0.0, 1.0) * c->state().alpha;
    bool caps = m_capInsets.top > 0 || m_capInsets.left > 0 || m_capInsets.bottom > 0 || m_capInsets.right > 0;
    CGInterpolationQuality q = c->state().interpolation;
    if (caps) {
        drawStretched(c, rect, a);
    } else {
        CGImageRef source = m_cg;
        // A large reduction first averages whole blocks of pixels (cheap), then filters the rest.
        cairo_matrix_t ctm;
        cairo_get_matrix(c->rawCairo(), &ctm);
        // The size in device pixels can be read straight from the matrix only when it has no
        // rotation or skew; otherwise the full bitmap is filtered.
        if (ctm.xy == 0 && ctm.yx == 0) {
            bool quarter = quarterTurn(m_orientation);
            double pw = std::fabs(rect.size.width * ctm.xx), ph = std::fabs(rect.size.height * ctm.yy);
            // The target size is given along the stored bitmap's axes. A picture turned Right and
            // drawn 60 x 80 device pixels is compared as 80 x 60.
            size_t k = CGImageReductionFactor(m_cg, quarter ? ph : pw, quarter ? pw : ph);
            if (k > 1 && q != kCGInterpolationNone)
                source = CGImageCreateReducedByFactor(m_cg, k);
        }
        // Taken from the source actually painted. Dividing by the reduced size still gives the
        // unit square, so the picture lands in the same place whether or not it was reduced.
        CGFloat W = (CGFloat)source->width(), H = (CGFloat)source->height();
        CGAffineTransform t = CGAffineTransformMakeScale(1 / W, 1 / H);
        t = CGAffineTransformConcat(t, orientationTransform(m_orientation));
        t = CGAffineTransformConcat(t, CGAffineTransformMake(rect.size.width, 0, 0, rect.size.height, rect.origin.x, rect.origin.y));
        c->paintWithAlpha([&](cairo_t* cr) { paintSurface(cr, source->surface(), t, rect, a, q, CAIRO_EXTEND_PAD); });
    }
    CGContextRestoreGState(c);
}

// Caps are given for the picture as displayed, so the cells are cut from the upright pixels. The
// grid has four edges per axis, in picture points for the source and in points from the
// rectangle's corner for the target.
void UIImage::drawStretched(const CGContextRef& c, CGRect rect, double a) const
{
    CGImageRef up = uprightCGImage();
    if (!up)
        return;
    CGInterpolationQuality q = c->state().interpolation;
    CGSize s = size();
    UIEdgeInsets in = m_capInsets;
    // Caps that do not fit the target shrink in proportion.
    if (in.left + in.right > rect.size.width && in.left + in.right > 0) {
        // Caps of 10 and 30 in a width of 20 give k = 0.5, so they draw 5 and 15 wide and the
        // middle column vanishes. Only the target caps shrink; the source is still cut at the full
        // insets.
        CGFloat k = rect.size.width / (in.left + in.right);
        in.left *= k, in.right *= k;
    }
    if (in.top + in.bottom > rect.size.height && in.top + in.bottom > 0) {
        CGFloat k = rect.size.height / (in.top + in.bottom);
        in.top *= k, in.bottom *= k;
    }
    CGFloat srcX[4] = { 0, m_capInsets.left, s.width - m_capInsets.right, s.width };
    CGFloat srcY[4] = { 0, m_capInsets.top, s.height - m_capInsets.bottom, s.height };
    CGFloat dstX[4] = { 0, in.left, rect.size.width - in.right, rect.size.width };
    CGFloat dstY[4] = { 0, in.top, rect.size.height - in.bottom, rect.size.height };
    // The inner edges fall on whole device pixels, so neighbouring cells meet without a seam of
    // background between their anti-aliased edges (the rectangle itself may lie off the grid).
    cairo_matrix_t ctm;
    cairo_get_matrix(c->rawCairo(), &ctm);
    if (ctm.xy == 0 && ctm.yx == 0 && ctm.xx != 0 && ctm.yy != 0) {
        // Goes to device pixels, rounds and comes back: at scale 2 and offset 0, 10.3 becomes
        // 20.6, then 21, then 10.5.
        auto snap = [](CGFloat v, double scale, double offset) { return (std::round(v * scale + offset) - offset) / scale; };
        for (int i = 1; i <= 2; ++i) {
            dstX[i] = std::clamp(snap(rect.origin.x + dstX[i], ctm.xx, ctm.x0) - rect.origin.x, dstX[0], dstX[3]);
            dstY[i] = std::clamp(snap(rect.origin.y + dstY[i], ctm.yy, ctm.y0) - rect.origin.y, dstY[0], dstY[3]);
        }
        // Rounding and clamping treat each edge alone, so the order is restored here. Edges that
        // meet leave an empty middle cell, which the loop skips.
        dstX[2] = std::max(dstX[2], dstX[1]);
        dstY[2] = std::max(dstY[2], dstY[1]);
    }
    bool tile = m_resizingMode == UIImageResizingModeTile;
    c->paintWithAlpha([&](cairo_t* cr) {
        for (int j = 0; j < 3; ++j) {
            for (int i = 0; i < 3; ++i) {
                CGFloat sw = srcX[i + 1] - srcX[i], sh = srcY[j + 1] - srcY[j];
                CGFloat dw = dstX[i + 1] - dstX[i], dh = dstY[j + 1] - dstY[j];
                if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
                    continue;
                // Each cell samples only its own pixels, so a one-point band does not bleed.
                double px = std::round(srcX[i] * m_scale), py = std::round(srcY[j] * m_scale);
                // At least one pixel is taken even when both edges round to the same one. The
                // limits below then keep the cell inside the bitmap.
                double pw = std::max(1.0, std::round(srcX[i + 1] * m_scale) - px), ph = std::max(1.0, std::round(srcY[j + 1] * m_scale) - py);
                px = std::min(px, (double)up->width() - 1);
                py = std::min(py, (double)up->height() - 1);
                pw = std::min(pw, (double)up->width() - px);
                ph = std::min(ph, (double)up->height() - py);
                cairo_surface_t* cell = cairo_surface_create_for_rectangle(up->surface(), px, py, pw, ph);
                CGRect d = CGRectMake(rect.origin.x + dstX[i], rect.origin.y + dstY[j], dw, dh);
                bool tileCell = tile && (i == 1 || j == 1);
                // A tiled axis keeps the natural size: at scale 2 a pixel covers 0.5 points, so a
                // cell 10 pixels wide repeats every 5 points. The other axis is fitted to its cap,
                // so the top edge repeats sideways only, the centre repeats both ways and the
                // corners do not repeat.
                CGFloat kx = (tileCell && i == 1) ? 1 / m_scale : dw / pw, ky = (tileCell && j == 1) ? 1 / m_scale : dh / ph;
                CGAffineTransform t = CGAffineTransformMake(kx, 0, 0, ky, d.origin.x, d.origin.y);
                paintSurface(cr, cell, t, d, a, q, tileCell ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
                cairo_surface_destroy(cell);
            }
        }
    });
}

// Without a current context these forms draw nothing, because drawInContext returns on a null one.
void UIImage::drawInRect(CGRect rect) const { drawInContext(UIGraphicsGetCurrentContext(), rect); }
void UIImage::drawInRect(CGRect rect, CGBlendMode blendMode, CGFloat alpha) const { drawInContext(UIGraphicsGetCurrentContext(), rect, blendMode, alpha); }
void UIImage::drawAtPoint(CGPoint p) const
{
    CGSize s = size();
    drawInContext(UIGraphicsGetCurrentContext(), CGRectMake(p.x, p.y, s.width, s.height));
}
void UIImage::drawAtPoint(CGPoint p, CGBlendMode blendMode, CGFloat alpha) const
{
    CGSize s = size();
    drawInContext(UIGraphicsGetCurrentContext(), CGRectMake(p.x, p.y, s.width, s.height), blendMode, alpha);
}

std::optional<std::string> UIImageJPEGRepresentation(const std::shared_ptr<UIImage>& image, CGFloat quality)
{
    if (!image)
        return std::nullopt;
    // The encoder receives only upright pixels, without the scale: a picture of 200 points at
    // scale 2 is written 400 pixels wide. Empty output counts as failure and becomes nullopt.
    auto bytes = CGImageEncodeJPEG(image->uprightCGImage(), quality);
    if (bytes.empty())
        return std::nullopt;
    return bytes;
}

std::optional<std::string> UIImagePNGRepresentation(const std::shared_ptr<UIImage>& image)
{
    if (!image)
        return std::nullopt;
    auto bytes = CGImageEncodePNG(image->uprightCGImage());
    if (bytes.empty())
        return std::nullopt;
    return bytes;
}
