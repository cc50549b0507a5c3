/*
 * Fits a picture to the crop rectangle, lets gestures zoom and move it, and hands the delegate the
 * part under the rectangle. Static functions hold the geometry as plain values, and the methods
 * feed them the screen's state. fit computes oldFrame, latestFrame and largeFrame together;
 * gestures move the view freely, then settle stores the corrected frame in latestFrame, which
 * getSubImage converts back to picture coordinates. Large pictures are redrawn on an operation
 * queue, and their results are stored on the main queue.
 */
#include <Edit/Controller/RZImageCropperViewController.h>

#include <CoreGraphics/CGImage.h>
#include <CoreGraphics/CGPath.h>
#include <Edit/View/OtherViews/RZImageCropRealView.h>
#include <Foundation/Dispatch.h>
#include <Foundation/Log.h>
#include <Foundation/NSOperationQueue.h>
#include <Main/Category/UIImage+Category.h>
#include <Main/Other/RZHUDToast.h>
#include <QuartzCore/CALayer.h>
#include <QuartzCore/CAShapeLayer.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UIPanGestureRecognizer.h>
#include <UIKit/UIPinchGestureRecognizer.h>
#include <UIKit/UIScreen.h>

#include <algorithm>
#include <cmath>

namespace {
const char* const kPageName = "图片裁剪";

CGPoint centreOf(CGRect r) { return CGPointMake(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2); }

// Four rectangles around `hole` inside `bounds`: everything but the hole.
CGPathRef pathAround(CGRect hole, CGRect bounds)
{
    // The side strips run the full height and the other two the full width, so they overlap in the
    // corners; the default non-zero fill keeps overlaps filled, where even-odd would clear them.
    // The hole (0, 44, 320, 416) in 320 x 504 leaves sides without width and strips from 0 to 44
    // and 460 to 504.
    auto path = CGPathCreateMutable();
    const double right = hole.origin.x + hole.size.width, bottom = hole.origin.y + hole.size.height;
    CGPathAddRect(path, nullptr, CGRectMake(0, 0, hole.origin.x, bounds.size.height));
    CGPathAddRect(path, nullptr, CGRectMake(right, 0, bounds.size.width - right, bounds.size.height));
    CGPathAddRect(path, nullptr, CGRectMake(0, 0, bounds.size.width, hole.origin.y));
    CGPathAddRect(path, nullptr, CGRectMake(0, bottom, bounds.size.width, std::max(0.0, bounds.size.height - bottom)));
    return path;
}

// A layer shows only where its mask is opaque, so the filled strips stay visible and the hole
// becomes see-through.
std::shared_ptr<CAShapeLayer> maskAround(CGRect hole, CGRect bounds)
{
    auto mask = CAShapeLayer::layer();
    mask->setPath(pathAround(hole, bounds));
    return mask;
}
} // namespace

std::shared_ptr<RZImageCropperViewController> RZImageCropperViewController::imageCropper()
{
    return makeObject<RZImageCropperViewController>();
}

RZImageCropperViewController::~RZImageCropperViewController()
{
    // Operations that have not started are dropped. One already running goes on, but its block
    // holds the screen weakly and finds it gone when it reports back.
    if (m_queue)
        m_queue->cancelAllOperations();
}

// --- Rules --------------------------------------------------------------------------------------------

CGSize RZImageCropperViewController::downscaledSize(CGSize p)
{
    if (!(p.width * p.height > kLargePicture))
        return p;
    // At least one side is over its limit here, so the factor is below 1 and nothing is enlarged.
    // 2000 x 1000 gives min(0.32, 1.136) = 0.32 and becomes 640 x 320.
    const double k = std::min(640.0 / p.width, 1136.0 / p.height);
    return CGSizeMake(p.width * k, p.height * k);
}

