/*
 * Stores what a screen wants in its bar and calls changed() after each setter, so that an owner
 * listening through onChange can show it. The animated flags are ignored.
 */
#include <UIKit/UINavigationItem.h>

#include <UIKit/UIBarButtonItem.h>

std::shared_ptr<UINavigationItem> UINavigationItem::create(const std::optional<std::string>& title)
{
    return makeObject<UINavigationItem>(title);
}

void UINavigationItem::changed()
{
    // Calling an empty std::function would throw, and an item need not have an owner yet.
    if (onChange)
        onChange();
}

// Null empties the left side.
void UINavigationItem::setLeftBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item, bool)
{
    m_left.clear();
    if (item)
        m_left.push_back(item);
    changed();
}

void UINavigationItem::setRightBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item, bool)
{
    m_right.clear();
    if (item)
        m_right.push_back(item);
    changed();
}

void UINavigationItem::setLeftBarButtonItems(const std::vector<std::shared_ptr<UIBarButtonItem>>& items, bool)
{
    m_left = items;
    changed();
}

void UINavigationItem::setRightBarButtonItems(const std::vector<std::shared_ptr<UIBarButtonItem>>& items, bool)
{
    m_right = items;
    changed();
}

void UINavigationItem::setHidesBackButton(bool hides, bool)
{
    m_hidesBack = hides;
    changed();
}
