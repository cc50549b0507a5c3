// View animations on the manual clock: final values at once, interpolated presentation, completion
// timing and its finished flag, delays, repeats, spring, sections and transactions.
#include "support/FolioTest.h"

#include <QuartzCore/CATransaction.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIView.h>
#include <UIKit/UIWindow.h>

#include <cmath>

namespace {

// The view starts at alpha 1 with its centre at (50, 50), and the expected numbers below count
// from there. Tests change it in an animation block, move the clock with advance() and compare the
// model, read from the view, with the values shown, read from the presentation layer.
class ViewAnimationTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        // The screen is shared by all tests, so a size or scale configured by another one is
        // undone first.
        UIScreen::resetToDefault();
        view = UIView::create(CGRectMake(0, 0, 100, 100));
    }
    // Asks for the presentation layer on every call, so the value belongs to the present moment of
    // the clock.
    double presentedAlpha() { return view->layer()->presentationLayer()->opacity(); }
    CGPoint presentedCenter() { return view->layer()->presentationLayer()->position(); }

    std::shared_ptr<UIView> view;
};

} // namespace

TEST_F(ViewAnimationTest, ModelChangesAtOnceWhileThePresentationMoves)
{
    // A list and not a flag, so that a completion called twice would show up.
    std::vector<bool> done;
    UIView::animateWithDuration(
        1, 0, UIViewAnimationOptionCurveLinear, [&] {
            view->setAlpha(0);
            view->setCenter({ 150, 50 });
        },
        [&](bool finished) { done.push_back(finished); });
    EXPECT_EQ(view->alpha(), 0);
    EXPECT_EQ(view->center(), CGPointMake(150, 50));
    // Half of a linear second: alpha is half way from 1 to 0, and x half way from 50 to 150.
    advance(0.5);
    EXPECT_NEAR(presentedAlpha(), 0.5, 1e-6);
    EXPECT_NEAR(presentedCenter().x, 100, 1e-6);
    EXPECT_TRUE(done.empty());
    advance(0.6);
    EXPECT_EQ(done, std::vector<bool> { true });
    EXPECT_NEAR(presentedAlpha(), 0, 1e-6);
}

TEST_F(ViewAnimationTest, FrameTransformAndBackgroundColourAnimate)
{
    view->setBackgroundColor(UIColor::colorWithRed(1, 0, 0, 1));
    UIView::animateWithDuration(1, 0, UIViewAnimationOptionCurveLinear, [&] {
        // The frame is set while the transform is still the identity, so the bounds grow from 100
        // to 200 wide and the centre moves from 50 to 100. Half way that is 150 and 75, with the
        // scale at 2 between 1 and 3.
        view->setFrame(CGRectMake(0, 0, 200, 100));
        view->setTransform(CGAffineTransformMakeScale(3, 3));
        view->setBackgroundColor(UIColor::colorWithRed(0, 0, 1, 1));
    }, nullptr);
    advance(0.5);
    auto p = view->layer()->presentationLayer();
    EXPECT_NEAR(p->bounds().size.width, 150, 1e-6);
    EXPECT_NEAR(p->position().x, 75, 1e-6);
    EXPECT_NEAR(p->transform().m11, 2, 1e-6);
    EXPECT_NEAR(p->backgroundColor()->red(), 0.5, 1e-6);
    EXPECT_NEAR(p->backgroundColor()->blue(), 0.5, 1e-6);
}

TEST_F(ViewAnimationTest, CurvesFromTheOptions)
{
    struct Case {
        UIViewAnimationOptions options;
        // Both bounds are exclusive, so an ease-in curve must have left 0 already but still be
        // under 0.2, behind the linear 0.25.
        double below, above; // bounds of the alpha at a quarter of the time
    };
    const Case cases[] = {
        { UIViewAnimationOptionCurveLinear, 0.249, 0.251 },
        { UIViewAnimationOptionCurveEaseIn, 0.0, 0.2 },
        { UIViewAnimationOptionCurveEaseOut, 0.3, 1.0 },
        { UIViewAnimationOptionCurveEaseInOut, 0.0, 0.2 },
        { 7u << 16, 0.0, 0.2 }, // the keyboard's curve
    };
    for (const auto& c : cases) {
        auto v = UIView::create();
        // Set outside the block, so it takes effect at once and becomes the start value of the
        // animation.
        v->setAlpha(0);
        UIView::animateWithDuration(1, 0, c.options, [&] { v->setAlpha(1); }, nullptr);
        advance(0.25);
        double a = v->layer()->presentationLayer()->opacity();
        EXPECT_GT(a, c.below) << c.options;
        EXPECT_LT(a, c.above) << c.options;
        // Lets this animation run out before the next curve is tried.
        advance(1);
    }
}

