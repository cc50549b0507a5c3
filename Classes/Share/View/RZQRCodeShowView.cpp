/*
 * Builds the panel in two steps, a bare constructor and then build(), which makes the picture view
 * and the two buttons; layoutSubviews gives them their frames. A host calls showCodeFor, which
 * grows the panel in and only then encodes the text and shows the picture. Saving hands that
 * picture to the photo album and waits for its answer: an error leaves the panel open under an
 * alert, success shows a toast and closes it. Closing only shrinks and hides the panel, so the
 * same object can be shown again.
 */
#include <Share/View/RZQRCodeShowView.h>

#include <CoreImage/QRCode.h>
#include <Foundation/Dispatch.h>
#include <Main/Other/RZAlert.h>
#include <Main/Other/RZHUDToast.h>
#include <Main/Other/RZLastWindow.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIImageWriteToSavedPhotosAlbum.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>

RZQRCodeShowView::RZQRCodeShowView()
    : UIView(CGRectZero)
{
}

std::shared_ptr<RZQRCodeShowView> RZQRCodeShowView::init()
{
    auto panel = makeObject<RZQRCodeShowView>();
    // build() takes weak pointers to the panel, which need it to be owned already; the constructor
    // is too early for that.
    panel->build();
    return panel;
}

void RZQRCodeShowView::build()
{
    qrImageView = UIImageView::create(CGRectZero);
    // The code's margin is transparent and its modules are black, so this white backing supplies
    // the light part a scanner needs.
    qrImageView->setBackgroundColor(UIColor::whiteColor());
    addSubview(qrImageView);

    // The panel owns the buttons and they own their actions; a strong capture would be a cycle
    // that keeps the panel alive.
    std::weak_ptr<RZQRCodeShowView> weak = self<RZQRCodeShowView>();
    saveBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    saveBtn->setBackgroundImage(UIImage::imageNamed("save_normal"), UIControlStateNormal);
    saveBtn->setBackgroundImage(UIImage::imageNamed("save_hightlighted"), UIControlStateHighlighted);
    saveBtn->addAction([weak](UIControl&) {
        if (auto me = weak.lock())
            me->save();
    }, UIControlEventTouchUpInside);
    addSubview(saveBtn);

    cancelBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    cancelBtn->setBackgroundImage(UIImage::imageNamed("cancel_normal"), UIControlStateNormal);
    cancelBtn->setBackgroundImage(UIImage::imageNamed("cancel_highlight"), UIControlStateHighlighted);
    cancelBtn->addAction([weak](UIControl&) {
        if (auto me = weak.lock())
            me->cancel();
    }, UIControlEventTouchUpInside);
    addSubview(cancelBtn);
}

std::shared_ptr<UIImage> RZQRCodeShowView::qrImageForText(const std::string& text, size_t n)
{
    if (text.empty())
        return nullptr;
    // Level L has the least error correction and so leaves the most room for long addresses.
    auto code = QRCodeEncode(text, QRCodeLevel::L);
    if (!code)
        return nullptr;
    auto image = QRCodeCreateImage(*code, n, 3);
    // At scale 1 the default 444 pixels count as 444 points; the 222-point picture view halves
    // them, which is one to one on a screen with two pixels per point.
    return image ? UIImage::imageWithCGImage(image, 1) : nullptr;
}

void RZQRCodeShowView::layoutSubviews()
{
    UIView::layoutSubviews();
    const CGFloat W = bounds().size.width, H = bounds().size.height;
    if (UIScreen::mainScreen()->bounds().size.height == 480) {
        qrImageView->setFrame(CGRectMake(49, 53, 222, 222));
        saveBtn->setFrame(CGRectMake(60, 346, 200, 39));
        cancelBtn->setFrame(CGRectMake(60, 413, 200, 39));
    } else {
        // Positions scale from a 320 x 568 design, sizes do not: with H = 667 the code stands at y
        // = 667 * 97 / 568, about 114, and is still 222 wide.
        qrImageView->setFrame(CGRectMake(W * 49 / 320, H * 97 / 568, 222, 222));
        saveBtn->setFrame(CGRectMake(W * 60 / 320, H * 390 / 568, 200, 39));
        cancelBtn->setFrame(CGRectMake(W * 60 / 320, H * 458 / 568, 200, 39));
    }
    // Replaces the x set above in both branches, so only the y values and sizes of those frames
    // last.
    for (const std::shared_ptr<UIView>& v : { std::static_pointer_cast<UIView>(qrImageView), std::static_pointer_cast<UIView>(saveBtn), std::static_pointer_cast<UIView>(cancelBtn) }) {
        CGPoint c = v->center();
        c.x = W / 2;
        v->setCenter(c);
    }
}

void RZQRCodeShowView::setQrImage(const std::shared_ptr<UIImage>& image) { qrImageView->setImage(image); }

void RZQRCodeShowView::save()
{
    auto image = qrImageView->image();
    // Nothing to keep: an empty address or a failed encoding leaves the view without a picture.
    if (!image)
        return;
    std::weak_ptr<RZQRCodeShowView> weak = self<RZQRCodeShowView>();
    UIImageWriteToSavedPhotosAlbum(image, [weak](const std::shared_ptr<UIImage>& saved, const std::optional<NSError>& error) {
        if (auto me = weak.lock())
            me->imageDidFinishSavingWithError(saved, error);
    });
}

void RZQRCodeShowView::imageDidFinishSavingWithError(const std::shared_ptr<UIImage>&, const std::optional<NSError>& error)
{
    if (error) {
        RZAlert::show(std::string("提示"), std::string("请检查是否应予当前应用访问相册, 或手机内存是否已满"), std::string("确定"), {}, 0, nullptr);
        return;
    }
    RZHUDToast::showLoadMessage(std::string("保存成功"), std::nullopt, RZLastWindow::lastWindow());
    std::weak_ptr<RZQRCodeShowView> weak = self<RZQRCodeShowView>();
    // Leaves the toast a quarter of a second before the panel starts to shrink.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(0.25 * NSEC_PER_SEC)), dispatch_get_main_queue(), [weak] {
        if (auto me = weak.lock())
            me->closeAnimation();
    });
}

void RZQRCodeShowView::cancel() { closeAnimation(); }

void RZQRCodeShowView::closeAnimation()
{
    std::weak_ptr<RZQRCodeShowView> weak = self<RZQRCodeShowView>();
    // Hiding waits for the end of the animation; done earlier, the shrinking would not be seen.
    UIView::animateWithDuration(0.25, [weak] {
        if (auto me = weak.lock())
            me->setTransform(CGAffineTransformMakeScale(0, 0));
    }, [weak](bool) {
        if (auto me = weak.lock())
            me->setHidden(true);
    });
}

void RZQRCodeShowView::showCodeFor(const std::string& text)
{
    // Scaled to nothing before it is unhidden, so the panel does not flash at full size.
    setTransform(CGAffineTransformMakeScale(0, 0));
    setHidden(false);
    std::weak_ptr<RZQRCodeShowView> weak = self<RZQRCodeShowView>();
    UIView::animateWithDuration(0.25, [weak] {
        if (auto me = weak.lock())
            me->setTransform(CGAffineTransformIdentity);
    }, [weak, text](bool) {
        // The text is captured by value because the caller's string may be gone when the animation
        // ends.
        if (auto me = weak.lock())
            me->setQrImage(qrImageForText(text, 444));
    });
}
