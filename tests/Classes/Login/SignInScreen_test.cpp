// The sign-in screen itself: presented by the Profile tab, its slideshow (a new photograph every
// 6.0 s, never the same twice in a row, the cross-fade checked on the rendered picture), where its
// buttons sit with and without WeChat, its help page and its close button.
#include "LoginFixture.h"

#include <CoreGraphics/CGImage.h>
#include <Main/Category/UIImage+Category.h>
#include <Preview/RZHotWorkPreViewController.h>
#include <UIKit/UIImageView.h>

#include <array>
#include <cmath>

namespace {

class SignInScreenTest : public LoginFixture {
protected:
    // S scales widths and V scales heights from a 320 by 568 design. On a 375 by 667 screen S is
    // 1.171875 and V about 1.1743, so a design width of 244 becomes about 285.9 points.
    static double S() { return UIScreen::mainScreen()->bounds().size.width / 320.0; }
    static double V() { return UIScreen::mainScreen()->bounds().size.height / 568.0; }
};

// The screen's centre in pixels: scaling a layer about its centre leaves it where it is, and no
// control covers it.
std::array<int, 3> centrePixel(CGImageRef picture)
{
    // Integer division picks one whole pixel, so two pictures of the same size are sampled at the
    // same spot and can be compared channel by channel.
    const auto p = picture->pixelAt(CGImageGetWidth(picture) / 2, CGImageGetHeight(picture) / 2);
    return { int(redOf(p)), int(greenOf(p)), int(blueOf(p)) };
}

} // namespace

TEST_F(SignInScreenTest, TheProfileTabPresentsItAndANewPhotographComesEverySixSeconds)
{
    auto login = openSignIn();
    ASSERT_TRUE(login);
    EXPECT_TRUE(login->navigationController()->isNavigationBarHidden());
    EXPECT_TRUE(app->applicationStatusBarHidden());
    EXPECT_TRUE(login->haveBackImageAnimation);
    EXPECT_FALSE(login->isLogined) << "the first appearance has begun its fade-in";
    // A page is listed here from its begin to its end, so finding the name shows that the begin
    // was reported and no end has followed yet.
    auto pages = UMAnalytics::openPages();
    EXPECT_NE(std::find(pages.begin(), pages.end(), "登陆"), pages.end());

    // Seven indexes are gathered, the one shown at the start and one after each of six 6.0 s
    // steps. A step that brought no new photograph leaves two equal neighbours.
    std::vector<int> shown { login->imageIndex };
    for (int step = 0; step < 6; ++step) {
        advance(6.0);
        shown.push_back(login->imageIndex);
    }
    for (size_t i = 1; i < shown.size(); ++i) {
        EXPECT_NE(shown[i], shown[i - 1]) << "step " << i;
        EXPECT_GE(shown[i], 1);
        EXPECT_LE(shown[i], 4);
    }
    // Each photograph is a bundle picture.
    for (int n = 1; n <= 4; ++n)
        EXPECT_TRUE(UIImageCategory::imageWithName(RZLoginController::photographName(n))) << n;
    // The index is padded to three digits, so 3 gives "003".
    EXPECT_EQ(RZLoginController::photographName(3), "login_003-568.jpg");
}

TEST_F(SignInScreenTest, EvenADrawThatRepeatsItselfNeverShowsAPhotographTwiceInARow)
{
    // The draw is replaced before the screen opens. With 2 coming back each time, a screen that
    // simply took the drawn number would stay on photograph 2; the change has to come from how the
    // controller treats a repeat.
    RZLoginController::photographDraw() = [] { return 2; };
    auto login = openSignIn();
    ASSERT_TRUE(login);
    int last = login->imageIndex;
    for (int step = 0; step < 4; ++step) {
        advance(6.0);
        EXPECT_NE(login->imageIndex, last);
        last = login->imageIndex;
    }
}

TEST_F(SignInScreenTest, HalfWayThroughTheCrossFadeBothPhotographsShow)
{
    auto login = openSignIn();
    ASSERT_TRUE(login);
    // The first cycle: photograph 1 fades out while photograph 3 fades in, over 6.0 s.
    const auto start = centrePixel(host->renderScreen());
    // The presentation layer holds the value in mid-animation. The model layer already has the
    // final value and would never read about 0.5.
    auto opacity = [](const std::shared_ptr<UIImageView>& v) { return double(v->layer()->presentationLayer()->opacity()); };
    double waited = 0;
    // The 6 s limit ends the loop if the fade never runs, and the checks below then fail instead
    // of the test hanging. A 0.05 s step moves a 6 s fade by under 0.01 on average, well inside
    // the 0.05 tolerance.
    while (opacity(login->backImageView2()) < 0.5 && waited < 6) {
        advance(0.05);
        waited += 0.05;
    }
    const double in = opacity(login->backImageView2()), out = opacity(login->backImageView1());
    EXPECT_NEAR(in, 0.5, 0.05) << "half-way";
    EXPECT_NEAR(out, 0.5, 0.05) << "the other layer half gone";
    EXPECT_NEAR(login->backImageView2()->layer()->presentationLayer()->transform().m11, 1.3, 0.03) << "zooming from 1.4 to 1.2";
    // At 0.5 and 0.5 the blend is half of the end colour plus a quarter of the start colour, the
    // last quarter being black. A channel going from 200 to 100 should read 0.5 * 100 + 0.5 * 0.5
    // * 200 = 100.
    const auto half = centrePixel(host->renderScreen());
    // Stops 0.05 s short of the cycle's end, before the next fade can start and mix in a third
    // photograph. After a wait of 3.0 s this advances 2.95 s.
    advance(6.0 - waited - 0.05);
    const auto end = centrePixel(host->renderScreen());
    // Without a clear difference between the two samples, the blend check below would pass for
    // almost any opacity.
    EXPECT_GT(std::abs(start[0] - end[0]) + std::abs(start[1] - end[1]) + std::abs(start[2] - end[2]), 60) << "two different photographs";
    // The incoming layer over the outgoing one over the black screen.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(half[c], in * end[c] + (1 - in) * out * start[c], 10) << "channel " << c;
}

