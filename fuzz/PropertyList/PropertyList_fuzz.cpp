// Arbitrary bytes as a property list (the category list is a bundle file, but a plist is a format
// with two parsers behind one call): parsing must refuse what is not a whole list without reading out
// of bounds; what it gives has a depth within the limit, and our XML of it reads back as itself
// whenever its texts are ones XML can carry.
#include "support/FuzzCheck.h"

#include <Foundation/NSPropertyList.h>

#include <cstdint>
#include <string_view>

namespace {

int depthOf(const Json& v)
{
    int deepest = 0;
    if (v.is_array() || v.is_object())
        for (const auto& item : v)
            deepest = std::max(deepest, depthOf(item));
    return deepest + 1;
}

// Texts XML 1.0 carries unchanged: printable characters, tab and newline (no other control
// characters, no carriage return, which XML reading folds), and valid UTF-8.
bool xmlSafeText(const std::string& s)
{
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n')
                return false;
            if (c == 0x7f)
                return false;
            ++i;
            continue;
        }
        const int n = c >= 0xf0 && c < 0xf5 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
        if (n == 0 || i + n > s.size())
            return false;
        for (int k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

bool roundTrips(const Json& v)
{
    switch (v.type()) {
    case Json::value_t::string: return xmlSafeText(v.get_ref<const std::string&>()) && !v.get_ref<const std::string&>().empty();
    case Json::value_t::array:
        for (const auto& item : v)
            if (!roundTrips(item))
                return false;
        return true;
    case Json::value_t::object:
        for (auto it = v.begin(); it != v.end(); ++it)
            if (!xmlSafeText(it.key()) || it.key().empty() || !roundTrips(it.value()))
                return false;
        return true;
    case Json::value_t::number_float: return false; // a real's text form may round
    default: return true;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto value = NSPropertyListSerialization::propertyListWithData(bytes);
    if (!value)
        return 0;
    FUZZ_CHECK(depthOf(*value) <= 257);
    const auto text = NSPropertyListSerialization::dataWithPropertyList(*value);
    FUZZ_CHECK(text); // every value the reader gives has a plist form
    const auto again = NSPropertyListSerialization::propertyListWithData(*text);
    if (roundTrips(*value) && value->size() < 4096) {
        FUZZ_CHECK(again);
        FUZZ_CHECK(*again == *value);
    }
    return 0;
}