CGRect RZImageCropperViewController::fitFrame(CGSize p, CGRect crop)
{
    if (!(p.width > 0) || !(p.height > 0))
        return CGRectMake(crop.origin.x + crop.size.width / 2, crop.origin.y + crop.size.height / 2, 0, 0);
    const double r = p.width / p.height;
    double w, h;
    // The height fits only when the picture is at least as wide in shape as the page and wider
    // than the rectangle; its sides then spill over. In (0, 0, 320, 504), 640 x 960 becomes 336 x
    // 504 at x = -8. Otherwise the width fits: 640 x 1136 becomes 320 x 568 at y = -32.
    if (r >= kPageRatio && crop.size.height > 0 && crop.size.width / crop.size.height < r) {
        w = p.width * crop.size.height / p.height;
        h = crop.size.height;
    } else {
        w = crop.size.width;
        h = p.height * crop.size.width / p.width;
    }
    return CGRectMake(crop.origin.x + (crop.size.width - w) / 2, crop.origin.y + (crop.size.height - h) / 2, w, h);
}

CGRect RZImageCropperViewController::guideFrame(CGRect crop)
{
    const double g = crop.size.height * kGuideShare;
    return CGRectMake(crop.origin.x, crop.origin.y + (crop.size.height - g) / 2, crop.size.width, g);
}

CGRect RZImageCropperViewController::scaleLimit(CGRect c, CGSize smallest, CGSize largest)
{
    // Only widths are compared, and a whole size is swapped in, which keeps the proportions
    // because both limits come from the same fit. With a fit width of 336 and a limit of 3, a
    // candidate 200 wide becomes 336 and one 1200 wide becomes 1008.
    const CGPoint centre = centreOf(c);
    CGSize size = c.size;
    if (size.width < smallest.width)
        size = smallest;
    if (largest.width < size.width)
        size = largest;
    return CGRectMake(centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height);
}

CGRect RZImageCropperViewController::borderRule(CGRect f, CGRect crop, CGRect current)
{
    // An edge that left a gap is pulled back to the rectangle's edge. For a rectangle from 0 to
    // 320 and a picture 336 wide, x = 20 becomes 0, and x = -30, whose right edge is at 306,
    // becomes -16. For a narrower picture the later right-edge check wins.
    const double cx = crop.origin.x, cy = crop.origin.y, cw = crop.size.width, ch = crop.size.height;
    if (f.origin.x > cx)
        f.origin.x = cx;
    if (f.origin.x + f.size.width < cx + cw)
        f.origin.x = cx + cw - f.size.width;
    if (f.origin.y > cy)
        f.origin.y = cy;
    if (f.origin.y + f.size.height < cy + ch)
        f.origin.y = cy + ch - f.size.height;
    // A landscape picture no taller than the rectangle is centred vertically, replacing the
    // alignment just made; a height of 200 in 504 leaves 152 above and below.
    if (current.size.width > current.size.height && f.size.height <= ch)
        f.origin.y = cy + (ch - f.size.height) / 2;
    return f;
}

CGPoint RZImageCropperViewController::panFactors(CGRect picture, CGRect crop)
{
    // The follow shrinks with the distance between the centres, more slowly for a larger picture.
    // With the rectangle's centre at x = 160 and a picture twice as wide, 160 points off gives 1 -
    // 160 / 320 = 0.5, and 320 points gives 0.
    const CGPoint C = centreOf(crop);
    const CGPoint P = centreOf(picture);
    const double rx = crop.size.width > 0 ? picture.size.width / crop.size.width : 0;
    const double ry = crop.size.height > 0 ? picture.size.height / crop.size.height : 0;
    // A rectangle at the screen's corner (a zero centre) or a picture without size cannot damp: the
    // picture then stands still rather than taking a division by zero.
    const double ax = rx * C.x != 0 ? 1 - std::fabs(C.x - P.x) / (rx * C.x) : 0;
    const double ay = ry * C.y != 0 ? 1 - std::fabs(C.y - P.y) / (ry * C.y) : 0;
    return CGPointMake(ax, ay);
}

CGRect RZImageCropperViewController::cutRect(CGRect latest, CGSize pictureSize, CGRect crop)
{
    if (!(pictureSize.width > 0) || !(latest.size.width > 0))
        return CGRectNull;
    // s is screen points per picture point, taken from the widths and used on both axes. 640 x 960
    // shown at (-8, 0, 336, 504) under (0, 0, 320, 504) has s = 0.525, so the cut starts at x =
    // 15.2 and measures about 609.5 x 960.
    const double s = latest.size.width / pictureSize.width;
    return CGRectMake((crop.origin.x - latest.origin.x) / s, (crop.origin.y - latest.origin.y) / s, crop.size.width / s, crop.size.height / s);
}

