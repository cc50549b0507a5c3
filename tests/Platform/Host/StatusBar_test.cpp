// The status bar the hosts draw over every window, checked on the screen picture: dark ink on a
// light screen, light ink on a dark one, nothing at all when hidden, whoever decides it (the app's
// calls or the front screen's preferences); its time follows the pinned clock in the device's zone.
#include "support/FolioTest.h"

#include <Foundation/Device.h>
#include <Host/HeadlessHost.h>
#include <Host/StatusBar.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIViewController.h>
#include <UIKit/UIWindow.h>

#include <optional>

namespace {

// The front screen of these tests. Each optional stands for one preference: when empty, the base
// class answers, which lets a case tell "no opinion" from a stated false or default style.
class Screen : public UIViewController {
public:
    static std::shared_ptr<Screen> create() { return makeObject<Screen>(); }
    bool prefersStatusBarHidden() override { return hidden ? *hidden : UIViewController::prefersStatusBarHidden(); }
    UIStatusBarStyle preferredStatusBarStyle() override { return style ? *style : UIViewController::preferredStatusBarStyle(); }
    std::optional<bool> hidden;
    std::optional<UIStatusBarStyle> style;
};

// Pixels of a band region, sorted by how they read against the background.
struct Ink {
    size_t dark = 0;   // luminance below 90
    size_t light = 0;  // luminance above 200
    // From 90 to 200 inclusive, such as the blended edges of glyphs.
    size_t other = 0;
    // Equals dark + light + other, so comparing one of them with it asks whether the whole region
    // is of that kind.
    size_t total = 0;
};

// The weights add up to 1, so the result runs from 0 for black to 255 for white. Alpha is ignored.
double luminance(uint32_t argb)
{
    return 0.299 * ((argb >> 16) & 0xff) + 0.587 * ((argb >> 8) & 0xff) + 0.114 * (argb & 0xff);
}

// Counts the pixels from x0 up to but not including x1, and likewise for y. The bounds are in
// pixels, not points, and must lie inside the picture.
Ink inkIn(const CGImageRef& picture, size_t x0, size_t x1, size_t y0, size_t y1)
{
    Ink ink;
    for (size_t y = y0; y < y1; ++y)
        for (size_t x = x0; x < x1; ++x) {
            double l = luminance(picture->pixelAt(x, y));
            ++ink.total;
            if (l < 90)
                ++ink.dark;
            else if (l > 200)
                ++ink.light;
            else
                ++ink.other;
        }
    return ink;
}

class StatusBarTest : public FolioTest {
protected:
    // The clock is pinned and the application reset before anything else is made, so the time
    // drawn is known and no status bar setting carries over. The shared application is fetched
    // after the reset, to get the fresh one.
    void SetUp() override
    {
        FolioTest::SetUp();
        pinNow();
        UIApplication::reset();
        host = std::make_unique<HeadlessHost>(HostOptions { { 375, 667 }, 2, false });
        app = UIApplication::sharedApplication();
        window = UIWindow::create(UIScreen::mainScreen()->bounds());
        screen = Screen::create();
        // As root of the key window this controller is the front screen, whose preferences the
        // status bar asks for.
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        window->setHidden(true);
        window = nullptr;
        screen = nullptr;
        host = nullptr;
        // Later tests must not inherit the style or hiding set here.
        UIApplication::reset();
        UIScreen::resetToDefault();
        FolioTest::TearDown();
    }
    // Sets the background that lies under the bar, against which the ink is judged.
    void paint(bool dark) { screen->view()->setBackgroundColor(dark ? UIColor::blackColor() : UIColor::whiteColor()); }

    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<UIApplication> app;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<Screen> screen;
};

// The band is 40 pixels high at scale 2; the signal and carrier sit left, the time in the middle,
// the battery right.
constexpr size_t kBand = 40, kWidth = 750;

} // namespace

