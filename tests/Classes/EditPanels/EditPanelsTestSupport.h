#pragma once
// The editor panels' fixture: a headless host on a screen of the parameter's width (320 x 568 or
// 375 x 667 at scale 2), one key window filling it, toast reading and pixel probes in points.
#include "support/FolioTest.h"

#include <CoreGraphics/CGImage.h>
#include <Foundation/NSData.h>
#include <HUD/HUDView.h>
#include <Host/HeadlessHost.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIKeyboard.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITextInputMode.h>
#include <UIKit/UIWindow.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace edit_panels_test {

inline uint32_t rgbOf(uint32_t argb) { return argb & 0xffffff; }

// Channel distance of two 0xRRGGBB colours.
inline int colourDistance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int s = 0; s <= 16; s += 8)
        d = std::max(d, std::abs(int((a >> s) & 0xff) - int((b >> s) & 0xff)));
    return d;
}

// Frames computed from thirds of the screen width may differ from the test's arithmetic in the
// last bit.
inline ::testing::AssertionResult rectNear(CGRect a, CGRect b)
{
    const double e = 1e-9;
    if (std::abs(a.origin.x - b.origin.x) < e && std::abs(a.origin.y - b.origin.y) < e && std::abs(a.size.width - b.size.width) < e
        && std::abs(a.size.height - b.size.height) < e)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << NSStringFromCGRect(a) << " vs " << NSStringFromCGRect(b);
}

class PanelTest : public FolioTest {
protected:
    void startHost(double width)
    {
        W = width;
        H = width == 320 ? 568 : width == 375 ? 667 : 736;
        host = std::make_unique<HeadlessHost>(HostOptions { CGSizeMake(W, H), 2, false, false });
        UIKeyboard::reset();
        window = UIWindow::create(CGRectMake(0, 0, W, H));
        window->setBackgroundColor(UIColor::colorWithRed(0.5, 0.5, 0.5, 1)); // grey, so white strips show their edges
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        UITextInputMode::setCurrentPrimaryLanguage("zh-Hans");
        if (window)
            window->setHidden(true);
        window = nullptr;
        host = nullptr;
        UIKeyboard::reset();
        UIScreen::resetToDefault();
        FolioTest::TearDown();
    }
    // The toast on the app's last window: its text, or "" when none shows.
    std::string toast() const
    {
        auto hud = HUDView::HUDForView(window);
        return hud && hud->isShowing() && hud->labelText() ? *hud->labelText() : std::string();
    }
    bool toastHasIcon() const
    {
        auto hud = HUDView::HUDForView(window);
        return hud && hud->customImage();
    }
    size_t toastCount() const { return HUDView::allHUDsForView(window).size(); }
    // The screen's colour at a point (in points), as 0xRRGGBB.
    uint32_t at(const CGImageRef& screen, double x, double y) const
    {
        return rgbOf(screen->pixelAt(size_t(x * 2), size_t(y * 2)));
    }
    // Renders the screen and keeps the picture under the build tree for a look.
    CGImageRef shoot(const std::string& name)
    {
        auto screen = host->renderScreen();
        const auto dir = std::filesystem::current_path() / "edit-panels-png";
        std::filesystem::create_directories(dir);
        NSData::writeToFile(CGImageEncodePNG(screen), (dir / (name + ".png")).string());
        return screen;
    }

    double W = 0, H = 0;
    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<UIWindow> window;
};

} // namespace edit_panels_test
