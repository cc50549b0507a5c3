// Buttons, lines, the scroll indicator, the spinner, the tips screen and the picker wrapper.
#include "UIKitTestSupport.h"
#include "support/FolioTest.h"

#include <Foundation/NSData.h>
#include <Main/Category/UIBarButtonItem+Category.h>
#include <Main/Category/UIButton+JX.h>
#include <Main/Category/UIScrollView+CRScrollIndicator.h>
#include <Main/Controller/RZImagePickerController.h>
#include <Main/Controller/RZTipsController.h>
#include <Main/View/RZButton.h>
#include <Main/View/RZLineView.h>
#include <Main/View/RZWhirlet.h>
#include <QuartzCore/CAAnimation.h>
#include <QuartzCore/CALayer.h>
#include <QuartzCore/CARenderer.h>
#include <Refresh/RefreshControl.h>
#include <Relationship/View/RZGoodBtn.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationBar.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIScrollView.h>

#include <cmath>
#include <filesystem>

using namespace uikit_test;

namespace {

// Fixture that gives the tests a 320 x 568 point screen at scale 2, so that sizes taken from the
// screen come out as fixed numbers. Drawing tests pass a view to render() and read single pixels
// of the result; the others build a view, drive it through its own calls or sent events, and
// compare frames, animations or callback counts.
class SmallViewsTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        UIScreen::configure(CGSizeMake(320, 568), 2);
    }
    void TearDown() override
    {
        // The screen is configured through static calls and outlives the test object, so it is put
        // back here, before the base fixture is taken down.
        UIScreen::resetToDefault();
        FolioTest::TearDown();
    }

    // The view drawn alone at scale 1 on white.
    static std::shared_ptr<UIImage> render(UIView& view)
    {
        // At scale 1 one point is one pixel, so a test can use view coordinates directly as pixel
        // positions.
        UIGraphicsBeginImageContextWithOptions(view.bounds().size, true, 1);
        auto ctx = UIGraphicsGetCurrentContext();
        // On a white ground, ink shows as a channel value below 255, which is what the redOf
        // checks measure.
        CGContextSetRGBFillColor(ctx, 1, 1, 1, 1);
        CGContextFillRect(ctx, view.bounds());
        // The view is in no window that would ask it to draw, so its layer is marked dirty and
        // displayed at once; renderInContext then has current contents to copy.
        view.layer()->setNeedsDisplay();
        view.layer()->displayIfNeeded();
        view.layer()->renderInContext(ctx);
        // The picture is read from the current context, so it has to be taken before that context
        // is ended.
        auto image = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        return image;
    }
};

TEST_F(SmallViewsTest, RZButtonStacksTitleOverPicture)
{
    auto button = RZButton::initWithFrame(CGRectMake(0, 0, 80, 60));
    button->setTitle(std::string("作品"), UIControlStateNormal);
    button->setImage(UIImage::imageNamed("likes_btn_nor"), UIControlStateNormal);
    // The rect passed in starts at (5, 5), but the expected rects start at 0: its size counts, its
    // origin does not. A height of 60 gives 30 to the title and 30 to the picture below it.
    EXPECT_EQ(button->titleRectForContentRect(CGRectMake(5, 5, 80, 60)), CGRectMake(0, 0, 80, 30));
    EXPECT_EQ(button->imageRectForContentRect(CGRectMake(5, 5, 80, 60)), CGRectMake(0, 30, 80, 30));
    EXPECT_EQ(button->imageView()->contentMode(), UIViewContentModeCenter);
    EXPECT_EQ(button->titleLabel()->textAlignment(), NSTextAlignmentCenter);
    // The layout pass must give the subviews the same two halves that the rect methods return.
    button->layoutIfNeeded();
    EXPECT_EQ(button->titleLabel()->frame(), CGRectMake(0, 0, 80, 30));
    EXPECT_EQ(button->imageView()->frame(), CGRectMake(0, 30, 80, 30));
}

