/*
 * Stacks two images and spins the front one through a Core Animation layer animation.
 * startAnimating and stopAnimating pair visibility with that animation, and useForRefreshControls
 * hands the pair to the refresh controls as one callback. rotate360WithDuration works apart from
 * them on the view's own layer, so stopAnimating does not end it.
 */
#include <Main/View/RZWhirlet.h>

#include <QuartzCore/CAAnimation.h>
#include <Refresh/RefreshControl.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>

#include <cmath>

RZWhirlet::RZWhirlet(CGRect frame)
    : UIView(frame)
{
}

std::shared_ptr<RZWhirlet> RZWhirlet::initWithFrame(CGRect frame)
{
    auto whirlet = makeObject<RZWhirlet>(frame);
    whirlet->backImageView = UIImageView::createWithImage(UIImage::imageNamed("color_o"));
    whirlet->addSubview(whirlet->backImageView);
    whirlet->imageView = UIImageView::createWithImage(UIImage::imageNamed("color_c"));
    whirlet->addSubview(whirlet->imageView);
    return whirlet;
}

void RZWhirlet::useForRefreshControls()
{
    RefreshControl::setIndicatorMaker([] {
        auto whirlet = initWithFrame(CGRectMake(0, 0, 25, 25));
        // The callback sits in the same RefreshIndicator as the whirlet and holds it weakly, so it
        // does not keep the view alive.
        std::weak_ptr<RZWhirlet> weak = whirlet;
        return RefreshIndicator { whirlet, CGSizeMake(25, 25), [weak](bool spinning) {
                                     if (auto w = weak.lock())
                                         spinning ? w->startAnimating() : w->stopAnimating();
                                 } };
    });
}

void RZWhirlet::layoutSubviews()
{
    UIView::layoutSubviews();
    backImageView->setFrame(bounds());
    imageView->setFrame(bounds());
}

void RZWhirlet::startAnimating()
{
    setHidden(false);
    auto spin = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
    spin->setFromValue(0.0);
    spin->setToValue(6.283185307179586);
    spin->setDuration(0.8);
    // The repeat has no end; stopAnimating ends the spin by removing it. Starting again under the
    // key "rotation" replaces the running spin rather than adding a second one.
    spin->setRepeatCount(HUGE_VALF);
    spin->setRemovedOnCompletion(false);
    spin->setFillMode(kCAFillModeForwards);
    imageView->layer()->addAnimation(spin, "rotation");
}

void RZWhirlet::stopAnimating()
{
    setHidden(true);
    imageView->layer()->removeAllAnimations();
}

void RZWhirlet::rotate360WithDuration(double duration, double repeatCount)
{
    auto turn = CAKeyframeAnimation::animationWithKeyPath("transform");
    // 3.13 and 6.26 lie just short of a half and a full turn, so each step is under pi and has one
    // shorter way round. Two timing functions serve the two steps between the three values.
    turn->setValues({ CATransform3DMakeRotation(0, 0, 1, 0), CATransform3DMakeRotation(3.13, 0, 1, 0), CATransform3DMakeRotation(6.26, 0, 1, 0) });
    turn->setCumulative(true);
    turn->setDuration(duration);
    turn->setRepeatCount(float(repeatCount));
    turn->setRemovedOnCompletion(true);
    turn->setTimingFunctions({ CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseIn),
        CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseOut) });
    layer()->addAnimation(turn, "transform");
}
