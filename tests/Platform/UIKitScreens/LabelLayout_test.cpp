#include "ScreensTest.h"

#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>

namespace {

using LabelLayoutTest = ScreensTest;

// The horizontal extent (points) of dark pixels in a row band of the screen (scale 2).
std::pair<double, double> inkColumns(const CGImageRef& screen, double top, double bottom)
{
    int lo = INT32_MAX, hi = -1;
    for (int y = int(top * 2); y < int(bottom * 2); ++y)
        for (int x = 0; x < int(screen->width()); ++x)
            if ((screen->pixelAt(size_t(x), size_t(y)) >> 8 & 0xFF) < 128) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
    return { lo / 2.0, hi / 2.0 };
}

} // namespace

TEST_F(LabelLayoutTest, AResizedLabelLaysItsTextOutAgainRatherThanStretchingTheOldPicture)
{
    window->setBackgroundColor(UIColor::whiteColor());
    auto label = UILabel::create(CGRectMake(0, 100, 100, 30));
    label->setText(std::string("Folio"));
    label->setFont(UIFont::systemFontOfSize(20));
    label->setTextAlignment(NSTextAlignmentCenter);
    window->addSubview(label);
    auto [lo1, hi1] = inkColumns(host->renderScreen(), 100, 130);
    ASSERT_GT(hi1, lo1);
    EXPECT_NEAR((lo1 + hi1) / 2, 50, 3);

    label->setFrame(CGRectMake(0, 100, 300, 30)); // no new text
    auto [lo2, hi2] = inkColumns(host->renderScreen(), 100, 130);
    EXPECT_NEAR((lo2 + hi2) / 2, 150, 3) << "centred in the new width";
    EXPECT_NEAR(hi2 - lo2, hi1 - lo1, 2) << "the same size of text, not stretched";
}
