#pragma once
// Saving a picture to the photo album: it is written as a JPEG into the photo library's folder
// (<home>/Media/DCIM, the folder the photo library stand-in reads) and the completion runs on the
// main queue with the error, if any.
#include <Foundation/NSError.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class UIImage;

using UIImageSavedCompletion = std::function<void(const std::shared_ptr<UIImage>& image, const std::optional<NSError>& error)>;

void UIImageWriteToSavedPhotosAlbum(const std::shared_ptr<UIImage>& image, UIImageSavedCompletion completion = {});
// The folder saved pictures go to: the photo library's folder (UIImagePickerController::photoLibraryPath()).
std::string UIImageSavedPhotosAlbumDirectory();

// Told of each picture saved, with its file's path, on the saving thread before the completion is
// posted. The photo library installs one to announce the new photo; UIKit itself knows no library.
using UIImageSavedPhotosAlbumObserver = std::function<void(const std::string& path)>;
void UIImageSetSavedPhotosAlbumObserver(UIImageSavedPhotosAlbumObserver observer);
