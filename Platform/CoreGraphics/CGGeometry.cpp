/*
 * Computes rectangle, point, size and transform results as plain values, with no state besides two
 * constant rectangles. Most rectangle helpers first deal with the null rectangle, recognised by an
 * infinite origin, and then standardise, so the edge arithmetic after that can assume sizes that
 * are not negative. Containment and intersection tests are built on union and intersection, and
 * the translate, scale and rotate calls all go through one concatenation that fixes the order.
 * Text conversion writes shortest-form numbers and reads back by picking numbers out of the
 * string, whatever the punctuation.
 */
#include <CoreGraphics/CGGeometry.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <vector>

const CGRect CGRectNull = { { std::numeric_limits<CGFloat>::infinity(), std::numeric_limits<CGFloat>::infinity() }, { 0, 0 } };
// The origin is half the largest double below zero so that origin plus size stays finite, at max /
// 2. An infinite origin would make CGRectIsNull take this for the null rectangle.
const CGRect CGRectInfinite = { { -std::numeric_limits<CGFloat>::max() / 2, -std::numeric_limits<CGFloat>::max() / 2 }, { std::numeric_limits<CGFloat>::max(), std::numeric_limits<CGFloat>::max() } };

// Moves the origin to the lower edge and flips the sign, so the covered area stays the same: x 10
// with width -4 becomes x 6 with width 4.
CGRect CGRectStandardize(CGRect r)
{
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

CGFloat CGRectGetMinX(CGRect r) { return CGRectStandardize(r).origin.x; }
CGFloat CGRectGetMinY(CGRect r) { return CGRectStandardize(r).origin.y; }
CGFloat CGRectGetMaxX(CGRect r) { r = CGRectStandardize(r); return r.origin.x + r.size.width; }
CGFloat CGRectGetMaxY(CGRect r) { r = CGRectStandardize(r); return r.origin.y + r.size.height; }
CGFloat CGRectGetMidX(CGRect r) { r = CGRectStandardize(r); return r.origin.x + r.size.width / 2; }
CGFloat CGRectGetMidY(CGRect r) { r = CGRectStandardize(r); return r.origin.y + r.size.height / 2; }
CGFloat CGRectGetWidth(CGRect r) { return std::fabs(r.size.width); }
CGFloat CGRectGetHeight(CGRect r) { return std::fabs(r.size.height); }
// One infinite origin coordinate of either sign is enough; the size is not looked at.
bool CGRectIsNull(CGRect r) { return std::isinf(r.origin.x) || std::isinf(r.origin.y); }
// Zero width or height counts as empty, but a negative size does not, since it still covers an
// area.
bool CGRectIsEmpty(CGRect r) { return CGRectIsNull(r) || r.size.width == 0 || r.size.height == 0; }
bool CGRectIsInfinite(CGRect r) { return r == CGRectInfinite; }
bool CGRectEqualToRect(CGRect a, CGRect b) { return CGRectStandardize(a) == CGRectStandardize(b); }
bool CGPointEqualToPoint(CGPoint a, CGPoint b) { return a == b; }
bool CGSizeEqualToSize(CGSize a, CGSize b) { return a == b; }

bool CGRectContainsPoint(CGRect r, CGPoint p)
{
    if (CGRectIsNull(r))
        return false;
    r = CGRectStandardize(r);
    return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y && p.y < r.origin.y + r.size.height;
}

bool CGRectContainsRect(CGRect outer, CGRect inner)
{
    if (CGRectIsNull(outer) || CGRectIsNull(inner))
        return false;
    // The inner rectangle lies inside exactly when adding it does not grow the outer one. Shared
    // edges count as inside.
    return CGRectEqualToRect(CGRectUnion(outer, inner), outer);
}

CGRect CGRectIntersection(CGRect a, CGRect b)
{
    if (CGRectIsNull(a) || CGRectIsNull(b))
        return CGRectNull;
    a = CGRectStandardize(a);
    b = CGRectStandardize(b);
    CGFloat x0 = std::max(a.origin.x, b.origin.x), y0 = std::max(a.origin.y, b.origin.y);
    CGFloat x1 = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
    CGFloat y1 = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
    // Strict comparison: rectangles that only touch give a zero-width or zero-height result, not
    // null. {0, 0, 10, 10} and {10, 0, 5, 10} give {10, 0, 0, 10}.
    if (x1 < x0 || y1 < y0)
        return CGRectNull;
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

bool CGRectIntersectsRect(CGRect a, CGRect b)
{
    CGRect i = CGRectIntersection(a, b);
    // Touching edges come back from the intersection as a zero-size rectangle, so both sides must
    // be positive to count as overlap.
    return !CGRectIsNull(i) && i.size.width > 0 && i.size.height > 0;
}

CGRect CGRectUnion(CGRect a, CGRect b)
{
    // Null is the neutral element, so a union can be accumulated starting from CGRectNull. The
    // other rectangle is then returned as given, not standardised.
    if (CGRectIsNull(a))
        return b;
    if (CGRectIsNull(b))
        return a;
    a = CGRectStandardize(a);
    b = CGRectStandardize(b);
    CGFloat x0 = std::min(a.origin.x, b.origin.x), y0 = std::min(a.origin.y, b.origin.y);
    CGFloat x1 = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
    CGFloat y1 = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

CGRect CGRectInset(CGRect r, CGFloat dx, CGFloat dy)
{
    if (CGRectIsNull(r))
        return r;
    r = CGRectStandardize(r);
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    // Insetting a width of 10 by 5 leaves a valid zero-width rectangle, by 6 gives null. Negative
    // insets grow the rectangle.
    if (r.size.width < 0 || r.size.height < 0)
        return CGRectNull;
    return r;
}

CGRect CGRectOffset(CGRect r, CGFloat dx, CGFloat dy)
{
    if (CGRectIsNull(r))
        return r;
    r = CGRectStandardize(r);
    r.origin.x += dx;
    r.origin.y += dy;
    return r;
}

CGRect CGRectIntegral(CGRect r)
{
    if (CGRectIsNull(r))
        return r;
    r = CGRectStandardize(r);
    // The edges are rounded, not the size: x 0.5 with width 1 spans 0.5 to 1.5 and becomes x 0
    // with width 2.
    CGFloat x0 = std::floor(r.origin.x), y0 = std::floor(r.origin.y);
    CGFloat x1 = std::ceil(r.origin.x + r.size.width), y1 = std::ceil(r.origin.y + r.size.height);
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

// Unlike CGRectInset this neither standardises nor returns null: a width of 10 with 6 on the left
// and right becomes -2, which the other helpers read as a flipped rectangle.
CGRect UIEdgeInsetsInsetRect(CGRect r, UIEdgeInsets i)
{
    r.origin.x += i.left;
    r.origin.y += i.top;
    r.size.width -= i.left + i.right;
    r.size.height -= i.top + i.bottom;
    return r;
}

namespace {
std::string num(CGFloat v)
{
    // Negative zero compares equal to zero, so it is written without a sign.
    if (v == 0)
        return "0";
    char buf[32];
    // Without a precision argument to_chars writes the shortest text that reads back as the same
    // double, independent of the locale. 32 bytes hold the longest such form.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Collects the numbers in order and skips every other character, so "{{1, 2}, {3, 4}}" gives 1, 2,
// 3, 4. Braces and commas are not checked.
std::vector<CGFloat> numbersIn(const std::string& s)
{
    std::vector<CGFloat> out;
    const char* p = s.data();
    const char* end = s.data() + s.size();
    while (p < end) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '.' || *p == '+') {
            CGFloat v = 0;
            // from_chars accepts a leading minus but not a plus, so the plus is stepped over
            // first.
            if (*p == '+')
                ++p;
            auto r = std::from_chars(p, end, v);
            if (r.ec == std::errc()) {
                out.push_back(v);
                p = r.ptr;
                continue;
            }
        }
        ++p;
    }
    return out;
}
} // namespace

std::string NSStringFromCGPoint(CGPoint p) { return "{" + num(p.x) + ", " + num(p.y) + "}"; }
std::string NSStringFromCGSize(CGSize s) { return "{" + num(s.width) + ", " + num(s.height) + "}"; }
std::string NSStringFromCGRect(CGRect r) { return "{" + NSStringFromCGPoint(r.origin) + ", " + NSStringFromCGSize(r.size) + "}"; }

CGRect CGRectFromString(const std::string& s)
{
    auto n = numbersIn(s);
    // Too few numbers give the zero rectangle rather than a partly filled one; extra numbers are
    // ignored.
    if (n.size() < 4)
        return CGRectZero;
    return CGRectMake(n[0], n[1], n[2], n[3]);
}

CGPoint CGPointFromString(const std::string& s)
{
    auto n = numbersIn(s);
    return n.size() < 2 ? CGPointZero : CGPointMake(n[0], n[1]);
}

CGSize CGSizeFromString(const std::string& s)
{
    auto n = numbersIn(s);
    return n.size() < 2 ? CGSizeZero : CGSizeMake(n[0], n[1]);
}

CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx, CGFloat ty) { return { a, b, c, d, tx, ty }; }
CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty) { return { 1, 0, 0, 1, tx, ty }; }
CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy) { return { sx, 0, 0, sy, 0, 0 }; }
CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle)
{
    CGFloat c = std::cos(angle), s = std::sin(angle);
    return { c, s, -s, c, 0, 0 };
}

