// The sticker frame around a styled text: handles on the border's corners, resize and rotate by
// the handle, pinch, pan, tap, long press, the delete alert and the highlight, driven by fingers on
// the headless host and checked on geometry and on the rendered picture. Set FOLIO_CANVAS_SHOTS to
// a folder to keep the pictures.
#include "support/FolioTest.h"

#include <CoreGraphics/CGImage.h>
#include <Edit/View/EditCellViews/MVStickerView.h>
#include <Foundation/NSData.h>
#include <Host/HeadlessHost.h>
#include <UIKit/UIAlertView.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>

#include "../UIKit/UIKitTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

using namespace uikit_test;

namespace {

// The three channels must each lie within the tolerance; alpha is not compared. The cast to int
// keeps a darker pixel's difference negative rather than letting it wrap before std::abs.
bool near(uint32_t p, int r, int g, int b, int tolerance = 6)
{
    return std::abs(int(redOf(p)) - r) <= tolerance && std::abs(int(greenOf(p)) - g) <= tolerance && std::abs(int(blueOf(p)) - b) <= tolerance;
}

// Tests read the counts through operator[], which yields 0 for a name that was never noted, so a
// check for no calls needs no lookup first.
struct Recorder : MVStickerViewDelegate {
    std::map<std::string, int> count;
    // Counts cannot tell which of two calls came first, so the sequence is kept beside them. The
    // two are cleared separately.
    std::vector<std::string> order;
    void note(const char* name)
    {
        ++count[name];
        order.push_back(name);
    }
    void stickerViewDidBeginEditing(MVStickerView&) override { note("begin"); }
    void stickerViewEditing(MVStickerView&) override { note("editing"); }
    void stickerViewDidEndEditing(MVStickerView&) override { note("end"); }
    void stickerViewDidCancelEditing(MVStickerView&) override { note("cancel"); }
    void stickerViewTap(MVStickerView&) override { note("tap"); }
    void stickerViewDelete(MVStickerView&) override { note("delete"); }
    void stickerViewLong(MVStickerView&) override { note("long"); }
};

class StickerFrameTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        // The scale of 2 fixes the pixel arithmetic of the tests: a point (x, y) is read at pixel
        // (2x, 2y). The host is given the same size and scale.
        UIScreen::configure(CGSizeMake(375, 667), 2);
        host = std::make_unique<HeadlessHost>(HostOptions { CGSizeMake(375, 667), 2, false });
        window = UIWindow::create(CGRectMake(0, 0, 375, 667));
        window->setBackgroundColor(UIColor::whiteColor());
        page = UIView::create(CGRectMake(0, 0, 375, 667));
        window->addSubview(page);
        // The numbers in the tests follow from this frame: its centre is (160, 230) and its bottom
        // right corner (220, 260).
        sticker = MVStickerView::initWithFrame(CGRectMake(100, 200, 120, 60));
        content = UIView::create(CGRectMake(0, 0, 120, 60));
        content->setBackgroundColor(UIColor::colorWithRed(40 / 255.0, 120 / 255.0, 200 / 255.0, 1));
        sticker->setMvContentView(content);
        recorder = std::make_shared<Recorder>();
        sticker->delegate = recorder;
        page->addSubview(sticker);
        window->makeKeyAndVisible();
        host->advance(0.05);
        // The handles become children of the page, not of the sticker, so they are laid out once
        // the sticker has its place there.
        sticker->resizeControlFrame();
        sticker->showEditingHandles();
    }
    void TearDown() override
    {
        // The views go before the host they were shown on, and the screen's settings are put back
        // so that the next test starts from the defaults.
        sticker.reset();
        page.reset();
        window.reset();
        host.reset();
        UIScreen::resetToDefault();
        FolioTest::TearDown();
    }
    void keep(CGImageRef picture, const std::string& name)
    {
        const char* dir = std::getenv("FOLIO_CANVAS_SHOTS");
        // An empty variable counts as unset, and the picture then goes into the test's own
        // temporary folder.
        const std::filesystem::path out = (dir && *dir ? std::filesystem::path(dir) : tempDir) / name;
        std::filesystem::create_directories(out.parent_path());
        // A failed ASSERT leaves this helper alone: the calling test is marked as failed but runs
        // on.
        ASSERT_TRUE(NSData::writeToFile(CGImageEncodePNG(picture), out.string()));
    }
    // Where a point of the frame's own space (relative to its centre) lies in the page, turned by `angle`.
    CGPoint turned(CGPoint offset, double angle) const
    {
        const CGPoint c = sticker->center();
        // With y pointing down, a positive angle turns clockwise on the screen. For example, (50,
        // 0) turned by 0.5 about (160, 230) lands near (203.9, 254.0).
        return CGPointMake(c.x + offset.x * std::cos(angle) - offset.y * std::sin(angle), c.y + offset.x * std::sin(angle) + offset.y * std::cos(angle));
    }
    // For a rotation a is the cosine and b the sine. A uniform positive scale cancels out in
    // atan2, so the result is the turn alone, between -pi and pi.
    static double angleOf(const std::shared_ptr<UIView>& v) { return std::atan2(v->transform().b, v->transform().a); }
    static bool finite(CGRect r) { return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) && std::isfinite(r.size.height); }

    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIView> page, content;
    std::shared_ptr<MVStickerView> sticker;
    std::shared_ptr<Recorder> recorder;
};

