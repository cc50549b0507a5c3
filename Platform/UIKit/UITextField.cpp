/*
 * Runs and draws a one-line text field on top of m_editor, which holds the text, its styled copy
 * and the marked range. Touches, typed keys and responder calls come in here and are passed to the
 * editor; its textEditing callbacks then ask the delegate, send control events and request layout
 * and redraw. Drawing picks the text, bullets or the placeholder and places them with the
 * overridable rect methods. The side views are real subviews placed in layoutSubviews, while the
 * clear button is only painted, so its taps are found by hit-testing.
 */
#include <UIKit/UITextField.h>

#include <Foundation/NSNotificationCenter.h>
#include <Foundation/NSString.h>
#include <UIKit/TextLayout.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>
#include <UIKit/UITouch.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr CGFloat kClearButtonSize = 19;

// The bullet takes several bytes in UTF-8, so it is appended as a string; std::string's
// count-and-char constructor could not repeat it.
std::string bullets(size_t count)
{
    std::string s;
    for (size_t i = 0; i < count; ++i)
        s += "\u2022";
    return s;
}

} // namespace

std::shared_ptr<UITextField> UITextField::create(CGRect frame)
{
    return makeObject<UITextField>(frame);
}

// Bases are built in declaration order, so the Owner part already exists when its reference is
// handed to EditableTextInput.
UITextField::UITextField(CGRect frame)
    : UIControl(frame)
    , EditableTextInput(static_cast<TextEditing::Owner&>(*this))
    , m_font(UIFont::systemFontOfSize(17))
    , m_textColor(UIColor::blackColor())
{
    contentVerticalAlignment = UIControlContentVerticalAlignmentCenter;
}

// nullopt is stored as an empty string, so the two cannot be told apart afterwards.
void UITextField::setText(const std::optional<std::string>& text)
{
    m_editor.setText(text.value_or(""));
    setNeedsDisplay();
    setNeedsLayout();
}

// Styled text is returned as it is held; otherwise a new string is built from the plain text with
// the current font and colour.
std::shared_ptr<NSAttributedString> UITextField::attributedText() const
{
    if (auto styled = m_editor.styledText())
        return styled;
    NSAttributes a;
    a[NSFontAttributeName] = m_font;
    a[NSForegroundColorAttributeName] = m_textColor;
    return NSAttributedString::create(m_editor.text(), a);
}

void UITextField::setAttributedText(const std::shared_ptr<NSAttributedString>& text)
{
    // The plain text goes in first and the styled copy after it, so both hold the same characters.
    // Null empties the field and leaves no styled text.
    setText(text ? std::optional<std::string>(text->string()) : std::nullopt);
    m_editor.setStyledText(text);
}

void UITextField::setPlaceholder(const std::optional<std::string>& placeholder)
{
    m_placeholder = placeholder;
    // drawPlaceholderInRect prefers the attributed version, so an old one left here would hide the
    // new plain placeholder.
    m_attributedPlaceholder.reset();
    setNeedsDisplay();
}

void UITextField::setAttributedPlaceholder(const std::shared_ptr<NSAttributedString>& placeholder)
{
    m_attributedPlaceholder = placeholder;
    // The plain copy is kept in step because accessibilityText reports it while the field is
    // empty.
    m_placeholder = placeholder ? std::optional<std::string>(placeholder->string()) : std::nullopt;
    setNeedsDisplay();
}

void UITextField::setFont(const std::shared_ptr<UIFont>& font)
{
    // Null restores the constructor's default, which keeps m_font usable for sizeThatFits, where
    // it is dereferenced without a check.
    m_font = font ? font : UIFont::systemFontOfSize(17);
    setNeedsDisplay();
}

void UITextField::setTextColor(const std::shared_ptr<UIColor>& color)
{
    m_textColor = color ? color : UIColor::blackColor();
    setNeedsDisplay();
}

void UITextField::setBorderStyle(UITextBorderStyle s)
{
    m_borderStyle = s;
    // White is only a fallback: a background colour chosen earlier stays.
    if (s == UITextBorderStyleRoundedRect && !backgroundColor())
        setBackgroundColor(UIColor::whiteColor());
    setNeedsDisplay();
}

void UITextField::setLeftView(const std::shared_ptr<UIView>& view)
{
    // The old view must leave the hierarchy before its pointer is replaced, or it would stay on
    // screen with nothing here to place or hide it.
    if (m_leftView)
        m_leftView->removeFromSuperview();
    m_leftView = view;
    if (view)
        addSubview(view);
    setNeedsLayout();
}

