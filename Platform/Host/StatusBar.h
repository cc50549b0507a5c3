#pragma once
// The phone's status bar as the hosts draw it above every window: signal, carrier and network on
// the left, the time in the middle, the battery on the right. What it shows is read each frame:
// shown or hidden and dark or light ink from the application (the front screen's preferences and
// the app-wide calls), the carrier and the network type from the device facts, the time from
// NSDate (which follows the run loop's clock when it is pinned) in the device's time zone.
#include <CoreGraphics/CGImage.h>
#include <UIKit/UIKitDefines.h>

#include <string>

struct StatusBarContent {
    bool hidden = false;
    UIStatusBarStyle style = UIStatusBarStyleDefault;
    std::string carrier;     // "" without a SIM: no signal dots, no name
    std::string networkType; // "WIFI" draws the fan; "2G".."LTE" are written; "notReachable" nothing
    std::string time;        // "9:41"
    double batteryLevel = 1; // 0...1
};

namespace StatusBar {

// What the bar shows now. Asks the application to read its front screen's preferences first.
StatusBarContent current();
// The time text for a moment, "H:mm" in the device's time zone.
std::string timeText(double secondsSince1970);
// The bar, `width` points wide and 20 high, at `scale`; transparent where nothing is drawn.
// nullptr when hidden.
CGImageRef render(const StatusBarContent& content, CGFloat width, CGFloat scale);

} // namespace StatusBar
