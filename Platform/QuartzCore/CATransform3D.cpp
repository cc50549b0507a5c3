/*
 * Builds, combines, inverts and blends 4x4 transforms that act on row vectors, so translation sits
 * in the fourth row and perspective in the fourth column. The Make functions feed a shared
 * multiply, in which the left operand applies first. Interpolation splits both ends into parts
 * with Decompose, blends each part and rebuilds a matrix with Recompose. Projection and the affine
 * helpers link these matrices to flat 2-D drawing.
 */
#include <QuartzCore/CATransform3D.h>

#include <algorithm>
#include <cmath>

namespace {

// Row-vector product: a point goes through a first, then b. Swapping the arguments changes the
// result unless the two commute.
CATransform3D multiply(const CATransform3D& a, const CATransform3D& b)
{
    CATransform3D r;
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j) {
            CGFloat v = 0;
            for (int k = 1; k <= 4; ++k)
                v += a.at(i, k) * b.at(k, j);
            r.at(i, j) = v;
        }
    return r;
}

} // namespace

bool CATransform3DIsIdentity(const CATransform3D& t) { return t == CATransform3DIdentity; }
bool CATransform3DEqualToTransform(const CATransform3D& a, const CATransform3D& b) { return a == b; }

CATransform3D CATransform3DMakeTranslation(CGFloat tx, CGFloat ty, CGFloat tz)
{
    // Only the entries that differ from identity are written, so this and the other Make functions
    // need a default-constructed CATransform3D to be the identity.
    CATransform3D t;
    t.m41 = tx;
    t.m42 = ty;
    t.m43 = tz;
    return t;
}

CATransform3D CATransform3DMakeScale(CGFloat sx, CGFloat sy, CGFloat sz)
{
    CATransform3D t;
    t.m11 = sx;
    t.m22 = sy;
    t.m33 = sz;
    return t;
}

CATransform3D CATransform3DMakeRotation(CGFloat angle, CGFloat x, CGFloat y, CGFloat z)
{
    // The axis may have any length and is normalized here; a zero axis has no direction and gives
    // the identity. The angle is in radians. A quarter turn about z gives m12 = 1 and m21 = -1,
    // taking (1, 0) to (0, 1).
    CGFloat len = std::sqrt(x * x + y * y + z * z);
    if (len == 0)
        return CATransform3DIdentity;
    x /= len;
    y /= len;
    z /= len;
    CGFloat c = std::cos(angle), s = std::sin(angle), k = 1 - c;
    CATransform3D t;
    t.m11 = k * x * x + c;
    t.m12 = k * x * y + s * z;
    t.m13 = k * x * z - s * y;
    t.m21 = k * x * y - s * z;
    t.m22 = k * y * y + c;
    t.m23 = k * y * z + s * x;
    t.m31 = k * x * z + s * y;
    t.m32 = k * y * z - s * x;
    t.m33 = k * z * z + c;
    return t;
}

CATransform3D CATransform3DTranslate(const CATransform3D& t, CGFloat tx, CGFloat ty, CGFloat tz)
{
    // The new step goes on the left, so it happens in t's own coordinates. Translating a scale of
    // 2 by 10 gives m41 = 20, not 10. Scale and Rotate below work the same way.
    return multiply(CATransform3DMakeTranslation(tx, ty, tz), t);
}

CATransform3D CATransform3DScale(const CATransform3D& t, CGFloat sx, CGFloat sy, CGFloat sz)
{
    return multiply(CATransform3DMakeScale(sx, sy, sz), t);
}

CATransform3D CATransform3DRotate(const CATransform3D& t, CGFloat angle, CGFloat x, CGFloat y, CGFloat z)
{
    return multiply(CATransform3DMakeRotation(angle, x, y, z), t);
}

CATransform3D CATransform3DConcat(const CATransform3D& a, const CATransform3D& b) { return multiply(a, b); }

CATransform3D CATransform3DInvert(const CATransform3D& t)
{
    // Gauss-Jordan with partial pivoting on [t | I].
    CGFloat m[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            m[i][j] = t.at(i + 1, j + 1);
            m[i][j + 4] = i == j ? 1 : 0;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col]))
                pivot = r;
        // No usable pivot means the matrix is singular, or so close that dividing would blow up.
        // The input comes back unchanged and the caller gets no other sign of failure.
        if (std::fabs(m[pivot][col]) < 1e-12)
            return t;
        if (pivot != col)
            for (int j = 0; j < 8; ++j)
                std::swap(m[pivot][j], m[col][j]);
        CGFloat d = m[col][col];
        for (int j = 0; j < 8; ++j)
            m[col][j] /= d;
        // Clears the column above and below the pivot, so no back substitution is needed: once the
        // left half is the identity, the right half holds the inverse.
        for (int r = 0; r < 4; ++r) {
            if (r == col || m[r][col] == 0)
                continue;
            CGFloat f = m[r][col];
            for (int j = 0; j < 8; ++j)
                m[r][j] -= f * m[col][j];
        }
    }
    CATransform3D r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.at(i + 1, j + 1) = m[i][j + 4];
    return r;
}