void UITextField::setRightView(const std::shared_ptr<UIView>& view)
{
    if (m_rightView)
        m_rightView->removeFromSuperview();
    m_rightView = view;
    if (view)
        addSubview(view);
    setNeedsLayout();
}

bool UITextField::showsView(UITextFieldViewMode mode) const
{
    switch (mode) {
    case UITextFieldViewModeAlways: return true;
    case UITextFieldViewModeWhileEditing: return m_editor.isEditing();
    case UITextFieldViewModeUnlessEditing: return !m_editor.isEditing();
    default: return false;
    }
}

bool UITextField::isClearButtonShowing() const
{
    return !m_editor.text().empty() && showsView(clearButtonMode);
}

void UITextField::clearButtonTapped()
{
    if (!isClearButtonShowing())
        return;
    // The delegate is asked only when the button is really showing, so a call on an empty field
    // never reaches it.
    if (auto d = delegate(); d && !d->textFieldShouldClear(*this))
        return;
    m_editor.clear();
}

bool UITextField::canBecomeFirstResponder() const
{
    return isEnabled();
}

bool UITextField::becomeFirstResponder()
{
    // The editor receives the base-class step as a callback. The qualified UIControl call matters:
    // an unqualified one would dispatch back to this override and recurse.
    return m_editor.becomeFirstResponder(*this, std::static_pointer_cast<UITextInput>(self<UITextField>()), [this] { return UIControl::becomeFirstResponder(); });
}

bool UITextField::resignFirstResponder()
{
    return m_editor.resignFirstResponder(*this, this, [this] { return UIControl::resignFirstResponder(); });
}

bool UITextField::textEditingShouldBegin()
{
    auto d = delegate();
    return !d || d->textFieldShouldBeginEditing(*this);
}

void UITextField::textEditingDidBegin()
{
    // Clearing comes first, so the delegate and the control event see the field after it.
    if (clearsOnBeginEditing && !m_editor.text().empty())
        m_editor.clear();
    if (auto d = delegate())
        d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(UIControlEventEditingDidBegin);
    // Side views in the while-editing and unless-editing modes swap visibility now, which
    // layoutSubviews applies.
    setNeedsLayout();
    setNeedsDisplay();
}

bool UITextField::textEditingShouldEnd()
{
    auto d = delegate();
    return !d || d->textFieldShouldEndEditing(*this);
}

void UITextField::textEditingDidEnd()
{
    if (auto d = delegate())
        d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(UIControlEventEditingDidEnd);
    setNeedsLayout();
    setNeedsDisplay();
}

bool UITextField::textEditingShouldChange(NSRange range, const std::string& replacement)
{
    auto d = delegate();
    return !d || d->shouldChangeCharactersInRange(*this, range, replacement);
}

void UITextField::textEditingDidChange()
{
    setNeedsDisplay();
    setNeedsLayout();
    // A handler may drop the last outside reference to the field; this one keeps it alive until
    // the notification has been posted.
    auto keep = self<UITextField>();
    sendActionsForControlEvents(UIControlEventEditingChanged);
    NSNotificationCenter::defaultCenter()->postNotificationName(UITextFieldTextDidChangeNotification, keep);
}

void UITextField::insertText(const std::string& text)
{
    // Only a string that is exactly "\n" counts as the return key. Longer text containing a
    // newline, and any text while the field is disabled, takes the ordinary path.
    if (text != "\n" || !acceptsTyping())
        return EditableTextInput::insertText(text);
    // The return key: the delegate decides; the editing-did-end-on-exit event follows.
    m_editor.unmark();
    bool ok = true;
    if (auto d = delegate())
        ok = d->textFieldShouldReturn(*this);
    if (ok)
        sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
}

// Secure entry gives one bullet per composed character rather than per byte, so an accented letter
// stored as several bytes still shows as one.
std::string UITextField::displayedText() const
{
    if (secureTextEntry)
        return bullets(NSString::composedCharacterCount(m_editor.text()));
    return m_editor.text();
}

CGRect UITextField::borderRectForBounds(CGRect b)
{
    return b;
}

// Keeps the view's own size, puts it at the left edge and centres it vertically: a 20-point-high
// view in 30-point bounds starts 5 points down. A view taller than the bounds sticks out equally
// above and below.
CGRect UITextField::leftViewRectForBounds(CGRect b)
{
    if (!m_leftView)
        return CGRectZero;
    CGSize s = m_leftView->frame().size;
    return CGRectMake(b.origin.x, b.origin.y + (b.size.height - s.height) / 2, s.width, s.height);
}

