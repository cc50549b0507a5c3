/*
 * Builds custom buttons and wraps them in bar button items. Both functions configure the button
 * first, attach the action if there is one, and hand the button to the item as its custom view.
 */
#include <Main/Category/UIImage+Category.h>
#include <Main/Category/UIBarButtonItem+Category.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIImage.h>

namespace UIBarButtonItemCategory {

std::shared_ptr<UIBarButtonItem> itemWithImage(const std::string& image, const std::string& andhighlightImage,
    std::function<void(UIControl&)> withAction)
{
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setBackgroundImage(UIImageCategory::imageWithName(image), UIControlStateNormal);
    button->setBackgroundImage(UIImageCategory::imageWithName(andhighlightImage), UIControlStateHighlighted);
    // The pictures must be set before this point, because the button takes its size from the
    // current one. A missing picture leaves a frame of zero size. A 30 x 30 picture gets a radius
    // of 15 and so a full circle.
    CGSize size = CGSizeZero;
    if (auto current = button->currentBackgroundImage())
        size = current->size();
    button->setFrame(CGRectMake(0, 0, size.width, size.height));
    button->layer()->setCornerRadius(size.width / 2);
    if (withAction)
        button->addAction(std::move(withAction), UIControlEventTouchUpInside);
    return UIBarButtonItem::initWithCustomView(button);
}

std::shared_ptr<UIBarButtonItem> backItem(std::function<void()> action)
{
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(0, 0, 13, 21));
    button->setImage(UIImage::imageNamed("back_btn"), UIControlStateNormal);
    button->setAccessibilityLabel(std::string("返回"));
    // The lambda drops the control argument that addAction passes. It owns the action, so whatever
    // the action holds lives as long as the button keeps it.
    if (action)
        button->addAction([action = std::move(action)](UIControl&) { action(); }, UIControlEventTouchUpInside);
    return UIBarButtonItem::initWithCustomView(button);
}

} // namespace UIBarButtonItemCategory
