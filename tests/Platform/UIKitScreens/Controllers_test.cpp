// Appearance order of navigation stacks, tabs and modal screens, driven on the clock.
#include "ScreensTest.h"

#include <UIKit/UIButton.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationBar.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UITabBar.h>
#include <UIKit/UITabBarController.h>
#include <UIKit/UITableView.h>
#include <UIKit/UIViewController.h>

namespace {

using Log = std::vector<std::string>;

// Writes "name.event" into a log that several screens share, so one vector shows how the callbacks
// of the leaving and the arriving screen interleave.
class Screen : public UIViewController {
public:
    static std::shared_ptr<Screen> create(std::string name, std::shared_ptr<Log> log) { return makeObject<Screen>(std::move(name), std::move(log)); }
    void viewDidLoad() override { note("load"); }
    void viewWillAppear(bool) override { note("willAppear"); }
    void viewDidAppear(bool) override { note("didAppear"); }
    void viewWillDisappear(bool) override { note("willDisappear"); }
    void viewDidDisappear(bool) override { note("didDisappear"); }
    std::string name;

protected:
    // The title is taken from the member, because the parameter n has already been moved from. It
    // is the text the navigation bar shows.
    Screen(std::string n, std::shared_ptr<Log> l) : name(std::move(n)), m_log(std::move(l)) { setTitle(name); }

private:
    void note(const std::string& what) { m_log->push_back(name + "." + what); }
    std::shared_ptr<Log> m_log;
};

class ControllersTest : public ScreensTest {
protected:
    std::shared_ptr<Log> log = std::make_shared<Log>();
    // Returns the events since the previous call and empties the log, so each expectation covers
    // one step. The vector is cleared in place because the screens hold a pointer to that same
    // object.
    Log take()
    {
        Log out = *log;
        log->clear();
        return out;
    }
};

TEST_F(ControllersTest, PushAndPopCallTheScreenUnderneathInPlatformOrder)
{
    auto a = Screen::create("A", log);
    auto nav = UINavigationController::initWithRootViewController(a);
    window->setRootViewController(nav);
    EXPECT_EQ(take(), (Log { "A.load", "A.willAppear", "A.didAppear" }));

    auto b = Screen::create("B", log);
    nav->pushViewController(b, true);
    // The push itself loads B and sends both "will" calls at once; the "did" calls wait for the
    // end of the slide. B is loaded before A hears that it is leaving.
    EXPECT_EQ(take(), (Log { "B.load", "A.willDisappear", "B.willAppear" }));
    EXPECT_TRUE(nav->isTransitioning());
    advance(0.2);
    EXPECT_TRUE(take().empty()) << "the slide is still running";
    // The two steps add up to 0.5 seconds, which is past the end of the slide.
    advance(0.3);
    EXPECT_EQ(take(), (Log { "A.didDisappear", "B.didAppear" }));
    EXPECT_EQ(b->navigationController(), nav);
    EXPECT_EQ(b->view()->frame().origin.x, 0);
    // Only the view is taken out. A stays in the stack, and the pop to the root further down
    // brings it back.
    EXPECT_EQ(a->view()->superview(), nullptr) << "the screen underneath leaves the view";

    // The bar shows the new title and a back button titled after the screen below.
    ASSERT_NE(nav->navigationBar()->backButton(), nullptr);
    EXPECT_EQ(nav->navigationBar()->titleLabel()->text(), std::optional<std::string>("B"));

    auto c = Screen::create("C", log);
    nav->pushViewController(c, false);
    // Without animation the same sequence runs to its end inside the call, so the clock is not
    // advanced.
    EXPECT_EQ(take(), (Log { "C.load", "B.willDisappear", "C.willAppear", "B.didDisappear", "C.didAppear" }));

    auto popped = nav->popToRootViewControllerAnimated(true);
    // The stack was A, B, C, so B and C are returned. B was covered by C and gets no appearance
    // calls.
    EXPECT_EQ(popped.size(), 2u);
    EXPECT_EQ(take(), (Log { "C.willDisappear", "A.willAppear" }));
    advance(0.5);
    EXPECT_EQ(take(), (Log { "C.didDisappear", "A.didAppear" }));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(c->parentViewController(), nullptr);
    EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr) << "the root stays";
}

