// Layer animations on the manual clock: presentation values, timing, callbacks and replacement.
#include "support/FolioTest.h"

#include <QuartzCore/QuartzCore.h>

#include <cmath>
#include <limits>

namespace {

// Checks layer animations by adding them to a layer, moving a manual clock with advance() and
// comparing the presentation layer with values worked out by hand. The model layer keeps its own
// values throughout, so tests often read both. Delegate calls are logged as short strings in a
// recorder, which shows their order as well as their number. Times add up within a test, because
// the clock is never set back between steps. Later tests use the same clock for display links, and
// the last one covers the layer tree alone.
struct Recorder : CAAnimationDelegate {
    std::vector<std::string> events;
    // Filled on stops only, so an index here counts stops and does not line up with the event
    // list.
    std::vector<Json> tags;
    void animationDidStart(CAAnimation& a) override { events.push_back("start"); }
    void animationDidStop(CAAnimation& a, bool finished) override
    {
        events.push_back(finished ? "stop:finished" : "stop:cut");
        tags.push_back(a.valueForKey("RiseAnimationID"));
    }
};

class AnimationTest : public FolioTest {
protected:
    // Created with the fixture object, before SetUp runs, and new for each test, so no animation
    // or event carries over.
    std::shared_ptr<CALayer> layer = CALayer::layer();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();

    // Asks for the presentation layer anew on each call, so the value belongs to the current clock
    // time; a presentation layer kept across an advance might not.
    double presented(const std::string& key) { return layer->presentationLayer()->valueForKeyPath(key).doubleValue(); }
    CGPoint presentedPosition() { return layer->presentationLayer()->position(); }
};

} // namespace

TEST_F(AnimationTest, BasicAnimationInterpolatesThePresentationAndLeavesTheModel)
{
    // A model value that differs from both ends of the animation, so the checks can tell which of
    // the two layers they see.
    layer->setPosition({ 10, 10 });
    auto a = CABasicAnimation::animationWithKeyPath("position.x");
    a->setFromValue(0.0);
    a->setToValue(100.0);
    a->setDuration(1);
    a->setDelegate(recorder);
    layer->addAnimation(a, "move");
    advance(0.25);
    // A quarter of the way from 0 to 100.
    EXPECT_NEAR(presented("position.x"), 25, 1e-9);
    EXPECT_EQ(layer->position().x, 10); // the model is untouched
    EXPECT_EQ(recorder->events, std::vector<std::string> { "start" });
    // Brings the total to 1.05 s, just past the end.
    advance(0.8);
    // Removed on completion: the model shows again.
    EXPECT_EQ(presentedPosition().x, 10);
    EXPECT_EQ(layer->animationForKey("move"), nullptr);
    EXPECT_EQ((recorder->events), (std::vector<std::string> { "start", "stop:finished" }));
}

TEST_F(AnimationTest, MissingEndsAreTheLayersCurrentValue)
{
    layer->setOpacity(0.5);
    auto from = CABasicAnimation::animationWithKeyPath("opacity");
    from->setFromValue(0.0);
    from->setDuration(1);
    layer->addAnimation(from, "f");
    advance(0.5);
    // Runs from 0 to the layer's 0.5, so halfway is 0.25.
    EXPECT_NEAR(presented("opacity"), 0.25, 1e-6);
    // Without this the first animation would still be running and act on the same property as the
    // second.
    layer->removeAllAnimations();
    auto to = CABasicAnimation::animationWithKeyPath("opacity");
    to->setToValue(1.0);
    to->setDuration(1);
    layer->addAnimation(to, "t");
    advance(0.5);
    // Now the start is the missing end: from 0.5 to 1, halfway is 0.75.
    EXPECT_NEAR(presented("opacity"), 0.75, 1e-6);
}