CATransform3D CATransform3DMakeAffineTransform(CGAffineTransform a)
{
    CATransform3D t;
    t.m11 = a.a;
    t.m12 = a.b;
    t.m21 = a.c;
    t.m22 = a.d;
    t.m41 = a.tx;
    t.m42 = a.ty;
    return t;
}

bool CATransform3DIsAffine(const CATransform3D& t)
{
    // Exact comparison with no tolerance: rounding residue in any of these entries, such as a tiny
    // m23 after a full turn about x, makes the answer false.
    return t.m13 == 0 && t.m14 == 0 && t.m23 == 0 && t.m24 == 0 && t.m31 == 0 && t.m32 == 0 && t.m33 == 1
        && t.m34 == 0 && t.m43 == 0 && t.m44 == 1;
}

CGAffineTransform CATransform3DGetAffineTransform(const CATransform3D& t)
{
    // Drops the z and perspective entries without checking them, so the result stands for t only
    // when CATransform3DIsAffine(t) holds.
    return { t.m11, t.m12, t.m21, t.m22, t.m41, t.m42 };
}

// Maps a point of the z = 0 plane, which is why the third row plays no part. With m14 = 0.01 on an
// identity, (100, 0) has w = 2 and lands at (50, 0).
CGPoint CATransform3DProjectPoint(const CATransform3D& t, CGPoint p, CGFloat* wOut)
{
    CGFloat x = p.x * t.m11 + p.y * t.m21 + t.m41;
    CGFloat y = p.x * t.m12 + p.y * t.m22 + t.m42;
    CGFloat w = p.x * t.m14 + p.y * t.m24 + t.m44;
    if (wOut)
        *wOut = w;
    // The point lies at infinity, so x and y are returned undivided. Callers that must tell this
    // apart, or detect a negative w, need wOut.
    if (w == 0)
        return { x, y };
    return { x / w, y / w };
}

CATransform3D CATransform3DFlatten(const CATransform3D& t)
{
    CATransform3D r = t;
    // With the third column zero, every mapped point gets z = 0, while x, y and w come out as
    // before.
    r.m13 = r.m23 = r.m33 = r.m43 = 0;
    return r;
}

CATransform3DParts CATransform3DDecompose(const CATransform3D& t)
{
    CATransform3DParts p;
    p.translation[0] = t.m41;
    p.translation[1] = t.m42;
    p.translation[2] = t.m43;
    p.perspective[0] = t.m14;
    p.perspective[1] = t.m24;
    p.perspective[2] = t.m34;
    p.perspective[3] = t.m44;
    CGFloat rows[3][3] = { { t.m11, t.m12, t.m13 }, { t.m21, t.m22, t.m23 }, { t.m31, t.m32, t.m33 } };
    for (int i = 0; i < 3; ++i) {
        // The length of each row is the scale of that axis. A zero row stays zero to avoid
        // dividing by it. Shear has no slot in the parts, so a sheared matrix does not survive
        // Decompose and Recompose unchanged.
        p.scale[i] = std::sqrt(rows[i][0] * rows[i][0] + rows[i][1] * rows[i][1] + rows[i][2] * rows[i][2]);
        if (p.scale[i] != 0)
            for (int j = 0; j < 3; ++j)
                rows[i][j] /= p.scale[i];
    }
    CGFloat det = rows[0][0] * (rows[1][1] * rows[2][2] - rows[1][2] * rows[2][1])
        - rows[0][1] * (rows[1][0] * rows[2][2] - rows[1][2] * rows[2][0])
        + rows[0][2] * (rows[1][0] * rows[2][1] - rows[1][1] * rows[2][0]);
    // A negative determinant means a mirror, which no quaternion can express, so the mirror moves
    // into the x scale. A scale of (1, -1, 1) thus becomes (-1, 1, 1) with a half turn about z,
    // which is the same matrix.
    if (det < 0) {
        p.scale[0] = -p.scale[0];
        for (int j = 0; j < 3; ++j)
            rows[0][j] = -rows[0][j];
    }
    // rows holds R transposed (row vectors); R[i][j] = rows[j][i].
    auto R = [&](int i, int j) { return rows[j][i]; };
    CGFloat trace = R(0, 0) + R(1, 1) + R(2, 2);
    CGFloat qx, qy, qz, qw;
    // Each branch derives the largest quaternion component first, which keeps the divisor s well
    // away from zero. A half turn about z has trace -1 and takes the last branch: s = 4, qz = 1,
    // qw = 0.
    if (trace > 0) {
        CGFloat s = std::sqrt(trace + 1) * 2;
        qw = s / 4;
        qx = (R(2, 1) - R(1, 2)) / s;
        qy = (R(0, 2) - R(2, 0)) / s;
        qz = (R(1, 0) - R(0, 1)) / s;
    } else if (R(0, 0) > R(1, 1) && R(0, 0) > R(2, 2)) {
        CGFloat s = std::sqrt(1 + R(0, 0) - R(1, 1) - R(2, 2)) * 2;
        qw = (R(2, 1) - R(1, 2)) / s;
        qx = s / 4;
        qy = (R(0, 1) + R(1, 0)) / s;
        qz = (R(0, 2) + R(2, 0)) / s;
    } else if (R(1, 1) > R(2, 2)) {
        CGFloat s = std::sqrt(1 + R(1, 1) - R(0, 0) - R(2, 2)) * 2;
        qw = (R(0, 2) - R(2, 0)) / s;
        qx = (R(0, 1) + R(1, 0)) / s;
        qy = s / 4;
        qz = (R(1, 2) + R(2, 1)) / s;
    } else {
        CGFloat s = std::sqrt(1 + R(2, 2) - R(0, 0) - R(1, 1)) * 2;
        qw = (R(1, 0) - R(0, 1)) / s;
        qx = (R(0, 2) + R(2, 0)) / s;
        qy = (R(1, 2) + R(2, 1)) / s;
        qz = s / 4;
    }
    p.quaternion[0] = qx;
    p.quaternion[1] = qy;
    p.quaternion[2] = qz;
    p.quaternion[3] = qw;
    return p;
}

