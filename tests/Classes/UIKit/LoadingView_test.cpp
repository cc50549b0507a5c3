// The loading badge: where it sits on 568- and 480-point screens, what it shows, and its fade out.
#include "support/FolioTest.h"

#include <Main/View/RZLoadingView.h>
#include <UIKit/UIActivityIndicatorView.h>
#include <UIKit/UIColor.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>

namespace {

// Attaches a loading badge to a plain list view, then reads back its position, its contents and
// its removal after hiding. The screen size is shared state, so a test that depends on it
// configures it before creating the badge, and teardown restores the default for the next test.
class LoadingViewTest : public FolioTest {
protected:
    void TearDown() override
    {
        UIScreen::resetToDefault();
        FolioTest::TearDown();
    }
};

TEST_F(LoadingViewTest, BadgeSitsBelowTheMiddleOfTheScreen)
{
    struct Case {
        double height, top;
    };
    // The top is 349 on a 568-point screen and shrinks in proportion to the height: 480 / 568 *
    // 349 is about 294.93.
    for (const auto& c : { Case { 568, 349 }, Case { 480, 480.0 / 568 * 349 } }) {
        UIScreen::configure(CGSizeMake(320, c.height), 2);
        auto list = UIView::create(CGRectMake(0, 0, 300, c.height));
        auto badge = RZLoadingView::showFormView(list);
        EXPECT_EQ(badge->superview(), list);
        EXPECT_DOUBLE_EQ(badge->frame().origin.y, c.top);
        EXPECT_EQ(badge->frame().size, CGSizeMake(55, 41));
        // The list is 300 wide on a 320-point screen, so 150 shows the badge centred in its list;
        // centring on the screen would give 160.
        EXPECT_DOUBLE_EQ(badge->center().x, 150);
    }
    EXPECT_NEAR(480.0 / 568 * 349, 294.93, 0.01);
}

TEST_F(LoadingViewTest, BadgeShowsASpinningGreyIndicatorAndItsText)
{
    UIScreen::configure(CGSizeMake(320, 568), 2);
    auto list = UIView::create(CGRectMake(0, 0, 320, 568));
    auto badge = RZLoadingView::showFormView(list);
    EXPECT_EQ(badge->ac->activityIndicatorViewStyle(), UIActivityIndicatorViewStyleGray);
    EXPECT_TRUE(badge->ac->isAnimating());
    EXPECT_EQ(badge->ac->frame().size, CGSizeMake(20, 20));
    EXPECT_EQ(badge->ac->frame().origin.y, 0);
    // Half of the badge's width of 55.
    EXPECT_DOUBLE_EQ(badge->ac->center().x, 27.5);
    EXPECT_EQ(badge->textlabel->text(), std::optional<std::string>("加载中..."));
    // The label ends at 26 + 15 = 41, exactly the badge's height.
    EXPECT_EQ(badge->textlabel->frame(), CGRectMake(8, 26, 55, 15));
    EXPECT_TRUE(badge->textlabel->textColor()->isEqual(UIColor::colorWithRed(142 / 255.0, 145 / 255.0, 147 / 255.0, 1)));
}

TEST_F(LoadingViewTest, HideFadesAndLeavesTwiceWithoutHarm)
{
    auto list = UIView::create(CGRectMake(0, 0, 320, 568));
    auto badge = RZLoadingView::showFormView(list);
    badge->hide();
    // The second call arrives while the first fade is still running and must neither restart it
    // nor remove the badge early.
    badge->hide();
    EXPECT_EQ(badge->superview(), list); // still fading
    // Just over a tenth of a second is enough for the fade to end, after which the badge has taken
    // itself out of the list.
    advance(0.11);
    EXPECT_FALSE(badge->superview());
    EXPECT_EQ(badge->alpha(), 0);
    EXPECT_TRUE(list->subviews().empty());
}

} // namespace
