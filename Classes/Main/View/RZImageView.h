#pragma once
// An image view whose picture the user replaces by tapping it: the owner presents the system image
// picker, the picked photo goes through a square crop screen, and the result is shown at 300 x 300,
// written as a JPEG named by the view's GUID in the caches folder and uploaded. One status callback
// reports the upload: 0 accepted and uploading, 1 uploaded (`url` holds the address), 3 failed.
#include <Edit/Controller/RZImageCropperDelegate.h>
#include <Edit/View/EditCellViews/RZEditBasicViewDelegate.h>
#include <UIKit/UIImagePickerController.h>
#include <Network/HTTPClient.h>
#include <UIKit/UIImageView.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class RZImageView : public UIImageView, public UIImagePickerControllerDelegate, public RZImageCropperDelegate {
public:
    // Plain initialisation with the status callback; the owner then sets frame, picture and delegate.
    static std::shared_ptr<RZImageView> initWithBLock(std::function<void(int64_t)> block);
    static std::shared_ptr<RZImageView> initWithFrame(CGRect frame);

    // The address of the last successful upload; nil until one succeeds.
    std::optional<std::string> url;
    // The local JPEG of the last accepted picture (set before the upload starts).
    std::optional<std::string> countent;
    std::weak_ptr<RZEditBasicViewDelegate> delegate;
    std::function<void(int64_t)> block;
    // Optional failure overlay: hidden when a picture is accepted, shown when an upload fails.
    std::shared_ptr<UIView> errorView;
    std::optional<std::string> contount;
    int64_t statusCode = 0;

    // The view's GUID, made on first read and kept for its life.
    const std::string& anewGuid();

    // The tap: asks the delegate to present the picker.
    void click();

    // The direct road: a signed blob-storage PUT of `image` named after the file at `andPath`,
    // reporting through `block` like the picker road (0 started, 1 uploaded, 3 failed).
    void UPloadImageWithImage(const std::shared_ptr<UIImage>& image, const std::string& andPath);
    // The request of the last direct upload and its transfer.
    std::optional<HTTPRequest> request;
    std::shared_ptr<HTTPTask> ce;

    void imagePickerController(UIImagePickerController& picker, const UIImagePickerInfo& didFinishPickingMediaWithInfo) override;
    void imageCropper(UIViewController& cropper, const std::shared_ptr<UIImage>& didFinished) override;
    void imageCropperDidCancel(UIViewController& cropper) override;

protected:
    explicit RZImageView(CGRect frame);
    void setUp();

private:
    std::optional<std::string> m_guid;
    // Counts accepted pictures; an upload's answer counts only while it belongs to the latest one.
    std::function<void()> failureFor(uint64_t generation);
    uint64_t m_generation = 0;
};
