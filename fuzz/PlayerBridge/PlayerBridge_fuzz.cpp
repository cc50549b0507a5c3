// Arbitrary bytes as an address a work page navigates to inside the player, and as the ids of the
// list the player hands that page. Nothing may crash, and the reading keeps to its rules: only a
// "folioapp:" address is a command; the bare words count only when the rest is exactly the word;
// "switchWorkEnd:" takes one to nine digits and reports their value; "open:" takes an http(s)
// address with a host and reports it unchanged. The page's list script holds every id in order,
// and the player's list finds each record at its place.
#include "support/FuzzCheck.h"

#include <Foundation/Json.h>
#include <Foundation/NSURL.h>
#include <Relationship/Controller/RZPlayerBridge.h>
#include <Relationship/Model/RZPlayerList.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

bool beginsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

void checkCommand(const std::string& address)
{
    using K = RZPlayerBridge::CommandKind;
    const RZPlayerBridge::Command command = RZPlayerBridge::readCommand(address);
    if (!beginsWith(address, "folioapp:")) {
        FUZZ_CHECK(command.kind == K::None);
        return;
    }
    const std::string_view rest = std::string_view(address).substr(9);
    switch (command.kind) {
    case K::EnterFullScreen: FUZZ_CHECK(rest == "enterFullScreen"); break;
    case K::LeaveFullScreen: FUZZ_CHECK(rest == "leaveFullScreen"); break;
    case K::SwitchWorkStart: FUZZ_CHECK(rest == "switchWorkStart"); break;
    case K::SwitchFirst: FUZZ_CHECK(rest == "switchFirst"); break;
    case K::SwitchLast: FUZZ_CHECK(rest == "switchLast"); break;
    case K::SwitchWorkEnd: {
        FUZZ_CHECK(beginsWith(rest, "switchWorkEnd:"));
        const std::string_view digits = rest.substr(14);
        FUZZ_CHECK(!digits.empty() && digits.size() <= 9);
        FUZZ_CHECK(std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }));
        FUZZ_CHECK(command.index >= 0 && command.index <= 999999999);
        int64_t value = 0;
        for (char c : digits)
            value = value * 10 + (c - '0');
        FUZZ_CHECK(command.index == value);
        break;
    }
    case K::Open: {
        FUZZ_CHECK(beginsWith(rest, "open:"));
        FUZZ_CHECK(rest.substr(5) == command.address);
        auto url = NSURL::URLWithString(command.address);
        FUZZ_CHECK(url && !url->host().empty());
        std::string scheme = url->scheme();
        std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        FUZZ_CHECK(scheme == "http" || scheme == "https");
        break;
    }
    case K::None:
        // Not one of the words: the words themselves always count.
        FUZZ_CHECK(rest != "enterFullScreen" && rest != "leaveFullScreen" && rest != "switchWorkStart" && rest != "switchFirst"
            && rest != "switchLast");
        break;
    }
    if (command.kind != K::Open)
        FUZZ_CHECK(command.address.empty());
    if (command.kind != K::SwitchWorkEnd)
        FUZZ_CHECK(command.index == 0);
}

void checkList(const uint8_t* data, size_t size)
{
    // Every eight bytes one work; up to 32 of them.
    auto shared = std::make_shared<std::vector<std::shared_ptr<RZWorkList>>>();
    for (size_t at = 0; at + 8 <= size && shared->size() < 32; at += 8) {
        auto work = std::make_shared<RZWorkList>();
        std::memcpy(&work->ID, data + at, 8);
        shared->push_back(work);
    }
    const RZPlayerList list(shared);
    FUZZ_CHECK(list.isList(shared));
    FUZZ_CHECK(list.size() == shared->size());
    const std::vector<RZPlayerItem> items = list.items();
    FUZZ_CHECK(items.size() == shared->size());
    for (size_t i = 0; i < shared->size(); ++i) {
        FUZZ_CHECK(RZPlayerItems::workID(list[i]) == (*shared)[i]->ID);
        const auto found = list.find((*shared)[i].get());
        // The first entry holding that record (each record stands once here).
        FUZZ_CHECK(found && *found == i);
    }
    FUZZ_CHECK(!RZPlayerItems::isValid(list[shared->size()]));

    const std::string script = RZPlayerBridge::workListScript(items);
    constexpr std::string_view head = "window.folio.workList = ";
    FUZZ_CHECK(beginsWith(script, head));
    const auto parsed = JSON::parse(script.substr(head.size()));
    FUZZ_CHECK(parsed && parsed->is_array() && parsed->size() == items.size());
    for (size_t i = 0; i < items.size(); ++i)
        FUZZ_CHECK((*parsed)[i].is_number_integer() && (*parsed)[i].get<int64_t>() == (*shared)[i]->ID);
    const auto scripts = RZPlayerBridge::pageScripts(items);
    FUZZ_CHECK(scripts.size() == 4 && scripts[1] == script);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    checkCommand(std::string(reinterpret_cast<const char*>(data), size));
    checkList(data, size);
    return 0;
}
