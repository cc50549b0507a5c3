/*
 * Builds cubic timing curves from named presets or explicit control points and evaluates them. The
 * two inner control points are set at construction; the ends stay at (0, 0) and (1, 1). Evaluation
 * treats the input as the curve's x, solves for the parameter t, then returns y at that t.
 */
#include <QuartzCore/CAMediaTimingFunction.h>

#include <Foundation/Clock.h>

#include <algorithm>
#include <cmath>

const std::string kCAMediaTimingFunctionLinear = "linear";
const std::string kCAMediaTimingFunctionEaseIn = "easeIn";
const std::string kCAMediaTimingFunctionEaseOut = "easeOut";
const std::string kCAMediaTimingFunctionEaseInEaseOut = "easeInEaseOut";
const std::string kCAMediaTimingFunctionDefault = "default";

double CACurrentMediaTime() { return currentClock().now(); }

CAMediaTimingFunction::CAMediaTimingFunction(double c1x, double c1y, double c2x, double c2y)
    : m_c1x(c1x)
    , m_c1y(c1y)
    , m_c2x(c2x)
    , m_c2y(c2y)
{
}

std::shared_ptr<CAMediaTimingFunction> CAMediaTimingFunction::functionWithName(const std::string& name)
{
    if (name == kCAMediaTimingFunctionEaseIn)
        return makeObject<CAMediaTimingFunction>(0.42, 0.0, 1.0, 1.0);
    if (name == kCAMediaTimingFunctionEaseOut)
        return makeObject<CAMediaTimingFunction>(0.0, 0.0, 0.58, 1.0);
    if (name == kCAMediaTimingFunctionEaseInEaseOut)
        return makeObject<CAMediaTimingFunction>(0.42, 0.0, 0.58, 1.0);
    if (name == kCAMediaTimingFunctionDefault)
        return makeObject<CAMediaTimingFunction>(0.25, 0.1, 0.25, 1.0);
    return makeObject<CAMediaTimingFunction>(0.0, 0.0, 1.0, 1.0);
}

std::shared_ptr<CAMediaTimingFunction> CAMediaTimingFunction::functionWithControlPoints(float c1x, float c1y, float c2x, float c2y)
{
    return makeObject<CAMediaTimingFunction>(c1x, c1y, c2x, c2y);
}

void CAMediaTimingFunction::getControlPointAtIndex(size_t index, float values[2]) const
{
    switch (index) {
    case 0: values[0] = 0; values[1] = 0; break;
    case 1: values[0] = float(m_c1x); values[1] = float(m_c1y); break;
    case 2: values[0] = float(m_c2x); values[1] = float(m_c2y); break;
    // Any index above 2 lands here, not just 3.
    default: values[0] = 1; values[1] = 1; break;
    }
}

double CAMediaTimingFunction::evaluate(double x) const
{
    x = std::clamp(x, 0.0, 1.0);
    // Both control points on the diagonal make the curve y = x, so no solving is needed.
    if (m_c1x == m_c1y && m_c2x == m_c2y)
        return x;
    auto bez = [](double t, double a, double b) {
        double u = 1 - t;
        return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
    };
    auto dbez = [](double t, double a, double b) {
        double u = 1 - t;
        return 3 * u * u * a + 6 * u * t * (b - a) + 3 * t * t * (1 - b);
    };
    // Solve x(t) = x: Newton from a good start, bisection as the fallback.
    double t = x;
    // For ease-in at x = 0.5, x(t) is 0.6575 and the slope 1.185, so t moves to about 0.367.
    for (int i = 0; i < 8; ++i) {
        double err = bez(t, m_c1x, m_c2x) - x;
        if (std::fabs(err) < 1e-9)
            return bez(t, m_c1y, m_c2y);
        double d = dbez(t, m_c1x, m_c2x);
        // A nearly flat slope would throw t far away; bisection takes over.
        if (std::fabs(d) < 1e-9)
            break;
        t -= err / d;
    }
    double lo = 0, hi = 1;
    // Newton may have left t outside [0, 1], so restart from x.
    t = x;
    for (int i = 0; i < 60; ++i) {
        double v = bez(t, m_c1x, m_c2x);
        if (std::fabs(v - x) < 1e-10)
            break;
        // Halving relies on x(t) never decreasing, which holds when both control x values lie in
        // [0, 1].
        if (v < x)
            lo = t;
        else
            hi = t;
        t = (lo + hi) / 2;
    }
    return bez(t, m_c1y, m_c2y);
}
