#pragma once
// The main job's player: drives the headless host the way a person would and shoots the screens.
// Each area of the play (app/Play*.cpp) uses it; FirstLaunchPlay::run calls the areas in order.
#include <Foundation/RunLoop.h>
#include <Host/HeadlessHost.h>
#include <Network/HTTPClient.h>
#include <QuartzCore/CAAnimation.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UITabBarController.h>
#include <UIKit/UIViewController.h>
#include <UIKit/UIWindow.h>
#include <Main/Controller/RZNavigationController.h>
#include <Main/Controller/RZPlaceholderController.h>
#include <Main/Controller/RZTabBarController.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace FirstLaunchPlay {

// Clock steps while screens settle; a second of answers at most per wait.
inline constexpr double kStep = 0.05;
inline constexpr double kAnswerWait = 20;
// How long the stand-in holds the work creation back (real milliseconds) while "creating" is shot.
inline constexpr int kCreationHold = 3000;

inline bool animating(const CALayer& layer, double now)
{
    for (const auto& key : layer.animationKeys())
        if (auto a = layer.animationForKey(key); a && std::isfinite(a->endTime()) && a->endTime() > now)
            return true;
    for (const auto& sub : layer.sublayers())
        if (sub && animating(*sub, now))
            return true;
    return false;
}

class Player {
public:
    Player(HeadlessHost& host, std::string folder) : m_host(host), m_folder(std::move(folder)) { }

    // Lets every service answer and what it posts land, the clock standing still.
    void quiet()
    {
        auto& loop = RunLoop::main();
        bool busy = HTTPClient::activeTransfers() > 0;
        for (int round = 0; round < 200; ++round) {
            if (!loop.runUntil([] { return HTTPClient::activeTransfers() == 0; }, kAnswerWait))
                std::fprintf(stderr, "folio: a service call is still under way after %g s\n", kAnswerWait);
            // A finished transfer posts its completion just after it stops counting as active.
            std::this_thread::sleep_for(std::chrono::milliseconds(busy ? 15 : 1));
            size_t ran = loop.drain();
            if (ran == 0 && HTTPClient::activeTransfers() == 0)
                return;
            busy = true;
        }
    }
    // Whether a finite animation is still running in a visible window.
    bool animationsRunning() const
    {
        const double now = currentClock().now();
        for (auto& w : UIWindow::visibleWindows())
            if (animating(*w->layer(), now))
                return true;
        return false;
    }
    // Moves the clock by `seconds` in fixed steps, letting answers land after each step (unless
    // `waitForAnswers` is off: a held answer must not land), then on until animations are done.
    void settle(double seconds, bool waitForAnswers = true)
    {
        auto step = [&] {
            m_host.advance(kStep);
            if (waitForAnswers)
                quiet();
        };
        if (waitForAnswers)
            quiet();
        for (double t = 0; t < seconds - 1e-9; t += kStep)
            step();
        for (int i = 0; i < 200 && animationsRunning(); ++i)
            step();
    }
    // Settles, then writes the screen.
    bool shoot(const std::string& name, double seconds = 1.0, bool waitForAnswers = true)
    {
        settle(seconds, waitForAnswers);
        char file[160];
        std::snprintf(file, sizeof file, "%02d-%s.png", ++m_count, name.c_str());
        const std::string path = (std::filesystem::path(m_folder) / file).string();
        bool ok = m_host.screenshot(path);
        if (ok && animationsRunning()) {
            std::fprintf(stderr, "folio: %s was shot while animations still ran\n", file);
            ok = false;
        }
        std::printf("folio: %s %s\n", ok ? "screenshot" : "cannot write", path.c_str());
        m_ok = m_ok && ok;
        return ok;
    }
    // A shot numbered apart from the play's sequence ("80-discover.png"): screens played in the
    // middle of the sequence keep the numbers of the others as they are.
    bool shoot(int number, const std::string& name, double seconds = 1.0)
    {
        settle(seconds);
        char file[160];
        std::snprintf(file, sizeof file, "%02d-%s.png", number, name.c_str());
        const std::string path = (std::filesystem::path(m_folder) / file).string();
        bool ok = m_host.screenshot(path);
        if (ok && animationsRunning()) {
            std::fprintf(stderr, "folio: %s was shot while animations still ran\n", file);
            ok = false;
        }
        std::printf("folio: %s %s\n", ok ? "screenshot" : "cannot write", path.c_str());
        m_ok = m_ok && ok;
        return ok;
    }
    // A condition of the screens: the clock moves in fixed steps until it holds.
    bool waitFor(const std::function<bool()>& done, double seconds = 10)
    {
        quiet();
        for (double t = 0; t < seconds && !done(); t += kStep) {
            m_host.advance(kStep);
            quiet();
        }
        return done();
    }
    // A service answer: waits in real time, the clock standing still; then the others land too
    // (unless `thenQuiet` is off: an answer held back must not).
    bool waitForAnswer(const std::function<bool()>& done, bool thenQuiet = true)
    {
        bool ok = RunLoop::main().runUntil(done, kAnswerWait);
        if (thenQuiet)
            quiet();
        return ok;
    }
    void fail(const std::string& why)
    {
        std::fprintf(stderr, "folio: %s\n", why.c_str());
        m_ok = false;
    }
    // The Profile tab of `tabBar` opened with every stack back at its root: its stack, or null after
    // a failure that names `purpose`.
    std::shared_ptr<RZNavigationController> openProfileTab(RZTabBarController& tabBar, const std::string& purpose)
    {
        if (auto outer = tabBar.navigationController())
            outer->popToRootViewControllerAnimated(false);
        for (auto& stack : tabBar.controllers())
            stack->popToRootViewControllerAnimated(false);
        tabBar.tabButtonTapped(1);
        settle(1);
        if (tabBar.selectedIndex() != 1 || tabBar.controllers().size() < 2) {
            fail("the Profile tab did not open for " + purpose);
            return nullptr;
        }
        return tabBar.controllers()[1];
    }
    // The frontmost screen: the presented one, else the top of the stacks.
    std::shared_ptr<RZPlaceholderController> front() const
    {
        auto app = UIApplication::sharedApplication();
        auto c = app ? app->frontViewController() : nullptr;
        for (;;) {
            if (auto nav = std::dynamic_pointer_cast<UINavigationController>(c))
                c = nav->topViewController();
            else if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(c))
                c = tabs->selectedViewController();
            else
                return std::dynamic_pointer_cast<RZPlaceholderController>(c);
        }
    }
    // The frontmost screen of any kind.
    std::shared_ptr<UIViewController> frontScreen() const
    {
        auto app = UIApplication::sharedApplication();
        auto c = app ? app->frontViewController() : nullptr;
        for (;;) {
            if (auto nav = std::dynamic_pointer_cast<UINavigationController>(c))
                c = nav->topViewController();
            else if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(c))
                c = tabs->selectedViewController();
            else
                return c;
        }
    }
    bool ok() const { return m_ok; }
    HeadlessHost& host() { return m_host; }
    // The next shot takes number `first` (each area of the play numbers its shots in its own range).
    void numberFrom(int first) { m_count = first - 1; }

private:
    HeadlessHost& m_host;
    std::string m_folder;
    int m_count = 0;
    bool m_ok = true;
};

} // namespace FirstLaunchPlay
