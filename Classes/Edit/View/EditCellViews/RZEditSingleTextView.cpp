/*
 * Shows one line of text in a label and lets a shared input bar edit it in place. A tap toggles
 * setSelected, which claims or hides the bar, stops or restores carousel scrolling, and starts or
 * ends watching the keyboard. layoutSubviews and inputText measure the text into textSize, and
 * drawRect takes the length of its dashed line from there, so a new text must be measured before
 * the redraw. inputText ends the selection first and leaves writing the media to
 * mediaSucceedBlock.
 */
#include <Edit/View/EditCellViews/RZEditSingleTextView.h>

#include <CoreGraphics/CGContext.h>
#include <Edit/View/OtherViews/RZCarousel.h>
#include <Main/Category/UIColorCategory.h>
#include <Main/Category/UIView+GestureRecognizer.h>
#include <UIKit/NSStringDrawing.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIKeyboard.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>

namespace {

// Used as the measuring width, so the text never wraps for lack of room and its full length is
// returned.
constexpr double kUnlimited = 3.4028234663852886e38;
constexpr unsigned kMeasureOptions = 0x23;

// Gives 0 when the notification has no user info object or no numeric duration; the page then
// moves without animation.
double durationOf(const NSNotification& n)
{
    if (n.userInfo.is_object()) {
        auto it = n.userInfo.find(UIKeyboardAnimationDurationUserInfoKey);
        if (it != n.userInfo.end() && it->is_number())
            return it->get<double>();
    }
    return 0;
}

} // namespace

// With an element at y 300 and 40 high, maxY is 494; a keyboard top at 450 lifts the page by 44
// points, while a top at 500 on a taller screen changes nothing.
RZTextKeyboardSlide RZTextSlidePageForKeyboard(UIView& element, const NSNotification& notification, double* maxYOut)
{
    const CGRect end = UIKeyboardFrameFromUserInfo(notification.userInfo, UIKeyboardFrameEndUserInfoKey);
    const double duration = durationOf(notification);
    const CGRect f = element.frame();
    const double maxY = f.origin.y + f.size.height + 154;
    // Written before the parent check, so the caller gets the value even when there is no page to
    // move.
    if (maxYOut)
        *maxYOut = maxY;
    auto parent = element.superview();
    auto back = parent ? parent->superview() : nullptr;
    if (!back)
        return RZTextKeyboardSlide::Unchanged;
    const double top = end.origin.y;
    std::weak_ptr<UIView> weak = back;
    if (maxY > top) {
        const double lift = maxY - top;
        // The translation replaces the current transform and is not added to it, so several
        // keyboard frame changes in a row do not pile up.
        UIView::animateWithDuration(duration, [weak, lift] {
            if (auto v = weak.lock())
                v->setTransform(CGAffineTransformMakeTranslation(0, -lift));
        });
        return RZTextKeyboardSlide::Slid;
    }
    // An end frame whose top equals the screen's height means the keyboard has left. A keyboard
    // that is still on the screen but clear of the element leaves the page where it is, an earlier
    // slide included.
    if (top == UIScreen::mainScreen()->bounds().size.height) {
        UIView::animateWithDuration(duration, [weak] {
            if (auto v = weak.lock())
                v->setTransform(CGAffineTransformIdentity);
        });
        return RZTextKeyboardSlide::Returned;
    }
    return RZTextKeyboardSlide::Unchanged;
}

RZEditSingleTextView::RZEditSingleTextView(CGRect frame)
    : RZEditBasicView(frame)
{
}

// An element destroyed while selected is still registered for the keyboard notification, so the
// registration ends here at the latest.
RZEditSingleTextView::~RZEditSingleTextView() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

std::shared_ptr<RZEditSingleTextView> RZEditSingleTextView::initWithFrame(CGRect frame)
{
    auto view = makeObject<RZEditSingleTextView>(frame);
    view->setBackgroundColor(UIColor::clearColor());
    view->setupSubviews();
    return view;
}

void RZEditSingleTextView::setupSubviews()
{
    label = UILabel::create(CGRectZero);
    label->setBackgroundColor(UIColor::clearColor());
    label->setNumberOfLines(0);
    addSubview(label);
    std::weak_ptr<RZEditSingleTextView> weak = self<RZEditSingleTextView>();
    UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*this, [weak](UIGestureRecognizer&) {
        if (auto v = weak.lock())
            v->click();
    }, 1);
}

void RZEditSingleTextView::layoutSubviews()
{
    label->setFrame(bounds());
    label->setNumberOfLines(0);
    const int64_t size = modelMedia ? modelMedia->Size : 0;
    // A size of 0, or no slot, makes the font as large as the element is high: 30 points for a
    // height of 30.
    auto font = UIFont::systemFontOfSize(size != 0 ? double(size) : bounds().size.height);
    label->setFont(font);
    // Values outside 0 to 4 fall back to 0, so the cast yields no alignment outside that range.
    label->setTextAlignment(NSTextAlignment(modelMedia && modelMedia->TextAlignment >= 0 && modelMedia->TextAlignment <= 4 ? modelMedia->TextAlignment : 0));
    const std::string text = media()->Text.value_or("");
    NSAttributes attributes;
    if (font)
        attributes[NSFontAttributeName] = font;
    textSize = text.empty() ? CGSizeZero
                            : NSStringDrawing::boundingRectWithSize(text, CGSizeMake(kUnlimited, bounds().size.height), kMeasureOptions, attributes).size;
    label->setText(text);
    const bool coloured = modelMedia && modelMedia->Color && !modelMedia->Color->empty();
    auto colour = coloured ? UIColorCategory::colorWithHexString(modelMedia->Color) : nullptr;
    // White stands in both for a missing colour and for one the conversion returns nothing for.
    label->setTextColor(colour ? colour : UIColor::whiteColor());
}