CGRect RZImageCropperViewController::handleScaleOverflow(CGRect f) const { return scaleLimit(f, oldFrame.size, largeFrame.size); }

CGRect RZImageCropperViewController::handleBorderOverflow(CGRect f) const
{
    return borderRule(f, cropFrame, showImgView ? showImgView->frame() : f);
}

// --- Picture and rectangle ------------------------------------------------------------------------------

void RZImageCropperViewController::setOriginalImage(const std::shared_ptr<UIImage>& image)
{
    // Counted before the null check, so clearing the picture also makes a redraw still under way
    // outdated.
    const uint64_t generation = ++m_generation;
    if (!image) {
        originalImage = nullptr;
        originalImageSize = CGSizeZero;
        if (showImgView)
            showImgView->setImage(nullptr);
        return;
    }
    const CGSize size = image->size();
    originalImageSize = downscaledSize(size);
    if (!(size.width * size.height > kLargePicture)) {
        originalImage = image;
        if (showImgView)
            showImgView->setImage(image);
        return;
    }
    RZHUDToast::showMessage(std::string("处理中..."));
    if (!m_queue)
        m_queue = NSOperationQueue::create();
    // Lowered again in the main-queue block, also for a redraw whose result is dropped, so
    // isRedrawing covers outdated redraws too.
    ++m_redraws;
    const CGSize target = originalImageSize;
    // The block must not keep the screen alive; it copies what it needs, so the worker thread
    // reads no members.
    std::weak_ptr<RZImageCropperViewController> weak = self<RZImageCropperViewController>();
    m_queue->addOperationWithBlock([weak, image, target, generation] {
        auto redrawn = UIImageCategory::scaledToSize(*image, target);
        dispatch_async(dispatch_get_main_queue(), [weak, redrawn, generation] {
            // Hidden before the weak pointer is tested, so the toast goes away even if the screen
            // is gone.
            RZHUDToast::hideHUD();
            auto me = weak.lock();
            if (!me)
                return;
            --me->m_redraws;
            // A newer picture took over while this one was redrawn.
            if (generation != me->m_generation)
                return;
            me->originalImage = redrawn;
            if (me->showImgView)
                me->showImgView->setImage(redrawn);
        });
    });
}

void RZImageCropperViewController::setCropFrame(CGRect frame)
{
    cropFrame = frame;
    // The sub-views are created in viewDidLoad; until then storing the rectangle is enough, since
    // initView reads it.
    if (!isViewLoaded())
        return;
    ratioView->setFrame(cropFrame);
    ratioView->setNeedsDisplay();
    // Goes back to the fit position, so a new rectangle discards the user's zoom and pan.
    fit();
    placeGuide();
    if (tipsImageView && realView) {
        // The relayout puts the tips picture half the upper strip above the guide.
        const CGRect g = realView->frame();
        CGRect t = tipsImageView->frame();
        // With the rectangle at y = 32 and 504 high, the guide starts at 76 and the strip is 44
        // high, so the picture's lower edge lands at 54.
        t.origin.y = g.origin.y - t.size.height - (g.origin.y - cropFrame.origin.y) / 2;
        tipsImageView->setFrame(t);
    }
    // Last, because both masks are cut from the frames set above.
    overlayClipping();
}

void RZImageCropperViewController::fit()
{
    oldFrame = fitFrame(originalImageSize, cropFrame);
    latestFrame = oldFrame;
    if (showImgView)
        showImgView->setFrame(oldFrame);
    largeFrame = CGRectMake(0, 0, limitRatio * oldFrame.size.width, limitRatio * oldFrame.size.height);
}

void RZImageCropperViewController::placeGuide()
{
    if (!realView)
        return;
    realView->setFrame(guideFrame(cropFrame));
    realView->setNeedsDisplay();
}

// --- View ---------------------------------------------------------------------------------------------

void RZImageCropperViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    initView();
    initControlBtn();
}

