#pragma once
// Picked photos written as the JPEG files a new work is made from: each asset's full-screen image at
// quality 0.5 into the caches folder under a new GUID without extension. Photos over 640 x 1136
// pixels are first scaled to cover 640 x 1136 (never enlarged), each in its own operation on the
// queue current when the conversion starts (the main queue), so the screen that asked shows at once.
//
// One conversion belongs to one screen and one list of photos: starting again, cancelling or
// releasing drops the waiting conversions, and answers of an earlier list never count toward a new
// one. The files are the conversion's until they are handed over: then their receiver owns them and
// the conversion no longer deletes them.
#include <CoreGraphics/CGGeometry.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ALAsset;
class NSOperation;
class NSOperationQueue;
class UIImage;

class RZPhotoConversion : public std::enable_shared_from_this<RZPhotoConversion> {
public:
    // `owner` names the screen in log records.
    static std::shared_ptr<RZPhotoConversion> create(std::string owner);
    ~RZPhotoConversion();

    // Pictures over this many pixels are scaled in queued operations.
    static constexpr double kLargePixels = 640.0 * 1136.0;
    // The size a picture of `size` pixels is written at: the cover factor max(640 / w, 1136 / h),
    // capped at 1, for pictures over kLargePixels; the size itself otherwise.
    static CGSize targetSize(CGSize size);

    // Drops the earlier list (its waiting conversions, and its files unless handed over), then
    // converts these assets. `photoDone` runs after each photo, written or not (a photo whose picture
    // cannot be read or whose file cannot be written is logged and left out); small photos are done
    // before start returns.
    void start(const std::vector<std::shared_ptr<ALAsset>>& assets, std::function<void()> photoDone);
    // Drops the waiting conversions of the current list; files already written stay.
    void cancel();
    // Deletes the files written for the current list unless they were handed over.
    void deleteFiles();
    // The receiver of the written files takes them over: they are no longer deleted here.
    void handOver() { m_handedOver = true; }
    bool handedOver() const { return m_handedOver; }

    size_t count() const { return m_paths.size(); }
    // One entry per asset at its index: the written file's path, or nullopt while it waits or when it
    // failed.
    const std::vector<std::optional<std::string>>& imagePaths() const { return m_paths; }
    // The written paths in selection order.
    std::vector<std::string> writtenPaths() const;
    // Photos done (written or failed) and written, of the current list.
    size_t finishedCount() const { return m_finished; }
    size_t writtenCount() const { return m_written; }
    bool allDone() const { return m_finished == m_paths.size(); }
    // Conversions of large photos still waiting in the queue.
    size_t waitingConversions() const;

private:
    explicit RZPhotoConversion(std::string owner);
    void write(uint64_t generation, size_t index, const std::shared_ptr<UIImage>& image);
    void done(uint64_t generation);

    std::string m_owner;
    std::vector<std::optional<std::string>> m_paths;
    std::vector<std::weak_ptr<NSOperation>> m_operations;
    std::shared_ptr<NSOperationQueue> m_queue;
    std::function<void()> m_photoDone;
    size_t m_finished = 0;
    size_t m_written = 0;
    uint64_t m_generation = 0;
    bool m_handedOver = false;
};
