#pragma once
// The screens of the settings list's rows on their own: the stand-in on loopback (the static page
// host), the feedback service's stand-in with the app's key, a headless host of 375 x 667 @2 (or
// 320 x 568) with a key window whose root is a navigation stack, toasts and pixel probes.
#include "Classes/AppShell/ServiceFixture.h"
#include "Classes/UIKit/UIKitTestSupport.h"

#include <CoreGraphics/CGImage.h>
#include <HUD/HUDView.h>
#include <Host/HeadlessHost.h>
#include <Main/Controller/RZNavigationController.h>
#include <Main/Other/RZAppKeys.h>
#include <SDK/Umeng/UMFeedback.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIKeyboard.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIViewController.h>
#include <UIKit/UIWindow.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace uikit_test;

class FeedbackFixture : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        UIApplication::reset();
        UMFeedback::setAppkey(RZAppKeys::umengAppKey());
        startHost();
    }
    void TearDown() override
    {
        closeHost();
        UMFeedback::reset();
        UIApplication::reset();
        ServiceFixture::TearDown();
    }

    void startHost(double width = 375)
    {
        closeHost();
        W = width;
        H = width == 320 ? 568 : 667;
        host = std::make_unique<HeadlessHost>(HostOptions { CGSizeMake(W, H), 2, false, false });
        UIKeyboard::reset();
        window = UIWindow::create(CGRectMake(0, 0, W, H));
        window->setBackgroundColor(UIColor::whiteColor());
        window->makeKeyAndVisible();
        root = UIViewController::create();
        nav = RZNavigationController::initWithRootViewController(root);
        window->setRootViewController(nav);
        advance(0.5);
    }
    void closeHost()
    {
        if (window)
            window->setHidden(true);
        nav = nullptr;
        root = nullptr;
        window = nullptr;
        host = nullptr;
        UIKeyboard::reset();
        UIScreen::resetToDefault();
    }
    // Pushes `screen` on the stack, as the settings list does, and lets the slide end.
    template<class T>
    std::shared_ptr<T> push(const std::shared_ptr<T>& screen)
    {
        screen->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(screen, true);
        advance(0.5);
        return screen;
    }
    // The texts of the toasts showing.
    std::vector<std::string> toasts() const
    {
        std::vector<std::string> out;
        for (const auto& hud : host->findAllByClass<HUDView>())
            if (hud->isShowing())
                out.push_back(hud->labelText().value_or(""));
        return out;
    }
    bool toastShows(const std::string& text) const
    {
        auto all = toasts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    // The screen's colour at a point in points, 0xAARRGGBB.
    uint32_t screenAt(const CGImageRef& picture, double x, double y) const { return picture->pixelAt(size_t(x * 2), size_t(y * 2)); }

    double W = 375, H = 667;
    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIViewController> root;
    std::shared_ptr<UINavigationController> nav;
};
