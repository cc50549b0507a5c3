/*
 * Builds Core Animation objects for a view's layer and, for some effects, chains UIKit block
 * animations instead. A layer effect reads the view's geometry once, makes its parts with basic,
 * keyframes or group, and puts the result on the layer under a string key. Such an animation
 * changes what is shown and not the layer's stored value, so an end value left empty lets the view
 * settle where it already is. The block effects write alpha, hidden or frame for good, and longer
 * ones go on from one completion handler to the next. Several effects share a key, so one can cut
 * off another of a different name.
 */
#include <Main/Category/UIView+Animation.h>

#include <Foundation/Dispatch.h>
#include <QuartzCore/CAAnimation.h>
#include <QuartzCore/CALayer.h>
#include <QuartzCore/CAMediaTimingFunction.h>
#include <UIKit/UIView.h>

#include <cfloat>
#include <cmath>

namespace UIViewAnimation {

namespace {

double deg(double degrees) { return degrees * M_PI / 180.0; }

// Taken once when an effect starts: an animation already built from these numbers does not follow
// later moves or a resized superview.
struct Geometry {
    double cx, cy, w, h, W, H;
};

// Width and height come from the frame, so a transform already set on the view is included in
// them. The zeroed start value is what leaves W and H at 0 when there is no superview.
Geometry geometryOf(UIView& view)
{
    Geometry g {};
    g.cx = view.center().x;
    g.cy = view.center().y;
    g.w = view.frame().size.width;
    g.h = view.frame().size.height;
    if (auto parent = view.superview()) {
        g.W = parent->frame().size.width;
        g.H = parent->frame().size.height;
    }
    return g;
}

std::shared_ptr<CAMediaTimingFunction> easeOut() { return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseOut); }
std::shared_ptr<CAMediaTimingFunction> easeInOut() { return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut); }

// An empty from or to value makes Core Animation use the layer's current value for that end, so
// callers can animate "from 0 to whatever it is now" without reading the property.
std::shared_ptr<CABasicAnimation> basic(const std::string& keyPath, CAValue from, CAValue to, double duration)
{
    auto a = CABasicAnimation::animationWithKeyPath(keyPath);
    a->setFromValue(from);
    a->setToValue(to);
    // A duration of 0 means "leave it unset". The parts of a group use this, so that the group's
    // duration governs them.
    if (duration > 0)
        a->setDuration(duration);
    return a;
}

// Key times are fractions of the duration and pair up with the values by index, so both lists need
// the same length. An empty list of times spaces the values evenly.
std::shared_ptr<CAKeyframeAnimation> keyframes(const std::string& keyPath, std::vector<CAValue> values, std::vector<double> keyTimes, double duration)
{
    auto a = CAKeyframeAnimation::animationWithKeyPath(keyPath);
    a->setValues(std::move(values));
    a->setKeyTimes(std::move(keyTimes));
    if (duration > 0)
        a->setDuration(duration);
    return a;
}

// The group cuts its parts off at its own duration and does not stretch them, so a part with a
// longer duration would be stopped midway.
std::shared_ptr<CAAnimationGroup> group(std::vector<std::shared_ptr<CAAnimation>> parts, double duration)
{
    auto g = CAAnimationGroup::animation();
    g->setAnimations(std::move(parts));
    g->setDuration(duration);
    return g;
}

void add(UIView& view, const std::shared_ptr<CAAnimation>& animation, const std::string& key)
{
    view.layer()->addAnimation(animation, key);
}

// A move in one direction at speed 1.5 with ease-out, shared by the fly-in effects.
void flyInto(UIView& view, const std::string& keyPath, double from, const std::string& key)
{
    // The speed divides the running time: 1.0 s at speed 1.5 is over after about 0.67 s.
    auto a = basic(keyPath, from, CAValue(), 1.0);
    a->setSpeed(1.5f);
    a->setTimingFunction(easeOut());
    add(view, a, key);
}