TEST_F(StickerFrameTest, TheHandlesSitOnTheBordersCornersInThePage)
{
    // The reference angle runs from the centre to the content's corner, half the size each way:
    // atan2(30, 60), about 0.4636. It is held as a float, hence the cast.
    EXPECT_FLOAT_EQ(sticker->deltaAngle, float(std::atan2(30.0, 60.0)));
    EXPECT_EQ(sticker->resizingControl()->superview(), page);
    EXPECT_EQ(sticker->deleteControl()->superview(), page);
    // The border is the content grown by 5 points; the handles are 50 x 50 on its corners.
    const CGRect border = sticker->borderView->frame();
    // This is in the sticker's own coordinates, where the content starts at 0; the width is 120 +
    // 2 x 5.
    EXPECT_EQ(border.origin.x, -5);
    EXPECT_EQ(border.size.width, 130);
    EXPECT_EQ(sticker->resizingControl()->frame().size.width, 50);
    // In page coordinates the corner is 100 + 120 + 5 and 200 + 60 + 5; the delete handle sits
    // opposite, at 100 - 5 and 200 - 5.
    EXPECT_EQ(sticker->resizingControl()->center().x, 225);
    EXPECT_EQ(sticker->resizingControl()->center().y, 265);
    EXPECT_EQ(sticker->deleteControl()->center().x, 95);
    EXPECT_EQ(sticker->deleteControl()->center().y, 195);
    // Subviews from back to front: content, border, highlight.
    const auto& subs = sticker->subviews();
    ASSERT_EQ(subs.size(), 3u);
    EXPECT_EQ(subs[0], content);
    EXPECT_EQ(subs[1], sticker->borderView);
    EXPECT_EQ(subs[2], sticker->colorView());

    host->advance(0.05);
    auto picture = host->renderView(window);
    ASSERT_TRUE(picture);
    keep(picture, "sticker-frame.png");
    auto at = [&](double x, double y) { return picture->pixelAt(size_t(x * 2), size_t(y * 2)); };
    // The red border just outside the content, the content inside, white beyond.
    EXPECT_TRUE(near(at(95.5, 230), 254, 36, 84)) << std::hex << at(95.5, 230);
    EXPECT_TRUE(near(at(160, 230), 40, 120, 200));
    EXPECT_TRUE(near(at(98, 230), 255, 255, 255)) << "between border and content";
    // The handles' pink discs around their centres.
    EXPECT_TRUE(near(at(225, 256), 254, 36, 84, 10)) << std::hex << at(225, 256);
    EXPECT_TRUE(near(at(95, 186), 254, 36, 84, 10)) << std::hex << at(95, 186);

    sticker->hideEditingHandles();
    EXPECT_TRUE(sticker->resizingControl()->isHidden());
    EXPECT_TRUE(sticker->deleteControl()->isHidden());
    EXPECT_TRUE(sticker->borderView->isHidden());
}

