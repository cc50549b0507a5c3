#pragma once
// Screens on their own: a headless host of 375 x 667 @2 (or 320 x 568), one key window whose root
// is a navigation controller, toast reading and pixel probes in points.
#include "support/FolioTest.h"

#include <CoreGraphics/CGImage.h>
#include <HUD/HUDView.h>
#include <Host/HeadlessHost.h>
#include <Main/Controller/RZNavigationController.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIKeyboard.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIViewController.h>
#include <UIKit/UIWindow.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace preview_test {

inline uint32_t rgbOf(uint32_t argb) { return argb & 0xffffff; }

inline int colourDistance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int s = 0; s <= 16; s += 8)
        d = std::max(d, std::abs(int((a >> s) & 0xff) - int((b >> s) & 0xff)));
    return d;
}

class ScreenTest : public FolioTest {
protected:
    void startHost(double width = 375)
    {
        W = width;
        H = width == 320 ? 568 : 667;
        host = std::make_unique<HeadlessHost>(HostOptions { CGSizeMake(W, H), 2, false, false });
        UIKeyboard::reset();
        window = UIWindow::create(CGRectMake(0, 0, W, H));
        window->setBackgroundColor(UIColor::whiteColor());
        window->makeKeyAndVisible();
    }
    // A navigation controller at the window's root, `root` its first screen.
    std::shared_ptr<UINavigationController> showInNavigation(const std::shared_ptr<UIViewController>& root)
    {
        nav = RZNavigationController::initWithRootViewController(root);
        window->setRootViewController(nav);
        advance(0.5);
        return nav;
    }
    void TearDown() override
    {
        if (window)
            window->setHidden(true);
        nav = nullptr;
        window = nullptr;
        host = nullptr;
        UIKeyboard::reset();
        UIScreen::resetToDefault();
        FolioTest::TearDown();
    }
    // The toast on a view (or the window), "" when none shows.
    std::string toastOn(const std::shared_ptr<UIView>& view) const
    {
        for (const auto& hud : HUDView::allHUDsForView(view))
            if (hud->isShowing())
                return hud->labelText().value_or("");
        return {};
    }
    // The screen's colour at a point in points, 0xRRGGBB.
    uint32_t screenAt(double x, double y)
    {
        auto picture = host->renderScreen();
        return rgbOf(picture->pixelAt(size_t(x * 2), size_t(y * 2)));
    }

    double W = 375, H = 667;
    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UINavigationController> nav;
};

} // namespace preview_test
