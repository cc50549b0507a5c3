/*
 * Builds a picture button from a frame, two pictures and an optional action.
 */
#include <Main/Category/UIButton+JX.h>

#include <UIKit/UIButton.h>
#include <UIKit/UIImage.h>

namespace UIButtonJX {

std::shared_ptr<UIButton> btnaddTarget(std::function<void(UIControl&)> target, CGRect andFrame,
    const std::shared_ptr<UIImage>& andNormalImage, const std::shared_ptr<UIImage>& andHighImage)
{
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    // The frame is used as given; the pictures do not change it. An empty target adds no action,
    // so the button shows but does nothing when touched.
    button->setFrame(andFrame);
    button->setImage(andNormalImage, UIControlStateNormal);
    button->setImage(andHighImage, UIControlStateHighlighted);
    if (target)
        button->addAction(std::move(target), UIControlEventTouchUpInside);
    return button;
}

} // namespace UIButtonJX