TEST_F(AnimationTest, SameKeyReplacesTheRunningAnimationWhichStopsUnfinished)
{
    auto first = CABasicAnimation::animationWithKeyPath("opacity");
    first->setFromValue(0.0);
    first->setToValue(1.0);
    first->setDuration(1);
    first->setDelegate(recorder);
    // The tag is an arbitrary value stored on the animation; the recorder reads it back on a stop
    // to tell which of the two has ended.
    first->setValue(1, "RiseAnimationID");
    layer->addAnimation(first, "fade");
    advance(0.1);
    auto second = CABasicAnimation::animationWithKeyPath("opacity");
    second->setFromValue(1.0);
    second->setToValue(0.0);
    second->setDuration(1);
    second->setDelegate(recorder);
    second->setValue(2, "RiseAnimationID");
    layer->addAnimation(second, "fade");
    advance(0.05);
    EXPECT_EQ(layer->animationKeys(), std::vector<std::string> { "fade" });
    // Guards the indexing below.
    ASSERT_GE(recorder->events.size(), 2u);
    // Index 0 is the first animation's start. Finding the cut at index 1 also proves that the
    // replaced animation is told to stop before the new one reports its start.
    EXPECT_EQ(recorder->events[1], "stop:cut");
    EXPECT_EQ(recorder->tags[0], 1); // the copy carries its tag to the delegate
    // The second has now run for 1.05 s and ends by itself.
    advance(1);
    EXPECT_EQ(recorder->events.back(), "stop:finished");
    EXPECT_EQ(recorder->tags.back(), 2);
}

TEST_F(AnimationTest, BeginTimeDelaysAndBackwardsFillShowsTheStartValue)
{
    layer->setOpacity(1);
    auto a = CABasicAnimation::animationWithKeyPath("opacity");
    a->setFromValue(0.0);
    a->setToValue(0.5);
    a->setDuration(1);
    // Begin times are absolute, so the delay is added to the current media time.
    a->setBeginTime(CACurrentMediaTime() + 0.5);
    a->setDelegate(recorder);
    layer->addAnimation(a, "late");
    advance(0.25);
    EXPECT_NEAR(presented("opacity"), 1, 1e-6); // not begun, no backwards fill
    EXPECT_TRUE(recorder->events.empty());
    advance(0.5);
    // At 0.75 s the animation is 0.25 s in: a quarter of the way from 0 to 0.5 is 0.125.
    EXPECT_NEAR(presented("opacity"), 0.125, 1e-6);
    EXPECT_EQ(recorder->events, std::vector<std::string> { "start" });

    auto b = CABasicAnimation::animationWithKeyPath("position.y");
    b->setFromValue(40.0);
    b->setToValue(80.0);
    // No duration is set, and none matters, because the value is read before the animation begins.
    b->setBeginTime(CACurrentMediaTime() + 1);
    b->setFillMode(kCAFillModeBackwards);
    layer->addAnimation(b, "held");
    advance(0.5);
    // Halfway through the delay the start value already shows, unlike in the first part, where the
    // model did.
    EXPECT_NEAR(presented("position.y"), 40, 1e-9);
}

TEST_F(AnimationTest, RepeatAutoreverseAndSpeed)
{
    struct Case {
        // A count of 0 plays once, just like 1. The way back of an autoreversing run is not
        // counted as a repeat, so such a run of 1 s takes 2 s in all.
        float repeat;
        bool autoreverse;
        float speed;
        double at;
        double expected;
    };
    // 0 -> 100 over 1 s, read at `at` seconds after adding (each case on a layer of its own).
    const Case cases[] = {
        { 2, false, 1, 1.25, 25 },   // second run
        { 1, true, 1, 1.25, 75 },    // on the way back
        { 1, true, 1, 1.75, 25 },
        { 0, false, 2, 0.25, 50 },   // twice as fast
        { 2.5f, false, 1, 2.25, 25 },
    };
    for (const auto& c : cases) {
        auto l = CALayer::layer();
        auto a = CABasicAnimation::animationWithKeyPath("position.x");
        a->setFromValue(0.0);
        a->setToValue(100.0);
        a->setDuration(1);
        a->setRepeatCount(c.repeat);
        a->setAutoreverses(c.autoreverse);
        a->setSpeed(c.speed);
        l->addAnimation(a, "k");
        advance(c.at);
        EXPECT_NEAR(l->presentationLayer()->position().x, c.expected, 1e-6) << "repeat " << c.repeat << " at " << c.at;
        // The cases are read while their animation is still running, so it is taken off before the
        // clock moves on for the next one.
        l->removeAllAnimations();
    }
}

