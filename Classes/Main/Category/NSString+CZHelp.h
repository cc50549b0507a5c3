#pragma once
// NSString(CZHelp): the size a text takes in one font within a box, as the feedback bubbles measure
// their texts.
#include <CoreGraphics/CGGeometry.h>

#include <memory>
#include <string>

class UIFont;

namespace NSStringCZHelp {

// The bounding rectangle's size of `text` drawn with `font` as its only attribute within
// `andMaxSize`, laid out from the line fragment origin (option 1 alone); not rounded.
CGSize sizeWithFont(const std::string& text, const std::shared_ptr<UIFont>& font, CGSize andMaxSize);

} // namespace NSStringCZHelp
