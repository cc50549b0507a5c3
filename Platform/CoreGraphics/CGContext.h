#pragma once
// Drawing contexts backed by cairo. A context draws into a bitmap (its own pixels, or memory the
// caller owns) with the platform's graphics state: transform, clip (paths and masks), colours,
// line style, blend mode, alpha, antialiasing.
//
// Coordinates: a bitmap context made by CGBitmapContextCreate has its origin at the bottom left
// with y growing upwards, as on the platform; an image context (CGContext::createImageContext, used
// by UIGraphicsBeginImageContextWithOptions) is flipped to the top left with y growing downwards and
// scaled by its scale. CGContextDrawImage and CGContextClipToMask place the image's top row at the
// rectangle's maximum y, so in a flipped context they draw upside down unless the caller flips first
// (the platform's behaviour, which callers rely on).
//
// The renderer may draw through cairo() directly: the cairo user space is the context's user space.
// Mask clips, global alpha and the blend mode are applied only through paint().
#include <CoreGraphics/CGColor.h>
#include <CoreGraphics/CGGeometry.h>
#include <CoreGraphics/CGImage.h>
#include <CoreGraphics/CGPath.h>
#include <Foundation/NSObject.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

enum CGLineCap { kCGLineCapButt = 0, kCGLineCapRound = 1, kCGLineCapSquare = 2 };
enum CGLineJoin { kCGLineJoinMiter = 0, kCGLineJoinRound = 1, kCGLineJoinBevel = 2 };
enum CGPathDrawingMode { kCGPathFill = 0, kCGPathEOFill = 1, kCGPathStroke = 2, kCGPathFillStroke = 3, kCGPathEOFillStroke = 4 };
enum CGInterpolationQuality { kCGInterpolationDefault = 0, kCGInterpolationNone = 1, kCGInterpolationLow = 2, kCGInterpolationMedium = 4, kCGInterpolationHigh = 3 };
enum CGTextDrawingMode { kCGTextFill = 0, kCGTextStroke, kCGTextFillStroke, kCGTextInvisible, kCGTextFillClip, kCGTextStrokeClip, kCGTextFillStrokeClip, kCGTextClip };
enum CGBlendMode {
    kCGBlendModeNormal, kCGBlendModeMultiply, kCGBlendModeScreen, kCGBlendModeOverlay, kCGBlendModeDarken,
    kCGBlendModeLighten, kCGBlendModeColorDodge, kCGBlendModeColorBurn, kCGBlendModeSoftLight, kCGBlendModeHardLight,
    kCGBlendModeDifference, kCGBlendModeExclusion, kCGBlendModeHue, kCGBlendModeSaturation, kCGBlendModeColor,
    kCGBlendModeLuminosity, kCGBlendModeClear, kCGBlendModeCopy, kCGBlendModeSourceIn, kCGBlendModeSourceOut,
    kCGBlendModeSourceAtop, kCGBlendModeDestinationOver, kCGBlendModeDestinationIn, kCGBlendModeDestinationOut,
    kCGBlendModeDestinationAtop, kCGBlendModeXOR, kCGBlendModePlusDarker, kCGBlendModePlusLighter,
};

class CGContext : public NSObject {
public:
    // A bitmap context over `data` (or its own zeroed memory when `data` is null). Formats: 8 bits per
    // component, 32 bits per pixel RGB with premultiplied or skipped alpha first or last, either byte
    // order; 8-bit alpha only (kCGImageAlphaOnly) or grey without alpha. nullptr for anything else,
    // an empty size or a too small `bytesPerRow` (0 = chosen here).
    static std::shared_ptr<CGContext> createBitmap(void* data, size_t width, size_t height, size_t bitsPerComponent, size_t bytesPerRow, const CGColorSpaceRef& space, CGBitmapInfo info);
    // An image context of `size` points at `scale` (pixels = ceil(points x scale)); flipped, scaled,
    // native premultiplied ARGB (B, G, R, A in memory); opaque ones start black. nullptr when the
    // pixel size is empty.
    static std::shared_ptr<CGContext> createImageContext(CGSize size, bool opaque, CGFloat scale);
    // A context that draws through an existing cairo context (the host's window or a PNG surface);
    // the cairo_t is referenced, its current transform is the user space.
    static std::shared_ptr<CGContext> createWithCairo(cairo_t* cr, CGFloat scale = 1);
    ~CGContext() override;

