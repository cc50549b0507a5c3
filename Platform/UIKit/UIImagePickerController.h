#pragma once
// The system image picker: a navigation controller whose screen shows the photo library (a folder of
// pictures) as a grid of thumbnails with a "取消" button. Tapping a photo tells the delegate with the
// decoded picture; cancelling tells the delegate, whose default answer dismisses the picker. There is
// no camera on this platform.
#include <UIKit/UINavigationController.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIImage;
class UIImagePickerController;

enum UIImagePickerControllerSourceType {
    UIImagePickerControllerSourceTypePhotoLibrary = 0,
    UIImagePickerControllerSourceTypeCamera = 1,
    UIImagePickerControllerSourceTypeSavedPhotosAlbum = 2,
};

// The info of a picked photo, one field per key of the platform's dictionary.
struct UIImagePickerInfo {
    std::shared_ptr<UIImage> UIImagePickerControllerOriginalImage;
    std::shared_ptr<UIImage> UIImagePickerControllerEditedImage; // nil: editing is not offered
    std::string UIImagePickerControllerMediaType = "public.image";
    std::optional<std::string> UIImagePickerControllerReferenceURL; // "file://" + the photo's path
};

class UIImagePickerControllerDelegate {
public:
    virtual ~UIImagePickerControllerDelegate() = default;
    virtual void imagePickerController(UIImagePickerController& picker, const UIImagePickerInfo& didFinishPickingMediaWithInfo) {}
    // Without an answer of its own the delegate lets the picker dismiss itself, as the platform does.
    virtual void imagePickerControllerDidCancel(UIImagePickerController& picker);
};

class UIImagePickerController : public UINavigationController {
public:
    static std::shared_ptr<UIImagePickerController> create();
    // Only the photo library and the saved photos album exist here.
    static bool isSourceTypeAvailable(UIImagePickerControllerSourceType type);

    // The folder the photo library reads (default: Media/DCIM in the sandbox home). Hosts and tests
    // fill it with pictures.
    static void setPhotoLibraryPath(const std::string& path);
    static std::string photoLibraryPath();

    UIImagePickerControllerSourceType sourceType = UIImagePickerControllerSourceTypePhotoLibrary;
    bool allowsEditing = false;
    std::weak_ptr<UIImagePickerControllerDelegate> delegate;

    // The library's pictures (JPEG and PNG files), sorted by name.
    std::vector<std::string> photoPaths() const;
    // What a tap on the thumbnail at `index` does: decode the photo and tell the delegate. False when
    // there is no such photo or it cannot be read.
    bool pickPhotoAtIndex(size_t index);
    // What the "取消" button does.
    void cancel();

protected:
    UIImagePickerController() = default;
    void setUpPicker();
};
