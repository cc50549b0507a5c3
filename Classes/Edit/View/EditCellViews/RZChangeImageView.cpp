/*
 * Turns touches on the adjuster into zoom, turn and centre values for the picture element that is
 * its superview. Each gesture action reveals `showImgView` or tells the delegate first, then
 * continues from the values the element already holds, changes the transform step by step, and at
 * the end stores the result in the element's media and reports it. load() has to run before
 * handOver(), because it needs the image that handOver() takes out of the element. A picked photo
 * follows its own path, which updates the media, then the element, then the picture shown here.
 */
#include <Edit/View/EditCellViews/RZChangeImageView.h>

#include <Edit/View/EditCellViews/RZEditImageView.h>
#include <Edit/View/OtherViews/RZLocalPicture.h>
#include <Main/Category/UIView+Category.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>
#include <UIKit/UILongPressGestureRecognizer.h>
#include <UIKit/UIPanGestureRecognizer.h>
#include <UIKit/UIPinchGestureRecognizer.h>
#include <UIKit/UIRotationGestureRecognizer.h>
#include <UIKit/UITapGestureRecognizer.h>
#include <UIKit/UIViewController.h>
#include <WebImage/UIImageViewWebCache.h>

RZChangeImageView::RZChangeImageView(CGRect frame)
    : UIImageView(frame)
{
}

std::shared_ptr<RZChangeImageView> RZChangeImageView::initWithFrame(CGRect frame)
{
    // Set-up is a separate step after makeObject because setUp() hands out a shared pointer to the
    // view itself through self(), which needs a shared owner that does not exist yet inside the
    // constructor.
    auto v = makeObject<RZChangeImageView>(frame);
    v->setUp();
    return v;
}

void RZChangeImageView::setUp()
{
    setUserInteractionEnabled(true);
    setClipsToBounds(true);
    showImgView = UIImageView::create(bounds());
    showImgView->setUserInteractionEnabled(true);
    showImgView->setBackgroundColor(UIColor::clearColor());
    showImgView->setContentMode(UIViewContentModeCenter);
    addSubview(showImgView);

    auto me = self<RZChangeImageView>();
    auto asDelegate = std::static_pointer_cast<UIGestureRecognizerDelegate>(me);
    m_pinch = UIPinchGestureRecognizer::create(me, &RZChangeImageView::pinchView);
    m_long = UILongPressGestureRecognizer::create(me, &RZChangeImageView::longPressView);
    m_long->setMinimumPressDuration(0.15);
    m_tap = UITapGestureRecognizer::create(me, &RZChangeImageView::tapView);
    m_rotation = UIRotationGestureRecognizer::create(me, &RZChangeImageView::rotationView);
    m_pan = UIPanGestureRecognizer::create(me, &RZChangeImageView::panView);
    for (const std::shared_ptr<UIGestureRecognizer>& g : { std::shared_ptr<UIGestureRecognizer>(m_pinch), std::shared_ptr<UIGestureRecognizer>(m_long),
             std::shared_ptr<UIGestureRecognizer>(m_tap), std::shared_ptr<UIGestureRecognizer>(m_rotation), std::shared_ptr<UIGestureRecognizer>(m_pan) }) {
        g->setDelegate(asDelegate);
        addGestureRecognizer(g);
    }
    // A tap counts only when none of the other four takes the touch.
    m_tap->requireGestureRecognizerToFail(m_pan);
    m_tap->requireGestureRecognizerToFail(m_long);
    m_tap->requireGestureRecognizerToFail(m_pinch);
    m_tap->requireGestureRecognizerToFail(m_rotation);
}

bool RZChangeImageView::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer)
{
    if (&recognizer == m_pan.get())
        return panReturn;
    return true;
}

// Looked up afresh on each call, so it follows the view when it moves. The result is null unless
// the direct superview is a picture element, and callers have to test for that.
std::shared_ptr<RZEditImageView> RZChangeImageView::element() const
{
    return std::dynamic_pointer_cast<RZEditImageView>(superview());
}