TEST_F(SmallViewsTest, RZButtonDividerIsDrawnOnlyWithHaveLine)
{
    // The two buttons differ in haveLine alone, so a difference at the same pixel comes from the
    // divider.
    auto plain = RZButton::initWithFrame(CGRectMake(0, 0, 40, 40));
    plain->setBackgroundColor(UIColor::whiteColor());
    auto lined = RZButton::initWithFrame(CGRectMake(0, 0, 40, 40));
    lined->setBackgroundColor(UIColor::whiteColor());
    lined->setHaveLine(true);
    auto a = render(*plain), b = render(*lined);
    // The line runs down the right edge over the lower half only (half its width inside).
    EXPECT_EQ(pixel(a, 39, 30), argb(255, 255, 255, 255));
    // Column 39 is the last of 40 and row 30 lies in the lower half, which starts at 20. Any
    // darkening counts, not an exact shade, because a line that covers part of a pixel is blended
    // with the white. Row 10, in the upper half, must stay white.
    EXPECT_LT(redOf(pixel(b, 39, 30)), 255u);
    EXPECT_EQ(pixel(b, 39, 10), argb(255, 255, 255, 255));
}

TEST_F(SmallViewsTest, FactoryButtonIsOnNoView)
{
    int taps = 0;
    auto normal = UIImage::imageNamed("back_btn");
    // The action is a callable that captures taps by reference; taps is declared before the button
    // and so outlives it.
    auto button = UIButtonJX::btnaddTarget([&](UIControl&) { ++taps; }, CGRectMake(1, 2, 30, 40), normal, nullptr);
    EXPECT_FALSE(button->superview());
    EXPECT_EQ(button->frame(), CGRectMake(1, 2, 30, 40));
    EXPECT_EQ(button->imageForState(UIControlStateNormal), normal);
    // The event is sent by hand and the action runs within the call, so the count can be checked
    // on the next line.
    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(taps, 1);
}

TEST_F(SmallViewsTest, BarItemWrapsARoundPictureButton)
{
    int taps = 0;
    auto item = UIBarButtonItemCategory::itemWithImage("qq_btn", "qq_btn_unable", [&](UIControl&) { ++taps; });
    // customView is held as a plain view, so the cast proves that it is a button; the assertion
    // stops the test before a null pointer is used.
    auto button = std::dynamic_pointer_cast<UIButton>(item->customView());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->frame(), CGRectMake(0, 0, 47, 47));
    // Half of the side, 47 / 2 = 23.5, turns the square into a circle.
    EXPECT_EQ(button->layer()->cornerRadius(), 23.5);
    EXPECT_EQ(button->backgroundImageForState(UIControlStateHighlighted), UIImage::imageNamed("qq_btn_unable"));
    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(taps, 1);
}

TEST_F(SmallViewsTest, GoodButtonSizesItselfToItsTitle)
{
    auto like = RZGoodBtn::initWithFrame(CGRectMake(0, 0, 100, 30));
    // Setting the title resizes the button: with no text the width falls from 100 to 33, the fixed
    // part around the title.
    like->setTitle(std::string(""), UIControlStateNormal);
    EXPECT_EQ(like->frame().size.width, 33);
    EXPECT_EQ(like->imageRectForContentRect(like->bounds()).origin.x, 10);
    EXPECT_EQ(like->imageRectForContentRect(like->bounds()), CGRectMake(10, 9, 13.1, 12));

    like->setTitle(std::string("128"), UIControlStateNormal);
    // The text width depends on the font, so it is not written as a number: w - 33 stands for it.
    // With a text 20 wide, w is 53, the title runs from 10 to 30 and the picture starts at 35, a
    // gap of 5. Without text there is no gap, and the picture starts at 10.
    const double w = like->frame().size.width;
    EXPECT_GT(w, 33);
    EXPECT_EQ(like->titleRectForContentRect(like->bounds()), CGRectMake(10, 9, w - 33, 12));
    EXPECT_EQ(like->imageRectForContentRect(like->bounds()).origin.x, w - 33 + 15);

    auto album = RZGoodBtn::initWithFrame(CGRectMake(0, 0, 100, 44));
    // Type 1 has other measures: 30 points around the text instead of 33, and a 12 x 12 picture at
    // y 32 * 0.55 = 17.6. With a text 40 wide the button is 70 wide, the title runs from 10 to 50
    // and the picture from 55 to 67.
    album->type = 1;
    album->setTitle(std::string("相机胶卷"), UIControlStateNormal);
    const double aw = album->frame().size.width;
    EXPECT_EQ(album->titleRectForContentRect(album->bounds()), CGRectMake(10, 16, aw - 30, 17));
    EXPECT_EQ(album->imageRectForContentRect(album->bounds()), CGRectMake(aw - 30 + 15, 32 * 0.55, 12, 12));
}