TEST_F(AnimationTest, ForeverNeverStopsAndHeldEndStaysAfterFinishing)
{
    auto spin = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
    spin->setFromValue(0.0);
    spin->setToValue(2 * M_PI);
    spin->setDuration(0.8);
    spin->setRepeatCount(HUGE_VALF);
    spin->setDelegate(recorder);
    layer->addAnimation(spin, "rotation");
    advance(100.2);
    EXPECT_NEAR(presented("transform.rotation.z"), M_PI / 2, 1e-6); // 100.2 = 125 turns + a quarter
    // Completed turns are not reported: an endless animation gives one start and no stop.
    EXPECT_EQ(recorder->events, std::vector<std::string> { "start" });

    auto other = CALayer::layer();
    auto hold = CABasicAnimation::animationWithKeyPath("opacity");
    hold->setFromValue(1.0);
    hold->setToValue(0.0);
    hold->setDuration(0.5);
    // Both settings are needed to hold the end: this one keeps the animation on the layer, and the
    // forwards fill keeps its last value showing after 0.5 s.
    hold->setRemovedOnCompletion(false);
    hold->setFillMode(kCAFillModeForwards);
    other->addAnimation(hold, "out");
    advance(2);
    EXPECT_NEAR(other->presentationLayer()->opacity(), 0, 1e-6);
    EXPECT_NE(other->animationForKey("out"), nullptr);
    // Holding the end changes only what is shown; removing the animation would bring the model's 1
    // back.
    EXPECT_EQ(other->opacity(), 1);
}

TEST_F(AnimationTest, TimingFunctionsShapeProgress)
{
    auto linear = CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear);
    auto easeIn = CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseIn);
    auto easeOut = CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseOut);
    auto easeInOut = CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut);
    EXPECT_NEAR(linear->evaluate(0.3), 0.3, 1e-9);
    // At half the time an ease-in is still behind linear progress and an ease-out is already
    // ahead.
    EXPECT_LT(easeIn->evaluate(0.5), 0.5);
    EXPECT_GT(easeOut->evaluate(0.5), 0.5);
    EXPECT_NEAR(easeInOut->evaluate(0.5), 0.5, 1e-6);
    EXPECT_NEAR(easeInOut->evaluate(0), 0, 1e-9);
    EXPECT_NEAR(easeInOut->evaluate(1), 1, 1e-9);
    auto custom = CAMediaTimingFunction::functionWithControlPoints(0.5, 0, 0.5, 1);
    float cp[2];
    // Index 0 is the fixed start (0, 0) and index 3 the fixed end (1, 1), so index 2 is the second
    // pair passed above.
    custom->getControlPointAtIndex(2, cp);
    EXPECT_FLOAT_EQ(cp[0], 0.5f);
    EXPECT_FLOAT_EQ(cp[1], 1.0f);
    // Symmetric control points: the middle stays at the middle, the curve is steep there.
    EXPECT_NEAR(custom->evaluate(0.5), 0.5, 1e-6);
    // The argument is time along the x axis, not the curve's own parameter. At x = 0.25 that
    // parameter is about 0.2, which gives y of about 0.11.
    EXPECT_LT(custom->evaluate(0.25), 0.2);
}

