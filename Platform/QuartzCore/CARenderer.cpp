#include <QuartzCore/CARenderer.h>

#include <CoreGraphics/CGBlur.h>
#include <CoreGraphics/CGContext.h>
#include <QuartzCore/CAShapeLayer.h>
#include <QuartzCore/PlaneMap.h>

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <list>
#include <vector>

namespace {

bool g_statsEnabled = false;
CARenderer::Stats g_stats;

// Time spent inside cairo, when the statistics are on.
struct CairoTimer {
    std::chrono::steady_clock::time_point start;
    CairoTimer() { if (g_statsEnabled) start = std::chrono::steady_clock::now(); }
    ~CairoTimer()
    {
        if (g_statsEnabled)
            g_stats.cairoSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

using PlaneMap::H3;
using PlaneMap::fromTransform;

H3 multiply(const H3& a, const H3& b)
{
    H3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    return r;
}


H3 fromCairo(const cairo_matrix_t& c)
{
    H3 h;
    h.m[0][0] = c.xx, h.m[0][1] = c.yx, h.m[0][2] = 0;
    h.m[1][0] = c.xy, h.m[1][1] = c.yy, h.m[1][2] = 0;
    h.m[2][0] = c.x0, h.m[2][1] = c.y0, h.m[2][2] = 1;
    return h;
}

H3 translation(double x, double y)
{
    H3 h;
    h.m[2][0] = x, h.m[2][1] = y;
    return h;
}

bool isAffine(const H3& h)
{
    double w = h.m[2][2];
    if (std::fabs(w) < 1e-12)
        return false;
    double scale = std::fabs(h.m[0][0]) + std::fabs(h.m[0][1]) + std::fabs(h.m[1][0]) + std::fabs(h.m[1][1]) + 1;
    // Perspective terms too small to move any point of a large layer by a hundredth of a pixel.
    return std::fabs(h.m[0][2] / w) * 4096 < 1e-2 / scale && std::fabs(h.m[1][2] / w) * 4096 < 1e-2 / scale;
}

cairo_matrix_t toCairo(const H3& h)
{
    double w = h.m[2][2];
    cairo_matrix_t c;
    cairo_matrix_init(&c, h.m[0][0] / w, h.m[0][1] / w, h.m[1][0] / w, h.m[1][1] / w, h.m[2][0] / w, h.m[2][1] / w);
    return c;
}


CGPoint project(const H3& h, CGPoint p, double* wOut = nullptr)
{
    double x = p.x * h.m[0][0] + p.y * h.m[1][0] + h.m[2][0];
    double y = p.x * h.m[0][1] + p.y * h.m[1][1] + h.m[2][1];
    double w = p.x * h.m[0][2] + p.y * h.m[1][2] + h.m[2][2];
    if (wOut)
        *wOut = w;
    return { x / w, y / w };
}

struct Target {
    cairo_t* cr;
    double scale;          // device pixels per point of the root
    H3 rootToDevice;       // for transitions, which blend from the root's last picture
    const CALayer* root;
    double now;
    bool offscreen;        // inside a projected layer's own picture
};

void setColor(cairo_t* cr, const CGColorRef& c, double alphaFactor = 1)
{
    cairo_set_source_rgba(cr, std::clamp(c->red(), 0.0, 1.0), std::clamp(c->green(), 0.0, 1.0), std::clamp(c->blue(), 0.0, 1.0),
        std::clamp(c->alpha() * alphaFactor, 0.0, 1.0));
}

void roundedRect(cairo_t* cr, CGRect r, double radius)
{
    radius = std::min({ radius, r.size.width / 2, r.size.height / 2 });
    if (radius <= 0) {
        cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
        return;
    }
    double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// The rectangle (in the layer's bounds space) an image of `size` points takes under the gravity.
CGRect gravityRect(const std::string& g, CGRect b, CGSize size)
{
    double w = size.width, h = size.height;
    if (g.empty() || g == kCAGravityResize || w <= 0 || h <= 0)
        return b;
    if (g == kCAGravityResizeAspect || g == kCAGravityResizeAspectFill) {
        double sx = b.size.width / w, sy = b.size.height / h;
        double s = g == kCAGravityResizeAspect ? std::min(sx, sy) : std::max(sx, sy);
        w *= s, h *= s;
        return CGRectMake(b.origin.x + (b.size.width - w) / 2, b.origin.y + (b.size.height - h) / 2, w, h);
    }
    double x = b.origin.x + (b.size.width - w) / 2, y = b.origin.y + (b.size.height - h) / 2;
    if (g == kCAGravityLeft || g == kCAGravityTopLeft || g == kCAGravityBottomLeft)
        x = b.origin.x;
    if (g == kCAGravityRight || g == kCAGravityTopRight || g == kCAGravityBottomRight)
        x = b.origin.x + b.size.width - w;
    // The layer's y grows downwards here; "top" is the top of the view.
    if (g == kCAGravityTop || g == kCAGravityTopLeft || g == kCAGravityTopRight)
        y = b.origin.y;
    if (g == kCAGravityBottom || g == kCAGravityBottomLeft || g == kCAGravityBottomRight)
        y = b.origin.y + b.size.height - h;
    return CGRectMake(x, y, w, h);
}

// Whether the layer's picture, placed by its gravity, reaches past its bounds (a label's blurred
// shadow is drawn that way).
bool contentsSpill(const CALayer& p)
{
    const CGImageRef& image = p.contents();
    if (!image)
        return false;
    double scale = p.contentsScale() > 0 ? p.contentsScale() : 1;
    CGSize size { double(image->width()) * std::clamp(p.contentsRect().size.width, 0.0, 1.0) / scale,
        double(image->height()) * std::clamp(p.contentsRect().size.height, 0.0, 1.0) / scale };
    CGRect dest = gravityRect(p.contentsGravity(), p.bounds(), size);
    return !CGRectContainsRect(p.bounds(), dest);
}

// Rows y0..y1 of a picture whose ink lies in columns x0..x1 (ends excluded).
struct InkBand {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Where a layer's picture and its placement stand, worked out once per draw.
struct ContentsPlacement {
    double sx0 = 0, sy0 = 0, sw = 0, sh = 0; // the part of the picture shown, in its pixels
    CGRect dest;                             // where it goes, in the layer's bounds space
    CGRect bounds;
    double radius = 0;                       // > 0: the picture fills the rounded shape
    bool clipToBounds = false;
    bool covers = false;                     // dest covers the bounds
};

// What the renderer keeps of a layer's picture between frames (on the layer's
// contentsRendererCache()), for the one picture it was worked out for (pictures never change once
// made):
// - where the picture holds ink: bands of pixel rows, so a mostly clear picture (a row's drawn
//   separator lines) is composited only where it shows;
// - a picture as last drawn into the target, resampled (and cut round, when rounded), in device
//   pixels, while the picture, the part shown, the layer's size, gravity, radius, clip, the drawing
//   scale and the fraction of a pixel the layer stands at are the same: a rounded picture, or a
//   square one that is not copied pixel for pixel (a label in a row standing at a fraction of a
//   pixel). It is made at the second frame that draws
//   the same, so a picture that changes every frame costs nothing extra; such pictures share one
//   byte budget, past which a layer's picture is drawn every frame as if none were kept.
struct KeptContents {
    std::weak_ptr<CGImage> image;
    const CGImage* imageAddress = nullptr;
    bool inkKnown = false;
    bool sparse = false; // the ink bands cover little enough to be composited alone
    std::vector<InkBand> ink;
    bool edgesKnown = false;
    bool clearEdges = false; // the outer rows and columns hold no ink

    struct Key {
        ContentsPlacement at;
        double xx = 0, yy = 0; // device pixels per point
        double fx = 0, fy = 0; // the fraction of a device pixel the layer's origin stands at
    };
    bool seen = false; // `key` was drawn directly once
    Key key;
    // The copy in device pixels: one piece, or one for each ink band of a mostly clear picture.
    struct Piece {
        cairo_surface_t* surface = nullptr;
        int dx = 0, dy = 0; // the piece's origin from the whole device pixel of the layer's origin
        int width = 0, height = 0;
    };
    std::vector<Piece> pieces;
    bool made = false;

    static constexpr size_t kBudgetBytes = size_t(64) << 20;
    static size_t& bytesKept()
    {
        static size_t bytes = 0;
        return bytes;
    }
    // Copies in the order of their last use (the latest first), so that copies of layers no
    // longer drawn (a screen below the one shown) give their bytes to the ones drawn now.
    static std::list<KeptContents*>& byUse()
    {
        // Never destroyed: layers held by other statics give their copies up after it would be.
        static auto* list = new std::list<KeptContents*>;
        return *list;
    }
    // Counts the renderings: a copy used in the current one is never given up for another.
    static uint64_t& renderings()
    {
        static uint64_t count = 0;
        return count;
    }
    std::list<KeptContents*>::iterator place;
    bool listed = false;
    uint64_t lastUse = 0;
    void used()
    {
        lastUse = renderings();
        if (listed)
            byUse().splice(byUse().begin(), byUse(), place);
        else
            byUse().push_front(this), place = byUse().begin(), listed = true;
    }
    // Whether `bytes` more fit the budget, once copies not used in this rendering are given up.
    static bool makeRoom(size_t bytes)
    {
        while (bytesKept() + bytes > kBudgetBytes && !byUse().empty() && byUse().back()->lastUse < renderings())
            byUse().back()->drop();
        return bytesKept() + bytes <= kBudgetBytes;
    }
    size_t bytes() const
    {
        size_t sum = 0;
        for (const Piece& piece : pieces)
            sum += size_t(piece.width) * size_t(piece.height) * 4;
        return sum;
    }
    void drop()
    {
        bytesKept() -= bytes();
        for (const Piece& piece : pieces)
            cairo_surface_destroy(piece.surface);
        pieces.clear(), made = false, seen = false;
        if (listed)
            byUse().erase(place), listed = false;
    }
    ~KeptContents() { drop(); }

    bool isFor(const CGImageRef& picture) const { return imageAddress == picture.get() && !image.expired(); }

    // The picture's ink bands (rows with ink, each with the columns its ink spans).
    void findInk(const CGImage& picture)
    {
        inkKnown = true;
        ink.clear();
        sparse = false;
        const int w = int(picture.width()), h = int(picture.height());
        // Opaque pictures are ink everywhere; small ones cost little to composite whole.
        if (picture.isOpaque() || size_t(w) * size_t(h) < 16384)
            return;
        constexpr size_t kMostBands = 32;
        const uint8_t* data = picture.data();
        InkBand band;
        bool open = false;
        size_t inkArea = 0;
        for (int y = 0; y < h; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(data + ptrdiff_t(y) * ptrdiff_t(picture.bytesPerRow()));
            // A premultiplied pixel without coverage is all zero bits.
            uint32_t any = 0;
            for (int x = 0; x < w; ++x)
                any |= row[x];
            if (!any) {
                if (open) {
                    ink.push_back(band), inkArea += size_t(band.x1 - band.x0) * size_t(band.y1 - band.y0);
                    open = false;
                }
                continue;
            }
            int first = 0, last = w - 1;
            while (!row[first])
                ++first;
            while (!row[last])
                --last;
            if (!open)
                band = { first, y, last + 1, y + 1 }, open = true;
            else
                band.x0 = std::min(band.x0, first), band.x1 = std::max(band.x1, last + 1), band.y1 = y + 1;
            if (ink.size() >= kMostBands) {
                ink.clear();
                return;
            }
        }
        if (open)
            ink.push_back(band), inkArea += size_t(band.x1 - band.x0) * size_t(band.y1 - band.y0);
        sparse = inkArea * 2 < size_t(w) * size_t(h);
    }

    // Whether the picture's outer rows and columns are clear. Drawn through a scale, cairo samples
    // past the edge as padded or as clear depending on where the drawing's pixels lie against the
    // picture (it drops the padding when it reckons the samples stay inside), so a picture with
    // ink on its edge draws differently at different whole-pixel places and into buffers of
    // different origins; with clear edges both readings give the same pixels.
    void findEdges(const CGImage& picture)
    {
        edgesKnown = true;
        const int w = int(picture.width()), h = int(picture.height());
        if (w <= 0 || h <= 0) {
            clearEdges = false;
            return;
        }
        auto row = [&](int y) { return reinterpret_cast<const uint32_t*>(picture.data() + ptrdiff_t(y) * ptrdiff_t(picture.bytesPerRow())); };
        uint32_t any = 0;
        for (int x = 0; x < w; ++x)
            any |= row(0)[x] | row(h - 1)[x];
        for (int y = 0; y < h && !any; ++y)
            any |= row(y)[0] | row(y)[w - 1];
        clearEdges = !any;
    }

    static KeptContents& of(const CALayer& layer, const CGImageRef& picture)
    {
        auto& slot = layer.contentsRendererCache();
        auto* kept = static_cast<KeptContents*>(slot.get());
        if (!kept || !kept->isFor(picture)) {
            auto fresh = std::make_shared<KeptContents>();
            fresh->image = picture, fresh->imageAddress = picture.get();
            kept = fresh.get();
            slot = std::move(fresh);
        }
        return *kept;
    }
};

bool samePlacement(const ContentsPlacement& a, const ContentsPlacement& b)
{
    return a.sx0 == b.sx0 && a.sy0 == b.sy0 && a.sw == b.sw && a.sh == b.sh && CGRectEqualToRect(a.dest, b.dest)
        && CGRectEqualToRect(a.bounds, b.bounds) && a.radius == b.radius && a.clipToBounds == b.clipToBounds;
}

bool sameKey(const KeptContents::Key& a, const KeptContents::Key& b)
{
    return samePlacement(a.at, b.at) && a.xx == b.xx && a.yy == b.yy && std::fabs(a.fx - b.fx) < 1e-9 && std::fabs(a.fy - b.fy) < 1e-9;
}

// A whole-pixel rectangle of device space.
struct DeviceRect {
    double l = 0, t = 0, r = 0, b = 0;
};

// The device pixels where the ink bands of a sparse picture, placed as `at` through `toDevice`, can
// show: each band grown by the filter's reach (two picture pixels and two device pixels) and cut
// to whole pixels, so every pixel left out samples clear pixels only. Bands whose reaches meet are
// joined: painted each on its own, the rows they share would be composited twice.
std::vector<DeviceRect> inkRects(const cairo_matrix_t& toDevice, const ContentsPlacement& at, const KeptContents& ink)
{
    std::vector<DeviceRect> rects;
    const CGRect& dest = at.dest;
    const double kx = dest.size.width / at.sw, ky = dest.size.height / at.sh;
    for (const InkBand& b : ink.ink) {
        double x0 = dest.origin.x + (b.x0 - 2 - at.sx0) * kx, x1 = dest.origin.x + (b.x1 + 2 - at.sx0) * kx;
        double y0 = dest.origin.y + (b.y0 - 2 - at.sy0) * ky, y1 = dest.origin.y + (b.y1 + 2 - at.sy0) * ky;
        cairo_matrix_transform_point(&toDevice, &x0, &y0);
        cairo_matrix_transform_point(&toDevice, &x1, &y1);
        DeviceRect r { std::floor(std::min(x0, x1)) - 2, std::floor(std::min(y0, y1)) - 2, std::ceil(std::max(x0, x1)) + 2,
            std::ceil(std::max(y0, y1)) + 2 };
        // Bands come top to bottom (a plain scale keeps their order).
        if (!rects.empty() && r.t < rects.back().b) {
            DeviceRect& last = rects.back();
            last.l = std::min(last.l, r.l), last.r = std::max(last.r, r.r), last.b = std::max(last.b, r.b);
            continue;
        }
        rects.push_back(r);
    }
    return rects;
}

// Draws the picture as placed into cr's current user space (the layer's bounds space). With `ink`
// (bands of a sparse picture) only where those bands can show is painted (inkRects): the rest of
// the picture is clear and would leave the target as it is.
void paintContents(cairo_t* cr, const CGImage& image, const ContentsPlacement& at, const KeptContents* ink)
{
    const CGRect& dest = at.dest;
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, dest.origin.x, dest.origin.y);
    cairo_matrix_scale(&m, dest.size.width / at.sw, dest.size.height / at.sh);
    cairo_matrix_translate(&m, -at.sx0, -at.sy0);
    cairo_matrix_invert(&m);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image.surface());
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    // The clips of the picture; within a band, its whole-pixel rectangle comes first, so a clip
    // through pixels is worked out over the band only.
    auto clipAndPaint = [&] {
        if (at.clipToBounds) {
            cairo_rectangle(cr, at.bounds.origin.x, at.bounds.origin.y, at.bounds.size.width, at.bounds.size.height);
            cairo_clip(cr);
        }
        if (!at.covers || at.radius <= 0) {
            cairo_rectangle(cr, dest.origin.x, dest.origin.y, dest.size.width, dest.size.height);
            cairo_clip(cr);
        }
        cairo_set_source(cr, pattern);
        if (at.radius > 0) {
            cairo_new_path(cr);
            roundedRect(cr, at.bounds, at.radius);
            cairo_fill(cr);
        } else {
            cairo_paint(cr);
        }
    };
    if (ink && at.radius <= 0) {
        cairo_matrix_t toDevice;
        cairo_get_matrix(cr, &toDevice);
        for (const DeviceRect& r : inkRects(toDevice, at, *ink)) {
            cairo_save(cr);
            cairo_identity_matrix(cr);
            cairo_rectangle(cr, r.l, r.t, r.r - r.l, r.b - r.t);
            cairo_clip(cr);
            cairo_set_matrix(cr, &toDevice);
            clipAndPaint();
            cairo_restore(cr);
        }
    } else {
        cairo_save(cr);
        clipAndPaint();
        cairo_restore(cr);
    }
    cairo_pattern_destroy(pattern);
}

// How drawing the picture as placed, through the plain scale `m`, samples it: one picture pixel
// to one device pixel at a whole-pixel place (copied as it is), moved by a fraction of a pixel
// only, or scaled.
enum class Sampling { copied, translated, scaled };
Sampling samplingOf(const ContentsPlacement& at, const cairo_matrix_t& m)
{
    const double kx = m.xx * at.dest.size.width / at.sw, ky = m.yy * at.dest.size.height / at.sh;
    if (std::fabs(kx - 1) > 1e-12 || std::fabs(ky - 1) > 1e-12)
        return Sampling::scaled;
    const double x = m.x0 + m.xx * at.dest.origin.x - kx * at.sx0, y = m.y0 + m.yy * at.dest.origin.y - ky * at.sy0;
    auto off = [](double v) { return std::fabs(v - std::round(v)) > 1e-9; };
    return off(x) || off(y) ? Sampling::translated : Sampling::copied;
}

// Whether the clip cuts the device rectangle only at whole pixels (or not at all). A clip edge
// through a pixel weighs the picture's coverage there apart from the clip's when the picture was
// drawn before, against the exact area of both when drawn now.
bool clipLeavesWholePixels(cairo_t* cr, double x, double y, int w, int h)
{
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
    cairo_restore(cr);
    bool whole = list->status == CAIRO_STATUS_SUCCESS;
    auto fractional = [](double v) { return std::fabs(v - std::round(v)) > 1e-9; };
    for (int i = 0; whole && i < list->num_rectangles; ++i) {
        const cairo_rectangle_t& r = list->rectangles[i];
        const double rx1 = r.x + r.width, ry1 = r.y + r.height;
        if (rx1 <= x || r.x >= x + w || ry1 <= y || r.y >= y + h)
            continue;
        auto cuts = [&](double edge, double from, double to) { return fractional(edge) && edge > from && edge < to; };
        whole = !cuts(r.x, x, x + w) && !cuts(rx1, x, x + w) && !cuts(r.y, y, y + h) && !cuts(ry1, y, y + h);
    }
    cairo_rectangle_list_destroy(list);
    return whole;
}

// Draws the layer's picture (placed by its gravity and contentsRect) into cr's current user space,
// the layer's bounds space. With `cornerRadius` the picture fills the layer's rounded shape (one
// antialiased fill, cheaper than a rounded clip); with `clipToBounds` it is cut at the bounds.
// Outside a projected layer's own picture, a picture drawn through a plain scale that is rounded or
// resampled is kept between frames (KeptContents) and copied to the target whole pixel for whole
// pixel; the copy is drawn at the very device coordinates of the frame that made it, so it holds
// what drawing afresh at that phase gives.
void drawContents(const Target& t, cairo_t* cr, const CALayer& model, const CALayer& p, double cornerRadius, bool clipToBounds)
{
    const CGImageRef& image = p.contents();
    if (!image || !image->surface()) {
        model.contentsRendererCache().reset();
        return;
    }
    CGRect cr01 = p.contentsRect();
    double iw = double(image->width()), ih = double(image->height());
    ContentsPlacement at;
    at.sx0 = std::clamp(cr01.origin.x, 0.0, 1.0) * iw, at.sy0 = std::clamp(cr01.origin.y, 0.0, 1.0) * ih;
    at.sw = std::clamp(cr01.size.width, 0.0, 1.0 - std::clamp(cr01.origin.x, 0.0, 1.0)) * iw;
    at.sh = std::clamp(cr01.size.height, 0.0, 1.0 - std::clamp(cr01.origin.y, 0.0, 1.0)) * ih;
    if (at.sw <= 0 || at.sh <= 0)
        return;
    double scale = p.contentsScale() > 0 ? p.contentsScale() : 1;
    at.bounds = p.bounds();
    at.dest = gravityRect(p.contentsGravity(), at.bounds, { at.sw / scale, at.sh / scale });
    if (at.dest.size.width <= 0 || at.dest.size.height <= 0)
        return;
    at.radius = cornerRadius, at.clipToBounds = clipToBounds;
    at.covers = CGRectContainsRect(at.dest, at.bounds) || CGRectEqualToRect(at.dest, at.bounds);
    CairoTimer timer;
    KeptContents& kept = KeptContents::of(model, image);

    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const bool plainScale = m.xy == 0 && m.yx == 0 && m.xx > 0 && m.yy > 0;
    if (!plainScale || (t.offscreen && at.radius > 0)) {
        kept.drop();
        paintContents(cr, *image, at, nullptr);
        return;
    }
    if (at.radius <= 0) {
        if (!kept.inkKnown)
            kept.findInk(*image);
        if (kept.sparse && kept.ink.empty()) {
            kept.drop();
            return; // nothing but clear pixels
        }
        // A square picture is kept only where it would be resampled (a fraction of a pixel, or a
        // scale): copied at whole pixels, cairo copies it as cheaply as a kept copy. Through a
        // scale, only a picture with clear edges (findEdges). A mostly clear one is kept in the
        // pieces where its ink bands show.
        const Sampling sampling = samplingOf(at, m);
        if (sampling == Sampling::scaled && !kept.edgesKnown)
            kept.findEdges(*image);
        if (t.offscreen || sampling == Sampling::copied || (sampling == Sampling::scaled && !kept.clearEdges)) {
            kept.drop();
            paintContents(cr, *image, at, kept.sparse ? &kept : nullptr);
            return;
        }
    }

    KeptContents::Key key { at, m.xx, m.yy, m.x0 - std::floor(m.x0), m.y0 - std::floor(m.y0) };
    const bool same = kept.seen && sameKey(kept.key, key);
    const KeptContents* ink = at.radius <= 0 && kept.sparse ? &kept : nullptr;
    if (!same) {
        kept.drop();
        kept.key = key, kept.seen = true;
        paintContents(cr, *image, at, ink);
        return;
    }
    const double ox = std::floor(m.x0), oy = std::floor(m.y0); // the whole device pixel of the layer's origin
    if (!kept.made) {
        // The device pixels the picture can touch: the bounds (a rounded fill stays inside them)
        // or where the picture goes, two pixels more all round; of a sparse picture, where its ink
        // bands show.
        std::vector<KeptContents::Piece> pieces;
        if (ink) {
            for (const DeviceRect& r : inkRects(m, at, kept))
                pieces.push_back({ nullptr, int(r.l - ox), int(r.t - oy), int(r.r - r.l), int(r.b - r.t) });
        } else {
            CGRect area = at.radius > 0 ? at.bounds : (at.clipToBounds ? CGRectIntersection(at.dest, at.bounds) : at.dest);
            if (CGRectIsNull(area) || area.size.width <= 0 || area.size.height <= 0)
                return;
            const double fx = key.fx, fy = key.fy;
            const int dx = int(std::floor(fx + m.xx * area.origin.x)) - 2, dy = int(std::floor(fy + m.yy * area.origin.y)) - 2;
            pieces.push_back({ nullptr, dx, dy, int(std::ceil(fx + m.xx * CGRectGetMaxX(area))) + 2 - dx,
                int(std::ceil(fy + m.yy * CGRectGetMaxY(area))) + 2 - dy });
        }
        size_t bytes = 0;
        bool fits = !pieces.empty();
        for (const auto& piece : pieces) {
            fits = fits && piece.width > 0 && piece.height > 0 && piece.width <= 4096 && piece.height <= 4096;
            bytes += fits ? size_t(piece.width) * size_t(piece.height) * 4 : 0;
        }
        if (!fits || !KeptContents::makeRoom(bytes)) {
            paintContents(cr, *image, at, ink);
            return;
        }
        for (auto& piece : pieces) {
            piece.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, piece.width, piece.height);
            // Drawn at the very device coordinates of this frame.
            cairo_surface_set_device_offset(piece.surface, -(ox + piece.dx), -(oy + piece.dy));
            cairo_t* pc = cairo_create(piece.surface);
            cairo_set_matrix(pc, &m);
            paintContents(pc, *image, at, nullptr);
            cairo_destroy(pc);
            cairo_surface_flush(piece.surface);
            cairo_surface_set_device_offset(piece.surface, 0, 0); // a source is placed by its offset too
        }
        kept.pieces = std::move(pieces), kept.made = true;
        KeptContents::bytesKept() += kept.bytes();
    }
    kept.used();
    for (const auto& piece : kept.pieces)
        if (!clipLeavesWholePixels(cr, ox + piece.dx, oy + piece.dy, piece.width, piece.height)) {
            paintContents(cr, *image, at, ink);
            return;
        }
    if (g_statsEnabled)
        ++g_stats.keptContentsDrawn;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    for (const auto& piece : kept.pieces) {
        const double x = ox + piece.dx, y = oy + piece.dy;
        cairo_set_source_surface(cr, piece.surface, x, y);
        cairo_rectangle(cr, x, y, piece.width, piece.height);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// The part of a flattened path between fractions `start` and `end` of its length.
void trimmedPath(cairo_t* cr, double start, double end)
{
    cairo_path_t* flat = cairo_copy_path_flat(cr);
    struct Seg { double x0, y0, x1, y1, len; bool move; };
    std::vector<Seg> segs;
    double cx = 0, cy = 0, sx = 0, sy = 0, total = 0;
    for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
        cairo_path_data_t* d = &flat->data[i];
        switch (d->header.type) {
        case CAIRO_PATH_MOVE_TO:
            cx = sx = d[1].point.x, cy = sy = d[1].point.y;
            segs.push_back({ cx, cy, cx, cy, 0, true });
            break;
        case CAIRO_PATH_LINE_TO: {
            double l = std::hypot(d[1].point.x - cx, d[1].point.y - cy);
            segs.push_back({ cx, cy, d[1].point.x, d[1].point.y, l, false });
            total += l;
            cx = d[1].point.x, cy = d[1].point.y;
            break;
        }
        case CAIRO_PATH_CLOSE_PATH: {
            double l = std::hypot(sx - cx, sy - cy);
            segs.push_back({ cx, cy, sx, sy, l, false });
            total += l;
            cx = sx, cy = sy;
            break;
        }
        default:
            break;
        }
    }
    cairo_path_destroy(flat);
    cairo_new_path(cr);
    double a = std::clamp(start, 0.0, 1.0) * total, b = std::clamp(end, 0.0, 1.0) * total;
    if (b <= a)
        return;
    double at = 0;
    bool drawing = false;
    for (auto& s : segs) {
        if (s.move) {
            drawing = false;
            continue;
        }
        double s0 = at, s1 = at + s.len;
        at = s1;
        if (s1 < a || s0 > b || s.len <= 0)
            continue;
        double t0 = std::max(0.0, (a - s0) / s.len), t1 = std::min(1.0, (b - s0) / s.len);
        double x0 = s.x0 + (s.x1 - s.x0) * t0, y0 = s.y0 + (s.y1 - s.y0) * t0;
        double x1 = s.x0 + (s.x1 - s.x0) * t1, y1 = s.y0 + (s.y1 - s.y0) * t1;
        if (!drawing || t0 > 0)
            cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        drawing = true;
    }
}

void drawShape(cairo_t* cr, const CAShapeLayer& s)
{
    if (!s.path() || s.path()->isEmpty())
        return;
    CairoTimer timer;
    cairo_save(cr);
    if (s.fillColor() && s.fillColor()->alpha() > 0) {
        cairo_new_path(cr);
        s.path()->replay(cr);
        cairo_set_fill_rule(cr, s.fillRule() == kCAFillRuleEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        setColor(cr, s.fillColor());
        cairo_fill(cr);
    }
    if (s.strokeColor() && s.strokeColor()->alpha() > 0 && s.lineWidth() > 0 && s.strokeEnd() > s.strokeStart()) {
        cairo_new_path(cr);
        s.path()->replay(cr);
        if (s.strokeStart() > 0 || s.strokeEnd() < 1)
            trimmedPath(cr, s.strokeStart(), s.strokeEnd());
        cairo_set_line_width(cr, s.lineWidth());
        cairo_set_line_cap(cr, s.lineCap() == kCALineCapRound ? CAIRO_LINE_CAP_ROUND : s.lineCap() == kCALineCapSquare ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, s.lineJoin() == kCALineJoinRound ? CAIRO_LINE_JOIN_ROUND : s.lineJoin() == kCALineJoinBevel ? CAIRO_LINE_JOIN_BEVEL : CAIRO_LINE_JOIN_MITER);
        cairo_set_miter_limit(cr, s.miterLimit());
        if (!s.lineDashPattern().empty())
            cairo_set_dash(cr, s.lineDashPattern().data(), int(s.lineDashPattern().size()), s.lineDashPhase());
        setColor(cr, s.strokeColor());
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void drawTree(const Target& t, const CALayer& model, const H3& parentToDevice);

// The smallest rectangle holding every pixel of a premultiplied ARGB image that is not fully
// transparent (x0 == x1 when there is none).
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

PixelBox inkBox(cairo_surface_t* image, const PixelBox* within = nullptr)
{
    cairo_surface_flush(image);
    const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    PixelBox box { w, h, 0, 0 };
    if (!data || cairo_image_surface_get_format(image) != CAIRO_FORMAT_ARGB32)
        return { 0, 0, w, h };
    // Only `within` can hold pixels, when it is given.
    const int sx0 = within ? std::clamp(within->x0, 0, w) : 0, sx1 = within ? std::clamp(within->x1, 0, w) : w;
    const int sy0 = within ? std::clamp(within->y0, 0, h) : 0, sy1 = within ? std::clamp(within->y1, 0, h) : h;
    for (int y = sy0; y < sy1; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + ptrdiff_t(y) * stride);
        // A premultiplied pixel without coverage is all zero bits, so a row test is an OR over it.
        uint32_t any = 0;
        for (int x = sx0; x < sx1; ++x)
            any |= row[x];
        if (!any)
            continue;
        int first = sx0;
        while (!row[first])
            ++first;
        int last = sx1 - 1;
        while (!row[last])
            --last;
        box.x0 = std::min(box.x0, first), box.x1 = std::max(box.x1, last + 1);
        box.y0 = std::min(box.y0, y), box.y1 = y + 1;
    }
    return box.x1 > box.x0 ? box : PixelBox {};
}

// What the renderer keeps of a layer between frames: a projected layer's flat picture and a
// shadow. Kept pictures share one byte budget; past it a picture is drawn each frame as if none
// were kept.
constexpr size_t kKeptBudgetBytes = size_t(128) << 20;
size_t& keptBytes()
{
    static size_t bytes = 0;
    return bytes;
}

struct FlatPicture {
    uint64_t generation = 0;
    double scale = 0;
    CGRect region;
    double magnification = 0;
    int width = 0, height = 0;
    cairo_surface_t* surface = nullptr;

    size_t bytes() const { return size_t(width) * size_t(height) * 4; }
    ~FlatPicture()
    {
        keptBytes() -= bytes();
        cairo_surface_destroy(surface);
    }
};

// A shadow's blurred coverage, as drawn for a layer whose body lay wholly inside what the target
// showed. It serves while the layer's picture, the shadow's blur and the linear part of the map are
// unchanged and the layer moved by whole device pixels (its body's pixels are then the same, moved).
struct KeptShadow {
    uint64_t generation = 0;
    double scale = 0;
    double linear[4] = { 0, 0, 0, 0 };
    double tx = 0, ty = 0; // the map's translation when drawn
    double radius = 0;
    const void* path = nullptr;
    int x = 0, y = 0; // where the coverage lay in device space, without the shadow's offset
    cairo_surface_t* alpha = nullptr;
    size_t bytes = 0;
    ~KeptShadow()
    {
        keptBytes() -= bytes;
        cairo_surface_destroy(alpha);
    }
};

struct Kept {
    std::shared_ptr<FlatPicture> flat;
    std::shared_ptr<KeptShadow> shadow;
};

Kept* keptOf(const CALayer& layer, bool make)
{
    auto& slot = layer.rendererCache();
    if (!slot && make)
        slot = std::make_shared<Kept>();
    return static_cast<Kept*>(slot.get());
}

void keepFlat(const CALayer& layer, cairo_surface_t* surface, uint64_t generation, double scale, CGRect region, double magnification,
    int width, int height)
{
    auto& slot = keptOf(layer, true)->flat;
    slot.reset();
    if (keptBytes() + size_t(width) * size_t(height) * 4 > kKeptBudgetBytes)
        return;
    auto kept = std::make_shared<FlatPicture>();
    kept->generation = generation, kept->scale = scale, kept->region = region;
    kept->magnification = magnification, kept->width = width, kept->height = height;
    kept->surface = cairo_surface_reference(surface);
    keptBytes() += kept->bytes();
    slot = std::move(kept);
}

bool wholeNumber(double d) { return std::isfinite(d) && d == std::round(d) && std::fabs(d) < 1e9; }

// Draws a shadow of `content` (a device-space group) under it. Only the part of the group that
// holds pixels, grown by the blur's reach, is blurred: the rest of the group (usually the whole
// target) would blur to nothing.
void drawShadow(const Target& t, const CALayer& model, const CALayer& p, cairo_pattern_t* content, const H3& layerToDevice, bool keepable,
    const PixelBox* body = nullptr)
{
    cairo_surface_t* src = nullptr;
    if (cairo_pattern_get_surface(content, &src) != CAIRO_STATUS_SUCCESS || !src)
        return;
    CairoTimer timer;
    // Offsets and radius are in the layer's space; measure them in device pixels.
    cairo_matrix_t m = toCairo(layerToDevice);
    double dx = p.shadowOffset().width, dy = p.shadowOffset().height;
    cairo_matrix_transform_distance(&m, &dx, &dy);
    double unit = std::sqrt(std::fabs(m.xx * m.yy - m.xy * m.yx));
    const double sigma = p.shadowRadius() * unit / 2;
    const int reach = CGBlur::blurReach(sigma);
    const double linear[4] = { m.xx, m.yx, m.xy, m.yy };
    auto paint = [&](cairo_surface_t* alpha, double x, double y) {
        cairo_save(t.cr);
        cairo_identity_matrix(t.cr);
        setColor(t.cr, p.shadowColor(), p.shadowOpacity());
        cairo_mask_surface(t.cr, alpha, x, y);
        cairo_restore(t.cr);
    };
    Kept* slot = keptOf(model, false);
    if (KeptShadow* kept = slot ? slot->shadow.get() : nullptr) {
        if (keepable && kept->generation == model.contentGeneration() && kept->scale == t.scale && std::equal(linear, linear + 4, kept->linear)
            && kept->radius == p.shadowRadius() && kept->path == p.shadowPath().get() && wholeNumber(m.x0 - kept->tx)
            && wholeNumber(m.y0 - kept->ty)) {
            paint(kept->alpha, dx + kept->x + (m.x0 - kept->tx), dy + kept->y + (m.y0 - kept->ty));
            if (g_statsEnabled)
                ++g_stats.shadowsKept;
            return;
        }
        slot->shadow.reset();
    }

    cairo_surface_t* image = cairo_surface_map_to_image(src, nullptr);
    double ox = 0, oy = 0;
    cairo_surface_get_device_offset(src, &ox, &oy);
    const int gx = int(std::lround(-ox)), gy = int(std::lround(-oy));
    // The search for pixels stays where the body can draw, when that is known.
    PixelBox within;
    if (body)
        within = { body->x0 - gx, body->y0 - gy, body->x1 - gx, body->y1 - gy };
    PixelBox box = inkBox(image, body ? &within : nullptr);
    if (box.empty()) {
        cairo_surface_unmap_image(src, image);
        return;
    }
    const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    const PixelBox grown { box.x0 - reach, box.y0 - reach, box.x1 + reach, box.y1 + reach };
    box.x0 = std::max(0, grown.x0), box.y0 = std::max(0, grown.y0);
    box.x1 = std::min(w, grown.x1), box.y1 = std::min(h, grown.y1);
    // A shadow cut by the edge of what is shown would not serve a frame where more of it shows.
    keepable = keepable && box.x0 == grown.x0 && box.y0 == grown.y0 && box.x1 == grown.x1 && box.y1 == grown.y1;
    cairo_surface_t* alpha = cairo_image_surface_create(CAIRO_FORMAT_A8, box.x1 - box.x0, box.y1 - box.y0);
    {
        cairo_t* a = cairo_create(alpha);
        cairo_set_source_surface(a, image, -box.x0, -box.y0);
        cairo_paint(a);
        cairo_destroy(a);
    }
    cairo_surface_unmap_image(src, image);
    CGBlur::blurAlpha(alpha, sigma);
    if (g_statsEnabled)
        ++g_stats.shadowsBlurred;
    paint(alpha, dx - ox + box.x0, dy - oy + box.y0);
    const size_t bytes = size_t(cairo_image_surface_get_stride(alpha)) * size_t(box.y1 - box.y0);
    if (keepable && keptBytes() + bytes <= kKeptBudgetBytes) {
        auto kept = std::make_shared<KeptShadow>();
        kept->generation = model.contentGeneration(), kept->scale = t.scale;
        std::copy(linear, linear + 4, kept->linear);
        kept->tx = m.x0, kept->ty = m.y0, kept->radius = p.shadowRadius(), kept->path = p.shadowPath().get();
        kept->x = box.x0 + gx, kept->y = box.y0 + gy;
        kept->alpha = alpha, kept->bytes = bytes;
        keptBytes() += bytes;
        keptOf(model, true)->shadow = std::move(kept);
        return;
    }
    cairo_surface_destroy(alpha);
}

void drawBody(const Target& t, const CALayer& model, const CALayer& p, const H3& layerToDevice)
{
    cairo_t* cr = t.cr;
    CGRect b = p.bounds();
    cairo_matrix_t m = toCairo(layerToDevice);
    cairo_set_matrix(cr, &m);
    cairo_save(cr);
    // A rectangle clip is cheap; the rounded one (a mask in cairo) is set only around what reaches
    // into a corner.
    bool rounded = p.masksToBounds() && p.cornerRadius() > 0;
    double radius = std::min({ p.cornerRadius(), b.size.width / 2, b.size.height / 2 });
    // Whether a rectangle (clipped to the bounds) pokes out of the rounded shape; the shape is
    // convex, so its four corners tell.
    auto reachesCorner = [&](CGRect r) {
        r = CGRectIntersection(CGRectStandardize(r), b);
        if (CGRectIsNull(r) || r.size.width <= 0 || r.size.height <= 0)
            return false;
        auto outside = [&](double x, double y) {
            double cx = std::clamp(x, b.origin.x + radius, CGRectGetMaxX(b) - radius);
            double cy = std::clamp(y, b.origin.y + radius, CGRectGetMaxY(b) - radius);
            return (x - cx) * (x - cx) + (y - cy) * (y - cy) > radius * radius + 1e-9;
        };
        return outside(r.origin.x, r.origin.y) || outside(CGRectGetMaxX(r), r.origin.y) || outside(r.origin.x, CGRectGetMaxY(r))
            || outside(CGRectGetMaxX(r), CGRectGetMaxY(r));
    };
    auto withCorners = [&](bool needed, const std::function<void()>& draw) {
        if (!needed) {
            draw();
            return;
        }
        cairo_save(cr);
        cairo_set_matrix(cr, &m);
        roundedRect(cr, b, p.cornerRadius());
        cairo_clip(cr);
        draw();
        cairo_restore(cr);
    };
    auto clipToBounds = [&] {
        if (p.masksToBounds()) {
            cairo_rectangle(cr, b.origin.x, b.origin.y, b.size.width, b.size.height);
            cairo_clip(cr);
        }
    };
    if (p.backgroundColor() && p.backgroundColor()->alpha() > 0) {
        CairoTimer timer;
        cairo_save(cr);
        clipToBounds();
        roundedRect(cr, b, p.cornerRadius());
        setColor(cr, p.backgroundColor());
        cairo_fill(cr);
        cairo_restore(cr);
    }
    // The picture sets the bounds clip itself: a kept picture already holds it.
    drawContents(t, cr, model, p, rounded ? radius : 0, p.masksToBounds());
    clipToBounds();
    if (auto shape = dynamic_cast<const CAShapeLayer*>(&p))
        withCorners(rounded, [&] { drawShape(cr, *shape); });

    // Sublayers in z order; equal z keeps the order of the list.
    const auto& subs = model.sublayers();
    bool sorted = true;
    for (size_t i = 1; i < subs.size() && sorted; ++i)
        sorted = subs[i - 1]->zPosition() <= subs[i]->zPosition();
    auto drawSub = [&](const std::shared_ptr<CALayer>& s) {
        // What may spill out of a sublayer's frame (its own sublayers, a shadow) counts as reaching.
        bool spills = (!s->sublayers().empty() && !s->masksToBounds()) || s->shadowOpacity() > 0 || s->hasAnimations()
            || (!s->masksToBounds() && contentsSpill(*s));
        withCorners(rounded && (spills || reachesCorner(s->frame())), [&] { drawTree(t, *s, layerToDevice); });
    };
    if (sorted) {
        for (auto& s : subs)
            drawSub(s);
    } else {
        auto order = subs;
        std::stable_sort(order.begin(), order.end(), [](auto& a, auto& c) { return a->zPosition() < c->zPosition(); });
        for (auto& s : order)
            drawSub(s);
    }
    cairo_set_matrix(cr, &m);

    if (p.borderWidth() > 0 && p.borderColor() && p.borderColor()->alpha() > 0) {
        CairoTimer timer;
        double bw = std::min({ p.borderWidth(), b.size.width / 2, b.size.height / 2 });
        roundedRect(cr, CGRectInset(b, bw / 2, bw / 2), std::max(0.0, p.cornerRadius() - bw / 2));
        cairo_set_line_width(cr, bw);
        setColor(cr, p.borderColor());
        cairo_stroke(cr);
    }

    double progress = 0;
    if (!t.offscreen && model.hasAnimations()) {
        if (model.activeTransition(t.now, &progress) && progress < 1 && t.root && t.root->lastRendering()) {
            // Blend from the root's previous picture, inside this layer's bounds.
            CairoTimer timer;
            const CGImageRef& old = t.root->lastRendering();
            cairo_new_path(cr);
            cairo_rectangle(cr, b.origin.x, b.origin.y, b.size.width, b.size.height);
            cairo_clip(cr);
            cairo_matrix_t rm = toCairo(t.rootToDevice);
            cairo_set_matrix(cr, &rm);
            double s = 1 / t.root->lastRenderingScale();
            cairo_scale(cr, s, s);
            cairo_set_source_surface(cr, old->surface(), 0, 0);
            cairo_paint_with_alpha(cr, 1 - progress);
        }
    }
    cairo_restore(cr);
}


// The device pixels a target shows: its clip within its surface.
PixelBox clipBox(cairo_t* cr)
{
    double cx0, cy0, cx1, cy1;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    cairo_restore(cr);
    PixelBox box { int(std::floor(cx0)), int(std::floor(cy0)), int(std::ceil(cx1)), int(std::ceil(cy1)) };
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (target && cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
        double ox = 0, oy = 0;
        cairo_surface_get_device_offset(target, &ox, &oy);
        const int sx = int(std::lround(-ox)), sy = int(std::lround(-oy));
        box.x0 = std::max(box.x0, sx), box.y0 = std::max(box.y0, sy);
        box.x1 = std::min(box.x1, sx + cairo_image_surface_get_width(target));
        box.y1 = std::min(box.y1, sy + cairo_image_surface_get_height(target));
    }
    return box;
}

// Grows `box` (device space, x1 < x0 while empty) by the rectangle `r` of a layer's space.
void addMapped(double box[4], CGRect r, const H3& layerToDevice)
{
    const CGPoint corners[4] = { r.origin, { CGRectGetMaxX(r), r.origin.y }, { CGRectGetMaxX(r), CGRectGetMaxY(r) }, { r.origin.x, CGRectGetMaxY(r) } };
    for (const CGPoint& c : corners) {
        CGPoint d = project(layerToDevice, c);
        box[0] = std::min(box[0], d.x), box[1] = std::min(box[1], d.y);
        box[2] = std::max(box[2], d.x), box[3] = std::max(box[3], d.y);
    }
}

// Where a layer's body (its own look and its sublayers', shadows among them; not its own shadow)
// can put pixels, in device space, through an affine map. False when that is not known for sure:
// animations, perspective below, shape layers and shadow paths that may reach anywhere.
bool bodyExtent(const CALayer& layer, const H3& layerToDevice, double box[4], int depth = 0)
{
    if (layer.hasAnimations() || depth > 64)
        return false;
    if (dynamic_cast<const CAShapeLayer*>(&layer) && !layer.masksToBounds())
        return false;
    CGRect b = layer.bounds();
    addMapped(box, b, layerToDevice);
    if (layer.masksToBounds())
        return true;
    if (const CGImageRef& image = layer.contents()) {
        double scale = layer.contentsScale() > 0 ? layer.contentsScale() : 1;
        CGSize size { double(image->width()) * std::clamp(layer.contentsRect().size.width, 0.0, 1.0) / scale,
            double(image->height()) * std::clamp(layer.contentsRect().size.height, 0.0, 1.0) / scale };
        addMapped(box, gravityRect(layer.contentsGravity(), b, size), layerToDevice);
    }
    for (const auto& s : layer.sublayers()) {
        if (s->hasAnimations())
            return false;
        if (s->isHidden() || !(s->opacity() > 0))
            continue;
        H3 toDevice = multiply(fromTransform(s->transformToSuperlayer()), layerToDevice);
        if (!isAffine(toDevice))
            return false;
        double inner[4] = { 1e300, 1e300, -1e300, -1e300 };
        if (!bodyExtent(*s, toDevice, inner, depth + 1))
            return false;
        if (s->shadowOpacity() > 0 && s->shadowColor() && s->shadowColor()->alpha() > 0) {
            if (s->shadowPath())
                return false;
            cairo_matrix_t m = toCairo(toDevice);
            double dx = s->shadowOffset().width, dy = s->shadowOffset().height;
            cairo_matrix_transform_distance(&m, &dx, &dy);
            const double reach = CGBlur::blurReach(s->shadowRadius() * std::sqrt(std::fabs(m.xx * m.yy - m.xy * m.yx)) / 2) + 1;
            inner[0] = std::min(inner[0], inner[0] + dx - reach), inner[1] = std::min(inner[1], inner[1] + dy - reach);
            inner[2] = std::max(inner[2], inner[2] + dx + reach), inner[3] = std::max(inner[3], inner[3] + dy + reach);
        }
        box[0] = std::min(box[0], inner[0]), box[1] = std::min(box[1], inner[1]);
        box[2] = std::max(box[2], inner[2]), box[3] = std::max(box[3], inner[3]);
    }
    return true;
}

// The layer with its shadow, mask and group opacity, through an affine map.
void drawComposited(const Target& t, const CALayer& model, const CALayer& p, const H3& layerToDevice)
{
    cairo_t* cr = t.cr;
    bool shadow = p.shadowOpacity() > 0 && p.shadowColor() && p.shadowColor()->alpha() > 0;
    bool group = p.opacity() < 1 || shadow || p.mask();
    if (!group) {
        drawBody(t, model, p, layerToDevice);
        return;
    }
    cairo_save(cr);
    // Groups are taken and painted in device space: pop_group gives back the transform that was
    // current at the push.
    cairo_identity_matrix(cr);
    // Where the layer's body can draw, in whole device pixels (with one all round for smoothed
    // edges), when that is known; and whether the target's clip is a plain rectangle (or none).
    const PixelBox shown = clipBox(cr);
    PixelBox body;
    bool bodyKnown = false, plainClip = false;
    {
        double extent[4] = { 1e300, 1e300, -1e300, -1e300 };
        if (!model.hasAnimations() && bodyExtent(model, layerToDevice, extent) && std::all_of(extent, extent + 4, [](double v) { return std::isfinite(v); })
            && extent[0] <= extent[2] && extent[1] <= extent[3]) {
            const double limit = 1e7;
            body = { int(std::clamp(std::floor(extent[0]) - 2, -limit, limit)), int(std::clamp(std::floor(extent[1]) - 2, -limit, limit)),
                int(std::clamp(std::ceil(extent[2]) + 2, -limit, limit)), int(std::clamp(std::ceil(extent[3]) + 2, -limit, limit)) };
            bodyKnown = true;
            cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
            plainClip = list->status == CAIRO_STATUS_SUCCESS && list->num_rectangles == 1;
            cairo_rectangle_list_destroy(list);
        }
    }
    // A shadow is kept only where the body lies wholly inside a plain rectangle of the target, so
    // that no part of it was cut off in the frame that drew it.
    const bool keepShadow = shadow && bodyKnown && plainClip && body.x0 >= shown.x0 && body.y0 >= shown.y0 && body.x1 <= shown.x1
        && body.y1 <= shown.y1;
    {
        CairoTimer timer;
        cairo_push_group(cr);
    }
    drawBody(t, model, p, layerToDevice);
    cairo_pattern_t* content;
    {
        CairoTimer timer;
        content = cairo_pop_group(cr);
    }
    cairo_pattern_t* maskPattern = nullptr;
    if (auto mask = p.mask()) {
        {
            CairoTimer timer;
            cairo_identity_matrix(cr);
            cairo_push_group(cr);
        }
        drawTree(t, *mask, layerToDevice);
        CairoTimer timer;
        maskPattern = cairo_pop_group(cr);
    }
    cairo_identity_matrix(cr);
    if (shadow) {
        if (p.shadowPath()) {
            cairo_identity_matrix(cr);
            cairo_push_group(cr);
            cairo_matrix_t m = toCairo(layerToDevice);
            cairo_set_matrix(cr, &m);
            p.shadowPath()->replay(cr);
            cairo_set_source_rgba(cr, 0, 0, 0, 1);
            cairo_fill(cr);
            cairo_identity_matrix(cr);
            cairo_pattern_t* path = cairo_pop_group(cr);
            drawShadow(t, model, p, path, layerToDevice, keepShadow);
            cairo_pattern_destroy(path);
        } else {
            drawShadow(t, model, p, content, layerToDevice, keepShadow, bodyKnown ? &body : nullptr);
        }
    }
    CairoTimer timer;
    // The group is clear outside the body, and painting clear leaves the target as it is: under a
    // plain clip the paint stays on the body's pixels (not the whole group's).
    if (bodyKnown && plainClip) {
        cairo_rectangle(cr, body.x0, body.y0, std::max(0, body.x1 - body.x0), std::max(0, body.y1 - body.y0));
        cairo_clip(cr);
    }
    if (maskPattern) {
        cairo_push_group(cr);
        cairo_set_source(cr, content);
        cairo_mask(cr, maskPattern);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, std::clamp(double(p.opacity()), 0.0, 1.0));
        cairo_pattern_destroy(maskPattern);
    } else {
        cairo_set_source(cr, content);
        cairo_paint_with_alpha(cr, std::clamp(double(p.opacity()), 0.0, 1.0));
    }
    cairo_pattern_destroy(content);
    cairo_restore(cr);
}

// Whether anything in the layer's tree is animating (its picture then depends on the time).
bool anyAnimation(const CALayer& layer)
{
    if (layer.hasAnimations())
        return true;
    if (auto m = layer.mask(); m && anyAnimation(*m))
        return true;
    for (auto& s : layer.sublayers())
        if (anyAnimation(*s))
            return true;
    return false;
}

// The region of the layer's plane worth drawing for a projected layer: its bounds and the frames of
// its sublayers.
CGRect planeRegion(const CALayer& model, const CALayer& p)
{
    CGRect r = p.bounds();
    if (!p.masksToBounds())
        for (auto& s : model.sublayers())
            if (!s->isHidden())
                r = CGRectUnion(r, s->frame());
    // Keep the picture bounded when sublayers run far off.
    CGRect limit = CGRectInset(p.bounds(), -2 * p.bounds().size.width - 1, -2 * p.bounds().size.height - 1);
    return CGRectIntersection(r, limit);
}

void drawProjected(const Target& t, const CALayer& model, const CALayer& p, const H3& layerToDevice)
{
    CGRect region = planeRegion(model, p);
    if (CGRectIsNull(region) || region.size.width <= 0 || region.size.height <= 0)
        return;
    CGPoint corners[4] = { region.origin, { CGRectGetMaxX(region), region.origin.y }, { CGRectGetMaxX(region), CGRectGetMaxY(region) },
        { region.origin.x, CGRectGetMaxY(region) } };
    CGPoint dev[4];
    bool allInFront = true;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (int i = 0; i < 4; ++i) {
        double w;
        dev[i] = project(layerToDevice, corners[i], &w);
        if (w <= 1e-9) {
            allInFront = false;
            continue;
        }
        minX = std::min(minX, dev[i].x), maxX = std::max(maxX, dev[i].x);
        minY = std::min(minY, dev[i].y), maxY = std::max(maxY, dev[i].y);
    }
    if (allInFront && !p.isDoubleSided()) {
        double area = 0;
        for (int i = 0; i < 4; ++i)
            area += dev[i].x * dev[(i + 1) % 4].y - dev[(i + 1) % 4].x * dev[i].y;
        if (area < 0)
            return; // its back faces the viewer
    }
    // Limit to what the target can show.
    double cx0, cy0, cx1, cy1;
    cairo_save(t.cr);
    cairo_identity_matrix(t.cr);
    cairo_clip_extents(t.cr, &cx0, &cy0, &cx1, &cy1);
    cairo_restore(t.cr);
    if (!allInFront)
        minX = cx0, minY = cy0, maxX = cx1, maxY = cy1;
    int x0 = int(std::floor(std::max(minX, cx0))), y0 = int(std::floor(std::max(minY, cy0)));
    int x1 = int(std::ceil(std::min(maxX, cx1))), y1 = int(std::ceil(std::min(maxY, cy1)));
    if (x1 <= x0 || y1 <= y0)
        return;

    // Resolution of the flat picture: enough for the largest magnification along its edges.
    double magnification = 0;
    for (int i = 0; i < 4 && allInFront; ++i) {
        double devLen = std::hypot(dev[(i + 1) % 4].x - dev[i].x, dev[(i + 1) % 4].y - dev[i].y);
        double planeLen = (i % 2 == 0) ? region.size.width : region.size.height;
        magnification = std::max(magnification, devLen / planeLen);
    }
    if (magnification <= 0)
        magnification = t.scale;
    const double most = std::max(1.0, t.scale * 2);
    magnification = std::clamp(magnification, 0.25, most);

    // The flat picture kept from an earlier frame serves while nothing in the layer changed and its
    // resolution lies between what this frame needs and half as much again. A layer that only moves
    // (a turning page) is then mapped again, not drawn again.
    const bool keepable = !t.offscreen && !anyAnimation(model);
    Kept* slot = keepable ? keptOf(model, false) : nullptr;
    FlatPicture* kept = slot ? slot->flat.get() : nullptr;
    const bool unchanged = kept && kept->generation == model.contentGeneration() && kept->scale == t.scale
        && CGRectEqualToRect(kept->region, region);
    cairo_surface_t* flat = nullptr;
    int fw = 0, fh = 0;
    if (unchanged && kept->magnification >= magnification * (1 - 1e-9) && kept->magnification <= magnification * 1.5) {
        flat = cairo_surface_reference(kept->surface);
        magnification = kept->magnification, fw = kept->width, fh = kept->height;
    } else {
        // Moving, not changing: leave room for the next frames' growth.
        if (unchanged)
            magnification = std::min(most, magnification * 1.25);
        fw = int(std::ceil(region.size.width * magnification)) + 2, fh = int(std::ceil(region.size.height * magnification)) + 2;
        if (fw > 4096 || fh > 4096) {
            magnification *= 4096.0 / std::max(fw, fh);
            fw = std::min(fw, 4096), fh = std::min(fh, 4096);
        }
        flat = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, fw, fh);
        cairo_t* fcr = cairo_create(flat);
        // One transparent pixel all round lets the edges fade out under bilinear sampling.
        H3 planeToFlat = multiply(translation(-region.origin.x, -region.origin.y), H3 { { { magnification, 0, 0 }, { 0, magnification, 0 }, { 1, 1, 1 } } });
        Target inner { fcr, magnification, {}, nullptr, t.now, true };
        drawComposited(inner, model, p, planeToFlat);
        cairo_destroy(fcr);
        cairo_surface_flush(flat);
        if (keepable)
            keepFlat(model, flat, model.contentGeneration(), t.scale, region, magnification, fw, fh);
        else if (Kept* k = keptOf(model, false))
            k->flat.reset();
    }

    H3 deviceToPlane;
    if (!PlaneMap::invert(layerToDevice, deviceToPlane, 1e-18)) {
        cairo_surface_destroy(flat);
        return;
    }
    CairoTimer timer;
    int ow = x1 - x0, oh = y1 - y0;
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, ow, oh);
    const unsigned char* src = cairo_image_surface_get_data(flat);
    int sstride = cairo_image_surface_get_stride(flat);
    unsigned char* dst = cairo_image_surface_get_data(out);
    int dstride = cairo_image_surface_get_stride(out);
    const auto& hm = layerToDevice.m;
    const auto& im = deviceToPlane.m;
    for (int y = 0; y < oh; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(dst + ptrdiff_t(y) * dstride);
        double Y = y0 + y + 0.5;
        // The row's share of the inverse map, once per row.
        const double rx = Y * im[1][0] + im[2][0], ry = Y * im[1][1] + im[2][1], rw = Y * im[1][2] + im[2][2];
        for (int x = 0; x < ow; ++x) {
            double X = x0 + x + 0.5;
            const double w = X * im[0][2] + rw;
            const CGPoint q { (X * im[0][0] + rx) / w, (X * im[0][1] + ry) / w };
            // The point must lie in front of the eye.
            double fwd = q.x * hm[0][2] + q.y * hm[1][2] + hm[2][2];
            if (fwd <= 1e-9 || !std::isfinite(q.x) || !std::isfinite(q.y)) {
                row[x] = 0;
                continue;
            }
            double u = (q.x - region.origin.x) * magnification + 1 - 0.5;
            double v = (q.y - region.origin.y) * magnification + 1 - 0.5;
            int iu = int(std::floor(u)), iv = int(std::floor(v));
            if (iu < -1 || iv < -1 || iu >= fw || iv >= fh) {
                row[x] = 0;
                continue;
            }
            double fu = u - iu, fv = v - iv;
            double acc[4] = { 0, 0, 0, 0 };
            auto add = [&](double wgt, uint32_t px) {
                acc[0] += wgt * double((px >> 24) & 0xff);
                acc[1] += wgt * double((px >> 16) & 0xff);
                acc[2] += wgt * double((px >> 8) & 0xff);
                acc[3] += wgt * double(px & 0xff);
            };
            if (iu >= 0 && iv >= 0 && iu + 1 < fw && iv + 1 < fh) {
                // Inside the picture: all four neighbours, in the same order as at the edges.
                const uint32_t* top = reinterpret_cast<const uint32_t*>(src + ptrdiff_t(iv) * sstride) + iu;
                const uint32_t* bottom = reinterpret_cast<const uint32_t*>(src + ptrdiff_t(iv + 1) * sstride) + iu;
                // Four equal neighbours (clear or one flat colour) blend to themselves.
                if (top[0] == top[1] && top[0] == bottom[0] && top[0] == bottom[1]) {
                    row[x] = top[0];
                    continue;
                }
                add((1 - fu) * (1 - fv), top[0]);
                add(fu * (1 - fv), top[1]);
                add((1 - fu) * fv, bottom[0]);
                add(fu * fv, bottom[1]);
            } else {
                for (int k = 0; k < 4; ++k) {
                    int sx = iu + (k & 1), sy = iv + (k >> 1);
                    if (sx < 0 || sy < 0 || sx >= fw || sy >= fh)
                        continue;
                    double wgt = ((k & 1) ? fu : 1 - fu) * ((k >> 1) ? fv : 1 - fv);
                    add(wgt, reinterpret_cast<const uint32_t*>(src + ptrdiff_t(sy) * sstride)[sx]);
                }
            }
            auto c = [](double d) { return uint32_t(std::clamp(d + 0.5, 0.0, 255.0)); };
            row[x] = (c(acc[0]) << 24) | (c(acc[1]) << 16) | (c(acc[2]) << 8) | c(acc[3]);
        }
    }
    cairo_surface_mark_dirty(out);
    cairo_save(t.cr);
    cairo_identity_matrix(t.cr);
    cairo_set_source_surface(t.cr, out, x0, y0);
    cairo_paint(t.cr);
    cairo_restore(t.cr);
    cairo_surface_destroy(out);
    cairo_surface_destroy(flat);
}

void drawTree(const Target& t, const CALayer& model, const H3& parentToDevice)
{
    std::shared_ptr<CALayer> presentation;
    const CALayer* p = &model;
    if (model.hasAnimations()) {
        presentation = model.presentationLayer();
        p = presentation.get();
    }
    if (!p->isHidden() && p->opacity() > 0.0) {
        H3 layerToDevice = multiply(fromTransform(p->transformToSuperlayer()), parentToDevice);
        if (g_statsEnabled)
            ++g_stats.layersDrawn;
        if (isAffine(layerToDevice))
            drawComposited(t, model, *p, layerToDevice);
        else
            drawProjected(t, model, *p, layerToDevice);
    }
}

void prepare(CALayer& layer)
{
    if (layer.drawsContent())
        layer.displayIfNeeded();
    for (auto& s : layer.sublayers())
        prepare(*s);
    if (auto m = layer.mask())
        prepare(*m);
}

} // namespace

void CARenderer::setStatsEnabled(bool on) { g_statsEnabled = on; }
CARenderer::Stats& CARenderer::stats() { return g_stats; }

void CARenderer::renderLayer(CALayer& root, cairo_t* cr, double scale)
{
    auto start = std::chrono::steady_clock::now();
    double cairoBefore = g_stats.cairoSeconds;
    auto keep = root.shared_from_this();
    root.layoutIfNeeded();
    prepare(root);
    cairo_save(cr);
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    std::shared_ptr<CALayer> presentation = root.hasAnimations() ? root.presentationLayer() : nullptr;
    const CALayer& p = presentation ? *presentation : root;
    CGRect b = p.bounds();
    // The root is drawn in its own space: its position and transform stay out of it.
    H3 rootSpace = multiply(translation(-b.origin.x, -b.origin.y), fromCairo(ctm));
    Target t { cr, scale, rootSpace, &root, CACurrentMediaTime(), false };
    ++KeptContents::renderings();
    if (!p.isHidden() && p.opacity() > 0) {
        if (g_statsEnabled)
            ++g_stats.layersDrawn;
        drawComposited(t, root, p, rootSpace);
    }
    cairo_restore(cr);
    if (g_statsEnabled) {
        double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        g_stats.walkSeconds += total - (g_stats.cairoSeconds - cairoBefore);
    }
}

CGImageRef CARenderer::renderToImage(CALayer& root, double scale, bool opaque, bool remember)
{
    root.layoutIfNeeded();
    CGSize size = root.bounds().size;
    size_t w = size_t(std::ceil(size.width * scale - 1e-9)), h = size_t(std::ceil(size.height * scale - 1e-9));
    auto image = CGImage::create(w, h, opaque);
    if (!image)
        return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(image->mutableData(), opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
        int(w), int(h), int(image->bytesPerRow()));
    cairo_t* cr = cairo_create(surface);
    if (opaque) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
    }
    cairo_scale(cr, scale, scale);
    renderLayer(root, cr, scale);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    if (opaque) {
        // RGB24 leaves the alpha byte undefined; pictures say opaque, so make it so.
        uint8_t* d = image->mutableData();
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x)
                d[y * image->bytesPerRow() + x * 4 + 3] = 0xff;
    }
    if (remember)
        root.setLastRendering(image, scale);
    return image;
}
