/*
 * Ties an image view to the load it is waiting for, and applies the result only if that tie still
 * stands. setImageWithURL drops the earlier load, shows the placeholder, records a binding with a
 * fresh generation and then starts the load, whose completion looks the binding up again. Bindings
 * hold their views weakly, so they do not keep them alive.
 */
#include <WebImage/UIImageViewWebCache.h>

#include <UIKit/UIImageView.h>

#include <map>

namespace {

struct Binding {
    std::weak_ptr<UIImageView> view;
    uint64_t token = 0;
    uint64_t generation = 0;
};

// The load each view is showing, by view; entries of views that are gone are dropped as we go.
std::map<const UIImageView*, Binding> bindings;
uint64_t nextGeneration = 1;

void sweep()
{
    for (auto it = bindings.begin(); it != bindings.end();)
        it = it->second.view.expired() ? bindings.erase(it) : std::next(it);
}

} // namespace

void UIImageViewWebCache::cancelCurrentImageLoad(const std::shared_ptr<UIImageView>& view)
{
    if (!view)
        return;
    auto it = bindings.find(view.get());
    if (it == bindings.end())
        return;
    ImageManager::cancel(it->second.token);
    bindings.erase(it);
}

void UIImageViewWebCache::setImageWithURL(const std::shared_ptr<UIImageView>& view, const std::optional<std::string>& url,
    const std::shared_ptr<UIImage>& placeholderImage, const ImageLoadOptions& options, ImageManager::Completion completed)
{
    if (!view)
        return;
    cancelCurrentImageLoad(view);
    sweep();
    view->setImage(placeholderImage);
    if (!url || url->empty()) {
        if (completed)
            completed(nullptr, NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorBadURL, "unsupported URL"), false);
        return;
    }
    uint64_t generation = nextGeneration++;
    // Recorded before the load starts, because a cached picture completes inside loadImageWithURL
    // and would find no binding otherwise.
    bindings[view.get()] = Binding { view, 0, generation };
    std::weak_ptr<UIImageView> weak = view;
    const UIImageView* key = view.get();
    uint64_t token = ImageManager::loadImageWithURL(*url, options, [weak, key, generation, completed](const std::shared_ptr<UIImage>& image, const std::optional<NSError>& error, bool fromCache) {
        auto view = weak.lock();
        auto it = bindings.find(key);
        if (!view || it == bindings.end() || it->second.generation != generation)
            return;
        // Erased before `completed` runs, so that callback can start another load on the same
        // view.
        bindings.erase(it);
        if (image)
            view->setImage(image);
        if (completed)
            completed(image, error, fromCache);
    });
    // After an immediate completion the binding is gone, or belongs to a newer load that
    // `completed` started; the token must not be written there.
    auto it = bindings.find(key);
    if (it != bindings.end() && it->second.generation == generation)
        it->second.token = token;
}