TEST_F(AnimationTest, KeyframesFollowKeyTimesAndPaths)
{
    auto k = CAKeyframeAnimation::animationWithKeyPath("position.y");
    k->setValues({ 0.0, 100.0, 50.0 });
    // One time per value, rising, as fractions of the duration and not as seconds.
    k->setKeyTimes({ 0, 0.2, 1 });
    k->setDuration(1);
    layer->addAnimation(k, "bounce");
    advance(0.1);
    // Halfway through the first segment, which lasts only 0.2 s.
    EXPECT_NEAR(presented("position.y"), 50, 1e-6);
    advance(0.5); // 0.6: halfway down the second segment
    // (0.6 - 0.2) / 0.8 = 0.5, so the value is midway between 100 and 50.
    EXPECT_NEAR(presented("position.y"), 75, 1e-6);

    auto path = CGPathCreateMutable();
    CGPathMoveToPoint(path, nullptr, 0, 0);
    CGPathAddLineToPoint(path, nullptr, 100, 0);
    // Both segments are 100 long, so pacing by length and giving the segments equal time lead to
    // the same point here; this path does not tell the two apart.
    CGPathAddLineToPoint(path, nullptr, 100, 100);
    auto p = CAKeyframeAnimation::animationWithKeyPath("position");
    p->setPath(path);
    p->setDuration(2);
    auto l = CALayer::layer();
    l->addAnimation(p, "curve");
    advance(1.5); // three quarters of 200 points of path
    CGPoint at = l->presentationLayer()->position();
    EXPECT_NEAR(at.x, 100, 1e-6);
    EXPECT_NEAR(at.y, 50, 1e-6);
}

TEST_F(AnimationTest, TheTimingFunctionShapesBasicKeyframeAndTransitionProgressAlike)
{
    auto easeIn = CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseIn);
    const double shaped = easeIn->evaluate(0.4);
    // Makes sure the curve is clearly away from linear, which would give 0.4. Otherwise the
    // comparisons below could pass with the timing function ignored.
    ASSERT_LT(shaped, 0.3);
    auto basic = CABasicAnimation::animationWithKeyPath("opacity");
    basic->setFromValue(0.0);
    basic->setToValue(1.0);
    basic->setDuration(1);
    basic->setTimingFunction(easeIn);
    auto frames = CAKeyframeAnimation::animationWithKeyPath("position.x");
    frames->setValues({ 0.0, 100.0 });
    frames->setDuration(1);
    frames->setTimingFunction(easeIn);
    layer->addAnimation(basic, "fade");
    layer->addAnimation(frames, "slide");
    advance(0.4);
    EXPECT_NEAR(presented("opacity"), shaped, 1e-6);
    EXPECT_NEAR(presented("position.x"), 100 * shaped, 1e-6);

    auto transition = CATransition::animation();
    transition->setDuration(1);
    // The transition is asked directly for its state at given times, without a layer or the clock,
    // so a plain absolute begin time will do.
    transition->setBeginTime(10);
    transition->setTimingFunction(easeIn);
    // A missing value turns into -1, which fails the comparison instead of reading an empty
    // optional.
    EXPECT_NEAR(transition->progressAt(10.4).value_or(-1), shaped, 1e-9);
    EXPECT_NEAR(transition->transitionProgressAt(10.4).value_or(-1), shaped, 1e-9);
    transition->setStartProgress(0.5);
    // The start progress squeezes the shaped value into the remaining range: with 0.5 done at the
    // start, only the other half is shaped.
    EXPECT_NEAR(transition->transitionProgressAt(10.4).value_or(-1), 0.5 + 0.5 * shaped, 1e-9);
    EXPECT_EQ(transition->transitionProgressAt(9), std::nullopt) << "not begun, no backwards fill";
}

TEST_F(AnimationTest, CumulativeRepeatsBuildOnEachOtherInBasicAndKeyframeAnimations)
{
    auto basic = CABasicAnimation::animationWithKeyPath("position.x");
    basic->setFromValue(0.0);
    basic->setToValue(10.0);
    auto frames = CAKeyframeAnimation::animationWithKeyPath("position.y");
    // The middle value is 4 and not 5, so the result shows that the key values are followed within
    // a run and not just the two ends.
    frames->setValues({ 0.0, 4.0, 10.0 });
    frames->setKeyTimes({ 0, 0.5, 1 });
    // The settings belong to the common base class, so one loop over base pointers serves both
    // kinds; the shared pointers above remain the owners.
    for (CAPropertyAnimation* a : { static_cast<CAPropertyAnimation*>(basic.get()), static_cast<CAPropertyAnimation*>(frames.get()) }) {
        a->setDuration(1);
        a->setRepeatCount(3);
        // Without this a new run would start from 0 again, and the values read below would be 5
        // and 4.
        a->setCumulative(true);
    }
    layer->addAnimation(basic, "x");
    layer->addAnimation(frames, "y");
    advance(2.5);
    EXPECT_NEAR(presentedPosition().x, 25, 1e-6) << "two whole runs of 10, then half of the third";
    // Two whole runs add 20, and the middle key value of the third adds 4.
    EXPECT_NEAR(presentedPosition().y, 24, 1e-6);
}

