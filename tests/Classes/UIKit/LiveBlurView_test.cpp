// The live blur over a real window, continuous updating on: the blurred picture of what lies behind
// it is taken again on a frame only when something outside the view changed (or moves by an
// animation, or waits to be drawn), and what it keeps is what a fresh picture would show.
#include "support/FolioTest.h"

#include <CoreGraphics/CGImage.h>
#include <Main/Category/UIImage+Category.h>
#include <Main/View/RZLiveBlurView.h>
#include <QuartzCore/CAAnimation.h>
#include <QuartzCore/CALayer.h>
#include <QuartzCore/CARenderer.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>

#include <cstring>
#include <functional>

namespace {

// Drives a blur view inside a small window one frame at a time and judges it by two measures. The
// identity of the picture it returns tells whether a frame took a new one, and a byte comparison
// tells whether a kept picture still matches a fresh one. The fixture stacks coloured stripes in a
// host view, lays the blur over the lower ones and lets one frame pass with updating on, so each
// test starts from a settled picture. Tests then change something, advance a frame and compare.
constexpr double kFrame = 1.0 / 60;

class LiveBlurViewTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        UIScreen::configure(CGSizeMake(375, 667), 2);
        window = UIWindow::create(CGRectMake(0, 0, 375, 667));
        window->setBackgroundColor(UIColor::whiteColor());
        host = UIView::create(window->bounds());
        window->addSubview(host);
        // Stripes are 28 points high and start every 56 points, so stripe i begins at i * 56. With
        // the blur's top at 400, stripe 7 (392 to 420) crosses its edge, 8 to 11 lie behind it,
        // and 0 to 6 end above it.
        for (int i = 0; i < 12; ++i) {
            auto stripe = UIView::create(CGRectMake(0, i * 56, 375, 28));
            stripe->setBackgroundColor(i % 2 ? UIColor::colorWithRed(0.9, 0.2, 0.2, 1) : UIColor::colorWithRed(0.2, 0.5, 0.9, 1));
            host->addSubview(stripe);
            stripes.push_back(stripe);
        }
        window->makeKeyAndVisible();
        blur = RZLiveBlurView::initWithFrame(CGRectMake(0, 400, 375, 267));
        inside = UIView::create(CGRectMake(20, 20, 60, 60));
        inside->setBackgroundColor(UIColor::greenColor());
        blur->addSubview(inside);
        host->addSubview(blur);
        blur->setDynamic(true);
        // The tests rely on this frame: they expect a picture to exist already and the next frame
        // to be quiet.
        advance(kFrame);
    }
    void TearDown() override
    {
        // Continuous updating ends before the window is hidden, and the base fixture goes last, in
        // the reverse order of SetUp.
        blur->setDynamic(false);
        window->setHidden(true);
        UIScreen::resetToDefault();
        FolioTest::TearDown();
    }
    // Whether the next frame took a new picture.
    bool nextFrameRetakes()
    {
        // Holding the old picture keeps it alive during the frame, so a new one cannot reuse its
        // address and the pointer comparison stays meaningful.
        auto before = blur->blurredImage();
        advance(kFrame);
        return blur->blurredImage() != before;
    }
    // Compares size first, then pixel bytes. A missing picture on either side counts as different,
    // even when both are missing, so two absent pictures cannot pass for a match.
    static bool samePixels(const std::shared_ptr<UIImage>& a, const std::shared_ptr<UIImage>& b)
    {
        auto pa = a ? a->CGImage() : nullptr, pb = b ? b->CGImage() : nullptr;
        if (!pa || !pb || CGImageGetWidth(pa) != CGImageGetWidth(pb) || CGImageGetHeight(pa) != CGImageGetHeight(pb))
            return false;
        // Goes row by row because the two pictures may have different row strides, and compares
        // just width * 4 bytes so that padding at the end of a row is ignored.
        for (size_t y = 0; y < CGImageGetHeight(pa); ++y)
            if (std::memcmp(pa->data() + y * pa->bytesPerRow(), pb->data() + y * pb->bytesPerRow(), CGImageGetWidth(pa) * 4) != 0)
                return false;
        return true;
    }
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIView> host, inside;
    std::vector<std::shared_ptr<UIView>> stripes;
    std::shared_ptr<RZLiveBlurView> blur;
};

} // namespace