// Runs a table of cases on one application and one screen. Each case is put back to the defaults,
// painted, changed by its set function and rendered; then the ink is counted in three regions of
// the band.
TEST_F(StatusBarTest, InkFollowsTheStyleAndNothingIsDrawnWhenHidden)
{
    enum Expect { DarkInk, LightInk, Nothing };
    struct Case {
        const char* name;
        bool darkScreen;
        std::function<void(UIApplication&, Screen&)> set;
        Expect expect;
    };
    const std::vector<Case> cases = {
        { "the default style on a light screen", false, [](UIApplication&, Screen&) {}, DarkInk },
        { "the app's light style on a dark screen", true, [](UIApplication& a, Screen&) { a.setStatusBarStyle(UIStatusBarStyleLightContent); }, LightInk },
        { "a screen preferring light over the app's default", true, [](UIApplication&, Screen& s) { s.style = UIStatusBarStyleLightContent; }, LightInk },
        { "a screen preferring the default over the app's light", false,
            [](UIApplication& a, Screen& s) {
                a.setStatusBarStyle(UIStatusBarStyleLightContent);
                s.style = UIStatusBarStyleDefault;
            },
            DarkInk },
        { "hidden by the app where screens do not decide", false,
            [](UIApplication& a, Screen&) {
                // With this off, the application's own hidden flag decides and the screen's
                // preference is not consulted.
                a.viewControllerBasedStatusBarAppearance = false;
                a.setStatusBarHidden(true);
            },
            Nothing },
        { "the app's hiding left over from an earlier screen", false, [](UIApplication& a, Screen&) { a.setStatusBarHidden(true); }, DarkInk },
        { "hidden by the front screen", true, [](UIApplication&, Screen& s) { s.hidden = true; }, Nothing },
        { "shown by a screen over the app's hiding", false,
            [](UIApplication& a, Screen& s) {
                // The two answers contradict each other on purpose: the screen's explicit false
                // must win over the application's true.
                a.setStatusBarHidden(true);
                s.hidden = false;
            },
            DarkInk },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share these objects, so each starts by clearing what the one before it set.
        // The case's own changes must come after this.
        app->viewControllerBasedStatusBarAppearance = true;
        app->setStatusBarHidden(false);
        app->setStatusBarStyle(UIStatusBarStyleDefault);
        screen->hidden.reset();
        screen->style.reset();
        paint(c.darkScreen);
        c.set(*app, *screen);
        auto picture = host->renderScreen();
        ASSERT_TRUE(picture);

        // Below the band the screen is untouched.
        Ink below = inkIn(picture, 0, kWidth, kBand, kBand + 20);
        EXPECT_EQ(c.darkScreen ? below.dark : below.light, below.total);

        // Left (signal, carrier, Wi-Fi), middle (time), right (battery).
        const std::vector<std::pair<size_t, size_t>> regions = { { 0, 300 }, { 300, 450 }, { 600, kWidth } };
        // Regions are checked one by one, so a missing time cannot be made up for by ink
        // elsewhere. Columns 450 to 600 are not looked at.
        for (auto [x0, x1] : regions) {
            Ink ink = inkIn(picture, x0, x1, 0, kBand);
            switch (c.expect) {
            case DarkInk:
                EXPECT_GT(ink.dark, 60u) << x0;
                // More than half of the region must still be background, so a solid dark strip
                // would not pass as dark ink.
                EXPECT_GT(ink.light, ink.total / 2) << x0;
                break;
            case LightInk:
                EXPECT_GT(ink.light, 60u) << x0;
                EXPECT_GT(ink.dark, ink.total / 2) << x0;
                break;
            case Nothing:
                // No tolerance here: a single pixel of ink fails the case.
                EXPECT_EQ(c.darkScreen ? ink.dark : ink.light, ink.total) << x0;
                break;
            }
        }
        // The application's answer must agree with the picture. In the case of the left-over
        // hiding it was told true, yet reports false, because the screen decides.
        EXPECT_EQ(app->isStatusBarHidden(), c.expect == Nothing);
    }
    app->viewControllerBasedStatusBarAppearance = true;
}

