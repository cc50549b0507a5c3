/*
 * Builds an alert box from plain views and reports its life to a delegate. Titles, buttons and
 * style are only stored until show(), which tells the delegate, lays out the box, presents it and
 * fades it in. Window handling, presses and dismissal go through the ModalBox member, which calls
 * back into the modalBox methods; these pass the events on to the delegate and run the fade out.
 * The delegate is held weakly, so each call first checks that it still exists.
 */
#include <UIKit/UIAlertView.h>

#include <Foundation/Clock.h>
#include <Foundation/RunLoop.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITextField.h>
#include <UIKit/UIWindow.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr CGFloat kWidth = 270;
constexpr CGFloat kButtonHeight = 44;
constexpr double kFade = 0.2;

std::shared_ptr<UIColor> buttonBlue()
{
    return UIColor::colorWithRed(0, 122 / 255.0, 1, 1);
}

std::shared_ptr<UIColor> hairline()
{
    return UIColor::colorWithWhite(0.8, 1);
}

} // namespace

std::shared_ptr<UIAlertView> UIAlertView::initWithTitle(const std::optional<std::string>& title, const std::optional<std::string>& message,
    const std::shared_ptr<UIAlertViewDelegate>& delegate, const std::optional<std::string>& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles)
{
    auto a = makeObject<UIAlertView>();
    a->m_title = title;
    a->m_message = message;
    a->m_delegate = delegate;
    // The cancel button goes in first so that it gets index 0. Without one m_cancelIndex stays -1
    // and the other buttons start at 0.
    if (cancelButtonTitle) {
        a->m_buttons.push_back(*cancelButtonTitle);
        a->m_cancelIndex = 0;
    }
    for (const auto& t : otherButtonTitles)
        a->m_buttons.push_back(t);
    return a;
}

long UIAlertView::addButtonWithTitle(const std::string& title)
{
    m_buttons.push_back(title);
    return long(m_buttons.size()) - 1;
}

std::optional<std::string> UIAlertView::buttonTitleAtIndex(long index) const
{
    if (index < 0 || index >= long(m_buttons.size()))
        return std::nullopt;
    return m_buttons[index];
}

// With the cancel button at 0 this gives 1, without a cancel button 0, and with no button besides
// cancel -1.
long UIAlertView::firstOtherButtonIndex() const
{
    for (long i = 0; i < long(m_buttons.size()); ++i)
        if (i != m_cancelIndex)
            return i;
    return -1;
}

// Creates the fields on first use and keeps them, so an app can fill them in before show() and
// read them after the box has gone. The style must be set first, as it decides how many there are:
// two for login, none for default, otherwise one.
std::shared_ptr<UITextField> UIAlertView::textFieldAtIndex(long index)
{
    size_t wanted = alertViewStyle == UIAlertViewStyleLoginAndPasswordInput ? 2 : (alertViewStyle == UIAlertViewStyleDefault ? 0 : 1);
    while (m_fields.size() < wanted) {
        auto f = UITextField::create(CGRectMake(0, 0, kWidth - 30, 26));
        f->setBorderStyle(UITextBorderStyleLine);
        f->setFont(UIFont::systemFontOfSize(13));
        f->setBackgroundColor(UIColor::whiteColor());
        m_fields.push_back(f);
    }
    if (alertViewStyle == UIAlertViewStyleSecureTextInput && !m_fields.empty())
        m_fields[0]->setSecureTextEntry(true);
    if (alertViewStyle == UIAlertViewStyleLoginAndPasswordInput && m_fields.size() > 1)
        m_fields[1]->setSecureTextEntry(true);
    // Checked against the current style's count rather than m_fields, which may still hold fields
    // made under an earlier style.
    if (index < 0 || index >= long(wanted))
        return nullptr;
    return m_fields[index];
}

