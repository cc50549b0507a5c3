/*
 * Turns a list of picked photos into JPEG files in the caches directory, scaling down the large
 * ones. start writes small photos straight away and queues the large ones; both ways end in write
 * and then done, which counts the photo and runs the callback. m_paths has one slot per photo, so
 * the order survives even when photos fail or finish out of turn. m_generation ties work to the
 * list it was started for: cancel and start raise it, and work carrying an older number is
 * ignored.
 */
#include <Edit/MutableImagePicker/RZPhotoConversion.h>

#include <AssetsLibrary/ALAssetsLibrary.h>
#include <Foundation/Log.h>
#include <Foundation/NSData.h>
#include <Foundation/NSOperationQueue.h>
#include <Foundation/Sandbox.h>
#include <Main/Category/NSObjectGuid.h>
#include <Main/Category/UIImage+Category.h>
#include <Main/Tools/RZCleanCaches.h>
#include <UIKit/UIImage.h>

#include <algorithm>

std::shared_ptr<RZPhotoConversion> RZPhotoConversion::create(std::string owner)
{
    return std::shared_ptr<RZPhotoConversion>(new RZPhotoConversion(std::move(owner)));
}

RZPhotoConversion::RZPhotoConversion(std::string owner)
    : m_owner(std::move(owner))
{
}

RZPhotoConversion::~RZPhotoConversion()
{
    // Queued work is stopped first, then the files that were not handed over are removed.
    cancel();
    deleteFiles();
}

CGSize RZPhotoConversion::targetSize(CGSize size)
{
    const double w = size.width, h = size.height;
    // Sizes that are not positive return here too, which keeps the divisions below away from zero.
    if (!(w > 0 && h > 0) || w * h <= kLargePixels)
        return size;
    // Cover 640 x 1136, but never enlarge: 6000 x 1000 stays as it is.
    const double f = std::min(1.0, std::max(640.0 / w, 1136.0 / h));
    // For 3000 x 4000 above the limit, f = max(0.213, 0.284) = 0.284, which gives 852 x 1136.
    return CGSizeMake(w * f, h * f);
}

void RZPhotoConversion::start(const std::vector<std::shared_ptr<ALAsset>>& assets, std::function<void()> photoDone)
{
    cancel();
    // Has to come before m_paths and m_handedOver are reset, because it reads both to find the old
    // files and to spare those already handed over.
    deleteFiles();
    const uint64_t generation = ++m_generation;
    m_paths.assign(assets.size(), std::nullopt);
    m_finished = 0;
    m_written = 0;
    m_handedOver = false;
    m_photoDone = std::move(photoDone);
    // The queue the photos are handed over on: the main queue, so large photos are scaled one after
    // another on the main thread once the current event has been handled.
    m_queue = NSOperationQueue::currentQueue();
    if (!m_queue)
        m_queue = NSOperationQueue::mainQueue();
    if (assets.empty()) {
        // An empty list still reports once, so the caller is not left waiting; the finished count
        // stays 0.
        done(generation);
        return;
    }
    std::weak_ptr<RZPhotoConversion> weak = weak_from_this();
    // done runs the callback inside this loop, and that callback may cancel or start another list.
    // The generation check then ends the loop before it writes into the new list's slots.
    for (size_t i = 0; i < assets.size() && generation == m_generation; ++i) {
        // Each photo's picture is held only until its own file is written.
        auto representation = assets[i] ? assets[i]->defaultRepresentation() : nullptr;
        CGImageRef picture = representation ? representation->fullScreenImage() : CGImageRef {};
        if (!picture) {
            Log::warning(m_owner + ": the photo's picture cannot be read; it is left out",
                Json { { "index", i }, { "url", assets[i] ? assets[i]->url() : std::string() } });
            // A photo that cannot be read still counts as finished; its slot stays empty.
            done(generation);
            continue;
        }
        auto image = UIImage::imageWithCGImage(picture, 1);
        const CGSize size = CGSizeMake(CGFloat(CGImageGetWidth(picture)), CGFloat(CGImageGetHeight(picture)));
        if (size.width * size.height <= kLargePixels) {
            // Small photos are written before start returns, so the callback can already run
            // during the call.
            write(generation, i, image);
            continue;
        }
        const CGSize target = targetSize(size);
        // The weak pointer lets the object be destroyed while blocks are queued, and the
        // generation check stops a block that outlives its list.
        auto op = NSBlockOperation::blockOperationWithBlock([weak, generation, image, target, size, i] {
            auto me = weak.lock();
            if (!me || me->m_generation != generation)
                return;
            const bool same = target.width == size.width && target.height == size.height;
            me->write(generation, i, same ? image : UIImageCategory::scaledToSize(*image, target));
        });
        m_operations.push_back(op);
        m_queue->addOperation(op);
    }
}

void RZPhotoConversion::write(uint64_t generation, size_t index, const std::shared_ptr<UIImage>& image)
{
    // A fresh GUID for each file keeps photos from overwriting one another.
    const std::string path = Sandbox::cachesDirectory() + "/" + NSObjectGuid::guid();
    auto jpeg = UIImageJPEGRepresentation(image, 0.5);
    std::string why;
    if (jpeg && NSData::writeToFile(*jpeg, path, true, &why)) {
        if (index < m_paths.size()) {
            m_paths[index] = path;
            ++m_written;
        }
    } else {
        Log::warning(m_owner + ": the photo's file cannot be written; it is left out",
            Json { { "index", index }, { "path", path }, { "why", jpeg ? why : std::string("no JPEG") } });
    }
    // Reached on failure as well, so the finished count can still arrive at the number of photos.
    done(generation);
}

void RZPhotoConversion::done(uint64_t generation)
{
    if (generation != m_generation)
        return;
    if (!m_paths.empty())
        ++m_finished;
    // The callback may start a new list; it holds what it needs itself.
    if (auto callback = m_photoDone)
        callback();
}

void RZPhotoConversion::cancel()
{
    // Makes work in progress stale even where cancelling an operation comes too late. The callback
    // is not run for the photos dropped.
    ++m_generation;
    for (const auto& weak : m_operations)
        if (auto op = weak.lock())
            op->cancel();
    m_operations.clear();
}

void RZPhotoConversion::deleteFiles()
{
    if (m_handedOver)
        return;
    for (const auto& p : m_paths)
        if (p)
            RZCleanCaches::clearCachesWithFilePath(*p);
}

std::vector<std::string> RZPhotoConversion::writtenPaths() const
{
    // Failed or unfinished photos leave no gap: if the second of three failed, the result holds
    // the first and third, so its indices may differ from those passed to start.
    std::vector<std::string> out;
    for (const auto& p : m_paths)
        if (p)
            out.push_back(*p);
    return out;
}

size_t RZPhotoConversion::waitingConversions() const
{
    size_t n = 0;
    // Counts just the queued large photos. An operation that no longer exists counts as done,
    // while one that is still running counts as waiting.
    for (const auto& weak : m_operations)
        if (auto op = weak.lock(); op && !op->isFinished() && !op->isCancelled())
            ++n;
    return n;
}