TEST_F(ViewAnimationTest, ReplacedAnimationCompletesUnfinishedAndCurrentStateOption)
{
    std::vector<std::string> done;
    UIView::animateWithDuration(1, 0, UIViewAnimationOptionCurveLinear, [&] { view->setCenter({ 250, 50 }); },
        [&](bool f) { done.push_back(f ? "first:finished" : "first:cut"); });
    advance(0.5); // presented at x = 150
    UIView::animateWithDuration(1, 0, UIViewAnimationOptionCurveLinear | UIViewAnimationOptionBeginFromCurrentState,
        [&] { view->setCenter({ 50, 50 }); }, [&](bool f) { done.push_back(f ? "second:finished" : "second:cut"); });
    // The second animation runs from the shown 150 to 50, so a hundredth of a second takes it to
    // 149. Starting from the model's 250 it would be at 248.
    advance(0.01);
    EXPECT_EQ(done, std::vector<std::string> { "first:cut" });
    EXPECT_NEAR(presentedCenter().x, 149, 0.01); // from where it was shown, not from the model
    advance(1);
    EXPECT_EQ(done.back(), "second:finished");

    // Without the option the new animation starts from the old model value.
    UIView::animateWithDuration(1, 0, UIViewAnimationOptionCurveLinear, [&] { view->setCenter({ 250, 50 }); }, nullptr);
    advance(0.5);
    UIView::animateWithDuration(1, 0, UIViewAnimationOptionCurveLinear, [&] { view->setCenter({ 50, 50 }); }, nullptr);
    // Here the start is the model's 250, although 150 was on show: after a thousandth of the way
    // to 50 it is at 249.8, inside the tolerance.
    advance(0.001);
    EXPECT_NEAR(presentedCenter().x, 250, 0.5);
}

TEST_F(ViewAnimationTest, DelayHoldsTheStartValueAndNothingChangedStillCompletes)
{
    bool done = false;
    // Half a second long after a delay of one second, so it runs from 1.0 to 1.5 on the clock. The
    // checks fall at 0.5 (still waiting), 1.25 (half way) and 1.55 (over).
    UIView::animateWithDuration(0.5, 1, UIViewAnimationOptionCurveLinear, [&] { view->setAlpha(0); }, [&](bool f) { done = f; });
    advance(0.5);
    EXPECT_NEAR(presentedAlpha(), 1, 1e-6);
    advance(0.75);
    EXPECT_NEAR(presentedAlpha(), 0.5, 1e-6);
    EXPECT_FALSE(done);
    advance(0.3);
    EXPECT_TRUE(done);

    bool empty = false;
    // The block changes nothing, so there is no animation to wait for. The completion still does
    // not run inside the call; it comes with the next turn, without the 0.3 seconds passing.
    UIView::animateWithDuration(0.3, [] {}, [&](bool f) { empty = f; });
    EXPECT_FALSE(empty);
    advance(0);
    EXPECT_TRUE(empty);
}

TEST_F(ViewAnimationTest, RepeatAndAutoreverse)
{
    bool done = false;
    UIView::animateWithDuration(1, 0, UIViewAnimationOptionCurveLinear | UIViewAnimationOptionRepeat | UIViewAnimationOptionAutoreverse,
        [&] { view->setAlpha(0); }, [&](bool) { done = true; });
    // One second out and one back: at 1.5 the alpha has returned to 0.5, at 1.75 to 0.75.
    advance(1.5);
    EXPECT_NEAR(presentedAlpha(), 0.5, 1e-6); // on the way back
    advance(0.25);
    EXPECT_NEAR(presentedAlpha(), 0.75, 1e-6);
    advance(100);
    EXPECT_FALSE(done); // for ever
    // A repeating animation ends only by being removed, and its completion then arrives in the
    // next turn.
    view->layer()->removeAllAnimations();
    advance(0);
    EXPECT_TRUE(done);
}

TEST_F(ViewAnimationTest, TouchesAreBlockedDuringAnAnimationUnlessAllowed)
{
    auto window = UIWindow::create(CGRectMake(0, 0, 320, 480));
    window->makeKeyAndVisible();
    window->addSubview(view);
    UIView::animateWithDuration(1, [&] { view->setAlpha(0.5); });
    // The point lies inside the view, yet the window itself is hit while the animation runs. The
    // alpha of 0.5 is not the reason, as the same point finds the view once the animation is over.
    EXPECT_EQ(window->hitTest({ 50, 50 }, nullptr), window);
    advance(1.1);
    EXPECT_EQ(window->hitTest({ 50, 50 }, nullptr), view);
    UIView::animateWithDuration(1, 0, UIViewAnimationOptionAllowUserInteraction, [&] { view->setAlpha(1); }, nullptr);
    EXPECT_EQ(window->hitTest({ 50, 50 }, nullptr), view);
}

