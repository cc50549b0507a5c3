/*
 * Builds an action sheet out of plain views and turns the callbacks of its ModalBox into delegate
 * calls. Button titles sit in one vector, and a button's position there is the index used for its
 * view, its press and the delegate, so the cancel and destructive indices must stay in step with
 * that vector. Showing opens the box, lays out the panel, presents it and slides it up. A press or
 * dismissal goes to the box, which reports back through the modalBox methods.
 */
#include <UIKit/UIActionSheet.h>

#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>

#include <algorithm>

namespace {

constexpr CGFloat kRow = 57;
// Used at both sides of the panel, below it, and as the gap above the cancel button.
constexpr CGFloat kMargin = 8;
constexpr double kSlide = 0.25;

} // namespace

std::shared_ptr<UIActionSheet> UIActionSheet::initWithTitle(const std::optional<std::string>& title, const std::shared_ptr<UIActionSheetDelegate>& delegate,
    const std::optional<std::string>& cancelButtonTitle, const std::optional<std::string>& destructiveButtonTitle, const std::vector<std::string>& otherButtonTitles)
{
    auto s = makeObject<UIActionSheet>();
    s->m_title = title;
    // Held weakly, so the caller must keep the delegate alive; once it is gone, its calls are
    // skipped.
    s->m_delegate = delegate;
    if (destructiveButtonTitle) {
        s->m_buttons.push_back(*destructiveButtonTitle);
        s->m_destructiveIndex = 0;
    }
    for (const auto& t : otherButtonTitles)
        s->m_buttons.push_back(t);
    if (cancelButtonTitle) {
        s->m_buttons.push_back(*cancelButtonTitle);
        // The cancel title goes in last: with a destructive title, two others and cancel, the
        // indices are 0, 1, 2 and 3.
        s->m_cancelIndex = long(s->m_buttons.size()) - 1;
    }
    return s;
}

long UIActionSheet::addButtonWithTitle(const std::string& title)
{
    // The new button takes the cancel button's place and cancel moves up one. With cancel at 2,
    // the new title lands at 2, 2 is returned and cancel becomes 3. The destructive index needs no
    // change, as it lies before cancel.
    if (m_cancelIndex >= 0) {
        m_buttons.insert(m_buttons.begin() + m_cancelIndex, title);
        return m_cancelIndex++;
    }
    m_buttons.push_back(title);
    return long(m_buttons.size()) - 1;
}

std::optional<std::string> UIActionSheet::buttonTitleAtIndex(long index) const
{
    if (index < 0 || index >= long(m_buttons.size()))
        return std::nullopt;
    return m_buttons[index];
}

long UIActionSheet::firstOtherButtonIndex() const
{
    // An absent cancel or destructive button has index -1, which matches no i. A sheet with only
    // those two buttons gives -1.
    for (long i = 0; i < long(m_buttons.size()); ++i)
        if (i != m_cancelIndex && i != m_destructiveIndex)
            return i;
    return -1;
}

std::shared_ptr<UIButton> UIActionSheet::buttonViewAtIndex(long index) const
{
    return m_modal.buttonView(index);
}

std::vector<std::shared_ptr<UIActionSheet>> UIActionSheet::visibleSheets()
{
    std::vector<std::shared_ptr<UIActionSheet>> out;
    for (const auto& owner : ModalBox::shownOwners())
        if (auto box = std::dynamic_pointer_cast<UIActionSheet>(owner))
            out.push_back(box);
    return out;
}

void UIActionSheet::dismissAll()
{
    // The loop runs over a separate vector of strong pointers, so a change to the box's own list
    // of owners cannot disturb it.
    for (const auto& box : visibleSheets())
        box->m_modal.close();
}

