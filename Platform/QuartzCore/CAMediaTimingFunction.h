#pragma once
// Media time and timing curves. CACurrentMediaTime() is the process clock (Foundation/Clock.h), so
// animations, display links and timers all move together, and tests drive them with the manual clock.
#include <Foundation/NSObject.h>

#include <memory>
#include <string>

// Seconds on the shared clock.
double CACurrentMediaTime();

extern const std::string kCAMediaTimingFunctionLinear;
extern const std::string kCAMediaTimingFunctionEaseIn;
extern const std::string kCAMediaTimingFunctionEaseOut;
extern const std::string kCAMediaTimingFunctionEaseInEaseOut;
extern const std::string kCAMediaTimingFunctionDefault;

// A cubic Bezier from (0, 0) to (1, 1) with two control points, mapping elapsed fraction to progress.
class CAMediaTimingFunction : public NSObject {
public:
    // One of the named curves; an unknown name gives the linear curve.
    static std::shared_ptr<CAMediaTimingFunction> functionWithName(const std::string& name);
    static std::shared_ptr<CAMediaTimingFunction> functionWithControlPoints(float c1x, float c1y, float c2x, float c2y);

    // Progress for an elapsed fraction in [0, 1] (clamped).
    double evaluate(double fraction) const;
    // Control point 0..3 as (x, y); 0 is (0, 0) and 3 is (1, 1).
    void getControlPointAtIndex(size_t index, float values[2]) const;

protected:
    CAMediaTimingFunction(double c1x, double c1y, double c2x, double c2y);

private:
    double m_c1x, m_c1y, m_c2x, m_c2y;
};