std::vector<std::shared_ptr<UIAlertView>> UIAlertView::visibleAlerts()
{
    std::vector<std::shared_ptr<UIAlertView>> out;
    // Other kinds of modal box may be up too; the cast gives null for them and they are left out.
    for (const auto& owner : ModalBox::shownOwners())
        if (auto box = std::dynamic_pointer_cast<UIAlertView>(owner))
            out.push_back(box);
    return out;
}

void UIAlertView::dismissAll()
{
    // The loop runs over its own list of strong references, so closing a box can change the set of
    // shown owners without disturbing it.
    for (const auto& box : visibleAlerts())
        box->m_modal.close();
}

std::shared_ptr<UIButton> UIAlertView::buttonViewAtIndex(long index) const
{
    return m_modal.buttonView(index);
}

// The box: title, message and fields stacked in the middle of the screen, the buttons underneath
// (two side by side with the cancel button on the left, otherwise one per row with the cancel
// button last), over a dimmed screen.
std::shared_ptr<UIView> UIAlertView::build()
{
    CGRect screen = UIScreen::mainScreen()->bounds();
    m_modal.open(screen, weakSelf<UIAlertView>());

    auto box = UIView::create(CGRectMake(0, 0, kWidth, 100));
    box->setBackgroundColor(UIColor::colorWithWhite(0.97, 1));
    box->layer()->setCornerRadius(7);
    box->setClipsToBounds(true);
    // The running top edge for the next row. Labels, fields and the gap before the buttons each
    // push it down, so the order of these steps is the order on screen.
    CGFloat y = 20;
    auto addLabel = [&](const std::string& text, std::shared_ptr<UIFont> font) {
        auto l = UILabel::create();
        l->setText(text);
        l->setFont(font);
        l->setNumberOfLines(0);
        l->setTextAlignment(NSTextAlignmentCenter);
        CGSize s = l->sizeThatFits(CGSizeMake(kWidth - 32, 0));
        l->setFrame(CGRectMake(16, y, kWidth - 32, s.height));
        box->addSubview(l);
        y += s.height + 4;
    };
    if (m_title && !m_title->empty())
        addLabel(*m_title, UIFont::boldSystemFontOfSize(17));
    if (m_message && !m_message->empty())
        addLabel(*m_message, UIFont::systemFontOfSize(13));
    // Called only to make sure that the style's fields exist; the result is not needed.
    textFieldAtIndex(0);
    for (auto& f : m_fields) {
        y += 6;
        f->setFrame(CGRectMake(15, y, kWidth - 30, 26));
        box->addSubview(f);
        y += 26;
    }
    y += 16;

    // Order on screen: with two buttons the cancel button sits left; with more it sits last.
    std::vector<long> order;
    // order holds button indexes by screen position. Buttons 0, 1, 2 with cancel 0 give {1, 2, 0};
    // two buttons with cancel 1 give {1, 0}. A cancel index out of range adds nothing extra.
    for (long i = 0; i < long(m_buttons.size()); ++i)
        if (i != m_cancelIndex)
            order.push_back(i);
    if (m_cancelIndex >= 0 && m_cancelIndex < long(m_buttons.size())) {
        if (m_buttons.size() == 2)
            order.insert(order.begin(), m_cancelIndex);
        else
            order.push_back(m_cancelIndex);
    }
    bool sideBySide = m_buttons.size() == 2;
    for (size_t k = 0; k < order.size(); ++k) {
        // k places the button on screen, while index is what the delegate hears; the two often
        // differ.
        long index = order[k];
        auto line = UIView::create();
        line->setBackgroundColor(hairline());
        CGRect frame;
        if (sideBySide) {
            frame = CGRectMake(CGFloat(k) * kWidth / 2, y, kWidth / 2, kButtonHeight);
            line->setFrame(CGRectMake(0, y, kWidth, 0.5));
            if (k == 1) {
                auto v = UIView::create(CGRectMake(kWidth / 2, y, 0.5, kButtonHeight));
                v->setBackgroundColor(hairline());
                box->addSubview(v);
            }
        } else {
            frame = CGRectMake(0, y + CGFloat(k) * kButtonHeight, kWidth, kButtonHeight);
            line->setFrame(CGRectMake(0, y + CGFloat(k) * kButtonHeight, kWidth, 0.5));
        }
        box->addSubview(line);
        // The cancel button is bold. Without one the last of several buttons is, and a lone button
        // stays regular.
        bool bold = index == m_cancelIndex || (m_cancelIndex < 0 && k + 1 == order.size() && order.size() > 1);
        auto b = m_modal.addButton(*box, index, m_buttons[index], buttonBlue(), bold ? UIFont::boldSystemFontOfSize(17) : UIFont::systemFontOfSize(17), frame);
        // The delegate is asked once, as the box is built, and only for styles with text fields.
        if (index == firstOtherButtonIndex() && alertViewStyle != UIAlertViewStyleDefault)
            if (auto d = delegate())
                b->setEnabled(d->alertViewShouldEnableFirstOtherButton(*this));
    }
    CGFloat height = y + (order.empty() ? 0 : (sideBySide ? kButtonHeight : kButtonHeight * CGFloat(order.size())));
    CGFloat top = std::round((screen.size.height - height) / 2);
    // With fields the box moves up until at least 226 points are free below it. On a 568 point
    // screen a box 137 high would centre at 216, but the limit is 568 - 216 - 137 - 10 = 205, so
    // it sits at 205. The 20 point minimum below wins over this for tall boxes.
    if (!m_fields.empty())
        top = std::min(top, screen.size.height - 216 - height - 10);
    box->setFrame(CGRectMake(std::round((screen.size.width - kWidth) / 2), std::max<CGFloat>(20, top), kWidth, height));
    return box;
}

