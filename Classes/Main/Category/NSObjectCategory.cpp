#include <Main/Category/NSObjectCategory.h>

#include <Foundation/Device.h>
#include <Foundation/NSBundle.h>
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
    if (auto bundle = NSBundle::mainBundle())
        version = bundle->shortVersion();
    return "Mozilla/5.0 (" + facts.model + "; OS " + facts.systemVersion
        + " like Mac OS X) AppleWebKit/600.1.4 (KHTML, like Gecko) Mobile/12F70 Folio/" + version
        + " NetType/" + facts.networkType;
}

namespace {

// Decodes UTF-8; invalid bytes give U+FFFD (which is "special").
bool nextCodePoint(std::string_view s, size_t& i, char32_t& cp)
{
    if (i >= s.size())
        return false;
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        cp = 0xFFFD;
        ++i;
        return true;
    }
    cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) {
        const unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) {
            cp = 0xFFFD;
            ++i;
            return true;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += len;
    return true;
}

} // namespace

bool stringContainsSpecial(std::string_view text)
{
    if (text.empty())
        return false;
    static constexpr std::string_view composing = "➊➋➌➍➎➏➐➑➒➓";
    if (composing.find(text) != std::string_view::npos)
        return false;
    size_t i = 0;
    char32_t cp = 0;
    while (nextCodePoint(text, i, cp)) {
        const bool allowed = (cp >= 0x4E00 && cp <= 0x9FA5) || cp == '_' || (cp >= 'a' && cp <= 'z')
            || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9');
        if (!allowed)
            return true;
    }
    return false;
}

} // namespace NSObjectCategory