TEST_F(ControllersTest, BackButtonTapPopsAndAPushDuringASlideFinishesItFirst)
{
    auto a = Screen::create("A", log);
    auto nav = UINavigationController::initWithRootViewController(a);
    window->setRootViewController(nav);
    auto b = Screen::create("B", log);
    auto c = Screen::create("C", log);
    nav->pushViewController(b, true);
    // The clock has not moved since the previous push, so B is still sliding in when C arrives.
    // B's view being loaded shows that B was not skipped.
    nav->pushViewController(c, true);
    advance(1);
    EXPECT_EQ(nav->topViewController(), c);
    EXPECT_TRUE(b->isViewLoaded());
    // Throws away the events of both pushes, so the next comparison sees the pop alone.
    take();

    host->tap(nav->navigationBar()->backButton());
    advance(1);
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_EQ(take(), (Log { "C.willDisappear", "B.willAppear", "C.didDisappear", "B.didAppear" }));
}

TEST_F(ControllersTest, ModalOverTabBarReachesTheSelectedTabAndCompletesOnTheClock)
{
    auto home = Screen::create("Home", log);
    auto me = Screen::create("Me", log);
    auto tabs = UITabBarController::create();
    tabs->setViewControllers({ UINavigationController::initWithRootViewController(home), UINavigationController::initWithRootViewController(me) });
    window->setRootViewController(tabs);
    // Me has no entry yet: a tab's screen is loaded when the tab is first selected.
    EXPECT_EQ(take(), (Log { "Home.load", "Home.willAppear", "Home.didAppear" }));

    // A tab switch by the bar.
    auto button = tabs->tabBar()->buttonAtIndex(1);
    ASSERT_NE(button, nullptr);
    host->drain();
    EXPECT_TRUE(host->tap(button)) << NSStringFromCGRect(button->frame()) << " " << NSStringFromCGRect(tabs->tabBar()->frame());
    EXPECT_EQ(tabs->selectedIndex(), 1);
    // Unlike in a push, Home hears willDisappear before Me is loaded. The switch has no slide, so
    // all five calls come without advancing the clock.
    EXPECT_EQ(take(), (Log { "Home.willDisappear", "Me.load", "Me.willAppear", "Home.didDisappear", "Me.didAppear" }));

    // Presenting from a screen inside a tab: the tab bar controller presents and the screen under it
    // hears it.
    auto sheet = Screen::create("Sheet", log);
    bool presented = false;
    auto sheetStack = UINavigationController::initWithRootViewController(sheet);
    // The request is made on me but carried out by the tab bar controller. What it presents is the
    // navigation stack, with sheet as its first child, and sheet finds its presenter through that
    // stack.
    me->presentViewController(sheetStack, true, [&] { presented = true; });
    EXPECT_EQ(take(), (Log { "Sheet.load", "Me.willDisappear", "Sheet.willAppear" }));
    EXPECT_EQ(tabs->presentedViewController()->childViewControllers().front(), sheet);
    EXPECT_EQ(sheet->presentingViewController(), tabs);
    // The presentation layer gives the position on the way, so it shows the slide while it runs.
    EXPECT_GT(sheetStack->view()->layer()->presentationLayer()->frame().origin.y, 0) << "it slides up from below";
    advance(0.1);
    EXPECT_FALSE(presented);
    advance(0.3);
    EXPECT_TRUE(presented);
    // Here the arriving screen reports didAppear first and the covered one follows, the reverse of
    // a navigation push.
    EXPECT_EQ(take(), (Log { "Sheet.didAppear", "Me.didDisappear" }));
    EXPECT_EQ(sheetStack->view()->layer()->presentationLayer()->frame().origin.y, 0);

    // Dismissed by the presented stack's own screen.
    bool dismissed = false;
    sheet->dismissViewControllerAnimated(true, [&] { dismissed = true; });
    // The link to the presented stack is cleared when the dismissal starts, before the clock
    // moves. The completion and the removal of the view are checked after the slide.
    EXPECT_EQ(tabs->presentedViewController(), nullptr);
    EXPECT_EQ(take(), (Log { "Sheet.willDisappear", "Me.willAppear" }));
    advance(0.4);
    EXPECT_TRUE(dismissed);
    // On the way back the leaving screen finishes first, then the one underneath.
    EXPECT_EQ(take(), (Log { "Sheet.didDisappear", "Me.didAppear" }));
    EXPECT_EQ(sheetStack->view()->superview(), nullptr);
}

