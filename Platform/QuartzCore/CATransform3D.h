#pragma once
// 3-D transforms of layers: a 4x4 matrix applied to row vectors (x' = x m11 + y m21 + z m31 + m41,
// w' = x m14 + y m24 + z m34 + m44), so "a then b" is a * b, as CGAffineTransform does it. m34 = -1/d
// gives a perspective with the eye d points in front of the layer's plane.
#include <CoreGraphics/CGGeometry.h>

struct CATransform3D {
    CGFloat m11 = 1, m12 = 0, m13 = 0, m14 = 0;
    CGFloat m21 = 0, m22 = 1, m23 = 0, m24 = 0;
    CGFloat m31 = 0, m32 = 0, m33 = 1, m34 = 0;
    CGFloat m41 = 0, m42 = 0, m43 = 0, m44 = 1;
    bool operator==(const CATransform3D&) const = default;

    // Element (row, column), both 1-based, as the field names count them.
    CGFloat& at(int row, int column) { return (&m11)[(row - 1) * 4 + (column - 1)]; }
    CGFloat at(int row, int column) const { return (&m11)[(row - 1) * 4 + (column - 1)]; }
};

inline constexpr CATransform3D CATransform3DIdentity {};

bool CATransform3DIsIdentity(const CATransform3D& t);
bool CATransform3DEqualToTransform(const CATransform3D& a, const CATransform3D& b);
CATransform3D CATransform3DMakeTranslation(CGFloat tx, CGFloat ty, CGFloat tz);
CATransform3D CATransform3DMakeScale(CGFloat sx, CGFloat sy, CGFloat sz);
// A turn by `angle` radians about the axis (x, y, z); a zero axis gives the identity. About the z
// axis it is CGAffineTransformMakeRotation.
CATransform3D CATransform3DMakeRotation(CGFloat angle, CGFloat x, CGFloat y, CGFloat z);
// t' = op * t: the new operation is applied first, then t.
CATransform3D CATransform3DTranslate(const CATransform3D& t, CGFloat tx, CGFloat ty, CGFloat tz);
CATransform3D CATransform3DScale(const CATransform3D& t, CGFloat sx, CGFloat sy, CGFloat sz);
CATransform3D CATransform3DRotate(const CATransform3D& t, CGFloat angle, CGFloat x, CGFloat y, CGFloat z);
// a then b.
CATransform3D CATransform3DConcat(const CATransform3D& a, const CATransform3D& b);
// A singular transform is returned unchanged.
CATransform3D CATransform3DInvert(const CATransform3D& t);
CATransform3D CATransform3DMakeAffineTransform(CGAffineTransform t);
// True when the transform is a plain 2-D affine one (no perspective, nothing moves along z).
bool CATransform3DIsAffine(const CATransform3D& t);
// The affine part (m11, m12, m21, m22, m41, m42).
CGAffineTransform CATransform3DGetAffineTransform(const CATransform3D& t);

// A point of the plane z = 0 through the transform, divided by w. `w` receives the divisor
// (not positive: the point lies behind the eye).
CGPoint CATransform3DProjectPoint(const CATransform3D& t, CGPoint p, CGFloat* w = nullptr);
// The transform with its output z dropped: a layer's content is drawn into its parent's plane.
CATransform3D CATransform3DFlatten(const CATransform3D& t);

// The parts a transform is interpolated by: moves, scales, a turn (as a unit quaternion) and the
// perspective row. Recomposed as scale, then turn, then move, then perspective.
struct CATransform3DParts {
    CGFloat translation[3] { 0, 0, 0 };
    CGFloat scale[3] { 1, 1, 1 };
    CGFloat quaternion[4] { 0, 0, 0, 1 }; // x, y, z, w
    CGFloat perspective[4] { 0, 0, 0, 1 }; // m14, m24, m34, m44
};
CATransform3DParts CATransform3DDecompose(const CATransform3D& t);
CATransform3D CATransform3DRecompose(const CATransform3DParts& parts);
// Interpolates moves and scales linearly, the turn along the shortest arc.
CATransform3D CATransform3DInterpolate(const CATransform3D& a, const CATransform3D& b, CGFloat fraction);
