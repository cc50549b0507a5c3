#pragma once
// Callbacks from an element view (or the picture view) to the screen that owns it. Every method is
// optional. Only the two picture requests are declared here so far; the page canvas adds its own.
#include <CoreGraphics/CGGeometry.h>

#include <memory>

class UIView;
class UIImage;

class RZEditBasicViewDelegate {
public:
    virtual ~RZEditBasicViewDelegate() = default;
    // Present a system image picker whose delegate is `view`.
    virtual void precentImagePickerVcFromView(const std::shared_ptr<UIView>& view) {}
    // Show the crop screen for `andImage` with the crop frame `andRect` (screen points) inside the
    // presented picker, with `view` as the crop screen's delegate.
    virtual void precentImageCroperVcFromView(const std::shared_ptr<UIView>& view, CGRect andRect, const std::shared_ptr<UIImage>& andImage) {}
};
