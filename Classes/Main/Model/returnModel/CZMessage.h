#pragma once
// One bubble of the feedback conversation: its text, the minute it was added to the screen
// ("HH:mm", local time), whose it is (0 the user's own; any other value a reply of the developers)
// and whether its time line is left out (the previous bubble carries the same minute).
#include <cstdint>
#include <string>

struct CZMessage {
    std::string text;
    std::string time;
    int32_t type = 0;
    bool hideTime = false;
};
