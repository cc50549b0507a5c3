/*
 * Wraps a placeholder text view in an image view that serves as the text view's delegate. The
 * factory builds the inner view before handing the box out, so setters and layout use it without a
 * null check. Setters with a matching getter keep the value here and also pass it on, while the
 * delegate callbacks turn editing events into `selected` and `editedBlock`.
 */
#include <Profile/View/RZTipsTextView.h>

#include <Foundation/Device.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIPlaceholderTextView.h>

RZTipsTextView::RZTipsTextView(CGRect frame)
    : UIImageView(frame)
{
}

std::shared_ptr<RZTipsTextView> RZTipsTextView::initWithFrame(CGRect frame)
{
    // build() hands self() out as the delegate, so it runs on the finished, shared object and not
    // inside the constructor.
    auto box = makeObject<RZTipsTextView>(frame);
    box->build();
    return box;
}

void RZTipsTextView::build()
{
    // An image view ignores touches by default, and its subviews would then get none either.
    setUserInteractionEnabled(true);
    setBackgroundColor(UIColor::whiteColor());
    setAlpha(0.8);

    textView = UIPlaceholderTextView::create(CGRectZero);
    m_placeholder = "亲，用的不爽？请输入您的问题或意见";
    textView->setPlaceholder(m_placeholder);
    textView->setPlaceholderColor(UIColor::colorWithRed(198 / 255.0, 198 / 255.0, 198 / 255.0, 1));
    textView->setBackgroundColor(UIColor::clearColor());
    textView->setReturnKeyType(UIReturnKeyDone);
    textView->setDelegate(std::static_pointer_cast<UITextViewDelegate>(self<RZTipsTextView>()));
    textView->setScrollEnabled(false);
    textView->setBounces(false);
    textView->setShowsVerticalScrollIndicator(true);
    textView->setShowsHorizontalScrollIndicator(false);
    // From system version 7 on, the text is pulled up by 20 points and moved 2 to the right; below
    // that the stored inset stays zero.
    if (Device::systemVersionNumber() >= 7) {
        m_contentInset = UIEdgeInsetsMake(-20, 2, 0, 0);
        textView->setContentInset(m_contentInset);
    }
    textView->setTextColor(UIColor::blackColor());
    addSubview(textView);
    // Runs before the owner can set the flag; an owner that wants no focus sets it afterwards.
    if (!m_notBecomeFrist)
        textView->becomeFirstResponder();
}

void RZTipsTextView::layoutSubviews()
{
    UIImageView::layoutSubviews();
    CGRect f = bounds();
    f.origin.x += 4;
    textView->setFrame(f);
}

void RZTipsTextView::setFont(const std::shared_ptr<UIFont>& font)
{
    m_font = font;
    textView->setFont(font);
}

void RZTipsTextView::setFontColor(const std::shared_ptr<UIColor>& color)
{
    m_fontColor = color;
    textView->setTextColor(color);
}

std::string RZTipsTextView::text() const { return textView->text(); }
void RZTipsTextView::setText(const std::string& text) { textView->setText(text); }

void RZTipsTextView::setPlaceholder(const std::string& placeholder)
{
    m_placeholder = placeholder;
    textView->setPlaceholder(placeholder);
}

void RZTipsTextView::setContentInset(UIEdgeInsets inset)
{
    m_contentInset = inset;
    textView->setContentInset(inset);
}

void RZTipsTextView::setKeyboardType(int64_t type) { textView->setKeyboardType(UIKeyboardType(type)); }
void RZTipsTextView::setReturnKeyType(int64_t type) { textView->setReturnKeyType(UIReturnKeyType(type)); }
void RZTipsTextView::setScrollEnabled(bool enabled) { textView->setScrollEnabled(enabled); }

void RZTipsTextView::setDelegate(const std::shared_ptr<UITextViewDelegate>& delegate)
{
    // The box gets no more editing callbacks after this, so `selected`, `disreturn` and
    // `editedBlock` do nothing unless the new delegate forwards to it. The delegate is held weakly
    // and must be kept alive by its owner.
    m_delegate = delegate;
    textView->setDelegate(delegate);
}

void RZTipsTextView::setNotBecomeFrist(bool notBecome)
{
    m_notBecomeFrist = notBecome;
    if (notBecome)
        textView->resignFirstResponder();
}

void RZTipsTextView::textViewDidBeginEditing(UITextView&)
{
    selected = true;
    setNeedsDisplay();
}

void RZTipsTextView::textViewDidEndEditing(UITextView&)
{
    selected = false;
    setNeedsDisplay();
}

bool RZTipsTextView::shouldChangeTextInRange(UITextView&, NSRange, const std::string& replacementText)
{
    // The return key arrives as a replacement text of exactly "\n"; returning false keeps that
    // line break out of the text.
    if (replacementText == "\n" && !disreturn) {
        textView->resignFirstResponder();
        return false;
    }
    // Runs before the change is applied, so text() called from the block still gives the old text.
    if (editedBlock)
        editedBlock(true);
    return true;
}
