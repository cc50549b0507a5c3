/*
 * Surrounds each test with a new host and reset application state, and offers helpers that start
 * the app and tell which screen is showing. SetUp launches nothing: a test calls launch or
 * launchToTabBar first, and until then root and front give null and frontName an empty text.
 * Launching fills delegate and app, which those lookups read. front descends through the
 * containers to one controller, and nameOf turns it into a text to compare. Two kinds of time are
 * in play: advance moves the manual clock, while settle waits in real time.
 */
#pragma once
// The whole app on the headless host (manual clock) against the local Orchid stand-in: launch it,
// find its screens, play the user.
#include "ServiceFixture.h"

#include <Host/HeadlessHost.h>
#include <Login/RZLoginController.h>
#include <Login/RZOrchidLoginController.h>
#include <Main/Controller/RZNavigationController.h>
#include <Main/Controller/RZPlaceholderController.h>
#include <Main/Controller/RZTabBarController.h>
#include <Main/Other/RZAlert.h>
#include <Main/Other/RZAppDelegate.h>
#include <Main/Tools/RZChangeVCsTool.h>
#include <HotWork/Controller/RZMorePopleController.h>
#include <HotWork/Controller/RZMoreTopicController.h>
#include <HotWork/Controller/RZSearchController.h>
#include <HotWork/Controller/RZTopicController.h>
#include <Newfeature/RZNewfeatureController.h>
#include <Relationship/Controller/RZCommentController.h>
#include <Relationship/Controller/RZFollowingWorksController.h>
#include <Relationship/Controller/RZGoodViewController.h>
#include <Relationship/Controller/RZMayFollowing.h>
#include <Relationship/Controller/RZReportController.h>
#include <Profile/Controller/RZProfileController.h>
#include <Profile/Controller/RZSettingUserInfoController.h>
#include <Relationship/Controller/RZHomePageController.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UITabBarController.h>
#include <UIKit/UIWindow.h>