// Slides in from a nearby point while fading up from 0. With partDuration the move gets its own 1
// s and both parts their own ease-out, on top of the group's ease-out; without it the move has no
// duration of its own and only the group eases.
void emrge(UIView& view, const std::string& keyPath, double from, bool partDuration, const std::string& key)
{
    auto move = basic(keyPath, from, CAValue(), partDuration ? 1.0 : 0);
    if (partDuration)
        move->setTimingFunction(easeOut());
    auto fade = basic("opacity", 0.0, CAValue(), 1.0);
    if (partDuration)
        fade->setTimingFunction(easeOut());
    auto g = group({ move, fade }, 1.0);
    g->setTimingFunction(easeOut());
    add(view, g, key);
}

// Grows from nothing, makes one full turn and fades in together. The three parts carry no
// duration, so the caller's value sets the pace of them all.
void circleRound(UIView& view, double duration, const std::string& key)
{
    auto g = group({ basic("transform.scale", 0.0, CAValue(), 0), basic("transform.rotation.z", 2 * M_PI, CAValue(), 0),
                       basic("opacity", 0.0, CAValue(), 0) },
        duration);
    g->setTimingFunction(easeOut());
    add(view, g, key);
}

CATransform3D turn(double angle) { return CATransform3DMakeRotation(angle, 0, 0, 1); }
CATransform3D scaled(double s) { return CATransform3DMakeScale(s, s, s); }

const std::vector<double> kBounceTimes = { 0, 0.2, 0.3, 0.42, 0.58, 0.8, 0.96 };

// Swings around the resting coordinate c in shrinking steps: for c = 100 the stops are 110, 94,
// 104, 98, 101 and 100. The key is fixed here, so bounces along x and y replace each other.
void bounceIn(UIView& view, const std::string& keyPath, double start, double c)
{
    add(view, keyframes(keyPath, { start, c + 10, c - 6, c + 4, c - 2, c + 1, c }, kBounceTimes, 0.8), "bounceindownAnimation");
}

// One step of brounce: the view moves down 5 points and back, after a 0.5 s pause.
// Each step holds the view weakly: the animations live on the view's own layer, so a strong hold
// would keep a view that its owner let go (and its whole picture) until the last step.
void brounceBob(const std::weak_ptr<UIView>& weak, int remaining)
{
    auto view = weak.lock();
    if (!view)
        return;
    // The last step fades the view out and then takes it off its superview. The completion flag is
    // ignored here and in the bobs, so an interrupted step still leads on to the removal.
    if (remaining == 0) {
        UIView::animateWithDuration(0.2, [weak] {
            if (auto v = weak.lock())
                v->setAlpha(0);
        }, [weak](bool) {
            if (auto v = weak.lock())
                v->removeFromSuperview();
        });
        return;
    }
    // One bob takes 0.5 + 0.2 + 0.2 = 0.9 s. The frame is read again in each half and shifted by
    // 5, so a move made by other code in between is kept, not overwritten.
    UIView::animateWithDuration(0.2, 0.5, 0, [weak] {
        auto v = weak.lock();
        if (!v)
            return;
        CGRect f = v->frame();
        f.origin.y += 5;
        v->setFrame(f); }, [weak, remaining](bool) {
        UIView::animateWithDuration(0.2, [weak] {
            auto v = weak.lock();
            if (!v)
                return;
            CGRect f = v->frame();
            f.origin.y -= 5;
            v->setFrame(f); }, [weak, remaining](bool) { brounceBob(weak, remaining - 1); });
    });
}

// Runs the table entry by entry, 1.5 s each, so three dips to 0.6 take 9 s and end at alpha 1. An
// interrupted step ends the chain. The blocks hold the view strongly, unlike those of brounceBob.
void breathStep(const std::shared_ptr<UIView>& view, size_t step)
{
    static const double alphas[] = { 0.6, 1, 0.6, 1, 0.6, 1 };
    if (step >= std::size(alphas))
        return;
    UIView::animateWithDuration(1.5, [view, step] { view->setAlpha(alphas[step]); }, [view, step](bool finished) {
        if (finished)
            breathStep(view, step + 1);
    });
}

} // namespace

