/*
 * Keeps a path as a list of elements and draws it by replaying that list into a cairo context. The
 * builder methods add to the list and keep three values in step with it: the current point, the
 * start of the subpath and whether a current point exists. The C functions apply the optional
 * transform to their points and then call the builders, so stored coordinates are already
 * transformed. Arcs, also those of ellipses and rounded corners, are stored as cubic curves. The
 * point test replays the path too, while the bounding box comes from the stored points.
 */
#include <CoreGraphics/CGPath.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace {
CGPoint apply(const CGAffineTransform* m, CGPoint p) { return m ? CGPointApplyAffineTransform(p, *m) : p; }
}

std::shared_ptr<CGPath> CGPath::create() { return makeObject<CGPath>(); }

std::shared_ptr<CGPath> CGPath::copy() const
{
    auto p = create();
    p->m_elements = m_elements;
    p->m_current = m_current;
    p->m_start = m_start;
    p->m_hasCurrent = m_hasCurrent;
    return p;
}

void CGPath::moveTo(CGPoint p)
{
    m_elements.push_back({ kCGPathElementMoveToPoint, { p } });
    m_current = m_start = p;
    m_hasCurrent = true;
}

void CGPath::lineTo(CGPoint p)
{
    if (!m_hasCurrent) {
        moveTo(p);
        return;
    }
    m_elements.push_back({ kCGPathElementAddLineToPoint, { p } });
    m_current = p;
}

// With no current point the curve starts at its own first control point, so the list still begins
// with a move; curveTo does the same.
void CGPath::quadTo(CGPoint c, CGPoint p)
{
    if (!m_hasCurrent)
        moveTo(c);
    m_elements.push_back({ kCGPathElementAddQuadCurveToPoint, { c, p } });
    m_current = p;
}

void CGPath::curveTo(CGPoint c1, CGPoint c2, CGPoint p)
{
    if (!m_hasCurrent)
        moveTo(c1);
    m_elements.push_back({ kCGPathElementAddCurveToPoint, { c1, c2, p } });
    m_current = p;
}

// Does nothing on an empty path or right after another close. The pen goes back to the subpath's
// start and m_hasCurrent stays set, so a following line starts there without a new move.
void CGPath::close()
{
    if (!m_hasCurrent || m_elements.empty() || m_elements.back().type == kCGPathElementCloseSubpath)
        return;
    m_elements.push_back({ kCGPathElementCloseSubpath, {} });
    m_current = m_start;
}

void CGPath::arc(CGPoint c, CGFloat r, CGFloat a0, CGFloat a1, bool clockwise, const CGAffineTransform* m)
{
    r = std::fabs(r);
    CGFloat sweep;
    constexpr CGFloat twoPi = 2 * M_PI;
    if (!clockwise) {
        sweep = a1 - a0;
        // Brings a negative sweep into the positive turn: 0 to -pi/2 becomes 3pi/2. Differences of
        // a full turn or more are cut to one circle. The clockwise branch mirrors this with
        // negative sweeps.
        if (sweep < 0)
            sweep = std::fmod(sweep, twoPi) + twoPi;
        if (a1 - a0 >= twoPi)
            sweep = twoPi;
    } else {
        sweep = a1 - a0;
        if (sweep > 0)
            sweep = std::fmod(sweep, twoPi) - twoPi;
        if (a0 - a1 >= twoPi)
            sweep = -twoPi;
    }
    CGPoint start = apply(m, { c.x + r * std::cos(a0), c.y + r * std::sin(a0) });
    if (m_hasCurrent)
        lineTo(start);
    else
        moveTo(start);
    // One piece per started quarter turn: 3pi/2 gives 3. The 1e-9 keeps rounding errors from
    // making a fifth piece out of a full circle, and a zero sweep still gives one piece.
    int segments = std::max(1, (int)std::ceil(std::fabs(sweep) / (M_PI / 2) - 1e-9));
    CGFloat step = sweep / segments;
    // Control point distance for radius 1, about 0.5523 for a quarter turn. It takes the sign of
    // step, so the same formulas serve both directions.
    CGFloat k = 4.0 / 3.0 * std::tan(step / 4);
    CGFloat a = a0;
    for (int i = 0; i < segments; ++i) {
        CGFloat b = a + step;
        CGPoint p0 { c.x + r * std::cos(a), c.y + r * std::sin(a) };
        CGPoint p3 { c.x + r * std::cos(b), c.y + r * std::sin(b) };
        CGPoint c1 { p0.x - k * r * std::sin(a), p0.y + k * r * std::cos(a) };
        CGPoint c2 { p3.x + k * r * std::sin(b), p3.y - k * r * std::cos(b) };
        // An affine transform of a cubic is the cubic of its transformed points, so this is enough
        // to get ellipses and skewed arcs.
        curveTo(apply(m, c1), apply(m, c2), apply(m, p3));
        a = b;
    }
}