TEST_F(LiveBlurViewTest, TheBlurIsThatOfTheWholeWindowsPictureCroppedToItsPlace)
{
    // The tint is opaque here while the expected picture below is made with alpha 0.5: the view
    // must take the colour from its tint but lay it on at half strength.
    blur->tintColor = UIColor::colorWithRed(0, 0, 0, 1);
    // The first place starts at 400.2, the second ends at 767 in a window 667 high, and the third
    // starts at -20, so both fractional edges and parts without any backdrop are covered.
    const std::vector<CGRect> places = {
        CGRectMake(0, 667 - 667 * 0.4, 375, 667 * 0.4), // a fraction of a point below the top
        CGRectMake(10.5, 500, 300, 267), // reaching below the window
        CGRectMake(-20, 100.75, 200, 150.5), // reaching out on the left
    };
    for (const CGRect& place : places) {
        blur->setFrame(place);
        blur->layoutIfNeeded();
        blur->updateBlur();
        // The picture as the whole window drawn without the view, then cropped.
        blur->layer()->setHidden(true);
        // Rendered at scale 1 although the screen has scale 2, since the view's own picture is
        // expected at one pixel per point; another scale would fail the size check.
        auto whole = UIImage::imageWithCGImage(CARenderer::renderToImage(*window->layer(), 1), 1);
        blur->layer()->setHidden(false);
        // The crop is given in window coordinates, which match the pixels of the scale 1
        // rendering.
        auto expected = UIImageCategory::applyBlurWithCrop(*whole, blur->convertRectToView(blur->bounds(), window), blur->bounds().size,
            blur->blurRadius, UIColor::colorWithRed(0, 0, 0, 0.5), 1.0, nullptr);
        ASSERT_TRUE(expected);
        EXPECT_TRUE(samePixels(blur->blurredImage(), expected)) << place.origin.x << ", " << place.origin.y;
    }
}

TEST_F(LiveBlurViewTest, AStillBackdropIsBlurredOnceWhateverTheViewItselfDoes)
{
    ASSERT_TRUE(blur->blurredImage());
    // A control frame: with nothing changed the picture must stay, otherwise the checks below
    // would say nothing about the changes.
    EXPECT_FALSE(nextFrameRetakes());
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        { "a subview recoloured", [&] { inside->setBackgroundColor(UIColor::yellowColor()); } },
        { "a subview moved", [&] { inside->setFrame(CGRectMake(100, 30, 60, 60)); } },
        { "a subview added", [&] { blur->addSubview(UIView::create(CGRectMake(0, 0, 10, 10))); } },
        { "a subview laid out again", [&] { blur->setNeedsLayout(); } },
        { "a subview animating", [&] {
             auto rise = CABasicAnimation::animationWithKeyPath("position.y");
             rise->setFromValue(CAValue(200.0));
             rise->setToValue(CAValue(50.0));
             rise->setDuration(1);
             inside->layer()->addAnimation(rise, "rise");
         } },
    };
    // The changes pile up without being undone. Two frames follow each one, so a retake that comes
    // a frame late is caught too, and the one-second animation is still running during both.
    for (const auto& [what, change] : changes) {
        change();
        EXPECT_FALSE(nextFrameRetakes()) << what;
        EXPECT_FALSE(nextFrameRetakes()) << what;
    }
    // What was kept is what a new picture shows.
    auto kept = blur->blurredImage();
    // Asking directly makes a new picture object even over a still backdrop. Its equal bytes show
    // that the view's subviews, by now recoloured, moved and added to, are not part of the blur.
    blur->updateBlur();
    EXPECT_NE(blur->blurredImage(), kept);
    EXPECT_TRUE(samePixels(blur->blurredImage(), kept));
}