TEST_F(StickerFrameTest, DraggingTheHandleAlongTheDiagonalScalesAndStaysLevel)
{
    // Seen from the centre the finger goes from (65, 35) to (125, 65). Its direction ends at about
    // 0.479 against the reference 0.464, a turn of 0.016 that is small enough to snap to level.
    host->pan(CGPointMake(225, 265), CGPointMake(285, 295), 0.4, 12);
    host->advance(0.05);
    const CGRect b = sticker->bounds();
    EXPECT_GT(b.size.width, 150);
    EXPECT_NEAR(b.size.width / b.size.height, 2, 1e-9) << "uniform";
    // Level is stored as -0.00001 rather than 0, so a comparison with exactly 0 would fail here.
    EXPECT_FLOAT_EQ(float(sticker->realAngle()), -0.00001f);
    EXPECT_NEAR(angleOf(sticker), -0.00001, 1e-7);
    EXPECT_EQ(sticker->center().x, 160) << "the frame grows about its centre";
    EXPECT_GT(recorder->count["editing"], 0);
    // The handle follows the new corner.
    EXPECT_NEAR(sticker->resizingControl()->center().x, 160 + b.size.width / 2 + 5, 0.01);
    EXPECT_NEAR(sticker->resizingControl()->center().y, 230 + b.size.height / 2 + 5, 0.01);
    EXPECT_EQ(content->frame().size.width, b.size.width);
}

TEST_F(StickerFrameTest, TheHandleStopsShrinkingAtTenPointsAndStillTurns)
{
    // The finger ends 5 points from the centre after starting about 74 away. That ratio would
    // leave a height of about 4, so the floor of 10 for the shorter side takes over and the 2 : 1
    // shape makes the width 20.
    host->pan(CGPointMake(225, 265), CGPointMake(163, 234), 0.4, 12);
    host->advance(0.05);
    const CGRect b = sticker->bounds();
    EXPECT_NEAR(b.size.height, 10, 1e-9);
    EXPECT_NEAR(b.size.width, 20, 1e-9);
    // The finger ended at atan2(4, 3) from the centre: the frame turned with it.
    const double expected = -(double(float(std::atan2(30.0, 60.0))) - double(float(std::atan2(4.0, 3.0))));
    EXPECT_NEAR(sticker->realAngle(), expected, 1e-6);
    EXPECT_NEAR(angleOf(sticker), expected, 1e-6);
}

TEST_F(StickerFrameTest, TurningTheHandleRotatesAndSnapsNearLevel)
{
    const CGPoint corner = CGPointMake(60, 30);
    struct Case {
        double turn, angle;
    };
    // Each angle is measured from the centre, not added to the last one: after 0.5, a turn of -0.8
    // gives -0.8 and not -0.3. Turns of 0.03 and -0.04 are close enough to level to snap.
    for (const Case c : { Case { 0.5, 0.5 }, Case { -0.8, -0.8 }, Case { 0.03, -0.00001 }, Case { -0.04, -0.00001 } }) {
        sticker->resizeStep(UIGestureRecognizerStateBegan, CGPointMake(220, 260));
        // The same distance, turned about the centre by c.turn.
        const double r = std::hypot(corner.x, corner.y), a = std::atan2(corner.y, corner.x) + c.turn;
        // Start and end are both about 67.1 points from the centre, so the scale is 1 and the
        // width stays 120. For a turn of 0.5 the finger is near (198.3, 285.1).
        sticker->resizeStep(UIGestureRecognizerStateChanged, CGPointMake(160 + r * std::cos(a), 230 + r * std::sin(a)));
        EXPECT_NEAR(sticker->realAngle(), c.angle, 1e-6) << c.turn;
        EXPECT_NEAR(sticker->bounds().size.width, 120, 1e-4) << c.turn;
        // The handles stay upright on the turned border's corners.
        const CGPoint rc = turned(CGPointMake(65, 35), sticker->realAngle());
        const CGPoint dc = turned(CGPointMake(-65, -35), sticker->realAngle());
        EXPECT_NEAR(sticker->resizingControl()->center().x, rc.x, 1e-6) << c.turn;
        EXPECT_NEAR(sticker->resizingControl()->center().y, rc.y, 1e-6) << c.turn;
        EXPECT_NEAR(sticker->deleteControl()->center().x, dc.x, 1e-6) << c.turn;
        EXPECT_NEAR(sticker->deleteControl()->center().y, dc.y, 1e-6) << c.turn;
        // The handles are the sticker's siblings, so its rotation moves them but is not inherited
        // by them.
        EXPECT_EQ(angleOf(sticker->resizingControl()), 0);
        if (c.turn == 0.5) {
            host->advance(0.05);
            auto picture = host->renderView(window);
            ASSERT_TRUE(picture);
            keep(picture, "sticker-turned.png");
            auto at = [&](double x, double y) { return picture->pixelAt(size_t(x * 2), size_t(y * 2)); };
            EXPECT_TRUE(near(at(160, 230), 40, 120, 200));
            // The level frame's top right corner is outside the turned one.
            EXPECT_TRUE(near(at(215, 205), 255, 255, 255)) << std::hex << at(215, 205);
            // The point of the content 50 points right of the centre, turned by 0.5 rad.
            const CGPoint p = turned(CGPointMake(50, 0), 0.5);
            EXPECT_TRUE(near(at(p.x, p.y), 40, 120, 200)) << std::hex << at(p.x, p.y);
        }
        // The end step does not use its point as a finger position: if it did, the distance to (0,
        // 0) would enlarge the frame and the next case would not measure 120.
        sticker->resizeStep(UIGestureRecognizerStateEnded, CGPointMake(0, 0));
    }
}

