// The first launch's onboarding on the headless host with real swipes: five pages with their titles
// and pictures, the title's slide-in when a page comes to rest (the others reset), the nearest dot
// while dragging, the short screen's pictures, "立即开始", and the next launch straight to the tab bar.
#include "LoginFixture.h"

#include <HotWork/View/RZNewfeatureView.h>
#include <Newfeature/RZNewfeatureController.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIPageControl.h>

namespace {

// Launches the app into its first run, moves between the pages with pans and reads the outcome
// from the controller's pages: the slid-in flags, the titles' centres and alphas, the current dot.
// A case sets its screen size, if it needs one, before it calls onboarding(), which launches and
// hands over the controller. The swipes are fractions of the current screen and advance the clock
// by a second, so a page has come to rest when they return; cases that look at something on its
// way drive the touch or the animation themselves.
class OnboardingTest : public LoginFixture {
protected:
    void TearDown() override
    {
        // The screen's size is process-wide: without this the 320 by 480 of the short screen would
        // reach the tests after it.
        UIScreen::resetToDefault();
        LoginFixture::TearDown();
    }
    std::shared_ptr<RZNewfeatureController> onboarding()
    {
        launch();
        // Null when another screen is in front, so callers assert the result before using it.
        auto screen = std::dynamic_pointer_cast<RZNewfeatureController>(front());
        EXPECT_TRUE(screen) << "in front: " << frontName();
        return screen;
    }
    // A swipe of a page to the left (on to the next page), released and left to rest.
    void swipeLeft()
    {
        const CGRect s = UIScreen::mainScreen()->bounds();
        // From 0.8 to 0.2 of the width is 0.6 of a page, past the half at which the next page is
        // the nearest.
        host->pan(CGPointMake(s.size.width * 0.8, s.size.height / 2), CGPointMake(s.size.width * 0.2, s.size.height / 2), 0.3, 10);
        advance(1);
    }
    void swipeRight()
    {
        const CGRect s = UIScreen::mainScreen()->bounds();
        host->pan(CGPointMake(s.size.width * 0.2, s.size.height / 2), CGPointMake(s.size.width * 0.8, s.size.height / 2), 0.3, 10);
        advance(1);
    }
    // One flag per page, in page order. Comparing the whole list catches a page that was not reset
    // as well as one that did not slide in.
    static std::vector<bool> slidIn(const RZNewfeatureController& screen)
    {
        std::vector<bool> out;
        for (const auto& p : screen.pages)
            out.push_back(p->animationed());
        return out;
    }
};

} // namespace

TEST_F(OnboardingTest, FivePagesWithTheirTitlesAndPictures)
{
    auto screen = onboarding();
    ASSERT_TRUE(screen);
    // An ASSERT, since the loop below indexes five pages.
    ASSERT_EQ(screen->pages.size(), 5u);
    const std::vector<std::string> titles = { "页面可以增加、删除文字", "每页都可以设置动画", "编辑页UI进一步简化", "可以多次批量增加页面", " Folio2.4版啦！" };
    const double width = UIScreen::mainScreen()->bounds().size.width;
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const auto& page = screen->pages[i];
        EXPECT_EQ(page->titleLabel->text().value_or(""), titles[i]) << "the fifth keeps its leading blank";
        // Index 0 gives "01-L.jpg" and index 4 "05-L.jpg".
        EXPECT_EQ(page->imageName(), "0" + std::to_string(i + 1) + "-L.jpg");
        EXPECT_TRUE(page->imageView->image()) << "a bundle picture";
        // The pages lie side by side: at a width of 375 the third begins at 750.
        EXPECT_DOUBLE_EQ(page->frame().origin.x, i * width);
    }
    EXPECT_EQ(screen->pagecontrol->numberOfPages(), 5);
    EXPECT_NEAR(screen->pagecontrol->center().y, 15, 1e-9) << "the dots sit on y = 15";
    // As a subview of the last page the button scrolls with it and is not seen on the others.
    EXPECT_EQ(screen->startButton->superview(), screen->pages.back());
    EXPECT_EQ(screen->startButton->titleLabel()->text().value_or(""), "立即开始");
    EXPECT_TRUE(app->frontViewController()->prefersStatusBarHidden());
    // The picture reaches the bottom of the screen.
    const auto& picture = screen->pages[0]->imageView;
    EXPECT_NEAR(CGRectGetMaxY(picture->frame()), UIScreen::mainScreen()->bounds().size.height, 1e-9);
    // The top edge is 204 on a width of 320 and scales with the width: 375 gives 239.0625.
    EXPECT_NEAR(picture->frame().origin.y, width / 320 * 204, 1e-9);
}

