/*
 * Checks the HUD view and the shared ProgressHUD built around it. Each test gets a host view of
 * 320 by 568, and ProgressHUD asks a provider function for its container, which the fixture points
 * to that host. Hiding has two stages, since a HUD stops counting as shown at once but leaves its
 * superview after the fade. Fades and delays follow the fixture's clock, so tests step to just
 * before and just after the expected moment.
 */
#include "support/FolioTest.h"

#include <HUD/HUDView.h>
#include <HUD/ProgressHUD.h>

namespace {

class HUDTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        host = UIView::create({ { 0, 0 }, { 320, 568 } });
        // The function captures the fixture and reads host on each call.
        ProgressHUD::setContainerProvider([this] { return host; });
    }
    void TearDown() override
    {
        // The provider outlives the test and captures this fixture, so it must be cleared before
        // the fixture goes away.
        ProgressHUD::setContainerProvider(nullptr);
        host.reset();
        FolioTest::TearDown();
    }
    std::shared_ptr<UIView> host;
};

} // namespace

TEST_F(HUDTest, ShownHUDCoversItsViewAndLeavesAfterTheFade)
{
    auto hud = HUDView::showHUDAddedTo(host, true);
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->superview(), host);
    EXPECT_TRUE(CGRectEqualToRect(hud->frame(), host->bounds()));
    EXPECT_FALSE(hud->dimBackground);
    EXPECT_EQ(HUDView::HUDForView(host), hud);
    CGRect box = hud->boxFrame();
    // The centre of a 320 by 568 host is (160, 284); one point of tolerance allows for rounding.
    EXPECT_NEAR(box.origin.x + box.size.width / 2, 160, 1);
    EXPECT_NEAR(box.origin.y + box.size.height / 2, 284, 1);

    // With true the HUD fades out: it is no longer showing from here on, though it is still in the
    // view tree.
    EXPECT_TRUE(HUDView::hideHUDForView(host, true));
    EXPECT_FALSE(hud->isShowing());
    EXPECT_EQ(HUDView::HUDForView(host), nullptr) << "a HUD on its way out is not found again";
    // The HUD that is fading doesn't count, so there is nothing left to hide.
    EXPECT_FALSE(HUDView::hideHUDForView(host, true));
    // 0.29 and then 0.31 lie on either side of a fade of 0.3 seconds.
    advance(0.29);
    EXPECT_EQ(hud->superview(), host) << "still fading";
    advance(0.02);
    EXPECT_EQ(hud->superview(), nullptr);
}

TEST_F(HUDTest, DelayedHideRunsOnTheClockAndTheTopmostGoesFirst)
{
    auto first = HUDView::showHUDAddedTo(host, false);
    auto second = HUDView::showHUDAddedTo(host, false);
    bool done = false;
    second->completionBlock = [&] { done = true; };
    // Without animation the HUD leaves its view as soon as the delay is over, and the completion
    // block has run by then.
    second->hide(false, 0.7);
    advance(0.69);
    EXPECT_TRUE(second->isShowing());
    advance(0.01);
    EXPECT_FALSE(second->isShowing());
    EXPECT_TRUE(done);
    EXPECT_EQ(second->superview(), nullptr);
    // The HUD added first is found again once the one above it is gone.
    EXPECT_EQ(HUDView::HUDForView(host), first);

    // Shown again before its delayed hide: the later show wins.
    first->hide(false, 1.0);
    first->show(false);
    // Goes well past the 1.0 second of the earlier hide, which must no longer have any effect.
    advance(2);
    EXPECT_TRUE(first->isShowing());
    // Returns how many HUDs were hidden, here just the first.
    EXPECT_EQ(HUDView::hideAllHUDsForView(host, false), 1u);
    EXPECT_TRUE(host->subviews().empty());
}

TEST_F(HUDTest, TextBoxGrowsWithTheLabel)
{
    auto hud = HUDView::showHUDAddedTo(host, false);
    hud->setMode(HUDMode::Text);
    hud->setLabelText("好");
    CGRect small = hud->boxFrame();
    hud->setLabelText("这是一条比较长的提示文字");
    CGRect wide = hud->boxFrame();
    EXPECT_GT(wide.size.width, small.size.width);
    // The box grows with its text but stays within the host's width.
    EXPECT_LE(wide.size.width, 320);
}

TEST_F(HUDTest, ProgressHUDFollowsTheWork)
{
    EXPECT_FALSE(ProgressHUD::isVisible());
    ProgressHUD::showProgress(0.25f, "图片上传中...");
    ASSERT_TRUE(ProgressHUD::isVisible());
    EXPECT_EQ(ProgressHUD::mode(), HUDMode::Determinate);
    EXPECT_FLOAT_EQ(ProgressHUD::progress(), 0.25f);
    // Kept so the next call can be checked for reusing the same view instead of stacking a second
    // one.
    auto view = ProgressHUD::view();
    ProgressHUD::showProgress(0.75f, "图片上传中...");
    EXPECT_EQ(ProgressHUD::view(), view) << "updated in place";
    EXPECT_FLOAT_EQ(ProgressHUD::progress(), 0.75f);
    ProgressHUD::showWithStatus("更新中");
    EXPECT_EQ(ProgressHUD::mode(), HUDMode::Indeterminate);
    EXPECT_EQ(ProgressHUD::status().value_or(""), "更新中");
    ProgressHUD::dismiss();
    EXPECT_FALSE(ProgressHUD::isVisible());
    // dismiss() fades too, so the view is still in the host until this time has passed.
    advance(0.3);
    EXPECT_TRUE(host->subviews().empty());

    ProgressHUD::showErrorWithStatus("上传失败");
    EXPECT_EQ(ProgressHUD::mode(), HUDMode::CustomView);
    EXPECT_EQ(ProgressHUD::view()->glyph(), HUDGlyph::Error);
    // An error message dismisses itself: it is still visible at 1.49 seconds and gone at 1.5, with
    // no call to dismiss().
    advance(1.49);
    EXPECT_TRUE(ProgressHUD::isVisible());
    advance(0.01);
    EXPECT_FALSE(ProgressHUD::isVisible());
}

TEST_F(HUDTest, ProgressHUDWithoutContainerShowsNothing)
{
    ProgressHUD::setContainerProvider(nullptr);
    ProgressHUD::showWithStatus("x");
    EXPECT_FALSE(ProgressHUD::isVisible());
    // Nothing is shown at this point, so the call has to cope with having no HUD to dismiss.
    ProgressHUD::dismiss();
}
