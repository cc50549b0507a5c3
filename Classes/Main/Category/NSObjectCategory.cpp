/*
 * Writes dictionaries as JSON text, describes the device to web servers and checks names for
 * characters outside a small allowed set. The functions are independent of each other and keep no
 * state here; the device facts are read anew on each call.
 */
#include <Main/Category/NSObjectCategory.h>

#include <Foundation/Device.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSString.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>

#include <cstdint>

namespace NSObjectCategory {

std::string jsonStringWithDictionary(const Json& dictionary) { return JSON::write(dictionary); }

std::string jsonStringWithDictionary(const LXMutableDictionary& dictionary) { return JSON::write(dictionary.json()); }

std::optional<std::string> jsonStringWithCompareDictionary(const Json& dictionary)
{
    if (!dictionary.is_object())
        return std::nullopt;
    return JSON::writeSorted(dictionary);
}

std::string getDevice() { return Device::current().model; }

std::string getUserAgent()
{
    const DeviceFacts facts = Device::current();
    std::string version;
    // Without a main bundle the version stays empty and the rest of the text is still built.
    if (auto bundle = NSBundle::mainBundle())
        version = bundle->shortVersion();
    return "Mozilla/5.0 (" + facts.model + "; OS " + facts.systemVersion
        + " like Mac OS X) AppleWebKit/600.1.4 (KHTML, like Gecko) Mobile/12F70 Folio/" + version
        + " NetType/" + facts.networkType;
}

bool stringContainsSpecial(std::string_view text)
{
    if (text.empty())
        return false;
    static constexpr std::string_view composing = "➊➋➌➍➎➏➐➑➒➓";
    // The whole text must be one unbroken run of the symbols: "➊➋" passes here, while "➋➊" or "➊a"
    // goes on to the loop and counts as special.
    if (composing.find(text) != std::string_view::npos)
        return false;
    for (size_t i = 0; i < text.size();) {
        // Malformed bytes read as U+FFFD, which is special.
        const NSString::UTF8Char ch = NSString::decodeUTF8(text, i);
        const char32_t cp = ch.codePoint;
        i += ch.length;
        // Spaces, hyphens, emoji and accented letters fall outside these ranges, so one of them is
        // enough to return true.
        const bool allowed = (cp >= 0x4E00 && cp <= 0x9FA5) || cp == '_' || (cp >= 'a' && cp <= 'z')
            || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9');
        if (!allowed)
            return true;
    }
    return false;
}

} // namespace NSObjectCategory
