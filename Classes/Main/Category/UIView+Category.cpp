/*
 * Reads and writes single parts of a view's frame or centre, and turns views into images. The
 * image functions draw into a temporary bitmap context that becomes the current one, take the
 * picture from it and close it again, so each begin needs its end on the same path. They differ
 * mainly in scale and opacity. shapeWith goes further and cuts an image to a circle, a polygon, a
 * star or an outline loaded from the app bundle, using a plain picture of the view's background
 * colour when it is given no image.
 */
#include <Main/Category/UIView+Category.h>

#include <CoreGraphics/CGContext.h>
#include <Foundation/Device.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSKeyedArchiver.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIView.h>

#include <algorithm>
#include <cmath>

namespace UIViewCategory {

CGFloat x(const UIView& view) { return view.frame().origin.x; }
CGFloat y(const UIView& view) { return view.frame().origin.y; }
CGFloat width(const UIView& view) { return view.frame().size.width; }
CGFloat height(const UIView& view) { return view.frame().size.height; }
CGSize size(const UIView& view) { return view.frame().size; }
CGFloat centerX(const UIView& view) { return view.center().x; }
CGFloat centerY(const UIView& view) { return view.center().y; }

// The frame comes back as a copy, so the setters change one part and write the whole rectangle
// back. The other parts keep their values.
void setX(UIView& view, CGFloat value)
{
    CGRect f = view.frame();
    f.origin.x = value;
    view.setFrame(f);
}

void setY(UIView& view, CGFloat value)
{
    CGRect f = view.frame();
    f.origin.y = value;
    view.setFrame(f);
}

// The origin stays fixed, so the view grows to the right and its centre moves: at x = 10, going
// from width 100 to 140 shifts the centre from 60 to 80.
void setWidth(UIView& view, CGFloat value)
{
    CGRect f = view.frame();
    f.size.width = value;
    view.setFrame(f);
}

void setHeight(UIView& view, CGFloat value)
{
    CGRect f = view.frame();
    f.size.height = value;
    view.setFrame(f);
}

void setSize(UIView& view, CGSize value)
{
    CGRect f = view.frame();
    f.size = value;
    view.setFrame(f);
}

// Moves the view through its centre, which leaves its size alone and stays meaningful even when a
// transform is set.
void setCenterX(UIView& view, CGFloat value)
{
    CGPoint c = view.center();
    c.x = value;
    view.setCenter(c);
}

void setCenterY(UIView& view, CGFloat value)
{
    CGPoint c = view.center();
    c.y = value;
    view.setCenter(c);
}

namespace {

// The scale is pixels per point: a 100 x 50 view at 0.4 gives 40 x 20 pixels. Bounds are used, not
// the frame, so the view's own transform does not affect the size. The image must be taken before
// the context is closed.
std::shared_ptr<UIImage> renderLayer(const UIView& view, bool opaque, double scale)
{
    UIGraphicsBeginImageContextWithOptions(view.bounds().size, opaque, scale);
    view.layer()->renderInContext(UIGraphicsGetCurrentContext());
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// From system version 7 on the system makes the snapshot and oldScale has no effect. Before that
// the layer is drawn into an image view, and afterUpdates has no effect. A null view gives null.
std::shared_ptr<UIView> snapshot(const std::shared_ptr<UIView>& view, bool afterUpdates, double oldScale)
{
    if (!view)
        return nullptr;
    if (Device::systemVersionNumber() >= 7)
        return view->snapshotViewAfterScreenUpdates(afterUpdates);
    return UIImageView::createWithImage(renderLayer(*view, false, oldScale));
}

// The outline resource "lines.data": a keyed archive written as the user record (class
// "RZUserInfoModel") of which only `lines` is read; a category reads it itself, below the tools.
struct ShapeOutlines {
    std::vector<std::vector<NSArchivePoint>> lines;

    static const char* archiveClassName() { return "RZUserInfoModel"; }
    static std::shared_ptr<ShapeOutlines> initWithCoder(NSKeyedUnarchiver& coder)
    {
        auto outlines = std::make_shared<ShapeOutlines>();
        outlines->lines = coder.decodePointListsForKey("lines");
        return outlines;
    }
    // Opens and decodes the file on each call, with nothing cached. Null means that the resource
    // is not in the bundle or that the unarchiver returned nothing.
    static std::shared_ptr<ShapeOutlines> read()
    {
        auto path = NSBundle::mainBundle()->pathForResource("lines.data");
        return path ? NSKeyedUnarchiver::unarchiveObjectWithFile<ShapeOutlines>(*path) : nullptr;
    }
};

// The resource outline as sub-paths in the clip's flipped space; empty when there is nothing to draw
// (no file, no points, or all points on one vertical or horizontal line, which encloses no area).
std::vector<std::vector<CGPoint>> outlineSubpaths(double w, double h)
{
    std::vector<std::vector<CGPoint>> out;
    auto info = ShapeOutlines::read();
    if (!info)
        return out;
    const auto& lines = info->lines;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool any = false;
    for (const auto& list : lines) {
        for (size_t i = 0; i < list.size(); ++i) {
            const auto& p = list[i];
            if (i == 0) {
                minX = p.x;
                minY = p.y;
            }
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
            any = true;
        }
    }
    // Both spans are divisors in map below. Written as "not greater than 0", the test also turns
    // away NaN.
    if (!any || !(maxX - minX > 0) || !(maxY - minY > 0))
        return out;
    // Squeezes x into the left half of the width and turns y over. With w = 200, h = 100 and
    // bounds of 0 to 10 by 0 to 20, the point (5, 5) gives px = 50 and py = 25, so it lands at
    // (50, 75).
    auto map = [&](const NSArchivePoint& p) {
        const double px = 0.5 * w * (p.x - minX) / (maxX - minX);
        const double py = h * (p.y - minY) / (maxY - minY);
        return CGPointMake(px, std::max(py - h, h - py));
    };
    for (const auto& list : lines) {
        if (list.empty())
            continue;
        std::vector<CGPoint> sub;
        for (const auto& p : list)
            sub.push_back(map(p));
        out.push_back(std::move(sub));
    }
    // A second copy of each list, folded to the right of its own first point: with x0 = 100, a
    // point at 60 goes to 140, while one at 120 stays. Empty lists are left out in both passes, so
    // callers may use front() on each sub-path.
    for (const auto& list : lines) {
        if (list.empty())
            continue;
        const double x0 = map(list.front()).x;
        std::vector<CGPoint> sub;
        for (const auto& p : list) {
            const CGPoint q = map(p);
            sub.push_back(CGPointMake(x0 + std::fabs(q.x - x0), q.y));
        }
        out.push_back(std::move(sub));
    }
    return out;
}

} // namespace

// The first variant captures the view as it is now, the second waits for pending changes to be
// drawn. The scales count only on the older path of snapshot.
std::shared_ptr<UIView> customSnapshotFromView(const std::shared_ptr<UIView>& view) { return snapshot(view, false, 0.3); }
std::shared_ptr<UIView> resizeSnapshotFromView(const std::shared_ptr<UIView>& view) { return snapshot(view, true, 1.0); }
std::shared_ptr<UIImage> getImageFromView(const UIView& view) { return renderLayer(view, false, 0.4); }
std::shared_ptr<UIImage> getBoderImageFromView(const UIView& view) { return renderLayer(view, false, 3.0); }
// Opaque, so the image has no transparency, unlike the two above.
std::shared_ptr<UIImage> cutOffViewImage(const UIView& view) { return renderLayer(view, true, 0.4); }

// At scale 1 the image has one pixel per point of the view's frame. Without a colour, the
// context's default fill colour is used.
std::shared_ptr<UIImage> buttonImageFromColor(const UIView& view, const std::shared_ptr<UIColor>& color)
{
    const CGSize size = view.frame().size;
    UIGraphicsBeginImageContextWithOptions(size, false, 1.0);
    auto ctx = UIGraphicsGetCurrentContext();
    if (color)
        CGContextSetFillColorWithColor(ctx, color->CGColor());
    CGContextFillRect(ctx, CGRectMake(0, 0, size.width, size.height));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// Type 0 hands the given image back untouched, even when it is null. For other types the result is
// null if there is no source image or its size is not positive.
std::shared_ptr<UIImage> shapeWith(const UIView& view, const std::shared_ptr<UIImage>& given, int64_t andViewShapeType)
{
    if (andViewShapeType == 0)
        return given;
    auto image = given ? given : buttonImageFromColor(view, view.backgroundColor());
    if (!image)
        return nullptr;
    const double w = image->size().width, h = image->size().height;
    if (w <= 0 || h <= 0)
        return nullptr;

    // Not opaque, so what lies outside the shape stays transparent. At scale 1 the result has one
    // pixel per point of the source image, whatever that image's own scale.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(w, h), false, 1.0);
    auto ctx = UIGraphicsGetCurrentContext();
    // Turns the y axis upwards, because CGContextDrawImage would otherwise draw the picture upside
    // down. In the cases below y = 0 is therefore the bottom edge and y = h the top.
    CGContextTranslateCTM(ctx, 0, h);
    CGContextScaleCTM(ctx, 1, -1);
    CGContextBeginPath(ctx);
    switch (andViewShapeType) {
    case 1:
        // A full circle around the middle, with the shorter side as its diameter: 60 for an image
        // of 100 x 60.
        CGContextAddArc(ctx, 0.5 * w, 0.5 * h, 0.5 * std::min(w, h), 0, 6.283185307179586, 0);
        break;
    case 2:
        // A hexagon with flat top and bottom edges and its side corners at half height.
        CGContextMoveToPoint(ctx, 0.25 * w, 0);
        CGContextAddLineToPoint(ctx, 0.75 * w, 0);
        CGContextAddLineToPoint(ctx, w, 0.5 * h);
        CGContextAddLineToPoint(ctx, 0.75 * w, h);
        CGContextAddLineToPoint(ctx, 0.25 * w, h);
        CGContextAddLineToPoint(ctx, 0, 0.5 * h);
        CGContextAddLineToPoint(ctx, 0.25 * w, 0);
        break;
    case 3:
        CGContextMoveToPoint(ctx, 0, 0);
        CGContextAddLineToPoint(ctx, w, 0);
        CGContextAddLineToPoint(ctx, 0.5 * w, h);
        CGContextAddLineToPoint(ctx, 0, 0);
        break;
    case 4: {
        // The angles are 18 and 36 degrees: a is how far each foot lies from the middle, b how far
        // the arms lie below the top. For 100 x 100, a is about 32.5 and b about 36.3, so the feet
        // are at x = 17.5 and 82.5 and the arms at y = 63.7.
        const double a = h * double(std::tan(0.31415927f));
        const double b = 0.5 * w * double(std::tan(0.62831855f));
        // The five lines cross each other. The clip below uses the winding rule, which counts the
        // inner pentagon as inside; an even-odd clip would leave a hole there.
        CGContextMoveToPoint(ctx, 0.5 * w - a, 0);
        CGContextAddLineToPoint(ctx, w, h - b);
        CGContextAddLineToPoint(ctx, 0, h - b);
        CGContextAddLineToPoint(ctx, 0.5 * w + a, 0);
        CGContextAddLineToPoint(ctx, 0.5 * w, h);
        CGContextAddLineToPoint(ctx, 0.5 * w - a, 0);
        break;
    }
    case 5:
        // Each sub-path starts with its own move, so no line joins it to the one before. The first
        // point is then added once more, which draws nothing extra.
        for (const auto& sub : outlineSubpaths(w, h)) {
            CGContextMoveToPoint(ctx, sub.front().x, sub.front().y);
            for (const auto& p : sub)
                CGContextAddLineToPoint(ctx, p.x, p.y);
        }
        break;
    default:
        break;
    }
    CGContextClosePath(ctx);
    // A clip affects only what is drawn after it, so it has to come before the image.
    CGContextClip(ctx);
    CGContextDrawImage(ctx, CGRectMake(0, 0, w, h), image->CGImage());
    auto result = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return result;
}

} // namespace UIViewCategory