TEST_F(AnimationTest, CopiesKeepTheKindTheKeyPathAndTheValues)
{
    auto property = CAPropertyAnimation::animationWithKeyPath("opacity");
    auto basic = CABasicAnimation::animationWithKeyPath("position.x");
    auto spring = CASpringAnimation::animationWithKeyPath("position.y");
    auto frames = CAKeyframeAnimation::animationWithKeyPath("bounds");
    // From, to and by are set together only to be copied: these animations are never put on a
    // layer, so how the three would combine plays no part.
    for (const auto& a : { std::static_pointer_cast<CABasicAnimation>(basic), std::static_pointer_cast<CABasicAnimation>(spring) }) {
        a->setFromValue(1.0);
        a->setToValue(2.0);
        a->setByValue(3.0);
    }
    spring->setDampingRatio(0.5);
    spring->setInitialVelocity(2);
    frames->setValues({ 4.0, 5.0 });

    // The casts give null if a copy has lost its derived class, which the assertion below catches
    // before anything is dereferenced.
    auto propertyCopy = std::dynamic_pointer_cast<CAPropertyAnimation>(property->copy());
    auto basicCopy = std::dynamic_pointer_cast<CABasicAnimation>(basic->copy());
    auto springCopy = std::dynamic_pointer_cast<CASpringAnimation>(spring->copy());
    auto framesCopy = std::dynamic_pointer_cast<CAKeyframeAnimation>(frames->copy());
    ASSERT_TRUE(propertyCopy && basicCopy && springCopy && framesCopy);
    EXPECT_EQ(propertyCopy->keyPath(), "opacity");
    EXPECT_EQ(basicCopy->keyPath(), "position.x");
    EXPECT_EQ(springCopy->keyPath(), "position.y");
    EXPECT_EQ(framesCopy->keyPath(), "bounds");
    for (const CABasicAnimation* c : { static_cast<const CABasicAnimation*>(basicCopy.get()), static_cast<const CABasicAnimation*>(springCopy.get()) }) {
        EXPECT_EQ(c->fromValue(), CAValue(1.0)) << c->keyPath();
        EXPECT_EQ(c->toValue(), CAValue(2.0)) << c->keyPath();
        EXPECT_EQ(c->byValue(), CAValue(3.0)) << c->keyPath();
    }
    EXPECT_EQ(springCopy->dampingRatio(), 0.5);
    EXPECT_EQ(springCopy->initialVelocity(), 2);
    EXPECT_EQ(framesCopy->values(), (std::vector<CAValue> { 4.0, 5.0 }));
}

TEST_F(AnimationTest, GroupPartsTakeTheGroupsDurationAndTransformsInterpolate)
{
    layer->setPosition({ 50, 50 });
    auto move = CABasicAnimation::animationWithKeyPath("position.y");
    // Neither a duration nor an end value is set: the duration comes from the group and the end
    // from the layer's 50, so halfway is 35.
    move->setFromValue(20.0);
    auto fade = CABasicAnimation::animationWithKeyPath("opacity");
    fade->setFromValue(0.0);
    fade->setDuration(0.5);
    auto group = CAAnimationGroup::animation();
    group->setAnimations({ move, fade });
    group->setDuration(1);
    // Only the group has a delegate, so the stop recorded below is the group's.
    group->setDelegate(recorder);
    layer->addAnimation(group, "emerge");
    advance(0.5);
    auto p = layer->presentationLayer();
    EXPECT_NEAR(p->position().y, 35, 1e-6); // halfway over the group's 1 s
    EXPECT_NEAR(p->opacity(), 1, 1e-6);     // the fade's own 0.5 s is over
    advance(0.6);
    EXPECT_EQ(recorder->events.back(), "stop:finished");

    auto t = CABasicAnimation::animationWithKeyPath("transform");
    t->setFromValue(CATransform3DIdentity);
    t->setToValue(CATransform3DMakeScale(3, 3, 1));
    t->setDuration(1);
    auto l = CALayer::layer();
    l->addAnimation(t, "grow");
    advance(0.5);
    // The x scale goes from 1 to 3, so halfway is 2; the next check reads the same value through
    // its key path.
    EXPECT_NEAR(l->presentationLayer()->transform().m11, 2, 1e-9);
    EXPECT_NEAR(l->presentationLayer()->valueForKeyPath("transform.scale.x").doubleValue(), 2, 1e-9);
}

