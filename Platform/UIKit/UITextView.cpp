/*
 * Runs a scrolling multi-line text view whose text lives in m_editor. Each change to the text or
 * its look goes through textLayoutChanged, which measures the text again, sets the scroll view's
 * content size and asks for a redraw. Measuring and drawing share layoutText and the same line
 * width, so the scrollable height fits what is painted. The editor's callbacks pass to the
 * delegate and to notifications.
 */
#include <UIKit/UITextView.h>

#include <Foundation/NSNotificationCenter.h>
#include <UIKit/TextLayout.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UITouch.h>

#include <algorithm>
#include <cmath>

namespace {

// The platform's text container keeps this much padding at both ends of every line.
constexpr CGFloat kLinePadding = 5;

} // namespace

std::shared_ptr<UITextView> UITextView::create(CGRect frame)
{
    auto v = makeObject<UITextView>(frame);
    // Runs after construction, once a shared_ptr owns the view.
    v->setup();
    return v;
}

UITextView::UITextView(CGRect frame)
    : UIScrollView(frame)
    , EditableTextInput(static_cast<TextEditing::Owner&>(*this))
    , m_font(UIFont::systemFontOfSize(12))
    , m_textColor(UIColor::blackColor())
{
    setBackgroundColor(UIColor::whiteColor());
    showsHorizontalScrollIndicator = false;
}

// One object serves both roles: the weak copy here keeps the text view type for the editing calls,
// and the base class gets it for scrolling.
void UITextView::setDelegate(const std::shared_ptr<UITextViewDelegate>& d)
{
    m_textDelegate = d;
    UIScrollView::setDelegate(d);
}

void UITextView::setText(const std::optional<std::string>& text)
{
    m_editor.setText(text.value_or(""));
    textLayoutChanged();
}

std::shared_ptr<NSAttributedString> UITextView::attributedText() const
{
    return layoutText();
}

void UITextView::setAttributedText(const std::shared_ptr<NSAttributedString>& text)
{
    setText(text ? std::optional<std::string>(text->string()) : std::nullopt);
    m_editor.setStyledText(text);
    // setText has already measured once, but before the styled text was in place; its fonts can
    // change the height.
    textLayoutChanged();
}

void UITextView::setFont(const std::shared_ptr<UIFont>& font)
{
    m_font = font ? font : UIFont::systemFontOfSize(12);
    // layoutText prefers styled text, whose own attributes would hide the new font, so it is
    // dropped and the plain text remains. setTextColor does the same for the colour.
    m_editor.setStyledText(nullptr);
    textLayoutChanged();
}

void UITextView::setTextColor(const std::shared_ptr<UIColor>& color)
{
    m_textColor = color ? color : UIColor::blackColor();
    m_editor.setStyledText(nullptr);
    textLayoutChanged();
}

// Gives the string that is measured, drawn and returned by attributedText. Styled text is used
// untouched; otherwise font, colour, alignment and the underline of the composition are applied to
// the plain text.
std::shared_ptr<NSAttributedString> UITextView::layoutText() const
{
    if (auto styled = m_editor.styledText())
        return styled;
    NSAttributes a;
    a[NSFontAttributeName] = m_font;
    a[NSForegroundColorAttributeName] = m_textColor;
    auto style = NSParagraphStyle::defaultParagraphStyle();
    style->alignment = m_alignment;
    a[NSParagraphStyleAttributeName] = style;
    auto s = NSMutableAttributedString::create(m_editor.text(), a);
    if (m_editor.marked())
        s->addAttribute(NSUnderlineStyleAttributeName, 1.0, *m_editor.marked());
    return s;
}

// With the default insets, a width of 320 leaves 310 for the text after padding. Two 15-point
// lines then need 30 + 16 = 46, or 61 if the text ends in a newline; an empty view still gets one
// line, 31. A width of zero or less means the current width.
CGSize UITextView::sizeThatFits(CGSize size)
{
    CGFloat width = size.width > 0 ? size.width : bounds().size.width;
    CGFloat textWidth = std::max<CGFloat>(1, width - textContainerInset.left - textContainerInset.right - 2 * kLinePadding);
    CGFloat h = m_font->lineHeight();
    if (const std::string& text = m_editor.text(); !text.empty()) {
        TextContainer c;
        c.size = CGSizeMake(textWidth, 1e7);
        TextLayout layout(layoutText(), c);
        h = layout.usedSize().height;
        // A text ending in a newline has an empty last line.
        if (text.back() == '\n')
            h += m_font->lineHeight();
    }
    return CGSizeMake(width, std::ceil(h + textContainerInset.top + textContainerInset.bottom));
}

