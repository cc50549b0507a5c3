/*
 * Scrolls a strip over a wide picture from the phone's rotation. setContount finds the picture,
 * from disk or by download, and initImage turns its size and the element's bounds into the shown
 * width, the offset limits and the motion rate. The handler installed by startMonitoring reads
 * those values on each gyroscope update. m_laidOut is the shared gate: until initImage sets it, a
 * layout pass gives the picture the plain bounds, and entering a window starts no updates.
 */
#include <Edit/View/EditCellViews/RZEditGravityView.h>

#include <CoreMotion/CMMotionManager.h>
#include <Foundation/Log.h>
#include <Foundation/NSOperationQueue.h>
#include <Foundation/NSURL.h>
#include <Foundation/Sandbox.h>
#include <Main/Category/UIScrollView+CRScrollIndicator.h>
#include <Main/Category/UIView+GestureRecognizer.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIScrollView.h>
#include <UIKit/UIWindow.h>
#include <WebImage/UIImageViewWebCache.h>

#include <cctype>
#include <cmath>

namespace {
// An address with a scheme ("http://", "https://", ...) is a URL; a file path has none.
bool hasScheme(const std::string& t)
{
    auto colon = t.find("://");
    // A marker at position 0 means an empty scheme, so "://x" counts as a path.
    if (colon == std::string::npos || colon == 0)
        return false;
    for (size_t i = 0; i < colon; ++i) {
        const char c = t[i];
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'))
            return false;
    }
    return true;
}
} // namespace

RZEditGravityView::RZEditGravityView(CGRect frame)
    : RZEditBasicView(frame)
{
}

RZEditGravityView::~RZEditGravityView()
{
    if (scrollView)
        UIScrollViewCRScrollIndicator::cr_disableScrollIndicator(*scrollView);
    if (motionManager)
        motionManager->stopGyroUpdates();
}

std::shared_ptr<RZEditGravityView> RZEditGravityView::initWithFrame(CGRect frame)
{
    // setUpSubViews runs after construction because it takes a pointer to the element itself,
    // which needs an owner that already exists.
    auto view = makeObject<RZEditGravityView>(frame);
    view->setUpSubViews();
    return view;
}

void RZEditGravityView::setUpSubViews()
{
    scrollView = UIScrollView::create(CGRectZero);
    // Touches are off so that a finger cannot drag the strip against the gyroscope; taps are
    // caught by the recognizer on the element instead.
    scrollView->setUserInteractionEnabled(false);
    scrollView->setBounces(false);
    scrollView->setContentSize(CGSizeZero);
    scrollView->setShowsHorizontalScrollIndicator(false);
    scrollView->setShowsVerticalScrollIndicator(false);
    addSubview(scrollView);

    imageView = UIImageView::create(CGRectZero);
    imageView->setContentMode(UIViewContentModeScaleAspectFill);
    showImgView = imageView;
    scrollView->addSubview(imageView);

    std::weak_ptr<RZEditGravityView> weak = self<RZEditGravityView>();
    UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*this, [weak](UIGestureRecognizer& tap) {
        if (auto me = weak.lock())
            me->tapImageView(tap);
    }, 1);
    minimumXOffset = 0;
}

void RZEditGravityView::setContount(const std::optional<std::string>& t)
{
    contount = t;
    if (!t || t->empty())
        return;
    if (!hasScheme(*t) || t->rfind("file://", 0) == 0) {
        std::string path = t->rfind("file://", 0) == 0 ? t->substr(7) : *t;
        if (!Sandbox::isPathInside(path, NSHomeDirectory())) {
            Log::warning("a panorama picture outside the app's home is not read");
            return;
        }
        auto picture = UIImage::imageWithContentsOfFile(path);
        imageView->setImage(picture);
        initImage(picture);
        return;
    }
    media()->Uri = *t;
    // The download can answer after the element has gone, hence the weak pointer; a null picture
    // is dropped by initImage.
    std::weak_ptr<RZEditGravityView> weak = self<RZEditGravityView>();
    UIImageViewWebCache::setImageWithURL(imageView, *t, nullptr, {},
        [weak](const std::shared_ptr<UIImage>& image, const std::optional<NSError>&, bool) {
            if (auto me = weak.lock())
                me->initImage(image);
        });
}

