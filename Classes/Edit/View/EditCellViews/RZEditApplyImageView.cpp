/*
 * Carries a replacement photo from the badge to the upload. A touch on the badge reaches change(),
 * which asks the delegate for a picker; the picked photo goes back to the delegate with a crop
 * frame, and the cropped result enters the base's setImage(). Each stage starts from the callback
 * of the one before, and a missing picture ends the chain there.
 */
#include <Edit/View/EditCellViews/RZEditApplyImageView.h>

#include <Edit/View/EditCellViews/RZEditImageView.h>
#include <Main/Category/UIImage+Category.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UIScreen.h>
#include <WebImage/UIImageViewWebCache.h>

std::shared_ptr<RZEditApplyImageView> RZEditApplyImageView::initWithFrame(CGRect frame)
{
    auto v = makeObject<RZEditApplyImageView>(frame);
    v->imageView = UIImageView::create(v->bounds());
    v->addSubview(v->imageView);
    return v;
}

void RZEditApplyImageView::layoutSubviews()
{
    // btn() hangs the badge on the view around the page surface and brings it to the front, so the
    // frame below is in that view's coordinates: its left edge, at the element's own y.
    auto badge = btn();
    badge->setBackgroundImage(UIImageCategory::imageWithName("apply_btn"), UIControlStateNormal);
    badge->setFrame(CGRectMake(0, frame().origin.y, 62, 27));
    badge->setHidden(false);
    imageView->setFrame(bounds());
}

void RZEditApplyImageView::setContount(const std::optional<std::string>& text)
{
    // A null text does not use up the first turn, so an element that is first given nothing still
    // shows the first real content it receives.
    if (!m_hasContent && text) {
        m_hasContent = true;
        if (RZEditImageView::isAddress(text)) {
            UIImageViewWebCache::setImageWithURL(imageView, text);
            media()->Uri = text;
        } else {
            // A local path is kept; nothing is read from it.
            media()->contount = text;
        }
    }
    contount = text;
}

void RZEditApplyImageView::change()
{
    if (auto d = delegate.lock())
        d->precentImagePickerVcFromView(self<RZEditApplyImageView>());
}

// A 200 x 100 element on a 320 x 568 screen gives the frame (60, 234, 200, 100). An element wider
// than the screen gets a negative x, such as -40 for a width of 400.
CGRect RZEditApplyImageView::cropRect(CGSize element, CGSize screen)
{
    return CGRectMake((screen.width - element.width) / 2, (screen.height - element.height) / 2, element.width, element.height);
}

void RZEditApplyImageView::imagePickerController(UIImagePickerController&, const UIImagePickerInfo& info)
{
    auto upright = UIImageCategory::fixOrientation(info.UIImagePickerControllerOriginalImage);
    if (!upright)
        return;
    const CGRect rect = cropRect(bounds().size, UIScreen::mainScreen()->bounds().size);
    if (auto d = delegate.lock())
        d->precentImageCroperVcFromView(self<RZEditApplyImageView>(), rect, upright);
}

void RZEditApplyImageView::imageCropper(UIViewController& cropper, const std::shared_ptr<UIImage>& picture)
{
    if (!picture)
        return;
    imageView->setImage(picture);
    // Starts the upload, which runs on by itself; the crop screen closes below without waiting for
    // it.
    setImage(picture);
    if (auto nav = cropper.navigationController())
        nav->dismissViewControllerAnimated(true);
}

void RZEditApplyImageView::imageCropperDidCancel(UIViewController& cropper)
{
    // Cancelling goes back one screen in the stack, whereas a finished crop dismisses the whole
    // stack.
    if (auto nav = cropper.navigationController())
        nav->popViewControllerAnimated(true);
}
