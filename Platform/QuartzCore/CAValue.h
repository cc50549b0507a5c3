#pragma once
// The value an animation carries for a key path (the platform boxes these as NSNumber/NSValue):
// a number, point, size, rectangle, 3-D transform or colour. Values of one kind interpolate.
#include <CoreGraphics/CGGeometry.h>
#include <QuartzCore/CATransform3D.h>

#include <variant>

// A colour as straight (not premultiplied) RGBA components in [0, 1].
struct CARGBA {
    double r = 0, g = 0, b = 0, a = 0;
    bool operator==(const CARGBA&) const = default;
};

class CAValue {
public:
    CAValue() = default;
    CAValue(double v) : m_v(v) {}
    CAValue(float v) : m_v(double(v)) {}
    CAValue(int v) : m_v(double(v)) {}
    CAValue(CGPoint v) : m_v(v) {}
    CAValue(CGSize v) : m_v(v) {}
    CAValue(CGRect v) : m_v(v) {}
    CAValue(const CATransform3D& v) : m_v(v) {}
    CAValue(CGAffineTransform v) : m_v(CATransform3DMakeAffineTransform(v)) {}
    CAValue(CARGBA v) : m_v(v) {}

    static CAValue valueWithCGPoint(CGPoint p) { return p; }
    static CAValue valueWithCGSize(CGSize s) { return s; }
    static CAValue valueWithCGRect(CGRect r) { return r; }
    static CAValue valueWithCATransform3D(const CATransform3D& t) { return t; }

    bool isNil() const { return std::holds_alternative<std::monostate>(m_v); }
    bool isNumber() const { return std::holds_alternative<double>(m_v); }
    bool isPoint() const { return std::holds_alternative<CGPoint>(m_v); }
    bool isSize() const { return std::holds_alternative<CGSize>(m_v); }
    bool isRect() const { return std::holds_alternative<CGRect>(m_v); }
    bool isTransform() const { return std::holds_alternative<CATransform3D>(m_v); }
    bool isColor() const { return std::holds_alternative<CARGBA>(m_v); }

    // Each accessor gives a zero value when the kind differs.
    double doubleValue() const;
    CGPoint CGPointValue() const;
    CGSize CGSizeValue() const;
    CGRect CGRectValue() const;
    CATransform3D CATransform3DValue() const;
    CARGBA colorValue() const;

    bool operator==(const CAValue&) const = default;

    // a + (b - a) * f for values of one kind (transforms by their parts); otherwise a until f = 1,
    // then b. Either nil gives the other.
    static CAValue interpolate(const CAValue& a, const CAValue& b, double f);
    // a + b (numbers, points, sizes, rectangles component-wise; transforms concatenated b then a).
    static CAValue add(const CAValue& a, const CAValue& b);

private:
    std::variant<std::monostate, double, CGPoint, CGSize, CGRect, CATransform3D, CARGBA> m_v;
};
