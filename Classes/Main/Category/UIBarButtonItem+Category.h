#pragma once
// Bar button items: a round picture button, and the screens' back arrow.
#include <UIKit/UIControl.h>

#include <functional>
#include <memory>
#include <string>

class UIBarButtonItem;

namespace UIBarButtonItemCategory {

// A custom button whose background pictures (imageWithName:) are `image` and, highlighted,
// `andhighlightImage`, sized to its picture, corners rounded to half its width, sending `withAction`
// on touch-up-inside; wrapped in an item that shows it.
std::shared_ptr<UIBarButtonItem> itemWithImage(const std::string& image, const std::string& andhighlightImage,
    std::function<void(UIControl&)> withAction);

// The back arrow ("back_btn", 13 × 21 points, read aloud as "返回") calling `action` on
// touch-up-inside. The action should hold its screen weakly: the item lives on the screen.
std::shared_ptr<UIBarButtonItem> backItem(std::function<void()> action);

} // namespace UIBarButtonItemCategory
