// UIView's block animations and animation sections: while an animation context is open, the
// animatable changes of views (position, bounds, transform, opacity, background colour) become
// basic animations on their layers; completions run when all of a context's animations stopped.
#include <UIKit/UIView.h>

#include <QuartzCore/CATransaction.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// What waits for the animations of one block or section.
struct Completion {
    // Counts the animations handed to layers and not yet stopped. It goes up in actionForLayer and
    // down in each onStop.
    int pending = 0;
    // Holds the AND of all stop results: stops of true, false and true report false.
    bool finished = true;
    // Set when the context closes. Until then a count of zero must not fire the completion, since
    // the running block may still add animations.
    bool committed = false;
    bool done = false;
    std::function<void(bool)> block;
    // Weak, so a pending animation does not keep the delegate alive. If it is gone, its callbacks
    // are skipped.
    std::weak_ptr<NSObject> delegate;
    std::string animationID;
    std::function<void(NSObject&, const std::string&, bool)> didStop;
    std::function<void(NSObject&, const std::string&)> willStart;
    bool started = false;

    // Reports the end once, first to the block and then to the delegate callback.
    void fire()
    {
        if (done)
            return;
        // Set before any callback runs, so a callback that leads back here returns at once. Moving
        // the block into a local also releases what it captured when this call ends.
        done = true;
        auto b = std::move(block);
        if (b)
            b(finished);
        if (didStop)
            if (auto d = delegate.lock())
                didStop(*d, animationID, finished);
    }
};

// Settings of one open block or section. Block calls fill them in before the block runs, while
// sections change them through the setters below.
struct Context {
    double duration = 0.2;
    double delay = 0;
    UIViewAnimationOptions options = 0;
    UIViewAnimationCurve curve = UIViewAnimationCurveEaseInOut;
    bool curveFromOptions = false;
    float repeatCount = 0;
    bool autoreverses = false;
    bool beginFromCurrentState = false;
    bool spring = false;
    double damping = 1;
    double velocity = 0;
    // True for beginAnimations. Blocks nested in a section keep their own duration and curve.
    bool section = false;
    // Shared with the callbacks of every animation made in this context, because the context
    // itself is gone from the stack before they stop.
    std::shared_ptr<Completion> completion = std::make_shared<Completion>();
};

// The open contexts, innermost at the back. New animations read only that last one.
std::vector<Context>& contexts()
{
    static std::vector<Context> c;
    return c;
}

// Checked when a layer asks for an action. While false, contexts still open and close and their
// completions still run.
bool g_animationsEnabled = true;

std::shared_ptr<CAMediaTimingFunction> timingFor(UIViewAnimationCurve curve)
{
    switch (curve) {
    case UIViewAnimationCurveEaseIn: return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseIn);
    case UIViewAnimationCurveEaseOut: return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseOut);
    case UIViewAnimationCurveLinear: return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear);
    default: return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut);
    }
}

// Reads bits 16 to 19 of the options. For example 0x20000 gives 2, which is used as it is, while
// 0x70000 gives 7 and falls back to ease in and out.
UIViewAnimationCurve curveFromOptions(UIViewAnimationOptions options)
{
    unsigned long c = (options >> 16) & 0xF;
    // The keyboard's curve (7) and anything unknown ease in and out.
    return c <= 3 ? UIViewAnimationCurve(c) : UIViewAnimationCurveEaseInOut;
}

void pushContext(Context c)
{
    auto& stack = contexts();
    if (!stack.empty()) {
        // Nested blocks take the outer duration and curve unless told otherwise.
        const Context& outer = stack.back();
        // An outer block of 0.5 turns a nested 0.2 into 0.5. The outer value was settled the same
        // way on its own push, so it carries through deeper nesting. Delay, repeat and spring
        // settings are not inherited.
        if (!(c.options & UIViewAnimationOptionOverrideInheritedDuration) && !outer.section)
            c.duration = outer.duration;
        if (!(c.options & UIViewAnimationOptionOverrideInheritedCurve) && !outer.section && !c.spring)
            c.curve = outer.curve;
    }
    stack.push_back(std::move(c));
}