// The matrix product t1 x t2 for row vectors. The translation of t1 passes through the linear part
// of t2 before that of t2 is added, so swapping the arguments changes the result.
CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2)
{
    return {
        t1.a * t2.a + t1.b * t2.c,
        t1.a * t2.b + t1.b * t2.d,
        t1.c * t2.a + t1.d * t2.c,
        t1.c * t2.b + t1.d * t2.d,
        t1.tx * t2.a + t1.ty * t2.c + t2.tx,
        t1.tx * t2.b + t1.ty * t2.d + t2.ty,
    };
}

// The new operation is the first argument of the concatenation, so it works in the coordinates t
// maps from: translating a scale of 2 by 10 gives tx 20, not 10.
CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty) { return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t); }
CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy) { return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t); }
CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle) { return CGAffineTransformConcat(CGAffineTransformMakeRotation(angle), t); }

CGAffineTransform CGAffineTransformInvert(CGAffineTransform t)
{
    CGFloat det = t.a * t.d - t.b * t.c;
    // Dividing by a zero or non-finite determinant would fill the result with infinities or NaN.
    if (det == 0 || !std::isfinite(det))
        return t;
    CGFloat ia = t.d / det, ib = -t.b / det, ic = -t.c / det, id = t.a / det;
    // The translation is the old one negated and sent through the inverted linear part: scale 2
    // with tx 10 inverts to scale 0.5 with tx -5.
    return { ia, ib, ic, id, -(t.tx * ia + t.ty * ic), -(t.tx * ib + t.ty * id) };
}

bool CGAffineTransformIsIdentity(CGAffineTransform t) { return t == CGAffineTransformIdentity; }
bool CGAffineTransformEqualToTransform(CGAffineTransform a, CGAffineTransform b) { return a == b; }

CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t) { return { t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty }; }
// A size has no position, so tx and ty are left out. A flip or rotation can make the components
// negative.
CGSize CGSizeApplyAffineTransform(CGSize s, CGAffineTransform t) { return { t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height }; }

CGRect CGRectApplyAffineTransform(CGRect r, CGAffineTransform t)
{
    if (CGRectIsNull(r))
        return r;
    r = CGRectStandardize(r);
    // All four corners are needed, because a rotation or shear can make any of them the extreme
    // one. A quarter turn takes {0, 0, 10, 20} to about {-20, 0, 20, 10}.
    CGPoint p[4] = {
        CGPointApplyAffineTransform(r.origin, t),
        CGPointApplyAffineTransform({ r.origin.x + r.size.width, r.origin.y }, t),
        CGPointApplyAffineTransform({ r.origin.x, r.origin.y + r.size.height }, t),
        CGPointApplyAffineTransform({ r.origin.x + r.size.width, r.origin.y + r.size.height }, t),
    };
    CGFloat x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}
