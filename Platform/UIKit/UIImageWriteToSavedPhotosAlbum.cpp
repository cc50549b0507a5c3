/*
 * Encodes a picture, writes it under the next free IMG_ number in the photo library's folder and
 * reports the outcome. Failures to encode or write land in one optional error, so control reaches
 * the end either way and the completion, when given, is posted to the main run loop. The observer
 * is called earlier, and only once the finished file has its final name.
 */
#include <UIKit/UIImageWriteToSavedPhotosAlbum.h>

#include <CoreGraphics/CGImage.h>
#include <Foundation/RunLoop.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImagePickerController.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace {
// Guards gObserver, which may be set on one thread while a save on another copies it.
std::mutex gObserverMutex;
UIImageSavedPhotosAlbumObserver gObserver;
}

void UIImageSetSavedPhotosAlbumObserver(UIImageSavedPhotosAlbumObserver observer)
{
    std::lock_guard<std::mutex> lock(gObserverMutex);
    gObserver = std::move(observer);
}

std::string UIImageSavedPhotosAlbumDirectory()
{
    return UIImagePickerController::photoLibraryPath();
}

void UIImageWriteToSavedPhotosAlbum(const std::shared_ptr<UIImage>& image, UIImageSavedCompletion completion)
{
    std::optional<NSError> error;
    // A picture with transparent pixels (a QR code's quiet zone) is kept as PNG, as the album keeps
    // it; JPEG would lay it over black.
    bool transparent = false;
    // An image marked opaque skips the scan; otherwise it stops at the first pixel whose top byte,
    // the alpha, is not 0xFF. An image with an alpha channel but no see-through pixel still
    // becomes a JPEG.
    if (image && image->CGImage() && !image->CGImage()->isOpaque()) {
        const auto& cg = image->CGImage();
        for (size_t y = 0; y < CGImageGetHeight(cg) && !transparent; ++y)
            for (size_t x = 0; x < CGImageGetWidth(cg) && !transparent; ++x)
                transparent = (cg->pixelAt(x, y) >> 24) != 0xFF;
    }
    const char* extension = transparent ? ".PNG" : ".JPG";
    auto data = !image ? std::nullopt : transparent ? UIImagePNGRepresentation(image) : UIImageJPEGRepresentation(image, 0.9);
    if (!data) {
        error = NSError::errorWithDomain("ALAssetsLibraryErrorDomain", -3304, "the picture could not be encoded");
    } else {
        // The error_code overloads report a missing or unreadable folder without throwing.
        std::error_code ec;
        std::filesystem::path dir = UIImageSavedPhotosAlbumDirectory();
        std::filesystem::create_directories(dir, ec);
        // The number after the highest IMG_nnnn.JPG, written through a temporary file so no half
        // picture is seen. A deleted photo's name is never taken again: the photo library derives
        // an asset's URL from its file name, and a new photo must not inherit an old one's URL.
        int highest = 0;
        for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // Twelve characters leave at least four digits between IMG_ and the extension, and at
            // most eight are read, so stoi cannot overflow. IMG_0007.JPG and IMG_0012.PNG give 12,
            // and the search below starts at 13.
            if (name.size() >= 12 && name.compare(0, 4, "IMG_") == 0
                && (name.compare(name.size() - 4, 4, ".JPG") == 0 || name.compare(name.size() - 4, 4, ".PNG") == 0)) {
                const std::string digits = name.substr(4, name.size() - 8);
                if (!digits.empty() && digits.size() < 9 && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
                    highest = std::max(highest, std::stoi(digits));
            }
        }
        ec.clear();
        std::filesystem::path target;
        for (int n = highest + 1; n < 100000000 && target.empty(); ++n) {
            char stem[32];
            std::snprintf(stem, sizeof stem, "IMG_%04d", n);
            // One number serves both extensions: an existing IMG_0013.PNG rules out IMG_0013.JPG
            // too.
            if (!std::filesystem::exists(dir / (std::string(stem) + ".JPG"), ec) && !std::filesystem::exists(dir / (std::string(stem) + ".PNG"), ec))
                target = dir / (std::string(stem) + extension);
        }
        std::filesystem::path temp = dir / ".saving.tmp";
        std::ofstream out(temp, std::ios::binary);
        out.write(data->data(), std::streamsize(data->size()));
        out.close();
        // The stream keeps its failure state, so this one test covers a failed open, write or
        // closing flush.
        if (target.empty() || !out) {
            std::filesystem::remove(temp, ec);
            error = NSError::errorWithDomain("ALAssetsLibraryErrorDomain", -3310, "the photo album could not be written");
        } else {
            std::filesystem::rename(temp, target, ec);
            if (ec) {
                error = NSError::errorWithDomain("ALAssetsLibraryErrorDomain", -3310, "the photo album could not be written");
            } else {
                UIImageSavedPhotosAlbumObserver observer;
                {
                    // Copied under the lock and called outside it, so an observer may install
                    // another one without deadlocking.
                    std::lock_guard<std::mutex> lock(gObserverMutex);
                    observer = gObserver;
                }
                if (observer)
                    observer(target.string());
            }
        }
    }
    if (!completion)
        return;
    // The captured pointer keeps the picture alive until the completion has run.
    RunLoop::main().post([completion, image, error] { completion(image, error); });
}
