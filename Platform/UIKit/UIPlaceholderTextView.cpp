/*
 * Draws the text view as usual and then, while it has no text, the placeholder over it. The
 * setters only store and ask for a redraw; drawRect checks the text each time it runs, so no
 * separate state says whether the placeholder shows.
 */
#include <UIKit/UIPlaceholderTextView.h>

#include <UIKit/NSStringDrawing.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>

UIPlaceholderTextView::UIPlaceholderTextView(CGRect frame)
    : UITextView(frame)
    , m_placeholderColor(UIColor::lightGrayColor())
{
}

std::shared_ptr<UIPlaceholderTextView> UIPlaceholderTextView::create(CGRect frame)
{
    return makeObject<UIPlaceholderTextView>(frame);
}

void UIPlaceholderTextView::setPlaceholder(const std::string& placeholder)
{
    m_placeholder = placeholder;
    setNeedsDisplay();
}

void UIPlaceholderTextView::setPlaceholderColor(const std::shared_ptr<UIColor>& color)
{
    m_placeholderColor = color;
    setNeedsDisplay();
}

void UIPlaceholderTextView::drawRect(CGRect rect)
{
    UITextView::drawRect(rect);
    if (!text().empty() || m_placeholder.empty())
        return;
    auto font = this->font() ? this->font() : UIFont::systemFontOfSize(12);
    NSAttributes attributes { { NSFontAttributeName, font } };
    // A null colour is left out of the attributes instead of being stored as an empty entry.
    if (m_placeholderColor)
        attributes[NSForegroundColorAttributeName] = m_placeholderColor;
    // Where the first line of text would start (the text container's inset plus the line padding).
    const CGRect box = CGRectMake(textContainerInset.left + 5, textContainerInset.top,
        bounds().size.width - textContainerInset.left - textContainerInset.right - 10, bounds().size.height - textContainerInset.top);
    // With no side insets, a view 200 wide gives a box from x = 5 that is 190 wide.
    NSStringDrawing::drawInRect(m_placeholder, box, attributes);
}
