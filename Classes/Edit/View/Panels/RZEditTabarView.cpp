/*
 * Builds the editor's bottom bar with its preview button and forwards that button's tap through
 * middle to middleBlock. initWithFrame sets the view up and calls build, which makes the button
 * and, if due, the hint; their frames come later, in layoutSubviews. Slot widths are taken from
 * the screen, while the button's height follows the bar's bounds.
 */
#include <Edit/View/Panels/RZEditTabarView.h>

#include <Foundation/NSUserDefaults.h>
#include <Main/Category/UIView+Animation.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIScreen.h>

RZEditTabarView::RZEditTabarView(CGRect frame)
    : UIImageView(frame)
{
}

std::shared_ptr<RZEditTabarView> RZEditTabarView::initWithFrame(CGRect frame)
{
    auto bar = makeObject<RZEditTabarView>(frame);
    bar->setAutoresizesSubviews(false);
    bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    bar->setBackgroundColor(UIColor::clearColor());
    bar->setUserInteractionEnabled(true);
    // Adding a target needs a shared pointer to the bar, which does not exist yet inside the
    // constructor, so build runs here.
    bar->build();
    return bar;
}

std::shared_ptr<UIButton> RZEditTabarView::addBtnWithHightImage(const std::shared_ptr<UIImage>& hightImage,
    const std::shared_ptr<UIImage>& andNorImage, void (RZEditTabarView::*action)())
{
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setImage(hightImage, UIControlStateHighlighted);
    button->setImage(andNorImage, UIControlStateNormal);
    button->addTarget(self<RZEditTabarView>(), action, UIControlEventTouchUpInside);
    addSubview(button);
    return button;
}

void RZEditTabarView::build()
{
    middleButton = addBtnWithHightImage(UIImage::imageNamed("play_btn_high"), UIImage::imageNamed("play_btn_nor"), &RZEditTabarView::middle);
    middleButton->setImage(UIImage::imageNamed("preview_btn_disable"), UIControlStateSelected);

    // Nothing writes "Addtip", so the hint plays at every opening of the editor.
    if (!NSUserDefaults::standardUserDefaults()->objectForKey("Addtip")) {
        tipImageView = UIImageView::createWithImage(UIImage::imageNamed("add format tip"));
        UIViewAnimation::brounce(*tipImageView);
        tipImageView->setAlpha(1);
        addSubview(tipImageView);
    }
}

CGRect RZEditTabarView::tipAnchor() const
{
    const CGFloat u = UIScreen::mainScreen()->bounds().size.width / 5;
    return CGRectMake(4 * u, 0, u, kBarHeight);
}

void RZEditTabarView::layoutSubviews()
{
    UIImageView::layoutSubviews();
    const CGFloat u = UIScreen::mainScreen()->bounds().size.width / 5;
    const CGFloat h = bounds().size.height;
    middleButton->setFrame(CGRectMake(2 * u, 0, u, h));
    // The pointer can still be set after the hint has left the bar, so only a hint attached here
    // is placed.
    if (tipImageView && tipImageView->superview().get() == this) {
        const CGRect anchor = tipAnchor();
        auto add = UIImage::imageNamed("add_btn_nor");
        const CGFloat addHeight = add ? add->size().height : 0;
        // The hint ends 5 points above the top of a vertically centred add picture. With a picture
        // 45 high the top is 0 - 30 + (65 - 45) / 2 - 5 = -25, so the hint ends at 5 and the
        // picture starts at 10.
        const CGFloat top = anchor.origin.y - 30 + (anchor.size.height - addHeight) / 2 - 5;
        tipImageView->setFrame(CGRectMake(anchor.origin.x + anchor.size.width / 2 - 91 / 2.0, top, 91, 30));
    }
}

void RZEditTabarView::middle()
{
    if (middleBlock)
        middleBlock();
}
