/*
 * Turns command-line text into a HostLaunch and runs the app from it. The screen and scale options
 * arrive as strings and are read twice, first by a validator that words the refusal, then by the
 * callback that stores the number. HostRun takes the filled HostLaunch, chooses between a window
 * and a headless run, and calls the launch function once the host object exists but before it
 * opens or advances.
 */
#include <Host/HostMain.h>

#include <Host/DesktopHost.h>
#include <Host/HeadlessHost.h>

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

// A finite number in [lo, hi] written out whole ("2", "1.5"; not "2x" or "nan").
std::optional<double> numberIn(const std::string& text, double lo, double hi)
{
    // strtod skips leading spaces by itself, so " 2" has to be refused here. Empty text would pass
    // the end check below and read as 0.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())))
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // "2x" stops strtod one character short of the end, and "1e999" sets errno. "nan" needs
    // isfinite, because it compares false with both bounds and would slip through the range test.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v) || v < lo || v > hi)
        return std::nullopt;
    return v;
}

std::string range(double lo, double hi)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g to %g", lo, hi);
    return text;
}

CLI::Validator numberValidator(double lo, double hi)
{
    return CLI::Validator(
        [lo, hi](std::string& value) -> std::string {
            return numberIn(value, lo, hi) ? std::string() : "\"" + value + "\" is not a number from " + range(lo, hi);
        },
        "NUMBER " + range(lo, hi));
}

// Screen sides in points: from a small watch-sized screen to a large tablet's.
constexpr double kMinSide = 100, kMaxSide = 2048;

std::optional<CGSize> screenSize(const std::string& text)
{
    // Splits at the first x, so "375x667" gives 375 and 667, while "375x667x2" leaves "667x2" as
    // the height and numberIn refuses it.
    const auto x = text.find('x');
    if (x == std::string::npos)
        return std::nullopt;
    auto w = numberIn(text.substr(0, x), kMinSide, kMaxSide);
    auto h = numberIn(text.substr(x + 1), kMinSide, kMaxSide);
    if (!w || !h)
        return std::nullopt;
    return CGSize { *w, *h };
}

} // namespace

// The callbacks keep a reference to `launch`, so it must outlive the parse. `seconds` and
// `screenshotEvery` get no option here and keep the caller's values.
void HostAddOptions(CLI::App& cli, HostLaunch& launch)
{
    auto* desktop = cli.add_flag_callback(
        "--desktop", [&launch] { launch.mode = HostLaunch::Desktop; }, "Open the desktop window (default: when a display is there, else --headless)");
    auto* headless = cli.add_flag_callback(
        "--headless", [&launch] { launch.mode = HostLaunch::Headless; }, "Play the first launch without a window, one screenshot per screen");
    // Giving both flags is a parse error, so the mode never depends on which came last.
    desktop->excludes(headless);
    headless->excludes(desktop);

    char screen[64];
    std::snprintf(screen, sizeof screen, "%gx%g", launch.screen.width, launch.screen.height);
    // The callback dereferences without a test because CLI11 runs the check first and stops at a
    // refusal. Both must keep the same limits, here and in the two scale options below.
    cli.add_option_function<std::string>(
           "--screen", [&launch](const std::string& v) { launch.screen = *screenSize(v); }, "The phone's screen in points")
        ->type_name("WxH")
        ->default_str(screen)
        ->check(CLI::Validator(
            [](std::string& v) -> std::string {
                return screenSize(v) ? std::string() : "\"" + v + "\" is not WIDTHxHEIGHT, each side from " + range(kMinSide, kMaxSide);
            },
            ""));
    cli.add_option_function<std::string>(
           "--scale", [&launch](const std::string& v) { launch.scale = *numberIn(v, 1, 4); }, "Pixels per point")
        ->type_name("NUMBER")
        ->default_str(CLI::detail::to_string(launch.scale))
        ->check(numberValidator(1, 4).description(""));
    cli.add_option_function<std::string>(
           "--window-scale", [&launch](const std::string& v) { launch.windowScale = *numberIn(v, 0.25, 8); },
           "Desktop: the window's size as a multiple of the screen's")
        ->type_name("NUMBER")
        ->default_str(CLI::detail::to_string(launch.windowScale))
        ->check(numberValidator(0.25, 8).description(""));
    cli.add_option("--screenshots", launch.screenshotDir, "Headless: the folder the screenshots are written to")
        ->type_name("DIR")
        ->capture_default_str()
        ->check(CLI::Validator([](std::string& v) { return v.empty() ? std::string("the folder name is empty") : std::string(); }, ""));
}

int HostRun(const HostLaunch& l, const std::function<void()>& didFinishLaunching)
{
    // A forced mode short-circuits the test, so the display is looked for only in Auto.
    bool desktop = l.mode == HostLaunch::Desktop || (l.mode == HostLaunch::Auto && DesktopHost::displayAvailable());
    if (desktop) {
        DesktopOptions o;
        o.host = { l.screen, l.scale, true };
        o.windowScale = l.windowScale;
        DesktopHost host(o);
        if (didFinishLaunching)
            didFinishLaunching();
        if (!host.open()) {
            std::fprintf(stderr, "folio: cannot open the desktop window: %s\n", host.lastError().c_str());
            return 1;
        }
        host.run();
        return 0;
    }
    HeadlessHost host({ l.screen, l.scale, true });
    if (didFinishLaunching)
        didFinishLaunching();
    std::error_code ec;
    // With an error_code this does not throw; a folder that cannot be made is left to show up in
    // the screenshot results.
    std::filesystem::create_directories(l.screenshotDir, ec);
    int shots = 0;
    double elapsed = 0;
    bool ok = true;
    while (elapsed < l.seconds) {
        // The last step is cut to what remains: 2.5 seconds at one shot per second gives steps of
        // 1, 1 and 0.5, and files 000 to 002.
        double step = std::min(l.screenshotEvery, l.seconds - elapsed);
        host.advance(step);
        elapsed += step;
        char name[32];
        std::snprintf(name, sizeof name, "screen-%03d.png", shots++);
        // The screenshot call stands before && so that later pictures are still attempted after
        // one has failed.
        ok = host.screenshot((std::filesystem::path(l.screenshotDir) / name).string()) && ok;
    }
    // No time passes between the loop's last picture and this one, so it shows the same moment
    // under a fixed name.
    ok = host.screenshot((std::filesystem::path(l.screenshotDir) / "screen-final.png").string()) && ok;
    if (!ok)
        std::fprintf(stderr, "folio: cannot write screenshots to %s\n", l.screenshotDir.c_str());
    return ok ? 0 : 1;
}