void riseAnimationWithItems(UIView&, const std::vector<std::shared_ptr<UIView>>& items, const std::shared_ptr<CAAnimationDelegate>& andDelegate)
{
    // Read once before the loop, so the delays of all items count from the same moment.
    const double now = CACurrentMediaTime();
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        // A null item is skipped but keeps its index and its time slot: with item 1 missing, item
        // 2 still starts at 0.10 s.
        if (!item)
            continue;
        // Until its begin time an animation shows nothing, so without this the item would sit
        // visibly in its final place while waiting for its turn.
        item->layer()->setOpacity(0);
        const CGRect f = item->frame();
        double parentHeight = 0;
        if (auto parent = item->superview())
            parentHeight = parent->frame().size.height;
        // The item's centre at the start, placed so that its top edge touches the superview's
        // bottom edge: with a parent height of 480 and an item height of 40, y is 500.
        const CGPoint start = CGPointMake(f.origin.x + f.size.width / 2, parentHeight + f.size.height / 2);
        auto a = basic("position", start, item->center(), 0.35);
        // Control points with y above 1 carry the item past its target before it settles back.
        a->setTimingFunction(CAMediaTimingFunction::functionWithControlPoints(0.45f, 1.2f, 0.75f, 1.1f));
        a->setBeginTime(now + 0.05 * double(i));
        a->setValue(Json(uint64_t(i)), "RiseAnimationID");
        a->setDelegate(andDelegate);
        item->layer()->addAnimation(a, "riseAnimation");
    }
}

void elasticitySamalltoBig(UIView& view)
{
    // The anchor point is a real layer property and keeps this value after the animation. Scaling
    // happens around it, so here the view grows evenly to all sides.
    view.layer()->setAnchorPoint(CGPointMake(0.5, 0.5));
    std::vector<CAValue> values;
    for (double s : { 0.5, 1.2, 0.7, 1.1, 1.0 })
        values.emplace_back(CATransform3DMakeScale(s, s, 1));
    add(view, keyframes("transform", values, { 0, 0.1, 0.3, 0.6, 0.8 }, 0.6), "elasticitySamalltoBig");
}

// Animates opacity and moves nothing. The low point comes at 0.6 of 2 s, that is 1.2 s into each
// round. It has to be stopped by removing or replacing its key, which fadeinAnimation and
// fadeOutWithDelegate also use.
void leftRightShake(UIView& view)
{
    auto a = keyframes("opacity", { 1.0, 0.3, 1.0 }, { 0.3, 0.6, 0.9 }, 2.0);
    a->setTimingFunction(easeOut());
    a->setRepeatCount(FLT_MAX);
    a->setRemovedOnCompletion(false);
    add(view, a, "fadeinAnimation");
}

void brounce(UIView& view)
{
    // Weak for the same reason as in brounceBob: the chain must not keep the view alive after its
    // owner has dropped it.
    std::weak_ptr<UIView> weak = view.self<UIView>();
    view.setAlpha(0);
    UIView::animateWithDuration(0.5, [weak] {
        if (auto v = weak.lock())
            v->setAlpha(1);
    }, [weak](bool) { brounceBob(weak, 6); });
}

void fadein(UIView& view)
{
    auto self = view.self<UIView>();
    self->setAlpha(0);
    UIView::animateWithDuration(2.0, [self] { self->setAlpha(1); });
}