void RZImageCropperViewController::initView()
{
    auto root = view();
    root->setBackgroundColor(UIColor::blackColor());
    // Has to be set before fit, which multiplies by it; the initial 0 would give largeFrame no
    // size, and a pinch would settle at nothing.
    limitRatio = 3.0;

    showImgView = UIImageView::create(CGRectZero);
    showImgView->setImage(originalImage);
    showImgView->setUserInteractionEnabled(true);
    showImgView->setMultipleTouchEnabled(true);
    fit();
    root->addSubview(showImgView);
    addGestureRecognizers();

    overlayView = UIView::create(root->bounds());
    overlayView->setAlpha(0.7);
    overlayView->setBackgroundColor(UIColor::blackColor());
    overlayView->setUserInteractionEnabled(false);
    overlayView->setAutoresizingMask(UIViewAutoresizing(UIViewAutoresizingFlexibleHeight | UIViewAutoresizingFlexibleWidth));
    root->addSubview(overlayView);

    ratioView = RZImageCropRealView::initWithFrame(cropFrame);
    ratioView->setAutoresizingMask(UIViewAutoresizingNone);
    ratioView->setBackgroundColor(isThumbImage ? UIColor::clearColor() : UIColor::colorWithRed(246 / 255.0, 47 / 255.0, 70 / 255.0, 0.5));
    root->addSubview(ratioView);

    if (!isThumbImage) {
        realView = RZImageCropRealView::initWithFrame(guideFrame(cropFrame));
        realView->setAlpha(0.7);
        realView->setBackgroundColor(UIColor::clearColor());
        root->addSubview(realView);
    }
    overlayClipping();
}

void RZImageCropperViewController::initControlBtn()
{
    auto root = view();
    const CGRect b = root->bounds();
    auto bar = UIView::create(CGRectMake(0, UIScreen::mainScreen()->bounds().size.height - 60, b.size.width, 60));
    bar->setBackgroundColor(UIColor::blackColor());
    bar->setAlpha(0.6);
    root->addSubview(bar);
    botomView = bar;

    auto makeButton = [&](const char* title, CGRect frame) {
        auto button = UIButton::create(frame);
        button->setBackgroundColor(UIColor::clearColor());
        button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        button->setTitle(std::string(title), UIControlStateNormal);
        auto label = button->titleLabel();
        label->setFont(UIFont::boldSystemFontOfSize(18));
        label->setTextAlignment(NSTextAlignmentCenter);
        label->setLineBreakMode(NSLineBreakByWordWrapping);
        label->setNumberOfLines(0);
        button->setTitleEdgeInsets(UIEdgeInsetsMake(5, 5, 5, 5));
        bar->addSubview(button);
        return button;
    };
    auto me = self<RZImageCropperViewController>();
    makeButton("取消", CGRectMake(-10, 0, 100, 50))->addTarget(me, &RZImageCropperViewController::canceel, UIControlEventTouchUpInside);
    makeButton("确定", CGRectMake(bar->frame().size.width - 90, 0, 100, 50))->addTarget(me, &RZImageCropperViewController::confirrm, UIControlEventTouchUpInside);

    if (!isThumbImage) {
        auto tips = UIImage::imageNamed("cropImagTips-568");
        tipsImageView = UIImageView::createWithImage(tips);
        const CGSize size = tips ? tips->size() : CGSizeZero;
        const CGRect g = realView ? realView->frame() : guideFrame(cropFrame);
        tipsImageView->setFrame(CGRectMake((b.size.width - size.width) / 2, g.origin.y - size.height - 15, size.width, size.height));
        root->addSubview(tipsImageView);
    }
}

void RZImageCropperViewController::addGestureRecognizers()
{
    auto me = self<RZImageCropperViewController>();
    // Attached to the root view rather than the picture, so a gesture may also start beside a
    // small picture.
    m_pinch = UIPinchGestureRecognizer::create(me, &RZImageCropperViewController::pinchView);
    m_pan = UIPanGestureRecognizer::create(me, &RZImageCropperViewController::panView);
    view()->addGestureRecognizer(m_pinch);
    view()->addGestureRecognizer(m_pan);
}

void RZImageCropperViewController::overlayClipping()
{
    if (!overlayView || !ratioView)
        return;
    overlayView->layer()->setMask(maskAround(ratioView->frame(), overlayView->bounds()));
    if (!isThumbImage && realView) {
        CGRect guide = realView->frame();
        // A mask is laid out in its own layer's coordinates, so the guide is moved from the root
        // view's space into ratioView's.
        guide.origin.x -= ratioView->frame().origin.x;
        guide.origin.y -= ratioView->frame().origin.y;
        ratioView->layer()->setMask(maskAround(guide, ratioView->bounds()));
    } else {
        ratioView->layer()->setMask(nullptr);
    }
}

