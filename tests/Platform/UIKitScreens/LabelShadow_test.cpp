#include "ScreensTest.h"

#include <UIKit/NSAttributedString.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>

namespace {

using LabelShadowTest = ScreensTest;

// How the screen (scale 2) looks in the band of `rows` points right below a label's frame, across
// its width: the darkest green level and how many pixels are neither white nor that darkest.
struct Band {
    int darkest = 255;
    int tinted = 0;
};

Band bandBelow(const CGImageRef& screen, CGRect frame, double rows)
{
    Band b;
    int y0 = int(std::ceil(CGRectGetMaxY(frame) * 2)), y1 = int(std::ceil((CGRectGetMaxY(frame) + rows) * 2));
    for (int y = y0; y < y1; ++y)
        for (int x = int(frame.origin.x * 2); x < int(CGRectGetMaxX(frame) * 2); ++x) {
            int g = int(screen->pixelAt(size_t(x), size_t(y)) >> 8 & 0xFF);
            b.darkest = std::min(b.darkest, g);
            b.tinted += g < 250;
        }
    return b;
}

TEST_F(LabelShadowTest, BlurredTextShadowShowsPastTheLabelUnlessItClipsToBounds)
{
    window->setBackgroundColor(UIColor::whiteColor());
    auto shadow = NSShadow::create();
    shadow->shadowOffset = CGSizeMake(0, 8);
    shadow->shadowBlurRadius = 4;
    shadow->shadowColor = UIColor::blackColor();
    NSAttributes a { { NSFontAttributeName, UIFont::systemFontOfSize(20) }, { NSForegroundColorAttributeName, UIColor::blueColor() },
        { NSShadowAttributeName, shadow } };
    auto label = UILabel::create(CGRectMake(40, 100, 10, 10));
    label->setAttributedText(NSAttributedString::create("Shadow", a));
    label->sizeToFit();
    window->addSubview(label);
    CGRect frame = label->frame();

    auto open = host->renderScreen();
    ASSERT_NE(open, nullptr);
    // Below the bounds: the blurred shadow, soft (grey levels, not one hard dark edge).
    Band below = bandBelow(open, frame, 6);
    EXPECT_LT(below.darkest, 200);
    EXPECT_GT(below.tinted, 40);
    // The text itself is where it was: blue, inside the bounds.
    int blue = 0;
    for (int y = int(frame.origin.y * 2); y < int(CGRectGetMaxY(frame) * 2); ++y)
        for (int x = int(frame.origin.x * 2); x < int(CGRectGetMaxX(frame) * 2); ++x) {
            uint32_t p = open->pixelAt(size_t(x), size_t(y));
            blue += (p & 0xFF) > 200 && (p >> 16 & 0xFF) < 60;
        }
    EXPECT_GT(blue, 50);

    label->setClipsToBounds(true);
    auto clipped = host->renderScreen();
    Band cut = bandBelow(clipped, frame, 6);
    EXPECT_EQ(cut.tinted, 0);
    // Inside the bounds the two pictures agree: growing the picture moved nothing.
    long differ = 0;
    for (int y = int(frame.origin.y * 2); y < int(CGRectGetMaxY(frame) * 2); ++y)
        for (int x = int(frame.origin.x * 2); x < int(CGRectGetMaxX(frame) * 2); ++x)
            differ += open->pixelAt(size_t(x), size_t(y)) != clipped->pixelAt(size_t(x), size_t(y));
    EXPECT_EQ(differ, 0);
}

TEST_F(LabelShadowTest, LabelShadowColourAndOffsetDrawAHardShadowThatIsNotCutAtTheBounds)
{
    window->setBackgroundColor(UIColor::whiteColor());
    auto label = UILabel::create(CGRectMake(40, 100, 10, 10));
    label->setFont(UIFont::systemFontOfSize(20));
    label->setText("Shadow");
    label->shadowColor = UIColor::redColor();
    label->shadowOffset = CGSizeMake(0, 8);
    label->sizeToFit();
    window->addSubview(label);
    CGRect frame = label->frame();
    auto screen = host->renderScreen();
    ASSERT_NE(screen, nullptr);
    // Red (no blur: full red pixels) below the label's frame.
    int red = 0;
    int y0 = int(std::ceil(CGRectGetMaxY(frame) * 2)), y1 = y0 + 12;
    for (int y = y0; y < y1; ++y)
        for (int x = int(frame.origin.x * 2); x < int(CGRectGetMaxX(frame) * 2); ++x)
            red += screen->pixelAt(size_t(x), size_t(y)) == 0xFFFF0000u;
    EXPECT_GT(red, 10);
    // Without a shadow the label draws exactly as large as its bounds.
    label->shadowColor = nullptr;
    label->setNeedsDisplay();
    host->renderScreen();
    ASSERT_TRUE(label->layer()->contents());
    EXPECT_EQ(label->layer()->contents()->width(), size_t(std::ceil(frame.size.width * 2)));
}

} // namespace
