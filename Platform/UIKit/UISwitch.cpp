/*
 * Draws a switch of fixed size and flips it when a touch ends on or near it. Only that touch path
 * sends value changed; setOn() from code stores the state and asks for a redraw.
 */
#include <UIKit/UISwitch.h>

#include <UIKit/UIColor.h>
#include <UIKit/UIGraphics.h>

std::shared_ptr<UISwitch> UISwitch::create(CGRect frame)
{
    return makeObject<UISwitch>(frame);
}

// Takes just the origin from the frame; its size is ignored.
UISwitch::UISwitch(CGRect frame)
    : UIControl(CGRectMake(frame.origin.x, frame.origin.y, 51, 31))
{
}

void UISwitch::setOn(bool on, bool)
{
    m_on = on;
    setNeedsDisplay();
}

void UISwitch::endTrackingWithTouch(CGPoint location)
{
    // The negative inset widens the target by 20 points on each side, so a finger that slid to x =
    // -15 still flips the switch.
    if (!CGRectContainsPoint(CGRectInset(bounds(), -20, -20), location))
        return;
    setOn(!m_on, true);
    sendActionsForControlEvents(UIControlEventValueChanged);
}

void UISwitch::drawRect(CGRect)
{
    auto c = UIGraphicsGetCurrentContext();
    if (!c)
        return;
    CGRect b = bounds();
    auto track = m_on ? (onTintColor ? onTintColor : UIColor::colorWithRed(76 / 255.0, 217 / 255.0, 100 / 255.0, 1)) : (tintColor ? tintColor : UIColor::colorWithWhite(0.9, 1));
    track->setFill();
    CGFloat r = b.size.height / 2;
    // Two half circles, joined by straight lines, make the pill-shaped track.
    CGContextAddArc(c, r, r, r, M_PI / 2, 3 * M_PI / 2, 0);
    CGContextAddArc(c, b.size.width - r, r, r, 3 * M_PI / 2, M_PI / 2, 0);
    CGContextClosePath(c);
    CGContextFillPath(c);
    (thumbTintColor ? thumbTintColor : UIColor::whiteColor())->setFill();
    // When on, x is 51 - 31 = 20; the 1.5 inset leaves a thumb 28 points across.
    CGFloat x = m_on ? b.size.width - b.size.height : 0;
    CGContextFillEllipseInRect(c, CGRectInset(CGRectMake(x, 0, b.size.height, b.size.height), 1.5, 1.5));
}
