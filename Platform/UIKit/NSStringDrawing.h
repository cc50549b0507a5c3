#pragma once
// Measuring and drawing plain strings with attributes (NSString(NSStringDrawing) and the older
// UIStringDrawing forms), all through the text engine (TextLayout.h). Drawing goes to the current
// UIGraphics context; y grows downwards.
#include <CoreGraphics/CGGeometry.h>
#include <UIKit/NSAttributedString.h>
#include <UIKit/NSParagraphStyle.h>

#include <memory>
#include <string>

class UIFont;

namespace NSStringDrawing {

// Options: NSStringDrawingOptions bits (35 = line-fragment origin | font leading | truncate last
// line). With the line-fragment origin the rect starts at (0, 0); without it the text is one line
// and the rect starts at (0, -ascender) (the baseline origin).
CGRect boundingRectWithSize(const std::string& text, CGSize size, unsigned options, const NSAttributes& attributes, const void* context = nullptr);
// One line, unrounded.
CGSize sizeWithAttributes(const std::string& text, const NSAttributes& attributes);
void drawAtPoint(const std::string& text, CGPoint point, const NSAttributes& attributes);
void drawInRect(const std::string& text, CGRect rect, const NSAttributes& attributes);
void drawWithRect(const std::string& text, CGRect rect, unsigned options, const NSAttributes& attributes, const void* context = nullptr);

// The older forms: sizes rounded up to whole points, as they were on the platform.
CGSize sizeWithFont(const std::string& text, const std::shared_ptr<UIFont>& font);
CGSize sizeWithFont(const std::string& text, const std::shared_ptr<UIFont>& font, CGSize constrainedToSize);
CGSize sizeWithFont(const std::string& text, const std::shared_ptr<UIFont>& font, CGSize constrainedToSize, NSLineBreakMode lineBreakMode);
CGSize sizeWithFont(const std::string& text, const std::shared_ptr<UIFont>& font, CGFloat forWidth, NSLineBreakMode lineBreakMode);
CGSize drawAtPoint(const std::string& text, CGPoint point, const std::shared_ptr<UIFont>& font);
CGSize drawInRect(const std::string& text, CGRect rect, const std::shared_ptr<UIFont>& font);
CGSize drawInRect(const std::string& text, CGRect rect, const std::shared_ptr<UIFont>& font, NSLineBreakMode lineBreakMode, NSTextAlignment alignment);

} // namespace NSStringDrawing
