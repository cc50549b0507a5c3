/*
 * Converts between a value and a thumb position on a track whose ends are inset by 14 points.
 * Touches go through follow(), which turns x into a value, and setValue(), which clamps it and
 * asks for a redraw; drawRect() maps the value back to x, so both directions must use the same
 * inset. Value changed is sent by the tracking methods alone, so setValue() from code is silent.
 */
#include <UIKit/UISlider.h>

#include <UIKit/UIColor.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>

#include <algorithm>

std::shared_ptr<UISlider> UISlider::create(CGRect frame)
{
    return makeObject<UISlider>(frame);
}

void UISlider::setValue(float value, bool)
{
    // std::clamp needs its upper bound not to be below the lower one; with a maximum under the
    // minimum the value becomes the minimum.
    m_value = std::clamp(value, minimumValue, std::max(minimumValue, maximumValue));
    setNeedsDisplay();
}

void UISlider::follow(CGPoint p)
{
    // At least 1, so a slider of 28 points or less does not divide by zero.
    CGFloat w = std::max<CGFloat>(1, bounds().size.width - 28);
    // At a width of 228, w is 200 and x = 64 gives 0.25; a finger beyond either end stays at 0 or
    // 1.
    float f = float(std::clamp((p.x - 14) / w, 0.0, 1.0));
    setValue(minimumValue + f * (maximumValue - minimumValue));
}

bool UISlider::beginTrackingWithTouch(CGPoint p)
{
    follow(p);
    if (continuous)
        sendActionsForControlEvents(UIControlEventValueChanged);
    return true;
}

bool UISlider::continueTrackingWithTouch(CGPoint p)
{
    follow(p);
    if (continuous)
        sendActionsForControlEvents(UIControlEventValueChanged);
    return true;
}

void UISlider::endTrackingWithTouch(CGPoint p)
{
    follow(p);
    // Sent whatever `continuous` says: for a non-continuous slider this is the one event of the
    // drag.
    sendActionsForControlEvents(UIControlEventValueChanged);
}

void UISlider::drawRect(CGRect)
{
    auto c = UIGraphicsGetCurrentContext();
    if (!c)
        return;
    CGRect b = bounds();
    // An empty range puts the thumb at the left end instead of dividing by zero.
    CGFloat span = maximumValue > minimumValue ? (m_value - minimumValue) / (maximumValue - minimumValue) : 0;
    CGFloat x = 14 + span * std::max<CGFloat>(0, b.size.width - 28);
    CGFloat y = b.size.height / 2;
    (minimumTrackTintColor ? minimumTrackTintColor : UIColor::colorWithRed(0, 122 / 255.0, 1, 1))->setFill();
    CGContextFillRect(c, CGRectMake(2, y - 1, x - 2, 2));
    (maximumTrackTintColor ? maximumTrackTintColor : UIColor::colorWithWhite(0.72, 1))->setFill();
    CGContextFillRect(c, CGRectMake(x, y - 1, b.size.width - 2 - x, 2));
    if (thumbImage) {
        CGSize s = thumbImage->size();
        thumbImage->drawInRect(CGRectMake(x - s.width / 2, y - s.height / 2, s.width, s.height));
        return;
    }
    UIColor::whiteColor()->setFill();
    CGContextFillEllipseInRect(c, CGRectMake(x - 13, y - 13, 26, 26));
    UIColor::colorWithWhite(0.8, 1)->setStroke();
    CGContextStrokeEllipseInRect(c, CGRectMake(x - 13, y - 13, 26, 26));
}
