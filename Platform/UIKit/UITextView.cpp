#include <UIKit/UITextView.h>

#include <Foundation/NSNotificationCenter.h>
#include <Foundation/NSString.h>
#include <UIKit/TextLayout.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIKeyboard.h>
#include <UIKit/UITextInputMode.h>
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
    v->setup();
    return v;
}

UITextView::UITextView(CGRect frame)
    : UIScrollView(frame)
    , m_font(UIFont::systemFontOfSize(12))
    , m_textColor(UIColor::blackColor())
{
    setBackgroundColor(UIColor::whiteColor());
    showsHorizontalScrollIndicator = false;
}

void UITextView::setDelegate(const std::shared_ptr<UITextViewDelegate>& d)
{
    m_textDelegate = d;
    UIScrollView::setDelegate(d);
}

void UITextView::setText(const std::optional<std::string>& text)
{
    m_text = text.value_or("");
    m_attributedText.reset();
    m_marked.reset();
    m_selection = NSMakeRange(NSString::length(m_text), 0);
    textLayoutChanged();
}

std::shared_ptr<NSAttributedString> UITextView::attributedText() const
{
    return layoutText();
}

void UITextView::setAttributedText(const std::shared_ptr<NSAttributedString>& text)
{
    setText(text ? std::optional<std::string>(text->string()) : std::nullopt);
    m_attributedText = text;
    textLayoutChanged();
}

void UITextView::setFont(const std::shared_ptr<UIFont>& font)
{
    m_font = font ? font : UIFont::systemFontOfSize(12);
    m_attributedText.reset();
    textLayoutChanged();
}

void UITextView::setTextColor(const std::shared_ptr<UIColor>& color)
{
    m_textColor = color ? color : UIColor::blackColor();
    m_attributedText.reset();
    textLayoutChanged();
}

std::shared_ptr<NSAttributedString> UITextView::layoutText() const
{
    if (m_attributedText)
        return m_attributedText;
    NSAttributes a;
    a[NSFontAttributeName] = m_font;
    a[NSForegroundColorAttributeName] = m_textColor;
    auto style = NSParagraphStyle::defaultParagraphStyle();
    style->alignment = m_alignment;
    a[NSParagraphStyleAttributeName] = style;
    auto s = NSMutableAttributedString::create(m_text, a);
    if (m_marked)
        s->addAttribute(NSUnderlineStyleAttributeName, 1.0, *m_marked);
    return s;
}

CGSize UITextView::sizeThatFits(CGSize size)
{
    CGFloat width = size.width > 0 ? size.width : bounds().size.width;
    CGFloat textWidth = std::max<CGFloat>(1, width - textContainerInset.left - textContainerInset.right - 2 * kLinePadding);
    CGFloat h = m_font->lineHeight();
    if (!m_text.empty()) {
        TextContainer c;
        c.size = CGSizeMake(textWidth, 1e7);
        TextLayout layout(layoutText(), c);
        h = layout.usedSize().height;
        // A text ending in a newline has an empty last line.
        if (m_text.back() == '\n')
            h += m_font->lineHeight();
    }
    return CGSizeMake(width, std::ceil(h + textContainerInset.top + textContainerInset.bottom));
}

void UITextView::textLayoutChanged()
{
    setContentSize(CGSizeMake(bounds().size.width, sizeThatFits(CGSizeMake(bounds().size.width, 0)).height));
    setNeedsDisplay();
}

void UITextView::layoutSubviews()
{
    UIScrollView::layoutSubviews();
    CGSize s = sizeThatFits(CGSizeMake(bounds().size.width, 0));
    if (contentSize() != s)
        setContentSize(s);
}

void UITextView::drawRect(CGRect)
{
    auto ctx = UIGraphicsGetCurrentContext();
    if (!ctx || m_text.empty())
        return;
    CGRect b = bounds();
    TextContainer c;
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
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder())
        return false;
    if (auto d = textViewDelegate(); d && !d->textViewShouldBeginEditing(*this))
        return false;
    auto previous = UITextInputCurrent();
    UITextInputSetCurrent(std::static_pointer_cast<UITextInput>(self<UITextView>()));
    if (!UIScrollView::becomeFirstResponder()) {
        UITextInputSetCurrent(previous);
        return false;
    }
    m_editing = true;
    if (auto d = textViewDelegate())
        d->textViewDidBeginEditing(*this);
    NSNotificationCenter::defaultCenter()->postNotificationName("UITextViewTextDidBeginEditingNotification", self<UITextView>());
    UIKeyboard::show();
    return true;
}