CGRect UITextField::rightViewRectForBounds(CGRect b)
{
    if (!m_rightView)
        return CGRectZero;
    CGSize s = m_rightView->frame().size;
    return CGRectMake(CGRectGetMaxX(b) - s.width, b.origin.y + (b.size.height - s.height) / 2, s.width, s.height);
}

// Leaves 6 points to the right of the button. In bounds 200 wide and 31 high it starts at x = 200
// - 19 - 6 = 175 and y = (31 - 19) / 2 = 6.
CGRect UITextField::clearButtonRectForBounds(CGRect b)
{
    return CGRectMake(CGRectGetMaxX(b) - kClearButtonSize - 6, b.origin.y + (b.size.height - kClearButtonSize) / 2, kClearButtonSize, kClearButtonSize);
}

// Takes the border padding and the visible accessories off the bounds. With a border and a width
// of 200, the text starts at 7 and is 186 wide. A visible 20-point left view moves the start to 20
// and the width to 173; a clear button then takes 31, leaving 142.
CGRect UITextField::textRectForBounds(CGRect b)
{
    CGRect r = b;
    CGFloat pad = (m_borderStyle == UITextBorderStyleNone) ? 0 : 7;
    r = CGRectInset(r, pad, 0);
    if (m_leftView && showsView(leftViewMode)) {
        CGFloat w = leftViewRectForBounds(b).size.width;
        r.origin.x = b.origin.x + w + (pad > 0 ? 0 : 0);
        // Moving the origin alone would push the right edge out, so the width is measured again
        // from the padded right edge.
        r.size.width = std::max<CGFloat>(0, CGRectGetMaxX(b) - pad - r.origin.x);
    }
    CGFloat right = 0;
    if (m_rightView && showsView(rightViewMode))
        right = rightViewRectForBounds(b).size.width;
    else if (isClearButtonShowing())
        right = kClearButtonSize + 12;
    // In a narrow field the accessories can need more than there is; the width stops at zero
    // instead of going negative.
    r.size.width = std::max<CGFloat>(0, r.size.width - right);
    return r;
}

// Goes through the virtual textRectForBounds, as editingRectForBounds does, so a subclass that
// overrides only that one moves all three rectangles.
CGRect UITextField::placeholderRectForBounds(CGRect b)
{
    return textRectForBounds(b);
}

CGRect UITextField::editingRectForBounds(CGRect b)
{
    return textRectForBounds(b);
}

// Frames are set even for hidden views, so they are already in place when shown. Visibility
// depends on the view mode and the editing state, which is why changes to either request layout.
void UITextField::layoutSubviews()
{
    UIControl::layoutSubviews();
    CGRect b = bounds();
    if (m_leftView) {
        m_leftView->setHidden(!showsView(leftViewMode));
        m_leftView->setFrame(leftViewRectForBounds(b));
    }
    if (m_rightView) {
        m_rightView->setHidden(!showsView(rightViewMode));
        m_rightView->setFrame(rightViewRectForBounds(b));
    }
}

namespace {

// Lays the text out as one clipped line, centred vertically in the rect. Null or empty text draws
// nothing.
void drawLine(const std::shared_ptr<NSAttributedString>& text, CGRect rect, NSTextAlignment alignment)
{
    auto ctx = UIGraphicsGetCurrentContext();
    if (!ctx || !text || text->length() == 0)
        return;
    TextContainer c;
    // The huge height keeps a field shorter than its font from limiting the layout; the width is
    // kept at 1 or more.
    c.size = CGSizeMake(std::max<CGFloat>(1, rect.size.width), 1e7);
    c.maximumNumberOfLines = 1;
    c.labelLineBreakMode = NSLineBreakByClipping;
    c.alignment = alignment;
    TextLayout layout(text, c);
    CGFloat y = rect.origin.y + (rect.size.height - layout.usedSize().height) / 2;
    // The clip must be undone, because drawRect paints the clear button afterwards, outside the
    // text rect.
    CGContextSaveGState(ctx);
    CGContextClipToRect(ctx, rect);
    layout.drawInContext(ctx, CGPointMake(rect.origin.x, y));
    CGContextRestoreGState(ctx);
}

} // namespace