TEST_F(StickerFrameTest, StepsWithoutAScaleLeaveTheFrameAsItWas)
{
    // A resize begun on the centre: distance 0.
    const CGRect before = sticker->bounds();
    const CGAffineTransform t = sticker->transform();
    // The scale is the finger's distance divided by the distance at the start, so a start of 0
    // leaves nothing to divide by. The later steps must then change neither size nor angle, nor
    // report any editing.
    sticker->resizeStep(UIGestureRecognizerStateBegan, sticker->center());
    sticker->resizeStep(UIGestureRecognizerStateChanged, CGPointMake(260, 300));
    sticker->resizeStep(UIGestureRecognizerStateChanged, CGPointMake(160, 260));
    sticker->resizeStep(UIGestureRecognizerStateEnded, CGPointMake(160, 260));
    EXPECT_TRUE(CGRectEqualToRect(sticker->bounds(), before));
    EXPECT_EQ(sticker->transform().a, t.a);
    EXPECT_EQ(sticker->transform().b, t.b);
    EXPECT_EQ(recorder->count["editing"], 0);
    EXPECT_TRUE(std::isfinite(sticker->resizingControl()->center().x));

    // A frame with a side of 0: neither the handle nor a pinch gives it NaN geometry.
    auto flat = MVStickerView::initWithFrame(CGRectMake(50, 50, 80, 0));
    flat->setMvContentView(UIView::create(CGRectMake(0, 0, 80, 0)));
    page->addSubview(flat);
    // From the centre (90, 50) the distance goes from 40 to 80, a plain scale of 2. The height of
    // 0 is what makes it unusable, since no factor can bring that side up to the 10 point floor.
    flat->resizeStep(UIGestureRecognizerStateBegan, CGPointMake(130, 50));
    flat->resizeStep(UIGestureRecognizerStateChanged, CGPointMake(170, 50));
    flat->pinchStep(2);
    EXPECT_TRUE(finite(flat->bounds()));
    EXPECT_EQ(flat->bounds().size.width, 80);
    EXPECT_EQ(flat->bounds().size.height, 0);
    EXPECT_TRUE(finite(flat->frame()));

    // Pinch scales without a NaN or a zero scale getting in.
    sticker->pinchStep(std::nan(""));
    sticker->pinchStep(0);
    sticker->pinchStep(-1);
    EXPECT_TRUE(CGRectEqualToRect(sticker->bounds(), before));
}

TEST_F(StickerFrameTest, APinchScalesAboutTheCentreDownToTheTenPointFloor)
{
    host->pinch(CGPointMake(160, 230), 40, 80, 0.3, 10);
    host->advance(0.05);
    // The fingers go from 40 to 80 apart, a factor of 2 for both sides.
    EXPECT_NEAR(sticker->bounds().size.width, 240, 0.5);
    EXPECT_NEAR(sticker->bounds().size.height, 120, 0.25);
    EXPECT_NEAR(sticker->center().x, 160, 0.5);
    EXPECT_NEAR(sticker->center().y, 230, 0.5);
    EXPECT_GE(recorder->count["editing"], 5) << "every step reports";
    EXPECT_NEAR(sticker->resizingControl()->center().x, 160 + 120 + 5, 0.6);
    // Pinched far down, the shorter side stops at 10 points.
    for (int i = 0; i < 6; ++i)
        sticker->pinchStep(0.3);
    // The height goes 120, 36, 10.8 and then stays at 10; without the floor six steps would leave
    // about 0.09.
    EXPECT_NEAR(sticker->bounds().size.height, 10, 1e-9);
    EXPECT_NEAR(sticker->bounds().size.width, 20, 1e-9);
    EXPECT_TRUE(finite(sticker->frame()));
    // The factor applies to the present size, so growth starts at 10 and gives 15 at once. The
    // earlier shrinking leaves no debt to work off first.
    sticker->pinchStep(1.5);
    EXPECT_NEAR(sticker->bounds().size.height, 15, 1e-9) << "and grows again";
}

