// The crop screen: the downscale, fit, limit and edge rules as values; the screen on the headless
// host with real pinches and pans, its cut checked against the source's pixels, its dimming and
// tint strips checked on the rendered screen; thumbnail mode through the tap-to-pick picture view
// at 159 x 159, its cut uploaded to the stand-in.
#include "../EditPicture/PictureTestSupport.h"

#include <Edit/Controller/RZImageCropperViewController.h>
#include <Edit/View/OtherViews/RZImageCropRealView.h>
#include <HUD/HUDView.h>
#include <Main/View/RZImageView.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImagePickerController.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UINavigationController.h>

using namespace picture_test;

namespace {

void expectRect(CGRect r, double x, double y, double w, double h, const std::string& what)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(r.origin.x, x, 0.01);
    EXPECT_NEAR(r.origin.y, y, 0.01);
    EXPECT_NEAR(r.size.width, w, 0.01);
    EXPECT_NEAR(r.size.height, h, 0.01);
}

using Cropper = RZImageCropperViewController;

TEST(CropRules, PicturesOverTheLimitAreScaledToFitInside640By1136)
{
    struct Case {
        CGSize in;
        double w, h;
    } cases[] = {
        { CGSizeMake(640, 1136), 640, 1136 },        // exactly 727,040 pixels: unchanged
        { CGSizeMake(3264, 2448), 640, 480 },
        { CGSizeMake(2448, 3264), 640, 853.3333 },
        { CGSizeMake(1000, 2000), 568, 1136 },
        { CGSizeMake(800, 600), 800, 600 },          // 480,000 pixels: unchanged, though wider than 640
        { CGSizeMake(6000, 1200), 640, 128 },
    };
    for (const auto& c : cases) {
        const CGSize out = Cropper::downscaledSize(c.in);
        EXPECT_NEAR(out.width, c.w, 0.001) << c.in.width << " x " << c.in.height;
        EXPECT_NEAR(out.height, c.h, 0.001) << c.in.width << " x " << c.in.height;
    }
}

TEST(CropRules, TheFitTakesTheHeightOnlyForPicturesAtLeastAsWideAsThePage)
{
    // 640 x 480 in 200 x 150: by width, exactly the rectangle.
    expectRect(Cropper::fitFrame(CGSizeMake(640, 480), CGRectMake(10, 20, 200, 150)), 10, 20, 200, 150, "same shape");
    // 480 x 640 (0.75, at least 40/63) in 100 x 300: by height, 225 x 300, covering the rectangle.
    expectRect(Cropper::fitFrame(CGSizeMake(480, 640), CGRectMake(0, 0, 100, 300)), -62.5, 0, 225, 300, "by height");
    // 576 x 1024 (0.5625, narrower than the page) in 100 x 300: by width, shorter than the rectangle.
    expectRect(Cropper::fitFrame(CGSizeMake(576, 1024), CGRectMake(0, 0, 100, 300)), 0, 61.1111, 100, 177.7778, "narrow picture");
    // A picture wider than the rectangle by ratio fits by height; narrower by ratio, by width.
    expectRect(Cropper::fitFrame(CGSizeMake(400, 100), CGRectMake(0, 0, 100, 100)), -150, 0, 400, 100, "panorama");
    expectRect(Cropper::fitFrame(CGSizeMake(100, 100), CGRectMake(0, 0, 200, 100)), 0, -50, 200, 200, "square in a wide rectangle");
    // The guide is the central 416/504 of the rectangle's height.
    expectRect(Cropper::guideFrame(CGRectMake(20, 100, 300, 504)), 20, 144, 300, 416, "guide");
}

TEST(CropRules, TheSizeSettlesBetweenTheFitAndThreeTimesItAboutItsCentre)
{
    const CGSize fit = CGSizeMake(200, 150), largest = CGSizeMake(600, 450);
    // 4 times the fit, centred at (100, 75).
    expectRect(Cropper::scaleLimit(CGRectMake(-300, -225, 800, 600), fit, largest), -200, -150, 600, 450, "too large");
    expectRect(Cropper::scaleLimit(CGRectMake(50, 37.5, 100, 75), fit, largest), 0, 0, 200, 150, "too small");
    expectRect(Cropper::scaleLimit(CGRectMake(0, 0, 300, 225), fit, largest), 0, 0, 300, 225, "inside the range");
}

