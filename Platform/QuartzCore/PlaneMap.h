#pragma once
// Internal to QuartzCore: the plane-to-plane map of a flattened 3-D transform (rows and columns 1, 2
// and 4), for row vectors (x, y, 1) * m. Hit testing, point conversion and the renderer share it.
#include <QuartzCore/CATransform3D.h>

#include <cmath>

namespace PlaneMap {

struct H3 {
    double m[3][3] { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } };
};

inline H3 fromTransform(const CATransform3D& t)
{
    H3 h;
    h.m[0][0] = t.m11, h.m[0][1] = t.m12, h.m[0][2] = t.m14;
    h.m[1][0] = t.m21, h.m[1][1] = t.m22, h.m[1][2] = t.m24;
    h.m[2][0] = t.m41, h.m[2][1] = t.m42, h.m[2][2] = t.m44;
    return h;
}

// The inverse map; false (and `out` untouched) when |determinant| < minDeterminant.
inline bool invert(const H3& a, H3& out, double minDeterminant)
{
    const auto& m = a.m;
    double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
        + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (std::fabs(det) < minDeterminant)
        return false;
    double id = 1 / det;
    out.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * id;
    out.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * id;
    out.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * id;
    out.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * id;
    out.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * id;
    out.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * id;
    out.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * id;
    out.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * id;
    out.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * id;
    return true;
}

} // namespace PlaneMap
