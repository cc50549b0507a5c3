#pragma once
// Property lists (the platform's .plist files, XML or binary) read through libplist into the one
// value type, Json. Dictionaries keep the file's key order, integers are 64-bit signed, reals
// doubles, dates seconds since 1970 (a number), data bytes a Json binary value, UIDs integers.
// Reading never throws; anything that is not a whole property list gives nothing.
#include <Foundation/Json.h>

#include <optional>
#include <string>
#include <string_view>

namespace NSPropertyListSerialization {
// The value of a property list held in `data` (XML or binary form, told apart by its first bytes);
// nullopt when it is malformed, truncated, empty or nested deeper than 256 levels.
std::optional<Json> propertyListWithData(std::string_view data);
// The XML form of `value` (objects as dictionaries, texts, integers, reals, flags, binary as data;
// null has no plist form, so a value holding one gives nullopt).
std::optional<std::string> dataWithPropertyList(const Json& value);
} // namespace NSPropertyListSerialization

namespace NSPropertyList {
// The root array of the file at `path` (NSArray's arrayWithContentsOfFile:): empty when the file is
// missing, unreadable, malformed or its root is not an array. A failure to read is logged.
Json arrayWithContentsOfFile(const std::string& path);
// The root dictionary of the file at `path`, empty on the same failures.
Json dictionaryWithContentsOfFile(const std::string& path);
} // namespace NSPropertyList
