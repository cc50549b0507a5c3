/*
 * Measures and draws plain strings by wrapping the text in an attributed string for the length of
 * one call. The attribute forms hand over to that string's own methods. The font forms first build
 * attributes from font and paragraph style, and those with a size limit or a line-break mode run
 * their own text layout. Sizes from the font forms are rounded up, those from the attribute forms
 * are passed on as they come.
 */
#include <UIKit/NSStringDrawing.h>
#include <UIKit/TextLayout.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGraphics.h>

#include <cmath>

namespace {
// Taking off 1e-9 first absorbs calculation noise: 20.0000000001 stays 20 instead of becoming 21,
// while 20.2 still becomes 21.
CGSize ceilSize(CGSize s) { return CGSizeMake(std::ceil(s.width - 1e-9), std::ceil(s.height - 1e-9)); }
// Used as a height that no real text reaches, yet finite, so arithmetic on it does not start from
// infinity.
constexpr CGFloat kBig = std::numeric_limits<float>::max();

// A null font leaves the font attribute out, and a missing alignment keeps the style's own
// default. The style is new for each call, so changing it here reaches no other text.
NSAttributes fontAttributes(const std::shared_ptr<UIFont>& font, NSLineBreakMode mode, std::optional<NSTextAlignment> alignment = std::nullopt)
{
    NSAttributes a;
    if (font)
        a[NSFontAttributeName] = font;
    auto style = NSParagraphStyle::defaultParagraphStyle();
    style->lineBreakMode = mode;
    if (alignment)
        style->alignment = *alignment;
    a[NSParagraphStyleAttributeName] = style;
    return a;
}
}

namespace NSStringDrawing {

CGRect boundingRectWithSize(const std::string& text, CGSize size, unsigned options, const NSAttributes& attributes, const void* context)
{
    return NSAttributedString::create(text, attributes)->boundingRectWithSize(size, options, context);
}

CGSize sizeWithAttributes(const std::string& text, const NSAttributes& attributes)
{
    return NSAttributedString::create(text, attributes)->size();
}

void drawAtPoint(const std::string& text, CGPoint point, const NSAttributes& attributes)
{
    NSAttributedString::create(text, attributes)->drawAtPoint(point);
}

void drawInRect(const std::string& text, CGRect rect, const NSAttributes& attributes)
{
    NSAttributedString::create(text, attributes)->drawInRect(rect);
}

void drawWithRect(const std::string& text, CGRect rect, unsigned options, const NSAttributes& attributes, const void* context)
{
    NSAttributedString::create(text, attributes)->drawWithRect(rect, options, context);
}

CGSize sizeWithFont(const std::string& text, const std::shared_ptr<UIFont>& font)
{
    return ceilSize(sizeWithAttributes(text, fontAttributes(font, NSLineBreakByWordWrapping)));
}

CGSize sizeWithFont(const std::string& text, const std::shared_ptr<UIFont>& font, CGSize constrainedToSize)
{
    return sizeWithFont(text, font, constrainedToSize, NSLineBreakByWordWrapping);
}

CGSize sizeWithFont(const std::string& text, const std::shared_ptr<UIFont>& font, CGSize constrainedToSize, NSLineBreakMode mode)
{
    // The paragraph style keeps word wrapping whatever the caller asked for; the requested mode
    // goes to the container as labelLineBreakMode. The drawInRect form with a mode does the same,
    // so measuring and drawing agree.
    auto s = NSAttributedString::create(text, fontAttributes(font, NSLineBreakByWordWrapping));
    TextContainer c;
    c.size = constrainedToSize;
    c.labelLineBreakMode = mode;
    TextLayout layout(s, c);
    return ceilSize(layout.usedSize());
}

CGSize sizeWithFont(const std::string& text, const std::shared_ptr<UIFont>& font, CGFloat forWidth, NSLineBreakMode mode)
{
    auto s = NSAttributedString::create(text, fontAttributes(font, NSLineBreakByWordWrapping));
    TextContainer c;
    c.size = CGSizeMake(forWidth, kBig);
    c.labelLineBreakMode = mode;
    // With a single line allowed, the width is the limit that counts and the height is left open.
    c.maximumNumberOfLines = 1;
    TextLayout layout(s, c);
    return ceilSize(layout.usedSize());
}

CGSize drawAtPoint(const std::string& text, CGPoint point, const std::shared_ptr<UIFont>& font)
{
    auto s = NSAttributedString::create(text, fontAttributes(font, NSLineBreakByWordWrapping));
    s->drawAtPoint(point);
    // The returned size is that of the text alone and does not depend on the point.
    return ceilSize(s->size());
}

CGSize drawInRect(const std::string& text, CGRect rect, const std::shared_ptr<UIFont>& font)
{
    // Left is passed explicitly, which replaces the natural alignment a new style starts with.
    return drawInRect(text, rect, font, NSLineBreakByWordWrapping, NSTextAlignmentLeft);
}

CGSize drawInRect(const std::string& text, CGRect rect, const std::shared_ptr<UIFont>& font, NSLineBreakMode mode, NSTextAlignment alignment)
{
    auto s = NSAttributedString::create(text, fontAttributes(font, NSLineBreakByWordWrapping, alignment));
    TextContainer c;
    c.size = rect.size;
    c.labelLineBreakMode = mode;
    TextLayout layout(s, c);
    // The rect's size is already in the container, so just its origin is needed here. Drawing and
    // the returned size come from the same layout.
    layout.drawInContext(UIGraphicsGetCurrentContext(), rect.origin);
    return ceilSize(layout.usedSize());
}

} // namespace NSStringDrawing
