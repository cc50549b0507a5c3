#pragma once
// A bar button item around a round picture button.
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

} // namespace UIBarButtonItemCategory