// Closes the innermost context. With none open it does nothing, so an unmatched commitAnimations
// is harmless.
void popContext()
{
    auto& stack = contexts();
    if (stack.empty())
        return;
    // Taken before pop_back destroys the context that holds it.
    auto completion = stack.back().completion;
    stack.pop_back();
    // From here the last onStop may fire the completion. If animations are still pending, this
    // function leaves the firing to them.
    completion->committed = true;
    if (completion->pending == 0) {
        // Nothing animated: the completion still runs, in the next turn, finished.
        RunLoop::main().post([completion] { completion->fire(); });
    }
}

void runBlock(Context c, const std::function<void()>& animations)
{
    pushContext(std::move(c));
    if (animations)
        animations();
    popContext();
}

bool isViewAnimatable(const std::string& key)
{
    return key == "position" || key == "bounds" || key == "transform" || key == "opacity" || key == "backgroundColor";
}

} // namespace

// Gives the layer an animation for a changing key, or null when this view adds none. Only the
// view's own layer qualifies, not sublayers added to it.
std::shared_ptr<CAAnimation> UIView::actionForLayer(CALayer& layer, const std::string& key)
{
    auto& stack = contexts();
    if (stack.empty() || !g_animationsEnabled || !isViewAnimatable(key) || &layer != m_layer.get())
        return nullptr;
    Context& c = stack.back();
    // With no duration nothing is counted as pending, so popContext posts the completion with
    // finished true.
    if (c.duration <= 0)
        return nullptr;
    std::shared_ptr<CABasicAnimation> anim;
    if (c.spring) {
        auto s = CASpringAnimation::animationWithKeyPath(key);
        // Springs get no timing function, as their motion comes from damping and velocity.
        s->setDampingRatio(c.damping);
        s->setInitialVelocity(c.velocity);
        anim = s;
    } else {
        anim = CABasicAnimation::animationWithKeyPath(key);
        anim->setTimingFunction(timingFor(c.curve));
    }
    // The layer still holds the old model value here.
    if (c.beginFromCurrentState || (c.options & UIViewAnimationOptionBeginFromCurrentState))
        anim->setFromValue(layer.presentationLayer()->valueForKeyPath(key));
    else
        anim->setFromValue(layer.valueForKeyPath(key));
    anim->setDuration(c.duration);
    if (c.delay > 0) {
        // The model value changes at once, so without the backwards fill the layer would show the
        // new value during the delay and then jump back. With a delay of 0.5 at time 100 the
        // motion begins at 100.5, and the start value is held until then.
        anim->setBeginTime(CACurrentMediaTime() + c.delay);
        anim->setFillMode(kCAFillModeBackwards);
    }
    // The repeat option wins over a count set by a section.
    if (c.options & UIViewAnimationOptionRepeat)
        anim->setRepeatCount(std::numeric_limits<float>::infinity());
    else if (c.repeatCount > 0)
        anim->setRepeatCount(c.repeatCount);
    anim->setAutoreverses(c.autoreverses || (c.options & UIViewAnimationOptionAutoreverse));
    if (!(c.options & UIViewAnimationOptionAllowUserInteraction))
        anim->setValue(true, "UIViewAnimationBlocksInteraction");
    auto completion = c.completion;
    ++completion->pending;
    // Every animation of the context gets this callback, but the started flag lets only the first
    // one reach willStart.
    anim->onStart = [completion](CAAnimation&) {
        if (completion->started)
            return;
        completion->started = true;
        if (completion->willStart)
            if (auto d = completion->delegate.lock())
                completion->willStart(*d, completion->animationID);
    };
    anim->onStop = [completion](CAAnimation&, bool finished) {
        // Merged before the count is tested, so the last animation's own result is part of what
        // fire reports.
        completion->finished = completion->finished && finished;
        if (--completion->pending == 0 && completion->committed)
            completion->fire();
    };
    return anim;
}

void UIView::animateWithDuration(double duration, std::function<void()> animations)
{
    animateWithDuration(duration, 0, 0, std::move(animations), nullptr);
}

void UIView::animateWithDuration(double duration, std::function<void()> animations, std::function<void(bool)> completion)
{
    animateWithDuration(duration, 0, 0, std::move(animations), std::move(completion));
}

void UIView::animateWithDuration(double duration, double delay, UIViewAnimationOptions options, std::function<void()> animations,
    std::function<void(bool)> completion)
{
    Context c;
    c.duration = duration;
    c.delay = delay;
    c.options = options;
    c.curve = curveFromOptions(options);
    // Stored before the block runs, since popContext may need it even when nothing animates.
    // Moving the context moves only the pointer to this object.
    c.completion->block = std::move(completion);
    runBlock(std::move(c), animations);
}

