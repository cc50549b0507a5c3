/*
 * Shows one equal-width button per tab item over a background and a hairline along the top.
 * Refreshing takes two paths: updateLook() restyles the background and the hairline in place,
 * while rebuild() replaces all the buttons when the items, the selected index, the tint or an
 * item's own contents change. A tap only calls onSelect; the bar does not move its own selection,
 * so whoever handles the call has to use setSelectedIndex().
 */
#include <UIKit/UITabBar.h>

#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UITabBarItem.h>

#include <algorithm>

std::shared_ptr<UITabBar> UITabBar::create(CGRect frame)
{
    auto bar = makeObject<UITabBar>(frame);
    bar->setup();
    return bar;
}

UITabBar::UITabBar(CGRect frame)
    : UIView(frame)
{
}

void UITabBar::setup()
{
    m_background = UIImageView::create();
    m_background->setContentMode(UIViewContentModeScaleToFill);
    // Background, then hairline; the buttons are added later and so lie above both.
    addSubview(m_background);
    m_shadow = UIView::create();
    addSubview(m_shadow);
    updateLook();
}

void UITabBar::setItems(const std::vector<std::shared_ptr<UITabBarItem>>& items)
{
    m_items = items;
    // Items are shared and may outlive the bar, hence the weak capture. An item has a single
    // onChange, so giving it to a second bar takes its updates away from the first.
    std::weak_ptr<UITabBar> weak = weakSelf<UITabBar>();
    for (auto& item : m_items)
        item->onChange = [weak] {
            if (auto strong = weak.lock())
                strong->rebuild();
        };
    rebuild();
}

void UITabBar::setSelectedIndex(long index)
{
    // The index is not checked: one that matches no item, such as -1, leaves every tab unselected.
    m_selected = index;
    rebuild();
}

void UITabBar::setTranslucent(bool t)
{
    m_translucent = t;
    updateLook();
}

void UITabBar::setBarTintColor(const std::shared_ptr<UIColor>& c)
{
    m_barTint = c;
    updateLook();
}

void UITabBar::setTintColor(const std::shared_ptr<UIColor>& c)
{
    m_tint = c;
    rebuild();
}

void UITabBar::setBackgroundImage(const std::shared_ptr<UIImage>& image)
{
    m_backgroundImage = image;
    updateLook();
}

void UITabBar::setShadowImage(const std::shared_ptr<UIImage>& image)
{
    m_shadowImage = image;
    updateLook();
}

void UITabBar::updateLook()
{
    auto color = m_barTint ? m_barTint : UIColor::colorWithRed(247 / 255.0, 247 / 255.0, 247 / 255.0, 1);
    // Translucency applies to the plain colour only; a background image is used as it is.
    if (m_translucent && !m_backgroundImage)
        color = color->colorWithAlphaComponent(0.92);
    m_background->setImage(m_backgroundImage);
    m_background->setBackgroundColor(m_backgroundImage ? nullptr : color);
    m_shadow->setBackgroundColor(m_shadowImage ? nullptr : UIColor::colorWithWhite(0, 0.3));
    // An image without height, such as an empty one, hides the hairline.
    m_shadow->setHidden(m_shadowImage && m_shadowImage->size().height <= 0);
}

std::shared_ptr<UIButton> UITabBar::buttonAtIndex(long index) const
{
    if (index < 0 || index >= long(m_buttons.size()))
        return nullptr;
    return m_buttons[index];
}

void UITabBar::rebuild()
{
    // The superview holds the buttons too, so clearing the vector alone would leave the old ones
    // on screen.
    for (auto& b : m_buttons)
        b->removeFromSuperview();
    m_buttons.clear();
    auto tint = m_tint ? m_tint : UIColor::colorWithRed(0, 122 / 255.0, 1, 1);
    auto grey = UIColor::colorWithWhite(0.57, 1);
    std::weak_ptr<UITabBar> weak = weakSelf<UITabBar>();
    for (size_t i = 0; i < m_items.size(); ++i) {
        const auto& item = m_items[i];
        bool selected = long(i) == m_selected;
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        // A selected item without a picture of its own for that state keeps the normal one.
        auto image = selected && item->selectedImage() ? item->selectedImage() : item->image();
        if (image)
            button->setImage(image, UIControlStateNormal);
        if (item->title()) {
            button->setTitle(item->title(), UIControlStateNormal);
            button->titleLabel()->setFont(UIFont::systemFontOfSize(10));
            button->setTitleColor(selected ? tint : grey, UIControlStateNormal);
        }
        button->adjustsImageWhenHighlighted = false;
        button->setEnabled(item->enabled);
        // The captured index stays right because setItems() makes new buttons for a new list.
        button->addAction([weak, i](UIControl&) {
            if (auto strong = weak.lock())
                if (strong->onSelect)
                    strong->onSelect(long(i));
        }, UIControlEventTouchUpInside);
        addSubview(button);
        m_buttons.push_back(button);
    }
    setNeedsLayout();
}

void UITabBar::layoutSubviews()
{
    UIView::layoutSubviews();
    CGRect b = bounds();
    m_background->setFrame(b);
    // Sits half a point above the bar, outside its bounds, so clipping the bar would hide it.
    m_shadow->setFrame(CGRectMake(0, -0.5, b.size.width, 0.5));
    // Guards the division by the number of buttons.
    if (m_buttons.empty())
        return;
    CGFloat w = b.size.width / CGFloat(m_buttons.size());
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        auto& button = m_buttons[i];
        button->setFrame(CGRectMake(w * CGFloat(i), 0, w, b.size.height));
        // Picture above the title, both centred.
        auto title = button->titleLabel();
        auto image = button->currentImage();
        // Without a title the label is not measured and counts as zero.
        CGSize ts = button->currentTitle() ? title->sizeThatFits(CGSizeZero) : CGSizeZero;
        CGSize is = image ? image->size() : CGSizeZero;
        if (image && button->currentTitle()) {
            // A button sets picture and title side by side; each negative side inset cancels the
            // other's width so that both centre, and the top insets move them apart. A 24 by 24
            // picture with a 30 by 12 title gets top -14 and right -30 for the picture, top 26 and
            // left -24 for the title. With only one of the two, the default placement stays.
            button->setImageEdgeInsets(UIEdgeInsetsMake(-ts.height - 2, 0, 0, -ts.width));
            button->setTitleEdgeInsets(UIEdgeInsetsMake(is.height + 2, -is.width, 0, 0));
        }
    }
}

// The proposed height is ignored; a width of zero or less falls back to the present one.
CGSize UITabBar::sizeThatFits(CGSize size)
{
    return CGSizeMake(size.width > 0 ? size.width : bounds().size.width, defaultHeight);
}
