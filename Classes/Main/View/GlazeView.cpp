/*
 * Shows a blurred picture of the parent view and slides it in and out. A blur request stores its
 * preset, takes a snapshot on the main thread, hands it to a background queue and receives the
 * finished picture back on the main queue. blurType tells who renews the picture: at 1 slideDown
 * blurs again once the slide ends, at 2 a repeating timer does. That timer's handler owns the
 * view, so slideUp or unload must be called to let go of it.
 */
#include <Main/View/GlazeView.h>

#include <Foundation/NSTimer.h>
#include <Main/Category/UIImage+Category.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>

namespace {

// Leaves maskImage unset, so the presets blur without a mask.
std::shared_ptr<GlazeColorComponents> preset(double radius, std::shared_ptr<UIColor> tint, double saturation)
{
    auto c = GlazeColorComponents::create();
    c->radius = radius;
    c->tintColor = std::move(tint);
    c->saturationDeltaFactor = saturation;
    return c;
}

} // namespace

std::shared_ptr<GlazeColorComponents> GlazeColorComponents::lightEffect() { return preset(6, UIColor::colorWithRed(0, 0, 0, 0.5), double(1.8f)); }
std::shared_ptr<GlazeColorComponents> GlazeColorComponents::darkEffect() { return preset(7, UIColor::colorWithRed(0, 0, 0, 0.5), 1.5); }
std::shared_ptr<GlazeColorComponents> GlazeColorComponents::coralEffect() { return preset(1, UIColor::colorWithRed(0, 0, 0, 0.5), 1.0); }
std::shared_ptr<GlazeColorComponents> GlazeColorComponents::neonEffect() { return preset(8, UIColor::colorWithRed(0, 1, 0, double(0.1f)), 3.0); }
std::shared_ptr<GlazeColorComponents> GlazeColorComponents::skyEffect() { return preset(8, UIColor::colorWithRed(0, 0, 1, double(0.1f)), 3.0); }

GlazeView::GlazeView(CGRect frame)
    : UIView(frame)
{
}

// The image view is added after construction, when the object is already held by a shared_ptr.
std::shared_ptr<GlazeView> GlazeView::initWithFrame(CGRect frame)
{
    auto view = makeObject<GlazeView>(frame);
    view->stupSubViews();
    return view;
}

void GlazeView::stupSubViews()
{
    backgroundImageView = UIImageView::create(bounds());
    addSubview(backgroundImageView);
}

// For a frame at y 64 with height 200 the view starts at y -264, fully above the parent. The
// frame's x is dropped, since location is the zero point and slideDown moves the view there. The
// view is not added to the parent here; the caller has to do that.
std::shared_ptr<GlazeView> GlazeView::load(const std::shared_ptr<UIView>& parent, CGRect andFrame)
{
    auto view = initWithFrame(andFrame);
    view->parent = parent;
    view->location = CGPointZero;
    view->setFrame(CGRectMake(view->location.x, -(andFrame.origin.y + andFrame.size.height), andFrame.size.width, andFrame.size.height));
    return view;
}

void GlazeView::blurWithColor(const std::shared_ptr<GlazeColorComponents>& components)
{
    // Once a preset is fixed, the argument is ignored and the stored preset is used. Timer ticks
    // also come through here with blurType 2 and so leave it unchanged.
    if (blurType == 0) {
        blurType = 1;
        colorComponents = components;
    }
    blurBackground();
}

void GlazeView::blurWithColor(const std::shared_ptr<GlazeColorComponents>& components, float updateInterval)
{
    // Must be set before the plain overload runs below, which would otherwise turn a fresh view
    // into type 1.
    blurType = 2;
    colorComponents = components;
    if (timer)
        timer->invalidate();
    // interval x 1e9 ns, the product taken in single precision and truncated.
    const double seconds = double(int64_t(updateInterval * 1000000000.0f)) / 1e9;
    // The timer's handler holds the backdrop until slideUp or unload ends the timer.
    auto self = this->self<GlazeView>();
    timer = NSTimer::scheduledTimerWithTimeInterval(seconds, true, [self, components](NSTimer&) { self->blurWithColor(components); });
    // Gives a first picture at once instead of after one whole interval.
    blurWithColor(components);
}

void GlazeView::blurBackground()
{
    // If the parent is gone, the work still runs through with no snapshot, and the image view ends
    // up with an empty image.
    auto source = parent.lock();
    std::shared_ptr<UIImage> snapshot;
    if (source) {
        const CGSize size = source->frame().size;
        // Scale 1.0 makes one pixel per point, so the crop rectangle, given in points, matches the
        // snapshot's pixels on any screen.
        UIGraphicsBeginImageContextWithOptions(size, false, 1.0);
        source->drawViewHierarchyInRect(CGRectMake(0, 0, size.width, size.height), false);
        snapshot = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
    }
    // Everything the blur needs is read here, on the main thread; the worker touches no view.
    const CGRect crop = CGRectMake(location.x, location.y, frame().size.width, frame().size.height);
    // The crop above starts at location, not at the frame's origin, so the picture fits the
    // resting place even while the view is still above the parent.
    const CGSize target = frame().size;
    const auto components = colorComponents ? colorComponents : GlazeColorComponents::create();
    const double radius = components->radius;
    const auto tint = components->tintColor;
    const double saturation = components->saturationDeltaFactor;
    const auto mask = components->maskImage;
    // Holding the view keeps backgroundImageView valid until the picture has been delivered, even
    // if the view is unloaded meanwhile.
    auto self = this->self<GlazeView>();
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [self, snapshot, crop, target, radius, tint, saturation, mask] {
        std::shared_ptr<UIImage> blurred;
        if (snapshot)
            blurred = UIImageCategory::applyBlurWithCrop(*snapshot, crop, target, radius, tint, saturation, mask);
        // Posted, not waited for: a worker that waited on the main thread would hold the pool (and a
        // caller waiting for idle workers on the main thread) until the main loop ran again.
        dispatch_async(dispatch_get_main_queue(), [self, blurred] { self->backgroundImageView->setImage(blurred); });
    });
}

void GlazeView::slideDown()
{
    auto self = this->self<GlazeView>();
    UIView::animateWithDuration(0.25, [self] {
        self->setFrame(CGRectMake(self->location.x, self->location.y, self->frame().size.width, self->frame().size.height));
        self->setAlpha(1); }, [self](bool) {
        // A view of type 2 gets its pictures from the timer, and one of type 0 has no preset to
        // blur with yet.
        if (self->blurType == 1)
            self->blurWithColor(self->colorComponents);
    });
}

// With height 200 and location y 0 the view ends at y -200 and fully transparent, but stays in its
// superview. blurType is kept, so after a timed blur a later slideDown does not restart the
// pictures; the overload with an interval has to be called again.
void GlazeView::slideUp()
{
    if (timer) {
        timer->invalidate();
        timer = nullptr;
    }
    auto self = this->self<GlazeView>();
    UIView::animateWithDuration(double(0.15f), [self] {
        const CGSize size = self->frame().size;
        self->setFrame(CGRectMake(self->location.x, -(size.height + self->location.y), size.width, size.height));
        self->setAlpha(0);
    });
}

// The view owns the timer and the timer's handler owns the view; invalidating the timer breaks
// that cycle so the view can be freed.
void GlazeView::unload()
{
    if (timer) {
        timer->invalidate();
        timer = nullptr;
    }
    removeFromSuperview();
}
