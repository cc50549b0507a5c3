// The page-effect bar alone (the preview is its only user): its layout and look on the picture,
// the two buttons reaching the delegate without a text, a silent delegate, and the chip cell.
#include "PreviewScreensFixture.h"

#include <Edit/View/OtherViews/RZAnimationSettingView.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>

using namespace preview_test;

namespace {

struct BarRecorder : RZAnimationSettingViewDelegate {
    std::vector<std::string> calls;
    void animationSettingViewSureWith(RZAnimationSettingView&, const std::optional<std::string>& s) override { calls.push_back("sure:" + s.value_or("<none>")); }
    void animationSettingViewCancelWith(RZAnimationSettingView&, const std::optional<std::string>& s) override { calls.push_back("cancel:" + s.value_or("<none>")); }
};

// The parameter is the window's width in points. The suite runs at 320 and 375, so positions are
// written in terms of W and H.
class PageEffectBarTest : public ScreenTest, public ::testing::WithParamInterface<double> {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        startHost(GetParam());
        // Half grey comes out as 0x808080 on the picture. The tests look for that value wherever
        // the bar or the chip must leave the window uncovered.
        window->setBackgroundColor(UIColor::colorWithRed(0.5, 0.5, 0.5, 1));
        bar = RZAnimationSettingView::initWithFrame(CGRectMake(0, H - 64, W, 64));
        window->addSubview(bar);
        advance(0.1);
    }
    // The coordinates are the window's, not the bar's: the bar starts at H - 64, so H - 32 is its
    // middle line.
    void tapAt(double x, double y)
    {
        host->tap(CGPointMake(x, y));
        advance(0.3);
    }
    std::shared_ptr<RZAnimationSettingView> bar;
};

} // namespace

TEST_P(PageEffectBarTest, LaysOutTheTitleAndBothEnds)
{
    EXPECT_EQ(bar->label->frame(), CGRectMake(0, 0, W, 64));
    EXPECT_EQ(bar->label->text(), std::optional<std::string>("设置本页动画"));
    EXPECT_EQ(bar->label->font()->pointSize(), 18);
    EXPECT_EQ(bar->label->textAlignment(), NSTextAlignmentCenter);
    EXPECT_EQ(bar->leftBtn->frame(), CGRectMake(0, 0, 64, 64));
    EXPECT_EQ(bar->rightBtn->frame(), CGRectMake(W - 64, 0, 64, 64));
    EXPECT_FALSE(bar->animationStr.has_value());

    // On the picture: black strip, grey above it, white title ink in the middle, white cross at
    // the left, pink check at the right.
    EXPECT_EQ(screenAt(W / 2, H - 70), 0x808080u);
    // Six characters at 18 points are about 108 wide. At width 320 the title's ink runs from about
    // 106 to 214, so x = 100 is bare strip between the left button and the title.
    EXPECT_EQ(screenAt(100, H - 5), 0x000000u);
    int white = 0;
    auto picture = host->renderScreen();
    // The picture has two pixels per point, so half-point steps visit neighbouring pixels: 200
    // samples along the middle row.
    for (double x = W / 2 - 50; x < W / 2 + 50; x += 0.5)
        white += colourDistance(rgbOf(picture->pixelAt(size_t(x * 2), size_t((H - 32) * 2))), 0xFFFFFFu) < 60;
    EXPECT_GT(white, 4) << "the title's ink";
    EXPECT_LT(colourDistance(screenAt(32, H - 32), 0xFFFFFFu), 40) << "the cross's middle";
    // The sample is (29, 40) inside the button, below its centre, where the low corner of the
    // check has its ink.
    EXPECT_LT(colourDistance(screenAt(W - 64 + 29, H - 64 + 40), 0xFE2454u), 60) << "the check";
}

TEST_P(PageEffectBarTest, ButtonsReachTheDelegateWithoutAText)
{
    auto recorder = std::make_shared<BarRecorder>();
    tapAt(32, H - 32);
    tapAt(W - 32, H - 32);
    EXPECT_TRUE(recorder->calls.empty()) << "no delegate: nothing happens";
    bar->delegate = recorder;
    tapAt(W - 32, H - 32);
    tapAt(32, H - 32);
    // A tap on the title, between the buttons, must add no third call.
    tapAt(W / 2, H - 32);
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "sure:<none>", "cancel:<none>" }));
    EXPECT_FALSE(bar->isHidden()) << "the owner hides it";
    EXPECT_TRUE(bar->superview());
    // A silent delegate (implements neither) gets nothing and nothing breaks.
    auto silent = std::make_shared<RZAnimationSettingViewDelegate>();
    // No expectation follows these taps; getting to the end of the test is the check.
    bar->delegate = silent;
    tapAt(W - 32, H - 32);
    tapAt(32, H - 32);
}

TEST_P(PageEffectBarTest, TheChipShowsItsEffectAndItsMark)
{
    auto cell = RZAnimationSettingViewCell::create(CGRectMake(40, 100, 80, 30));
    window->addSubview(cell);
    cell->setAnimationStr(std::string("翻页"));
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->label->text(), std::optional<std::string>("翻页"));
    EXPECT_EQ(cell->label->frame(), CGRectMake(0, 0, 80, 30));
    EXPECT_EQ(cell->label->layer()->cornerRadius(), 15);
    EXPECT_EQ(cell->label->font()->pointSize(), 12);
    // Not selected: grey background shows through, the border is dark grey.
    EXPECT_EQ(screenAt(80, 104), 0x808080u);
    // The chip starts at y = 100, so 100.25 falls in its first pixel row, on the border, while 104
    // is inside it and above the text.
    EXPECT_LT(colourDistance(screenAt(80, 100.25), 0x333333u), 30) << std::hex << screenAt(80, 100.25);
    cell->setSelected(true);
    EXPECT_LT(colourDistance(screenAt(80, 104), 0xFE2454u), 3);
    EXPECT_LT(colourDistance(screenAt(80, 100.25), 0xFE2454u), 3) << "no border when marked";
    // The corner's circle has its centre at (55, 115) and radius 15. The point (41, 101) is about
    // 19.8 away from it, so the window's grey must show there.
    EXPECT_EQ(screenAt(41, 101), 0x808080u) << "round corners clip";
    cell->setSelected(false);
    EXPECT_EQ(screenAt(80, 104), 0x808080u);
}

INSTANTIATE_TEST_SUITE_P(Screens, PageEffectBarTest, ::testing::Values(320.0, 375.0));