// Runs in three overlapping phases counted from the call: the view bounces up from below its
// superview for 1.2 s, the items light up from 0.6 s, and from 1.4 s the view bobs and fades until
// 3.4 s. The centre is captured at the call, so the last phase bobs around that height even if the
// view has been moved since.
void starFlashWithItems(UIView& view, const std::vector<std::shared_ptr<UIView>>& items)
{
    const Geometry g = geometryOf(view);
    const double cy = g.cy;
    add(view, keyframes("position.y", { g.H + g.h / 2, cy - 10, cy + 6, cy - 4, cy + 2, cy - 1, cy }, kBounceTimes, 1.2), "bounceindownAnimation");
    auto self = view.self<UIView>();
    // The block copies the list of shared pointers, so the items stay alive until it runs.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(0.6 * NSEC_PER_SEC)), dispatch_get_main_queue(), [items] {
        const double now = CACurrentMediaTime();
        for (size_t i = 0; i < items.size(); ++i) {
            if (!items[i])
                continue;
            auto a = basic("opacity", 0.0, 1.0, 0.6);
            a->setBeginTime(now + 0.1 * double(i));
            a->setTimingFunction(easeOut());
            // Together with the forwards fill this holds an item at opacity 1 after its flash,
            // whatever the layer's own opacity is.
            a->setRemovedOnCompletion(false);
            a->setFillMode(kCAFillModeForwards);
            items[i]->layer()->addAnimation(a, "flash");
        }
    });
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(1.4 * NSEC_PER_SEC)), dispatch_get_main_queue(), [self, cy] {
        auto bob = keyframes("position.y", { cy, cy - 10, cy, cy - 8, cy }, { 0, 0.2, 0.4, 0.6, 0.8 }, 2.0);
        bob->setTimingFunction(easeInOut());
        auto fade = basic("opacity", 1.0, 0.0, 0.4);
        // Inside a group the begin time counts from the group's start: 1.6 + 0.4 = 2.0 s, so the
        // fade ends exactly with the group.
        fade->setBeginTime(1.6);
        auto all = group({ bob, fade }, 2.0);
        // Holds the transparent end state. The layer's own opacity is unchanged, so removing the
        // "disappear" animation makes the view visible again.
        all->setRemovedOnCompletion(false);
        all->setFillMode(kCAFillModeForwards);
        self->layer()->addAnimation(all, "disappear");
    });
}

void revolveAnimation(UIView& view)
{
    view.layer()->setAnchorPoint(CGPointMake(13.0 / 23.0, 0.5));
    // Minus and plus half a turn look the same, so the endless repeat has no jump. The angle must
    // be animated as a number: as whole transforms the two ends would be equal and nothing would
    // turn.
    auto a = basic("transform.rotation.z", -M_PI, M_PI, 2.0);
    a->setAutoreverses(false);
    a->setRepeatCount(HUGE_VALF);
    add(view, a, "revolveAnimation");
}

// Tilts between about -2.8 and +2.8 degrees. The duration is in whole seconds for one pass;
// without autoreverses each repeat jumps back to the first angle. The key is the same as that of
// shakeAnimation.
void shakeAnimationDuration(UIView& view, int64_t duration, double repeatCount, bool autoreverses)
{
    auto a = basic("transform.rotation.z", -M_PI / 64, M_PI / 64, double(duration));
    a->setRepeatCount(float(repeatCount));
    a->setAutoreverses(autoreverses);
    add(view, a, "shakeAnimation");
}

// The left and right variants offset the view relative to its place, by its own width or the
// superview's. The top and bottom ones start its position at the superview's edge, y = 0 or y = H.
// With no superview W is 0, so the right variant does not move at all.
void flyIntoLeftAnimation(UIView& view) { flyInto(view, "transform.translation.x", -geometryOf(view).w, "flyIntoLeftAnimation"); }
void flyIntoRightAnimation(UIView& view) { flyInto(view, "transform.translation.x", geometryOf(view).W, "flyIntoRightAnimation"); }
void flyIntoTopAnimation(UIView& view) { flyInto(view, "position.y", 0.0, "flyIntoTopAnimation"); }
void flyIntoBottomAnimation(UIView& view) { flyInto(view, "position.y", geometryOf(view).H, "flyIntoBottomAnimation"); }

