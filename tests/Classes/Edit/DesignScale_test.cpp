// The design scale and the binding frame: the model table, the screen-derived fallback, the profile
// configuration and what a bad profile does.
#include "CanvasTestSupport.h"

#include <Edit/View/EditCellViews/RZDesignScale.h>
#include <Edit/View/EditCellViews/RZEditBasicView.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSData.h>

#include <filesystem>

using namespace canvas_test;

namespace {

// Checks how a design is scaled to a device. A model name and a screen size go through a profile
// to two factors, prectent from the height and prectentW from the width, and a binding turns a
// slot's X, Y, W and H into an element's frame with them. The first tests pass the device and
// profile in by hand. The fixture tests go through RZDesignScale::current() or a bound element,
// which read the device, screen and main bundle set at that moment, so those have to be in place
// before the call.
struct ScaleCase {
    const char* model;
    double width, height;
    double prectent, prectentW;
};

TEST(DesignScale, ModelsAndScreens)
{
    // The screen-derived factors are 0.793 * height / 568 and 0.793 * width / 320. For 375 x 667
    // that gives 0.93121... and 0.929296875; for 320 x 568 both are plain 0.793.
    const ScaleCase cases[] = {
        { "iPhone7,2", 375, 667, 0.9312165492957747, 0.929296875 },
        { "iPhone7,1", 414, 736, 0.793 * 736 / 568, 0.793 * 414 / 320 },
        // Every other model is scaled by its own screen, not by a fixed 0.793.
        { "iPhone4,1", 320, 480, 0.6701408450704226, 0.793 },
        { "iPhone6,2", 320, 568, 0.793, 0.793 },
        { "iPhone8,2", 414, 736, 0.793 * 736 / 568, 0.793 * 414 / 320 },
        { "", 375, 667, 0.9312165492957747, 0.929296875 },
        // The model is exact text.
        { "iphone7,2", 320, 568, 0.793, 0.793 },
    };
    for (const auto& c : cases) {
        auto s = RZDesignScale::forDevice(c.model, c.width, c.height, RZDesignScale::builtInProfile());
        EXPECT_DOUBLE_EQ(s.prectent, c.prectent) << c.model << " " << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(s.prectentW, c.prectentW) << c.model << " " << c.width << "x" << c.height;
    }
}

TEST(DesignScale, ProfileNamesFixedFactorsOrTheScreen)
{
    auto profile = RZDesignScale::parseProfile(R"({"models": {"iPhone7,2": "screen", "Pad1,1": {"prectent": 1.5, "prectentW": 1.25}}})");
    ASSERT_TRUE(profile);
    // By its screen this device would get 0.793 * 1024 / 568, about 1.43, and 0.793 * 768 / 320,
    // about 1.90, so 1.5 and 1.25 can come from nowhere but the profile entry.
    auto pad = RZDesignScale::forDevice("Pad1,1", 768, 1024, *profile);
    EXPECT_DOUBLE_EQ(pad.prectent, 1.5);
    EXPECT_DOUBLE_EQ(pad.prectentW, 1.25);
    auto phone = RZDesignScale::forDevice("iPhone7,2", 375, 667, *profile);
    EXPECT_DOUBLE_EQ(phone.prectent, 0.9312165492957747);

    // One bad entry rejects the whole profile: a wrong root or models type, a missing models key,
    // a word other than "screen", a missing factor, a factor of zero or below, or text that is cut
    // off.
    const char* bad[] = { "", "[]", "{}", R"({"models": []})", R"({"models": {"X": "fixed"}})", R"({"models": {"X": {"prectent": 1}}})",
        R"({"models": {"X": {"prectent": 0, "prectentW": 1}}})", R"({"models": {"X": {"prectent": -1, "prectentW": 1}}})", "{\"models\": {" };
    for (const char* text : bad)
        EXPECT_FALSE(RZDesignScale::parseProfile(text)) << text;
}

TEST(DesignScale, TheBundleProfileIsReadable)
{
    auto path = NSBundle::mainBundle()->pathForResource("DesignScale", "json");
    ASSERT_TRUE(path);
    auto text = NSData::dataWithContentsOfFile(*path);
    ASSERT_TRUE(text);
    auto profile = RZDesignScale::parseProfile(*text);
    ASSERT_TRUE(profile);
    EXPECT_TRUE(profile->count("iPhone7,2"));
    EXPECT_TRUE(profile->count("iPhone7,1"));
}

class DesignScaleBundleTest : public CanvasTest {};

TEST_F(DesignScaleBundleTest, ABrokenProfileFileFallsBackToTheBuiltInOne)
{
    // A bundle whose profile is not JSON: the device is still scaled, by its screen.
    auto bundle = tempDir / "bundle";
    std::filesystem::create_directories(bundle);
    ASSERT_TRUE(NSData::writeToFile(std::string("{not json"), (bundle / "DesignScale.json").string()));
    // The path is switched before current() is called, so the lookup finds the broken file. The
    // expected factors are those of a 375 x 667 screen.
    NSBundle::setMainBundlePath(bundle.string());
    auto s = RZDesignScale::current();
    EXPECT_DOUBLE_EQ(s.prectent, 0.9312165492957747);
    EXPECT_DOUBLE_EQ(s.prectentW, 0.929296875);
}

TEST_F(DesignScaleBundleTest, ElementsAndTheSharedFunctionAgree)
{
    const RZDesignScale shared = RZDesignScale::current();
    auto element = RZEditBasicView::initWithFrame();
    EXPECT_DOUBLE_EQ(element->prectent, shared.prectent);
    EXPECT_DOUBLE_EQ(element->prectentW, shared.prectentW);
}

struct FrameCase {
    const char* model;
    double sw, sh;
    double x, y, w, h;
    CGRect expected;
};

TEST_F(DesignScaleBundleTest, BindingFrames)
{
    const double p = 0.9312165492957747, pw = 0.929296875;
    // The height factor scales x, y and the height; the width alone takes the width factor. On 375
    // x 667 a width of 100 becomes 92.9296875, while a height of 50 becomes about 46.56.
    const FrameCase cases[] = {
        { "iPhone7,2", 375, 667, 10, 20, 100, 50, CGRectMake(10 * p, 20 * p, 100 * pw, 50 * p) },
        // Zero width and height become one design unit.
        { "iPhone7,2", 375, 667, 5, 6, 0, 0, CGRectMake(5 * p, 6 * p, 1 * pw, 1 * p) },
        { "iPhone4,1", 320, 480, 10, 20, 100, 50, CGRectMake(10 * 0.6701408450704226, 20 * 0.6701408450704226, 100 * 0.793, 50 * 0.6701408450704226) },
        { "iPhone6,2", 320, 568, 10, 20, 100, 50, CGRectMake(7.93, 15.86, 79.3, 39.65) },
    };
    for (const auto& c : cases) {
        // Model and screen are set before the element is made and bound, so the frame is worked
        // out for this case's device and not the previous one's.
        Device::update([&](DeviceFacts& d) { d.model = c.model; });
        UIScreen::configure(CGSizeMake(c.sw, c.sh), 2);
        auto slot = std::make_shared<RZModelMedia>();
        slot->X = c.x, slot->Y = c.y, slot->W = c.w, slot->H = c.h;
        auto element = RZEditBasicView::initWithFrame();
        element->setModelMedia(slot);
        const CGRect f = element->frame();
        EXPECT_NEAR(f.origin.x, c.expected.origin.x, 1e-9) << c.model;
        EXPECT_NEAR(f.origin.y, c.expected.origin.y, 1e-9) << c.model;
        EXPECT_NEAR(f.size.width, c.expected.size.width, 1e-9) << c.model;
        EXPECT_NEAR(f.size.height, c.expected.size.height, 1e-9) << c.model;
        // The replacement of zero by one is written back to the slot itself, not just used for the
        // frame.
        if (c.w == 0) {
            EXPECT_EQ(slot->W, 1);
            EXPECT_EQ(slot->H, 1);
        }
    }
}

} // namespace
