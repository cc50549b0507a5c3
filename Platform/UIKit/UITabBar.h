/*
 * Declares a bar that holds tab items, a selected index and the colours and images for its look.
 * The tab bar controller hands it the items in the order of its own tabs and then the selected
 * index, so one number names the same tab on both sides. A tap travels back through onSelect,
 * where the controller asks its delegate before it moves the selection.
 */
#pragma once
// The bar of a tab bar controller: one button per item across its width, the selected one tinted.
#include <UIKit/UIView.h>

#include <functional>
#include <memory>
#include <vector>

class UIButton;
class UIColor;
class UIImage;
class UIImageView;
class UITabBarItem;

class UITabBar : public UIView {
public:
    static std::shared_ptr<UITabBar> create(CGRect frame = CGRectZero);
    // The controller also uses this height when the bar's own frame has none.
    static constexpr CGFloat defaultHeight = 49;

    const std::vector<std::shared_ptr<UITabBarItem>>& items() const { return m_items; }
    void setItems(const std::vector<std::shared_ptr<UITabBarItem>>& items);
    long selectedIndex() const { return m_selected; }
    void setSelectedIndex(long index);
    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool t);
    std::shared_ptr<UIColor> barTintColor() const { return m_barTint; }
    void setBarTintColor(const std::shared_ptr<UIColor>& c);
    std::shared_ptr<UIColor> tintColor() const { return m_tint; }
    void setTintColor(const std::shared_ptr<UIColor>& c);
    void setBackgroundImage(const std::shared_ptr<UIImage>& image);
    void setShadowImage(const std::shared_ptr<UIImage>& image);
    // The button of item `index` (tests tap it).
    std::shared_ptr<UIButton> buttonAtIndex(long index) const;

    // A tab was tapped.
    std::function<void(long)> onSelect;

    void layoutSubviews() override;
    CGSize sizeThatFits(CGSize size) override;

protected:
    explicit UITabBar(CGRect frame);
    void setup();

private:
    void rebuild();
    void updateLook();
    std::vector<std::shared_ptr<UITabBarItem>> m_items;
    std::vector<std::shared_ptr<UIButton>> m_buttons;
    // Starts at 0 before there are items, so an index of 0 alone does not prove that a tab exists.
    long m_selected = 0;
    bool m_translucent = true;
    std::shared_ptr<UIColor> m_barTint;
    std::shared_ptr<UIColor> m_tint;
    std::shared_ptr<UIImage> m_backgroundImage;
    std::shared_ptr<UIImage> m_shadowImage;
    std::shared_ptr<UIImageView> m_background;
    std::shared_ptr<UIView> m_shadow;
};
