// The blurred backdrop over a real window: snapshot on the main thread, blur on a worker, picture
// back on the main queue.
#include "UIKitTestSupport.h"
#include "support/FolioTest.h"

#include <Main/View/GlazeView.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>

using namespace uikit_test;

namespace {

// Lays a blurred backdrop over a window of one flat colour and checks the resulting pixels.
// blurredWith loads the view, starts the blur and pumps the main queue until a picture arrives,
// optionally starting a second blur on the same view. Since blurring a flat colour leaves it
// unchanged away from the borders, the expected values contain just the preset's saturation and
// its darkening.
class GlazeViewTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        UIScreen::configure(CGSizeMake(320, 568), 2);
        window = UIWindow::create(CGRectMake(0, 0, 320, 568));
        window->setBackgroundColor(UIColor::colorWithRed(150 / 255.0, 120 / 255.0, 100 / 255.0, 1));
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // The window is hidden and released before the screen is reset, so it does not outlive the
        // screen size it was made for.
        window->setHidden(true);
        window = nullptr;
        UIScreen::resetToDefault();
        FolioTest::TearDown();
    }
    std::shared_ptr<UIImage> blurredWith(const std::shared_ptr<GlazeColorComponents>& first,
        const std::shared_ptr<GlazeColorComponents>& second = nullptr)
    {
        auto glaze = GlazeView::load(window, CGRectMake(0, 0, 320, 568));
        glaze->blurWithColor(first);
        // Holds however fast the worker is: the picture is delivered on the main queue, and this
        // thread has not pumped it yet.
        EXPECT_FALSE(glaze->backgroundImageView->image()); // nothing until the worker is done
        EXPECT_TRUE(runUntil([&] { return glaze->backgroundImageView->image() != nullptr; }));
        if (second) {
            auto before = glaze->backgroundImageView->image();
            glaze->blurWithColor(second);
            // Waits for a different object, as the first picture is still set. Holding it in
            // before keeps the comparison meaningful.
            EXPECT_TRUE(runUntil([&] { return glaze->backgroundImageView->image() != before; }));
        }
        return glaze->backgroundImageView->image();
    }
    std::shared_ptr<UIWindow> window;
};

TEST_F(GlazeViewTest, LoadPlacesTheBackdropAboveItsParent)
{
    auto glaze = GlazeView::load(window, CGRectMake(0, 0, 320, 568));
    // Placed one full height above the requested rectangle, at y = 0 - 568, so it starts out of
    // view.
    EXPECT_EQ(glaze->frame(), CGRectMake(0, -568, 320, 568));
    EXPECT_EQ(glaze->location, CGPointZero);
    EXPECT_EQ(glaze->blurType, 0);
    EXPECT_EQ(glaze->backgroundImageView->frame(), CGRectMake(0, 0, 320, 568));
    EXPECT_EQ(glaze->parent.lock(), window);
}

TEST_F(GlazeViewTest, LightPresetGivesAQuarterSizeSaturatedHalfDarkPicture)
{
    auto picture = blurredWith(GlazeColorComponents::lightEffect());
    ASSERT_TRUE(picture);
    EXPECT_EQ(CGImageGetWidth(picture->CGImage()), 80u);
    EXPECT_EQ(CGImageGetHeight(picture->CGImage()), 142u);
    const uint32_t p = pixel(picture, 40, 70);
    // The luminance L is 31.89 + 85.824 + 7.22 = 124.934. Red becomes 124.934 + 1.8 * 25.066,
    // about 170, and is then halved to about 85; green ends near 58 and blue near 40.
    const double s = double(1.8f), L = 0.2126 * 150 + 0.7152 * 120 + 0.0722 * 100;
    EXPECT_NEAR(double(redOf(p)), (L + s * (150 - L)) / 2, 2.5);
    EXPECT_NEAR(double(greenOf(p)), (L + s * (120 - L)) / 2, 2.5);
    EXPECT_NEAR(double(blueOf(p)), (L + s * (100 - L)) / 2, 2.5);
}

TEST_F(GlazeViewTest, CoralPresetKeepsSaturation)
{
    auto picture = blurredWith(GlazeColorComponents::coralEffect());
    ASSERT_TRUE(picture);
    const uint32_t p = pixel(picture, 40, 70);
    // With colours kept as they are, just the halving remains: 150, 120 and 100 become 75, 60 and
    // 50.
    EXPECT_NEAR(double(redOf(p)), 75, 1.5);
    EXPECT_NEAR(double(greenOf(p)), 60, 1.5);
    EXPECT_NEAR(double(blueOf(p)), 50, 1.5);
}

TEST_F(GlazeViewTest, TheFirstPresetStays)
{
    auto light = blurredWith(GlazeColorComponents::lightEffect());
    // The second call does produce a new picture, which blurredWith waits for, yet it must have
    // the pixels of the light preset.
    auto again = blurredWith(GlazeColorComponents::lightEffect(), GlazeColorComponents::darkEffect());
    ASSERT_TRUE(light && again);
    EXPECT_EQ(pixel(again, 40, 70), pixel(light, 40, 70));
}

TEST_F(GlazeViewTest, PresetValues)
{
    auto light = GlazeColorComponents::lightEffect();
    EXPECT_EQ(light->radius, 6);
    // This is the float 1.8 stored in a double, so comparing with the literal 1.8 would fail.
    EXPECT_EQ(light->saturationDeltaFactor, 1.7999999523162842);
    EXPECT_EQ(GlazeColorComponents::darkEffect()->radius, 7);
    EXPECT_EQ(GlazeColorComponents::darkEffect()->saturationDeltaFactor, 1.5);
    EXPECT_EQ(GlazeColorComponents::coralEffect()->radius, 1);
    EXPECT_EQ(GlazeColorComponents::neonEffect()->tintColor->CGColor()->alpha(), double(0.1f));
    EXPECT_FALSE(GlazeColorComponents::skyEffect()->maskImage);
}

} // namespace
