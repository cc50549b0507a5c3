// The desktop window under a virtual X server: what it shows is what the headless host renders.
#include "support/FolioTest.h"

#include <CoreMotion/CMMotionManager.h>
#include <Foundation/NSOperationQueue.h>
#include <Host/DesktopHost.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITapGestureRecognizer.h>

#include <SDL.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// An Xvfb started for this test; it tells its display number through a pipe once it is ready.
class VirtualDisplay {
public:
    // Forks a child that becomes Xvfb and blocks until the server writes its display number and a
    // newline to the pipe. Returns false when the pipe or the fork fails, or when the child ends
    // without reporting a number.
    bool start()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            // With -displayfd the server picks a free display number itself and reports it on the
            // given descriptor, which stays open across exec because pipe() sets no close-on-exec
            // flag. A depth of 24 gives 8 bits to each colour channel, which the pixel comparison
            // relies on.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp", nullptr);
            // Reached only when execlp fails. _exit skips the exit handlers and stream buffers
            // copied from the test process, and the closing pipe ends the parent's read.
            _exit(127);
        }
        // The parent must drop its own write end before reading; while it stayed open, a child
        // that died would never produce end of file and the loop below would hang.
        close(fds[1]);
        // After a failed fork m_pid stays -1, so the destructor sends no signal; kill(-1) would
        // reach every process this user may signal.
        if (m_pid < 0) {
            close(fds[0]);
            return false;
        }
        std::string number;
        char c;
        // Stops at the newline, at end of file or on a read error. "99" and a newline become "99",
        // then ":99" below.
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        // The child ended without a number. Its pid stays in m_pid, so the destructor still reaps
        // it.
        if (number.empty())
            return false;
        m_display = ":" + number;
        return true;
    }
    ~VirtualDisplay()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            // Waits for the server to go, so neither a zombie nor a running server outlives the
            // test.
            waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& display() const { return m_display; }
    // Started, and the one display SDL opens windows on.
    bool startAsTheDisplay()
    {
        if (!start())
            return false;
        // SDL reads these variables when its video part starts, so they must be set before a
        // DesktopHost opens. They stay set for the whole process; the next test's call overwrites
        // DISPLAY with its own server.
        setenv("DISPLAY", m_display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        unsetenv("WAYLAND_DISPLAY");
        return true;
    }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// Looks in three fixed directories and not along PATH; with Xvfb in none of them, the tests skip
// instead of failing.
bool haveXvfb()
{
    for (const char* dir : { "/usr/bin", "/usr/local/bin", "/bin" })
        if (std::filesystem::exists(std::string(dir) + "/Xvfb"))
            return true;
    return false;
}

} // namespace

// Adds no set-up: each test first decides whether to skip, then starts its own server and host.
class DesktopHostTest : public FolioTest {};