TEST(CropRules, TheEdgeRuleClosesEveryGapAndCentresAShortWidePicture)
{
    const CGRect crop = CGRectMake(50, 100, 200, 150);
    struct Case {
        CGRect in;
        double x, y;
        const char* what;
    } cases[] = {
        { CGRectMake(80, 100, 300, 225), 50, 100, "a gap on the left" },
        { CGRectMake(-100, 100, 300, 225), -50, 100, "a gap on the right" },
        { CGRectMake(50, 130, 300, 225), 50, 100, "a gap above" },
        { CGRectMake(50, -100, 300, 225), 50, 25, "a gap below" },
        { CGRectMake(20, 90, 300, 225), 20, 90, "covering: unchanged" },
    };
    for (const auto& c : cases) {
        const CGRect out = Cropper::borderRule(c.in, crop, c.in);
        EXPECT_DOUBLE_EQ(out.origin.x, c.x) << c.what;
        EXPECT_DOUBLE_EQ(out.origin.y, c.y) << c.what;
    }
    // A tall picture shorter than the rectangle ends against its bottom edge; a wide one is centred.
    const CGRect tall = CGRectMake(50, 120, 200, 100);
    EXPECT_DOUBLE_EQ(Cropper::borderRule(tall, crop, CGRectMake(0, 0, 50, 100)).origin.y, 150);
    EXPECT_DOUBLE_EQ(Cropper::borderRule(tall, crop, tall).origin.y, 125);
}

TEST(CropRules, APanFollowsLessTheFurtherThePictureIsFromTheCropCentre)
{
    const CGRect crop = CGRectMake(100, 100, 200, 200); // centre (200, 200)
    CGPoint a = Cropper::panFactors(CGRectMake(100, 100, 200, 200), crop);
    EXPECT_DOUBLE_EQ(a.x, 1);
    EXPECT_DOUBLE_EQ(a.y, 1);
    // Twice the rectangle's size, its centre 100 to the right: 1 - 100 / (2 x 200).
    a = Cropper::panFactors(CGRectMake(100, 0, 400, 400), crop);
    EXPECT_DOUBLE_EQ(a.x, 0.75);
    EXPECT_DOUBLE_EQ(a.y, 1);
    // The distance counts against the crop centre's own coordinate: 100 away of 200 follows half,
    // 200 away no longer follows, and beyond it the picture moves against the finger.
    EXPECT_DOUBLE_EQ(Cropper::panFactors(CGRectMake(200, 100, 200, 200), crop).x, 0.5);
    EXPECT_DOUBLE_EQ(Cropper::panFactors(CGRectMake(300, 100, 200, 200), crop).x, 0);
    EXPECT_DOUBLE_EQ(Cropper::panFactors(CGRectMake(500, 100, 200, 200), crop).x, -1);
    // A rectangle whose centre is at the screen's corner cannot damp: the picture stands still.
    EXPECT_DOUBLE_EQ(Cropper::panFactors(CGRectMake(0, 0, 10, 10), CGRectMake(0, 0, 0, 0)).x, 0);
}

TEST(CropRules, TheCutIsTheRectangleInPicturePoints)
{
    // 640 x 480 shown at 600 x 450 from (-200, -150): s = 0.9375.
    expectRect(Cropper::cutRect(CGRectMake(-200, -150, 600, 450), CGSizeMake(640, 480), CGRectMake(0, 0, 200, 150)), 213.3333, 160, 213.3333,
        160, "zoomed");
    expectRect(Cropper::cutRect(CGRectMake(10, 20, 200, 150), CGSizeMake(640, 480), CGRectMake(10, 20, 200, 150)), 0, 0, 640, 480, "the fit");
    EXPECT_TRUE(CGRectIsNull(Cropper::cutRect(CGRectMake(0, 0, 0, 0), CGSizeMake(640, 480), CGRectMake(0, 0, 10, 10))));
}

// A drawn picture of any size (the fills are cheap, so a 3264 x 2448 photo is quick to make).
std::shared_ptr<UIImage> drawnPicture(double w, double h, bool quadrantsOf = true)
{
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(w, h), true, 1);
    auto fill = [](double r, double g, double b, CGRect rect) {
        UIColor::colorWithRed(r / 255, g / 255, b / 255, 1)->setFill();
        UIRectFill(rect);
    };
    if (quadrantsOf) {
        fill(220, 0, 0, CGRectMake(0, 0, w / 2, h / 2));
        fill(0, 200, 0, CGRectMake(w / 2, 0, w / 2, h / 2));
        fill(0, 0, 220, CGRectMake(0, h / 2, w / 2, h / 2));
        fill(230, 220, 0, CGRectMake(w / 2, h / 2, w / 2, h / 2));
    } else {
        fill(128, 128, 128, CGRectMake(0, 0, w, h));
    }
    auto out = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return out;
}

