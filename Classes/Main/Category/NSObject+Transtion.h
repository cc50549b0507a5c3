#pragma once
// Window-wide screen transitions and the local time texts that records made on the device carry.
// Any object may call these; the receiver plays no part, so they are free functions.
#include <string>

namespace NSObjectTranstion {

// Each adds a transition (no key) to the key window's layer; it animates whatever change the current
// turn of the run loop commits. Without a key window nothing happens.
void topTranstionFade();      // fade, 0.2 s: how screens switch
void topTranstionMovein();    // move in from the top, 0.4 s
void rightTranstionCobe();    // "cube" from the right, 0.4 s
void leftTranstionCobe();     // "cube" from the left, 0.4 s
void transtionTwist();        // "oglFlip" from the left, 0.4 s
void transtionRippleEffect(); // "rippleEffect" from the bottom, 0.8 s
void transtionSuckEffect();   // "suckEffect" from the bottom, 0.8 s

// "yyyy-MM-dd HH:mm:ss" in the device's time zone, at the moment of the call.
std::string creatAt();
// The current moment in UTC as ISO 8601 with milliseconds ("2015-07-05T08:30:00.123Z").
std::string UpdateAt();

} // namespace NSObjectTranstion
