#pragma once
// Foundation helpers of the app: the JSON text writers of request bodies and change hashes, the
// device model, the web user agent, the error-log hook and the user-name character check.
#include <Foundation/Json.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <Main/Libs/LXFoundation/LXMutableDictionary.h>

namespace NSObjectCategory {

// The JSON text of a dictionary as the app writes it (compact, "/" written "\/", UTF-8 kept).
// The signed POST signs these exact bytes and sends them as its body.
std::string jsonStringWithDictionary(const Json& dictionary);
std::string jsonStringWithDictionary(const LXMutableDictionary& dictionary);

// The same text with the keys of every object, at every level, in ascending order, so equal
// dictionaries give equal text whatever order their keys were set in. Values are written as they
// are: a text "true" stays a quoted text, distinct from the flag true. nullopt when the argument is
// not a dictionary.
std::optional<std::string> jsonStringWithCompareDictionary(const Json& dictionary);

// The handset's model identifier, e.g. "iPhone7,2".
std::string getDevice();

// "Mozilla/5.0 (<model>; OS <system version> like Mac OS X) AppleWebKit/600.1.4 (KHTML, like Gecko)
// Mobile/12F70 Folio/<app version> NetType/<network type>". The app version is the bundle's short
// version, the one the device query reports too.
std::string getUserAgent();

// The error-log hook: records nothing, so callers can go on as if it had logged.
template<class... Args>
inline void logErrorwith(Args&&...) {}

// NO for an empty text and for any piece of the nine-key keyboard's composing symbols
// "➊➋➌➍➎➏➐➑➒➓"; otherwise YES exactly when the text holds anything other than CJK letters
// U+4E00-U+9FA5, "_", Latin letters and digits.
bool stringContainsSpecial(std::string_view text);

} // namespace NSObjectCategory
