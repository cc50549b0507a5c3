#pragma once
// Colours from the texts the service and the layouts use: "#RRGGBB" and "rgba(r,g,b,a)".
#include <UIKit/UIColor.h>

#include <memory>
#include <optional>
#include <string_view>

namespace UIColorCategory {

// Empty or missing text: clear. A text without "#": read as "rgba(...)". Otherwise trimmed of white
// space and line breaks: "#" and exactly six hex digits give that colour at alpha 1; anything else
// (too short, another length, a non-hex digit) gives white.
std::shared_ptr<UIColor> colorWithHexString(const std::optional<std::string>& text);
std::shared_ptr<UIColor> colorWithHexString(std::string_view text);

// "rgba(r, g, b, a)": red, green and blue from 0 to 255, alpha from 0 to 1 (each clamped). A text
// that is not four numbers gives white.
std::shared_ptr<UIColor> colorWithRGBAString(std::string_view text);

} // namespace UIColorCategory
