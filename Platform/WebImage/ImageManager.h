#pragma once
// The image download client: loads the picture at a URL through the cache (memory, then disk, then
// the network), decodes it, keeps it, and hands it over on the main queue. Loads of one URL that
// overlap share one transfer; a cancelled load never calls back. Main thread.
#include <Foundation/NSError.h>
#include <WebImage/ImageCache.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class UIImage;

struct ImageLoadOptions {
    // Ask the network even when the cache holds the picture (the cached one is replaced).
    bool refreshCached = false;
    // Accepted for the callers that ask for it, and ignored: certificates are always verified.
    bool allowInvalidSSLCertificates = false;
    double timeoutInterval = 30;
};

class ImageManager {
public:
    // picture (nullptr on failure), the failure, whether it came from the cache.
    using Completion = std::function<void(const std::shared_ptr<UIImage>& image, const std::optional<NSError>& error, bool fromCache)>;

    // Starts a load. A cached picture is handed over before this returns (and 0 returned); otherwise
    // the returned token identifies the load for cancel().
    static uint64_t loadImageWithURL(const std::string& url, const ImageLoadOptions& options, Completion completion);
    static void cancel(uint64_t token);
    // The picture the memory cache holds for an http(s) URL, else nullptr; asks neither the disk
    // nor the network. Only loads fill the memory cache, so a hit is what a load would hand over.
    static std::shared_ptr<UIImage> memoryCachedImage(const std::string& url);

    static std::shared_ptr<ImageCache> imageCache();
    // Tests: another cache (nullptr: the shared one).
    static void setImageCache(std::shared_ptr<ImageCache> cache);
    // Loads waiting for the network (tests, diagnostics).
    static size_t pendingLoads();
};