struct RecordingCropDelegate : NSObject, RZImageCropperDelegate {
    int finished = 0, cancelled = 0;
    std::shared_ptr<UIImage> picture;
    void imageCropper(UIViewController&, const std::shared_ptr<UIImage>& didFinished) override
    {
        ++finished;
        picture = didFinished;
    }
    void imageCropperDidCancel(UIViewController&) override { ++cancelled; }
};

class CropScreenTest : public WindowedPictureTest {
protected:
    // The screen at the root of a navigation stack in the window, as a picker's stack holds it.
    std::shared_ptr<Cropper> show(const std::shared_ptr<UIImage>& picture, CGRect crop, bool thumb = false)
    {
        auto c = Cropper::imageCropper();
        c->setIsThumbImage(thumb);
        delegate = std::make_shared<RecordingCropDelegate>();
        c->setDelegate(delegate);
        c->setOriginalImage(picture);
        c->setCropFrame(crop);
        nav = UINavigationController::initWithRootViewController(c);
        window->setRootViewController(nav);
        host->advance(0.5);
        return c;
    }
    std::shared_ptr<UIButton> button(const std::shared_ptr<Cropper>& c, const std::string& title)
    {
        for (const auto& v : c->botomView.lock()->subviews())
            if (auto b = std::dynamic_pointer_cast<UIButton>(v); b && b->titleForState(UIControlStateNormal) == title)
                return b;
        return nullptr;
    }
    std::vector<std::string> huds() const
    {
        std::vector<std::string> out;
        for (const auto& w : UIWindow::visibleWindows())
            for (const auto& hud : HUDView::allHUDsForView(w))
                if (hud->isShowing())
                    out.push_back(hud->labelText().value_or(""));
        return out;
    }
    std::shared_ptr<RecordingCropDelegate> delegate;
    std::shared_ptr<UINavigationController> nav;
};

TEST_F(CropScreenTest, ALargePhotoIsRedrawnOffTheMainThreadUnderTheHUD)
{
    auto c = show(drawnPicture(3264, 2448), CGRectMake(27.5, 258.5, 320, 150));
    // The size is set at once; the redraw arrives later.
    EXPECT_DOUBLE_EQ(c->originalImageSize.width, 640);
    EXPECT_DOUBLE_EQ(c->originalImageSize.height, 480);
    EXPECT_TRUE(c->isRedrawing() || c->originalImage);
    if (c->isRedrawing()) {
        EXPECT_FALSE(c->originalImage) << "a new screen keeps no picture until the redraw is in";
        EXPECT_EQ(huds(), std::vector<std::string> { "处理中..." });
    }
    ASSERT_TRUE(waitFor([&] { return !c->isRedrawing(); }));
    host->advance(1);
    ASSERT_TRUE(c->originalImage);
    EXPECT_EQ(c->originalImage->CGImage()->width(), 640u);
    EXPECT_EQ(c->originalImage->CGImage()->height(), 480u);
    EXPECT_EQ(c->showImgView->image(), c->originalImage);
    EXPECT_TRUE(huds().empty());
    // The screen's fixed parts.
    EXPECT_DOUBLE_EQ(c->limitRatio, 3.0);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_TRUE(c->prefersStatusBarHidden());
    expectRect(c->oldFrame, 27.5, 213.5, 320, 240, "fit by width");
    expectRect(c->largeFrame, 0, 0, 960, 720, "three times the fit");
}

