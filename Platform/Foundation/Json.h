#pragma once
// The one JSON value type for dictionaries and arrays from the service, request bodies and records.
// Objects keep insertion order, so a parameter dictionary writes its keys in the order they were set.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using Json = nlohmann::ordered_json;

namespace JSON {

// Parses JSON text. Returns nullopt on malformed or truncated text; never throws.
std::optional<Json> parse(std::string_view text);

// The app's exact JSON text: compact, "/" written "\/", non-ASCII kept as UTF-8, control characters
// as \uXXXX, integers without a fraction, other numbers in their shortest round-trip form.
std::string write(const Json& value);

// Appends `s` as a JSON string in the writer's form (quoted, escaped as above, invalid UTF-8 as
// U+FFFD). For code that writes JSON text straight from records.
void appendString(std::string& out, std::string_view s);
// The most bytes appendString writes for a string of `bytes` bytes (every byte as \u00XX, quotes).
constexpr size_t maxStringText(size_t bytes) { return 6 * bytes + 2; }
// The same text written to `out`, which has room for maxStringText(s.size()) bytes; returns its end.
char* writeString(char* out, std::string_view s);

// The same text with every object's keys in ascending byte order, so equal dictionaries give equal
// text whatever order their keys were set in (the change hashes depend on this).
std::string writeSorted(const Json& value);

// Safe accessors: a missing key, a null or a value of the wrong type reads as nullopt / the fallback.
// They never throw. `object` may itself be of any type.
const Json* find(const Json& object, std::string_view key);
// A value read as a text: a text as it is, a number as its description (NSString::numberDescription:
// integers without a fraction, others with up to 15 significant digits), nothing else.
std::optional<std::string> text(const Json& value);
std::optional<std::string> string(const Json& object, std::string_view key);
// Numbers, and texts that start with a number ("12abc" reads 12, as the platform's integerValue).
std::optional<int64_t> integer(const Json& object, std::string_view key);
std::optional<double> number(const Json& object, std::string_view key);
// true/false, non-zero numbers, and texts "true"/"yes"/"1" (case-insensitive).
std::optional<bool> flag(const Json& object, std::string_view key);
const Json* array(const Json& object, std::string_view key);
const Json* dictionary(const Json& object, std::string_view key);

int64_t integerOr(const Json& object, std::string_view key, int64_t fallback);
std::string stringOr(const Json& object, std::string_view key, std::string fallback = {});

} // namespace JSON