    // The cairo context; syncs a foreign-format bitmap into cairo's pixels first.
    cairo_t* cairo();
    // Runs `draw` (which draws with cairo in user space) under the context's mask clip, global alpha,
    // blend mode and shadow. Every drawing call of this header goes through it. `bounds`, when given,
    // is a user-space box that `draw` stays inside: a shadow then works on that part of the context
    // only (plus the blur's reach) instead of on the whole clip.
    //
    // Shadows, as on the platform: the offset and blur are in the base space (points, whatever the
    // CTM; y down in image contexts, up in bitmap contexts), the blur is a Gaussian of deviation
    // blur / 2 (times the scale in pixels), the shadow takes the alpha of what is drawn (before the
    // clip, so drawing outside a clip can cast a shadow into it) in the shadow colour, and content
    // and shadow together are then clipped and composed with the global alpha, blend mode and mask.
    void paint(const std::function<void(cairo_t*)>& draw, std::optional<CGRect> bounds = std::nullopt);
    // The same for a `draw` that applies the global alpha itself (colour sources, images).
    void paintWithAlpha(const std::function<void(cairo_t*)>& draw, std::optional<CGRect> bounds = std::nullopt);
    // Runs `f` with the current path put aside and brings it back afterwards: image and text drawing
    // leave the path alone, as on the platform.
    void preservingPath(const std::function<void()>& f);
    // The cairo context without syncing pixels: for path, transform and state calls.
    cairo_t* rawCairo() const { return m_cr; }

    size_t pixelWidth() const { return m_width; }
    size_t pixelHeight() const { return m_height; }
    CGFloat scale() const { return m_scale; }
    bool isOpaque() const { return m_opaque; }
    bool isBitmap() const { return m_surface != nullptr; }
    // The bitmap memory in the context's own format (flushed), nullptr for a cairo-wrapping context.
    void* data();
    size_t bytesPerRow() const { return m_userBytesPerRow; }
    CGBitmapInfo bitmapInfo() const { return m_info; }
    size_t bitsPerPixel() const { return m_bitsPerPixel; }
    // The current pixels as an image (copied), nullptr for a cairo-wrapping context.
    CGImageRef makeImage();

    // Graphics state that cairo does not keep.
    struct State {
        double fill[4] = { 0, 0, 0, 1 };
        double stroke[4] = { 0, 0, 0, 1 };
        double alpha = 1;
        CGBlendMode blend = kCGBlendModeNormal;
        bool antialias = true;
        CGInterpolationQuality interpolation = kCGInterpolationDefault;
        double characterSpacing = 0;
        CGTextDrawingMode textMode = kCGTextFill;
        CGSize shadowOffset;
        double shadowBlur = 0;
        double shadowColor[4] = { 0, 0, 0, 0 };
        std::shared_ptr<cairo_surface_t> mask;   // device-space A8 coverage, or none
    };
    State& state() { return m_states.back(); }
    void saveState();
    void restoreState();
    // Sets the cairo source to the fill or stroke colour (alpha times the global alpha when
    // `withAlpha`).
    void setSourceFill(bool withAlpha = true);
    void setSourceStroke(bool withAlpha = true);
    // Draws an image into rect with the platform's placement (top row at max y in user space).
    void drawImage(CGRect rect, const CGImageRef& image);
    // Intersects the clip with the image used as a mask over rect (alpha, or grey level for
    // opaque images).
    void clipToMask(CGRect rect, const CGImageRef& mask);
    // The transform from user space to the platform's device space (pixels, origin bottom left).
    CGAffineTransform ctm();

protected:
    CGContext() = default;

private:
    void paintImpl(const std::function<void(cairo_t*)>& draw, bool drawAppliesAlpha, std::optional<CGRect> bounds);
    void paintWithShadow(const std::function<void(cairo_t*)>& draw, double alpha, std::optional<CGRect> bounds);
    void beforeDraw();
    void afterDraw();
    void importForeign();
    void exportForeign();
    cairo_t* m_cr = nullptr;
    cairo_surface_t* m_surface = nullptr;   // native surface (own or caller memory), or null
    std::vector<uint8_t> m_own;             // native pixels when the context owns them
    void* m_user = nullptr;                 // caller-visible memory in the caller's format
    std::vector<uint8_t> m_userOwn;
    bool m_foreign = false;                 // caller format differs from cairo's
    bool m_pendingExport = false;
    size_t m_width = 0, m_height = 0, m_userBytesPerRow = 0, m_bitsPerPixel = 32;
    CGBitmapInfo m_info = 0;
    CGFloat m_scale = 1;
    bool m_opaque = false;
    bool m_flipped = false;                 // image contexts: y down, shadows offset downwards
    bool m_alphaOnly = false, m_grey = false;
    std::vector<State> m_states { State {} };
};
using CGContextRef = std::shared_ptr<CGContext>;