TEST_F(ViewAnimationTest, SpringSettlesOnTheTarget)
{
    bool done = false;
    // The numbers are duration, delay, damping ratio, initial velocity and options.
    UIView::animateWithDuration(0.5, 0, 0.5, 5, 0, [&] { view->setCenter({ 150, 50 }); }, [&](bool f) { done = f; });
    double highest = 0;
    // 25 steps of 0.02 cover the whole half second. The peak is tracked because a single sample
    // could miss the overshoot.
    for (int i = 0; i < 25; ++i) {
        advance(0.02);
        highest = std::max(highest, presentedCenter().x);
    }
    EXPECT_GT(highest, 150); // a bouncy spring overshoots
    advance(0.1);
    EXPECT_TRUE(done);
    // Compared exactly: once the spring has ended, the value shown is the target and not the last
    // point of the curve.
    EXPECT_EQ(presentedCenter().x, 150);
    // Critically damped: no overshoot.
    UIView::animateWithDuration(0.5, 0, 1, 0, 0, [&] { view->setCenter({ 250, 50 }); }, nullptr);
    highest = 0;
    for (int i = 0; i < 30; ++i) {
        advance(0.02);
        highest = std::max(highest, presentedCenter().x);
    }
    EXPECT_LE(highest, 250 + 1e-9);
}

TEST_F(ViewAnimationTest, SectionsCallTheDidStopSelectorOnTheDelegate)
{
    // The two methods have the two forms a did-stop selector is used with here: without arguments,
    // and with the section's name and the finished flag.
    struct Owner : NSObject {
        std::vector<std::string> calls;
        void loadUnloadViews() { calls.push_back("loadUnloadViews"); }
        void stopped(const std::string& id, bool finished) { calls.push_back(id + (finished ? ":finished" : ":cut")); }
    };
    auto owner = std::shared_ptr<Owner>(new Owner);
    UIView::beginAnimations("insert");
    UIView::setAnimationDuration(0.4);
    UIView::setAnimationDelegate(owner);
    UIView::setAnimationDidStopSelector(&Owner::loadUnloadViews);
    view->layer()->setOpacity(0); // a layer's opacity animates too
    UIView::commitAnimations();
    advance(0.2);
    // The section sets no curve of its own, hence the wide tolerance around the half-way value.
    EXPECT_NEAR(presentedAlpha(), 0.5, 0.1);
    EXPECT_TRUE(owner->calls.empty());
    advance(0.25);
    EXPECT_EQ(owner->calls, std::vector<std::string> { "loadUnloadViews" });

    UIView::beginAnimations("fade");
    // The second section names its delegate again but no duration. It is over after 0.25 seconds,
    // so the 0.4 of the first section does not carry over.
    UIView::setAnimationDelegate(owner);
    UIView::setAnimationDidStopSelector(&Owner::stopped);
    view->setAlpha(1);
    UIView::commitAnimations();
    advance(0.1);
    EXPECT_EQ(owner->calls.size(), 1u);
    advance(0.15); // the default section lasts 0.2 s
    EXPECT_EQ(owner->calls.back(), "fade:finished");
}

TEST_F(ViewAnimationTest, DisabledActionsAndNestedBlocks)
{
    UIView::animateWithDuration(1, [&] {
        // The inner transaction switches off implicit actions for the changes made inside it, even
        // though an animation block surrounds it.
        CATransaction::begin();
        CATransaction::setDisableActions(true);
        view->setAlpha(0);
        CATransaction::commit();
    });
    EXPECT_FALSE(view->layer()->hasAnimations());
    UIView::performWithoutAnimation([&] { UIView::animateWithDuration(1, [&] { view->setAlpha(1); }); });
    EXPECT_FALSE(view->layer()->hasAnimations());

    // An inner block takes the outer duration unless it overrides it.
    auto a = UIView::create(), b = UIView::create();
    UIView::animateWithDuration(1, [&] {
        UIView::animateWithDuration(0.1, [&] { a->setAlpha(0); });
        UIView::animateWithDuration(0.1, 0, UIViewAnimationOptionOverrideInheritedDuration, [&] { b->setAlpha(0); }, nullptr);
    });
    // The animation is stored under the name of the layer property it drives. The inner 0.1 is
    // dropped for `a` and kept for `b`, which carries the override option.
    EXPECT_EQ(a->layer()->animationForKey("opacity")->duration(), 1);
    EXPECT_EQ(b->layer()->animationForKey("opacity")->duration(), 0.1);
}