void UIAlertView::show()
{
    if (m_modal.isShown())
        return;
    // Told before build() reads the title, message and buttons, so changes the delegate makes here
    // still show up in the box.
    if (auto d = delegate())
        d->willPresentAlertView(*this);
    auto box = build();
    m_modal.present(box);
    box->setAlpha(0);
    // The completion runs after the fade, when the alert may already be gone, so it must not
    // assume that the alert or its delegate still exists.
    std::weak_ptr<UIAlertView> weak = weakSelf<UIAlertView>();
    UIView::animateWithDuration(kFade, [box] { box->setAlpha(1); }, [weak](bool) {
        if (auto strong = weak.lock())
            if (auto d = strong->delegate())
                d->didPresentAlertView(*strong);
    });
    if (!m_fields.empty())
        m_fields[0]->becomeFirstResponder();
}

void UIAlertView::pressButtonAtIndex(long index)
{
    m_modal.press(index);
}

void UIAlertView::dismissWithClickedButtonIndex(long index, bool animated)
{
    m_modal.dismiss(index, animated);
}

void UIAlertView::modalBoxClicked(long index)
{
    if (auto d = delegate())
        d->clickedButtonAtIndex(*this, index);
}

void UIAlertView::modalBoxWillDismiss(long index)
{
    if (auto d = delegate())
        d->willDismissWithButtonIndex(*this, index);
    // After the delegate's call, so the delegate can still see which field was being edited.
    for (auto& f : m_fields)
        if (f->isFirstResponder())
            f->resignFirstResponder();
}

void UIAlertView::modalBoxDidDismiss(long index)
{
    if (auto d = delegate())
        d->didDismissWithButtonIndex(*this, index);
}

void UIAlertView::modalBoxAnimateOut(const std::shared_ptr<UIView>& box, std::function<void()> done)
{
    // done is called whether or not the fade ran to its end, as the flag is ignored; otherwise a
    // cut-off fade would leave the dismissal hanging.
    UIView::animateWithDuration(kFade, [box] { box->setAlpha(0); }, [done](bool) { done(); });
}