TEST_F(CropScreenTest, APinchSettlesAtThreeTimesAndAPanThatLeavesAGapIsPulledBack)
{
    const CGRect crop = CGRectMake(87.5, 258.5, 200, 150);
    auto c = show(drawnPicture(640, 480), crop);
    expectRect(c->showImgView->frame(), 87.5, 258.5, 200, 150, "the fit");
    // Four times the fit, about the rectangle's centre: settles at three times.
    host->pinch(CGPointMake(187.5, 333.5), 40, 160);
    host->advance(0.5);
    expectRect(c->latestFrame, 187.5 - 300, 333.5 - 225, 600, 450, "three times about the centre");
    expectRect(c->showImgView->frame(), 187.5 - 300, 333.5 - 225, 600, 450, "the picture is there");
    // A pinch that ends below the fit settles at the fit.
    host->pinch(CGPointMake(187.5, 333.5), 160, 20);
    host->advance(0.5);
    expectRect(c->latestFrame, 87.5, 258.5, 200, 150, "back to the fit");
    // Zoomed twice, a pan far to the right leaves a gap on the left: pulled back to the edge.
    host->pinch(CGPointMake(187.5, 333.5), 50, 100);
    host->advance(0.5);
    host->pan(CGPointMake(100, 500), CGPointMake(360, 520), 0.3, 10);
    host->advance(0.5);
    EXPECT_DOUBLE_EQ(c->latestFrame.origin.x, crop.origin.x) << "the picture's left edge meets the rectangle's";
    EXPECT_NEAR(c->latestFrame.size.width, 400, 0.01);
    EXPECT_LE(c->latestFrame.origin.y, crop.origin.y);
    EXPECT_GE(CGRectGetMaxY(c->latestFrame), CGRectGetMaxY(crop));

    // "确定": the cut's pixels are the source region under the rectangle.
    ASSERT_TRUE(host->tap(button(c, "确定")));
    ASSERT_EQ(delegate->finished, 1);
    ASSERT_TRUE(delegate->picture);
    const CGRect r = Cropper::cutRect(c->latestFrame, c->originalImageSize, crop);
    auto cut = delegate->picture->CGImage();
    EXPECT_EQ(cut->width(), size_t(std::ceil(r.origin.x + r.size.width) - std::floor(r.origin.x)));
    EXPECT_EQ(cut->height(), size_t(std::ceil(r.origin.y + r.size.height) - std::floor(r.origin.y)));
    auto source = c->originalImage->CGImage();
    const size_t ox = size_t(std::floor(r.origin.x)), oy = size_t(std::floor(r.origin.y));
    for (size_t y = 0; y < cut->height(); y += 7)
        for (size_t x = 0; x < cut->width(); x += 7)
            ASSERT_EQ(cut->pixelAt(x, y), source->pixelAt(ox + x, oy + y)) << x << ", " << y;
    EXPECT_EQ(delegate->picture->imageOrientation(), UIImageOrientationUp);
    EXPECT_EQ(nav->topViewController(), c) << "the screen never closes itself";

    ASSERT_TRUE(host->tap(button(c, "取消")));
    EXPECT_EQ(delegate->cancelled, 1);
    EXPECT_TRUE(c->showImgView->isHidden());
}

TEST_F(CropScreenTest, WithoutAGestureTheCutIsTheWholeFittedPicture)
{
    auto c = show(drawnPicture(640, 480), CGRectMake(87.5, 258.5, 200, 150));
    ASSERT_TRUE(host->tap(button(c, "确定")));
    ASSERT_TRUE(delegate->picture);
    EXPECT_EQ(delegate->picture->CGImage()->width(), 640u);
    EXPECT_EQ(delegate->picture->CGImage()->height(), 480u);
    // A narrow picture shorter than the rectangle lies against its bottom after a gesture, and the
    // cut holds only what the picture covers.
    auto n = show(drawnPicture(576, 1024), CGRectMake(137.5, 183.5, 100, 300));
    expectRect(n->oldFrame, 137.5, 244.6111, 100, 177.7778, "by width");
    host->pan(CGPointMake(100, 100), CGPointMake(100, 110), 0.2, 4);
    host->advance(0.5);
    EXPECT_NEAR(CGRectGetMaxY(n->latestFrame), 483.5, 0.01);
    ASSERT_TRUE(host->tap(button(n, "确定")));
    ASSERT_TRUE(delegate->picture);
    EXPECT_EQ(delegate->picture->CGImage()->width(), 576u);
    EXPECT_EQ(delegate->picture->CGImage()->height(), 1024u);
}

TEST_F(CropScreenTest, EmptyRectanglesCutsThatMissAndAMissingDelegateGiveNothing)
{
    auto c = show(drawnPicture(640, 480), CGRectMake(87.5, 258.5, 0, 0));
    EXPECT_FALSE(c->getSubImage());
    ASSERT_TRUE(host->tap(button(c, "确定")));
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_FALSE(delegate->picture) << "the delegate hears null";
    c->setCropFrame(CGRectMake(87.5, 258.5, 200, 150));
    c->latestFrame = CGRectMake(600, 900, 200, 150); // the picture far away from the rectangle
    EXPECT_FALSE(c->getSubImage());
    // No delegate: both buttons do nothing and the screen stays.
    c->delegate.reset();
    ASSERT_TRUE(host->tap(button(c, "取消")));
    EXPECT_FALSE(c->showImgView->isHidden());
    EXPECT_EQ(delegate->cancelled, 0);
}

