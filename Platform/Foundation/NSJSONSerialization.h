#pragma once
// NSJSONSerialization in the shape the app calls it, over the one JSON value type (Foundation/Json.h).
// Containers are always mutable; NSNull is a Json null, distinct from a missing key; flags stay
// apart from numbers.
#include <Foundation/Json.h>

#include <optional>
#include <string>
#include <string_view>

enum NSJSONWritingOptions : unsigned {
    NSJSONWritingSortedKeys = 1 << 1,
};

namespace NSJSONSerialization {
// The value of JSON text, or nullopt (with a reason in `error`) when it is not valid JSON.
inline std::optional<Json> JSONObjectWithData(std::string_view data, std::string* error = nullptr)
{
    auto v = JSON::parse(data);
    if (!v && error)
        *error = "The data couldn't be read because it isn't in the correct format.";
    return v;
}
// The app's compact text ("/" written "\/", UTF-8 kept); sorted keys on request.
inline std::string dataWithJSONObject(const Json& value, unsigned options = 0)
{
    return (options & NSJSONWritingSortedKeys) ? JSON::writeSorted(value) : JSON::write(value);
}
// Only arrays and dictionaries are top-level JSON objects for the platform.
inline bool isValidJSONObject(const Json& value) { return value.is_array() || value.is_object(); }
} // namespace NSJSONSerialization
