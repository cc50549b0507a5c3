/*
 * Stores what one tab displays and tells a single listener when that changes. The setters for
 * title, images and badge store the value first and then call changed(), so the listener reads the
 * new state. Setting an equal value reports a change too.
 */
#pragma once
// One tab: its title, picture and selected picture, and a badge.
#include <Foundation/NSObject.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class UIImage;

class UITabBarItem : public NSObject {
public:
    static std::shared_ptr<UITabBarItem> create(const std::optional<std::string>& title, const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIImage>& selectedImage);

    const std::optional<std::string>& title() const { return m_title; }
    void setTitle(const std::optional<std::string>& t) { m_title = t; changed(); }
    std::shared_ptr<UIImage> image() const { return m_image; }
    void setImage(const std::shared_ptr<UIImage>& i) { m_image = i; changed(); }
    std::shared_ptr<UIImage> selectedImage() const { return m_selectedImage; }
    void setSelectedImage(const std::shared_ptr<UIImage>& i) { m_selectedImage = i; changed(); }
    const std::optional<std::string>& badgeValue() const { return m_badge; }
    void setBadgeValue(const std::optional<std::string>& b) { m_badge = b; changed(); }
    // Plain members: writing `enabled` or `tag` does not run onChange.
    bool enabled = true;
    long tag = 0;

    // Holds one listener; assigning another replaces it.
    std::function<void()> onChange;

protected:
    UITabBarItem() = default;

private:
    void changed() { if (onChange) onChange(); }
    std::optional<std::string> m_title;
    std::shared_ptr<UIImage> m_image;
    std::shared_ptr<UIImage> m_selectedImage;
    std::optional<std::string> m_badge;
};