void UITextField::drawTextInRect(CGRect rect)
{
    std::shared_ptr<NSAttributedString> text;
    // Styled text holds the real characters, so secure entry must skip it and draw bullets.
    if (m_editor.styledText() && !secureTextEntry) {
        text = m_editor.styledText();
    } else {
        // The underline below is left out in secure entry: the marked range counts units of the
        // real text, which need not match the bullets.
        NSAttributes a;
        a[NSFontAttributeName] = m_font;
        a[NSForegroundColorAttributeName] = m_textColor;
        auto s = NSMutableAttributedString::create(displayedText(), a);
        // The composition is underlined, as input methods show it.
        if (m_editor.marked() && !secureTextEntry)
            s->addAttribute(NSUnderlineStyleAttributeName, 1.0, *m_editor.marked());
        text = s;
    }
    drawLine(text, rect, m_alignment);
}

// An attributed placeholder is drawn with its own attributes, a plain one in the field's font and
// light grey. With neither, the null text makes drawLine return.
void UITextField::drawPlaceholderInRect(CGRect rect)
{
    std::shared_ptr<NSAttributedString> text = m_attributedPlaceholder;
    if (!text && m_placeholder) {
        NSAttributes a;
        a[NSFontAttributeName] = m_font;
        a[NSForegroundColorAttributeName] = UIColor::colorWithWhite(0.7, 1);
        text = NSAttributedString::create(*m_placeholder, a);
    }
    drawLine(text, rect, m_alignment);
}

void UITextField::drawRect(CGRect)
{
    auto ctx = UIGraphicsGetCurrentContext();
    CGRect b = bounds();
    // A background image replaces the border.
    if (m_background) {
        m_background->drawInRect(b);
    } else if (ctx && m_borderStyle != UITextBorderStyleNone) {
        CGContextSaveGState(ctx);
        UIColor::colorWithWhite(0.8, 1)->setStroke();
        CGContextSetLineWidth(ctx, 1);
        // A stroke is centred on its path, so the half-point inset keeps the 1-point line wholly
        // inside the bounds.
        CGContextStrokeRect(ctx, CGRectInset(b, 0.5, 0.5));
        CGContextRestoreGState(ctx);
    }
    CGRect r = m_editor.isEditing() ? editingRectForBounds(b) : textRectForBounds(b);
    if (m_editor.text().empty())
        drawPlaceholderInRect(placeholderRectForBounds(b));
    else
        drawTextInRect(r);
    if (ctx && isClearButtonShowing()) {
        CGRect c = clearButtonRectForBounds(b);
        CGContextSaveGState(ctx);
        UIColor::colorWithWhite(0.7, 1)->setFill();
        CGContextFillEllipseInRect(ctx, c);
        UIColor::whiteColor()->setStroke();
        CGContextSetLineWidth(ctx, 1.5);
        // Insetting the 19-point circle by 6 on each side leaves a 7-point box, whose diagonals
        // form the cross.
        CGRect x = CGRectInset(c, 6, 6);
        CGContextMoveToPoint(ctx, CGRectGetMinX(x), CGRectGetMinY(x));
        CGContextAddLineToPoint(ctx, CGRectGetMaxX(x), CGRectGetMaxY(x));
        CGContextMoveToPoint(ctx, CGRectGetMaxX(x), CGRectGetMinY(x));
        CGContextAddLineToPoint(ctx, CGRectGetMinX(x), CGRectGetMaxY(x));
        CGContextStrokePath(ctx);
        CGContextRestoreGState(ctx);
    }
}

// The height depends on font and border, not on the text or the offered height: a line height of
// 20.3 gives 21 + 13 = 34 with the rounded border and 25 otherwise. A width of zero or less
// becomes 100.
CGSize UITextField::sizeThatFits(CGSize size)
{
    CGFloat h = std::ceil(m_font->lineHeight()) + (m_borderStyle == UITextBorderStyleRoundedRect ? 13 : 4);
    return CGSizeMake(size.width > 0 ? size.width : 100, h);
}

void UITextField::touchesEnded(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event)
{
    UIControl::touchesEnded(touches, event);
    if (touches.empty() || !isEnabled())
        return;
    CGPoint p = touches.anyObject()->locationInView(self<UIView>());
    // The 19-point button accepts touches in a 31-point square. It is tested before the field
    // itself, and returning here keeps a tap on it from also starting editing.
    if (isClearButtonShowing() && CGRectContainsPoint(CGRectInset(clearButtonRectForBounds(bounds()), -6, -6), p)) {
        clearButtonTapped();
        return;
    }
    if (CGRectContainsPoint(bounds(), p))
        becomeFirstResponder();
}