void RZImageCropperViewController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    if (auto nav = navigationController())
        nav->setNavigationBarHidden(true, false);
    if (showImgView)
        showImgView->setHidden(false);
    UIApplication::sharedApplication()->setStatusBarHidden(true, UIStatusBarAnimationSlide);
    UMAnalytics::beginLogPageView(kPageName);
}

void RZImageCropperViewController::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    if (showImgView)
        showImgView->setHidden(true);
    UMAnalytics::endLogPageView(kPageName);
}

// --- Gestures -----------------------------------------------------------------------------------------

void RZImageCropperViewController::settle(CGRect target)
{
    // latestFrame takes the target at once, not when the animation ends, so a confirm during the
    // 0.3 seconds cuts the final position.
    auto v = showImgView;
    UIView::animateWithDuration(0.3, [v, target] { v->setFrame(target); });
    latestFrame = target;
}

void RZImageCropperViewController::pinchView(UIPinchGestureRecognizer& g)
{
    const auto state = g.state();
    if (state == UIGestureRecognizerStateBegan || state == UIGestureRecognizerStateChanged) {
        // The scale is reset to 1 after each step, so s is the change since the last event: two
        // steps of 1.1 give 1.21. Left cumulative, earlier zoom would be applied again.
        const double s = g.scale();
        const CGRect f = showImgView->frame();
        const CGPoint c = centreOf(f);
        const double w = f.size.width * s, h = f.size.height * s;
        showImgView->setFrame(CGRectMake(c.x - w / 2, c.y - h / 2, w, h));
        g.setScale(1);
    } else if (state == UIGestureRecognizerStateEnded) {
        // Size first: resizing about the centre can open a gap at an edge, which the border rule
        // then closes.
        settle(handleBorderOverflow(handleScaleOverflow(showImgView->frame())));
    }
}

void RZImageCropperViewController::panView(UIPanGestureRecognizer& g)
{
    const auto state = g.state();
    if (state == UIGestureRecognizerStateBegan || state == UIGestureRecognizerStateChanged) {
        const CGPoint a = panFactors(showImgView->frame(), cropFrame);
        const CGPoint t = g.translationInView(view());
        const CGPoint c = showImgView->center();
        showImgView->setCenter(CGPointMake(c.x + t.x * a.x, c.y + t.y * a.y));
        // Zeroed because this movement is already in the centre; the next translation then holds
        // only what is new.
        g.setTranslation(CGPointZero, view());
    } else if (state == UIGestureRecognizerStateEnded) {
        settle(handleBorderOverflow(showImgView->frame()));
    }
}

// --- Outcome ------------------------------------------------------------------------------------------

std::shared_ptr<UIImage> RZImageCropperViewController::getSubImage()
{
    if (!originalImage || !(cropFrame.size.width > 0) || !(cropFrame.size.height > 0))
        return nullptr;
    // Uses the settled frame, not the view's live one, so a gesture still in progress does not
    // count.
    const CGRect r = cutRect(latestFrame, originalImageSize, cropFrame);
    if (CGRectIsNull(r))
        return nullptr;
    auto bitmap = originalImage->CGImage();
    // CGImageCreateWithImageInRect clips the rectangle to the bitmap and returns null if they do
    // not meet, so the result can be smaller than asked.
    auto cut = bitmap ? CGImageCreateWithImageInRect(bitmap, r) : nullptr;
    Log::debug("crop", Json { { "rect", { r.origin.x, r.origin.y, r.size.width, r.size.height } },
                                { "picture", { originalImageSize.width, originalImageSize.height } } });
    if (!cut)
        return nullptr;
    return UIImage::imageWithCGImage(cut, 1, UIImageOrientationUp);
}

void RZImageCropperViewController::canceel(const std::shared_ptr<UIButton>&)
{
    auto d = delegate.lock();
    if (!d)
        return;
    showImgView->setHidden(true);
    d->imageCropperDidCancel(*this);
}

void RZImageCropperViewController::confirrm(const std::shared_ptr<UIButton>&)
{
    auto d = delegate.lock();
    if (!d)
        return;
    // getSubImage may return nullptr, so the delegate has to accept a confirm without a picture.
    d->imageCropper(*this, getSubImage());
}
