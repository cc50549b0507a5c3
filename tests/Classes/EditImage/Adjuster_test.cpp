// The picture adjuster over a picture element on a stored work's page, driven by fingers on the
// headless host: zooms multiply and turns add up into the media, a pan waits for in-place editing,
// a replacement from the photo picker starts the new picture afresh (zoom 1, no turn, "Original")
// and dismisses the picker, and a picture loaded over a placeholder is sized again when it arrives.
#include "../EditPicture/PictureTestSupport.h"

#include <Main/Controller/RZNavigationController.h>
#include <Main/Controller/RZPlaceholderController.h>
#include <UIKit/UIImageView.h>

using namespace picture_test;

namespace {

class AdjusterTest : public WindowedPictureTest {
protected:
    static Json picture(Json fields)
    {
        Json m = { { "Category", 2 }, { "Type", 1 }, { "Guid", "adjusted" }, { "X", 30 }, { "Y", 60 }, { "W", 200 }, { "H", 160 } };
        for (auto it = fields.begin(); it != fields.end(); ++it)
            m[it.key()] = it.value();
        return m;
    }
    void pinchBy(CGPoint c, double factor)
    {
        host->pinch(c, 40, 40 * factor, 0.2, 8);
        host->advance(0.05);
    }
    void turnBy(CGPoint c, double angle)
    {
        host->rotate(c, 60, angle, 0.2, 8);
        host->advance(0.05);
    }
};

TEST_F(AdjusterTest, ZoomsMultiplyTurnsAddUpAndAPanWaitsForEditing)
{
    const std::string photo = writePhoto("photo.png", quadrants(300, 240));
    auto e = open(Json::array({ picture({ { "contount", photo }, { "ImagePinch", 1 }, { "CenterX", 100 }, { "CenterY", 80 } }) }));
    ASSERT_TRUE(e);
    auto a = e->changeImageView();
    const CGPoint c = host->screenPointOf(e);
    pinchBy(c, 2);
    pinchBy(c, 1.5);
    EXPECT_NEAR(e->media()->ImagePinch, 3, 0.02) << "the saved zoom 1, times 2, times 1.5";
    EXPECT_NEAR(a->pinch, 3, 0.02);
    turnBy(c, 0.5);
    turnBy(c, -0.2);
    EXPECT_NEAR(std::abs(e->media()->ImageScale), 0.3, 0.02) << "an angle, in radians";
    EXPECT_EQ(e->media()->CenterX, a->showImgView->center().x);
    EXPECT_EQ(e->media()->CenterY, a->showImgView->center().y);
    EXPECT_NEAR(e->media()->ImagePinch, 3, 0.02) << "a turn leaves the zoom";

    // The pan begins only while in-place editing allows it.
    const size_t pans = storing->count("pan");
    host->pan(c, CGPointMake(c.x + 40, c.y), 0.2, 6);
    EXPECT_EQ(storing->count("pan"), pans);
    a->panReturn = true;
    host->pan(c, CGPointMake(c.x + 40, c.y), 0.2, 6);
    EXPECT_GT(storing->count("pan"), pans);
}

TEST_F(AdjusterTest, AReplacementStartsAfreshAndDismissesThePicker)
{
    const std::string photo = writePhoto("photo.png", quadrants(300, 240));
    auto e = open(Json::array({ picture({ { "contount", photo }, { "ImagePinch", 1 }, { "filterName", "C3" } }) }));
    ASSERT_TRUE(e);
    auto a = e->changeImageView();
    const CGPoint c = host->screenPointOf(e);
    pinchBy(c, 2);
    turnBy(c, 0.4);
    ASSERT_NEAR(a->pinch, 2, 0.02);
    ASSERT_NE(a->as, 0);

    // The photo picker (one photo, exactly) answers the adjuster and is dismissed by it.
    auto root = UIViewController::create();
    window->setRootViewController(root);
    window->addSubview(canvas);
    auto picker = RZPlaceholderController::create("PicaAssetsPickerController", "选择照片", Json { { "type", 1 }, { "maximumNumberOfSelectionPhoto", 1 } });
    root->presentViewController(RZNavigationController::initWithRootViewController(picker), false);
    host->advance(0.3);
    const std::string replacement = writePhoto("replacement.png", solidImage(400, 200, argb(255, 0, 0, 220)));
    const std::string second = writePhoto("ignored.png", solidImage(40, 20, argb(255, 0, 200, 0)));
    a->PicaAssetsPickerControllerDidFinish(picker, { replacement, second });
    host->advance(0.6);
    EXPECT_FALSE(root->presentedViewController()) << "the picker is dismissed";
    const auto& m = *e->media();
    EXPECT_EQ(m.filterName, std::optional<std::string>("Original"));
    EXPECT_EQ(m.contount, replacement);
    EXPECT_EQ(e->contount, replacement);
    EXPECT_EQ(e->originalImagePath, replacement);
    EXPECT_EQ(a->pinch, 1) << "the new picture's zoom starts again";
    EXPECT_EQ(a->as, 0) << "and so does its turn";
    EXPECT_EQ(m.ImageScale, 0);
    ASSERT_TRUE(a->showImgView->image());
    EXPECT_TRUE(near(pixel(a->showImgView->image(), 5, 5), 0, 0, 220, 4));

    // The next zoom starts from the new picture's fit, not from the old picture's zoom and turn.
    const double fit = e->pinch;
    ASSERT_GT(fit, 0);
    pinchBy(c, 2);
    EXPECT_NEAR(e->media()->ImagePinch, fit * 2, 0.03);
    EXPECT_EQ(e->media()->ImageScale, 0) << "no turn carried over";
    // The new picture reaches the stand-in as the element's original.
    ASSERT_TRUE(waitFor([&] { return !e->media()->OriginalImage.value_or("").empty(); }));
    EXPECT_EQ(server.uploadedObject(*e->media()->OriginalImage), NSData::dataWithContentsOfFile(replacement));
}

TEST_F(AdjusterTest, APictureLoadedOverAPlaceholderIsSizedAgainWhenItArrives)
{
    const std::string address = servePhoto("late.png", quadrants(300, 240));
    server.failNext("late.png", orchid::Fault::delay(400));
    auto e = open(Json::array({ picture({ { "contount", address } }) }));
    ASSERT_TRUE(e);
    auto a = e->changeImageView();
    e->imageView->setImage(solidImage(10, 10, argb(255, 90, 90, 90)));
    ASSERT_TRUE(e->OriginalImage.value_or("").empty());
    host->tap(host->screenPointOf(e));
    host->advance(0.4);
    // The placeholder first, at its own size; then the picture, at its own.
    ASSERT_TRUE(waitFor([&] {
        auto img = a->showImgView->image();
        return img && img->size().width == 300;
    }));
    EXPECT_DOUBLE_EQ(a->showImgView->bounds().size.width, 300);
    EXPECT_DOUBLE_EQ(a->showImgView->bounds().size.height, 240);
    EXPECT_FALSE(e->imageView->image()) << "handed over to the adjuster";
}

} // namespace