TEST_F(SmallViewsTest, LineViewDrawsRulesOrADashedFrame)
{
    // The height of 135 is three rows of 45, so rules are expected at 0, 45, 90 and in the last
    // pixel row, 134. Row 70 lies between two rules and must stay white.
    auto rules = RZLineView::initWithFrame(CGRectMake(0, 0, 320, 135));
    rules->type = 1;
    rules->lineColor = UIColor::blackColor();
    rules->setBackgroundColor(UIColor::whiteColor());
    auto r = render(*rules);
    EXPECT_LT(redOf(pixel(r, 5, 0)), 200u);    // top rule from x 0
    EXPECT_LT(redOf(pixel(r, 20, 45)), 200u);  // 45 s, from x 15
    // x 5 is left of the 15-point inset: the inner rule leaves it white, while the top and bottom
    // rules cover it.
    EXPECT_EQ(redOf(pixel(r, 5, 45)), 255u);
    EXPECT_LT(redOf(pixel(r, 20, 90)), 200u);
    EXPECT_LT(redOf(pixel(r, 5, 134)), 200u);  // bottom rule
    EXPECT_EQ(redOf(pixel(r, 100, 70)), 255u);

    // type is left at its default here, which gives the dashed frame instead of the rules.
    auto frame = RZLineView::initWithFrame(CGRectMake(0, 0, 100, 60));
    frame->lineColor = UIColor::blackColor();
    frame->setBackgroundColor(UIColor::whiteColor());
    auto d = render(*frame);
    // Dashes of 4 on, 2.5 off along the top edge: ink at x 1, none at x 5.
    EXPECT_LT(redOf(pixel(d, 1, 0)), 128u);
    // The pattern repeats every 6.5 points: ink from 0 to 4, a gap from 4 to 6.5. Pixel 5 covers 5
    // to 6 and so falls wholly in the gap.
    EXPECT_GT(redOf(pixel(d, 5, 0)), 200u);
    EXPECT_EQ(redOf(pixel(d, 50, 30)), 255u);
}

