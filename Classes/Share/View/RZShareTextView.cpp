/*
 * Wraps a placeholder text view in a dashed frame and passes font, colour, text and placeholder
 * through to it. The box is the text view's delegate: each proposed edit comes to
 * shouldChangeTextInRange, which either closes the keyboard or tells the box's own delegate and
 * lets the edit through.
 */
#include <Share/View/RZShareTextView.h>

#include <CoreGraphics/CGContext.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIPlaceholderTextView.h>

RZShareTextView::RZShareTextView(CGRect frame)
    : UIView(frame)
{
}

std::shared_ptr<RZShareTextView> RZShareTextView::initWithFrame(CGRect frame)
{
    auto box = makeObject<RZShareTextView>(frame);
    box->build();
    return box;
}

void RZShareTextView::build()
{
    setUserInteractionEnabled(true);
    textView = UIPlaceholderTextView::create(CGRectZero);
    textView->setBackgroundColor(UIColor::clearColor());
    textView->setReturnKeyType(UIReturnKeyDone);
    textView->setDelegate(std::static_pointer_cast<UITextViewDelegate>(self<RZShareTextView>()));
    textView->setScrollEnabled(false);
    textView->setShowsVerticalScrollIndicator(false);
    textView->setShowsHorizontalScrollIndicator(false);
    // The negative top inset lifts the text by 2.5 points.
    textView->setContentInset(UIEdgeInsetsMake(-2.5, 0, 0, 0));
    textView->setTextColor(UIColor::whiteColor());
    addSubview(textView);
}

void RZShareTextView::layoutSubviews()
{
    UIView::layoutSubviews();
    textView->setFrame(bounds());
}

void RZShareTextView::setFont(const std::shared_ptr<UIFont>& font)
{
    m_font = font;
    textView->setFont(font);
}

void RZShareTextView::setFontColor(const std::shared_ptr<UIColor>& color)
{
    // Until this is first called, fontColor() is null although build() has made the text white.
    m_fontColor = color;
    textView->setTextColor(color);
}

std::string RZShareTextView::text() const { return textView->text(); }
void RZShareTextView::setText(const std::string& text) { textView->setText(text); }

void RZShareTextView::setPlaceHolder(const std::string& placeHolder)
{
    m_placeHolder = placeHolder;
    textView->setPlaceholder(placeHolder);
}

bool RZShareTextView::shouldChangeTextInRange(UITextView&, NSRange, const std::string& replacementText)
{
    // Only a replacement that is exactly one newline counts: pasted text with a newline among
    // other characters goes in. With m_disreturn set, return is an ordinary edit and adds a line.
    if (!m_disreturn && replacementText == "\n") {
        textView->resignFirstResponder();
        return false;
    }
    // The edit is not applied yet: typing "c" after "ab" reports "ab". A delegate that needs the
    // new text must read it later.
    if (auto d = delegate.lock())
        d->shareTextViewTextChange(textView->text());
    return true;
}

void RZShareTextView::drawRect(CGRect)
{
    auto c = UIGraphicsGetCurrentContext();
    if (!c)
        return;
    // The path follows the edge of the bounds, so the outer half of the 2-point stroke is cut off
    // and 1 point shows.
    const CGFloat w = bounds().size.width, h = bounds().size.height;
    const CGFloat dash[] = { 4, 2.5 };
    CGContextSetLineDash(c, 0, dash, 2);
    CGContextSetLineWidth(c, 2);
    CGContextSetLineCap(c, kCGLineCapButt);
    CGContextSetStrokeColorWithColor(c, UIColor::colorWithWhite(1, 0.6)->CGColor());
    CGContextMoveToPoint(c, 0, 0);
    CGContextAddLineToPoint(c, w, 0);
    CGContextAddLineToPoint(c, w, h);
    CGContextAddLineToPoint(c, 0, h);
    CGContextAddLineToPoint(c, 0, 0);
    CGContextStrokePath(c);
}