// A null picture clears the view and leaves its bounds alone. Bounds are set rather than the frame
// because the view may carry a zoom or turn transform, under which UIKit leaves the frame
// undefined. A 640 x 480 picture centred at (100, 80) with no transform spans x from -220 to 420
// and y from -160 to 320.
void RZChangeImageView::showPicture(UIImageView& view, const std::shared_ptr<UIImage>& picture)
{
    view.setImage(picture);
    if (!picture)
        return;
    // The picture is shown whole at its own size about the view's centre, however far it reaches
    // past the frame (the adjuster clips it).
    const CGPoint centre = view.center();
    const CGSize size = picture->size();
    view.setBounds(CGRectMake(0, 0, size.width, size.height));
    view.setCenter(centre);
}

void RZChangeImageView::show() { showImgView->setHidden(false); }

// Fetches the picture at the element's address, with the element's current image as the
// placeholder. It does nothing when the element already has a non-empty OriginalImage or shows no
// image. Since handOver() removes that image, the repeated calls during a gesture stop here once
// the picture has been handed over.
void RZChangeImageView::load()
{
    auto e = element();
    if (!e || (e->OriginalImage && !e->OriginalImage->empty()) || !e->imageView || !e->imageView->image())
        return;
    // Only an address is fetched; a local path is the element's own business.
    if (!RZEditImageView::isAddress(e->contount))
        return;
    // The callback holds the view weakly, so a slow fetch does not keep a closed adjuster alive. A
    // fetch that yields no picture leaves the current one in place.
    std::weak_ptr<UIImageView> weak = showImgView;
    UIImageViewWebCache::setImageWithURL(showImgView, e->contount, e->imageView->image(), {},
        [weak](const std::shared_ptr<UIImage>& picture, const std::optional<NSError>&, bool) {
            if (auto v = weak.lock(); v && picture)
                showPicture(*v, picture);
        });
    // Whatever image the view holds right after the call is sized at once, without waiting for the
    // fetch to end.
    if (auto picture = showImgView->image())
        showPicture(*showImgView, picture);
}

// Empties the element's own picture view, so the picture is not seen twice once the adjuster's
// copy moves away from it.
void RZChangeImageView::handOver()
{
    auto e = element();
    if (!e || !e->imageView)
        return;
    e->imageView->setImage(nullptr);
    e->imageView->setBackgroundColor(UIColor::whiteColor());
}

// Zero means that no turn has been gathered yet, so the element's stored turn becomes the start.
// With a stored turn of 0.5, a gesture of 0.2 ends at 0.7 instead of 0.2.
void RZChangeImageView::seedRotation()
{
    auto e = element();
    if (as == 0 && e && e->as != 0)
        as = e->as;
}

// The same idea for the zoom, where 1 is the neutral value. A stored 0 is ignored, since
// multiplying by it would hold the zoom at 0 for good.
void RZChangeImageView::seedZoom()
{
    auto e = element();
    if (pinch == 1 && e && e->pinch != 0)
        pinch = e->pinch;
}

void RZChangeImageView::report()
{
    auto e = element();
    if (!e)
        return;
    if (auto d = e->delegate.lock())
        d->changePublishMedia(e->media(), e->index);
}

void RZChangeImageView::tapView(UITapGestureRecognizer&)
{
    show();
    load();
    handOver();
    if (auto d = delegate.lock())
        d->changeImageViewDelegateTap(self<RZChangeImageView>(), m_tap);
}