TEST_F(StatusBarTest, DrawnAboveAnAlertWindowAndFollowsTheFrontScreenOnTheNextFrame)
{
    paint(false);
    // Covers the whole width and the top 100 points, so the bar's 20 points lie entirely over the
    // black alert.
    auto alert = UIWindow::create(CGRectMake(0, 0, 375, 100));
    alert->setWindowLevel(UIWindowLevelAlert);
    alert->setBackgroundColor(UIColor::blackColor());
    alert->setHidden(false);
    // The screen states no style of its own, so the application's light style applies and shows up
    // on black.
    app->setStatusBarStyle(UIStatusBarStyleLightContent);
    auto picture = host->renderScreen();
    Ink ink = inkIn(picture, 300, 450, 0, kBand);
    EXPECT_GT(ink.light, 60u) << "the time over the alert window";
    // With the alert gone the white screen is on top again, so an undrawn bar means that the band
    // is all light.
    alert->setHidden(true);

    // A screen's preference changes without anyone telling the application: the next frame shows it.
    screen->hidden = true;
    picture = host->renderScreen();
    ink = inkIn(picture, 0, kWidth, 0, kBand);
    EXPECT_EQ(ink.light, ink.total);
    EXPECT_TRUE(app->isStatusBarHidden());
}

TEST_F(StatusBarTest, CarrierAndNetworkComeFromTheDeviceFacts)
{
    paint(false);
    // Renders afresh on each call, so the count reflects the device facts at that moment. On the
    // white screen the dark pixels are the ink.
    auto leftInk = [&] { return inkIn(host->renderScreen(), 0, 300, 0, kBand).dark; };
    const size_t withCarrier = leftInk();
    EXPECT_GT(withCarrier, 100u);
    // The facts are taken away one at a time: first the Wi-Fi mark goes, then the carrier with its
    // dots, and at last the network type comes back as text.
    Device::update([](DeviceFacts& d) { d.networkType = "notReachable"; });
    const size_t withoutWiFi = leftInk();
    EXPECT_LT(withoutWiFi, withCarrier);
    Device::update([](DeviceFacts& d) { d.carrier = ""; });
    // With neither network nor carrier the left region must be empty to the last pixel.
    EXPECT_EQ(leftInk(), 0u) << "no SIM: no signal dots, no carrier name";
    Device::update([](DeviceFacts& d) { d.networkType = "4G"; });
    EXPECT_GT(leftInk(), 20u) << "the network type is written";

    // The content the bar is drawn from must carry the same facts as the picture.
    auto content = StatusBar::current();
    EXPECT_EQ(content.carrier, "");
    EXPECT_EQ(content.networkType, "4G");
}

TEST_F(StatusBarTest, TheTimeIsThePinnedClockInTheDevicesZone)
{
    // 2015-07-01 12:00 UTC is 20:00 in Shanghai, the device's zone.
    EXPECT_EQ(StatusBar::current().time, "20:00");
    // 59 seconds stay in the same minute: the time is cut to the minute, not rounded. The next
    // second turns it to 20:01.
    advance(59);
    EXPECT_EQ(StatusBar::current().time, "20:00");
    advance(1);
    EXPECT_EQ(StatusBar::current().time, "20:01");
    Device::update([](DeviceFacts& d) { d.timeZone = "Europe/Berlin"; });
    // Berlin is at UTC+2 in July, so 12:01 UTC reads 14:01.
    EXPECT_EQ(StatusBar::current().time, "14:01");
    // Twelve hours back and five minutes on is 00:05 UTC, which is 2:05 in Berlin, still the
    // device's zone.
    EXPECT_EQ(StatusBar::timeText(kTestEpoch - 12 * 3600 + 5 * 60), "2:05") << "no leading zero";

    // The picture changes with the minute.
    paint(false);
    auto before = host->renderScreen();
    // Sixty seconds move the time on by exactly one minute, from 14:01 to 14:02.
    advance(60);
    auto after = host->renderScreen();
    bool differs = false;
    // Searches the middle region, where the time stands, and stops at the first pixel that
    // differs.
    for (size_t y = 0; y < kBand && !differs; ++y)
        for (size_t x = 300; x < 450 && !differs; ++x)
            differs = before->pixelAt(x, y) != after->pixelAt(x, y);
    EXPECT_TRUE(differs);
}
