/*
 * Holds one screen's bar contents as plain state and reports changes through a single callback.
 * Setters store the new value first and then call changed(), so the callback already reads the new
 * state. The single-item calls and the list calls share the same two vectors.
 */
#pragma once
// What a navigation bar shows for one screen: its title or title view and its bar button items.
#include <Foundation/NSObject.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIBarButtonItem;
class UIView;

class UINavigationItem : public NSObject {
public:
    static std::shared_ptr<UINavigationItem> create(const std::optional<std::string>& title = std::nullopt);

    const std::optional<std::string>& title() const { return m_title; }
    void setTitle(const std::optional<std::string>& title) { m_title = title; changed(); }
    std::shared_ptr<UIView> titleView() const { return m_titleView; }
    void setTitleView(const std::shared_ptr<UIView>& view) { m_titleView = view; changed(); }
    // A plain field: writing it does not call onChange, unlike the setters around it.
    std::optional<std::string> prompt;

    // The first of the list, or null when the side is empty.
    std::shared_ptr<UIBarButtonItem> leftBarButtonItem() const { return m_left.empty() ? nullptr : m_left.front(); }
    // Replaces the whole left list, not just its first entry.
    void setLeftBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item, bool animated = false);
    std::shared_ptr<UIBarButtonItem> rightBarButtonItem() const { return m_right.empty() ? nullptr : m_right.front(); }
    void setRightBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item, bool animated = false);
    const std::vector<std::shared_ptr<UIBarButtonItem>>& leftBarButtonItems() const { return m_left; }
    void setLeftBarButtonItems(const std::vector<std::shared_ptr<UIBarButtonItem>>& items, bool animated = false);
    const std::vector<std::shared_ptr<UIBarButtonItem>>& rightBarButtonItems() const { return m_right; }
    void setRightBarButtonItems(const std::vector<std::shared_ptr<UIBarButtonItem>>& items, bool animated = false);
    // Read while this item lies below the top one: it names the button that leads back to this
    // screen.
    std::shared_ptr<UIBarButtonItem> backBarButtonItem() const { return m_back; }
    void setBackBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item) { m_back = item; changed(); }
    bool hidesBackButton() const { return m_hidesBack; }
    void setHidesBackButton(bool hides, bool animated = false);

    // Set by the owner: the bar shows the change.
    std::function<void()> onChange;

protected:
    explicit UINavigationItem(std::optional<std::string> title) : m_title(std::move(title)) {}

private:
    void changed();
    // No value means no title was given, which differs from an empty string.
    std::optional<std::string> m_title;
    std::shared_ptr<UIView> m_titleView;
    std::vector<std::shared_ptr<UIBarButtonItem>> m_left;
    std::vector<std::shared_ptr<UIBarButtonItem>> m_right;
    std::shared_ptr<UIBarButtonItem> m_back;
    bool m_hidesBack = false;
};