void RZEditGravityView::initImage(const std::shared_ptr<UIImage>& p)
{
    if (!p)
        return;
    const CGSize size = p->size();
    const double W = bounds().size.width, H = bounds().size.height;
    // The sizes are divisors below, so an empty picture or an element without a frame ends here,
    // before any state changes.
    if (size.width <= 0 || size.height <= 0 || W <= 0 || H <= 0)
        return;
    m_pictureSize = size;
    // A 1000 x 800 picture in a 320 x 568 element is shown 568 / 800 x 1000 = 710 points wide.
    m_shownWidth = H / size.height * size.width;
    m_laidOut = true;
    placePicture();
    scrollView->setContentSize(CGSizeMake(m_shownWidth, H));
    // With 710 shown in 320 the limits are -195 and 195. Offset 0 is the middle of the picture,
    // not its left edge, because placePicture puts the picture at x = -195.
    minimumXOffset = m_shownWidth > W ? int64_t(std::trunc((W - m_shownWidth) / 2)) : 0;
    maximumXOffset = -minimumXOffset;
    UIScrollViewCRScrollIndicator::cr_enableScrollIndicator(*scrollView);
    // Points moved per rad/s in one update: 1000 / 320 x 0.5 = 1.5625, so a turn at 2 rad/s shifts
    // the strip by 3.125 points.
    motionRate = size.width / W * 0.5;
    startMonitoring();
}

void RZEditGravityView::placePicture()
{
    const double W = bounds().size.width, H = bounds().size.height;
    scrollView->setFrame(bounds());
    if (!m_laidOut) {
        imageView->setFrame(bounds());
        return;
    }
    // The shown width is the picture's at the element's height, centred: a layout pass keeps it.
    m_shownWidth = H / m_pictureSize.height * m_pictureSize.width;
    imageView->setFrame(CGRectMake((W - m_shownWidth) / 2, 0, m_shownWidth, H));
}

void RZEditGravityView::layoutSubviews()
{
    RZEditBasicView::layoutSubviews();
    placePicture();
}

void RZEditGravityView::startMonitoring()
{
    if (!motionManager) {
        motionManager = CMMotionManager::create();
        motionManager->setGyroUpdateInterval(0);
    }
    // Both initImage and didMoveToWindow call this, so a call while updates already run must
    // change nothing.
    if (motionManager->isGyroActive() || !motionManager->isGyroAvailable())
        return;
    // Off the page nothing moves: the updates start when the element is shown.
    if (!window())
        return;
    std::weak_ptr<RZEditGravityView> weak = self<RZEditGravityView>();
    // currentQueue is null when the caller is not running on an operation queue; the main queue
    // then takes the updates.
    auto queue = NSOperationQueue::currentQueue();
    motionManager->startGyroUpdatesToQueue(queue ? queue : NSOperationQueue::mainQueue(),
        [weak](const std::shared_ptr<CMGyroData>& data, const std::optional<NSError>&) {
            auto me = weak.lock();
            if (!me || !data)
                return;
            const double r = data->rotationRate.y;
            if (std::fabs(r) < double(0.1f))
                return;
            double x = me->scrollView->contentOffset().x - r * me->motionRate;
            // From offset 194 a turn at -2 rad/s would reach 197.125; the clamp stops it at 195,
            // where the picture ends.
            if (x > double(me->maximumXOffset))
                x = double(me->maximumXOffset);
            else if (x < double(me->minimumXOffset))
                x = double(me->minimumXOffset);
            auto strip = me->scrollView;
            UIView::animateWithDuration(0.5, 0,
                UIViewAnimationOptionCurveEaseOut | UIViewAnimationOptionBeginFromCurrentState | UIViewAnimationOptionAllowUserInteraction,
                [strip, x] { strip->setContentOffset(CGPointMake(x, 0), false); }, nullptr);
        });
}

void RZEditGravityView::stopMonitoring()
{
    if (motionManager)
        motionManager->stopGyroUpdates();
}

void RZEditGravityView::didMoveToWindow()
{
    RZEditBasicView::didMoveToWindow();
    // A picture laid out before the element had a window got no updates from initImage, so they
    // are started here.
    if (!window())
        stopMonitoring();
    else if (m_laidOut)
        startMonitoring();
}

void RZEditGravityView::tapImageView(UIGestureRecognizer& tap)
{
    auto d = delegate.lock();
    if (!d)
        return;
    auto me = self<RZEditGravityView>();
    d->changeImageViewDelegateTap(me, me, tap.self<UIGestureRecognizer>());
}
