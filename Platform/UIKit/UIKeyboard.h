#pragma once
// The on-screen keyboard's stand-in: no keys are drawn, but it has a frame at the bottom of the
// screen (a configuration value) and sends the keyboard notifications with that frame, the
// animation duration and curve when a text input becomes or stops being first responder.
#include <CoreGraphics/CGGeometry.h>
#include <Foundation/Json.h>

class UIKeyboard {
public:
    struct Configuration {
        CGFloat height = 216;         // points; the frame spans the screen's width at its bottom
        double animationDuration = 0.25;
        long animationCurve = 7;      // the keyboard's own curve number
    };
    static Configuration configuration();
    static void setConfiguration(const Configuration& configuration);

    // Whether the keyboard is up.
    static bool isVisible();
    // The keyboard's frame when up (screen coordinates).
    static CGRect shownFrame();
    // The frame below the screen it slides from and to.
    static CGRect hiddenFrame();

    // Brings the keyboard up: will-change-frame and will-show now, did-show and did-change-frame when
    // the slide is over. Shown again (another input took over): will-show and did-show once more.
    static void show();
    // Takes it down: will-change-frame and will-hide now, did-hide and did-change-frame later.
    static void hide();
    // Forgets state between tests.
    static void reset();

    // The user-info dictionary of a notification moving from `begin` to `end`.
    static Json userInfo(CGRect begin, CGRect end);
};

// A keyboard frame from a notification's user info (zero when missing).
CGRect UIKeyboardFrameFromUserInfo(const Json& userInfo, const std::string& key);