TEST_F(ControllersTest, HiddenBottomBarAndTheAutomaticTopInsetUnderTheBar)
{
    auto root = Screen::create("Root", log);
    auto nav = UINavigationController::initWithRootViewController(root);
    auto tabs = UITabBarController::create();
    tabs->setViewControllers({ nav });
    window->setRootViewController(tabs);
    EXPECT_FALSE(tabs->tabBar()->isHidden());
    EXPECT_EQ(tabs->tabBar()->frame(), CGRectMake(0, 568 - 49, 320, 49));

    // Its root view is a table, a scroll view, so the navigation controller has something to apply
    // the automatic top inset to.
    class ListScreen : public UIViewController {
    public:
        static std::shared_ptr<ListScreen> create() { return makeObject<ListScreen>(); }
        void loadView() override { setView(UITableView::create(CGRectMake(0, 0, 320, 568))); }
    };
    auto list = ListScreen::create();
    // Set before the push, since the tab bar is checked right after it.
    list->hidesBottomBarWhenPushed = true;
    nav->pushViewController(list, false);
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    auto table = std::dynamic_pointer_cast<UITableView>(list->view());
    // 64 is the 20-point status bar plus the 44-point navigation bar. The offset of -64 starts the
    // content just below them instead of underneath.
    EXPECT_EQ(table->contentInset().top, 64);
    EXPECT_EQ(table->contentOffset().y, -64);
    nav->popViewControllerAnimated(false);
    EXPECT_FALSE(tabs->tabBar()->isHidden());

    nav->setNavigationBarHidden(true, false);
    EXPECT_TRUE(nav->navigationBar()->isHidden());
}

TEST_F(ControllersTest, StatusBarFollowsTheFrontScreen)
{
    // Asks for a hidden status bar with light ink. The hidden field can be changed while the
    // screen is showing, to test a later update.
    class Dark : public UIViewController {
    public:
        static std::shared_ptr<Dark> create() { return makeObject<Dark>(); }
        bool prefersStatusBarHidden() override { return hidden; }
        UIStatusBarStyle preferredStatusBarStyle() override { return UIStatusBarStyleLightContent; }
        bool hidden = true;
    };
    auto nav = UINavigationController::initWithRootViewController(UIViewController::create());
    window->setRootViewController(nav);
    auto app = UIApplication::sharedApplication();
    EXPECT_FALSE(app->isStatusBarHidden());
    auto dark = Dark::create();
    nav->presentViewController(dark, false);
    EXPECT_TRUE(app->isStatusBarHidden());
    EXPECT_EQ(app->statusBarStyle(), UIStatusBarStyleLightContent);
    dark->hidden = false;
    // Changing the field notifies nobody; this call makes the application ask the screen again.
    dark->setNeedsStatusBarAppearanceUpdate();
    EXPECT_FALSE(app->isStatusBarHidden());
    dark->dismissViewControllerAnimated(false);
    EXPECT_EQ(app->statusBarStyle(), UIStatusBarStyleDefault);
}

TEST_F(ControllersTest, AShownNavigationBarDecidesTheStatusBarInk)
{
    // Always asks for light ink, so a default style while it is on top must come from the
    // navigation bar.
    class Light : public UIViewController {
    public:
        static std::shared_ptr<Light> create() { return makeObject<Light>(); }
        UIStatusBarStyle preferredStatusBarStyle() override { return UIStatusBarStyleLightContent; }
    };
    auto app = UIApplication::sharedApplication();
    // The app asks for light ink, as the shell does at launch; a screen that says nothing follows it.
    app->setStatusBarStyle(UIStatusBarStyleLightContent);
    auto nav = UINavigationController::initWithRootViewController(UIViewController::create());
    window->setRootViewController(nav);
    // The visible bar outranks the style set on the application two steps earlier.
    EXPECT_EQ(app->statusBarStyle(), UIStatusBarStyleDefault) << "white ink over the light bar cannot be read";

    nav->pushViewController(Light::create(), false);
    EXPECT_EQ(app->statusBarStyle(), UIStatusBarStyleDefault) << "the bar, not the screen under it, lies under the status bar";

    nav->setNavigationBarHidden(true, false);
    EXPECT_EQ(app->statusBarStyle(), UIStatusBarStyleLightContent) << "without the bar the top screen decides";
    nav->popViewControllerAnimated(false);
    EXPECT_EQ(app->statusBarStyle(), UIStatusBarStyleLightContent) << "a silent screen follows the app";

    nav->setNavigationBarHidden(false, false);
    nav->navigationBar()->barStyle = UIBarStyleBlack;
    // barStyle is assigned as a plain field, so the new ink has to be requested explicitly.
    nav->setNeedsStatusBarAppearanceUpdate();
    EXPECT_EQ(app->statusBarStyle(), UIStatusBarStyleLightContent) << "a black bar takes light ink";
    // The application object is shared, so the style is put back for whatever runs next.
    app->setStatusBarStyle(UIStatusBarStyleDefault);
}

} // namespace
