#pragma once
// UIImageView(WebCache): shows the picture at a URL in an image view, with an optional placeholder
// shown at once (no placeholder clears the view at once). A new call on the same view, or
// cancelCurrentImageLoad, drops the earlier load, so a reused cell never shows a stale picture.
#include <WebImage/ImageManager.h>

#include <memory>
#include <optional>
#include <string>

class UIImageView;
class UIImage;

namespace UIImageViewWebCache {

void setImageWithURL(const std::shared_ptr<UIImageView>& view, const std::optional<std::string>& url,
    const std::shared_ptr<UIImage>& placeholderImage = nullptr, const ImageLoadOptions& options = {},
    ImageManager::Completion completed = {});
void cancelCurrentImageLoad(const std::shared_ptr<UIImageView>& view);

} // namespace UIImageViewWebCache