TEST_F(SmallViewsTest, ScrollIndicatorFollowsTheOffset)
{
    auto scroll = UIScrollView::create(CGRectMake(0, 0, 320, 200));
    scroll->setContentSize(CGSizeMake(960, 200));
    UIScrollViewCRScrollIndicator::cr_enableScrollIndicator(*scroll);
    // Both views are held here by shared pointers, so their frames can still be read after the
    // indicator has been disabled.
    auto track = UIScrollViewCRScrollIndicator::cr_getBackgroundViewForScrollIndicator(*scroll);
    auto thumb = UIScrollViewCRScrollIndicator::cr_getViewForScrollIndicator(*scroll);
    ASSERT_TRUE(track && thumb);
    EXPECT_FALSE(scroll->showsHorizontalScrollIndicator);
    // The track is inset by 16 on both sides, 320 - 32 = 288, and its lower edge is 20 above the
    // bottom of the 200-point view.
    EXPECT_EQ(track->frame(), CGRectMake(16, 179, 288, 1));
    // 86.4 equals 288 * 288 / 960: the track's width squared over the content's width.
    EXPECT_DOUBLE_EQ(thumb->frame().size.width, 86.4);
    scroll->setContentOffset(CGPointMake(320, 0));
    // The indicator's views move with the content, so the offset is added to keep them in place on
    // screen. The track goes to 320 + 16 = 336; the thumb adds its progress along the track, 304 /
    // 3, about 101.3, as a third of the content has been scrolled past.
    EXPECT_DOUBLE_EQ(thumb->frame().origin.x, 320 + 304.0 / 3 + 16);
    EXPECT_EQ(track->frame().origin.x, 336);

    UIScrollViewCRScrollIndicator::cr_disableScrollIndicator(*scroll);
    UIScrollViewCRScrollIndicator::cr_disableScrollIndicator(*scroll); // not registered: ignored
    scroll->setContentOffset(CGPointMake(0, 0));
    // An indicator still registered would have gone back to 16 at offset 0; staying at 336 shows
    // that it no longer follows.
    EXPECT_EQ(track->frame().origin.x, 336);
}

TEST_F(SmallViewsTest, ScrollIndicatorThumbLimitsAndEmptyContent)
{
    auto narrow = UIScrollView::create(CGRectMake(0, 0, 320, 200));
    // With content narrower than the view the thumb becomes wider than the 288-point track; it is
    // not held to the track's width.
    narrow->setContentSize(CGSizeMake(100, 200));
    UIScrollViewCRScrollIndicator::cr_enableScrollIndicator(*narrow);
    EXPECT_GT(UIScrollViewCRScrollIndicator::cr_getViewForScrollIndicator(*narrow)->frame().size.width, 288);

    auto wide = UIScrollView::create(CGRectMake(0, 0, 320, 200));
    // The proportion 288 * 288 / 100000 would give less than one point, so the lower limit of 20
    // applies.
    wide->setContentSize(CGSizeMake(100000, 200));
    UIScrollViewCRScrollIndicator::cr_enableScrollIndicator(*wide);
    EXPECT_EQ(UIScrollViewCRScrollIndicator::cr_getViewForScrollIndicator(*wide)->frame().size.width, 20);

    // No content yet: no division by zero, the thumb covers the track, refreshing waits.
    auto empty = UIScrollView::create(CGRectMake(0, 0, 320, 200));
    UIScrollViewCRScrollIndicator::cr_enableScrollIndicator(*empty);
    auto thumb = UIScrollViewCRScrollIndicator::cr_getViewForScrollIndicator(*empty);
    EXPECT_EQ(thumb->frame(), CGRectMake(16, 179, 288, 1));
    EXPECT_TRUE(std::isfinite(thumb->frame().origin.x));
    empty->setContentOffset(CGPointMake(10, 0));
    // Following the offset would have put the thumb at 26 or beyond, 10 for the offset and 16 for
    // the inset.
    EXPECT_EQ(thumb->frame().origin.x, 16);
    UIScrollViewCRScrollIndicator::cr_disableScrollIndicator(*empty);
}

