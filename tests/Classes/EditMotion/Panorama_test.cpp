// The motion panorama: the shown width and offsets, the gyroscope samples through the host moving and
// clamping the strip, the 0.1 rad/s floor, no gyroscope, leaving the page, a failed download, and the
// picture's columns on screen.
#include "MotionTestSupport.h"

#include <CoreMotion/CMMotionManager.h>
#include <Edit/View/EditCellViews/RZEditGravityView.h>
#include <Foundation/Device.h>
#include <Foundation/NSData.h>
#include <Foundation/Sandbox.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIScrollView.h>

#include <cmath>

using namespace motion_test;

namespace {

// Each column of the panorama tells its own x: red rises from 0 to 255 across the picture, blue falls.
std::shared_ptr<UIImage> columnsPicture(size_t w, size_t h)
{
    // Integer arithmetic steps red through 256 levels, so in a 2000-pixel picture about 8
    // neighbouring columns share one level: x = 1000 gives 1000 * 255 / 1999 = 127. The division
    // needs w of at least 2. Rows are all alike, so a reading may be taken at any height.
    return makeImage(w, h, [w](size_t x, size_t) {
        const uint32_t r = uint32_t(x * 255 / (w - 1));
        return argb(255, r, 40, 255 - r);
    });
}

// Holds the canvas as a member so that a test can take it off the window, put it back or drop it
// while the element under it is being watched.
class PanoramaTest : public MotionTest {
protected:
    // A page with one panorama at the layout's (0, 0, 320, 504) whose picture is at `uri`.
    std::shared_ptr<RZPublishPageModel> panoramaPage(const std::string& uri)
    {
        return pageFrom({ { "ID", 1 }, { "LayoutID", 999 },
            { "Medias", Json::array({ { { "Category", 100 }, { "Type", 1 }, { "Guid", "pano-1" }, { "Uri", uri }, { "X", 0 }, { "Y", 0 }, { "W", 320 }, { "H", 504 } } }) } });
    }
    std::shared_ptr<RZEditGravityView> panoramaOf(const std::shared_ptr<RZEditMainView>& canvas)
    {
        // Null for a page without elements as well as for a first element of another class, which
        // is why callers assert the result before using it.
        return canvas->editViews.empty() ? nullptr : std::dynamic_pointer_cast<RZEditGravityView>(canvas->editViews[0]);
    }
    std::shared_ptr<RZEditGravityView> shownPanorama(const std::shared_ptr<UIImage>& picture)
    {
        // The picture has to be served before the page is built, because the page carries its
        // address.
        const std::string uri = serve("pano.png", picture);
        // Kept in the member first: the canvas owns the element that the lines below look up.
        canvas = show(panoramaPage(uri));
        auto pano = panoramaOf(canvas);
        if (pano)
            waitFor([&] { return pano->shownWidth() > 0; });
        // The wait's result is dropped, so a picture that never arrives still returns the element,
        // with a shown width of 0, after the 10 seconds. The caller's own expectations then report
        // it.
        return pano;
    }
    // 0 is the centred strip; a negative offset brings in columns from the left of the picture, a
    // positive one from the right.
    double offset(const std::shared_ptr<RZEditGravityView>& pano) { return pano->scrollView->contentOffset().x; }
    std::shared_ptr<RZEditMainView> canvas;
};

TEST_F(PanoramaTest, ShownWidthOffsetsAndGainByPictureAndElement)
{
    // The shown width is the picture scaled to the element's height, the limits are half of what
    // sticks out, and the rate is half the picture's pixel width per point of element. First row:
    // 2000 / 1000 * 504 = 1008, (1008 - 320) / 2 = 344, 2000 / 320 * 0.5 = 3.125. The rate is
    // still worked out for the narrow picture, where both limits are 0.
    struct Case {
        double W, H;
        size_t w, h;
        double shown;
        int64_t minimum, maximum;
        double rate;
    } cases[] = {
        { 320, 504, 2000, 1000, 1008, -344, 344, 3.125 },
        { 320, 504, 1001, 504, 1001, -340, 340, 1001 / 320.0 * 0.5 }, // -340.5 cut toward zero
        { 320, 504, 300, 1000, 151.2, 0, 0, 300 / 320.0 * 0.5 },       // not wider: centred, nothing to pan
        { 200, 100, 400, 100, 400, -100, 100, 1.0 },
    };
    for (const auto& c : cases) {
        auto pano = RZEditGravityView::initWithFrame(CGRectMake(0, 0, c.W, c.H));
        // Handing the image over directly needs neither a canvas nor a download, so the numbers
        // can be read straight away.
        pano->initImage(makeImage(c.w, c.h, [](size_t, size_t) { return argb(255, 9, 9, 9); }));
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_NEAR(pano->shownWidth(), c.shown, 1e-9);
        EXPECT_EQ(pano->minimumXOffset, c.minimum);
        EXPECT_EQ(pano->maximumXOffset, c.maximum);
        EXPECT_DOUBLE_EQ(pano->motionRate, c.rate);
        EXPECT_NEAR(pano->scrollView->contentSize().width, c.shown, 1e-9);
        // Centred: the picture's middle is the element's.
        const CGRect f = pano->imageView->frame();
        // A wide picture therefore starts left of the element: (320 - 1008) / 2 = -344 in the
        // first row, which is also the minimum offset, where the picture's left edge meets the
        // element's.
        EXPECT_NEAR(f.origin.x + f.size.width / 2, c.W / 2, 1e-9);
        EXPECT_DOUBLE_EQ(pano->scrollView->contentOffset().x, 0);
    }
}

TEST_F(PanoramaTest, LayoutKeepsTheShownWidthAndAnEmptyPictureStartsNothing)
{
    auto pano = RZEditGravityView::initWithFrame(CGRectMake(0, 0, 320, 504));
    pano->initImage(columnsPicture(2000, 1000));
    // A layout pass must not shrink the picture to the element's own 320 points, or there would be
    // nothing left to pan.
    pano->setNeedsLayout();
    pano->layoutIfNeeded();
    EXPECT_NEAR(pano->imageView->frame().size.width, 1008, 1e-9);
    EXPECT_NEAR(pano->imageView->frame().origin.x, -344, 1e-9);
    EXPECT_EQ(pano->scrollView->frame(), pano->bounds());
    // Taller: the picture follows the new height, still centred.
    pano->setFrame(CGRectMake(0, 0, 320, 252));
    // At half the height the width is 2000 / 1000 * 252 = 504 and the left edge (320 - 504) / 2 =
    // -92.
    pano->layoutIfNeeded();
    EXPECT_NEAR(pano->imageView->frame().size.width, 504, 1e-9);
    EXPECT_NEAR(pano->imageView->frame().origin.x, -92, 1e-9);

    auto empty = RZEditGravityView::initWithFrame(CGRectMake(0, 0, 320, 504));
    empty->initImage(nullptr);
    // Zero bytes of image data are handled like the null above: no width, and no motion manager is
    // created.
    empty->initImage(UIImage::imageWithData(""));
    EXPECT_EQ(empty->shownWidth(), 0);
    EXPECT_EQ(empty->motionManager, nullptr);
}

TEST_F(PanoramaTest, RotationSamplesMoveAndClampTheStrip)
{
    auto pano = shownPanorama(columnsPicture(2000, 1000));
    ASSERT_TRUE(pano);
    // Read from the element and not taken as the page's 320, since the canvas decides the size it
    // shows the element at.
    const double W = pano->bounds().size.width;
    const double rate = 2000 / W * 0.5;
    EXPECT_DOUBLE_EQ(pano->motionRate, rate);
    ASSERT_TRUE(pano->motionManager && pano->motionManager->isGyroActive());
    EXPECT_DOUBLE_EQ(pano->motionManager->gyroUpdateInterval(), 0);

    // 10 samples at 1 rad/s: each moves the strip by -rate.
    host->rotateDevice(1.0, 0.1 + 1e-9);
    // The extra 1e-9 s on the rotation keeps rounding from losing the tenth sample, which falls
    // exactly on 0.1 s.
    EXPECT_NEAR(offset(pano), -10 * rate, 1e-6);
    // The other way, past the right edge: clamped at the maximum.
    host->rotateDevice(-4.0, 1.0);
    // One second is 100 samples, enough to use up the strip's travel from wherever the step before
    // left it.
    EXPECT_DOUBLE_EQ(offset(pano), double(pano->maximumXOffset));
    // Far to the left: clamped at the minimum.
    host->rotateDevice(6.0, 1.0);
    EXPECT_DOUBLE_EQ(offset(pano), double(pano->minimumXOffset));
    // Both limits are the same half surplus cut toward zero, so they mirror each other exactly.
    EXPECT_EQ(pano->maximumXOffset, -pano->minimumXOffset);
}

TEST_F(PanoramaTest, RatesBelowOneTenthMoveNothing)
{
    auto pano = shownPanorama(columnsPicture(2000, 1000));
    ASSERT_TRUE(pano);
    struct Case {
        double rate;
        // The double 0.1 is slightly smaller than the float 0.1 (about 0.1000000015), so it stays
        // under the floor while 0.1001 passes it.
        bool moves;
    } cases[] = { { 0.05, false }, { -0.099, false }, { 0.1, false } /* just below the single-precision 0.1 */, { 0.1001, true }, { -0.2, true } };
    for (const auto& c : cases) {
        // Compared with the offset just before, not with 0, because a case that moves leaves the
        // strip displaced for the next one.
        const double before = offset(pano);
        host->rotateDevice(c.rate, 0.2);
        EXPECT_EQ(offset(pano) != before, c.moves) << c.rate;
    }
}

TEST_F(PanoramaTest, WithoutAGyroscopeThePictureStaysCentred)
{
    // Has to happen before the page is shown, as the updates start once the picture has been laid
    // out.
    Device::update([](DeviceFacts& d) { d.hasGyroscope = false; });
    auto pano = shownPanorama(columnsPicture(2000, 1000));
    ASSERT_TRUE(pano);
    EXPECT_NEAR(pano->shownWidth(), 2000 / 1000.0 * pano->bounds().size.height, 1e-9);
    // The manager exists even without a gyroscope; it just never becomes active. The layout above
    // does not depend on it.
    EXPECT_FALSE(pano->motionManager->isGyroActive());
    host->rotateDevice(3.0, 1.0);
    EXPECT_DOUBLE_EQ(offset(pano), 0);
}

TEST_F(PanoramaTest, LeavingThePageStopsTheUpdatesAndReleasesTheElement)
{
    auto pano = shownPanorama(columnsPicture(2000, 1000));
    ASSERT_TRUE(pano);
    EXPECT_EQ(CMMotionSource::activeGyroUpdates(), 1u);
    // The canvas is removed, not the element, so the element has to notice that an ancestor left
    // the window.
    canvas->removeFromSuperview();
    EXPECT_EQ(CMMotionSource::activeGyroUpdates(), 0u);
    // Samples during the absence are not saved up: the strip is still at 0 afterwards.
    host->rotateDevice(2.0, 0.5);
    EXPECT_DOUBLE_EQ(offset(pano), 0);
    // Back on screen it moves again.
    window->addSubview(canvas);
    EXPECT_EQ(CMMotionSource::activeGyroUpdates(), 1u);
    host->rotateDevice(2.0, 0.1 + 1e-9);
    EXPECT_LT(offset(pano), 0);

    // The updates hold the element weakly: once its page is gone, so are the element and its updates.
    std::weak_ptr<RZEditGravityView> weak = pano;
    // The test's own strong references go first, this one and then the canvas, or the weak pointer
    // could not expire whatever the updates hold.
    pano.reset();
    canvas->removeFromSuperview();
    canvas.reset();
    // Longer than the 0.5 s ease-out of the last sample, so that animation is over before the
    // element is checked.
    host->advance(0.6);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(CMMotionSource::activeGyroUpdates(), 0u);
}

TEST_F(PanoramaTest, AFailedDownloadStartsNoGyro)
{
    canvas = show(panoramaPage(server.baseURL() + "/img/missing-pano.png"));
    auto pano = panoramaOf(canvas);
    ASSERT_TRUE(pano);
    EXPECT_EQ(pano->media()->Uri, server.baseURL() + "/img/missing-pano.png");
    // The shown width stays 0 here and cannot signal the end, so the wait watches the loader's
    // count instead.
    waitFor([] { return ImageManager::pendingLoads() == 0; });
    host->advance(0.1);
    EXPECT_EQ(pano->shownWidth(), 0);
    EXPECT_EQ(CMMotionSource::activeGyroUpdates(), 0u);
    // Either no manager was made or it is idle; both are accepted.
    EXPECT_TRUE(!pano->motionManager || !pano->motionManager->isGyroActive());
    EXPECT_EQ(pano->imageView->image(), nullptr);
}

TEST_F(PanoramaTest, ALocalPictureIsReadOnlyInsideTheHome)
{
    const auto inside = (homeDir / "Library" / "Caches" / "pano.png").string();
    ASSERT_TRUE(NSData::writeToFile(CGImageEncodePNG(columnsPicture(400, 200)->CGImage()), inside));
    const auto outside = (tempDir / "pano-outside.png").string();
    // Asserted so that the missing picture below is down to where the file lies and not to a
    // failed write.
    ASSERT_TRUE(NSData::writeToFile(CGImageEncodePNG(columnsPicture(400, 200)->CGImage()), outside));

    auto a = RZEditGravityView::initWithFrame(CGRectMake(0, 0, 100, 100));
    a->setContount(inside);
    // Read without any wait: a file is laid out within the call. 400 x 200 pixels at 100 points
    // high is 200 wide.
    EXPECT_NEAR(a->shownWidth(), 200, 1e-9);
    EXPECT_FALSE(a->media()->Uri) << "a file is not an address";
    auto b = RZEditGravityView::initWithFrame(CGRectMake(0, 0, 100, 100));
    b->setContount(outside);
    EXPECT_EQ(b->shownWidth(), 0);
    // The refused path is still remembered as the element's content, even though no picture came
    // of it.
    EXPECT_EQ(b->contount, outside);
}

TEST_F(PanoramaTest, TheScreenShowsThePictureColumnsTheSamplesMovedTo)
{
    auto pano = shownPanorama(columnsPicture(2000, 1000));
    ASSERT_TRUE(pano);
    const double W = pano->bounds().size.width, shown = pano->shownWidth();
    // The picture column shown at element point px for strip offset o.
    auto expectedRed = [&](double px, double o) {
        // Undoes the layout: the picture's left edge lies at (W - shown) / 2 - o, and 2000 / shown
        // turns points into columns. With W = 320, shown = 1008, o = 0 and px = 160 that is (160 +
        // 344) * 2000 / 1008 = 1000, a red of 128.
        const double inPicture = (px + o - (W - shown) / 2) * 2000 / shown;
        return int(std::lround(inPicture * 255 / 1999));
    };
    auto redAt = [&](const CGImageRef& shot, double px) {
        // A null target converts to window coordinates, and the host renders 2 pixels per point.
        // The height of 100 is arbitrary.
        const CGPoint p = pano->convertPointToView(CGPointMake(px, 100), nullptr);
        return int(redOf(shot->pixelAt(size_t(p.x * 2), size_t(p.y * 2))));
    };
    auto shot = host->renderScreen();
    // Both edges are read besides the middle, so a wrong scale shows up as well as a wrong shift.
    for (double px : { 2.0, W / 2, W - 2 })
        EXPECT_NEAR(redAt(shot, px), expectedRed(px, 0), 3) << "centred, at " << px;

    host->rotateDevice(1.0, 0.3 + 1e-9);
    // The offset already reports its final value while the animation is still drawing the way
    // there.
    const double o = offset(pano);
    EXPECT_NEAR(o, -30 * pano->motionRate, 1e-6);
    // Halfway through the last 0.5 s ease-out the strip is on its way; once it ends it shows o.
    host->advance(0.6);
    shot = host->renderScreen();
    keep(shot, "panorama-turned.png");
    for (double px : { 2.0, W / 2, W - 2 })
        EXPECT_NEAR(redAt(shot, px), expectedRed(px, o), 3) << "turned, at " << px;
    // Guards against a strip that never moved. For an element of 320 x 504 the 30 samples are
    // 93.75 points, about 186 columns or 24 levels of red.
    EXPECT_LT(redAt(shot, W / 2), expectedRed(W / 2, 0) - 10) << "the view swung to the left";
}

TEST_F(PanoramaTest, ASecondAddressLaysTheNewPictureOutWhileTheUpdatesGoOn)
{
    auto pano = shownPanorama(columnsPicture(2000, 1000));
    ASSERT_TRUE(pano);
    // Kept to compare identity later: the second picture must reuse this manager and not start
    // another.
    auto manager = pano->motionManager;
    const double H = pano->bounds().size.height, W = pano->bounds().size.width;
    const std::string second = serve("pano-2.png", columnsPicture(900, 300));
    pano->setContount(second);
    // The first picture is already 2 * H wide, so waiting for any width would end at once; 900 x
    // 300 gives 3 * H.
    waitFor([&] { return std::fabs(pano->shownWidth() - 3 * H) < 1e-6; });
    EXPECT_NEAR(pano->shownWidth(), 3 * H, 1e-6);
    EXPECT_EQ(pano->maximumXOffset, int64_t(std::trunc((3 * H - W) / 2)));
    EXPECT_DOUBLE_EQ(pano->motionRate, 900 / W * 0.5);
    EXPECT_EQ(pano->media()->Uri, second);
    EXPECT_EQ(pano->motionManager, manager);
    EXPECT_EQ(CMMotionSource::activeGyroUpdates(), 1u);
    host->rotateDevice(-1.0, 0.1 + 1e-9);
    // The strip had not been moved before, so it starts from 0, and the step already uses the new
    // picture's rate.
    EXPECT_NEAR(offset(pano), 10 * pano->motionRate, 1e-6);
}

TEST_F(PanoramaTest, ATapGoesToTheCanvasAndTheEditor)
{
    auto pano = shownPanorama(columnsPicture(2000, 1000));
    ASSERT_TRUE(pano);
    // The panorama's scroll view covers the element and must not swallow the tap.
    host->tap(pano);
    EXPECT_EQ(editor->count("tap"), 1u);
    EXPECT_EQ(editor->lastCanvas, canvas);
}

} // namespace