// All four start 30 points from the resting centre. The horizontal pair gives the move its own
// duration and easing, the vertical pair leaves both to the group.
void emrgeLeftAnimation(UIView& view) { emrge(view, "position.x", geometryOf(view).cx - 30, true, "emrgeLeftAnimation"); }
void emrgeRightAnimation(UIView& view) { emrge(view, "position.x", geometryOf(view).cx + 30, true, "emrgeRightAnimation"); }
void emrgeTopAnimation(UIView& view) { emrge(view, "position.y", geometryOf(view).cy - 30, false, "emrgeTopAnimation"); }
void emrgeBottomAnimation(UIView& view) { emrge(view, "position.y", geometryOf(view).cy + 30, false, "emrgeBottomAnimation"); }

void scaleSmalltoBigAnimation(UIView& view)
{
    auto a = basic("transform.scale", 0.0, CAValue(), 1.0);
    a->setSpeed(1.5f);
    a->setTimingFunction(easeOut());
    add(view, a, "scaleSmalltoBigAnimation");
}

void scaleSmallEightToBigAnimation(UIView& view)
{
    auto a = basic("transform.scale", 0.7, CAValue(), 1.0);
    a->setSpeed(1.5f);
    a->setTimingFunction(easeOut());
    add(view, a, "scaleSmallEightToBigAnimation");
}

// Ends at the layer's own opacity, so a view set to 0.5 fades in to 0.5 and one set to 0 stays
// invisible.
void fadeinAnimation(UIView& view)
{
    auto a = basic("opacity", 0.0, CAValue(), 2.0);
    a->setTimingFunction(easeOut());
    add(view, a, "fadeinAnimation");
}

void circleRoundAnimation(UIView& view) { circleRound(view, 0.5, "circleRoundAnimation"); }
void roundfromfarandnearAnimation(UIView& view) { circleRound(view, 1.0, "roundfromfarandnearAnimation"); }

void curveupAnimation(UIView& view)
{
    const Geometry g = geometryOf(view);
    auto path = CGPathCreateMutable();
    // The curve is in the superview's coordinates: it starts at the bottom left corner and ends at
    // the view's centre. The two control points are fixed and do not scale with the superview.
    CGPathMoveToPoint(path, nullptr, 0, g.H);
    CGPathAddCurveToPoint(path, nullptr, 50, 275, 150, 275, g.cx, g.cy);
    auto move = CAKeyframeAnimation::animationWithKeyPath("position");
    move->setPath(path);
    auto all = group({ move, basic("transform.scale", 1.2, CAValue(), 0), basic("opacity", 0.8, CAValue(), 0) }, 1.0);
    all->setTimingFunction(easeOut());
    add(view, all, "curveupAnimation");
}

void shrinkAnimation(UIView& view)
{
    auto all = group({ basic("transform.scale", 5.0, CAValue(), 0), basic("opacity", 0.0, CAValue(), 0) }, 0.5);
    all->setTimingFunction(easeOut());
    add(view, all, "shrinkAnimation");
}

void falldownandshakeAnimation(UIView& view)
{
    const Geometry g = geometryOf(view);
    // Starts half the superview's height above the resting place. The next value has no
    // translation, so the fall and the first tilt to -15 degrees happen together, within 0.4 of
    // 0.7 s = 0.28 s.
    std::vector<CAValue> values { CATransform3DMakeTranslation(0, -g.H / 2, 0) };
    for (double d : { -15.0, 6.5, -4.0, 2.5, -1.5, 0.5 })
        values.emplace_back(turn(deg(d)));
    add(view, keyframes("transform", values, { 0, 0.4, 0.45, 0.52, 0.62, 0.74, 0.87 }, 0.7), "falldownandshakeAnimation");
}