void CGPath::transformAll(const CGAffineTransform& m)
{
    for (auto& e : m_elements)
        for (auto& p : e.points)
            p = CGPointApplyAffineTransform(p, m);
    // The current point and subpath start move too; otherwise segments added later would join on
    // at the old place.
    m_current = CGPointApplyAffineTransform(m_current, m);
    m_start = CGPointApplyAffineTransform(m_start, m);
}

// Goes through the builders so that the pen state follows along. A built list starts with a move,
// so the appended path opens its own subpath instead of joining the last one.
void CGPath::append(const CGPath& other, const CGAffineTransform* m)
{
    for (const auto& e : other.m_elements) {
        switch (e.type) {
        case kCGPathElementMoveToPoint: moveTo(apply(m, e.points[0])); break;
        case kCGPathElementAddLineToPoint: lineTo(apply(m, e.points[0])); break;
        case kCGPathElementAddQuadCurveToPoint: quadTo(apply(m, e.points[0]), apply(m, e.points[1])); break;
        case kCGPathElementAddCurveToPoint: curveTo(apply(m, e.points[0]), apply(m, e.points[1]), apply(m, e.points[2])); break;
        case kCGPathElementCloseSubpath: close(); break;
        }
    }
}

// Adds to whatever path cr already holds. cur follows the pen position because quadratic curves
// need their start point.
void CGPath::replay(cairo_t* cr) const
{
    CGPoint cur {};
    for (const auto& e : m_elements) {
        switch (e.type) {
        case kCGPathElementMoveToPoint:
            cairo_move_to(cr, e.points[0].x, e.points[0].y);
            cur = e.points[0];
            break;
        case kCGPathElementAddLineToPoint:
            cairo_line_to(cr, e.points[0].x, e.points[0].y);
            cur = e.points[0];
            break;
        case kCGPathElementAddQuadCurveToPoint: {
            CGPoint q = e.points[0], p = e.points[1];
            // cairo has no quadratic curve, so the cubic's control points go two thirds of the way
            // from each end to q: (0,0), q (3,3), (6,0) gives (2,2) and (4,2).
            cairo_curve_to(cr, cur.x + 2.0 / 3 * (q.x - cur.x), cur.y + 2.0 / 3 * (q.y - cur.y), p.x + 2.0 / 3 * (q.x - p.x), p.y + 2.0 / 3 * (q.y - p.y), p.x, p.y);
            cur = p;
            break;
        }
        case kCGPathElementAddCurveToPoint:
            cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y);
            cur = e.points[2];
            break;
        case kCGPathElementCloseSubpath: {
            cairo_close_path(cr);
            double x, y;
            cairo_get_current_point(cr, &x, &y);
            cur = { x, y };
            break;
        }
        }
    }
}

// Control points count as well, so the box may be larger than the curve: that same quadratic gets
// height 3 although it rises to 1.5. A path without points gives CGRectNull.
CGRect CGPath::boundingBox() const
{
    bool any = false;
    CGFloat x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const auto& e : m_elements) {
        int n = e.type == kCGPathElementCloseSubpath ? 0 : e.type == kCGPathElementAddCurveToPoint ? 3 : e.type == kCGPathElementAddQuadCurveToPoint ? 2 : 1;
        for (int i = 0; i < n; ++i) {
            CGPoint p = e.points[i];
            if (!any) {
                x0 = x1 = p.x;
                y0 = y1 = p.y;
                any = true;
            }
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
    }
    return any ? CGRectMake(x0, y0, x1 - x0, y1 - y0) : CGRectNull;
}

CGMutablePathRef CGPathCreateMutable() { return CGPath::create(); }
// A null path gives a new empty path here, while CGPathCreateCopy passes the null on.
CGMutablePathRef CGPathCreateMutableCopy(const CGPathRef& path) { return path ? path->copy() : CGPath::create(); }
CGPathRef CGPathCreateCopy(const CGPathRef& path) { return path ? CGPathRef(path->copy()) : nullptr; }

CGPathRef CGPathCreateWithRect(CGRect rect, const CGAffineTransform* m)
{
    auto p = CGPath::create();
    CGPathAddRect(p, m, rect);
    return p;
}

CGPathRef CGPathCreateWithEllipseInRect(CGRect rect, const CGAffineTransform* m)
{
    auto p = CGPath::create();
    CGPathAddEllipseInRect(p, m, rect);
    return p;
}