void UIView::animateWithDuration(double duration, double delay, double damping, double velocity, UIViewAnimationOptions options,
    std::function<void()> animations, std::function<void(bool)> completion)
{
    Context c;
    c.duration = duration;
    c.delay = delay;
    c.options = options;
    // The curve bits of the options are not read here, because a spring ignores the curve.
    c.spring = true;
    c.damping = damping;
    c.velocity = velocity;
    c.completion->block = std::move(completion);
    runBlock(std::move(c), animations);
}

void UIView::transitionWithView(const std::shared_ptr<UIView>& view, double duration, UIViewAnimationOptions options,
    std::function<void()> animations, std::function<void(bool)> completion)
{
    // The changes are made at once; the view's picture blends over from its last rendering.
    performWithoutAnimation(animations ? animations : [] {});
    if (view && duration > 0) {
        auto t = CATransition::animation();
        t->setType(kCATransitionFade);
        t->setDuration(duration);
        t->setTimingFunction(timingFor(curveFromOptions(options)));
        auto done = std::move(completion);
        t->onStop = [done](CAAnimation&, bool finished) {
            if (done)
                done(finished);
        };
        view->layer()->addAnimation(t, "transition");
    } else if (completion) {
        // Without a view or a duration the changes are still made, and the completion gets true in
        // a later turn, not inside this call.
        RunLoop::main().post([completion] { completion(true); });
    }
}

// Restores the earlier value rather than true, so a call nested in another one leaves animations
// off for the rest of the outer one.
void UIView::performWithoutAnimation(const std::function<void()>& actions)
{
    bool was = g_animationsEnabled;
    g_animationsEnabled = false;
    if (actions)
        actions();
    g_animationsEnabled = was;
}

void UIView::setAnimationsEnabled(bool enabled) { g_animationsEnabled = enabled; }
bool UIView::areAnimationsEnabled() { return g_animationsEnabled; }

void UIView::beginAnimations(const std::string& animationID, std::shared_ptr<void>)
{
    Context c;
    c.section = true;
    c.duration = 0.2;
    c.completion->animationID = animationID;
    // Pushed directly, not through pushContext, so a section starts from 0.2 even inside a longer
    // block.
    contexts().push_back(std::move(c));
}

void UIView::commitAnimations() { popContext(); }

// Gives the innermost context of either kind, or null when none is open, which makes the setters
// do nothing. The pointer goes into the vector, so use it before another context is pushed.
static Context* currentSection()
{
    auto& stack = contexts();
    return stack.empty() ? nullptr : &stack.back();
}

// Duration, delay, curve and repeat settings are read when a view changes, so they affect only
// later changes. A view moved before a duration of 1 is set keeps the 0.2 animation.
void UIView::setAnimationDuration(double duration) { if (auto c = currentSection()) c->duration = duration; }
void UIView::setAnimationDelay(double delay) { if (auto c = currentSection()) c->delay = delay; }
void UIView::setAnimationCurve(UIViewAnimationCurve curve) { if (auto c = currentSection()) c->curve = curve; }
void UIView::setAnimationRepeatCount(float count) { if (auto c = currentSection()) c->repeatCount = count; }
void UIView::setAnimationRepeatAutoreverses(bool a) { if (auto c = currentSection()) c->autoreverses = a; }
void UIView::setAnimationBeginsFromCurrentState(bool b) { if (auto c = currentSection()) c->beginFromCurrentState = b; }
// Delegate and callbacks live in the shared completion and are read when animations start or stop,
// so they also serve animations already created in this section.
void UIView::setAnimationDelegate(const std::shared_ptr<NSObject>& delegate) { if (auto c = currentSection()) c->completion->delegate = delegate; }

void UIView::setAnimationDidStopCallback(std::function<void(NSObject&, const std::string&, bool)> callback)
{
    if (auto c = currentSection())
        c->completion->didStop = std::move(callback);
}

void UIView::setAnimationWillStartCallback(std::function<void(NSObject&, const std::string&)> callback)
{
    if (auto c = currentSection())
        c->completion->willStart = std::move(callback);
}
