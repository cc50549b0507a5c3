// Screen transitions on the key window's layer and the time texts of device-made records.
#include "support/FolioTest.h"

#include <Foundation/Device.h>
#include <Foundation/NSDate.h>
#include <Main/Category/NSObject+Transtion.h>
#include <QuartzCore/CAAnimation.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/UIWindow.h>

#include <regex>

namespace {

// These tests fix what the results depend on, the clock, the device's time zone and the key
// window, and then compare exact values.
class TimeTextsTest : public FolioTest {};

TEST_F(TimeTextsTest, CreatAtIsLocalTimeInTheDevicesZone)
{
    pinNow(1436085000.4); // 2015-07-05 08:30:00.4 UTC
    Device::update([](DeviceFacts& d) { d.timeZone = "Asia/Shanghai"; });
    // Shanghai is eight hours ahead of UTC, so 08:30 becomes 16:30; the fraction of 0.4 seconds is
    // dropped.
    EXPECT_EQ(NSObjectTranstion::creatAt(), "2015-07-05 16:30:00");
    EXPECT_EQ(NSObjectTranstion::creatAt(), NSObjectTranstion::creatAt());
    Device::update([](DeviceFacts& d) { d.timeZone = "UTC"; });
    EXPECT_EQ(NSObjectTranstion::creatAt(), "2015-07-05 08:30:00");
    // This form keeps the fraction as three digits, .400.
    EXPECT_EQ(NSObjectTranstion::UpdateAt(), "2015-07-05T08:30:00.400Z");
}

TEST_F(TimeTextsTest, TransitionsGoOnTheKeyWindowsLayer)
{
    // Without a key window nothing happens.
    ASSERT_FALSE(UIWindow::keyWindow());
    // Returning normally is the whole check; the assertion above rules out a key window left by an
    // earlier test.
    NSObjectTranstion::topTranstionFade();

    auto window = UIWindow::create(CGRectMake(0, 0, 320, 568));
    window->makeKeyAndVisible();
    // One row per transition. run takes no arguments, and subtype points at the library's
    // constant, so the comparison uses its actual value.
    struct Case {
        void (*run)();
        const char* type;
        const std::string* subtype;
        double duration;
    };
    const Case cases[] = {
        { NSObjectTranstion::topTranstionFade, "fade", &kCATransitionFromTop, 0.2 },
        { NSObjectTranstion::topTranstionMovein, "moveIn", &kCATransitionFromTop, 0.4 },
        { NSObjectTranstion::rightTranstionCobe, "cube", &kCATransitionFromRight, 0.4 },
        { NSObjectTranstion::leftTranstionCobe, "cube", &kCATransitionFromLeft, 0.4 },
        { NSObjectTranstion::transtionTwist, "oglFlip", &kCATransitionFromLeft, 0.4 },
        { NSObjectTranstion::transtionRippleEffect, "rippleEffect", &kCATransitionFromBottom, 0.8 },
        { NSObjectTranstion::transtionSuckEffect, "suckEffect", &kCATransitionFromBottom, 0.8 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Without this, the transition of the row before could still be found and pass for the new
        // one.
        window->layer()->removeAllAnimations();
        c.run();
        // The layer is asked at the current media time, directly after the run, while the
        // transition is still in progress.
        auto found = window->layer()->activeTransition(CACurrentMediaTime(), nullptr);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->type(), c.type);
        EXPECT_EQ(found->subtype(), *c.subtype);
        EXPECT_EQ(found->duration(), c.duration);
    }
    // Hidden so that it does not stay on as key window for later tests.
    window->setHidden(true);
}

} // namespace