TEST_F(SignInScreenTest, WithoutWeChatTheButtonsMoveUp)
{
    struct Case {
        bool weChat;
        double weiboY, accountGap, helpHeight;
    };
    const double s = S(), v = V();
    // On a 375 by 667 screen the Weibo button starts at about 541.9 with WeChat and 485.0 without
    // it. The difference is s * 40 + 10, about 56.9 points.
    for (const Case& c : { Case { true, v * 413 + s * 40 + 10, 10, s * 25 }, Case { false, v * 413, 15, s * 20 } }) {
        SCOPED_TRACE(c.weChat ? "WeChat installed" : "no WeChat");
        // Each pass launches afresh and sets the URL scheme before the screen opens, since the
        // layout under test depends on that scheme.
        launchToTabBar();
        if (c.weChat)
            app->registerURLScheme("weixin");
        else
            app->unregisterURLScheme("weixin");
        auto login = openSignIn();
        ASSERT_TRUE(login);
        EXPECT_EQ(login->loginBtn->isHidden(), !c.weChat);
        EXPECT_NEAR(login->weiBoLoginBtn->frame().origin.y, c.weiboY, 0.01);
        EXPECT_NEAR(login->weiBoLoginBtn->frame().size.width, s * 244, 0.01);
        EXPECT_NEAR(login->weiBoLoginBtn->center().x, UIScreen::mainScreen()->bounds().size.width / 2, 0.01);
        EXPECT_NEAR(login->orchidLoginBtn->frame().origin.y, CGRectGetMaxY(login->weiBoLoginBtn->frame()) + c.accountGap, 0.01);
        EXPECT_NEAR(login->promBtn->frame().size.height, c.helpHeight, 0.01);
        EXPECT_NEAR(login->promBtn->frame().origin.y, login->orchidLoginBtn->frame().origin.y - 1, 0.01);
        // The help button's left edge lies s * 60 inside the right edge of the Weibo button, about
        // 70.3 points on a 375 wide screen.
        EXPECT_NEAR(CGRectGetMaxX(login->weiBoLoginBtn->frame()) - s * 60, login->promBtn->frame().origin.x, 0.01);
        // The screen is closed and given a second to go, so the next pass does not start with this
        // one still presented.
        login->cancel();
        advance(1);
    }
}

TEST_F(SignInScreenTest, TheFirstAppearanceFadesInOnceAndTheSlideshowStopsWhileCovered)
{
    auto login = openSignIn();
    ASSERT_TRUE(login);
    EXPECT_LT(login->titleView->layer()->presentationLayer()->opacity(), 0.5) << "fading in";
    advance(2.5);
    EXPECT_NEAR(login->descriptionView->alpha(), 1, 1e-9);
    auto account = openAccount(login);
    ASSERT_TRUE(account);
    EXPECT_FALSE(login->haveBackImageAnimation);
    // The first 13 s let a cycle that was already running finish before the index is noted. The
    // second 13 s would hold two more 6 s cycles if the slideshow still ran.
    advance(13);
    const int covered = login->imageIndex;
    advance(13);
    EXPECT_EQ(login->imageIndex, covered) << "no new photograph while covered";
    account->back();
    advance(1);
    EXPECT_TRUE(login->haveBackImageAnimation) << "shown again, the slideshow goes on";
    EXPECT_NEAR(login->titleView->layer()->presentationLayer()->opacity(), 1, 1e-9) << "no second fade-in";
    // With the second before it this makes 7 s since the return, more than one 6 s cycle and less
    // than two.
    advance(6);
    EXPECT_NE(login->imageIndex, covered);
}

TEST_F(SignInScreenTest, HelpOpensTheSignInHelpPageInTheViewer)
{
    auto login = openSignIn();
    ASSERT_TRUE(login);
    advance(2); // the buttons take touches once faded in
    ASSERT_TRUE(host->tap(login->promBtn));
    advance(1);
    auto help = std::dynamic_pointer_cast<RZHotWorkPreViewController>(front());
    ASSERT_TRUE(help);
    EXPECT_EQ(help->url().value_or(""), RZServiceConfig::helpHost() + "/qa/index.html#aboutlogin");
    EXPECT_EQ(help->navigationController(), login->navigationController()) << "on the sign-in stack";
}

TEST_F(SignInScreenTest, CloseLeavesWithoutSuccessAndSignsNobodyIn)
{
    auto login = openSignIn();
    ASSERT_TRUE(login);
    advance(2);
    ASSERT_TRUE(host->tap(login->cancelBtn));
    advance(1);
    EXPECT_FALSE(presented());
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(tabBar()->selectedIndex(), 0);
    // No stored record means nobody is signed in, which has to hold as well as the success count
    // staying at 0.
    EXPECT_EQ(RZUserInfoModel::takeUserToken(), nullptr);
    auto pages = UMAnalytics::openPages();
    EXPECT_EQ(std::find(pages.begin(), pages.end(), "登陆"), pages.end()) << "the page ended with the screen";
}