bool UITextView::resignFirstResponder()
{
    if (!isFirstResponder())
        return true;
    if (auto d = textViewDelegate(); d && !d->textViewShouldEndEditing(*this))
        return false;
    if (m_marked)
        unmarkText();
    if (!UIScrollView::resignFirstResponder())
        return false;
    m_editing = false;
    if (UITextInputCurrent().get() == static_cast<UITextInput*>(this))
        UITextInputSetCurrent(nullptr);
    if (auto d = textViewDelegate())
        d->textViewDidEndEditing(*this);
    NSNotificationCenter::defaultCenter()->postNotificationName("UITextViewTextDidEndEditingNotification", self<UITextView>());
    if (!UITextInputCurrent())
        UIKeyboard::hide();
    return true;
}

void UITextView::setSelectedRange(NSRange range)
{
    size_t len = NSString::length(m_text);
    if (!range.found())
        range = NSMakeRange(len, 0);
    range.location = std::min(range.location, len);
    range.length = std::min(range.length, len - range.location);
    m_selection = range;
    if (auto d = textViewDelegate())
        d->textViewDidChangeSelection(*this);
}

bool UITextView::replace(NSRange range, const std::string& text, bool askDelegate)
{
    size_t len = NSString::length(m_text);
    range.location = std::min(range.location, len);
    range.length = std::min(range.length, len - range.location);
    if (askDelegate)
        if (auto d = textViewDelegate(); d && !d->shouldChangeTextInRange(*this, range, text))
            return false;
    m_text = NSString::stringByReplacingCharactersInRange(m_text, range, text);
    m_attributedText.reset();
    m_selection = NSMakeRange(std::min(range.location + NSString::length(text), NSString::length(m_text)), 0);
    return true;
}

void UITextView::textChanged()
{
    textLayoutChanged();
    auto keep = self<UITextView>();
    if (auto d = textViewDelegate())
        d->textViewDidChange(*this);
    NSNotificationCenter::defaultCenter()->postNotificationName(UITextViewTextDidChangeNotification, keep);
}

void UITextView::insertText(const std::string& text)
{
    if (!editable)
        return;
    NSRange range = m_marked ? *m_marked : m_selection;
    m_marked.reset();
    if (replace(range, text, true))
        textChanged();
}

void UITextView::deleteBackward()
{
    if (!editable)
        return;
    if (m_marked) {
        NSRange r = *m_marked;
        std::string marked = NSString::substringWithRange(m_text, r);
        size_t mlen = NSString::length(marked);
        if (mlen <= 1) {
            m_marked.reset();
            replace(r, "", false);
        } else {
            NSRange last = NSString::rangeOfComposedCharacterSequenceAtIndex(marked, mlen - 1);
            std::string shorter = NSString::substringToIndex(marked, last.location);
            replace(r, shorter, false);
            m_marked = NSMakeRange(r.location, NSString::length(shorter));
        }
        textChanged();
        return;
    }
    NSRange range = m_selection;
    if (range.length == 0) {
        if (range.location == 0)
            return;
        range = NSString::rangeOfComposedCharacterSequenceAtIndex(m_text, range.location - 1);
    }
    if (replace(range, "", true))
        textChanged();
}

void UITextView::setMarkedText(const std::string& text)
{
    if (!editable)
        return;
    UITextInputMode::setCurrentPrimaryLanguage("zh-Hans");
    NSRange range = m_marked ? *m_marked : m_selection;
    replace(range, text, false);
    size_t start = std::min(range.location, NSString::length(m_text));
    m_marked = text.empty() ? std::nullopt : std::optional<NSRange>(NSMakeRange(start, NSString::length(text)));
    textChanged();
}

void UITextView::commitMarkedText(const std::string& text)
{
    NSRange range = m_marked ? *m_marked : m_selection;
    m_marked.reset();
    if (!replace(range, text, true))
        replace(range, "", false);
    textChanged();
}

void UITextView::unmarkText()
{
    if (!m_marked)
        return;
    m_marked.reset();
    textChanged();
}

void UITextView::touchesEnded(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event)
{
    UIScrollView::touchesEnded(touches, event);
    if (editable && !isDragging())
        becomeFirstResponder();
}