TEST_F(SmallViewsTest, WhirletTurnsOnlyWhileAnimating)
{
    auto whirlet = RZWhirlet::initWithFrame(CGRectMake(0, 0, 25, 25));
    whirlet->layoutIfNeeded();
    EXPECT_EQ(whirlet->imageView->frame(), CGRectMake(0, 0, 25, 25));
    EXPECT_EQ(whirlet->backImageView->frame(), CGRectMake(0, 0, 25, 25));
    // Subviews are ordered from back to front, so index 1 is drawn over index 0.
    ASSERT_EQ(whirlet->subviews().size(), 2u);
    EXPECT_EQ(whirlet->subviews()[1], whirlet->imageView); // the ring in front
    whirlet->startAnimating();
    EXPECT_FALSE(whirlet->isHidden());
    auto spin = std::dynamic_pointer_cast<CABasicAnimation>(whirlet->imageView->layer()->animationForKey("rotation"));
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->duration(), 0.8);
    EXPECT_EQ(spin->keyPath(), "transform.rotation.z");
    // One turn takes 0.8 and the repeat count is infinite, so the animation ends only when it is
    // removed.
    EXPECT_TRUE(std::isinf(spin->repeatCount()));
    // This goes far past a single turn; an animation with an end would by now be gone from the
    // layer.
    advance(30);
    EXPECT_TRUE(whirlet->imageView->layer()->animationForKey("rotation"));
    // The picture behind stays still; the animation belongs to the front one alone.
    EXPECT_TRUE(whirlet->backImageView->layer()->animationKeys().empty());
    whirlet->stopAnimating();
    EXPECT_TRUE(whirlet->isHidden());
    // Stopping takes the endless animation off the layer as well as hiding the view.
    EXPECT_TRUE(whirlet->imageView->layer()->animationKeys().empty());
}

TEST_F(SmallViewsTest, PullToRefreshShowsTheWhirletWhileItRefreshes)
{
    // This has to come before the header is added, since the header gets its spinner from the
    // maker installed at that time.
    RZWhirlet::useForRefreshControls();
    auto scroll = UIScrollView::create(CGRectMake(0, 0, 320, 400));
    scroll->setContentSize(CGSizeMake(320, 1000));
    auto header = RefreshHeader::addToScrollView(scroll, [] {});
    // The maker is static, so it is cleared at once to keep it from other tests. The header
    // already has its whirlet, as the cast below confirms.
    RefreshControl::setIndicatorMaker(nullptr);
    auto whirlet = std::dynamic_pointer_cast<RZWhirlet>(header->spinner());
    ASSERT_TRUE(whirlet);
    header->layoutIfNeeded();
    EXPECT_EQ(whirlet->frame().size, CGSizeMake(25, 25));
    EXPECT_TRUE(whirlet->isHidden()) << "not before refreshing";

    header->beginRefreshing();
    advance(1);
    EXPECT_FALSE(whirlet->isHidden());
    EXPECT_TRUE(whirlet->imageView->layer()->animationForKey("rotation"));
    // The ring's picture shows at the spinner's place over the header (scale 2, header at the top).
    auto shown = CARenderer::renderToImage(*scroll->layer(), 2);
    const CGRect f = whirlet->frame();
    // The loop works in pixels, points times 2, and counts those whose top byte, the alpha, is not
    // zero. A 25 x 25 spinner covers about 2500 pixels; asking for more than 200 keeps a few stray
    // ones from passing.
    long inked = 0;
    for (int y = int(f.origin.y * 2); y < int(CGRectGetMaxY(f) * 2); ++y)
        for (int x = int(f.origin.x * 2); x < int(CGRectGetMaxX(f) * 2); ++x)
            inked += (shown->pixelAt(size_t(x), size_t(y)) >> 24) > 0;
    EXPECT_GT(inked, 200);

    header->endRefreshing();
    // The clock moves on first, so the checks describe the settled state and not the moment of the
    // call.
    advance(1);
    EXPECT_TRUE(whirlet->isHidden());
    EXPECT_TRUE(whirlet->imageView->layer()->animationKeys().empty());
}

