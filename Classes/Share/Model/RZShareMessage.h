#pragma once
// What the WeChat targets of the share page send: title, description, the cover (read back 100
// pixels wide, in its own proportions) and the work's address.
#include <Foundation/NSObject.h>

#include <memory>
#include <optional>
#include <string>

class UIImage;

class RZShareMessage : public NSObject {
public:
    static std::shared_ptr<RZShareMessage> create() { return makeObject<RZShareMessage>(); }

    std::optional<std::string> title;
    std::optional<std::string> descriptionText;
    std::optional<std::string> webpageUrl;

    void setThumbImage(const std::shared_ptr<UIImage>& image) { m_thumbImage = image; }
    // The stored cover redrawn 100 pixels wide at scale 1; nullptr without a cover or for one of no
    // width (there is no height to scale to).
    std::shared_ptr<UIImage> thumbImage() const;
    // The picture as stored.
    std::shared_ptr<UIImage> storedThumbImage() const { return m_thumbImage; }

protected:
    RZShareMessage() = default;

private:
    std::shared_ptr<UIImage> m_thumbImage;
};
