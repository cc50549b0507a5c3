/*
 * Draws a dashed tile and passes a tap on its centred picture to the delegate. The factory builds
 * the subviews after the object exists, the tap closure calls addPages(), and that hands the tile
 * to the delegate if one is still alive.
 */
#include <Edit/View/EditCellViews/RZEditAddPageView.h>

#include <CoreGraphics/CGContext.h>
#include <Main/Category/UIImage+Category.h>
#include <Main/Category/UIView+GestureRecognizer.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImageView.h>

RZEditAddPageView::RZEditAddPageView(CGRect frame)
    : UIView(frame)
{
}

std::shared_ptr<RZEditAddPageView> RZEditAddPageView::initWithFrame(CGRect frame)
{
    auto view = makeObject<RZEditAddPageView>(frame);
    view->setBackgroundColor(UIColor::clearColor());
    view->stupSubViews();
    return view;
}

void RZEditAddPageView::stupSubViews()
{
    imageView = UIImageView::create(CGRectMake(0, 0, 92, 100));
    // UIKit image views ignore touches by default, so without this the tap would not arrive.
    imageView->setUserInteractionEnabled(true);
    // Held weakly because the tile owns the picture view, whose recogniser holds the closure; a
    // strong pointer would close a cycle and keep the tile alive.
    std::weak_ptr<RZEditAddPageView> weak = self<RZEditAddPageView>();
    UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*imageView, [weak](UIGestureRecognizer&) {
        if (auto view = weak.lock())
            view->addPages();
    }, 1);
    // Centred once from the size at creation, and not again on a later resize. In a 254 x 450 tile
    // the centre is (127, 225) and the picture starts at (81, 175).
    imageView->setCenter(CGPointMake(frame().size.width / 2, frame().size.height / 2));
    imageView->setImage(UIImageCategory::imageWithName("more pic_btn"));
    addSubview(imageView);
}

void RZEditAddPageView::addPages()
{
    if (auto d = delegate.lock())
        d->editAddPageView(self<RZEditAddPageView>());
}

// The path runs along the very edge, so half of the 10-point stroke falls outside the bounds and a
// border 5 points wide remains visible. Dashes of 24 with gaps of 18 repeat every 42 points and
// carry on round the corners, because the four sides form one path.
void RZEditAddPageView::drawRect(CGRect)
{
    auto ctx = UIGraphicsGetCurrentContext();
    const double w = bounds().size.width, h = bounds().size.height;
    CGContextMoveToPoint(ctx, 0, 0);
    CGContextAddLineToPoint(ctx, w, 0);
    CGContextAddLineToPoint(ctx, w, h);
    CGContextAddLineToPoint(ctx, 0, h);
    CGContextAddLineToPoint(ctx, 0, 0);
    CGContextClosePath(ctx);
    CGContextSetLineWidth(ctx, 10);
    const CGFloat dash[] = { 24, 18 };
    CGContextSetLineDash(ctx, 0, dash, 2);
    CGContextSetLineCap(ctx, kCGLineCapButt);
    CGContextSetRGBStrokeColor(ctx, 211 / 255.0, 210 / 255.0, 219 / 255.0, 1);
    CGContextStrokePath(ctx);
}