TEST_F(DesktopHostTest, WindowShowsTheHeadlessPictureAndTakesClicks)
{
    if (!haveXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    // Declared before the host, so that when an ASSERT returns early the host is still destroyed
    // first, while its X server runs.
    VirtualDisplay x;
    ASSERT_TRUE(x.startAsTheDisplay());
    ASSERT_TRUE(DesktopHost::displayAvailable());

    DesktopOptions options;
    // 200x150 points at scale 2 render as 400x300 pixels, which fits the 800x600 virtual screen.
    options.host = { { 200, 150 }, 2, false };
    options.windowScale = 2; // one window pixel per rendered pixel
    auto desktopHost = std::make_unique<DesktopHost>(options);
    DesktopHost& desktop = *desktopHost;
    ASSERT_TRUE(desktop.open()) << desktop.lastError();

    auto window = UIWindow::create(UIScreen::mainScreen()->bounds());
    window->setBackgroundColor(UIColor::whiteColor());
    auto card = UIView::create(CGRectMake(20, 20, 120, 80));
    card->setBackgroundColor(UIColor::colorWithRed(0.2, 0.4, 0.8, 1));
    // Round corners, a border and a rotation give the comparison blended edge pixels as well as
    // flat colour.
    card->layer()->setCornerRadius(12);
    card->layer()->setBorderWidth(3);
    card->layer()->setBorderColor(UIColor::redColor()->CGColor());
    card->setTransform(CGAffineTransformMakeRotation(0.2));
    window->addSubview(card);
    window->makeKeyAndVisible();

    ASSERT_TRUE(desktop.pumpFrame(0));
    auto shown = desktop.windowPixels();
    auto rendered = desktop.host().renderScreen();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(rendered);
    ASSERT_EQ(shown->width(), rendered->width());
    ASSERT_EQ(shown->height(), rendered->height());
    int worst = 0;
    for (size_t y = 0; y < shown->height(); ++y)
        for (size_t x = 0; x < shown->width(); ++x) {
            uint32_t a = shown->pixelAt(x, y), b = rendered->pixelAt(x, y);
            // Compares blue, green and red at shifts 0, 8 and 16 and leaves alpha out. The casts
            // to int come before the subtraction, as an unsigned difference would wrap below zero.
            for (int s = 0; s < 24; s += 8)
                worst = std::max(worst, std::abs(int((a >> s) & 0xff) - int((b >> s) & 0xff)));
        }
    EXPECT_LE(worst, 1);
    // Pixel (160, 120) is point (80, 60), the card's centre, which the rotation leaves in place.
    // The colour is flat there, so the match must be exact.
    EXPECT_EQ(shown->pixelAt(160, 120), rendered->pixelAt(160, 120));
    EXPECT_NE(shown->pixelAt(160, 120), 0xffffffffu); // the card is there

    // A click is a tap on the window under the mouse.
    int taps = 0;
    card->addGestureRecognizer(UITapGestureRecognizer::create([&](UIGestureRecognizer&) { ++taps; }));
    desktop.host().tap({ 80, 60 });
    EXPECT_EQ(taps, 1);
    window->setHidden(true);
    desktopHost = nullptr; // the window goes before the X server does
    UIScreen::resetToDefault();
}

// Compares framesDrawn() before and after pumps: the counter must stand still on an idle screen
// and move once for a change.
TEST_F(DesktopHostTest, AnIdleScreenIsNotDrawnAgainAndAnyChangeIs)
{
    if (!haveXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    VirtualDisplay x;
    ASSERT_TRUE(x.startAsTheDisplay());
    DesktopOptions options;
    options.host = { { 200, 150 }, 2, true };
    options.windowScale = 2;
    auto desktop = std::make_unique<DesktopHost>(options);
    ASSERT_TRUE(desktop->open()) << desktop->lastError();
    auto window = UIWindow::create(UIScreen::mainScreen()->bounds());
    window->setBackgroundColor(UIColor::whiteColor());
    auto card = UIView::create(CGRectMake(20, 40, 120, 80));
    card->setBackgroundColor(UIColor::colorWithRed(0.2, 0.4, 0.8, 1));
    window->addSubview(card);
    window->makeKeyAndVisible();

    ASSERT_TRUE(desktop->pumpFrame(0));
    // Taken as the base, so the test does not depend on how many draws the first pump needs.
    const uint64_t first = desktop->framesDrawn();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(desktop->pumpFrame(0));
    EXPECT_EQ(desktop->framesDrawn(), first) << "nothing changed";

    card->setBackgroundColor(UIColor::redColor());
    ASSERT_TRUE(desktop->pumpFrame(0));
    EXPECT_EQ(desktop->framesDrawn(), first + 1);
    // Point (80, 80), the centre of a card that starts at (20, 40) and measures 120x80.
    EXPECT_EQ(desktop->windowPixels()->pixelAt(160, 160), 0xffff0000u) << "the change is on the window";
    ASSERT_TRUE(desktop->pumpFrame(0));
    EXPECT_EQ(desktop->framesDrawn(), first + 1);

    // While something animates every frame is drawn; once it rests, none.
    UIView::animateWithDuration(0.2, [&] { card->setAlpha(0.2); });
    uint64_t before = desktop->framesDrawn();
    // Four steps of 0.02 end at 0.08 s, well inside the 0.2 s animation, so each one must draw.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(desktop->pumpFrame(0.02));
    EXPECT_EQ(desktop->framesDrawn(), before + 4);
    // Twenty more steps bring the time to 0.48 s, past the end of the fade, and let the final
    // state be drawn before the count is taken.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(desktop->pumpFrame(0.02));
    before = desktop->framesDrawn();
    // Red at alpha 0.2 over white comes to about (255, 204, 204), so it differs from the full red
    // seen earlier.
    const uint32_t rested = desktop->windowPixels()->pixelAt(160, 160);
    EXPECT_NE(rested, 0xffff0000u) << "faded";
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(desktop->pumpFrame(0.02));
    EXPECT_EQ(desktop->framesDrawn(), before);

    // A view added deep in the tree, and the status bar's own change, each draw once.
    auto dot = UIView::create(CGRectMake(5, 5, 10, 10));
    card->addSubview(dot);
    // Adding the dot and colouring it are two changes before one pump, and they cost a single
    // draw.
    dot->setBackgroundColor(UIColor::blackColor());
    ASSERT_TRUE(desktop->pumpFrame(0));
    EXPECT_EQ(desktop->framesDrawn(), before + 1);
    UIApplication::sharedApplication()->setStatusBarStyle(UIStatusBarStyleLightContent);
    ASSERT_TRUE(desktop->pumpFrame(0));
    EXPECT_EQ(desktop->framesDrawn(), before + 2);
    UIApplication::sharedApplication()->setStatusBarStyle(UIStatusBarStyleDefault);
    ASSERT_TRUE(desktop->pumpFrame(0));

    // What cannot show keeps nothing drawing: a hidden view animating, a view without area that
    // waits to be drawn.
    auto hidden = UIView::create(CGRectMake(0, 0, 30, 30));
    hidden->setHidden(true);
    window->addSubview(hidden);
    // Ten seconds outlasts the pumps below, so the animation is still running while the count must
    // stand still.
    UIView::animateWithDuration(10, [&] { hidden->setAlpha(0); });
    window->addSubview(UIView::create(CGRectZero));
    // Takes up the changes made by adding the views, so that the base count below starts from a
    // settled screen.
    ASSERT_TRUE(desktop->pumpFrame(0));
    before = desktop->framesDrawn();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(desktop->pumpFrame(0.02));
    EXPECT_EQ(desktop->framesDrawn(), before);

    window->setHidden(true);
    desktop = nullptr;
    UIScreen::resetToDefault();
}

TEST_F(DesktopHostTest, PageUpAndPageDownTurnThePhoneWhileHeld)
{
    if (!haveXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    VirtualDisplay x;
    ASSERT_TRUE(x.startAsTheDisplay());
    ASSERT_TRUE(DesktopHost::displayAvailable());
    DesktopOptions options;
    options.host = { { 200, 150 }, 2, false };
    auto desktop = std::make_unique<DesktopHost>(options);
    ASSERT_TRUE(desktop->open()) << desktop->lastError();
    // A real sensor would supply the rates in place of the keys, so the expected values would not
    // hold.
    if (desktop->hasGyroscopeSensor())
        GTEST_SKIP() << "this machine's gyroscope turns the phone";

    auto manager = CMMotionManager::create();
    std::vector<double> rates;
    manager->startGyroUpdatesToQueue(NSOperationQueue::mainQueue(), [&](const std::shared_ptr<CMGyroData>& d, const std::optional<NSError>&) {
        rates.push_back(d->rotationRate.y);
    });
    // Queues a made-up key event, so the press reaches the host through SDL's event queue when a
    // frame is pumped. SDL_PushEvent copies the event, so the local one may go out of scope.
    auto key = [](Uint32 type, SDL_Keycode sym) {
        SDL_Event e {};
        e.type = type;
        e.key.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        SDL_PushEvent(&e);
    };
    key(SDL_KEYDOWN, SDLK_PAGEUP);
    // The added nanosecond keeps rounding from leaving the step just short of 0.05 s.
    ASSERT_TRUE(desktop->pumpFrame(0.05 + 1e-9));
    EXPECT_DOUBLE_EQ(CMMotionSource::rotationRate().y, DesktopHost::kKeyTurnRate);
    // back() on an empty vector is undefined, so the test must stop here if no sample came.
    ASSERT_FALSE(rates.empty());
    EXPECT_DOUBLE_EQ(rates.back(), DesktopHost::kKeyTurnRate);
    key(SDL_KEYUP, SDLK_PAGEUP);
    // Release and new press are handled in one pump, in queue order, and the turn reverses.
    key(SDL_KEYDOWN, SDLK_PAGEDOWN);
    ASSERT_TRUE(desktop->pumpFrame(0.05 + 1e-9));
    EXPECT_DOUBLE_EQ(rates.back(), -DesktopHost::kKeyTurnRate);
    key(SDL_KEYUP, SDLK_PAGEDOWN);
    // With both keys up, samples must still arrive and carry a rate of zero; otherwise back()
    // would still show the last turn.
    ASSERT_TRUE(desktop->pumpFrame(0.05 + 1e-9));
    EXPECT_DOUBLE_EQ(rates.back(), 0);
    manager->stopGyroUpdates();
    desktop = nullptr;
    UIScreen::resetToDefault();
}
