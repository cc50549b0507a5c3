/*
 * Edits a paragraph in place and saves it when editing ends. Layout fills the text view once from
 * the slot and afterwards only styles it. Beginning to edit registers for keyboard changes, which
 * may slide the page; ending unregisters, undoes a slide this element caused, and hands the text
 * to setSelfText with a success block that writes it to the media and commits. The flags
 * m_observing, m_filled and m_slid keep these steps from being repeated or undone wrongly.
 */
#include <Edit/View/EditCellViews/RZEditMoreTextView.h>

#include <CoreGraphics/CGContext.h>
#include <Edit/View/EditCellViews/RZEditSingleTextView.h>
#include <Main/Category/UIColorCategory.h>
#include <Main/Category/UIView+GestureRecognizer.h>
#include <UIKit/NSAttributedString.h>
#include <UIKit/NSParagraphStyle.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIPlaceholderTextView.h>

RZEditMoreTextView::RZEditMoreTextView(CGRect frame)
    : RZEditBasicView(frame)
{
}

// Covers an element destroyed while it is still being edited, when the end of editing has not
// removed the observer.
RZEditMoreTextView::~RZEditMoreTextView() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

std::shared_ptr<RZEditMoreTextView> RZEditMoreTextView::initWithFrame(CGRect frame)
{
    auto view = makeObject<RZEditMoreTextView>(frame);
    view->setBackgroundColor(UIColor::clearColor());
    view->setUserInteractionEnabled(true);
    // Setup passes the element on as a shared pointer for the text view's delegate, so it runs
    // after makeObject and not in the constructor.
    view->stupSubViews();
    return view;
}

void RZEditMoreTextView::stupSubViews()
{
    textView = UIPlaceholderTextView::create(CGRectZero);
    textView->setBackgroundColor(UIColor::clearColor());
    textView->setDelegate(std::static_pointer_cast<UITextViewDelegate>(self<RZEditMoreTextView>()));
    textView->setScrollEnabled(true);
    textView->setShowsVerticalScrollIndicator(false);
    textView->setShowsHorizontalScrollIndicator(false);
    // The negative insets move the content 10 points up and 5 to the left, against the text view's
    // own inner padding.
    textView->setContentInset(UIEdgeInsets { -10, -5, -10, 0 });
    textView->setTextColor(UIColor::whiteColor());
    addSubview(textView);
    // A tap in the text starts editing even where a recogniser above (the page carousel's) takes
    // the tap before the text view's own touch handling sees it end.
    std::weak_ptr<UIPlaceholderTextView> weak = textView;
    // The text view keeps its recogniser, so the handler holds the text view weakly; a strong
    // capture would make the two keep each other alive.
    UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*textView, [weak](UIGestureRecognizer&) {
        if (auto v = weak.lock(); v && !v->isFirstResponder())
            v->becomeFirstResponder();
    }, 1);
}

void RZEditMoreTextView::layoutSubviews()
{
    textView->setFrame(bounds());
    const auto& slot = modelMedia;
    if (!slot)
        return;
    // While the user types the text view keeps what it has: restyling would move the caret.
    if (textView->isFirstResponder())
        return;
    const bool slotText = slot->Text && !slot->Text->empty();
    // The text comes from the page once; every later pass only styles what the user has typed.
    if (!m_filled) {
        // Set even when the slot has no text, so a text that reaches the slot later cannot replace
        // what the user typed.
        m_filled = true;
        if (slotText)
            textView->setText(*slot->Text);
    }
    // A Size of 0 means "not set": a slot with text then gets 14 points, and one without text
    // keeps the text view's present font.
    std::shared_ptr<UIFont> font;
    if (slot->Size != 0)
        font = UIFont::systemFontOfSize(double(slot->Size));
    else if (slotText)
        font = UIFont::systemFontOfSize(14);
    const int64_t a = slot->TextAlignment;
    // Values outside 0 to 4 fall back to 0, so a stored 7 never becomes an invalid alignment.
    const NSTextAlignment alignment = NSTextAlignment(a >= 0 && a <= 4 ? a : 0);
    auto colour = slot->Color && !slot->Color->empty() ? UIColorCategory::colorWithHexString(slot->Color) : nullptr;
    if (!colour)
        colour = UIColor::whiteColor();
    if (font)
        textView->setFont(font);
    textView->setTextAlignment(alignment);
    textView->setTextColor(colour);
    if (!slotText)
        return;
    // A text from the page is set in 17-18 point lines; the font, alignment and colour cover it all.
    auto style = NSMutableParagraphStyle::defaultParagraphStyle();
    // The multiple is a factor on the font's natural line height, not a size in points: a 16 point
    // line would become 288, and the maximum holds it at 18.
    style->lineHeightMultiple = 18;
    style->maximumLineHeight = 18;
    style->minimumLineHeight = 17;
    style->alignment = alignment;
    NSAttributes attributes;
    attributes[NSFontAttributeName] = font ? font : textView->font();
    attributes[NSParagraphStyleAttributeName] = style;
    attributes[NSForegroundColorAttributeName] = colour;
    // Built from the text view's current text and not from the slot's, so restyling after an edit
    // keeps the edit.
    textView->setAttributedText(NSAttributedString::create(textView->text(), attributes));
}

