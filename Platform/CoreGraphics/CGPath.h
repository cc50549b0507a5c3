#pragma once
// Paths: an ordered list of sub-paths of lines, curves and arcs, in the coordinates they were added
// in (an optional transform is applied as each element is added, as on the platform).
#include <CoreGraphics/CGGeometry.h>
#include <Foundation/NSObject.h>

#include <memory>
#include <vector>

typedef struct _cairo cairo_t;

enum CGPathElementType {
    kCGPathElementMoveToPoint,
    kCGPathElementAddLineToPoint,
    kCGPathElementAddQuadCurveToPoint,
    kCGPathElementAddCurveToPoint,
    kCGPathElementCloseSubpath,
};

class CGPath : public NSObject {
public:
    struct Element {
        CGPathElementType type;
        CGPoint points[3];
    };

    static std::shared_ptr<CGPath> create();
    std::shared_ptr<CGPath> copy() const;

    // Arcs and rectangles are stored as their lines and cubic curves.
    const std::vector<Element>& elements() const { return m_elements; }
    bool isEmpty() const { return m_elements.empty(); }
    // The current point (zero when the path is empty).
    CGPoint currentPoint() const { return m_current; }

    void moveTo(CGPoint p);
    void lineTo(CGPoint p);
    void quadTo(CGPoint c, CGPoint p);
    void curveTo(CGPoint c1, CGPoint c2, CGPoint p);
    void close();
    // Angles in radians from the +x axis towards +y; clockwise 0 runs towards increasing angles.
    // A line joins the current point to the arc's start when the path has one.
    void arc(CGPoint centre, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise, const CGAffineTransform* m = nullptr);
    void transformAll(const CGAffineTransform& m);
    void append(const CGPath& other, const CGAffineTransform* m = nullptr);

    // Replays the path into cairo's current path (cairo's user space = this path's space).
    void replay(cairo_t* cr) const;
    // The box of every point, control points included; CGRectNull for an empty path.
    CGRect boundingBox() const;

protected:
    CGPath() = default;

private:
    std::vector<Element> m_elements;
    CGPoint m_current, m_start;
    bool m_hasCurrent = false;
};
using CGPathRef = std::shared_ptr<const CGPath>;
using CGMutablePathRef = std::shared_ptr<CGPath>;

CGMutablePathRef CGPathCreateMutable();
CGMutablePathRef CGPathCreateMutableCopy(const CGPathRef& path);
CGPathRef CGPathCreateCopy(const CGPathRef& path);
CGPathRef CGPathCreateWithRect(CGRect rect, const CGAffineTransform* m);
CGPathRef CGPathCreateWithEllipseInRect(CGRect rect, const CGAffineTransform* m);
inline void CGPathRelease(const CGPathRef&) { }
void CGPathMoveToPoint(const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat x, CGFloat y);
void CGPathAddLineToPoint(const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat x, CGFloat y);
void CGPathAddQuadCurveToPoint(const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat cx, CGFloat cy, CGFloat x, CGFloat y);
void CGPathAddCurveToPoint(const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat c1x, CGFloat c1y, CGFloat c2x, CGFloat c2y, CGFloat x, CGFloat y);
void CGPathAddRect(const CGMutablePathRef& path, const CGAffineTransform* m, CGRect rect);
void CGPathAddRoundedRect(const CGMutablePathRef& path, const CGAffineTransform* m, CGRect rect, CGFloat cornerWidth, CGFloat cornerHeight);
void CGPathAddEllipseInRect(const CGMutablePathRef& path, const CGAffineTransform* m, CGRect rect);
void CGPathAddArc(const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise);
void CGPathAddLines(const CGMutablePathRef& path, const CGAffineTransform* m, const CGPoint* points, size_t count);
void CGPathAddPath(const CGMutablePathRef& path, const CGAffineTransform* m, const CGPathRef& other);
void CGPathCloseSubpath(const CGMutablePathRef& path);
bool CGPathIsEmpty(const CGPathRef& path);
CGRect CGPathGetBoundingBox(const CGPathRef& path);
CGPoint CGPathGetCurrentPoint(const CGPathRef& path);
// Whether `point` is inside the filled path (even-odd rule when `eoFill`).
bool CGPathContainsPoint(const CGPathRef& path, const CGAffineTransform* m, CGPoint point, bool eoFill);
