#pragma once
// What the work player and its pages say to each other: the scripts the player runs after every
// load of a work page, and the reading of the "folioapp:" commands a page sends by navigating.
// A command counts only when the address begins with "folioapp:" and the rest is exactly one of the
// command words; "switchWorkEnd:" takes digits only, "open:" an http(s) address only (a file or app
// address would show something that is not the work's). The player acts on commands only from
// documents of the configured service hosts.
#include <Relationship/Model/RZPlayerItem.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace RZPlayerBridge {

inline constexpr const char* defineFolio = "window.folio = {}";
inline constexpr const char* full = "folio.full = true";
inline constexpr const char* noRefresh = "folio.noRefresh = true";
// "window.folio.workList = [..]" with every id of the list ("[]" for an empty one).
std::string workListScript(const std::vector<RZPlayerItem>& works);
// The four scripts in the order they run.
std::vector<std::string> pageScripts(const std::vector<RZPlayerItem>& works);

enum class CommandKind {
    None,            // not a command, or not one the player knows: the load goes on, nothing runs
    EnterFullScreen,
    LeaveFullScreen,
    SwitchWorkStart,
    SwitchWorkEnd,   // `index`: the work the page made current
    SwitchFirst,     // the page reached its first work: nothing to do
    SwitchLast,      // the page reached its last work: nothing to do
    Open,            // `address`: an http(s) page to show in the viewer
};

struct Command {
    CommandKind kind = CommandKind::None;
    int64_t index = 0;
    std::string address;
};

Command readCommand(const std::string& address);

} // namespace RZPlayerBridge
