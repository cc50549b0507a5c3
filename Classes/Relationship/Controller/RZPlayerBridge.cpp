/*
 * Builds the JavaScript a work page needs and turns an address the page navigates to into a
 * Command. readCommand tries the fixed words first, then the two forms that carry a value, and
 * returns a Command of kind None when nothing matches or a value is refused. Nothing is remembered
 * between calls, so each address is judged by itself.
 */
#include <Relationship/Controller/RZPlayerBridge.h>

#include <Foundation/NSURL.h>

#include <algorithm>
#include <cctype>

namespace RZPlayerBridge {

namespace {

constexpr std::string_view kScheme = "folioapp:";

// substr cuts the count down to the text's own length, so a text shorter than the prefix simply
// compares unequal.
bool beginsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool isWebAddress(const std::string& address)
{
    auto url = NSURL::URLWithString(address);
    if (!url || url->host().empty())
        return false;
    std::string scheme = url->scheme();
    // The scheme is lowered first, so "HTTPS" passes as well; tolower needs the unsigned char,
    // since other negative values are undefined for it.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return scheme == "http" || scheme == "https";
}

} // namespace

std::string workListScript(const std::vector<RZPlayerItem>& works)
{
    return "window.folio.workList = " + RZPlayerItems::pageIDList(works);
}

std::vector<std::string> pageScripts(const std::vector<RZPlayerItem>& works)
{
    // defineFolio comes first because the other three assign to members of the object it creates.
    return { defineFolio, workListScript(works), full, noRefresh };
}

Command readCommand(const std::string& address)
{
    Command command;
    if (!beginsWith(address, kScheme))
        return command;
    const std::string_view rest = std::string_view(address).substr(kScheme.size());
    static const std::pair<std::string_view, CommandKind> words[] = {
        { "enterFullScreen", CommandKind::EnterFullScreen },
        { "leaveFullScreen", CommandKind::LeaveFullScreen },
        { "switchWorkStart", CommandKind::SwitchWorkStart },
        { "switchFirst", CommandKind::SwitchFirst },
        { "switchLast", CommandKind::SwitchLast },
    };
    for (const auto& [word, kind] : words)
        if (rest == word) {
            command.kind = kind;
            return command;
        }
    constexpr std::string_view kSwitchEnd = "switchWorkEnd:";
    if (beginsWith(rest, kSwitchEnd)) {
        const std::string_view digits = rest.substr(kSwitchEnd.size());
        // Digits only, and few enough to be a position in a list.
        if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return command;
        command.kind = CommandKind::SwitchWorkEnd;
        // Nine digits give at most 999999999, so the conversion cannot overflow:
        // "switchWorkEnd:12" gives index 12.
        command.index = std::stoll(std::string(digits));
        return command;
    }
    constexpr std::string_view kOpen = "open:";
    if (beginsWith(rest, kOpen)) {
        std::string target(rest.substr(kOpen.size()));
        if (!isWebAddress(target))
            return command;
        command.kind = CommandKind::Open;
        command.address = std::move(target);
        return command;
    }
    return command;
}

} // namespace RZPlayerBridge