CATransform3D CATransform3DRecompose(const CATransform3DParts& p)
{
    CGFloat x = p.quaternion[0], y = p.quaternion[1], z = p.quaternion[2], w = p.quaternion[3];
    CGFloat n = std::sqrt(x * x + y * y + z * z + w * w);
    // An all-zero quaternion counts as no rotation. Others are normalized here, so callers may
    // pass blended ones of any length.
    if (n == 0)
        n = 1, w = 1;
    x /= n, y /= n, z /= n, w /= n;
    // Column-vector rotation matrix, stored transposed for row vectors.
    CGFloat R[3][3] = {
        { 1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w) },
        { 2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w) },
        { 2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y) },
    };
    CATransform3D t;
    // Scale multiplies whole rows, matching how Decompose measured it, and the swapped indices
    // turn the column-vector R into row-vector form.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t.at(i + 1, j + 1) = p.scale[i] * R[j][i];
    t.m41 = p.translation[0];
    t.m42 = p.translation[1];
    t.m43 = p.translation[2];
    t.m14 = p.perspective[0];
    t.m24 = p.perspective[1];
    t.m34 = p.perspective[2];
    t.m44 = p.perspective[3];
    return t;
}

CATransform3D CATransform3DInterpolate(const CATransform3D& a, const CATransform3D& b, CGFloat f)
{
    // Returns the ends exactly, without a trip through the parts, and cuts off values of f outside
    // 0 to 1.
    if (f <= 0)
        return a;
    if (f >= 1)
        return b;
    CATransform3DParts pa = CATransform3DDecompose(a), pb = CATransform3DDecompose(b), r;
    for (int i = 0; i < 3; ++i) {
        r.translation[i] = pa.translation[i] + (pb.translation[i] - pa.translation[i]) * f;
        r.scale[i] = pa.scale[i] + (pb.scale[i] - pa.scale[i]) * f;
    }
    for (int i = 0; i < 4; ++i)
        r.perspective[i] = pa.perspective[i] + (pb.perspective[i] - pa.perspective[i]) * f;
    CGFloat dot = 0;
    for (int i = 0; i < 4; ++i)
        dot += pa.quaternion[i] * pb.quaternion[i];
    // A quaternion and its negative are the same rotation. Flipping b when the dot product is
    // negative makes the blend take the shorter way round.
    CGFloat sign = dot < 0 ? -1 : 1;
    dot = std::fabs(dot);
    CGFloat wa, wb;
    // For nearly equal rotations sin(theta) approaches zero, so plain linear weights are used and
    // Recompose restores unit length.
    if (dot > 0.9995) {
        wa = 1 - f;
        wb = f;
    } else {
        // Spherical interpolation, for constant turning speed. Halfway from 0 to 90 degrees about
        // z, theta is 45 degrees and both weights are about 0.541, giving z = 0.383 and w = 0.924,
        // a turn of 45 degrees.
        CGFloat theta = std::acos(std::min<CGFloat>(1, dot));
        CGFloat s = std::sin(theta);
        wa = std::sin((1 - f) * theta) / s;
        wb = std::sin(f * theta) / s;
    }
    for (int i = 0; i < 4; ++i)
        r.quaternion[i] = wa * pa.quaternion[i] + wb * sign * pb.quaternion[i];
    return CATransform3DRecompose(r);
}
