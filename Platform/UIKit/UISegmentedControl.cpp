/*
 * Shows a list of titles as a row of equal-width buttons with one highlighted. The titles are the
 * source: inserting or removing them ends in rebuild(), which discards the buttons, makes new ones
 * and applies the selection again. A tap goes through setSelectedSegmentIndex() and then sends
 * value changed, while a selection made from code only recolours the buttons.
 */
#include <UIKit/UISegmentedControl.h>

#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>

#include <algorithm>

std::shared_ptr<UISegmentedControl> UISegmentedControl::create(const std::vector<std::string>& items)
{
    // Allows 60 points per segment and room for at least one: three items give 180 by 29, an empty
    // list 60 by 29.
    auto c = makeObject<UISegmentedControl>(CGRectMake(0, 0, CGFloat(std::max<size_t>(1, items.size())) * 60, 29));
    c->m_titles = items;
    c->layer()->setCornerRadius(4);
    c->layer()->setBorderWidth(1);
    c->layer()->setBorderColor(UIColor::colorWithRed(0, 122 / 255.0, 1, 1)->CGColor());
    // Cuts the square button backgrounds to the rounded corners.
    c->setClipsToBounds(true);
    c->rebuild();
    return c;
}

std::string UISegmentedControl::titleForSegmentAtIndex(long index) const
{
    return index >= 0 && index < long(m_titles.size()) ? m_titles[index] : std::string();
}

void UISegmentedControl::insertSegmentWithTitle(const std::string& title, long index, bool)
{
    // With three titles, index 9 becomes 3 and appends, and -1 becomes 0.
    index = std::clamp(index, 0L, long(m_titles.size()));
    m_titles.insert(m_titles.begin() + index, title);
    // Keeps the same title selected: with 1 selected, inserting at 0 or 1 moves the selection to
    // 2, inserting at 2 leaves it. No selection is -1, below any clamped index, so it stays.
    if (m_selected >= index)
        ++m_selected;
    rebuild();
}

void UISegmentedControl::removeAllSegments()
{
    m_titles.clear();
    m_selected = UISegmentedControlNoSegment;
    rebuild();
}

std::shared_ptr<UIButton> UISegmentedControl::segmentButtonAtIndex(long index) const
{
    return index >= 0 && index < long(m_buttons.size()) ? m_buttons[index] : nullptr;
}

void UISegmentedControl::setSelectedSegmentIndex(long index)
{
    // An index outside the titles, -1 included, clears the selection.
    m_selected = index >= 0 && index < long(m_titles.size()) ? index : UISegmentedControlNoSegment;
    auto blue = UIColor::colorWithRed(0, 122 / 255.0, 1, 1);
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        bool on = long(i) == m_selected;
        m_buttons[i]->setBackgroundColor(on ? blue : nullptr);
        m_buttons[i]->setTitleColor(on ? UIColor::whiteColor() : blue, UIControlStateNormal);
    }
}

void UISegmentedControl::rebuild()
{
    for (auto& b : m_buttons)
        b->removeFromSuperview();
    m_buttons.clear();
    // The control owns the buttons and they own the actions, so a strong capture would be a cycle.
    std::weak_ptr<UISegmentedControl> weak = weakSelf<UISegmentedControl>();
    for (size_t i = 0; i < m_titles.size(); ++i) {
        auto b = UIButton::buttonWithType(UIButtonTypeCustom);
        b->setTitle(m_titles[i], UIControlStateNormal);
        b->titleLabel()->setFont(UIFont::systemFontOfSize(13));
        b->addAction([weak, i](UIControl&) {
            auto strong = weak.lock();
            // Tapping the segment that is already selected sends no event.
            if (!strong || strong->m_selected == long(i))
                return;
            strong->setSelectedSegmentIndex(long(i));
            strong->sendActionsForControlEvents(UIControlEventValueChanged);
        }, UIControlEventTouchUpInside);
        addSubview(b);
        m_buttons.push_back(b);
    }
    // The new buttons have no selection colours yet; this sets them.
    setSelectedSegmentIndex(m_selected);
    setNeedsLayout();
}

void UISegmentedControl::layoutSubviews()
{
    UIControl::layoutSubviews();
    CGRect b = bounds();
    // Without segments the width below would be divided by zero.
    if (m_buttons.empty())
        return;
    CGFloat w = b.size.width / CGFloat(m_buttons.size());
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setFrame(CGRectMake(w * CGFloat(i), 0, w, b.size.height));
}
