#pragma once
// The bar at the top of a navigation stack: the top item's title (or title view) in the middle, its
// bar button items at the sides and a back button when there is a screen to go back to. Its
// background reaches up under the status bar; a hairline shadow runs along its bottom unless a
// shadow image replaces it (an empty one hides it).
#include <UIKit/UIView.h>

#include <UIKit/NSAttributedString.h>

#include <functional>
#include <memory>

class UIColor;
class UIImage;
class UIImageView;
class UILabel;
class UINavigationItem;
class UIButton;

enum UIBarMetrics { UIBarMetricsDefault, UIBarMetricsCompact };
enum UIBarStyle { UIBarStyleDefault, UIBarStyleBlack };

class UINavigationBar : public UIView {
public:
    static std::shared_ptr<UINavigationBar> create(CGRect frame = CGRectZero);

    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool t);
    std::shared_ptr<UIColor> barTintColor() const { return m_barTint; }
    void setBarTintColor(const std::shared_ptr<UIColor>& c);
    std::shared_ptr<UIColor> tintColor() const { return m_tint; }
    void setTintColor(const std::shared_ptr<UIColor>& c);
    UIBarStyle barStyle = UIBarStyleDefault;
    NSAttributes titleTextAttributes;
    void setTitleTextAttributes(const NSAttributes& a) { titleTextAttributes = a; showItems(); }
    void setBackgroundImage(const std::shared_ptr<UIImage>& image, UIBarMetrics metrics);
    std::shared_ptr<UIImage> backgroundImageForBarMetrics(UIBarMetrics metrics) const;
    std::shared_ptr<UIImage> shadowImage() const { return m_shadowImage; }
    void setShadowImage(const std::shared_ptr<UIImage>& image);
    // The hairline's height as drawn (0 when an empty shadow picture hides it).
    CGFloat shadowHeight() const;

    // What the bar shows: the top item and the item under it (for the back button's title).
    void setItems(const std::shared_ptr<UINavigationItem>& top, const std::shared_ptr<UINavigationItem>& back, bool showsBack);
    std::shared_ptr<UINavigationItem> topItem() const { return m_top; }
    std::shared_ptr<UINavigationItem> backItem() const { return m_back; }
    // The back button's tap.
    std::function<void()> onBack;
    std::shared_ptr<UIButton> backButton() const { return m_backButton; }
    std::shared_ptr<UILabel> titleLabel() const { return m_titleLabel; }

    void layoutSubviews() override;
    CGSize sizeThatFits(CGSize size) override;

protected:
    explicit UINavigationBar(CGRect frame);
    void setup();

private:
    void showItems();
    void updateBackground();
    std::shared_ptr<UINavigationItem> m_top;
    std::shared_ptr<UINavigationItem> m_back;
    bool m_showsBack = false;
    bool m_translucent = true;
    std::shared_ptr<UIColor> m_barTint;
    std::shared_ptr<UIColor> m_tint;
    std::shared_ptr<UIImage> m_backgroundImage;
    std::shared_ptr<UIImage> m_shadowImage;
    std::shared_ptr<UIView> m_background;
    std::shared_ptr<UIImageView> m_backgroundImageView;
    std::shared_ptr<UIView> m_shadow;
    std::shared_ptr<UILabel> m_titleLabel;
    std::shared_ptr<UIButton> m_backButton;
    std::vector<std::shared_ptr<UIView>> m_itemViews;
    std::shared_ptr<UIView> m_titleView;
};
