// Every screen a person can reach through the tab bar can also be left through a control they see:
// each is opened the way the tab bar opens it, then left with a tap on that control.
#include "AppFixture.h"

#include <Edit/MutableImagePicker/PicaAssetsPickerController.h>
#include <Foundation/NSData.h>
#include <Main/Other/RZQuickCreate.h>
#include <Preview/RZPreviewController.h>
#include <Share/Controller/RZShareMessageEditController.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UINavigationBar.h>

namespace {

class WayOutTest : public AppFixture {
protected:
    // Taps the visible control showing `text`; false when none is on screen.
    bool tapControl(const std::string& text)
    {
        auto view = host->findByText(text);
        if (!view)
            view = host->findByAccessibilityLabel(text);
        if (!view || !view->window())
            return false;
        for (auto v = view; v; v = v->superview())
            if (v->isHidden() || v->alpha() < 0.01)
                return false;
        host->tap(view);
        advance(1);
        return true;
    }
    // The front screen's name: a placeholder's, or the real screen's class.
    std::string screenName() const
    {
        if (std::dynamic_pointer_cast<RZShareMessageEditController>(front()))
            return "RZShareMessageEditController";
        if (std::dynamic_pointer_cast<RZPreviewController>(front()))
            return "RZPreviewController";
        return frontName();
    }
    std::string photo()
    {
        auto path = Sandbox::cachesDirectory() + "/picked.jpg";
        EXPECT_TRUE(NSData::writeToFile(std::string("\xff\xd8 picked"), path));
        return path;
    }
};

// The navigation bar's back button, as it reads under a screen without a short title.
const std::string kBack = "\u2039 返回";

struct Step {
    std::string tap;       // the control's text
    std::string thenFront; // the screen in front afterwards
};

struct Case {
    const char* name;
    bool signedIn;
    std::function<void(RZTabBarController&)> open;
    std::string opened;
    std::vector<Step> out;
};

} // namespace

TEST_F(WayOutTest, EveryPlaceholderOpenedByTheTabBarIsLeftWithATapOnItsControl)
{
    const std::vector<Case> cases = {
        { "sign-in from the Profile tab", false, [](RZTabBarController& t) { t.tabButtonTapped(1); },
            "RZLoginController", { { "关闭", "RZHomePageController" } } },
        { "sign-in from the create button", false, [](RZTabBarController& t) { t.createButtonTapped(); },
            "RZLoginController", { { "关闭", "RZHomePageController" } } },
        { "someone's profile from a link", true, [](RZTabBarController& t) { t.followProfileLink(7); },
            "RZProfileController", { { "返回", "RZHomePageController" } } },
        { "messages", true, [](RZTabBarController&) { RZChangeVCsTool::gotoMessageVc(); },
            "RZMessageController", { { "\u2039 我的", "RZProfileController" } } },
        { "the preview and its share page", true,
            [this](RZTabBarController& t) {
                t.createButtonTapped();
                advance(1);
                t.PicaAssetsPickerController(t.presentedPicker(), { photo() }, std::nullopt, 1, Json::object());
                settle([&] { return !t.quickCreate()->isRunning(); }, 10);
            },
            "RZShareMessageEditController", { { "返回", "RZPreviewController" }, { "关闭", "RZHomePageController" } } },
    };
    // The signed-out cases come first; one sign-in serves the others.
    bool signedIn = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.signedIn || !signedIn);
        if (c.signedIn && !signedIn) {
            signIn();
            signedIn = true;
        }
        launchToTabBar();
        auto tab = tabBar();
        ASSERT_TRUE(tab);
        c.open(*tab);
        advance(1);
        ASSERT_EQ(screenName(), c.opened);
        for (const auto& step : c.out) {
            ASSERT_TRUE(tapControl(step.tap)) << "no visible " << step.tap << " on " << screenName();
            EXPECT_EQ(screenName(), step.thenFront) << "after " << step.tap;
        }
        EXPECT_FALSE(tab->presentedViewController());
        EXPECT_EQ(tab->navigationController()->viewControllers().size(), 1u);
    }
}

TEST_F(WayOutTest, ThePhotoPickerIsLeftWithItsCloseButton)
{
    signIn();
    launchToTabBar();
    auto tab = tabBar();
    ASSERT_TRUE(tab);
    tab->createButtonTapped();
    advance(1);
    auto picker = std::dynamic_pointer_cast<PicaAssetsPickerController>(tab->presentedPicker());
    ASSERT_TRUE(picker);
    EXPECT_EQ(front(), picker);
    ASSERT_TRUE(host->tap(picker->btnClose()));
    advance(1);
    EXPECT_FALSE(tab->presentedViewController());
    EXPECT_EQ(frontName(), "RZHomePageController");
}

TEST_F(WayOutTest, TheOnboardingsStartButtonOpensTheTabBar)
{
    launch();
    auto onboarding = std::dynamic_pointer_cast<RZNewfeatureController>(front());
    ASSERT_TRUE(onboarding);
    // The button is on the fifth page.
    onboarding->scrollView->setContentOffset(CGPointMake(4 * onboarding->scrollView->frame().size.width, 0));
    ASSERT_TRUE(tapControl("立即开始"));
    ASSERT_TRUE(tabBar());
    EXPECT_EQ(frontName(), "RZHomePageController");
    EXPECT_FALSE(host->findByText("立即开始")) << "the onboarding is gone for good";
}
