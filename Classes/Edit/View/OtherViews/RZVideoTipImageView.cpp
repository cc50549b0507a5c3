/*
 * Toggles a small picture between a resting place at the right edge and a zoomed one in the
 * middle. Each tap reads `isSelected` to choose the direction, and the shared completion flips it
 * and lets taps in again.
 */
#include <Edit/View/OtherViews/RZVideoTipImageView.h>

#include <Main/Category/UIView+Category.h>
#include <Main/Category/UIView+GestureRecognizer.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIScreen.h>

RZVideoTipImageView::RZVideoTipImageView()
    : UIImageView(CGRectZero)
{
}

std::shared_ptr<RZVideoTipImageView> RZVideoTipImageView::init()
{
    auto tip = makeObject<RZVideoTipImageView>();
    // Image views ignore touches by default, so the tap recognizer would never fire without this.
    tip->setUserInteractionEnabled(true);
    std::weak_ptr<RZVideoTipImageView> weak = tip;
    UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*tip, [weak](UIGestureRecognizer&) {
        if (auto me = weak.lock())
            me->click();
    }, 1);
    tip->setImage(UIImage::imageNamed("videoTips"));
    return tip;
}

double RZVideoTipImageView::restingX() const
{
    auto owner = superview();
    // Before the tip has a superview the screen's width stands in. A width of 320 gives 272.7.
    const double width = owner ? owner->bounds().size.width : UIScreen::mainScreen()->bounds().size.width;
    return width - 47.3;
}

void RZVideoTipImageView::click()
{
    std::weak_ptr<RZVideoTipImageView> weak = self<RZVideoTipImageView>();
    // The animation is one state change: a tap meanwhile would flip the flag twice.
    setUserInteractionEnabled(false);
    auto done = [weak](bool) {
        if (auto me = weak.lock()) {
            me->isSelected = !me->isSelected;
            me->setUserInteractionEnabled(true);
        }
    };
    if (!isSelected) {
        UIView::animateWithDuration(0.3, [weak] {
            auto me = weak.lock();
            if (!me)
                return;
            // Runs inside the animation block, so view changes it makes can animate along with the
            // zoom.
            if (me->block)
                me->block();
            UIViewCategory::setCenterX(*me, UIScreen::mainScreen()->bounds().size.width / 2);
            me->setTransform(CGAffineTransformMakeScale(kScaleX, kScaleY));
        }, done);
    } else {
        UIView::animateWithDuration(0.3, [weak] {
            auto me = weak.lock();
            if (!me)
                return;
            // The transform is reset first because a view's frame is not meaningful under a scale;
            // the frame read next then has its unscaled size, and only its x changes.
            me->setTransform(CGAffineTransformIdentity);
            CGRect f = me->frame();
            f.origin.x = me->restingX();
            me->setFrame(f);
        }, done);
    }
}
