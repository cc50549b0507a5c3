// The navigation bar family: frames at 320 and 375 points, titles, buttons and callbacks.
#include "support/FolioTest.h"

#include <ChooseModel/View/RZChooseModelNavBar.h>
#include <ChooseModel/View/RZNarBackButton.h>
#include <Foundation/Device.h>
#include <Main/View/RZNavBar.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIImage.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>

namespace {

// Builds navigation bars at two screen widths and checks their geometry through W(), so one
// expectation serves both. The screen is configured before a bar exists, because the bar takes its
// width from there and not from the frame it is given. Taps are simulated by sending the touch-up
// event to a button, and the bar's blocks record what reaches them. Teardown restores the shared
// screen size.
class NavigationBarTest : public FolioTest, public ::testing::WithParamInterface<double> {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        // Comparing doubles with == works here because 320 is represented exactly; any other width
        // gets the 667-point height.
        UIScreen::configure(CGSizeMake(GetParam(), GetParam() == 320 ? 568 : 667), 2);
    }
    void TearDown() override
    {
        UIScreen::resetToDefault();
        FolioTest::TearDown();
    }
    double W() const { return GetParam(); }
};

TEST_P(NavigationBarTest, BarIgnoresTheGivenFrameAndCentresItsTitle)
{
    // The given frame differs from the expected one in every component, so none of it can slip
    // through unnoticed.
    auto bar = RZNavBar::initWithFrame(CGRectMake(10, 200, 50, 50));
    EXPECT_EQ(bar->frame(), CGRectMake(0, 0, W(), 64));
    ASSERT_TRUE(bar->image());
    EXPECT_EQ(bar->image()->resizingMode(), UIImageResizingModeStretch);
    EXPECT_TRUE(bar->isUserInteractionEnabled());

    bar->setTitle("设置");
    auto label = bar->titleLabel();
    EXPECT_EQ(bar->title(), "设置");
    EXPECT_EQ(label->text(), std::optional<std::string>("设置"));
    EXPECT_EQ(label->frame().size.width, 145);
    EXPECT_EQ(label->frame().origin.y, 31);
    EXPECT_DOUBLE_EQ(label->center().x, W() / 2);
    // The height follows the text, so it is held to a range instead of an exact number.
    EXPECT_GT(label->frame().size.height, 15);
    EXPECT_LT(label->frame().size.height, 30);

    // Widening after the title is set must keep the label centred, not just stretch it to the
    // right.
    bar->setTitleWidth(200);
    EXPECT_EQ(label->frame().size.width, 200);
    EXPECT_DOUBLE_EQ(label->center().x, W() / 2);
}

TEST_P(NavigationBarTest, ChooseModelBarLaysOutItsButtons)
{
    auto bar = RZChooseModelNavBar::create();
    EXPECT_TRUE(bar->backBtn()->isHidden());
    int backs = 0, nexts = 0;
    bar->setCouldBack(true);
    bar->leftBlock = [&] { ++backs; };
    bar->setSelfTitle("背景音乐");
    bar->setCouldNext(true);
    bar->rightBlock = [&] { ++nexts; };
    bar->layoutIfNeeded();
    // Called directly to force another layout pass even when nothing is marked as needing one. A
    // pass that registered the tap again would make the counters below read 2.
    bar->layoutSubviews();

    EXPECT_FALSE(bar->backBtn()->isHidden());
    EXPECT_EQ(bar->backBtn()->frame(), CGRectMake(0, 0, 64, 64));
    EXPECT_EQ(bar->title(), "背景音乐");
    auto next = bar->nextBtn();
    EXPECT_FALSE(next->isHidden());
    // With a width of 38 this leaves a margin of 12 points on the right.
    EXPECT_EQ(next->frame().origin.x, W() - 50);
    // 64 / 2.2 is about 29.09 and has no exact binary form, hence the tiny tolerance.
    EXPECT_NEAR(next->frame().origin.y, 64 / 2.2, 1e-9);
    EXPECT_EQ(next->frame().size.width, 38);
    EXPECT_NEAR(next->frame().size.height, 64 / 2.2, 1e-9);
    EXPECT_EQ(next->titleForState(UIControlStateNormal), std::optional<std::string>("完成"));

    // Laid out twice: the back button still runs its block once per tap.
    bar->backBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    next->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(nexts, 1);
}

TEST_P(NavigationBarTest, NextWithoutBlockDoesNothing)
{
    auto bar = RZChooseModelNavBar::create();
    bar->setCouldNext(true);
    // No rightBlock has been set; getting past this tap is the whole check.
    bar->nextBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    SUCCEED();
}