TEST_F(CropScreenTest, NormalModeDimsOutsideAndTintsOnlyTheStripsAroundTheGuide)
{
    const CGRect crop = CGRectMake(37.5, 200, 300, 252); // guide: 208 high, from y 222
    auto c = show(drawnPicture(640, 480, false), crop);
    expectRect(c->realView->frame(), 37.5, 222, 300, 208, "guide");
    auto tips = UIImage::imageNamed("cropImagTips-568");
    ASSERT_TRUE(tips);
    expectRect(c->tipsImageView->frame(), (375 - tips->size().width) / 2, 222 - tips->size().height - 15, tips->size().width, tips->size().height,
        "the tips 15 points above the guide");
    // The picture (grey 128) covers 300 x 225 centred on the rectangle: y 213.5 … 438.5.
    EXPECT_TRUE(near(screenPixel(CGPointMake(10, 330)), 0, 0, 0, 3)) << "dimmed black outside the picture";
    EXPECT_TRUE(near(screenPixel(CGPointMake(100, 330)), 128, 128, 128, 3)) << "inside the guide: untinted";
    const uint32_t strip = screenPixel(CGPointMake(180, 217));
    EXPECT_TRUE(near(strip, 187, 88, 99, 4)) << std::hex << strip << " the tint over the picture in the upper strip";
    const uint32_t lower = screenPixel(CGPointMake(180, 436));
    EXPECT_TRUE(near(lower, 187, 88, 99, 4)) << std::hex << lower;
    // A wide rectangle: the picture (200 x 150 by width) reaches above and below it, and 30 % of it
    // shows through the black at 0.7 there.
    c->setCropFrame(CGRectMake(87.5, 283.5, 200, 100));
    host->advance(0.1);
    EXPECT_TRUE(near(screenPixel(CGPointMake(187.5, 400)), 38, 38, 38, 3)) << "dimmed picture below the rectangle";
    // The relayout puts the tips half the upper strip above the guide.
    const CGRect g = c->realView->frame();
    expectRect(g, 87.5, 283.5 + 100 * (1 - 416.0 / 504) / 2, 200, 100 * 416.0 / 504, "the guide moved");
    EXPECT_NEAR(c->tipsImageView->frame().origin.y, g.origin.y - tips->size().height - (g.origin.y - 283.5) / 2, 1e-9);
    // The dashed outline of the guide: red dashes on its top edge, 4 on and 4 off.
    auto shot = host->renderScreen();
    int red = 0, plain = 0;
    for (double x = g.origin.x + 2; x < g.origin.x + 60; x += 1) {
        const uint32_t p = shot->pixelAt(size_t(x * 2), size_t((g.origin.y + 0.5) * 2));
        (redOf(p) > greenOf(p) + 60 ? red : plain)++;
    }
    EXPECT_GT(red, 15);
    EXPECT_GT(plain, 15);
}

TEST_F(CropScreenTest, ThumbnailModeShowsOnlyTheOutlineOverAClearRectangle)
{
    auto c = show(drawnPicture(640, 480, false), CGRectMake(108, 254, 159, 159), true);
    EXPECT_FALSE(c->realView);
    EXPECT_FALSE(c->tipsImageView);
    EXPECT_FALSE(c->ratioView->layer()->mask());
    EXPECT_TRUE(near(screenPixel(CGPointMake(187.5, 260)), 128, 128, 128, 3)) << "no tint at the top of the rectangle";
    EXPECT_TRUE(near(screenPixel(CGPointMake(187.5, 333.5)), 128, 128, 128, 3));
    EXPECT_TRUE(near(screenPixel(CGPointMake(95, 333.5)), 38, 38, 38, 3)) << "the picture dimmed beside the rectangle";
    EXPECT_TRUE(near(screenPixel(CGPointMake(187.5, 240)), 0, 0, 0, 3)) << "black above it";
}