TEST_F(SmallViewsTest, TipsScreenFitsItsPictureAndGoesBack)
{
    auto root = UIViewController::create();
    auto nav = UINavigationController::initWithRootViewController(root);
    auto tips = RZTipsController::create();
    tips->setTitle(std::string("如何开启"));
    // The picture's name is set before the push and before view() is asked for, because a
    // controller builds its view on first use.
    tips->imageName = "hophoto.jpg";
    nav->pushViewController(tips, false);
    ASSERT_TRUE(tips->view());
    ASSERT_TRUE(tips->scrollView);
    // 160 x 480 pixels on a 320-point-wide screen: three times as tall as wide.
    EXPECT_EQ(tips->scrollView->contentSize(), CGSizeMake(320, 960));
    EXPECT_EQ(tips->imageView->frame(), tips->scrollView->frame());
    EXPECT_EQ(tips->scrollView->frame().size.width, 320);
    EXPECT_EQ(tips->imageView->contentMode(), UIViewContentModeScaleAspectFit);
    auto item = tips->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(item);
    auto back = std::dynamic_pointer_cast<UIButton>(item->customView());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->frame().size, CGSizeMake(13, 21));
    // A root controller lies under the tips screen, so the back button has something to return to.
    // The clock step after the tap leaves an animated pop time to end.
    back->sendActionsForControlEvents(UIControlEventTouchUpInside);
    advance(1);
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(SmallViewsTest, PickerWrapperIsWhiteAndTintsItsBar)
{
    auto picker = RZImagePickerController::imagePicker();
    // This check must come before the first call of view(), which would itself load the view and
    // hide whether the factory had done so.
    EXPECT_TRUE(picker->isViewLoaded());
    EXPECT_TRUE(picker->view()->backgroundColor()->isEqual(UIColor::whiteColor()));
    // The picker is not put on screen here, so the appearance call is made by hand; the bar's tint
    // is checked after it.
    picker->viewWillAppear(false);
    EXPECT_TRUE(picker->navigationBar()->tintColor()->isEqual(UIColor::colorWithRed(254 / 255.0, 36 / 255.0, 84 / 255.0, 1)));
}

// Collects the original picture of each pick in order, so the vector's size also tells how often
// the delegate was called.
struct PickListener : UIImagePickerControllerDelegate {
    std::vector<std::shared_ptr<UIImage>> picked;
    void imagePickerController(UIImagePickerController&, const UIImagePickerInfo& info) override { picked.push_back(info.UIImagePickerControllerOriginalImage); }
};

TEST_F(SmallViewsTest, SystemPickerOffersTheLibraryFolder)
{
    // The folder gets two pictures and a text file. b.jpg is written before a.png, so finding
    // a.png first shows that the paths are not in order of writing; a count of two shows that
    // notes.txt is left out.
    const auto library = tempDir / "DCIM";
    std::filesystem::create_directories(library);
    auto jpeg = UIImageJPEGRepresentation(solidImage(30, 20, argb(255, 200, 10, 10)), 0.9);
    ASSERT_TRUE(jpeg);
    ASSERT_TRUE(NSData::writeToFile(*jpeg, (library / "b.jpg").string()));
    ASSERT_TRUE(NSData::writeToFile(std::string("not a picture"), (library / "notes.txt").string()));
    auto png = UIImagePNGRepresentation(solidImage(10, 10, argb(255, 0, 0, 255)));
    ASSERT_TRUE(NSData::writeToFile(*png, (library / "a.png").string()));
    UIImagePickerController::setPhotoLibraryPath(library.string());

    auto picker = UIImagePickerController::create();
    // The local shared pointer keeps the listener alive through the picks, whatever kind of
    // reference the picker holds.
    auto listener = std::make_shared<PickListener>();
    picker->delegate = listener;
    const auto paths = picker->photoPaths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(std::filesystem::path(paths[0]).filename(), "a.png");
    // Index 1 is b.jpg. The two pictures differ in size, so 30 x 20 proves which one was
    // delivered.
    EXPECT_TRUE(picker->pickPhotoAtIndex(1));
    ASSERT_EQ(listener->picked.size(), 1u);
    EXPECT_EQ(listener->picked[0]->size(), CGSizeMake(30, 20));
    // An index past the two paths is refused with false.
    EXPECT_FALSE(picker->pickPhotoAtIndex(5));
    EXPECT_FALSE(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeCamera));
    // The path is static; it is cleared so that later tests do not look into this test's folder.
    UIImagePickerController::setPhotoLibraryPath({});
}

} // namespace