void RZEditMoreTextView::drawRect(CGRect)
{
    auto c = UIGraphicsGetCurrentContext();
    if (!c)
        return;
    const double w = bounds().size.width, h = bounds().size.height;
    const CGFloat dash[] = { 4, 3 };
    // Dashes of 4 points with gaps of 3. The path runs along the edge of the bounds, so only the
    // inner half of the 1 point line shows.
    CGContextSetLineDash(c, 0, dash, 2);
    CGContextSetLineWidth(c, 1);
    CGContextSetLineCap(c, kCGLineCapButt);
    CGContextSetStrokeColorWithColor(c, UIColor::redColor()->CGColor());
    CGContextMoveToPoint(c, 0, 0);
    CGContextAddLineToPoint(c, w, 0);
    CGContextAddLineToPoint(c, w, h);
    CGContextAddLineToPoint(c, 0, h);
    CGContextAddLineToPoint(c, 0, 0);
    CGContextStrokePath(c);
}

bool RZEditMoreTextView::textViewShouldBeginEditing(UITextView&)
{
    // Registering before editing starts lets the element see the keyboard change that this very
    // edit causes.
    addNotificationCenter();
    return true;
}

void RZEditMoreTextView::textViewDidBeginEditing(UITextView&) { setNeedsDisplay(); }

void RZEditMoreTextView::textViewDidEndEditing(UITextView&)
{
    removeNotificationCenter();
    if (m_slid) {
        // The keyboard leaves after editing ends; the page goes back now, as the keyboard would.
        m_slid = false;
        auto parent = superview();
        std::weak_ptr<UIView> back = parent ? parent->superview() : nullptr;
        UIView::animateWithDuration(m_duration, [back] {
            if (auto v = back.lock())
                v->setTransform(CGAffineTransformIdentity);
        });
    }
    std::weak_ptr<RZEditMoreTextView> weak = self<RZEditMoreTextView>();
    // The element stores this block, so it captures itself weakly. The delegate is told before
    // Text is replaced and therefore still sees the media with its old text.
    mediaSucceedBlock = [weak] {
        auto v = weak.lock();
        if (!v)
            return;
        auto d = v->delegate.lock();
        if (d)
            d->editBasicView(v, v->media());
        v->media()->Text = v->textView->text();
        v->commitMedia();
        v->setNeedsDisplay();
    };
    setSelfText(textView->text());
}

void RZEditMoreTextView::addNotificationCenter()
{
    // Guards against a second registration, which would handle each keyboard change twice.
    if (m_observing)
        return;
    m_observing = true;
    NSNotificationCenter::defaultCenter()->addObserver(self<RZEditMoreTextView>(), &RZEditMoreTextView::keyboardWillChange,
        UIKeyboardWillChangeFrameNotification);
}

void RZEditMoreTextView::removeNotificationCenter()
{
    if (!m_observing)
        return;
    m_observing = false;
    NSNotificationCenter::defaultCenter()->removeObserver(this, UIKeyboardWillChangeFrameNotification);
}

void RZEditMoreTextView::keyboardWillChange(const NSNotification& notification)
{
    if (notification.userInfo.is_object()) {
        auto it = notification.userInfo.find(UIKeyboardAnimationDurationUserInfoKey);
        if (it != notification.userInfo.end() && it->is_number())
            m_duration = it->get<double>();
    }
    // Other outcomes leave m_slid as it was, so it stays true from a slide until the page is
    // returned, here or at the end of editing.
    const auto outcome = RZTextSlidePageForKeyboard(*this, notification, &maxY);
    if (outcome == RZTextKeyboardSlide::Slid)
        m_slid = true;
    else if (outcome == RZTextKeyboardSlide::Returned)
        m_slid = false;
}