TEST_F(OnboardingTest, ATitleSlidesInWhenItsPageComesToRest)
{
    auto screen = onboarding();
    ASSERT_TRUE(screen);
    const double centre = UIScreen::mainScreen()->bounds().size.width / 2;
    advance(0.5);
    EXPECT_EQ(slidIn(*screen), (std::vector<bool> { true, false, false, false, false })) << "the first page on appearing";
    EXPECT_NEAR(screen->pages[0]->titleLabel->center().x, centre, 1e-9);
    EXPECT_NEAR(screen->pages[0]->titleLabel->alpha(), 1, 1e-9);
    EXPECT_NEAR(screen->pages[1]->titleLabel->center().x, 0, 1e-9) << "the others wait at the left edge";
    EXPECT_NEAR(screen->pages[1]->titleLabel->alpha(), 0, 1e-9);

    swipeLeft();
    swipeLeft();
    EXPECT_EQ(screen->currentPage(), 2);
    EXPECT_EQ(screen->pagecontrol->currentPage(), 2);
    // Two swipes passed the second page, whose flag must be down again as well as the first one's.
    EXPECT_EQ(slidIn(*screen), (std::vector<bool> { false, false, true, false, false }));
    EXPECT_NEAR(screen->pages[0]->titleLabel->alpha(), 0, 1e-9) << "page 1 reset";
    EXPECT_NEAR(screen->pages[2]->titleLabel->center().x, centre, 1e-9);

    // Mid-way through the slide-in the title is on its way from the left edge.
    swipeRight();
    // The swipe back advanced a whole second and left page 3 reset, so its own slide-in can no
    // longer be caught. Lowering and raising the flag by hand starts one that can be looked at
    // after 0.15 s.
    screen->pages[2]->setAnimationed(false);
    screen->pages[2]->setAnimationed(true);
    advance(0.15);
    // The presentation layer holds the position while the animation runs; the title's own centre
    // may already be the final one.
    const double x = screen->pages[2]->titleLabel->layer()->presentationLayer()->position().x;
    EXPECT_GT(x, 0);
    EXPECT_LT(x, centre);
    advance(0.5);
    swipeRight();
    EXPECT_EQ(screen->currentPage(), 0);
    // Page 3, whose flag was raised by hand above, is expected to be reset along with the rest.
    EXPECT_EQ(slidIn(*screen), (std::vector<bool> { true, false, false, false, false })) << "back on page 1 its title slides in again";
}

TEST_F(OnboardingTest, DraggingHalfAPageShowsTheNearestDot)
{
    auto screen = onboarding();
    ASSERT_TRUE(screen);
    const CGRect s = UIScreen::mainScreen()->bounds();
    const double y = s.size.height / 2;
    // A finger held down instead of a finished pan, because the dot is read in the middle of the
    // drag.
    const int finger = host->touchDown(CGPointMake(s.size.width * 0.9, y));
    // Ten steps of 0.03 take the finger from 0.9 to 0.6 of the width, with a frame of 1/60 s after
    // each.
    for (int i = 1; i <= 10; ++i) {
        host->touchMove(finger, CGPointMake(s.size.width * (0.9 - 0.03 * i), y));
        advance(1.0 / 60);
    }
    // 0.3 of a page: the dot stays.
    EXPECT_EQ(screen->pagecontrol->currentPage(), 0);
    // Ten more steps, down to 0.3 of the width, carry the drag past half a page.
    for (int i = 1; i <= 10; ++i) {
        host->touchMove(finger, CGPointMake(s.size.width * (0.6 - 0.03 * i), y));
        advance(1.0 / 60);
    }
    // 0.6 of a page: the next page is the nearest.
    EXPECT_EQ(screen->pagecontrol->currentPage(), 1);
    host->touchUp(finger);
    advance(1);
}

TEST_F(OnboardingTest, AShortScreenHasPicturesOfItsOwnDrawnHigher)
{
    // Has to precede the launch, so that the pages are built for this size.
    UIScreen::configure(CGSizeMake(320, 480), 2);
    auto screen = onboarding();
    ASSERT_TRUE(screen);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(screen->pages[i]->imageName(), "0" + std::to_string(i + 1) + "-S.jpg");
    EXPECT_TRUE(screen->pages[0]->imageView->image());
    // At a width of 320 the scale is 1: 204 less 32 puts the top at 172, and the picture fills the
    // remaining 308 points down to 480.
    EXPECT_NEAR(screen->pages[0]->imageView->frame().origin.y, 204 - 32, 1e-9);
    EXPECT_NEAR(CGRectGetMaxY(screen->pages[0]->imageView->frame()), 480, 1e-9);
}

TEST_F(OnboardingTest, StartOpensTheTabBarAndTheNextLaunchGoesStraightThere)
{
    auto screen = onboarding();
    ASSERT_TRUE(screen);
    // From page 0 to page 4, the one that carries the button.
    for (int i = 0; i < 4; ++i)
        swipeLeft();
    EXPECT_EQ(screen->currentPage(), 4);
    ASSERT_TRUE(host->tap(screen->startButton));
    advance(1);
    ASSERT_TRUE(tabBar());
    auto nav = std::dynamic_pointer_cast<RZNavigationController>(root());
    ASSERT_TRUE(nav);
    // Three levels are checked: the navigation controller as root, the tab bar on top of it, the
    // home page in front.
    EXPECT_EQ(nav->selfTopController(), tabBar());
    EXPECT_EQ(frontName(), "RZHomePageController");
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->objectForKey("NewFeature"));

    // Launched again within the same test, so what the first run stored is still there.
    launch();
    EXPECT_FALSE(std::dynamic_pointer_cast<RZNewfeatureController>(front()));
    EXPECT_TRUE(tabBar()) << "the next launch comes up on the tab bar";
}
