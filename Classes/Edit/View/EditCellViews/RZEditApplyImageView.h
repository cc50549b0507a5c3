#pragma once
// The replaceable picture element (category 9): a fixed picture of the layout with an "apply"
// badge. The badge asks for the system picker; the picked photo is redrawn upright and offered to
// the crop screen with the element's size centred on the screen; the cropped picture goes to the
// base's upload, which commits its address. A failed upload only shows the base's error view.
#include <Edit/Controller/RZImageCropperDelegate.h>
#include <Edit/View/EditCellViews/RZEditBasicView.h>
#include <UIKit/UIImagePickerController.h>

#include <memory>
#include <optional>
#include <string>

class UIImageView;

class RZEditApplyImageView : public RZEditBasicView, public UIImagePickerControllerDelegate, public RZImageCropperDelegate {
public:
    static std::shared_ptr<RZEditApplyImageView> initWithFrame(CGRect frame = CGRectZero);

    std::optional<std::string> contount;
    std::shared_ptr<UIImageView> imageView;

    void layoutSubviews() override;
    void change() override;
    // Only the first content is shown: an address is loaded and becomes the media's Uri, a local
    // path goes to the media's contount. Later calls only keep the text.
    void setContount(const std::optional<std::string>& text);

    void imagePickerController(UIImagePickerController& picker, const UIImagePickerInfo& didFinishPickingMediaWithInfo) override;
    void imageCropper(UIViewController& cropper, const std::shared_ptr<UIImage>& didFinished) override;
    void imageCropperDidCancel(UIViewController& cropper) override;

    // The crop frame for an element of `size` points: that size centred on the screen.
    static CGRect cropRect(CGSize element, CGSize screen);

protected:
    explicit RZEditApplyImageView(CGRect frame) : RZEditBasicView(frame) {}

private:
    bool m_hasContent = false;
};
