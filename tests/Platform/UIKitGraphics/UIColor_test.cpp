/*
 * Checks that colours return the components they were made from and that equality takes the colour
 * space into account. A table of colours is read back through getRed, and separate checks cover
 * grey values, component counts, comparison and conversion to and from CGColor.
 */
#include "support/FolioTest.h"

#include <UIKit/UIColor.h>

namespace {

class UIColorTest : public FolioTest { };

TEST_F(UIColorTest, ComponentsAndNamedColours)
{
    struct Case {
        std::shared_ptr<UIColor> c;
        CGFloat r, g, b, a;
    } cases[] = {
        { UIColor::clearColor(), 0, 0, 0, 0 },
        { UIColor::whiteColor(), 1, 1, 1, 1 },
        { UIColor::blackColor(), 0, 0, 0, 1 },
        { UIColor::grayColor(), 0.5, 0.5, 0.5, 1 },
        { UIColor::lightGrayColor(), 2.0 / 3, 2.0 / 3, 2.0 / 3, 1 },
        { UIColor::redColor(), 1, 0, 0, 1 },
        { UIColor::colorWithRed(85 / 255.0, 89 / 255.0, 90 / 255.0, 1), 85 / 255.0, 89 / 255.0, 90 / 255.0, 1 },
        // Values are kept as given, even when divided twice by 255.
        { UIColor::colorWithRed(246 / 255.0 / 255.0, 0, 0, 0.5), 246 / 255.0 / 255.0, 0, 0, 0.5 },
    };
    for (const auto& cs : cases) {
        CGFloat r, g, b, a;
        EXPECT_TRUE(cs.c->getRed(&r, &g, &b, &a));
        // The comparison allows a few units in the last place, so components rounded to 8 bits or
        // to float would fail.
        EXPECT_DOUBLE_EQ(r, cs.r);
        EXPECT_DOUBLE_EQ(g, cs.g);
        EXPECT_DOUBLE_EQ(b, cs.b);
        EXPECT_DOUBLE_EQ(a, cs.a);
        EXPECT_DOUBLE_EQ(CGColorGetAlpha(cs.c->CGColor()), cs.a);
    }
    CGFloat w, a;
    EXPECT_TRUE(UIColor::colorWithWhite(0.25, 0.5)->getWhite(&w, &a));
    EXPECT_DOUBLE_EQ(w, 0.25);
    // Red has no single grey value, so the call reports failure.
    EXPECT_FALSE(UIColor::redColor()->getWhite(&w, &a));
    // Grey colours carry white and alpha, RGB colours three components and alpha.
    EXPECT_EQ(CGColorGetNumberOfComponents(UIColor::whiteColor()->CGColor()), 2u);
    EXPECT_EQ(CGColorGetNumberOfComponents(UIColor::redColor()->CGColor()), 4u);
}

TEST_F(UIColorTest, EqualityNeedsTheSameSpaceAndComponents)
{
    EXPECT_TRUE(UIColor::redColor()->isEqual(UIColor::colorWithRed(1, 0, 0, 1)));
    EXPECT_FALSE(UIColor::redColor()->isEqual(UIColor::colorWithRed(1, 0, 0, 0.5)));
    // White in the grey space is not the RGB white, as on the platform.
    EXPECT_FALSE(UIColor::whiteColor()->isEqual(UIColor::colorWithRed(1, 1, 1, 1)));
    // Comparing with null is allowed and gives false.
    EXPECT_FALSE(UIColor::redColor()->isEqual(nullptr));
    EXPECT_TRUE(UIColor::redColor()->colorWithAlphaComponent(0.3)->isEqual(UIColor::colorWithRed(1, 0, 0, 0.3)));
    EXPECT_TRUE(UIColor::colorWithCGColor(UIColor::blueColor()->CGColor())->isEqual(UIColor::blueColor()));
    // A null CGColor gives a null colour, not a default one.
    EXPECT_FALSE(UIColor::colorWithCGColor(nullptr));
}

} // namespace