void RZChangeImageView::pinchView(UIPinchGestureRecognizer& g)
{
    show();
    if (auto d = delegate.lock())
        d->changeImageViewDelegatePinch(self<RZChangeImageView>(), m_pinch);
    load();
    seedZoom();
    switch (g.state()) {
    case UIGestureRecognizerStateChanged: {
        handOver();
        const double s = g.scale();
        pinch *= s;
        showImgView->setTransform(CGAffineTransformScale(showImgView->transform(), s, s));
        // Resetting the scale makes each callback deliver just the change since the last one. From
        // a zoom of 1.5, steps of 1.2 and 1.1 give 1.8 and then 1.98; without the reset the second
        // step would arrive as 1.32 and count the first one twice.
        g.setScale(1);
        break;
    }
    // The media is written when the pinch ends, not on each step. A cancelled pinch falls to the
    // default branch and writes nothing.
    case UIGestureRecognizerStateEnded:
        if (auto e = element())
            e->media()->ImagePinch = pinch;
        report();
        break;
    default:
        break;
    }
}

void RZChangeImageView::rotationView(UIRotationGestureRecognizer& g)
{
    if (auto d = delegate.lock())
        d->changeImageViewDelegateRotation(self<RZChangeImageView>(), m_rotation);
    seedRotation();
    switch (g.state()) {
    case UIGestureRecognizerStateChanged: {
        show();
        load();
        handOver();
        const double r = g.rotation();
        as += r;
        showImgView->setTransform(CGAffineTransformRotate(showImgView->transform(), r));
        // As with the pinch, the reset keeps each step relative: 0.3 and then 0.2 radians add up
        // to 0.5.
        g.setRotation(0);
        break;
    }
    case UIGestureRecognizerStateEnded:
        if (auto e = element()) {
            auto& m = *e->media();
            // The gathered turn in radians is what goes into `ImageScale`; the zoom is kept apart
            // in `ImagePinch`.
            m.ImageScale = as;
            m.CenterX = showImgView->center().x;
            m.CenterY = showImgView->center().y;
        }
        report();
        break;
    default:
        break;
    }
}

void RZChangeImageView::longPressView(UILongPressGestureRecognizer& g)
{
    show();
    seedRotation();
    seedZoom();
    load();
    if (auto d = delegate.lock())
        d->changeImageViewDelegateLong(self<RZChangeImageView>(), m_long);
    // The centre is read after the delegate has been called for this same event, so a move the
    // delegate makes in its last call is included in the stored position.
    if (g.state() == UIGestureRecognizerStateEnded) {
        if (auto e = element()) {
            auto& m = *e->media();
            m.CenterX = showImgView->center().x;
            m.CenterY = showImgView->center().y;
        }
        report();
    }
}

void RZChangeImageView::panView(UIPanGestureRecognizer&)
{
    if (auto d = delegate.lock())
        d->changeImageViewDelegatePan(self<RZChangeImageView>(), m_pan);
}

void RZChangeImageView::PicaAssetsPickerControllerDidFinishWithImagePaths(const std::vector<std::string>& andImagePaths)
{
    if (andImagePaths.empty())
        return;
    const std::string p = andImagePaths.front();
    show();
    pinch = 1;
    as = 0;
    auto e = element();
    if (e) {
        // The media is the element's before the element starts on the new picture, so the commit
        // and the framed file it makes already carry the new source and the plain filter.
        auto& m = *e->media();
        m.originalImagePath = p;
        m.contount = p;
        m.filterName = std::string("Original");
        e->setOriginalImagePath(p);
        e->setContount(p);
    }
    // Comes after the element's setters, so an image they leave in the element is cleared as well.
    handOver();
    // If the file cannot be read, the adjuster keeps the picture it had, and the delegate is still
    // told that the change has ended.
    if (auto picture = RZLocalPicture::read(p))
        showPicture(*showImgView, picture);
    if (auto d = delegate.lock())
        d->changImageEnd();
}

void RZChangeImageView::PicaAssetsPickerControllerDidFinish(const std::shared_ptr<UIViewController>& picker, const std::vector<std::string>& andImagePaths)
{
    // An empty choice changes nothing, yet the picker is still dismissed below.
    PicaAssetsPickerControllerDidFinishWithImagePaths(andImagePaths);
    if (picker)
        picker->dismissViewControllerAnimated(true);
}
