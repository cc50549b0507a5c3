/*
 * Keeps decoded pictures in a map whose entries point into a recency list, and the encoded bytes
 * as files under one directory. A lookup tries the map first, then the file, which it decodes and
 * passes to keep(), the one place that adds entries and enforces the budget. The map, the list and
 * the running cost describe the same set of pictures, so a change to one has to be matched in the
 * other two.
 */
#include <WebImage/ImageCache.h>

#include <Foundation/Digest.h>
#include <Foundation/NSData.h>
#include <Foundation/Sandbox.h>
#include <UIKit/UIImage.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

std::shared_ptr<ImageCache> ImageCache::sharedImageCache()
{
    static std::shared_ptr<ImageCache> shared = makeObject<ImageCache>(std::string(), size_t(32u << 20));
    return shared;
}

std::shared_ptr<ImageCache> ImageCache::createWithDirectory(std::string directory, size_t memoryLimit)
{
    return makeObject<ImageCache>(std::move(directory), memoryLimit);
}

std::string ImageCache::directory() const
{
    return m_directory.empty() ? Sandbox::cachesDirectory() + "/ImageCache" : m_directory;
}

std::string ImageCache::cachePathForKey(const std::string& key) const
{
    return directory() + "/" + Digest::md5Hex(key);
}

void ImageCache::keep(const std::string& key, const std::shared_ptr<UIImage>& image)
{
    if (!image)
        return;
    // An old entry under the same key leaves first, otherwise its cost would be counted twice and
    // its list node would stay behind. This also happens when the new picture then turns out too
    // large to hold.
    if (auto it = m_memory.find(key); it != m_memory.end()) {
        m_cost -= it->second.cost;
        m_lru.erase(it->second.order);
        m_memory.erase(it);
    }
    CGSize size = image->size();
    double scale = image->scale() > 0 ? image->scale() : 1;
    // Four bytes per pixel: 100 x 50 points at scale 2 cost 200 * 100 * 4 = 80,000. The floor of 1
    // gives an empty picture a cost too.
    size_t cost = static_cast<size_t>(std::max(1.0, size.width * scale * size.height * scale * 4));
    if (cost > m_limit)
        return; // larger than the whole budget: not worth holding
    m_lru.push_front(key);
    m_memory[key] = Entry { image, cost, m_lru.begin() };
    m_cost += cost;
    // The new entry is at the front and fits the limit alone, so eviction from the back stops
    // before reaching it.
    while (m_cost > m_limit && !m_lru.empty()) {
        auto oldest = m_memory.find(m_lru.back());
        m_cost -= oldest->second.cost;
        m_memory.erase(oldest);
        m_lru.pop_back();
    }
}

std::shared_ptr<UIImage> ImageCache::imageFromMemoryCacheForKey(const std::string& key)
{
    auto it = m_memory.find(key);
    if (it == m_memory.end())
        return nullptr;
    // splice moves the node without invalidating iterators, so the entry's `order` stays usable.
    m_lru.splice(m_lru.begin(), m_lru, it->second.order);
    return it->second.image;
}

std::shared_ptr<UIImage> ImageCache::imageFromCacheForKey(const std::string& key)
{
    if (auto image = imageFromMemoryCacheForKey(key))
        return image;
    std::string path = cachePathForKey(key);
    auto data = NSData::dataWithContentsOfFile(path);
    if (!data)
        return nullptr;
    auto image = UIImage::imageWithData(*data);
    if (!image) {
        std::error_code ec;
        fs::remove(path, ec);
        return nullptr;
    }
    keep(key, image);
    return image;
}

void ImageCache::storeImage(const std::shared_ptr<UIImage>& image, const std::optional<std::string>& data, const std::string& forKey)
{
    keep(forKey, image);
    if (!data)
        return;
    std::error_code ec;
    // Needed on each store because clearDisk() removes the directory itself along with its files.
    fs::create_directories(directory(), ec);
    NSData::writeToFile(*data, cachePathForKey(forKey));
}

void ImageCache::removeImageForKey(const std::string& key)
{
    if (auto it = m_memory.find(key); it != m_memory.end()) {
        m_cost -= it->second.cost;
        m_lru.erase(it->second.order);
        m_memory.erase(it);
    }
    std::error_code ec;
    fs::remove(cachePathForKey(key), ec);
}

void ImageCache::clearMemory()
{
    m_memory.clear();
    m_lru.clear();
    m_cost = 0;
}

void ImageCache::clearDisk()
{
    std::error_code ec;
    fs::remove_all(directory(), ec);
}

uint64_t ImageCache::diskSize() const
{
    uint64_t total = 0;
    std::error_code ec;
    // A directory that does not exist sets `ec`, so the loop is skipped and the total stays 0.
    for (auto it = fs::directory_iterator(directory(), ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec))
            total += it->file_size(ec);
    return total;
}

size_t ImageCache::diskCount() const
{
    size_t n = 0;
    std::error_code ec;
    for (auto it = fs::directory_iterator(directory(), ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        n += it->is_regular_file(ec);
    return n;
}