TEST_F(StickerFrameTest, PanTapAndLongPressReportToTheDelegate)
{
    host->pan(CGPointMake(150, 225), CGPointMake(190, 245), 0.3, 10);
    host->advance(0.05);
    // The frame moves by the finger's own path, 40 and 20 points, and the handle stays 60 + 5 to
    // the right of the centre.
    EXPECT_NEAR(sticker->center().x, 200, 0.01);
    EXPECT_NEAR(sticker->center().y, 250, 0.01);
    EXPECT_NEAR(sticker->resizingControl()->center().x, 265, 0.01);
    // Once the pan is recognised it takes the touch over, and the delegate hears that as a single
    // cancel.
    EXPECT_EQ(recorder->count["cancel"], 1);
    EXPECT_EQ(recorder->count["tap"], 0) << "a tap that turns into a pan is no tap";

    recorder->order.clear();
    recorder->count.clear();
    host->tap(sticker->center());
    host->advance(0.5);
    EXPECT_EQ(recorder->count["tap"], 1);
    std::vector<std::string> tapped;
    for (const auto& s : recorder->order)
        if (s == "tap" || s == "cancel")
            tapped.push_back(s);
    // The other calls are filtered out because what matters is that the tap is reported before the
    // touch is cancelled.
    EXPECT_EQ(tapped, (std::vector<std::string> { "tap", "cancel" }));
    EXPECT_EQ(recorder->count["begin"], 1);
    EXPECT_EQ(recorder->count["end"], 1);

    recorder->count.clear();
    const CGPoint c = sticker->center();
    const int finger = host->touchDown(c);
    // The finger rests before it moves, and then moves by 2 points at a time, so that the press is
    // recognised as long and not as a pan.
    host->advance(0.3);
    host->touchMove(finger, CGPointMake(c.x + 2, c.y));
    host->advance(0.05);
    host->touchMove(finger, CGPointMake(c.x + 4, c.y));
    host->advance(0.05);
    host->touchUp(finger);
    host->advance(0.5);
    EXPECT_GE(recorder->count["long"], 3) << "begin, each move, end";
    EXPECT_EQ(recorder->count["tap"], 0) << "a tap that turns into a long press is no tap";
}

TEST_F(StickerFrameTest, TheDeleteHandleAsksAndOnlyConfirmDeletes)
{
    ASSERT_TRUE(host->tap(sticker->deleteControl()));
    host->advance(0.3);
    auto alerts = UIAlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_FALSE(alerts[0]->title());
    EXPECT_EQ(alerts[0]->message(), "确认删除文字?");
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "确定");
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(1), "取消");
    alerts[0]->pressButtonAtIndex(1);
    host->advance(0.3);
    EXPECT_EQ(recorder->count["delete"], 0);
    EXPECT_EQ(sticker->superview(), page) << "the frame removes nothing itself";

    // The second round calls the handler directly instead of tapping. Finding exactly one alert
    // afterwards also shows that the cancelled one has gone.
    sticker->deleteBtnClick();
    host->advance(0.3);
    alerts = UIAlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    alerts[0]->pressButtonAtIndex(0);
    host->advance(0.3);
    EXPECT_EQ(recorder->count["delete"], 1);
}

