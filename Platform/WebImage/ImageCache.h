#pragma once
// The picture cache of the image download client: decoded pictures in memory (least recently used
// dropped first beyond a byte budget) and the downloaded bytes on disk under
// Library/Caches/ImageCache (so "clear cache" empties it), one file per URL named by its MD5.
// Main thread.
#include <Foundation/NSObject.h>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>

class UIImage;

class ImageCache : public NSObject {
public:
    static std::shared_ptr<ImageCache> sharedImageCache();
    // A cache over another folder (tests); memory budget in bytes.
    static std::shared_ptr<ImageCache> createWithDirectory(std::string directory, size_t memoryLimit = 32u << 20);

    // The decoded picture in memory, or nullptr.
    std::shared_ptr<UIImage> imageFromMemoryCacheForKey(const std::string& key);
    // From memory, else from disk (decoded and kept in memory); nullptr when neither has it or the
    // stored bytes do not decode (the broken file is then removed).
    std::shared_ptr<UIImage> imageFromCacheForKey(const std::string& key);
    // Keeps `image` in memory and, when given, `data` (the downloaded bytes) on disk, written atomically.
    void storeImage(const std::shared_ptr<UIImage>& image, const std::optional<std::string>& data, const std::string& forKey);
    void removeImageForKey(const std::string& key);
    void clearMemory();
    void clearDisk();

    // The file of a key (whether or not it exists).
    std::string cachePathForKey(const std::string& key) const;
    // Bytes on disk and number of files.
    uint64_t diskSize() const;
    size_t diskCount() const;
    size_t memoryCost() const { return m_cost; }

protected:
    ImageCache(std::string directory, size_t memoryLimit) : m_directory(std::move(directory)), m_limit(memoryLimit) {}

private:
    struct Entry {
        std::shared_ptr<UIImage> image;
        size_t cost = 0;
        std::list<std::string>::iterator order;
    };
    void keep(const std::string& key, const std::shared_ptr<UIImage>& image);
    std::string directory() const;

    std::string m_directory; // empty: Library/Caches/ImageCache of the current sandbox
    size_t m_limit;
    size_t m_cost = 0;
    std::map<std::string, Entry> m_memory;
    std::list<std::string> m_lru; // most recent first
};
