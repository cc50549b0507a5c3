// 3-D transform math: element access, the operation order of the platform, inversion, projection.
#include <QuartzCore/CATransform3D.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Rows and columns run from 1 to 4, matching the field names, so a mismatch at row 3, column 4 is
// reported as m34.
void expectNear(const CATransform3D& a, const CATransform3D& b, double eps = 1e-9)
{
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c)
            EXPECT_NEAR(a.at(r, c), b.at(r, c), eps) << "m" << r << c;
}

CGPoint apply(const CATransform3D& t, CGPoint p) { return CATransform3DProjectPoint(t, p); }

} // namespace

TEST(Transform3D, EveryElementReadsAndWritesByName)
{
    CATransform3D t = CATransform3DIdentity;
    double* fields[16] = { &t.m11, &t.m12, &t.m13, &t.m14, &t.m21, &t.m22, &t.m23, &t.m24,
        &t.m31, &t.m32, &t.m33, &t.m34, &t.m41, &t.m42, &t.m43, &t.m44 };
    // Each element gets its own value, so a swapped row and column would show: i = 11 gives row 3,
    // column 4, and m34 must then read 111.
    for (int i = 0; i < 16; ++i)
        t.at(i / 4 + 1, i % 4 + 1) = 100 + i;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(*fields[i], 100 + i);
    t.m34 = -0.002;
    EXPECT_EQ(t.at(3, 4), -0.002);
}

TEST(Transform3D, RotationAboutZMatchesTheAffineRotation)
{
    for (double angle : { 0.0, 0.3, M_PI / 2, M_PI, -2.0 }) {
        CATransform3D t = CATransform3DMakeRotation(angle, 0, 0, 1);
        expectNear(t, CATransform3DMakeAffineTransform(CGAffineTransformMakeRotation(angle)));
        EXPECT_TRUE(CATransform3DIsAffine(t));
    }
    // An axis of zero length has no direction to turn about, and the result is the identity
    // whatever the angle.
    EXPECT_TRUE(CATransform3DIsIdentity(CATransform3DMakeRotation(1, 0, 0, 0)));
}

TEST(Transform3D, OperationsApplyBeforeTheTransformTheyAreAddedTo)
{
    // Translate then rotate: the new operation (the turn) comes first, as on the platform.
    CATransform3D t = CATransform3DRotate(CATransform3DMakeTranslation(10, 0, 0), M_PI / 2, 0, 0, 1);
    // The turn takes (1, 0) to (0, 1) and the translation then gives (10, 1). In the other order
    // the point would end at (0, 11).
    CGPoint p = apply(t, { 1, 0 });
    EXPECT_NEAR(p.x, 10, 1e-9);
    EXPECT_NEAR(p.y, 1, 1e-9);
    CATransform3D s = CATransform3DScale(CATransform3DMakeTranslation(5, 5, 0), 2, 3, 1);
    // Scaled first to (2, 3), then moved by 5 each way to (7, 8); moving first would give (12,
    // 18).
    CGPoint q = apply(s, { 1, 1 });
    EXPECT_NEAR(q.x, 7, 1e-9);
    EXPECT_NEAR(q.y, 8, 1e-9);
    // Concat(a, b): a first.
    CATransform3D c = CATransform3DConcat(CATransform3DMakeScale(2, 2, 1), CATransform3DMakeTranslation(1, 0, 0));
    EXPECT_NEAR(apply(c, { 1, 1 }).x, 3, 1e-9);
}

TEST(Transform3D, RotationAboutYTurnsXIntoDepth)
{
    CATransform3D t = CATransform3DMakeRotation(M_PI / 2, 0, 1, 0);
    // The x axis goes to -z (right-handed turn about y seen from above).
    EXPECT_NEAR(t.m11, 0, 1e-12);
    EXPECT_NEAR(t.m13, -1, 1e-12);
    EXPECT_NEAR(t.m31, 1, 1e-12);
    EXPECT_FALSE(CATransform3DIsAffine(t));
}

TEST(Transform3D, PerspectiveShrinksWhatIsPushedBack)
{
    double w = 0;
    CATransform3D persp = CATransform3DIdentity;
    persp.m34 = -0.002;
    // The translation comes first so that the perspective sees the new depth: w = 1 + (-250) *
    // (-0.002) = 1.5.
    CATransform3D pushed = CATransform3DConcat(CATransform3DMakeTranslation(0, 0, -250), persp);
    CGPoint q = CATransform3DProjectPoint(pushed, { 100, 0 }, &w);
    // A point at z = -250 sits at w = 1.5: two thirds of its size.
    EXPECT_NEAR(w, 1.5, 1e-9);
    EXPECT_NEAR(q.x, 100 / 1.5, 1e-9);
    // Turned about y, the far edge of a layer is drawn shorter than the near one.
    CATransform3D turned = CATransform3DRotate(persp, 0.5, 0, 1, 0);
    // After flattening, w must still vary with x. The turn puts x = 100 at z = -100 * sin(0.5),
    // about -47.9, so w is about 1.096 there and about 0.904 at x = -100.
    CATransform3D flat = CATransform3DFlatten(turned);
    double wNear, wFar;
    CATransform3DProjectPoint(flat, { -100, 0 }, &wNear);
    CATransform3DProjectPoint(flat, { 100, 0 }, &wFar);
    EXPECT_GT(wFar, 1);
    EXPECT_LT(wNear, 1);
}

TEST(Transform3D, InvertUndoesAndSingularStaysUnchanged)
{
    CATransform3D t = CATransform3DRotate(CATransform3DMakeTranslation(3, -4, 7), 0.7, 1, 2, 3);
    t = CATransform3DScale(t, 2, 0.5, 3);
    // A non-zero m34 makes the matrix projective, so the inverse has to cover the fourth column
    // too.
    t.m34 = -0.001;
    expectNear(CATransform3DConcat(t, CATransform3DInvert(t)), CATransform3DIdentity, 1e-9);
    // A zero x scale makes the determinant zero, so no inverse exists and the input must come back
    // exactly.
    CATransform3D singular = CATransform3DMakeScale(0, 1, 1);
    EXPECT_EQ(CATransform3DInvert(singular), singular);
}

TEST(Transform3D, InterpolationGoesThroughTheParts)
{
    CATransform3D a = CATransform3DIdentity;
    CATransform3D b = CATransform3DRotate(CATransform3DMakeScale(3, 3, 1), M_PI / 2, 0, 0, 1);
    // Concatenated last, the translation is neither scaled nor turned and stays at 100.
    b = CATransform3DConcat(b, CATransform3DMakeTranslation(100, 0, 0));
    CATransform3D mid = CATransform3DInterpolate(a, b, 0.5);
    // Halfway, scale 1 to 3 gives 2, the quarter turn gives an eighth, and 100 gives 50. Averaging
    // the elements instead would make m11 0.5 rather than 2 * cos(pi / 4), about 1.414.
    expectNear(mid, CATransform3DConcat(CATransform3DRotate(CATransform3DMakeScale(2, 2, 1), M_PI / 4, 0, 0, 1), CATransform3DMakeTranslation(50, 0, 0)), 1e-9);
    expectNear(CATransform3DInterpolate(a, b, 0), a);
    expectNear(CATransform3DInterpolate(a, b, 1), b);
}