void UITextView::textLayoutChanged()
{
    // The height passed is 0 because sizeThatFits reads only the width.
    setContentSize(CGSizeMake(bounds().size.width, sizeThatFits(CGSizeMake(bounds().size.width, 0)).height));
    setNeedsDisplay();
}

void UITextView::layoutSubviews()
{
    UIScrollView::layoutSubviews();
    // A new width wraps the lines differently without any text change, so the size is checked on
    // each layout pass and set only when it differs.
    CGSize s = sizeThatFits(CGSizeMake(bounds().size.width, 0));
    if (contentSize() != s)
        setContentSize(s);
}

void UITextView::drawRect(CGRect)
{
    auto ctx = UIGraphicsGetCurrentContext();
    if (!ctx || m_editor.text().empty())
        return;
    CGRect b = bounds();
    TextContainer c;
    // Must stay the same width as in sizeThatFits, or lines would break elsewhere than measured
    // and the content height would be wrong.
    c.size = CGSizeMake(std::max<CGFloat>(1, b.size.width - textContainerInset.left - textContainerInset.right - 2 * kLinePadding), 1e7);
    TextLayout layout(layoutText(), c);
    // The layer draws the bounds, whose origin is the content offset.
    layout.drawInContext(ctx, CGPointMake(textContainerInset.left + kLinePadding, textContainerInset.top));
}

bool UITextView::canBecomeFirstResponder() const
{
    return editable;
}

bool UITextView::becomeFirstResponder()
{
    // The callback names UIScrollView explicitly, since a plain call would come back to this
    // override.
    return m_editor.becomeFirstResponder(*this, std::static_pointer_cast<UITextInput>(self<UITextView>()), [this] { return UIScrollView::becomeFirstResponder(); });
}

bool UITextView::resignFirstResponder()
{
    return m_editor.resignFirstResponder(*this, this, [this] { return UIScrollView::resignFirstResponder(); });
}

bool UITextView::textEditingShouldBegin()
{
    auto d = textViewDelegate();
    return !d || d->textViewShouldBeginEditing(*this);
}

void UITextView::textEditingDidBegin()
{
    if (auto d = textViewDelegate())
        d->textViewDidBeginEditing(*this);
    NSNotificationCenter::defaultCenter()->postNotificationName("UITextViewTextDidBeginEditingNotification", self<UITextView>());
}

bool UITextView::textEditingShouldEnd()
{
    auto d = textViewDelegate();
    return !d || d->textViewShouldEndEditing(*this);
}

void UITextView::textEditingDidEnd()
{
    if (auto d = textViewDelegate())
        d->textViewDidEndEditing(*this);
    NSNotificationCenter::defaultCenter()->postNotificationName("UITextViewTextDidEndEditingNotification", self<UITextView>());
}

bool UITextView::textEditingShouldChange(NSRange range, const std::string& replacement)
{
    auto d = textViewDelegate();
    return !d || d->shouldChangeTextInRange(*this, range, replacement);
}

void UITextView::textEditingDidChange()
{
    // Measured before anyone is told, so the delegate's textViewDidChange already sees the new
    // content size.
    textLayoutChanged();
    // Keeps the view alive through the notification, even if the delegate releases it.
    auto keep = self<UITextView>();
    if (auto d = textViewDelegate())
        d->textViewDidChange(*this);
    NSNotificationCenter::defaultCenter()->postNotificationName(UITextViewTextDidChangeNotification, keep);
}

// The delegate is told on each call, even when the range is the one already selected.
void UITextView::setSelectedRange(NSRange range)
{
    EditableTextInput::setSelectedRange(range);
    if (auto d = textViewDelegate())
        d->textViewDidChangeSelection(*this);
}

void UITextView::touchesEnded(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event)
{
    UIScrollView::touchesEnded(touches, event);
    // The drag state is read after the scroll view has handled the touch, so a touch still counted
    // as a drag does not start editing.
    if (editable && !isDragging())
        becomeFirstResponder();
}