// GoogleTest creates a new fixture object for every test, so the pointers below start out null.
// The state behind UIApplication and RZAlert is reached through static calls and outlives the
// object, hence the resets on both sides of a test.
class AppFixture : public ServiceFixture {
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so the host and the app live entirely
        // within what it provides.
        ServiceFixture::SetUp();
        host = std::make_unique<HeadlessHost>();
        UIApplication::reset();
        RZAlert::reset();
    }
    // Undoes things in the reverse order: the window, the delegate, the shared state, the host and
    // then the base.
    void TearDown() override
    {
        // Both checks are needed, as a test may never have launched or the delegate may have no
        // window.
        if (delegate && delegate->window)
            delegate->window->setHidden(true);
        delegate.reset();
        UIApplication::reset();
        RZAlert::reset();
        // The host goes only after the delegate and the application state that ran on it.
        host.reset();
        ServiceFixture::TearDown();
    }

    // Launches the app as the platform does (launch, then activation) and lets the launch settle.
    void launch(const Json& options = Json::object())
    {
        // A second launch within one test acts as a restart, so the window of the previous run is
        // hidden before its delegate is replaced.
        if (delegate && delegate->window)
            delegate->window->setHidden(true);
        // Must come before sharedApplication below, or app would hold the application of the
        // previous run.
        UIApplication::reset();
        delegate = RZAppDelegate::create();
        app = UIApplication::sharedApplication();
        app->hostLaunch(delegate, options);
        // Half a second on the manual clock; answers from the service need settle as well.
        advance(0.5);
    }
    // Launches past the onboarding (a returning user's launch).
    void launchToTabBar(const Json& options = Json::object())
    {
        // The date has to be stored before launch, because the choice between onboarding and tabs
        // falls during it.
        NSUserDefaults::standardUserDefaults()->setDate(NSDate::date(), "NewFeature");
        launch(options);
    }
    // Waits for the stand-in's answers (real time) while the manual clock stands still.
    bool settle(const std::function<bool()>& done, double seconds = 5) { return runUntil(done, seconds); }

    // Null before a launch, without a window, or when the window's root is not a UIViewController.
    std::shared_ptr<UIViewController> root() const { return delegate && delegate->window ? std::dynamic_pointer_cast<UIViewController>(delegate->window->rootViewController()) : nullptr; }
    // Asks the class for its current instance instead of searching down from the window.
    std::shared_ptr<RZTabBarController> tabBar() const { return RZTabBarController::current(); }
    // The frontmost screen, through presented stacks and navigation stacks.
    std::shared_ptr<UIViewController> front() const
    {
        auto c = app ? app->frontViewController() : nullptr;
        // Each turn opens one container. With a tab bar holding a navigation stack, the first turn
        // gives the selected stack, the second its top screen, and the third returns that screen.
        // An empty container gives null, which fails both casts and is returned.
        for (;;) {
            if (auto nav = std::dynamic_pointer_cast<UINavigationController>(c))
                c = nav->topViewController();
            else if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(c))
                c = tabs->selectedViewController();
            else
                return c;
        }
    }
    // The name of the screen in front: a placeholder's screen name, or the class of a real screen
    // that stands where a placeholder stood before.
    std::string frontName() const { return nameOf(front()); }
    // The work IDs a player plays, in order.
    static Json playerWorkIDs(const RZFollowingWorksController& player)
    {
        // Starting from an explicit array makes a player without works compare equal to [] and not
        // to null.
        Json ids = Json::array();
        for (const auto& item : player.works)
            ids.push_back(RZPlayerItems::workID(item));
        return ids;
    }
    // The first cast that fits decides. A cast also accepts subclasses, so a class deriving from a
    // listed one must be tested before it to get its own name. A new real screen needs a branch
    // here before frontName can report it.
    static std::string nameOf(const std::shared_ptr<UIViewController>& c)
    {
        // Placeholders share one class, so the name has to come from the object itself.
        if (auto p = std::dynamic_pointer_cast<RZPlaceholderController>(c))
            return p->screenName();
        if (std::dynamic_pointer_cast<RZLoginController>(c))
            return "RZLoginController";
        if (std::dynamic_pointer_cast<RZOrchidLoginController>(c))
            return "RZOrchidLoginController";
        if (std::dynamic_pointer_cast<RZSettingUserInfoController>(c))
            return "RZSettingUserInfoController";
        if (std::dynamic_pointer_cast<RZNewfeatureController>(c))
            return "RZNewfeatureController";
        if (std::dynamic_pointer_cast<RZMayFollowing>(c))
            return "RZMayFollowing";
        if (std::dynamic_pointer_cast<RZFollowingWorksController>(c))
            return "RZFollowingWorksController";
        if (std::dynamic_pointer_cast<RZCommentController>(c))
            return "RZCommentController";
        if (std::dynamic_pointer_cast<RZGoodViewController>(c))
            return "RZGoodViewController";
        if (std::dynamic_pointer_cast<RZReportController>(c))
            return "RZReportController";
        if (std::dynamic_pointer_cast<RZTopicController>(c))
            return "RZTopicController";
        if (std::dynamic_pointer_cast<RZMoreTopicController>(c))
            return "RZMoreTopicController";
        if (std::dynamic_pointer_cast<RZMorePopleController>(c))
            return "RZMorePopleController";
        if (std::dynamic_pointer_cast<RZSearchController>(c))
            return "RZSearchController";
        if (std::dynamic_pointer_cast<RZHomePageController>(c))
            return "RZHomePageController";
        if (std::dynamic_pointer_cast<RZProfileController>(c))
            return "RZProfileController";
        // Reached for null and for a controller of no listed class; the two cannot be told apart
        // by name.
        return std::string();
    }

    // Declared before delegate and app, so it is destroyed after them even if TearDown did not get
    // to release it.
    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<RZAppDelegate> delegate;
    // Set by launch, and replaced when a test launches again.
    std::shared_ptr<UIApplication> app;
};