// Every function accepts a nullptr context and then does nothing (returns zero values).
CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent, size_t bytesPerRow, const CGColorSpaceRef& space, CGBitmapInfo bitmapInfo);
CGImageRef CGBitmapContextCreateImage(const CGContextRef& c);
void* CGBitmapContextGetData(const CGContextRef& c);
size_t CGBitmapContextGetWidth(const CGContextRef& c);
size_t CGBitmapContextGetHeight(const CGContextRef& c);
size_t CGBitmapContextGetBytesPerRow(const CGContextRef& c);
size_t CGBitmapContextGetBitsPerComponent(const CGContextRef& c);
size_t CGBitmapContextGetBitsPerPixel(const CGContextRef& c);
CGBitmapInfo CGBitmapContextGetBitmapInfo(const CGContextRef& c);
CGImageAlphaInfo CGBitmapContextGetAlphaInfo(const CGContextRef& c);
inline void CGContextRelease(const CGContextRef&) { }

void CGContextSaveGState(const CGContextRef& c);
void CGContextRestoreGState(const CGContextRef& c);
void CGContextTranslateCTM(const CGContextRef& c, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(const CGContextRef& c, CGFloat sx, CGFloat sy);
void CGContextRotateCTM(const CGContextRef& c, CGFloat angle);
void CGContextConcatCTM(const CGContextRef& c, CGAffineTransform t);
CGAffineTransform CGContextGetCTM(const CGContextRef& c);

void CGContextBeginPath(const CGContextRef& c);
void CGContextMoveToPoint(const CGContextRef& c, CGFloat x, CGFloat y);
void CGContextAddLineToPoint(const CGContextRef& c, CGFloat x, CGFloat y);
void CGContextAddCurveToPoint(const CGContextRef& c, CGFloat c1x, CGFloat c1y, CGFloat c2x, CGFloat c2y, CGFloat x, CGFloat y);
void CGContextAddQuadCurveToPoint(const CGContextRef& c, CGFloat cx, CGFloat cy, CGFloat x, CGFloat y);
void CGContextAddRect(const CGContextRef& c, CGRect rect);
void CGContextAddRects(const CGContextRef& c, const CGRect* rects, size_t count);
void CGContextAddLines(const CGContextRef& c, const CGPoint* points, size_t count);
void CGContextAddEllipseInRect(const CGContextRef& c, CGRect rect);
// clockwise 0 runs towards increasing angles (the platform's flag).
void CGContextAddArc(const CGContextRef& c, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle, CGFloat endAngle, int clockwise);
void CGContextAddArcToPoint(const CGContextRef& c, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2, CGFloat radius);
void CGContextAddPath(const CGContextRef& c, const CGPathRef& path);
void CGContextClosePath(const CGContextRef& c);
bool CGContextIsPathEmpty(const CGContextRef& c);
CGPoint CGContextGetPathCurrentPoint(const CGContextRef& c);
CGRect CGContextGetPathBoundingBox(const CGContextRef& c);

void CGContextFillPath(const CGContextRef& c);
void CGContextEOFillPath(const CGContextRef& c);
void CGContextStrokePath(const CGContextRef& c);
void CGContextDrawPath(const CGContextRef& c, CGPathDrawingMode mode);
void CGContextFillRect(const CGContextRef& c, CGRect rect);
void CGContextFillRects(const CGContextRef& c, const CGRect* rects, size_t count);
void CGContextStrokeRect(const CGContextRef& c, CGRect rect);
void CGContextStrokeRectWithWidth(const CGContextRef& c, CGRect rect, CGFloat width);
// Makes the rectangle transparent (black in an opaque context).
void CGContextClearRect(const CGContextRef& c, CGRect rect);
void CGContextFillEllipseInRect(const CGContextRef& c, CGRect rect);
void CGContextStrokeEllipseInRect(const CGContextRef& c, CGRect rect);
// Pairs of points, each pair one line.
void CGContextStrokeLineSegments(const CGContextRef& c, const CGPoint* points, size_t count);

void CGContextClip(const CGContextRef& c);
void CGContextEOClip(const CGContextRef& c);
void CGContextClipToRect(const CGContextRef& c, CGRect rect);
void CGContextClipToRects(const CGContextRef& c, const CGRect* rects, size_t count);
void CGContextClipToMask(const CGContextRef& c, CGRect rect, const CGImageRef& mask);
CGRect CGContextGetClipBoundingBox(const CGContextRef& c);

void CGContextSetFillColorWithColor(const CGContextRef& c, const CGColorRef& color);
void CGContextSetStrokeColorWithColor(const CGContextRef& c, const CGColorRef& color);
void CGContextSetRGBFillColor(const CGContextRef& c, CGFloat r, CGFloat g, CGFloat b, CGFloat a);
void CGContextSetRGBStrokeColor(const CGContextRef& c, CGFloat r, CGFloat g, CGFloat b, CGFloat a);
void CGContextSetGrayFillColor(const CGContextRef& c, CGFloat white, CGFloat a);
void CGContextSetGrayStrokeColor(const CGContextRef& c, CGFloat white, CGFloat a);
// RGBA components.
void CGContextSetFillColor(const CGContextRef& c, const CGFloat* components);
void CGContextSetStrokeColor(const CGContextRef& c, const CGFloat* components);
void CGContextSetAlpha(const CGContextRef& c, CGFloat alpha);
void CGContextSetBlendMode(const CGContextRef& c, CGBlendMode mode);
void CGContextSetShadow(const CGContextRef& c, CGSize offset, CGFloat blur);
void CGContextSetShadowWithColor(const CGContextRef& c, CGSize offset, CGFloat blur, const CGColorRef& color);

void CGContextSetLineWidth(const CGContextRef& c, CGFloat width);
void CGContextSetLineCap(const CGContextRef& c, CGLineCap cap);
void CGContextSetLineJoin(const CGContextRef& c, CGLineJoin join);
void CGContextSetMiterLimit(const CGContextRef& c, CGFloat limit);
// count 0 (or null lengths) switches dashing off.
void CGContextSetLineDash(const CGContextRef& c, CGFloat phase, const CGFloat* lengths, size_t count);
void CGContextSetShouldAntialias(const CGContextRef& c, bool on);
void CGContextSetAllowsAntialiasing(const CGContextRef& c, bool on);
void CGContextSetInterpolationQuality(const CGContextRef& c, CGInterpolationQuality q);
void CGContextSetFlatness(const CGContextRef& c, CGFloat flatness);
// Kept in the state; string drawing (NSStringDrawing) takes spacing from its attributes, as on the
// platform, not from here.
void CGContextSetCharacterSpacing(const CGContextRef& c, CGFloat spacing);
void CGContextSetTextDrawingMode(const CGContextRef& c, CGTextDrawingMode mode);

void CGContextDrawImage(const CGContextRef& c, CGRect rect, const CGImageRef& image);
void CGContextFlush(const CGContextRef& c);