TEST_F(StickerFrameTest, TheHighlightFlashesAndClears)
{
    auto colour = sticker->colorView();
    EXPECT_EQ(colour->alpha(), 0);
    // The highlight is the frontmost subview, so if it took touches it would keep them from the
    // content beneath.
    EXPECT_FALSE(colour->isUserInteractionEnabled());
    sticker->setShowTipColor(true);
    host->advance(0.4);
    auto picture = host->renderView(window);
    ASSERT_TRUE(picture);
    keep(picture, "sticker-highlight.png");
    // At the top of the flash the content is washed with red at 0.4.
    const uint32_t washed = picture->pixelAt(size_t(160 * 2), size_t(230 * 2));
    // Each channel moves 0.4 of the way from the content's colour to the red; adding 0.5 before
    // the cut to int rounds. The result is (126, 86, 154).
    EXPECT_TRUE(near(washed, int(40 + (254 - 40) * 0.4 + 0.5), int(120 + (36 - 120) * 0.4 + 0.5), int(200 + (84 - 200) * 0.4 + 0.5), 10)) << std::hex << washed;
    host->advance(0.5);
    EXPECT_EQ(colour->alpha(), 0) << "back to clear";
    auto after = host->renderView(window);
    EXPECT_TRUE(near(after->pixelAt(size_t(160 * 2), size_t(230 * 2)), 40, 120, 200));
    // Twice in a row restarts from clear; false clears at once.
    sticker->setShowTipColor(true);
    host->advance(0.2);
    sticker->setShowTipColor(true);
    // No time passes between this call and the check, so the alpha must be cleared directly and
    // not by an animation.
    sticker->setShowTipColor(false);
    EXPECT_EQ(colour->alpha(), 0);
}


TEST_F(StickerFrameTest, TheSmallViewsDrawInTheFrameRed)
{
    // The picture border: 2 points along its bounds, clear inside.
    auto border = RZBorderViewNew::initWithFrame(CGRectMake(20, 20, 80, 40));
    page->addSubview(border);
    // The highlight alone, at full strength: red at 0.4 with a 4-on 3-off dashed outline.
    auto tip = RZTextColorView::initWithFrame(CGRectMake(20, 100, 70, 30));
    tip->setBackgroundColor(MVStickerRed(0.4));
    page->addSubview(tip);
    // The guide over a page: hidden until shown.
    auto assist = RZTextAssistView::initWithFrame(CGRectMake(0, 400, 320, 200));
    page->addSubview(assist);
    host->advance(0.05);
    EXPECT_EQ(assist->imageView->alpha(), 0);
    assist->setShowLine(true);
    // The guide's alpha is checked only after a pause, here and when it is hidden again, to let
    // the change finish.
    host->advance(0.6);
    EXPECT_EQ(assist->imageView->alpha(), 1);
    EXPECT_EQ(assist->imageView->frame().size.width, 320);

    auto picture = host->renderView(window);
    ASSERT_TRUE(picture);
    keep(picture, "sticker-small-views.png");
    auto at = [&](double x, double y) { return picture->pixelAt(size_t(x * 2), size_t(y * 2)); };
    // The line is centred on the edge at x 20, so the visible inner half covers 20 to 21. The
    // sample at 20.25 falls on its first pixel, and 22 is already clear.
    EXPECT_TRUE(near(at(20.25, 40), 254, 36, 84)) << std::hex << at(20.25, 40);
    EXPECT_TRUE(near(at(60, 20.25), 254, 36, 84));
    EXPECT_TRUE(near(at(22, 40), 255, 255, 255)) << "the line lies on the edge, half of it inside";
    EXPECT_TRUE(near(at(60, 40), 255, 255, 255));
    // The same wash as in the highlight test, here over white: the red becomes (255, 167, 187).
    const auto washRed = [](double under, double red) { return int(under + (red - under) * 0.4 + 0.5); };
    // The dash covers the first 4 points and the gap the next 3, so 2 points along is a dash and
    // 5.5 is a gap.
    EXPECT_TRUE(near(at(20 + 2, 100.25), 254, 36, 84, 8)) << std::hex << at(22, 100.25) << " a dash";
    EXPECT_TRUE(near(at(20 + 5.5, 100.25), washRed(255, 254), washRed(255, 36), washRed(255, 84), 8)) << std::hex << at(25.5, 100.25) << " a gap";
    EXPECT_TRUE(near(at(55, 115), washRed(255, 254), washRed(255, 36), washRed(255, 84), 8)) << std::hex << at(55, 115);

    // The selection border's width can be changed.
    EXPECT_EQ(sticker->borderView->borderWidth, 2);
    sticker->borderView->setBorderWidth(4);
    host->advance(0.05);
    auto wide = host->renderView(window);
    // At width 4 the inner half reaches from 95 to 97 and covers 96.5, which the former width of 2
    // left clear.
    EXPECT_TRUE(near(wide->pixelAt(size_t(96.5 * 2), size_t(230 * 2)), 254, 36, 84)) << std::hex << wide->pixelAt(193, 460);
    assist->setShowLine(false);
    host->advance(0.6);
    EXPECT_EQ(assist->imageView->alpha(), 0);
}

} // namespace
