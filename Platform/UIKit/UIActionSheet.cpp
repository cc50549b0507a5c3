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
constexpr CGFloat kMargin = 8;
constexpr double kSlide = 0.25;

std::vector<std::shared_ptr<UIActionSheet>>& shown()
{
    static std::vector<std::shared_ptr<UIActionSheet>> sheets;
    return sheets;
}

} // namespace

std::shared_ptr<UIActionSheet> UIActionSheet::initWithTitle(const std::optional<std::string>& title, const std::shared_ptr<UIActionSheetDelegate>& delegate,
    const std::optional<std::string>& cancelButtonTitle, const std::optional<std::string>& destructiveButtonTitle, const std::vector<std::string>& otherButtonTitles)
{
    auto s = makeObject<UIActionSheet>();
    s->m_title = title;
    s->m_delegate = delegate;
    if (destructiveButtonTitle) {
        s->m_buttons.push_back(*destructiveButtonTitle);
        s->m_destructiveIndex = 0;
    }
    for (const auto& t : otherButtonTitles)
        s->m_buttons.push_back(t);
    if (cancelButtonTitle) {
        s->m_buttons.push_back(*cancelButtonTitle);
        s->m_cancelIndex = long(s->m_buttons.size()) - 1;
    }
    return s;
}

long UIActionSheet::addButtonWithTitle(const std::string& title)
{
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
    for (long i = 0; i < long(m_buttons.size()); ++i)
        if (i != m_cancelIndex && i != m_destructiveIndex)
            return i;
    return -1;
}

std::shared_ptr<UIButton> UIActionSheet::buttonViewAtIndex(long index) const
{
    if (index < 0 || index >= long(m_buttonViews.size()))
        return nullptr;
    return m_buttonViews[index];
}

std::vector<std::shared_ptr<UIActionSheet>> UIActionSheet::visibleSheets()
{
    return shown();
}

void UIActionSheet::dismissAll()
{
    auto all = shown();
    shown().clear();
    for (auto& s : all) {
        if (s->m_window)
            s->m_window->setHidden(true);
        s->m_window.reset();
    }
}

void UIActionSheet::showInView(const std::shared_ptr<UIView>& view)
{
    if (m_window)
        return;
    auto keep = self<UIActionSheet>();
    if (auto d = delegate())
        d->willPresentActionSheet(*this);
    CGRect screen = view && view->window() ? view->window()->bounds() : UIScreen::mainScreen()->bounds();
    m_previousKey = UIWindow::keyWindow();
    m_window = UIWindow::create(screen);
    m_window->setWindowLevel(UIWindowLevelAlert);
    m_window->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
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
        CGFloat h = std::max<CGFloat>(44, s.height + 28);
        l->setFrame(CGRectMake(16, 0, width - 32, h));
        group->addSubview(l);
        y = h;
    }
    m_buttonViews.assign(m_buttons.size(), nullptr);
    std::weak_ptr<UIActionSheet> weak = weakSelf<UIActionSheet>();
    auto makeButton = [&](long index, const std::shared_ptr<UIView>& parent, CGFloat top) {
        auto b = UIButton::buttonWithType(UIButtonTypeSystem);
        b->setTitle(m_buttons[index], UIControlStateNormal);
        auto color = index == m_destructiveIndex ? UIColor::colorWithRed(1, 59 / 255.0, 48 / 255.0, 1) : UIColor::colorWithRed(0, 122 / 255.0, 1, 1);
        b->setTitleColor(color, UIControlStateNormal);
        b->titleLabel()->setFont(index == m_cancelIndex ? UIFont::boldSystemFontOfSize(20) : UIFont::systemFontOfSize(20));
        b->setFrame(CGRectMake(0, top, width, kRow));
        b->setTag(index);
        b->addAction([weak, index](UIControl&) {
            if (auto strong = weak.lock())
                strong->pressButtonAtIndex(index);
        }, UIControlEventTouchUpInside);
        if (top > 0) {
            auto line = UIView::create(CGRectMake(0, top, width, 0.5));
            line->setBackgroundColor(UIColor::colorWithWhite(0.8, 1));
            parent->addSubview(line);
        }
        parent->addSubview(b);
        m_buttonViews[index] = b;
    };
    for (long i = 0; i < long(m_buttons.size()); ++i) {
        if (i == m_cancelIndex)
            continue;
        makeButton(i, group, y);
        y += kRow;
    }
    group->setFrame(CGRectMake(0, 0, width, y));
    panel->addSubview(group);
    CGFloat total = y;
    if (m_cancelIndex >= 0) {
        auto cancel = UIView::create(CGRectMake(0, y + kMargin, width, kRow));
        cancel->setBackgroundColor(UIColor::whiteColor());
        cancel->layer()->setCornerRadius(4);
        cancel->setClipsToBounds(true);
        makeButton(m_cancelIndex, cancel, 0);
        panel->addSubview(cancel);
        total = y + kMargin + kRow;
    }
    CGRect shownFrame = CGRectMake(kMargin, screen.size.height - total - kMargin, width, total);
    panel->setFrame(CGRectOffset(shownFrame, 0, total + kMargin));
    m_window->addSubview(panel);
    m_panel = panel;
    shown().push_back(keep);
    m_window->makeKeyAndVisible();
    UIView::animateWithDuration(kSlide, [panel, shownFrame] { panel->setFrame(shownFrame); }, [weak](bool) {
        if (auto strong = weak.lock())
            if (auto d = strong->delegate())
                d->didPresentActionSheet(*strong);
    });
}

void UIActionSheet::pressButtonAtIndex(long index)
{
    if (!m_window || m_dismissing || index < 0 || index >= long(m_buttons.size()))
        return;
    auto keep = self<UIActionSheet>();
    if (auto d = delegate())
        d->clickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

void UIActionSheet::dismissWithClickedButtonIndex(long index, bool animated)
{
    if (!m_window || m_dismissing)
        return;
    m_dismissing = true;
    auto keep = self<UIActionSheet>();
    if (auto d = delegate())
        d->willDismissWithButtonIndex(*this, index);
    auto finish = [keep, index] {
        if (keep->m_window)
            keep->m_window->setHidden(true);
        keep->m_window.reset();
        keep->m_panel.reset();
        keep->m_buttonViews.clear();
        keep->m_dismissing = false;
        std::erase(shown(), keep);
        if (auto previous = keep->m_previousKey.lock(); previous && !previous->isHidden())
            previous->makeKeyWindow();
        if (auto d = keep->delegate())
            d->didDismissWithButtonIndex(*keep, index);
    };
    if (!animated) {
        finish();
        return;
    }
    auto panel = m_panel;
    CGRect gone = CGRectOffset(panel->frame(), 0, panel->frame().size.height + kMargin);
    UIView::animateWithDuration(kSlide, [panel, gone] { panel->setFrame(gone); }, [finish](bool) { finish(); });
}