// Not every change touches the blurred area: stripe 6 ends at 364, above the blur, and the view
// added to the window sits in the top left corner. Both must still cause a retake, so the rule
// covers the whole window rather than the overlap.
TEST_F(LiveBlurViewTest, AnyChangeBehindOrOfThePlaceTakesTheBlurAgainOnTheNextFrame)
{
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        { "a stripe recoloured", [&] { stripes[8]->setBackgroundColor(UIColor::blackColor()); } },
        { "a stripe moved", [&] { stripes[8]->setFrame(CGRectMake(0, 420, 375, 28)); } },
        { "a stripe hidden", [&] { stripes[9]->setHidden(true); } },
        { "a stripe faded", [&] { stripes[10]->setAlpha(0.5); } },
        { "a view added under a stripe", [&] { stripes[7]->addSubview(UIView::create(CGRectMake(0, 0, 30, 10))); } },
        { "a view added over the blur", [&] { window->addSubview(UIView::create(CGRectMake(0, 0, 30, 10))); } },
        { "the holder recoloured", [&] { host->setBackgroundColor(UIColor::grayColor()); } },
        { "the window recoloured", [&] { window->setBackgroundColor(UIColor::blackColor()); } },
        { "a stripe redrawn", [&] { stripes[6]->setNeedsDisplay(); } },
        { "the view moved", [&] { blur->setFrame(CGRectMake(0, 380, 375, 267)); } },
        { "the view resized", [&] { blur->setFrame(CGRectMake(0, 380, 375, 287)); } },
        { "the tint", [&] { blur->tintColor = UIColor::blackColor(); } },
        { "the radius", [&] { blur->blurRadius = 10; } },
    };
    // The quiet frame before each change proves the previous one has been fully absorbed, so the
    // retake that follows belongs to this change alone.
    for (const auto& [what, change] : changes) {
        EXPECT_FALSE(nextFrameRetakes()) << "still before: " << what;
        change();
        EXPECT_TRUE(nextFrameRetakes()) << what;
    }
    EXPECT_FALSE(nextFrameRetakes());
}

TEST_F(LiveBlurViewTest, TheNewPictureShowsTheChangeBehind)
{
    auto red = [](const std::shared_ptr<UIImage>& image) {
        auto cg = image->CGImage();
        // Takes bits 16 to 23 of the centre pixel, where the red channel sits.
        return (cg->pixelAt(CGImageGetWidth(cg) / 2, CGImageGetHeight(cg) / 2) >> 16) & 0xFF;
    };
    const uint32_t before = red(blur->blurredImage());
    // Starts at stripe 7, the first to reach below 400. The host is recoloured as well, because
    // the white window showing between the stripes would otherwise bring red into the blur.
    for (size_t i = 7; i < stripes.size(); ++i)
        stripes[i]->setBackgroundColor(UIColor::colorWithRed(0, 0.6, 0, 1));
    host->setBackgroundColor(UIColor::colorWithRed(0, 0.6, 0, 1));
    advance(kFrame);
    const uint32_t after = red(blur->blurredImage());
    EXPECT_GT(before, 60u);
    EXPECT_LT(after, 5u) << "the green behind, no red left";
}

TEST_F(LiveBlurViewTest, WhileSomethingBehindAnimatesEveryFrameIsTakenAgain)
{
    auto slide = CABasicAnimation::animationWithKeyPath("position.x");
    slide->setFromValue(CAValue(0.0));
    slide->setToValue(CAValue(375.0));
    slide->setDuration(0.5);
    stripes[9]->layer()->addAnimation(slide, "slide");
    // Five frames last about 0.08 seconds, well inside the half-second slide, so each must see the
    // stripe in motion.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(nextFrameRetakes()) << i;
    advance(0.6); // the animation ends within: its last frames were taken as they came
    EXPECT_FALSE(nextFrameRetakes()) << "still again once it ended";
    auto kept = blur->blurredImage();
    blur->updateBlur();
    EXPECT_TRUE(samePixels(blur->blurredImage(), kept)) << "the picture kept is of the stripe where it came to rest";
}

TEST_F(LiveBlurViewTest, WithoutContinuousUpdatingNothingIsTakenOnFrames)
{
    blur->setDynamic(false);
    stripes[8]->setBackgroundColor(UIColor::blackColor());
    // The stripe behind has changed, yet the frame must leave the picture alone while updating is
    // off.
    EXPECT_FALSE(nextFrameRetakes());
    auto kept = blur->blurredImage();
    blur->updateBlur();
    EXPECT_NE(blur->blurredImage(), kept) << "asked for, it is taken";
    blur->setDynamic(true);
}
