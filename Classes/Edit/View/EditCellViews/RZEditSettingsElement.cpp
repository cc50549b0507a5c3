/*
 * Gives settings elements a common look and a common way to open their screens: the size and place
 * of the change button, the red dashed outline, and the presentation of a screen through the
 * element's delegate. The functions keep no state.
 */
#include <Edit/View/EditCellViews/RZEditSettingsElement.h>

#include <Edit/View/EditCellViews/RZEditBasicView.h>
#include <Main/Category/UIImage+Category.h>
#include <Main/Controller/RZNavigationController.h>
#include <CoreGraphics/CGContext.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIScreen.h>

namespace RZSettingsElement {

CGSize changeButtonSize()
{
    // On a screen exactly 480 points high the factor is about 0.825, giving roughly 34.7 by 22.3
    // points; others get 42 by 27.
    const bool shortScreen = UIScreen::mainScreen()->bounds().size.height == 480;
    const double k = shortScreen ? 416.0 / 504.0 : 1.0;
    return CGSizeMake(42 * k, 27 * k);
}

void placeChangeButton(RZEditBasicView& element)
{
    auto b = element.btn();
    b->setHidden(false);
    const CGSize s = changeButtonSize();
    const CGRect f = element.frame();
    // Worked out in the superview's coordinates, so the button straddles the element's top right
    // corner: for an element at (20, 100) and 200 wide, a full-size button starts at (207.4,
    // 86.5).
    b->setFrame(CGRectMake(f.origin.x + f.size.width - 0.3 * s.width, f.origin.y - 0.5 * s.height, s.width, s.height));
    b->setBackgroundImage(UIImageCategory::imageWithName("edit_signup_back"), UIControlStateNormal);
}

void drawDashedOutline(CGRect bounds)
{
    auto c = UIGraphicsGetCurrentContext();
    if (!c)
        return;
    CGContextSetRGBStrokeColor(c, 1, 0, 0, 1);
    CGContextSetLineWidth(c, 2);
    CGContextSetLineCap(c, kCGLineCapButt);
    const CGFloat dash[] = { 4, 3 };
    CGContextSetLineDash(c, 0, dash, 2);
    const double w = bounds.size.width, h = bounds.size.height;
    CGContextMoveToPoint(c, 0, 0);
    CGContextAddLineToPoint(c, w, 0);
    CGContextAddLineToPoint(c, w, h);
    CGContextAddLineToPoint(c, 0, h);
    CGContextAddLineToPoint(c, 0, 0);
    CGContextStrokePath(c);
}

std::shared_ptr<RZNavigationController> presentSettings(RZEditBasicView& element, const std::shared_ptr<UIViewController>& screen)
{
    auto d = element.delegate.lock();
    // Without a delegate or a screen nothing is presented, and the caller gets null.
    if (!d || !screen)
        return nullptr;
    auto nav = RZNavigationController::initWithRootViewController(screen);
    d->precentVC(nav);
    return nav;
}

} // namespace RZSettingsElement
