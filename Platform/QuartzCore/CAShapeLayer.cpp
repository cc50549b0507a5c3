/*
 * Holds the key-value and copy side of a layer that carries a path with its fill and stroke
 * settings. Code that reads or writes properties by name goes through subclassValue and
 * subclassSetValue, which pass numbers straight through and turn colours into CAValue and back.
 * makeCopy carries the same fields, and the rest of them, over to a second layer.
 */
#include <QuartzCore/CAShapeLayer.h>

const std::string kCAFillRuleNonZero = "non-zero";
const std::string kCAFillRuleEvenOdd = "even-odd";
const std::string kCALineCapButt = "butt";
const std::string kCALineCapRound = "round";
const std::string kCALineCapSquare = "square";
const std::string kCALineJoinMiter = "miter";
const std::string kCALineJoinRound = "round";
const std::string kCALineJoinBevel = "bevel";

namespace {
// A null colour becomes an empty CAValue, and colorFrom turns any value that is not a colour into
// nullptr, so "no fill" or "no stroke" survives a round trip.
CAValue colorValue(const CGColorRef& c) { return c ? CAValue(CARGBA { c->red(), c->green(), c->blue(), c->alpha() }) : CAValue(); }
CGColorRef colorFrom(const CAValue& v)
{
    if (!v.isColor())
        return nullptr;
    CARGBA c = v.colorValue();
    return CGColorCreateGenericRGB(c.r, c.g, c.b, c.a);
}
}

CAShapeLayer::CAShapeLayer()
    : m_fillColor(CGColorCreateGenericRGB(0, 0, 0, 1))
    , m_fillRule(kCAFillRuleNonZero)
    , m_lineCap(kCALineCapButt)
    , m_lineJoin(kCALineJoinMiter)
{
}

std::shared_ptr<CAShapeLayer> CAShapeLayer::layer() { return makeObject<CAShapeLayer>(); }

std::shared_ptr<CALayer> CAShapeLayer::makeCopy() const
{
    // A field added to the class must be added here too, or copies fall back to its default.
    auto c = makeObject<CAShapeLayer>();
    copyPropertiesTo(*c);
    c->m_path = m_path;
    c->m_fillColor = m_fillColor;
    c->m_strokeColor = m_strokeColor;
    c->m_lineWidth = m_lineWidth;
    c->m_strokeStart = m_strokeStart;
    c->m_strokeEnd = m_strokeEnd;
    c->m_fillRule = m_fillRule;
    c->m_lineCap = m_lineCap;
    c->m_lineJoin = m_lineJoin;
    c->m_miterLimit = m_miterLimit;
    c->m_dash = m_dash;
    c->m_dashPhase = m_dashPhase;
    return c;
}

// Returns false and leaves out untouched for other keys, among them the path, fill rule, cap,
// join, miter limit and dash pattern.
bool CAShapeLayer::subclassValue(const std::string& k, CAValue& out) const
{
    if (k == "strokeStart") out = m_strokeStart;
    else if (k == "strokeEnd") out = m_strokeEnd;
    else if (k == "lineWidth") out = m_lineWidth;
    else if (k == "lineDashPhase") out = m_dashPhase;
    else if (k == "fillColor") out = colorValue(m_fillColor);
    else if (k == "strokeColor") out = colorValue(m_strokeColor);
    else return false;
    return true;
}

// Takes the same six keys as subclassValue; keep the two lists in step. The fields are written
// directly, without the contentChanged() call the public setters make.
bool CAShapeLayer::subclassSetValue(const std::string& k, const CAValue& v)
{
    if (k == "strokeStart") m_strokeStart = v.doubleValue();
    else if (k == "strokeEnd") m_strokeEnd = v.doubleValue();
    else if (k == "lineWidth") m_lineWidth = v.doubleValue();
    else if (k == "lineDashPhase") m_dashPhase = v.doubleValue();
    else if (k == "fillColor") m_fillColor = colorFrom(v);
    else if (k == "strokeColor") m_strokeColor = colorFrom(v);
    else return false;
    return true;
}
