#pragma once
// A button of a navigation bar: a custom view (usually a button), a title or a picture with a target
// and action, or a system item. Bars make the item's view; disabled title items take their disabled
// text attributes.
#include <Foundation/NSObject.h>
#include <UIKit/NSAttributedString.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class UIColor;
class UIImage;
class UIView;

enum UIBarButtonItemStyle { UIBarButtonItemStylePlain, UIBarButtonItemStyleBordered, UIBarButtonItemStyleDone };
enum UIBarButtonSystemItem {
    UIBarButtonSystemItemDone,
    UIBarButtonSystemItemCancel,
    UIBarButtonSystemItemEdit,
    UIBarButtonSystemItemSave,
    UIBarButtonSystemItemAdd,
    UIBarButtonSystemItemFlexibleSpace,
    UIBarButtonSystemItemFixedSpace,
};

class UIBarButtonItem : public NSObject {
public:
    static std::shared_ptr<UIBarButtonItem> initWithCustomView(const std::shared_ptr<UIView>& view);
    template<class T>
    static std::shared_ptr<UIBarButtonItem> initWithTitle(const std::optional<std::string>& title, UIBarButtonItemStyle style, const std::shared_ptr<T>& target, void (T::*action)())
    {
        std::weak_ptr<T> weak = target;
        return initWithTitle(title, style, [weak, action] {
            if (auto strong = weak.lock())
                ((*strong).*action)();
        });
    }
    static std::shared_ptr<UIBarButtonItem> initWithTitle(const std::optional<std::string>& title, UIBarButtonItemStyle style, std::function<void()> action);
    static std::shared_ptr<UIBarButtonItem> initWithImage(const std::shared_ptr<UIImage>& image, UIBarButtonItemStyle style, std::function<void()> action);
    static std::shared_ptr<UIBarButtonItem> initWithBarButtonSystemItem(UIBarButtonSystemItem item, std::function<void()> action);

    std::shared_ptr<UIView> customView() const { return m_customView; }
    void setCustomView(const std::shared_ptr<UIView>& view) { m_customView = view; changed(); }
    const std::optional<std::string>& title() const { return m_title; }
    void setTitle(const std::optional<std::string>& title) { m_title = title; changed(); }
    std::shared_ptr<UIImage> image() const { return m_image; }
    void setImage(const std::shared_ptr<UIImage>& image) { m_image = image; changed(); }
    UIBarButtonItemStyle style = UIBarButtonItemStylePlain;
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    std::shared_ptr<UIColor> tintColor() const { return m_tint; }
    void setTintColor(const std::shared_ptr<UIColor>& c) { m_tint = c; changed(); }
    long tag = 0;
    CGFloat width = 0;
    // Text attributes by control state (normal 0, disabled 2).
    void setTitleTextAttributes(const NSAttributes& attributes, unsigned state) { m_attributes[state] = attributes; changed(); }
    NSAttributes titleTextAttributesForState(unsigned state) const;
    std::optional<UIBarButtonSystemItem> systemItem() const { return m_systemItem; }

    // The tap: runs the action.
    void performAction() const;
    // The view a bar shows for the item: the custom view, or a button made once and kept current.
    std::shared_ptr<UIView> barView(const std::shared_ptr<UIColor>& barTint);

    std::function<void()> onChange;

protected:
    UIBarButtonItem() = default;

private:
    void changed();
    std::shared_ptr<UIView> m_customView;
    std::shared_ptr<UIView> m_madeView;
    std::shared_ptr<UIColor> m_madeTint;
    std::optional<std::string> m_title;
    std::shared_ptr<UIImage> m_image;
    std::shared_ptr<UIColor> m_tint;
    bool m_enabled = true;
    std::map<unsigned, NSAttributes> m_attributes;
    std::optional<UIBarButtonSystemItem> m_systemItem;
    std::function<void()> m_action;
};