void RZEditSingleTextView::drawRect(CGRect)
{
    auto c = UIGraphicsGetCurrentContext();
    if (!c)
        return;
    const double w = bounds().size.width, h = bounds().size.height;
    const bool centred = modelMedia && modelMedia->TextAlignment == 1;
    // A text 80 wide centred in 200 gets its line from 60 to 140. Only alignment 1 shifts the
    // line; otherwise it starts at 0.
    const double x0 = centred ? (w - textSize.width) * 0.5 : 0;
    const double x1 = x0 + textSize.width;
    const CGFloat dash[] = { 4, 3 };
    CGContextSetLineDash(c, 0, dash, 2);
    CGContextSetLineWidth(c, 1);
    CGContextSetLineCap(c, kCGLineCapButt);
    CGContextSetStrokeColorWithColor(c, UIColor::redColor()->CGColor());
    // Selected, the text gets a closed box; otherwise only the line along the bottom edge.
    if (m_selected) {
        CGContextMoveToPoint(c, x0, 0);
        CGContextAddLineToPoint(c, x1, 0);
        CGContextAddLineToPoint(c, x1, h);
        CGContextAddLineToPoint(c, x0, h);
        CGContextAddLineToPoint(c, x0, 0);
    } else {
        CGContextMoveToPoint(c, x0, h);
        CGContextAddLineToPoint(c, x1, h);
    }
    CGContextStrokePath(c);
}

void RZEditSingleTextView::click() { setSelected(!m_selected); }

std::shared_ptr<RZCarousel> RZEditSingleTextView::flowView() const
{
    for (auto v = superview(); v; v = v->superview())
        if (auto carousel = std::dynamic_pointer_cast<RZCarousel>(v))
            return carousel;
    return nullptr;
}

void RZEditSingleTextView::setSelected(bool selected)
{
    m_selected = selected;
    setNeedsDisplay();
    auto bar = inputView.lock();
    auto carousel = flowView();
    if (selected) {
        addNotificationCenter();
        if (bar) {
            auto owner = bar->delegate();
            // The cast gives the address of the delegate base inside this object, the one the bar
            // holds. The previous owner has to be deselected first: its deselection hides the bar
            // and turns scrolling back on, and both are set the other way further down.
            if (owner && owner.get() != static_cast<RZEditTextFiledDelegate*>(this)) {
                if (auto other = std::dynamic_pointer_cast<RZEditSingleTextView>(owner))
                    other->setSelected(false);
                bar->setDelegate(nullptr);
            }
            bar->setHidden(false);
            bar->setDelegate(std::static_pointer_cast<RZEditTextFiledDelegate>(self<RZEditSingleTextView>()));
        }
        if (carousel)
            carousel->setScrollEnabled(false);
        if (bar) {
            bar->setMaxlength(modelMedia ? modelMedia->MaxLength : 0);
            bar->setText(label->text().value_or(""));
        }
        return;
    }
    if (bar)
        bar->setHidden(true);
    if (carousel)
        carousel->setScrollEnabled(true);
    removeNotificationCenter();
}

void RZEditSingleTextView::inputText(const std::string& text)
{
    setSelected(false);
    NSAttributes attributes;
    if (auto font = label->font())
        attributes[NSFontAttributeName] = font;
    // Measured as in layoutSubviews, so the underline fits the new text without waiting for a
    // layout pass.
    textSize = text.empty() ? CGSizeZero
                            : NSStringDrawing::boundingRectWithSize(text, CGSizeMake(kUnlimited, bounds().size.height), kMeasureOptions, attributes).size;
    label->setText(text);
    setNeedsDisplay();
    std::weak_ptr<RZEditSingleTextView> weak = self<RZEditSingleTextView>();
    // The element holds this block itself; a strong capture would keep it alive forever. The
    // media's text changes only when the block runs, and the block is in place before setSelfText
    // is called.
    mediaSucceedBlock = [weak, text] {
        if (auto v = weak.lock()) {
            v->media()->Text = text;
            v->commitMedia();
        }
    };
    setSelfText(text);
}

void RZEditSingleTextView::addNotificationCenter()
{
    // Selecting twice in a row must not register twice, or each keyboard change would be handled
    // twice.
    if (m_observing)
        return;
    m_observing = true;
    NSNotificationCenter::defaultCenter()->addObserver(self<RZEditSingleTextView>(), &RZEditSingleTextView::keyboardWillChange,
        UIKeyboardWillChangeFrameNotification);
}

void RZEditSingleTextView::removeNotificationCenter()
{
    if (!m_observing)
        return;
    m_observing = false;
    NSNotificationCenter::defaultCenter()->removeObserver(this, UIKeyboardWillChangeFrameNotification);
}

void RZEditSingleTextView::keyboardWillChange(const NSNotification& notification) { RZTextSlidePageForKeyboard(*this, notification, &maxY); }
