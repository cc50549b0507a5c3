/*
 * Strokes horizontal rules or a dashed rectangle into the current graphics context. Size, colour
 * and type are read afresh at each draw, and nothing is kept between draws.
 */
#include <Main/View/RZLineView.h>

#include <CoreGraphics/CGContext.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIScreen.h>

RZLineView::RZLineView(CGRect frame)
    : UIView(frame)
{
}

std::shared_ptr<RZLineView> RZLineView::initWithFrame(CGRect frame) { return makeObject<RZLineView>(frame); }

void RZLineView::drawRect(CGRect rect)
{
    // The base class draws nothing of its own (its look comes from subviews and the layer); calling
    // it would mark this view as one that draws nothing.
    auto ctx = UIGraphicsGetCurrentContext();
    const double w = frame().size.width, h = frame().size.height;
    // Scales offsets from a layout 320 points wide: on a 375-point screen s is about 1.17, so the
    // rule at 45 lands near 52.7.
    const double s = UIScreen::mainScreen()->bounds().size.width / 320.0;
    if (lineColor)
        CGContextSetStrokeColorWithColor(ctx, lineColor->CGColor());
    auto line = [&](double x0, double y0, double x1, double y1) {
        CGContextMoveToPoint(ctx, x0, y0);
        CGContextAddLineToPoint(ctx, x1, y1);
    };
    if (type == 1 || type == 2) {
        CGContextSetLineWidth(ctx, 0.5);
        line(0, 0, w, 0);
        line(15, 45 * s, w, 45 * s);
        if (type == 1)
            line(15, 90 * s, w, 90 * s);
        // Raised by half a point so the whole 0.5-wide stroke stays inside the view: it covers h -
        // 0.75 to h - 0.25.
        line(0, h - 0.5, w, h - 0.5);
        CGContextStrokePath(ctx);
        return;
    }
    const CGFloat dash[] = { 4, 2.5 };
    // Repeats 4 points drawn and 2.5 skipped, starting at the top left corner and running on
    // around the corners as one path.
    CGContextSetLineDash(ctx, 0, dash, 2);
    CGContextSetLineWidth(ctx, 2);
    CGContextSetLineCap(ctx, kCGLineCapButt);
    CGContextMoveToPoint(ctx, 0, 0);
    CGContextAddLineToPoint(ctx, w, 0);
    CGContextAddLineToPoint(ctx, w, h);
    CGContextAddLineToPoint(ctx, 0, h);
    CGContextAddLineToPoint(ctx, 0, 0);
    CGContextClosePath(ctx);
    CGContextStrokePath(ctx);
}
