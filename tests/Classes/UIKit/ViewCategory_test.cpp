// Frame accessors, copies of views and the shape clips, checked on frames and pixels.
#include "UIKitTestSupport.h"
#include "support/FolioTest.h"

#include <Foundation/Device.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSData.h>
#include <Main/Category/UIView+Category.h>
#include <Main/Category/UIView+GestureRecognizer.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIView.h>

#include <filesystem>

using namespace uikit_test;

namespace {

// Holds what the tests share: receiver is the view the category functions are called on, and
// picture is what gets clipped. Their sizes differ on purpose, 60 x 40 against 200 x 100, so the
// size of a result tells which of the two it was built from.
class ViewCategoryTest : public FolioTest {
protected:
    // The screen is reached through a static call, so what a test changed there would outlive it.
    // It is put back before the base fixture takes down its own state.
    void TearDown() override
    {
        UIScreen::resetToDefault();
        FolioTest::TearDown();
    }
    std::shared_ptr<UIView> receiver = UIView::create(CGRectMake(0, 0, 60, 40));
    // One opaque colour all over, so any pixel with a low alpha after a clip was removed by the
    // clip and was not see-through before.
    std::shared_ptr<UIImage> picture = solidImage(200, 100, argb(255, 30, 160, 220));

    // True when the pixel at the given fractions of width and height was kept. The product is cut
    // to a whole pixel, so (0.5, 0.04) on 200 x 100 reads pixel (100, 4). Fractions must stay
    // below 1, since 1.0 would give a column or row just past the end.
    bool inside(const std::shared_ptr<UIImage>& clipped, double fx, double fy)
    {
        const auto cg = clipped->CGImage();
        return alphaOf(cg->pixelAt(size_t(fx * double(CGImageGetWidth(cg))), size_t(fy * double(CGImageGetHeight(cg))))) > 200;
    }
    // True when the pixel was cut away. Alphas from 50 to 200 count as neither inside nor outside,
    // so a probe that lands on a softened edge fails whichever check is made.
    bool outside(const std::shared_ptr<UIImage>& clipped, double fx, double fy)
    {
        const auto cg = clipped->CGImage();
        return alphaOf(cg->pixelAt(size_t(fx * double(CGImageGetWidth(cg))), size_t(fy * double(CGImageGetHeight(cg))))) < 50;
    }
};

// The steps build on one another, each starting from the frame the last one left, so their order
// matters to the expected numbers.
TEST_F(ViewCategoryTest, SizeSettersKeepTheOriginAndCentreSettersKeepTheSize)
{
    auto view = UIView::create(CGRectMake(10, 20, 100, 50));
    UIViewCategory::setWidth(*view, 40);
    EXPECT_EQ(view->frame(), CGRectMake(10, 20, 40, 50));
    UIViewCategory::setHeight(*view, 30);
    UIViewCategory::setX(*view, 5);
    UIViewCategory::setY(*view, 6);
    EXPECT_EQ(view->frame(), CGRectMake(5, 6, 40, 30));
    // Moving the centre has to go through the origin: with a width of 40 a centre of 100 gives x =
    // 100 - 20 = 80, and with a height of 30 a centre of 200 gives y = 200 - 15 = 185.
    UIViewCategory::setCenterX(*view, 100);
    UIViewCategory::setCenterY(*view, 200);
    EXPECT_EQ(view->frame(), CGRectMake(80, 185, 40, 30));
    UIViewCategory::setSize(*view, CGSizeMake(10, 10));
    EXPECT_EQ(view->frame(), CGRectMake(80, 185, 10, 10));
    // The resize kept the origin and not the centre, so the centre moved from 100 to 80 + 10 / 2 =
    // 85.
    EXPECT_EQ(UIViewCategory::centerX(*view), 85);
    EXPECT_EQ(UIViewCategory::width(*view), 10);
}

// Runs each outline over the 200 x 100 picture and probes points close to both sides of its edge,
// so a shape that is shifted, stretched or upside down fails.
TEST_F(ViewCategoryTest, ShapeClipsOnTheWorkedSize)
{
    struct Case {
        int64_t shape;
        std::vector<std::pair<double, double>> in, out; // fractions of width and height, top-down
    };
    // For the circle, 0.28 of the width is x = 56, 44 from the centre and kept, while 0.22 is x =
    // 44, 56 away and cut. For the triangle, (0.3, 0.3) is (60, 30), which lies above the left
    // side where x + y = 100. A circle stretched to the picture's width would fail the first pair.
    const Case cases[] = {
        // circle: radius 50 around the centre
        { 1, { { 0.5, 0.5 }, { 0.5, 0.04 }, { 0.5, 0.96 }, { 0.28, 0.5 }, { 0.72, 0.5 } }, { { 0.22, 0.5 }, { 0.78, 0.5 }, { 0.02, 0.02 }, { 0.3, 0.1 } } },
        // hexagon with flat top and bottom
        { 2, { { 0.5, 0.5 }, { 0.3, 0.03 }, { 0.7, 0.97 }, { 0.03, 0.5 }, { 0.97, 0.5 } }, { { 0.05, 0.05 }, { 0.95, 0.95 }, { 0.05, 0.95 } } },
        // triangle (0, 100) - (200, 100) - (100, 0)
        { 3, { { 0.5, 0.06 }, { 0.05, 0.96 }, { 0.95, 0.96 }, { 0.5, 0.6 } }, { { 0.1, 0.1 }, { 0.9, 0.1 }, { 0.3, 0.3 } } },
        // five-pointed star, one point up
        { 4, { { 0.5, 0.5 }, { 0.5, 0.05 }, { 0.1, 0.74 }, { 0.9, 0.74 } }, { { 0.05, 0.05 }, { 0.95, 0.05 }, { 0.5, 0.97 }, { 0.02, 0.9 }, { 0.1, 0.36 } } },
        // the resource heart: two lobes at the top, the dip on the axis, the tip at the bottom
        { 5, { { 0.25, 0.08 }, { 0.75, 0.08 }, { 0.5, 0.5 }, { 0.5, 0.95 } }, { { 0.5, 0.12 }, { 0.03, 0.95 }, { 0.97, 0.95 }, { 0.02, 0.02 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        auto clipped = UIViewCategory::shapeWith(*receiver, picture, c.shape);
        ASSERT_TRUE(clipped);
        // The result keeps the whole canvas of the picture. Even the circle, which is just 100
        // wide, is not cropped to its own bounds.
        EXPECT_EQ(clipped->size(), CGSizeMake(200, 100));
        EXPECT_EQ(clipped->scale(), 1);
        for (auto [x, y] : c.in)
            EXPECT_TRUE(inside(clipped, x, y)) << "inside at " << x << "," << y;
        for (auto [x, y] : c.out)
            EXPECT_TRUE(outside(clipped, x, y)) << "outside at " << x << "," << y;
        // Kept pixels are the picture's own, upright.
        EXPECT_EQ(pixel(clipped, 100, 50), argb(255, 30, 160, 220));
    }
}

TEST_F(ViewCategoryTest, ShapeZeroReturnsThePictureAndOtherValuesKeepNothing)
{
    // Comparing shared pointers compares addresses, so shape 0 must hand back the very same object
    // and not an equal copy. A null picture passes through as null here, unlike with shape 1,
    // where a picture is made from the receiver.
    EXPECT_EQ(UIViewCategory::shapeWith(*receiver, picture, 0), picture);
    EXPECT_EQ(UIViewCategory::shapeWith(*receiver, nullptr, 0), nullptr);
    // Numbers just past the known shapes, a negative one and a large one: the result is a
    // full-size transparent picture, not null and not the untouched original.
    for (int64_t shape : { 6, 7, -1, 100 }) {
        auto clipped = UIViewCategory::shapeWith(*receiver, picture, shape);
        ASSERT_TRUE(clipped);
        EXPECT_EQ(clipped->size(), CGSizeMake(200, 100));
        EXPECT_TRUE(outside(clipped, 0.5, 0.5));
        EXPECT_TRUE(outside(clipped, 0.1, 0.9));
    }
}

TEST_F(ViewCategoryTest, ClipOfNoPictureUsesTheReceiversColourAndSize)
{
    // With no picture given, the background colour is what fills the clip, so it must be set
    // before the call.
    receiver->setBackgroundColor(UIColor::colorWithRed(1, 0, 0, 1));
    auto disc = UIViewCategory::shapeWith(*receiver, nullptr, 1);
    ASSERT_TRUE(disc);
    EXPECT_EQ(disc->size(), CGSizeMake(60, 40));
    // The size is 60 x 40, so the radius is half the shorter side, 20. Pixel (30, 20) is the
    // centre and shows the full colour, while (2, 2) is about 33 away and must be fully clear.
    EXPECT_EQ(pixel(disc, 30, 20), argb(255, 255, 0, 0));
    EXPECT_EQ(alphaOf(pixel(disc, 2, 2)), 0u);
}

TEST_F(ViewCategoryTest, PictureOfScaleTwoComesBackAtScaleOne)
{
    // 80 x 40 pixels at scale 2 measure 40 x 20 points. The clip draws one pixel per point, so the
    // size in points stays while the pixel width drops from 80 to 40.
    auto retina = solidImage(80, 40, argb(255, 9, 99, 199), 2); // 40 x 20 points
    auto clipped = UIViewCategory::shapeWith(*receiver, retina, 2);
    ASSERT_TRUE(clipped);
    EXPECT_EQ(clipped->scale(), 1);
    EXPECT_EQ(clipped->size(), CGSizeMake(40, 20));
    EXPECT_EQ(CGImageGetWidth(clipped->CGImage()), 40u);
}

TEST_F(ViewCategoryTest, OutlineMissingOrDegenerateClipsToNothing)
{
    // A bundle without "lines.data".
    const auto empty = tempDir / "EmptyBundle";
    std::filesystem::create_directories(empty);
    // Shape 5 reads its outline from the main bundle, so pointing that at an empty folder makes
    // the file missing. The same folder stays in use below, after the file has been written into
    // it.
    NSBundle::setMainBundlePath(empty.string());
    auto none = UIViewCategory::shapeWith(*receiver, picture, 5);
    ASSERT_TRUE(none);
    EXPECT_TRUE(outside(none, 0.5, 0.5));

    // An outline whose points all share one x: no area, no division by zero.
    const std::string flat = R"({"$archiver":"FolioKeyedArchive","$version":1,"$root":{"$class":"RZUserInfoModel","$fields":{"lines":[[{"$point":[5,0]},{"$point":[5,10]},{"$point":[5,20]}]]}}})";
    ASSERT_TRUE(NSData::writeToFile(flat, (empty / "lines.data").string()));
    // The x range is 5 to 5, so its width is zero and points cannot be scaled by it. The call must
    // still return a picture, with nothing kept.
    auto degenerate = UIViewCategory::shapeWith(*receiver, picture, 5);
    ASSERT_TRUE(degenerate);
    EXPECT_TRUE(outside(degenerate, 0.5, 0.5));
    EXPECT_TRUE(outside(degenerate, 0.25, 0.5));
}

TEST_F(ViewCategoryTest, OutlineBoundsTakeTheMinimaOfTheLastList)
{
    // Two lists: a small square at the top of the axis x = 10, then one whose minima (x 5, y 5) win.
    const std::string two = R"({"$archiver":"FolioKeyedArchive","$version":1,"$root":{"$class":"RZUserInfoModel","$fields":{"lines":[)"
                            R"([{"$point":[10,0]},{"$point":[9,0]},{"$point":[9,1]},{"$point":[10,1]}],)"
                            R"([{"$point":[10,5]},{"$point":[5,5]},{"$point":[5,10]},{"$point":[10,10]}]]}}})";
    const auto bundle = tempDir / "TwoLists";
    std::filesystem::create_directories(bundle);
    ASSERT_TRUE(NSData::writeToFile(two, (bundle / "lines.data").string()));
    NSBundle::setMainBundlePath(bundle.string());
    // Bounds x 5..10, y 5..10: the second list fills the whole picture (with the smallest values of
    // all lists it would cover only the lower half).
    auto clipped = UIViewCategory::shapeWith(*receiver, picture, 5);
    // The outline above the middle is what tells the two rules apart. At a height of 0.25, with y
    // running 0..10, the point would be y = 2.5, below the first square and above the second, and
    // so clear. With y running 5..10 it is y = 6.25, inside the second.
    ASSERT_TRUE(clipped);
    EXPECT_TRUE(inside(clipped, 0.5, 0.5));
    EXPECT_TRUE(inside(clipped, 0.1, 0.25));
    EXPECT_TRUE(inside(clipped, 0.9, 0.25));
}

// Measures the pixel width behind the same 50 x 20 point view to see at which scale each helper
// draws.
TEST_F(ViewCategoryTest, ViewPicturesHaveTheirScales)
{
    auto view = UIView::create(CGRectMake(0, 0, 50, 20));
    view->setBackgroundColor(UIColor::colorWithRed(0, 1, 0, 1));
    auto small = UIViewCategory::getImageFromView(*view);
    auto sharp = UIViewCategory::getBoderImageFromView(*view);
    ASSERT_TRUE(small && sharp);
    EXPECT_EQ(small->size(), CGSizeMake(50, 20));
    // 50 points at a scale of 0.4 make 20 pixels, and at a scale of 3 they make 150. The size in
    // points stays 50 x 20 for the small picture.
    EXPECT_EQ(CGImageGetWidth(small->CGImage()), 20u);
    EXPECT_EQ(CGImageGetWidth(sharp->CGImage()), 150u);
    // The sharp picture is 150 x 60 pixels, so (75, 30) is its middle.
    EXPECT_EQ(pixel(sharp, 75, 30), argb(255, 0, 255, 0));
    auto opaque = UIViewCategory::cutOffViewImage(*view);
    EXPECT_EQ(CGImageGetWidth(opaque->CGImage()), 20u);

    auto filled = UIViewCategory::buttonImageFromColor(*view, UIColor::colorWithRed(0, 0, 1, 1));
    EXPECT_EQ(filled->scale(), 1);
    EXPECT_EQ(CGImageGetWidth(filled->CGImage()), 50u);
    // At scale 1 the picture is 50 x 20 pixels, and (49, 19) is its last one, which shows that the
    // fill reaches the far corner.
    EXPECT_EQ(pixel(filled, 49, 19), argb(255, 0, 0, 255));
}

TEST_F(ViewCategoryTest, SnapshotOnNewSystemsIsASnapshotViewNotAnImageView)
{
    // The reported system version picks the way the copy is made, so it is set before each call:
    // 8.4 gives a plain snapshot view, 6.1 an image view holding a picture.
    Device::update([](DeviceFacts& d) { d.systemVersion = "8.4"; });
    auto view = UIView::create(CGRectMake(0, 0, 30, 30));
    auto copy = UIViewCategory::customSnapshotFromView(view);
    ASSERT_TRUE(copy);
    EXPECT_EQ(dynamic_cast<UIImageView*>(copy.get()), nullptr);
    EXPECT_EQ(copy->frame().size, CGSizeMake(30, 30));

    Device::update([](DeviceFacts& d) { d.systemVersion = "6.1"; });
    auto old = UIViewCategory::resizeSnapshotFromView(view);
    ASSERT_TRUE(dynamic_cast<UIImageView*>(old.get()));
}

TEST_F(ViewCategoryTest, GestureShortcutsSetUpTheirRecognisers)
{
    // Derives from the delegate type as well, so the same object can be the target of the action
    // and a candidate for the recogniser's delegate.
    struct Target : NSObject, UIGestureRecognizerDelegate {
        int taps = 0;
        void tapped() { ++taps; }
    };
    auto target = makeObject<Target>();
    auto label = UIView::create(CGRectMake(0, 0, 10, 10));
    UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*label, target, &Target::tapped, 2);
    UIViewGestureRecognizer::addPanGestureRecognizerAddTarg(*label, target, &Target::tapped);
    UIViewGestureRecognizer::addSwipeGestureRecognizerAddTarg(*label, target, &Target::tapped, UISwipeGestureRecognizerDirectionLeft);
    UIViewGestureRecognizer::addLongPressGestureRecognizerAddTarg(*label, target, &Target::tapped);
    UIViewGestureRecognizer::addLongPressGestureRecognizerAddTarg(*label, target, &Target::tapped, 0.15);
    // The recognisers are listed in the order they were added, which is why the casts below can
    // rely on fixed positions 0 to 4.
    const auto& all = label->gestureRecognizers();
    ASSERT_EQ(all.size(), 5u);
    auto tap = std::dynamic_pointer_cast<UITapGestureRecognizer>(all[0]);
    ASSERT_TRUE(tap);
    EXPECT_EQ(tap->numberOfTapsRequired(), 2u);
    // The cast selects the delegate part of the target, whose address may differ from the start of
    // the object because Target has two bases.
    EXPECT_EQ(tap->delegate().get(), static_cast<UIGestureRecognizerDelegate*>(target.get()));
    auto pan = std::dynamic_pointer_cast<UIPanGestureRecognizer>(all[1]);
    ASSERT_TRUE(pan);
    // Touches are held back from the view while the pan is undecided, yet they are not cancelled
    // once it is recognised.
    EXPECT_TRUE(pan->delaysTouchesBegan());
    EXPECT_FALSE(pan->cancelsTouchesInView());
    auto swipe = std::dynamic_pointer_cast<UISwipeGestureRecognizer>(all[2]);
    ASSERT_TRUE(swipe);
    EXPECT_EQ(swipe->direction(), UISwipeGestureRecognizerDirectionLeft);
    EXPECT_FALSE(swipe->delegate());
    auto press = std::dynamic_pointer_cast<UILongPressGestureRecognizer>(all[3]);
    auto quick = std::dynamic_pointer_cast<UILongPressGestureRecognizer>(all[4]);
    ASSERT_TRUE(press && quick);
    // The helper called without a duration gives half a second, and the explicit 0.15 must reach
    // the recogniser unchanged.
    EXPECT_EQ(press->minimumPressDuration(), 0.5);
    EXPECT_EQ(quick->minimumPressDuration(), 0.15);
    EXPECT_EQ(press->numberOfTouchesRequired(), 1u);
}

} // namespace
