#pragma once
// Headless: plays the app's first launch as far as the app's screens reach, writing a screenshot of
// each screen reached (01-<name>.png, 02-...) to the host's screenshot folder.
//
// The play runs on the manual clock, so every picture is the same on every run: it waits (in real
// time, the clock standing still) for every service answer, then moves the clock in fixed steps
// until the screen's animations have finished, and shoots. Against the local stand-in in a fresh
// sandbox "now" is pinned as well, so the status bar's time and every date the app writes are
// fixed; a kept home keeps real dates, so that what the play stores holds on the next launch.
#include <Host/HostMain.h>

#include <functional>
#include <string>

namespace orchid {
class OrchidLocal;
}

namespace FirstLaunchPlay {

// The moment the play pins "now" to against the local stand-in: 2015-07-01 09:41:00 in Shanghai.
inline constexpr double kPinnedNow = 1435714860;

// `localService`, when the app talks to the in-process stand-in, lets the play hold the work
// creation back while the creating screen is shot and, with `pinNow`, pin "now" (the stand-in then
// accepts request dates of that moment). Returns the exit status.
int run(const HostLaunch& launch, const std::function<void()>& launchApp, const std::string& username, const std::string& password,
    orchid::OrchidLocal* localService = nullptr, bool pinNow = false);

} // namespace FirstLaunchPlay