TEST_P(NavigationBarTest, CustomNextButtonSitsAtTheRightEndBeforeTheDoneButtonExists)
{
    auto bar = RZChooseModelNavBar::create();
    // Counted beforehand so that the test sees exactly one added view, whatever the bar starts
    // with.
    const size_t before = bar->subviews().size();
    bar->changeCustomNextBtnTitle("下一步", UIImage::imageNamed("down arrow"), nullptr);
    auto custom = bar->customNextBtn();
    EXPECT_EQ(custom->frame(), CGRectMake(W() - 49, 0, 49, 64));
    EXPECT_FALSE(custom->isHidden());
    EXPECT_EQ(bar->subviews().size(), before + 1); // no "完成" button made
    // The arrow ends flush right, 34 + 15 = 49, and is centred vertically, (64 - 9) / 2 = 27.5.
    EXPECT_EQ(custom->imageRectForContentRect(CGRectMake(0, 0, 49, 64)), CGRectMake(34, 27.5, 15, 9));
}

TEST_P(NavigationBarTest, BackButtonTitleMovesLeftWhenItsPictureFillsIt)
{
    auto bar = RZChooseModelNavBar::create();
    auto back = bar->backBtn();
    EXPECT_EQ(back->titleForState(UIControlStateNormal), std::optional<std::string>("返回"));
    // Title and arrow share the centre line y = 42: 35 + 7 and 32.5 + 9.5. The arrow ends at 24,
    // three points before the title. Once the picture fills the button, the title moves to 13,
    // where the arrow used to start.
    EXPECT_EQ(back->titleRectForContentRect(CGRectMake(0, 0, 64, 64)), CGRectMake(27, 35, 80, 14));
    EXPECT_EQ(back->imageRectForContentRect(CGRectMake(0, 0, 64, 64)), CGRectMake(13, 32.5, 11, 19));
    bar->changeBackBtnTitle("关闭", UIImage::imageNamed("back_btn"), nullptr);
    EXPECT_TRUE(back->normalBtn());
    EXPECT_EQ(back->titleRectForContentRect(CGRectMake(0, 0, 64, 64)), CGRectMake(13, 35, 80, 14));
    EXPECT_EQ(back->imageRectForContentRect(CGRectMake(0, 0, 64, 64)), CGRectMake(0, 0, 64, 64));
    EXPECT_EQ(back->titleForState(UIControlStateNormal), std::optional<std::string>("关闭"));

    // Selecting it programmatically shows nothing.
    back->setSelected(true);
    EXPECT_FALSE(back->isSelected());
}

TEST_P(NavigationBarTest, SwitchSelectsOneSegmentAndReportsItsTag)
{
    auto bar = RZChooseModelNavBar::create();
    std::vector<long> tags;
    // Set before the switch is created, so a report made while setting up would land in tags and
    // break the final comparison.
    bar->switchBlock = [&](long tag) { tags.push_back(tag); };
    bar->setCouldSwitch(true);
    auto sw = bar->switchView();
    EXPECT_EQ(sw->frame().size, CGSizeMake(112, 27));
    EXPECT_EQ(sw->center(), CGPointMake(W() / 2, 42));
    ASSERT_EQ(sw->subviews().size(), 2u);
    auto templ = std::dynamic_pointer_cast<UIButton>(sw->subviews()[0]);
    auto single = std::dynamic_pointer_cast<UIButton>(sw->subviews()[1]);
    // The cast gives null for a subview that is not a button, so this stops the test before either
    // is used.
    ASSERT_TRUE(templ && single);
    EXPECT_EQ(templ->titleForState(UIControlStateNormal), std::optional<std::string>("模版"));
    EXPECT_EQ(single->titleForState(UIControlStateNormal), std::optional<std::string>("单页"));
    // The first segment is selected from the start, without a tap.
    EXPECT_EQ(bar->selectedBtn(), templ);
    single->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(bar->selectedBtn(), single);
    EXPECT_TRUE(single->isSelected());
    EXPECT_FALSE(templ->isSelected());
    // One entry only: the initial selection was not reported, and the tap was reported once.
    EXPECT_EQ(tags, std::vector<long> { 1 });
}

// Runs every TEST_P above once for each width.
INSTANTIATE_TEST_SUITE_P(ScreenWidths, NavigationBarTest, ::testing::Values(320.0, 375.0));

} // namespace
