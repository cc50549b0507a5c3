#pragma once
// Starting the app on a host. The app's main() calls HostRun with the arguments it was given and a
// launch function that builds the key window; the desktop window opens when a display is there
// (or --desktop is given), otherwise the app runs headless on the real clock and writes screenshots.
//
// The host's options (HostAddOptions) join the program's own on one command line.
#include <CoreGraphics/CGGeometry.h>

#include <functional>
#include <string>

namespace CLI {
class App;
}

struct HostLaunch {
    enum Mode { Auto, Desktop, Headless };
    Mode mode = Auto;
    CGSize screen { 375, 667 };
    double scale = 2;
    double windowScale = 1;
    // Headless: how long to run and where the screenshots go (screen-000.png, ... and screen-final.png).
    double seconds = 5;
    std::string screenshotDir = "screenshots";
    double screenshotEvery = 1;
};

// Adds the host's options to the program's command line, each filling `launch` when parsed:
// --desktop, --headless, --screen=WxH, --scale, --window-scale, --screenshots=DIR. A value out of
// range is refused by the parse with a message naming the option.
void HostAddOptions(CLI::App& cli, HostLaunch& launch);
// Configures the screen and the clock, runs `launch`, then runs the chosen host. Returns the exit
// status (non-zero when a forced desktop window cannot open or a screenshot cannot be written).
int HostRun(const HostLaunch& launch, const std::function<void()>& didFinishLaunching);
