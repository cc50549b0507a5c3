/*
 * Keeps the path and its drawing settings as plain fields, with a getter and a setter for each. A
 * setter stores the value and then calls contentChanged(), so a change made through it is reported
 * to the base layer. The protected overrides let the base class copy the layer and reach some of
 * the fields by key.
 */
#pragma once
// A layer that draws a path: filled (non-zero or even-odd), then stroked, between strokeStart and
// strokeEnd of its length.
#include <QuartzCore/CALayer.h>

extern const std::string kCAFillRuleNonZero;
extern const std::string kCAFillRuleEvenOdd;
extern const std::string kCALineCapButt;
extern const std::string kCALineCapRound;
extern const std::string kCALineCapSquare;
extern const std::string kCALineJoinMiter;
extern const std::string kCALineJoinRound;
extern const std::string kCALineJoinBevel;

class CAShapeLayer : public CALayer {
public:
    // The way to create one from outside, as the constructor is protected.
    static std::shared_ptr<CAShapeLayer> layer();

    const CGPathRef& path() const { return m_path; }
    // The setters do not compare old and new values: setting an equal value still reports a
    // change.
    void setPath(CGPathRef p) { m_path = std::move(p); contentChanged(); }
    // Opaque black by default; nullptr fills nothing.
    const CGColorRef& fillColor() const { return m_fillColor; }
    void setFillColor(CGColorRef c) { m_fillColor = std::move(c); contentChanged(); }
    // nullptr (the default) strokes nothing.
    const CGColorRef& strokeColor() const { return m_strokeColor; }
    void setStrokeColor(CGColorRef c) { m_strokeColor = std::move(c); contentChanged(); }
    CGFloat lineWidth() const { return m_lineWidth; }
    void setLineWidth(CGFloat w) { m_lineWidth = w; contentChanged(); }
    // A fraction of the path's length, not a distance: 0.25 with a strokeEnd of 0.75 leaves the
    // middle half stroked. Neither setter clamps or orders the two.
    CGFloat strokeStart() const { return m_strokeStart; }
    void setStrokeStart(CGFloat s) { m_strokeStart = s; contentChanged(); }
    CGFloat strokeEnd() const { return m_strokeEnd; }
    void setStrokeEnd(CGFloat e) { m_strokeEnd = e; contentChanged(); }
    const std::string& fillRule() const { return m_fillRule; }
    // Expects one of the kCAFillRule constants; the string is stored unchecked, as are those for
    // cap and join.
    void setFillRule(const std::string& r) { m_fillRule = r; contentChanged(); }
    const std::string& lineCap() const { return m_lineCap; }
    void setLineCap(const std::string& c) { m_lineCap = c; contentChanged(); }
    const std::string& lineJoin() const { return m_lineJoin; }
    void setLineJoin(const std::string& j) { m_lineJoin = j; contentChanged(); }
    // By the usual definition, the longest allowed miter divided by the line width. At 10, corners
    // sharper than about 11.5 degrees are beveled.
    CGFloat miterLimit() const { return m_miterLimit; }
    void setMiterLimit(CGFloat m) { m_miterLimit = m; contentChanged(); }
    const std::vector<CGFloat>& lineDashPattern() const { return m_dash; }
    void setLineDashPattern(std::vector<CGFloat> d) { m_dash = std::move(d); contentChanged(); }
    CGFloat lineDashPhase() const { return m_dashPhase; }
    void setLineDashPhase(CGFloat p) { m_dashPhase = p; contentChanged(); }

protected:
    CAShapeLayer();
    std::shared_ptr<CALayer> makeCopy() const override;
    bool subclassValue(const std::string& key, CAValue& out) const override;
    bool subclassSetValue(const std::string& key, const CAValue& v) override;

private:
    CGPathRef m_path;
    CGColorRef m_fillColor;
    CGColorRef m_strokeColor;
    CGFloat m_lineWidth = 1;
    CGFloat m_strokeStart = 0;
    CGFloat m_strokeEnd = 1;
    // These three strings and the fill colour get their defaults in the constructor; the other
    // defaults stand here.
    std::string m_fillRule;
    std::string m_lineCap;
    std::string m_lineJoin;
    CGFloat m_miterLimit = 10;
    std::vector<CGFloat> m_dash;
    CGFloat m_dashPhase = 0;
};
