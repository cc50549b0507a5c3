/*
 * Builds an item by writing its fields directly, so no change is reported and the badge starts
 * empty.
 */
#include <UIKit/UITabBarItem.h>

std::shared_ptr<UITabBarItem> UITabBarItem::create(const std::optional<std::string>& title, const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIImage>& selectedImage)
{
    auto item = makeObject<UITabBarItem>();
    item->m_title = title;
    item->m_image = image;
    item->m_selectedImage = selectedImage;
    return item;
}
