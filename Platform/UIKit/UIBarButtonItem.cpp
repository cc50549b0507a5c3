/*
 * Holds what a navigation bar button shows and does, and turns it into a view on demand. The
 * factories fill in the fields; barView then returns the custom view, or builds a UIButton from
 * title, image, tint and text attributes and keeps it. Setters that call changed() drop the built
 * button and fire onChange, so a later barView call builds one from the current values. A tap on
 * the built button comes back to performAction, which checks the enabled flag before it runs the
 * action.
 */
#include <UIKit/UIBarButtonItem.h>

#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UILabel.h>

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::initWithCustomView(const std::shared_ptr<UIView>& view)
{
    auto item = makeObject<UIBarButtonItem>();
    item->m_customView = view;
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::initWithTitle(const std::optional<std::string>& title, UIBarButtonItemStyle style, std::function<void()> action)
{
    auto item = makeObject<UIBarButtonItem>();
    item->m_title = title;
    item->style = style;
    item->m_action = std::move(action);
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::initWithImage(const std::shared_ptr<UIImage>& image, UIBarButtonItemStyle style, std::function<void()> action)
{
    auto item = makeObject<UIBarButtonItem>();
    item->m_image = image;
    item->style = style;
    item->m_action = std::move(action);
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem system, std::function<void()> action)
{
    static const char* titles[] = { "完成", "取消", "编辑", "存储", "+", "", "" };
    auto item = makeObject<UIBarButtonItem>();
    item->m_systemItem = system;
    // The enum value is the index into titles, so both must keep the same order and length:
    // UIBarButtonSystemItemEdit is 2 and takes the third entry.
    item->m_title = std::string(titles[system]);
    item->style = system == UIBarButtonSystemItemDone ? UIBarButtonItemStyleDone : UIBarButtonItemStylePlain;
    item->m_action = std::move(action);
    return item;
}

void UIBarButtonItem::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (m_customView)
        if (auto control = std::dynamic_pointer_cast<UIControl>(m_customView))
            control->setEnabled(enabled);
    changed();
}

NSAttributes UIBarButtonItem::titleTextAttributesForState(unsigned state) const
{
    // Entries are not merged: a state with its own entry takes nothing from the normal one, even
    // for attributes it lacks.
    if (auto it = m_attributes.find(state); it != m_attributes.end())
        return it->second;
    if (auto it = m_attributes.find(UIControlStateNormal); it != m_attributes.end())
        return it->second;
    return {};
}

void UIBarButtonItem::performAction() const
{
    if (!m_enabled)
        return;
    if (m_action)
        m_action();
    else if (auto control = std::dynamic_pointer_cast<UIControl>(m_customView))
        control->sendActionsForControlEvents(UIControlEventTouchUpInside);
}

void UIBarButtonItem::changed()
{
    // Dropped before onChange runs, so a listener that calls barView from it gets a new button.
    if (m_madeView)
        m_madeView.reset();
    if (onChange)
        onChange();
}

std::shared_ptr<UIView> UIBarButtonItem::barView(const std::shared_ptr<UIColor>& barTint)
{
    if (m_customView)
        return m_customView;
    // The made button is kept while the bar's tint stays the same.
    if (m_madeView && m_madeTint == barTint)
        return m_madeView;
    if (m_madeView)
        m_madeView->removeFromSuperview();
    m_madeTint = barTint;
    auto button = UIButton::buttonWithType(UIButtonTypeSystem);
    auto tint = m_tint ? m_tint : barTint;
    if (tint)
        button->setTintColor(tint);
    // The label has one font for all states, so the last font found in this loop stays unless the
    // title step below replaces it.
    for (unsigned state : { unsigned(UIControlStateNormal), unsigned(UIControlStateDisabled), unsigned(UIControlStateHighlighted) }) {
        auto attrs = titleTextAttributesForState(state);
        if (auto c = NSAttributesColor(attrs, NSForegroundColorAttributeName))
            button->setTitleColor(c, state);
        if (auto f = NSAttributesFont(attrs))
            button->titleLabel()->setFont(f);
    }
    if (m_image)
        button->setImage(m_image, UIControlStateNormal);
    if (m_title) {
        button->setTitle(m_title, UIControlStateNormal);
        if (style == UIBarButtonItemStyleDone)
            button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(17));
        else if (NSAttributesFont(titleTextAttributesForState(UIControlStateNormal)) == nullptr)
            button->titleLabel()->setFont(UIFont::systemFontOfSize(17));
    }
    button->setEnabled(m_enabled);
    CGSize size = button->sizeThatFits(CGSizeZero);
    // An explicit width beats the fitted one, but 30 is the floor: width 20 gives 30, width 0 with
    // a fitted 52 gives 52.
    button->setFrame(CGRectMake(0, 0, std::max<CGFloat>(width > 0 ? width : size.width, 30), 44));
    // The item holds the button and the button holds this action, so a strong capture would keep
    // both alive for good.
    std::weak_ptr<UIBarButtonItem> weak = weakSelf<UIBarButtonItem>();
    button->addAction([weak](UIControl&) {
        if (auto strong = weak.lock())
            strong->performAction();
    }, UIControlEventTouchUpInside);
    m_madeView = button;
    return button;
}
