/*
 * Strokes a red dashed rectangle along the view's current bounds, ignoring the rectangle passed to
 * drawRect.
 */
#include <Edit/View/OtherViews/RZImageCropRealView.h>

#include <CoreGraphics/CGContext.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIGraphics.h>

RZImageCropRealView::RZImageCropRealView(CGRect frame)
    : UIView(frame)
{
}

std::shared_ptr<RZImageCropRealView> RZImageCropRealView::initWithFrame(CGRect frame) { return makeObject<RZImageCropRealView>(frame); }

void RZImageCropRealView::drawRect(CGRect)
{
    auto ctx = UIGraphicsGetCurrentContext();
    // There is a current context only while drawing is under way, so a call outside it draws
    // nothing.
    if (!ctx)
        return;
    const double w = bounds().size.width, h = bounds().size.height;
    CGContextSetStrokeColorWithColor(ctx, UIColor::redColor()->CGColor());
    CGContextSetLineWidth(ctx, 3);
    CGContextSetLineCap(ctx, kCGLineCapButt);
    // A single entry is used for the painted part and the gap alike.
    const CGFloat dash[] = { 4 };
    CGContextSetLineDash(ctx, 0, dash, 1);
    CGContextMoveToPoint(ctx, 0, 0);
    CGContextAddLineToPoint(ctx, w, 0);
    CGContextAddLineToPoint(ctx, w, h);
    CGContextAddLineToPoint(ctx, 0, h);
    CGContextAddLineToPoint(ctx, 0, 0);
    CGContextClosePath(ctx);
    CGContextStrokePath(ctx);
}