void UIActionSheet::showInView(const std::shared_ptr<UIView>& view)
{
    if (m_modal.isShown())
        return;
    // Keeps the sheet alive to the end of this method, even if the delegate drops its last other
    // reference in willPresentActionSheet.
    auto keep = self<UIActionSheet>();
    // Called before any view is built, so buttons the delegate adds here still appear.
    if (auto d = delegate())
        d->willPresentActionSheet(*this);
    CGRect screen = view && view->window() ? view->window()->bounds() : UIScreen::mainScreen()->bounds();
    m_modal.open(screen, weakSelf<UIActionSheet>());
    CGFloat width = screen.size.width - 2 * kMargin;
    auto panel = UIView::create();
    panel->setBackgroundColor(nullptr);
    auto group = UIView::create();
    group->setBackgroundColor(UIColor::colorWithWhite(0.97, 1));
    group->layer()->setCornerRadius(4);
    group->setClipsToBounds(true);
    CGFloat y = 0;
    if (m_title && !m_title->empty()) {
        auto l = UILabel::create();
        l->setText(*m_title);
        l->setFont(UIFont::systemFontOfSize(13));
        l->setTextColor(UIColor::colorWithWhite(0.56, 1));
        l->setTextAlignment(NSTextAlignmentCenter);
        l->setNumberOfLines(0);
        CGSize s = l->sizeThatFits(CGSizeMake(width - 32, 0));
        // 14 points of space above and below the text, but at least 44 in all: text 40 high gives
        // 68, text 13 high gives 44.
        CGFloat h = std::max<CGFloat>(44, s.height + 28);
        l->setFrame(CGRectMake(16, 0, width - 32, h));
        group->addSubview(l);
        y = h;
    }
    auto makeButton = [&](long index, UIView& parent, CGFloat top) {
        // No line at the top edge of a group, so the first button without a title and the cancel
        // button get none.
        if (top > 0) {
            auto line = UIView::create(CGRectMake(0, top, width, 0.5));
            line->setBackgroundColor(UIColor::colorWithWhite(0.8, 1));
            parent.addSubview(line);
        }
        auto color = index == m_destructiveIndex ? UIColor::colorWithRed(1, 59 / 255.0, 48 / 255.0, 1) : UIColor::colorWithRed(0, 122 / 255.0, 1, 1);
        auto font = index == m_cancelIndex ? UIFont::boldSystemFontOfSize(20) : UIFont::systemFontOfSize(20);
        m_modal.addButton(parent, index, m_buttons[index], color, font, CGRectMake(0, top, width, kRow));
    };
    for (long i = 0; i < long(m_buttons.size()); ++i) {
        if (i == m_cancelIndex)
            continue;
        makeButton(i, *group, y);
        y += kRow;
    }
    // Set only now, because the height is the sum of the title and the rows added above.
    group->setFrame(CGRectMake(0, 0, width, y));
    panel->addSubview(group);
    CGFloat total = y;
    if (m_cancelIndex >= 0) {
        auto cancel = UIView::create(CGRectMake(0, y + kMargin, width, kRow));
        cancel->setBackgroundColor(UIColor::whiteColor());
        cancel->layer()->setCornerRadius(4);
        cancel->setClipsToBounds(true);
        makeButton(m_cancelIndex, *cancel, 0);
        panel->addSubview(cancel);
        total = y + kMargin + kRow;
    }
    CGRect shownFrame = CGRectMake(kMargin, screen.size.height - total - kMargin, width, total);
    // Starts just under the screen's bottom edge. With two rows and cancel, total is 114 + 8 + 57
    // = 179; on a screen 480 high the panel rests at 293 and starts at 293 + 187 = 480.
    panel->setFrame(CGRectOffset(shownFrame, 0, total + kMargin));
    m_modal.present(panel);
    // The completion holds the sheet weakly, so the animation does not extend its life; if it has
    // gone, didPresentActionSheet is not sent.
    std::weak_ptr<UIActionSheet> weak = weakSelf<UIActionSheet>();
    UIView::animateWithDuration(kSlide, [panel, shownFrame] { panel->setFrame(shownFrame); }, [weak](bool) {
        if (auto strong = weak.lock())
            if (auto d = strong->delegate())
                d->didPresentActionSheet(*strong);
    });
}

void UIActionSheet::pressButtonAtIndex(long index)
{
    m_modal.press(index);
}

void UIActionSheet::dismissWithClickedButtonIndex(long index, bool animated)
{
    m_modal.dismiss(index, animated);
}

void UIActionSheet::modalBoxClicked(long index)
{
    if (auto d = delegate())
        d->clickedButtonAtIndex(*this, index);
}

void UIActionSheet::modalBoxWillDismiss(long index)
{
    if (auto d = delegate())
        d->willDismissWithButtonIndex(*this, index);
}

void UIActionSheet::modalBoxDidDismiss(long index)
{
    if (auto d = delegate())
        d->didDismissWithButtonIndex(*this, index);
}

void UIActionSheet::modalBoxAnimateOut(const std::shared_ptr<UIView>& panel, std::function<void()> done)
{
    // The same distance as the slide up, panel height plus the margin below it, so the panel ends
    // fully off the screen. done runs only from the animation's completion.
    CGRect gone = CGRectOffset(panel->frame(), 0, panel->frame().size.height + kMargin);
    UIView::animateWithDuration(kSlide, [panel, gone] { panel->setFrame(gone); }, [done](bool) { done(); });
}
