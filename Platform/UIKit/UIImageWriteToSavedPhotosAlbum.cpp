#include <UIKit/UIImageWriteToSavedPhotosAlbum.h>

#include <Foundation/RunLoop.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImagePickerController.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace {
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
    auto data = image ? UIImageJPEGRepresentation(image, 0.9) : std::nullopt;
    if (!data) {
        error = NSError::errorWithDomain("ALAssetsLibraryErrorDomain", -3304, "the picture could not be encoded");
    } else {
        std::error_code ec;
        std::filesystem::path dir = UIImageSavedPhotosAlbumDirectory();
        std::filesystem::create_directories(dir, ec);
        // The next free IMG_nnnn.JPG, written through a temporary file so no half picture is seen.
        std::filesystem::path target;
        for (int n = 1; n < 100000 && target.empty(); ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "IMG_%04d.JPG", n);
            if (!std::filesystem::exists(dir / name, ec))
                target = dir / name;
        }
        std::filesystem::path temp = dir / ".saving.tmp";
        std::ofstream out(temp, std::ios::binary);
        out.write(data->data(), std::streamsize(data->size()));
        out.close();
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
    RunLoop::main().post([completion, image, error] { completion(image, error); });
}
