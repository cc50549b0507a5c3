/*
 * Checks rectangle, point, size, string and affine-transform functions against results worked out
 * by hand. The tests are independent: they build their values on the spot and share no state
 * through the fixture. Rectangles and most points are compared exactly, while results that pass
 * through a rotation or an inverse get a small tolerance. The null rectangle and the empty
 * rectangle are kept apart throughout, since a failed intersection gives the former and touching
 * edges the latter.
 */
#include "support/FolioTest.h"

#include <CoreGraphics/CGGeometry.h>

#include <cmath>

namespace {

class CGGeometryTest : public FolioTest { };

TEST_F(CGGeometryTest, ContainsPointIsHalfOpen)
{
    struct Case {
        CGPoint p;
        bool inside;
    } cases[] = {
        { { 10, 20 }, true },   // min corner is inside
        { { 39.99, 59.99 }, true },
        { { 40, 30 }, false },  // max x edge is outside
        { { 20, 60 }, false },  // max y edge is outside
        { { 9.99, 30 }, false },
    };
    // Spans x from 10 to 40 and y from 20 to 60, the bounds the cases probe.
    CGRect r = CGRectMake(10, 20, 30, 40);
    for (const auto& c : cases)
        EXPECT_EQ(CGRectContainsPoint(r, c.p), c.inside) << NSStringFromCGPoint(c.p);
    // A negative size is read in its standard form.
    EXPECT_TRUE(CGRectContainsPoint(CGRectMake(40, 60, -30, -40), { 10, 20 }));
    // The null rectangle holds no point, not even the origin.
    EXPECT_FALSE(CGRectContainsPoint(CGRectNull, { 0, 0 }));
}

TEST_F(CGGeometryTest, IntersectionUnionAndInset)
{
    EXPECT_EQ(CGRectIntersection(CGRectMake(0, 0, 10, 10), CGRectMake(5, 5, 10, 10)), CGRectMake(5, 5, 5, 5));
    EXPECT_TRUE(CGRectIsNull(CGRectIntersection(CGRectMake(0, 0, 10, 10), CGRectMake(20, 0, 5, 5))));
    // Touching edges intersect in an empty rectangle, which does not count as intersecting.
    CGRect touch = CGRectIntersection(CGRectMake(0, 0, 10, 10), CGRectMake(10, 0, 5, 5));
    EXPECT_FALSE(CGRectIsNull(touch));
    EXPECT_TRUE(CGRectIsEmpty(touch));
    EXPECT_FALSE(CGRectIntersectsRect(CGRectMake(0, 0, 10, 10), CGRectMake(10, 0, 5, 5)));
    EXPECT_EQ(CGRectUnion(CGRectMake(0, 0, 1, 1), CGRectMake(5, 5, 1, 1)), CGRectMake(0, 0, 6, 6));
    EXPECT_EQ(CGRectUnion(CGRectNull, CGRectMake(1, 2, 3, 4)), CGRectMake(1, 2, 3, 4));
    // An inset comes off both sides, so the width is 100 - 2 * 10 = 80 and the height 50 - 2 * 5 =
    // 40.
    EXPECT_EQ(CGRectInset(CGRectMake(0, 0, 100, 50), 10, 5), CGRectMake(10, 5, 80, 40));
    EXPECT_EQ(CGRectInset(CGRectMake(0, 0, 100, 50), -10, -5), CGRectMake(-10, -5, 120, 60));
    // Taking 6 from both sides of a width of 10 would leave -2, which gives the null rectangle,
    // not a negative or flipped one.
    EXPECT_TRUE(CGRectIsNull(CGRectInset(CGRectMake(0, 0, 10, 10), 6, 0)));
    // Unlike points, rectangles may share the far edge: 2 + 8 = 10 still fits, while 2 + 9 = 11
    // below does not.
    EXPECT_TRUE(CGRectContainsRect(CGRectMake(0, 0, 10, 10), CGRectMake(2, 2, 8, 8)));
    EXPECT_FALSE(CGRectContainsRect(CGRectMake(0, 0, 10, 10), CGRectMake(2, 2, 9, 8)));
}

TEST_F(CGGeometryTest, IntegralRoundsOutward)
{
    // The edges are rounded, not the size: x runs 0.5 to 10.6 and becomes 0 to 11, y runs 1.2 to
    // 4.9 and becomes 1 to 5.
    EXPECT_EQ(CGRectIntegral(CGRectMake(0.5, 1.2, 10.1, 3.7)), CGRectMake(0, 1, 11, 4));
    EXPECT_EQ(CGRectIntegral(CGRectMake(-0.5, -1.5, 1, 1)), CGRectMake(-1, -2, 2, 2));
    EXPECT_EQ(CGRectIntegral(CGRectMake(2, 3, 4, 5)), CGRectMake(2, 3, 4, 5));
}

TEST_F(CGGeometryTest, StringFormsRoundTrip)
{
    EXPECT_EQ(NSStringFromCGRect(CGRectMake(0, -568, 320, 568)), "{{0, -568}, {320, 568}}");
    EXPECT_EQ(NSStringFromCGRect(CGRectMake(0.5, 1.25, 2, 3)), "{{0.5, 1.25}, {2, 3}}");
    EXPECT_EQ(NSStringFromCGPoint(CGPointMake(1, 2)), "{1, 2}");
    EXPECT_EQ(NSStringFromCGSize(CGSizeMake(3.5, 4)), "{3.5, 4}");
    // The comparison is exact, so the text must keep enough digits; six significant ones would
    // turn 12345.75 into 12345.8.
    for (CGRect r : { CGRectMake(1, 2, 3, 4), CGRectMake(-0.5, 1e-3, 12345.75, 0) })
        EXPECT_EQ(CGRectFromString(NSStringFromCGRect(r)), r);
    EXPECT_EQ(CGRectFromString("garbage"), CGRectZero);
    EXPECT_EQ(CGPointFromString("{7, -8}"), CGPointMake(7, -8));
}

TEST_F(CGGeometryTest, TransformsComposeInThePlatformsOrder)
{
    // Translate then scale applies the scale first: (1, 1) -> (2, 2) -> (12, 2).
    CGAffineTransform t = CGAffineTransformScale(CGAffineTransformMakeTranslation(10, 0), 2, 2);
    EXPECT_EQ(CGPointApplyAffineTransform({ 1, 1 }, t), CGPointMake(12, 2));
    // Concat(a, b) applies a first.
    CGAffineTransform c = CGAffineTransformConcat(CGAffineTransformMakeScale(2, 2), CGAffineTransformMakeTranslation(10, 0));
    EXPECT_EQ(CGPointApplyAffineTransform({ 1, 1 }, c), CGPointMake(12, 2));
    CGAffineTransform r = CGAffineTransformMakeRotation(M_PI / 2);
    // The cosine of M_PI / 2 is not exactly zero in floating point, hence the tolerance.
    CGPoint p = CGPointApplyAffineTransform({ 1, 0 }, r);
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);
    CGAffineTransform inv = CGAffineTransformInvert(t);
    // Traced through t, (3, 4) becomes (6, 8) and then (16, 8); the inverse has to undo the shift
    // before the scale.
    CGPoint back = CGPointApplyAffineTransform(CGPointApplyAffineTransform({ 3, 4 }, t), inv);
    EXPECT_NEAR(back.x, 3, 1e-12);
    EXPECT_NEAR(back.y, 4, 1e-12);
    CGAffineTransform singular = CGAffineTransformMakeScale(0, 1);
    // A zero scale has determinant 0 and no inverse, so the input comes back unchanged.
    EXPECT_EQ(CGAffineTransformInvert(singular), singular);
    // The result is the bounding box of the turned corners: (x, y) goes to (-y, x), so x covers
    // -20 to 0 and the sides swap.
    CGRect box = CGRectApplyAffineTransform(CGRectMake(0, 0, 10, 20), r);
    EXPECT_NEAR(box.origin.x, -20, 1e-9);
    EXPECT_NEAR(box.size.width, 20, 1e-9);
    EXPECT_NEAR(box.size.height, 10, 1e-9);
}

} // namespace