TEST_F(CropScreenTest, BothCallingOrdersGiveTheSameLayout)
{
    const CGRect crop = CGRectMake(50, 150, 275, 300);
    auto picture = drawnPicture(480, 640);
    auto a = Cropper::imageCropper();
    a->setCropFrame(crop);
    a->setOriginalImage(picture);
    a->setCropFrame(crop);
    auto b = Cropper::imageCropper();
    b->setOriginalImage(picture);
    b->setCropFrame(crop);
    a->view();
    b->view();
    // 480 x 640 (0.75) in a 275 x 300 rectangle (0.917, wider than the picture): by width.
    for (auto* c : { a.get(), b.get() })
        expectRect(c->showImgView->frame(), 50, 150 + (300 - 366.6667) / 2, 275, 366.6667, "by width");
    EXPECT_TRUE(CGRectEqualToRect(a->showImgView->frame(), b->showImgView->frame()));
    EXPECT_TRUE(CGRectEqualToRect(a->realView->frame(), b->realView->frame()));
    EXPECT_TRUE(CGRectEqualToRect(a->ratioView->frame(), crop));
}

// The share page's way: a picture view whose owner keeps one thumbnail-mode crop screen and
// pushes it onto a picker's stack for every pick.
struct ThumbnailOwner : NSObject, RZEditBasicViewDelegate {
    std::shared_ptr<Cropper> cropper;
    std::shared_ptr<UINavigationController> picker;
    CGRect rect = CGRectZero;
    void precentImageCroperVcFromView(const std::shared_ptr<UIView>& view, CGRect andRect, const std::shared_ptr<UIImage>& andImage) override
    {
        rect = andRect;
        if (!cropper) {
            cropper = Cropper::imageCropper();
            cropper->setIsThumbImage(true);
        }
        cropper->setDelegate(std::dynamic_pointer_cast<RZImageCropperDelegate>(view));
        cropper->setOriginalImage(andImage);
        cropper->setCropFrame(andRect);
        picker->pushViewController(cropper, false);
    }
};

TEST_F(CropScreenTest, ThumbnailModeThroughThePictureViewCutsAndUploadsA159PointSquare)
{
    auto owner = std::make_shared<ThumbnailOwner>();
    auto root = UIViewController::create();
    owner->picker = UINavigationController::initWithRootViewController(root);
    window->setRootViewController(owner->picker);
    std::vector<int64_t> statuses;
    auto view = RZImageView::initWithBLock([&](int64_t s) { statuses.push_back(s); });
    view->delegate = owner;
    UIImagePickerInfo info;
    info.UIImagePickerControllerOriginalImage = drawnPicture(640, 480);
    auto systemPicker = UIImagePickerController::create();
    view->imagePickerController(*systemPicker, info);
    host->advance(0.5);
    expectRect(owner->rect, (375 - 159) / 2.0, (667 - 159) / 2.0, 159, 159, "a centred 159 point square");
    auto c = owner->cropper;
    ASSERT_EQ(owner->picker->topViewController(), c);
    EXPECT_TRUE(c->isThumbImage);
    // 640 x 480 in a square fits by height: 212 x 159.
    expectRect(c->oldFrame, 108 - (212 - 159) / 2.0, 254, 212, 159, "by height");
    ASSERT_TRUE(host->tap(button(c, "确定")));
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->size().width, 300);
    // The middle square of the quadrants: red top left, yellow bottom right.
    EXPECT_TRUE(near(pixel(view->image(), 20, 20), 220, 0, 0, 8));
    EXPECT_TRUE(near(pixel(view->image(), 280, 280), 230, 220, 0, 8));
    ASSERT_TRUE(waitFor([&] { return view->url.has_value() || (!statuses.empty() && statuses.back() == 3); }));
    ASSERT_TRUE(view->url);
    EXPECT_EQ(statuses, (std::vector<int64_t> { 0, 1 }));
    EXPECT_EQ(server.uploadedObject(*view->url), NSData::dataWithContentsOfFile(*view->countent));

    // The kept screen is used again with a new picture: fitted to it, still in thumbnail mode.
    owner->picker->popToRootViewControllerAnimated(false);
    info.UIImagePickerControllerOriginalImage = drawnPicture(300, 600);
    view->imagePickerController(*systemPicker, info);
    host->advance(0.5);
    EXPECT_EQ(owner->cropper, c);
    expectRect(c->oldFrame, 108, 254 + (159 - 318) / 2.0, 159, 318, "the new picture by width");
    EXPECT_FALSE(c->showImgView->isHidden());
}

} // namespace
