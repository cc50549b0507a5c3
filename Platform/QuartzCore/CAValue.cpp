/*
 * Reads, blends and sums the variant behind an animation value. Each accessor looks for its own
 * kind with get_if and falls back to a default, so a mismatch throws nothing. interpolate and add
 * settle nil and mixed kinds first; past those checks both operands hold the same alternative, so
 * the accessors return real data.
 */
#include <QuartzCore/CAValue.h>

double CAValue::doubleValue() const { auto p = std::get_if<double>(&m_v); return p ? *p : 0; }
CGPoint CAValue::CGPointValue() const { auto p = std::get_if<CGPoint>(&m_v); return p ? *p : CGPoint {}; }
CGSize CAValue::CGSizeValue() const { auto p = std::get_if<CGSize>(&m_v); return p ? *p : CGSize {}; }
CGRect CAValue::CGRectValue() const { auto p = std::get_if<CGRect>(&m_v); return p ? *p : CGRect {}; }
// The fallback is the identity, not a matrix of zeros, so a value of another kind leaves geometry
// where it is.
CATransform3D CAValue::CATransform3DValue() const { auto p = std::get_if<CATransform3D>(&m_v); return p ? *p : CATransform3DIdentity; }
CARGBA CAValue::colorValue() const { auto p = std::get_if<CARGBA>(&m_v); return p ? *p : CARGBA {}; }

namespace {
// f is not clamped: from 0 to 10, an f of 1.2 gives 12.
double lerp(double a, double b, double f) { return a + (b - a) * f; }
}

CAValue CAValue::interpolate(const CAValue& a, const CAValue& b, double f)
{
    if (a.isNil())
        return b;
    if (b.isNil())
        return a;
    if (a.m_v.index() != b.m_v.index())
        return f < 1 ? a : b;
    if (a.isNumber())
        return lerp(a.doubleValue(), b.doubleValue(), f);
    if (a.isPoint()) {
        CGPoint p = a.CGPointValue(), q = b.CGPointValue();
        return CGPoint { lerp(p.x, q.x, f), lerp(p.y, q.y, f) };
    }
    if (a.isSize()) {
        CGSize p = a.CGSizeValue(), q = b.CGSizeValue();
        return CGSize { lerp(p.width, q.width, f), lerp(p.height, q.height, f) };
    }
    if (a.isRect()) {
        CGRect p = a.CGRectValue(), q = b.CGRectValue();
        return CGRectMake(lerp(p.origin.x, q.origin.x, f), lerp(p.origin.y, q.origin.y, f),
            lerp(p.size.width, q.size.width, f), lerp(p.size.height, q.size.height, f));
    }
    if (a.isTransform())
        return CATransform3DInterpolate(a.CATransform3DValue(), b.CATransform3DValue(), f);
    // Colour is the one kind left. A new alternative in the variant needs its own branch above, or
    // it would end here as a default CARGBA.
    CARGBA p = a.colorValue(), q = b.colorValue();
    return CARGBA { lerp(p.r, q.r, f), lerp(p.g, q.g, f), lerp(p.b, q.b, f), lerp(p.a, q.a, f) };
}

CAValue CAValue::add(const CAValue& a, const CAValue& b)
{
    if (a.isNil())
        return b;
    if (b.isNil() || a.m_v.index() != b.m_v.index())
        return a;
    if (a.isNumber())
        return a.doubleValue() + b.doubleValue();
    if (a.isPoint())
        return CGPoint { a.CGPointValue().x + b.CGPointValue().x, a.CGPointValue().y + b.CGPointValue().y };
    if (a.isSize())
        return CGSize { a.CGSizeValue().width + b.CGSizeValue().width, a.CGSizeValue().height + b.CGSizeValue().height };
    if (a.isRect()) {
        CGRect p = a.CGRectValue(), q = b.CGRectValue();
        return CGRectMake(p.origin.x + q.origin.x, p.origin.y + q.origin.y, p.size.width + q.size.width, p.size.height + q.size.height);
    }
    // Order matters: if a scales by 2 and b moves by 10, x becomes (x + 10) * 2, a move of 20.
    if (a.isTransform())
        return CATransform3DConcat(b.CATransform3DValue(), a.CATransform3DValue());
    // Sums are not clamped either: 0.8 + 0.5 gives 1.3.
    CARGBA p = a.colorValue(), q = b.colorValue();
    return CARGBA { p.r + q.r, p.g + q.g, p.b + q.b, p.a + q.a };
}
