#pragma once
// The system image picker: a navigation controller whose screen shows the photo library (a folder of
// pictures) as a grid of thumbnails with a "取消" button. Tapping a photo tells the delegate with the
// decoded picture; cancelling tells the delegate, whose default answer dismisses the picker.
//
// The camera exists once a host or test installs a source (a picture file, or a function drawing the
// frame): with the camera as source type the picker shows the frame full screen with a shutter and
// "取消". The shutter hands over the frame as a phone's sensor stores it: its pixels turned a quarter
// counter-clockwise, with orientation "right", so it shows upright and a redraw by orientation has
// work to do.
#include <UIKit/UINavigationController.h>

#include <functional>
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
    // The photo library and the saved photos album always; the camera while a source is installed.
    static bool isSourceTypeAvailable(UIImagePickerControllerSourceType type);

    // The camera's source: each call gives the upright frame the lens sees (nullptr: nothing).
    using CameraSource = std::function<std::shared_ptr<UIImage>()>;
    static void setCameraSource(CameraSource source);
    // A picture file as the camera's frame; false (and no source) when it cannot be read.
    static bool setCameraSourceFile(const std::string& path);
    static void removeCameraSource();
    // The shutter: takes the frame and tells the delegate. False when this picker is not the camera,
    // there is no source or the source gives nothing.
    bool takePicture();
    // The frame the camera screen shows now (nullptr without a source).
    static std::shared_ptr<UIImage> cameraFrame();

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

    void viewWillAppear(bool animated) override;
    // The camera fills the screen without the status bar; the library shows it.
    bool prefersStatusBarHidden() override { return sourceType == UIImagePickerControllerSourceTypeCamera; }
    std::shared_ptr<UIViewController> childViewControllerForStatusBarHidden() override { return nullptr; }

protected:
    UIImagePickerController() = default;
    void setUpPicker();
};