void flashAnimation(UIView& view)
{
    // Goes from the current opacity to 0 twice, jumping back at the start of the second round, 0.8
    // s in all.
    auto a = basic("opacity", CAValue(), 0.0, 0.4);
    a->setTimingFunction(easeOut());
    a->setRepeatCount(2);
    a->setAutoreverses(false);
    add(view, a, "flashAnimation");
}

void shakeAnimation(UIView& view)
{
    const double cx = geometryOf(view).cx;
    std::vector<CAValue> values;
    // Nine stops alternate 8 points left and right, beginning and ending on the left; the tenth is
    // the centre. With no key times they are 1.6 / 9, or about 0.18 s, apart.
    for (int i = 0; i < 9; ++i)
        values.emplace_back(i % 2 == 0 ? cx - 8 : cx + 8);
    values.emplace_back(cx);
    auto a = keyframes("position.x", values, {}, 1.6);
    a->setTimingFunction(easeOut());
    add(view, a, "shakeAnimation");
}

void wobbleAnimation(UIView& view)
{
    const double w = geometryOf(view).w;
    std::vector<CAValue> values { CATransform3DIdentity };
    const std::pair<double, double> steps[] = { { -0.25, -15 }, { 0.2, 9 }, { -0.15, -9 }, { 0.1, 6 }, { -0.05, -3 } };
    // Rotation comes first in the product, so the shift stays horizontal; the other order would
    // turn the shift too. Shifts scale with the width: at 200 points the first step is 50 to the
    // left, tilted by -15 degrees.
    for (const auto& [dx, degrees] : steps)
        values.emplace_back(CATransform3DConcat(turn(deg(degrees)), CATransform3DMakeTranslation(dx * w, 0, 0)));
    values.emplace_back(CATransform3DIdentity);
    add(view, keyframes("transform", values, { 0, 0.15, 0.3, 0.45, 0.6, 0.75, 0.9 }, 1.0), "wobbleAnimation");
}

void tadaAnimation(UIView& view)
{
    std::vector<CAValue> values { scaled(1) };
    values.emplace_back(CATransform3DConcat(turn(-M_PI / 20), scaled(0.9)));
    // These seven tilts of 9 degrees at 1.1 size, plus the two values before and the one after,
    // make the ten that the key times need.
    for (int i = 0; i < 7; ++i)
        values.emplace_back(CATransform3DConcat(turn(i % 2 == 0 ? M_PI / 20 : -M_PI / 20), scaled(1.1)));
    values.emplace_back(scaled(1));
    auto a = keyframes("transform", values, { 0, 0.1, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 0.95 }, 1.2);
    a->setTimingFunction(easeOut());
    add(view, a, "tadaAnimation");
}

void bounceinAnimation(UIView& view)
{
    std::vector<CAValue> values;
    for (double s : { 0.3, 1.1, 0.9, 1.03, 0.97, 1.0 })
        values.emplace_back(scaled(s));
    add(view, keyframes("transform", values, { 0, 0.2, 0.4, 0.6, 0.8, 0.9 }, 1.0), "bounceinAnimation");
}

void bounceindownAnimation(UIView& view)
{
    const Geometry g = geometryOf(view);
    const double c = g.cy;
    // Written out instead of using bounceIn because the view comes from below: it first overshoots
    // upwards, so the signs are mirrored.
    add(view, keyframes("position.y", { g.H + g.h / 2, c - 10, c + 6, c - 4, c + 2, c - 1, c }, kBounceTimes, 0.8), "bounceindownAnimation");
}

void bounceinupAnimation(UIView& view)
{
    const Geometry g = geometryOf(view);
    // Half the height above the top edge hides the view just outside the superview; it then drops
    // down into place. The left and right variants do the same with the width.
    bounceIn(view, "position.y", -g.h / 2, g.cy);
}

void bounceinleftAnimation(UIView& view)
{
    const Geometry g = geometryOf(view);
    bounceIn(view, "position.x", -g.w / 2, g.cx);
}

