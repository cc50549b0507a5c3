/*
 * Answers a load from the cache or from an HTTP transfer shared by URL. loadImageWithURL tries
 * memory, then disk, then joins or opens the pending entry of the URL; the transfer's callback
 * decodes the body, stores it and calls finish(), which removes the entry and answers its waiters.
 * Two maps carry the state: `pending` by URL, and `tokenURL`, which leads cancel() from a token
 * back to its URL.
 */
#include <WebImage/ImageManager.h>

#include <Foundation/NSURL.h>
#include <Foundation/RunLoop.h>
#include <Network/HTTPClient.h>
#include <UIKit/UIImage.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

struct Waiter {
    uint64_t token;
    ImageManager::Completion completion;
};

struct Pending {
    uint64_t id = 0; // a later load of the same URL is another transfer
    std::shared_ptr<HTTPTask> task;
    std::vector<Waiter> waiters;
};

std::shared_ptr<ImageCache> cacheOverride;
std::map<std::string, Pending> pending;
std::map<uint64_t, std::string> tokenURL;
uint64_t nextToken = 1;
uint64_t nextPendingId = 1;

void finish(const std::string& url, uint64_t id, const std::shared_ptr<UIImage>& image, const std::optional<NSError>& error)
{
    auto it = pending.find(url);
    // The id turns away an answer from an abandoned transfer. If transfer 1 is cancelled and the
    // URL loaded again as transfer 2, a late answer from 1 finds id 2 here and is dropped.
    if (it == pending.end() || it->second.id != id)
        return;
    // The waiters are moved out and both maps cleaned before a completion runs, so a completion
    // can start another load of the same URL without touching the list being walked.
    auto waiters = std::move(it->second.waiters);
    pending.erase(it);
    for (const auto& w : waiters)
        tokenURL.erase(w.token);
    for (const auto& w : waiters)
        if (w.completion)
            w.completion(image, error, false);
}

} // namespace

std::shared_ptr<ImageCache> ImageManager::imageCache()
{
    return cacheOverride ? cacheOverride : ImageCache::sharedImageCache();
}

void ImageManager::setImageCache(std::shared_ptr<ImageCache> cache)
{
    cacheOverride = std::move(cache);
}

size_t ImageManager::pendingLoads()
{
    return pending.size();
}

std::shared_ptr<UIImage> ImageManager::memoryCachedImage(const std::string& url)
{
    // The keys are addresses that parsed as http(s) when they were loaded; the scheme test keeps
    // anything else (which a load refuses) from being answered here.
    const auto schemeIs = [&](std::string_view scheme) {
        return url.size() > scheme.size() && std::equal(scheme.begin(), scheme.end(), url.begin(), [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? char(b - 'A' + 'a') : b); });
    };
    if (!schemeIs("http://") && !schemeIs("https://"))
        return nullptr;
    return imageCache()->imageFromMemoryCacheForKey(url);
}

uint64_t ImageManager::loadImageWithURL(const std::string& url, const ImageLoadOptions& options, Completion completion)
{
    // A picture kept in memory is handed over without parsing its address again (a grid reloaded
    // looks up every tile's cover).
    if (!options.refreshCached) {
        if (auto image = memoryCachedImage(url)) {
            if (completion)
                completion(image, std::nullopt, true);
            return 0;
        }
    }
    auto parsed = NSURL::URLWithString(url);
    if (!parsed || (parsed->scheme() != "http" && parsed->scheme() != "https")) {
        if (completion)
            completion(nullptr, NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorBadURL, "unsupported URL"), false);
        return 0;
    }
    auto cache = imageCache();
    if (!options.refreshCached) {
        if (auto image = cache->imageFromCacheForKey(url)) {
            if (completion)
                completion(image, std::nullopt, true);
            return 0;
        }
    }
    // Tokens start at 1, which leaves 0 free to mean that there is nothing to cancel.
    uint64_t token = nextToken++;
    tokenURL[token] = url;
    auto it = pending.find(url);
    // A load that joins a running transfer takes it as it is: its own timeout has no effect on the
    // request already sent.
    if (it != pending.end()) {
        it->second.waiters.push_back({ token, std::move(completion) });
        return token;
    }
    Pending& p = pending[url];
    p.id = nextPendingId++;
    uint64_t id = p.id;
    p.waiters.push_back({ token, std::move(completion) });
    HTTPRequest request;
    request.url = url;
    request.timeoutInterval = options.timeoutInterval;
    request.setValue("image/*,*/*;q=0.8", "Accept");
    // The callback captures the URL and the id rather than the entry, which cancel() may have
    // erased by the time the answer arrives.
    p.task = HTTPClient::send(std::move(request), [url, id](const HTTPResult& result) {
        if (auto error = result.errorUnlessSuccessStatus()) {
            finish(url, id, nullptr, error);
            return;
        }
        const std::string& body = result.response->body;
        auto image = body.empty() ? nullptr : UIImage::imageWithData(body);
        if (!image) {
            finish(url, id, nullptr, NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorCannotDecodeContentData, "The picture cannot be decoded."));
            return;
        }
        // The picture is stored only while this transfer still owns the entry, so this has to come
        // before finish() erases it. count() goes first because operator[] would otherwise create
        // an empty entry.
        if (pending.count(url) && pending[url].id == id)
            imageCache()->storeImage(image, body, url);
        finish(url, id, image, std::nullopt);
    });
    return token;
}

void ImageManager::cancel(uint64_t token)
{
    auto t = tokenURL.find(token);
    if (t == tokenURL.end())
        return;
    // Copied, because erasing the map entry destroys the string it holds.
    std::string url = t->second;
    tokenURL.erase(t);
    auto it = pending.find(url);
    if (it == pending.end())
        return;
    auto& waiters = it->second.waiters;
    // Only this token's waiter goes; with others left, the transfer carries on for them.
    waiters.erase(std::remove_if(waiters.begin(), waiters.end(), [token](const Waiter& w) { return w.token == token; }), waiters.end());
    if (waiters.empty()) {
        // Nobody wants it any more: stop the transfer and forget it (its cancelled answer finds nothing).
        it->second.task->cancel();
        pending.erase(it);
    }
}