void CGPathMoveToPoint(const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat x, CGFloat y)
{
    if (path)
        path->moveTo(apply(m, { x, y }));
}
void CGPathAddLineToPoint(const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat x, CGFloat y)
{
    if (path)
        path->lineTo(apply(m, { x, y }));
}
void CGPathAddQuadCurveToPoint(const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat cx, CGFloat cy, CGFloat x, CGFloat y)
{
    if (path)
        path->quadTo(apply(m, { cx, cy }), apply(m, { x, y }));
}
void CGPathAddCurveToPoint(const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat c1x, CGFloat c1y, CGFloat c2x, CGFloat c2y, CGFloat x, CGFloat y)
{
    if (path)
        path->curveTo(apply(m, { c1x, c1y }), apply(m, { c2x, c2y }), apply(m, { x, y }));
}
void CGPathAddRect(const CGMutablePathRef& path, const CGAffineTransform* m, CGRect r)
{
    if (!path)
        return;
    r = CGRectStandardize(r);
    path->moveTo(apply(m, r.origin));
    path->lineTo(apply(m, { r.origin.x + r.size.width, r.origin.y }));
    path->lineTo(apply(m, { r.origin.x + r.size.width, r.origin.y + r.size.height }));
    path->lineTo(apply(m, { r.origin.x, r.origin.y + r.size.height }));
    path->close();
}
void CGPathAddRoundedRect(const CGMutablePathRef& path, const CGAffineTransform* m, CGRect r, CGFloat cw, CGFloat ch)
{
    if (!path)
        return;
    r = CGRectStandardize(r);
    // Each radius is limited to half its side: a 100 x 40 rectangle with 30 x 30 corners uses 30 x
    // 20.
    cw = std::min(cw, r.size.width / 2);
    ch = std::min(ch, r.size.height / 2);
    if (cw <= 0 || ch <= 0) {
        CGPathAddRect(path, m, r);
        return;
    }
    // Corner arcs on a unit circle, scaled to the corner's ellipse.
    auto corner = [&](CGFloat cx, CGFloat cy, CGFloat a0) {
        // Maps the unit circle to the corner: scale first, then move to its centre, then m.
        CGAffineTransform t = CGAffineTransformScale(CGAffineTransformMakeTranslation(cx, cy), cw, ch);
        if (m)
            t = CGAffineTransformConcat(t, *m);
        path->arc({ 0, 0 }, 1, a0, a0 + M_PI / 2, false, &t);
    };
    CGFloat x0 = r.origin.x, y0 = r.origin.y, x1 = x0 + r.size.width, y1 = y0 + r.size.height;
    path->moveTo(apply(m, { x0 + cw, y0 }));
    path->lineTo(apply(m, { x1 - cw, y0 }));
    corner(x1 - cw, y0 + ch, -M_PI / 2);
    path->lineTo(apply(m, { x1, y1 - ch }));
    corner(x1 - cw, y1 - ch, 0);
    path->lineTo(apply(m, { x0 + cw, y1 }));
    corner(x0 + cw, y1 - ch, M_PI / 2);
    path->lineTo(apply(m, { x0, y0 + ch }));
    corner(x0 + cw, y0 + ch, M_PI);
    path->close();
}
void CGPathAddEllipseInRect(const CGMutablePathRef& path, const CGAffineTransform* m, CGRect r)
{
    if (!path)
        return;
    r = CGRectStandardize(r);
    CGAffineTransform t = CGAffineTransformScale(CGAffineTransformMakeTranslation(CGRectGetMidX(r), CGRectGetMidY(r)), r.size.width / 2, r.size.height / 2);
    if (m)
        t = CGAffineTransformConcat(t, *m);
    CGPoint start = CGPointApplyAffineTransform({ 1, 0 }, t);
    // The move keeps arc from drawing a line from an earlier current point to the ellipse.
    path->moveTo(start);
    path->arc({ 0, 0 }, 1, 0, 2 * M_PI, false, &t);
    path->close();
}
void CGPathAddArc(const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat x, CGFloat y, CGFloat radius, CGFloat a0, CGFloat a1, bool clockwise)
{
    if (path)
        path->arc({ x, y }, radius, a0, a1, clockwise, m);
}
void CGPathAddLines(const CGMutablePathRef& path, const CGAffineTransform* m, const CGPoint* pts, size_t count)
{
    if (!path || !pts || count == 0)
        return;
    path->moveTo(apply(m, pts[0]));
    for (size_t i = 1; i < count; ++i)
        path->lineTo(apply(m, pts[i]));
}
void CGPathAddPath(const CGMutablePathRef& path, const CGAffineTransform* m, const CGPathRef& other)
{
    if (path && other)
        path->append(*other, m);
}
void CGPathCloseSubpath(const CGMutablePathRef& path)
{
    if (path)
        path->close();
}
bool CGPathIsEmpty(const CGPathRef& path) { return !path || path->isEmpty(); }
CGRect CGPathGetBoundingBox(const CGPathRef& path) { return path ? path->boundingBox() : CGRectNull; }
CGPoint CGPathGetCurrentPoint(const CGPathRef& path) { return path ? path->currentPoint() : CGPointZero; }

bool CGPathContainsPoint(const CGPathRef& path, const CGAffineTransform* m, CGPoint point, bool eoFill)
{
    if (!path || path->isEmpty())
        return false;
    // cairo_in_fill works on the path and ignores the surface's size, so 1 x 1 is enough to get a
    // context.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(s);
    // m moves the path and not the point, on a copy so that the caller's path is unchanged.
    if (m) {
        auto t = path->copy();
        t->transformAll(*m);
        t->replay(cr);
    } else {
        path->replay(cr);
    }
    // With two nested circles drawn the same way round, the centre is inside under the winding
    // rule and outside under even-odd.
    cairo_set_fill_rule(cr, eoFill ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    bool inside = cairo_in_fill(cr, point.x, point.y);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return inside;
}
