#pragma once
// What the crop screen tells its delegate; the delegate closes the crop screen.
#include <memory>

class UIViewController;
class UIImage;

class RZImageCropperDelegate {
public:
    virtual ~RZImageCropperDelegate() = default;
    // The crop screen and the cropped picture.
    virtual void imageCropper(UIViewController& cropper, const std::shared_ptr<UIImage>& didFinished) {}
    virtual void imageCropperDidCancel(UIViewController& cropper) {}
};
