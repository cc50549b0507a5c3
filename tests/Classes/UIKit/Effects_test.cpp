// The UI effects on the clock: keys, real changes that outlast them, and the rise and bounce chains.
#include "support/FolioTest.h"

#include <Main/Category/UIView+Animation.h>
#include <QuartzCore/CAAnimation.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/UIView.h>

#include <algorithm>
#include <functional>

namespace {

// Runs view effects on a stepped clock and compares the model values of a view with what its
// presentation layer shows. One group of effects attaches a single layer animation under a string
// key and leaves the model alone; others change opacity, visibility or the superview for good. The
// fixture gives each test a fresh 320 x 480 parent holding one small view, and advance moves time
// between checks. Several effects share a key, so the tests that look at one effect in isolation
// use a view with no other animation on it.
class EffectsTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        parent = UIView::create(CGRectMake(0, 0, 320, 480));
        // The centre is (100 + 30, 200 + 20) = (130, 220); the bounce test repeats that 220 and
        // the 480 height as literals, so change them together.
        view = UIView::create(CGRectMake(100, 200, 60, 40));
        parent->addSubview(view);
    }
    std::shared_ptr<UIView> parent, view;
};

TEST_F(EffectsTest, EveryLayerEffectAddsItsAnimationUnderItsKey)
{
    // Pairs an effect with the key it must register under. Effects that take more than the view
    // are wrapped in lambdas to fit the common signature.
    struct Case {
        const char* key;
        std::function<void(UIView&)> run;
    };
    const Case cases[] = {
        { "revolveAnimation", UIViewAnimation::revolveAnimation },
        { "elasticitySamalltoBig", UIViewAnimation::elasticitySamalltoBig },
        { "shakeAnimation", [](UIView& v) { UIViewAnimation::shakeAnimationDuration(v, 2, 3, true); } },
        { "flyIntoLeftAnimation", UIViewAnimation::flyIntoLeftAnimation },
        { "flyIntoRightAnimation", UIViewAnimation::flyIntoRightAnimation },
        { "flyIntoTopAnimation", UIViewAnimation::flyIntoTopAnimation },
        { "flyIntoBottomAnimation", UIViewAnimation::flyIntoBottomAnimation },
        { "emrgeLeftAnimation", UIViewAnimation::emrgeLeftAnimation },
        { "emrgeRightAnimation", UIViewAnimation::emrgeRightAnimation },
        { "emrgeTopAnimation", UIViewAnimation::emrgeTopAnimation },
        { "emrgeBottomAnimation", UIViewAnimation::emrgeBottomAnimation },
        { "scaleSmalltoBigAnimation", UIViewAnimation::scaleSmalltoBigAnimation },
        { "scaleSmallEightToBigAnimation", UIViewAnimation::scaleSmallEightToBigAnimation },
        { "fadeinAnimation", UIViewAnimation::fadeinAnimation },
        { "circleRoundAnimation", UIViewAnimation::circleRoundAnimation },
        { "roundfromfarandnearAnimation", UIViewAnimation::roundfromfarandnearAnimation },
        { "curveupAnimation", UIViewAnimation::curveupAnimation },
        { "shrinkAnimation", UIViewAnimation::shrinkAnimation },
        { "falldownandshakeAnimation", UIViewAnimation::falldownandshakeAnimation },
        { "flashAnimation", UIViewAnimation::flashAnimation },
        { "shakeAnimation", UIViewAnimation::shakeAnimation },
        { "wobbleAnimation", UIViewAnimation::wobbleAnimation },
        { "tadaAnimation", UIViewAnimation::tadaAnimation },
        { "bounceinAnimation", UIViewAnimation::bounceinAnimation },
        { "bounceindownAnimation", UIViewAnimation::bounceindownAnimation },
        { "bounceindownAnimation", UIViewAnimation::bounceinupAnimation },
        { "bounceindownAnimation", UIViewAnimation::bounceinleftAnimation },
        { "bounceindownAnimation", UIViewAnimation::bounceinrightAnimation },
        { "swingAnimation", UIViewAnimation::swingAnimation },
        { "rubberbandAnimation", UIViewAnimation::rubberbandAnimation },
        { "fadeinAnimation", UIViewAnimation::leftRightShake },
        { "fadeinAnimation", [](UIView& v) { UIViewAnimation::fadeOutWithDelegate(v, nullptr); } },
        { "disappear", [](UIView& v) { UIViewAnimation::fadeOutAndBigWithDelegate(v, nullptr); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // A new view for each case, because the table repeats keys: the four directional bounces
        // share one, and leftRightShake and fadeOutWithDelegate both use the fade-in key. On a
        // shared view the count of one would prove nothing about the later effects.
        auto v = UIView::create(CGRectMake(10, 10, 40, 40));
        parent->addSubview(v);
        c.run(*v);
        EXPECT_TRUE(v->layer()->animationForKey(c.key));
        // Exactly one key, so an effect that also left a helper animation behind would fail here.
        EXPECT_EQ(v->layer()->animationKeys().size(), 1u);
        // Motion only: the model stays where it was.
        EXPECT_EQ(v->center(), CGPointMake(30, 30));
        EXPECT_EQ(v->alpha(), 1);
    }
}

TEST_F(EffectsTest, SharedKeysReplaceEachOther)
{
    UIViewAnimation::leftRightShake(*view);
    // Keeps the first animation for comparison. After the second effect the same key must give a
    // different object while the key count stays at one, which means replaced and not added beside
    // it.
    auto shake = view->layer()->animationForKey("fadeinAnimation");
    ASSERT_TRUE(shake);
    UIViewAnimation::fadeinAnimation(*view);
    EXPECT_NE(view->layer()->animationForKey("fadeinAnimation"), shake);
    EXPECT_EQ(view->layer()->animationKeys().size(), 1u);
}

TEST_F(EffectsTest, BounceInDownStartsBelowTheSuperviewAndSettles)
{
    UIViewAnimation::bounceindownAnimation(*view);
    const double H = 480, h = 40, cy = 220;
    // At time zero the centre is at 480 + 20 = 500, so the view's top edge lies exactly on the
    // parent's bottom edge and nothing of it shows.
    EXPECT_NEAR(view->layer()->presentationLayer()->position().y, H + h / 2, 0.01);
    // A fifth of a 0.8 second run, 0.16 seconds in. The view has by then shot 10 points past its
    // resting centre, to 210.
    advance(0.8 * 0.2);
    EXPECT_NEAR(view->layer()->presentationLayer()->position().y, cy - 10, 0.01);
    // Brings the total to 0.96 seconds, past the end of the run. With the animation removed, the
    // presentation falls back to the untouched model position, hence the exact comparison.
    advance(0.8);
    EXPECT_FALSE(view->layer()->animationForKey("bounceindownAnimation"));
    EXPECT_EQ(view->layer()->presentationLayer()->position().y, cy);
}

TEST_F(EffectsTest, LeftRightShakePulsesWithoutEnd)
{
    UIViewAnimation::leftRightShake(*view);
    // Over one 2 s run (ease-out) the opacity dips to 0.3 and comes back to 1.
    double lowest = 1, last = 0;
    // 100 steps of 0.02 seconds cover one 2 second run. Sampling may step over the exact minimum,
    // which is why the lowest value gets a wider tolerance than the last.
    for (int i = 0; i < 100; ++i) {
        advance(0.02);
        lowest = std::min(lowest, double(view->layer()->presentationLayer()->opacity()));
        last = view->layer()->presentationLayer()->opacity();
    }
    EXPECT_NEAR(lowest, 0.3, 0.03);
    EXPECT_NEAR(last, 1.0, 0.01);
    // Another 100 seconds is fifty further runs; an animation with a finite small repeat count
    // would have been removed by now.
    advance(100);
    EXPECT_TRUE(view->layer()->animationForKey("fadeinAnimation"));
}

// Plays the part of the caller that reveals items as their animations start. With restore off it
// still records the starts but leaves the layers as the effect set them.
struct RiseDelegate : CAAnimationDelegate {
    std::vector<uint64_t> started;
    std::vector<std::shared_ptr<UIView>> items;
    bool restore = true;
    void animationDidStart(CAAnimation& anim) override
    {
        // The index travels on the animation itself and is used directly on items, so items must
        // hold the same views in the same order as the list given to the effect.
        const uint64_t index = anim.valueForKey("RiseAnimationID").get<uint64_t>();
        started.push_back(index);
        if (restore) {
            items[index]->layer()->setOpacity(1);
            items[index]->layer()->setPosition(items[index]->center());
        }
    }
};

TEST_F(EffectsTest, RiseStaggersItemsAndLeavesThemToTheDelegate)
{
    auto delegate = std::make_shared<RiseDelegate>();
    for (int i = 0; i < 4; ++i) {
        auto item = UIView::create(CGRectMake(20 + 60 * i, 100, 40, 40));
        parent->addSubview(item);
        delegate->items.push_back(item);
    }
    // The delegate's items are filled before this call because the start callback indexes into
    // them.
    UIViewAnimation::riseAnimationWithItems(*parent, delegate->items, delegate);
    const auto first = delegate->items[0]->layer()->animationForKey("riseAnimation");
    const auto fourth = delegate->items[3]->layer()->animationForKey("riseAnimation");
    ASSERT_TRUE(first && fourth);
    // Three gaps of 0.05 seconds between the first and the fourth item.
    EXPECT_NEAR(fourth->beginTime() - first->beginTime(), 0.15, 1e-9);
    // Right after the call the model opacity is already 0, so items stay unseen while they wait
    // their turn. Making them visible again is the delegate's job.
    for (const auto& item : delegate->items)
        EXPECT_EQ(item->layer()->opacity(), 0);
    advance(0.6);
    EXPECT_EQ(delegate->started, (std::vector<uint64_t> { 0, 1, 2, 3 }));
    for (const auto& item : delegate->items)
        EXPECT_EQ(item->layer()->opacity(), 1);

    // A delegate that ignores the start: every item ends in place, invisible.
    auto ignoring = std::make_shared<RiseDelegate>();
    ignoring->restore = false;
    ignoring->items = delegate->items;
    // The first run left these views at opacity 1 through its delegate; setting it again makes the
    // starting state explicit, so the zeros below come from the second run.
    for (const auto& item : delegate->items)
        item->layer()->setOpacity(1);
    UIViewAnimation::riseAnimationWithItems(*parent, ignoring->items, ignoring);
    advance(1);
    for (const auto& item : ignoring->items) {
        EXPECT_EQ(item->layer()->opacity(), 0);
        EXPECT_FALSE(item->layer()->animationForKey("riseAnimation"));
    }

    // No items: nothing at all.
    UIViewAnimation::riseAnimationWithItems(*parent, {}, delegate);
    EXPECT_TRUE(parent->layer()->animationKeys().empty());
}

TEST_F(EffectsTest, BrounceBobsSixTimesAndLeavesItsSuperview)
{
    UIViewAnimation::brounce(*view);
    EXPECT_EQ(view->alpha(), 1); // the model jumps to the end of the fade at once
    advance(0.5 + 0.5 + 0.1);
    EXPECT_EQ(view->frame().origin.y, 205); // first bob on its way down
    // Written as the remaining time from 1.1 to 6.1 seconds plus a margin of 0.05, so the clock
    // stands at 6.15 when the removal is checked.
    advance(6.1 - 1.1 + 0.05);
    EXPECT_EQ(view->alpha(), 0);
    EXPECT_FALSE(view->superview());
    EXPECT_EQ(view->frame().origin.y, 200);

    // Without a superview every step still runs.
    auto lone = UIView::create(CGRectMake(0, 0, 10, 10));
    UIViewAnimation::brounce(*lone);
    // 7 seconds is beyond the 6.15 that the attached view needed, so the final fade must be over
    // here too.
    advance(7);
    EXPECT_EQ(lone->alpha(), 0);
}

TEST_F(EffectsTest, FadeInEndsVisibleAndElasticityCentresTheAnchor)
{
    // Starts from a visible but partial opacity, so reaching 1 shows a real change of the model.
    view->setAlpha(0.3);
    UIViewAnimation::fadein(*view);
    advance(2.1);
    EXPECT_EQ(view->alpha(), 1);

    // Moves the anchor away from the layer default of (0.5, 0.5), without which the check below
    // would pass even if the effect did nothing to it.
    view->layer()->setAnchorPoint(CGPointMake(0, 0));
    UIViewAnimation::elasticitySamalltoBig(*view);
    EXPECT_EQ(view->layer()->anchorPoint(), CGPointMake(0.5, 0.5));
}

TEST_F(EffectsTest, BreathHidesAndBreathFiveTimesShowsWithItsCompletion)
{
    UIViewAnimation::breath(*view);
    advance(2.1);
    EXPECT_EQ(view->alpha(), 0);
    EXPECT_TRUE(view->isHidden());

    std::vector<bool> finished;
    // Depends on the state breath left behind: the view is hidden with alpha 0. It has to become
    // unhidden at once, before time passes, or the pulses would not be visible.
    UIViewAnimation::breathFiveTimesWithCompletion(*view, [&](bool f) { finished.push_back(f); });
    EXPECT_FALSE(view->isHidden());
    advance(3.1);
    EXPECT_EQ(view->alpha(), 1);
    // One entry holding true: the completion ran a single time and reported a finished animation.
    EXPECT_EQ(finished, std::vector<bool> { true });
}

} // namespace
