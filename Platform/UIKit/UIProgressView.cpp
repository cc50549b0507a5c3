/*
 * Paints the whole bounds in the track colour and then the left part in the progress colour, so
 * the fills must keep this order.
 */
#include <UIKit/UIProgressView.h>

#include <UIKit/UIColor.h>
#include <UIKit/UIGraphics.h>

#include <algorithm>

std::shared_ptr<UIProgressView> UIProgressView::create(CGRect frame)
{
    return makeObject<UIProgressView>(frame);
}

void UIProgressView::setProgress(float p, bool)
{
    m_progress = std::clamp(p, 0.0f, 1.0f);
    setNeedsDisplay();
}

void UIProgressView::drawRect(CGRect)
{
    auto c = UIGraphicsGetCurrentContext();
    if (!c)
        return;
    CGRect b = bounds();
    (trackTintColor ? trackTintColor : UIColor::colorWithWhite(0.72, 1))->setFill();
    CGContextFillRect(c, b);
    (progressTintColor ? progressTintColor : UIColor::colorWithRed(0, 122 / 255.0, 1, 1))->setFill();
    // The clamp in setProgress keeps this within the bounds: 0.25 of 200 fills 50.
    CGContextFillRect(c, CGRectMake(0, 0, b.size.width * m_progress, b.size.height));
}
