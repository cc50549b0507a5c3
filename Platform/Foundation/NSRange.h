#pragma once
// A range of UTF-16 code units in a text, as the platform's text APIs count them.
#include <cstddef>
#include <limits>

inline constexpr size_t NSNotFound = std::numeric_limits<size_t>::max();

struct NSRange {
    size_t location = NSNotFound;
    size_t length = 0;
    size_t end() const { return location + length; }
    bool found() const { return location != NSNotFound; }
    bool operator==(const NSRange&) const = default;
};

inline NSRange NSMakeRange(size_t location, size_t length) { return NSRange { location, length }; }
