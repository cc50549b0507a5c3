#include <Main/View/RZButton.h>

#include <CoreGraphics/CGContext.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>

RZButton::RZButton(CGRect frame)
    : UIButton(frame)
{
}

std::shared_ptr<RZButton> RZButton::initWithFrame(CGRect frame)
{
    auto button = makeObject<RZButton>(frame);
    button->titleLabel()->setTextAlignment(NSTextAlignmentCenter);
    button->imageView()->setContentMode(UIViewContentModeCenter);
    // Each value divided by 255 twice, as the profile header has always drawn it: nearly black.
    button->setTitleColor(UIColor::colorWithRed(25 / 65025.0, 26 / 65025.0, 27 / 65025.0, 1), UIControlStateNormal);
    return button;
}

CGRect RZButton::titleRectForContentRect(CGRect contentRect)
{
    return CGRectMake(0, 0, contentRect.size.width, contentRect.size.height / 2);
}

CGRect RZButton::imageRectForContentRect(CGRect contentRect)
{
    return CGRectMake(0, contentRect.size.height / 2, contentRect.size.width, contentRect.size.height / 2);
}

void RZButton::drawRect(CGRect rect)
{
    // The base class draws nothing of its own (its look comes from subviews and the layer); calling
    // it would mark this view as one that draws nothing.
    if (!m_haveLine)
        return;
    auto ctx = UIGraphicsGetCurrentContext();
    const double w = frame().size.width, h = frame().size.height;
    CGContextMoveToPoint(ctx, w, h / 2);
    CGContextAddLineToPoint(ctx, w, h);
    CGContextSetLineWidth(ctx, 0.5);
    CGContextSetRGBStrokeColor(ctx, 171 / 65025.0, 171 / 65025.0, 171 / 65025.0, double(0.4f));
    CGContextSetLineCap(ctx, kCGLineCapButt);
    CGContextStrokePath(ctx);
}