TEST_F(AnimationTest, DisplayLinkTicksSixtyTimesASecondInCommonModes)
{
    int ticks = 0;
    double lastStamp = 0;
    auto link = CADisplayLink::displayLinkWithBlock([&](CADisplayLink& l) {
        ++ticks;
        lastStamp = l.timestamp();
    });
    link->addToRunLoop(RunLoop::main(), NSRunLoopCommonModes);
    // The small extra keeps the 60th tick, due at the very end of the second, from being lost to
    // rounding.
    advance(1.0 + 1e-9);
    EXPECT_EQ(ticks, 60);
    EXPECT_NEAR(lastStamp, CACurrentMediaTime(), 1.0 / 60);
    // The common modes include the tracking mode, so the link keeps its rate: half a second adds
    // 30 ticks.
    RunLoop::main().setCurrentMode(UITrackingRunLoopMode);
    advance(0.5 + 1e-9);
    EXPECT_EQ(ticks, 90); // still ticking while a touch is tracked
    // The main run loop is shared, so the default mode is put back.
    RunLoop::main().setCurrentMode(NSDefaultRunLoopMode);
    link->setPaused(true);
    advance(0.5);
    EXPECT_EQ(ticks, 90);
    // Resumed first, so that the silence afterwards can only be due to the invalidation.
    link->setPaused(false);
    link->invalidate();
    advance(0.5);
    EXPECT_EQ(ticks, 90);
}

TEST_F(AnimationTest, DisplayLinkHoldsItsTargetUntilInvalidated)
{
    struct Target : NSObject {
        int frames = 0;
        void step(CADisplayLink&) { ++frames; }
    };
    std::weak_ptr<Target> weak;
    std::shared_ptr<CADisplayLink> link;
    {
        auto t = std::shared_ptr<Target>(new Target);
        // Watches the target without keeping it alive. After the block, the link is the only owner
        // left.
        weak = t;
        link = CADisplayLink::displayLinkWithTarget(t, &Target::step);
        link->addToRunLoop(RunLoop::main(), NSRunLoopCommonModes);
    }
    advance(0.1);
    ASSERT_FALSE(weak.expired());
    // A tenth of a second at sixty ticks a second.
    EXPECT_EQ(weak.lock()->frames, 6);
    link->invalidate();
    // The test still holds the link itself, so it is the invalidation that lets the target go.
    EXPECT_TRUE(weak.expired());
}

TEST_F(AnimationTest, LayerTreeRefusesCyclesAndKeepsOrder)
{
    auto a = CALayer::layer(), b = CALayer::layer(), c = CALayer::layer();
    a->addSublayer(b);
    b->addSublayer(c);
    c->addSublayer(a); // would make a cycle
    // The refused call leaves both sides as they were: the root gains no parent and the leaf no
    // child.
    EXPECT_EQ(a->superlayer(), nullptr);
    EXPECT_TRUE(c->sublayers().empty());
    auto d = CALayer::layer();
    // Below means earlier in the list of sublayers.
    a->insertSublayerBelow(d, b);
    EXPECT_EQ(a->sublayers().front(), d);
    a->addSublayer(d); // moving within the same parent
    EXPECT_EQ(a->sublayers().back(), d);
    // Adding a layer that is already there moves it to the end and does not list it twice.
    EXPECT_EQ(a->sublayers().size(), 2u);
    // None of these layers was given a position or bounds, so the conversion from c through b to a
    // leaves the point unchanged.
    EXPECT_EQ(c->convertPointToLayer({ 1, 2 }, a), CGPointMake(1, 2));
}