void bounceinrightAnimation(UIView& view)
{
    const Geometry g = geometryOf(view);
    bounceIn(view, "position.x", g.W + g.w / 2, g.cx);
}

void swingAnimation(UIView& view)
{
    // Hangs the rotation on the middle of the top edge, so the view swings like a sign. The layer
    // keeps this anchor point afterwards.
    view.layer()->setAnchorPoint(CGPointMake(0.5, 0));
    std::vector<CAValue> values;
    for (double d : { 15.0, -12.5, 10.0, -9.0, 5.0, -3.0, 0.0 })
        values.emplace_back(turn(deg(d)));
    add(view, keyframes("transform", values, { 0, 0.1, 0.23, 0.38, 0.55, 0.74, 0.9 }, 1.5), "swingAnimation");
}

void rubberbandAnimation(UIView& view)
{
    // The two factors add up to 2 in each pair, so the view widens as much as it flattens and the
    // other way round.
    const std::pair<double, double> scales[] = { { 1, 1 }, { 1.25, 0.75 }, { 0.75, 1.25 }, { 1.15, 0.85 }, { 0.95, 1.05 }, { 1.05, 0.95 }, { 1, 1 } };
    std::vector<CAValue> values;
    for (const auto& [x, y] : scales)
        values.emplace_back(CATransform3DMakeScale(x, y, 1));
    add(view, keyframes("transform", values, { 0, 0.3, 0.4, 0.5, 0.65, 0.75, 0.9 }, 1.0), "rubberbandAnimation");
}

// Hidden is set only if the fade ran to its end. An interrupted one leaves the view at alpha 0 but
// not hidden, so bringing it back means setting both properties.
void breath(UIView& view)
{
    auto self = view.self<UIView>();
    self->setAlpha(1);
    UIView::animateWithDuration(2.0, [self] { self->setAlpha(0); }, [self](bool finished) {
        if (finished)
            self->setHidden(true);
    });
}

// Fades in once over 3 s. The caller's function also gets false when the fade was interrupted; an
// empty one is skipped.
void breathFiveTimesWithCompletion(UIView& view, std::function<void(bool)> completion)
{
    auto self = view.self<UIView>();
    self->setHidden(false);
    self->setAlpha(0);
    UIView::animateWithDuration(3.0, [self] { self->setAlpha(1); }, [completion](bool finished) {
        if (completion)
            completion(finished);
    });
}

// Starts from the alpha the view has now, reaches 1 after 2.5 s and then hands over to breathStep,
// about 11.5 s in total.
void breathFiveTimesBitch(UIView& view)
{
    auto self = view.self<UIView>();
    self->setHidden(false);
    UIView::animateWithDuration(2.5, [self] { self->setAlpha(1); }, [self](bool finished) {
        if (finished)
            breathStep(self, 0);
    });
}

void fadeOutWithDelegate(UIView& view, const std::shared_ptr<CAAnimationDelegate>& delegate)
{
    auto a = basic("opacity", 1.0, 0.0, 2.0);
    a->setTimingFunction(easeOut());
    // Keeps the ended animation on the layer, where it can still be found under its key. The
    // layer's own opacity is not touched.
    a->setRemovedOnCompletion(false);
    a->setDelegate(delegate);
    add(view, a, "fadeinAnimation");
}

void fadeOutAndBigWithDelegate(UIView& view, const std::shared_ptr<CAAnimationDelegate>& delegate)
{
    auto all = group({ basic("transform", CATransform3DMakeScale(1, 1, 1), CATransform3DMakeScale(1, 1, 1.4), 2.0), basic("opacity", 1.0, 0.0, 2.0) }, 2.0);
    all->setRemovedOnCompletion(false);
    // Keeps the view transparent after the end until the "disappear" animation is removed or
    // replaced; starFlashWithItems uses the same key.
    all->setFillMode(kCAFillModeForwards);
    all->setDelegate(delegate);
    add(view, all, "disappear");
}

} // namespace UIViewAnimation
