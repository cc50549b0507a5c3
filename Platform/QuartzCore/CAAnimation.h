#pragma once
// Core Animation's animation objects. An animation added to a layer is copied; the copy runs on the
// shared clock (CACurrentMediaTime). The model value never changes; the layer's presentation shows
// the animated value while the animation is active (or held by its fill mode).
#include <Foundation/Json.h>
#include <Foundation/NSObject.h>
#include <QuartzCore/CAMediaTimingFunction.h>
#include <QuartzCore/CAValue.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CAAnimation;
class CALayer;
#include <CoreGraphics/CGPath.h>

extern const std::string kCAFillModeRemoved;
extern const std::string kCAFillModeForwards;
extern const std::string kCAFillModeBackwards;
extern const std::string kCAFillModeBoth;

extern const std::string kCAAnimationLinear;   // calculation modes of keyframe animations
extern const std::string kCAAnimationDiscrete;
extern const std::string kCAAnimationPaced;

extern const std::string kCATransitionFade;
extern const std::string kCATransitionMoveIn;
extern const std::string kCATransitionPush;
extern const std::string kCATransitionReveal;
extern const std::string kCATransitionFromRight;
extern const std::string kCATransitionFromLeft;
extern const std::string kCATransitionFromTop;
extern const std::string kCATransitionFromBottom;

// The animation delegate (held weakly). animationDidStart: runs when the animation's begin time is
// reached; animationDidStop:finished: when it ends (finished) or is removed or replaced (not finished).
class CAAnimationDelegate {
public:
    virtual ~CAAnimationDelegate() = default;
    virtual void animationDidStart(CAAnimation& anim) {}
    virtual void animationDidStop(CAAnimation& anim, bool finished) {}
};

// A property of the layer as the presentation sees it while animations are applied.
class CAAnimatedProperties {
public:
    virtual ~CAAnimatedProperties() = default;
    virtual CAValue valueForKeyPath(const std::string& keyPath) const = 0;
    virtual void setValueForKeyPath(const std::string& keyPath, const CAValue& value) = 0;
};

class CAAnimation : public NSObject {
public:
    static std::shared_ptr<CAAnimation> animation();

    // Timing (CAMediaTiming). A beginTime of 0 means "when added to the layer"; other begin times
    // are on the media clock (CACurrentMediaTime() + delay). A duration of 0 means 0.25 s.
    double beginTime() const { return m_beginTime; }
    void setBeginTime(double t) { m_beginTime = t; }
    double duration() const { return m_duration; }
    void setDuration(double d) { m_duration = d; }
    float speed() const { return m_speed; }
    void setSpeed(float s) { m_speed = s; }
    double timeOffset() const { return m_timeOffset; }
    void setTimeOffset(double t) { m_timeOffset = t; }
    // HUGE_VALF repeats for ever.
    float repeatCount() const { return m_repeatCount; }
    void setRepeatCount(float c) { m_repeatCount = c; }
    double repeatDuration() const { return m_repeatDuration; }
    void setRepeatDuration(double d) { m_repeatDuration = d; }
    bool autoreverses() const { return m_autoreverses; }
    void setAutoreverses(bool a) { m_autoreverses = a; }
    const std::string& fillMode() const { return m_fillMode; }
    void setFillMode(const std::string& m) { m_fillMode = m; }
    const std::shared_ptr<CAMediaTimingFunction>& timingFunction() const { return m_timingFunction; }
    void setTimingFunction(std::shared_ptr<CAMediaTimingFunction> f) { m_timingFunction = std::move(f); }
    bool isRemovedOnCompletion() const { return m_removedOnCompletion; }
    void setRemovedOnCompletion(bool r) { m_removedOnCompletion = r; }

    std::shared_ptr<CAAnimationDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<CAAnimationDelegate>& d) { m_delegate = d; }

    // Values carried by the animation (key-value coding), copied with it.
    void setValue(const Json& value, const std::string& key);
    Json valueForKey(const std::string& key) const;

    // Block forms of the delegate, for the platform's own users (view animations). Copied with it.
    std::function<void(CAAnimation&)> onStart;
    std::function<void(CAAnimation&, bool finished)> onStop;

    // A copy of the same class with every setting.
    virtual std::shared_ptr<CAAnimation> copy() const;

    // --- evaluation (used by layers and the renderer) ---
    double effectiveDuration() const { return m_duration > 0 ? m_duration : 0.25; }
    // Length of the active period in the parent's time (infinite for ever-repeating ones).
    double activeDuration() const;
    // Time of the parent timeline at which it ends (begin + active), infinite if it never does.
    double endTime() const;
    // The animation's progress [0, 1] through one simple duration at parent time t, after repeats,
    // reversal, fill and its timing function; nullopt when it has no effect at t.
    std::optional<double> progressAt(double parentTime) const;
    // The local time (seconds into one simple duration, before the timing function) at t.
    std::optional<double> simpleTimeAt(double parentTime) const;
    // Writes the animated values into `props` for parent time t. `model` holds the layer's values.
    virtual void apply(CAAnimatedProperties& props, double parentTime) const {}
    // The root key paths this animation writes ("position" for "position.x").
    virtual void collectKeyPaths(std::vector<std::string>& out) const {}

    // Internal to layers: the delegate and block callbacks.
    void notifyStart();
    void notifyStop(bool finished);

protected:
    CAAnimation() = default;
    void copySettingsTo(CAAnimation& other) const;

    double m_beginTime = 0;
    double m_duration = 0;
    float m_speed = 1;
    double m_timeOffset = 0;
    float m_repeatCount = 0;
    double m_repeatDuration = 0;
    bool m_autoreverses = false;
    std::string m_fillMode = kCAFillModeRemoved;
    std::shared_ptr<CAMediaTimingFunction> m_timingFunction;
    bool m_removedOnCompletion = true;
    std::weak_ptr<CAAnimationDelegate> m_delegate;
    Json m_values = Json::object();
    bool m_started = false;
    bool m_stopped = false;
};

class CAPropertyAnimation : public CAAnimation {
public:
    static std::shared_ptr<CAPropertyAnimation> animationWithKeyPath(const std::string& keyPath);
    const std::string& keyPath() const { return m_keyPath; }
    void setKeyPath(const std::string& k) { m_keyPath = k; }
    // The animated value is added to the model value.
    bool isAdditive() const { return m_additive; }
    void setAdditive(bool a) { m_additive = a; }
    // Each repeat starts where the previous one ended.
    bool isCumulative() const { return m_cumulative; }
    void setCumulative(bool c) { m_cumulative = c; }

    std::shared_ptr<CAAnimation> copy() const override;
    void collectKeyPaths(std::vector<std::string>& out) const override;

protected:
    CAPropertyAnimation() = default;
    void copySettingsTo(CAPropertyAnimation& other) const;
    // Writes v (computed for the current iteration) honouring additive and cumulative.
    void write(CAAnimatedProperties& props, CAValue v, const CAValue& perIterationDelta, double iteration) const;
    std::string m_keyPath;
    bool m_additive = false;
    bool m_cumulative = false;
};

class CABasicAnimation : public CAPropertyAnimation {
public:
    static std::shared_ptr<CABasicAnimation> animation() { return animationWithKeyPath({}); }
    static std::shared_ptr<CABasicAnimation> animationWithKeyPath(const std::string& keyPath);

    // A missing value is the layer's current one (from only: from -> current; to only: current -> to;
    // by: relative).
    const CAValue& fromValue() const { return m_from; }
    void setFromValue(const CAValue& v) { m_from = v; }
    const CAValue& toValue() const { return m_to; }
    void setToValue(const CAValue& v) { m_to = v; }
    const CAValue& byValue() const { return m_by; }
    void setByValue(const CAValue& v) { m_by = v; }

    std::shared_ptr<CAAnimation> copy() const override;
    void apply(CAAnimatedProperties& props, double parentTime) const override;

protected:
    CABasicAnimation() = default;
    void copySettingsTo(CABasicAnimation& other) const;
    CAValue m_from, m_to, m_by;
};

// Spring timing on a basic animation (the view spring animations use it).
class CASpringAnimation : public CABasicAnimation {
public:
    static std::shared_ptr<CASpringAnimation> animationWithKeyPath(const std::string& keyPath);
    // Damping ratio (1 = critically damped) and initial velocity in distances per second.
    double dampingRatio() const { return m_damping; }
    void setDampingRatio(double d) { m_damping = d; }
    double initialVelocity() const { return m_velocity; }
    void setInitialVelocity(double v) { m_velocity = v; }
    std::shared_ptr<CAAnimation> copy() const override;
    void apply(CAAnimatedProperties& props, double parentTime) const override;
    // The spring's position (0 start, 1 rest) at fraction f of the duration.
    double springProgress(double f) const;

protected:
    CASpringAnimation() = default;
    double m_damping = 1;
    double m_velocity = 0;
};

class CAKeyframeAnimation : public CAPropertyAnimation {
public:
    static std::shared_ptr<CAKeyframeAnimation> animation() { return animationWithKeyPath({}); }
    static std::shared_ptr<CAKeyframeAnimation> animationWithKeyPath(const std::string& keyPath);

    const std::vector<CAValue>& values() const { return m_values; }
    void setValues(std::vector<CAValue> v) { m_values = std::move(v); }
    // Fractions of the duration, one per value, ascending from 0 to 1; empty spreads them evenly.
    const std::vector<double>& keyTimes() const { return m_keyTimes; }
    void setKeyTimes(std::vector<double> k) { m_keyTimes = std::move(k); }
    // One per segment (values - 1); the segment's local fraction goes through it.
    const std::vector<std::shared_ptr<CAMediaTimingFunction>>& timingFunctions() const { return m_timingFunctions; }
    void setTimingFunctions(std::vector<std::shared_ptr<CAMediaTimingFunction>> f) { m_timingFunctions = std::move(f); }
    const std::string& calculationMode() const { return m_calculationMode; }
    void setCalculationMode(const std::string& m) { m_calculationMode = m; }
    // A path for point-valued properties; it takes precedence over values. Points along it move at
    // an even speed.
    const CGPathRef& path() const { return m_path; }
    void setPath(CGPathRef p);

    std::shared_ptr<CAAnimation> copy() const override;
    void apply(CAAnimatedProperties& props, double parentTime) const override;

protected:
    CAKeyframeAnimation() = default;
    CAValue valueAt(double progress) const;
    std::vector<CAValue> m_values;
    std::vector<double> m_keyTimes;
    std::vector<std::shared_ptr<CAMediaTimingFunction>> m_timingFunctions;
    std::string m_calculationMode = kCAAnimationLinear;
    CGPathRef m_path;
    std::vector<CGPoint> m_pathPoints; // the path flattened
    std::vector<double> m_pathLengths; // cumulative length at each point
};

class CAAnimationGroup : public CAAnimation {
public:
    static std::shared_ptr<CAAnimationGroup> animation();
    // The parts run on the group's timeline; a part without a duration of its own takes the
    // group's; parts are cut off at the group's end.
    const std::vector<std::shared_ptr<CAAnimation>>& animations() const { return m_animations; }
    void setAnimations(std::vector<std::shared_ptr<CAAnimation>> a) { m_animations = std::move(a); }

    std::shared_ptr<CAAnimation> copy() const override;
    void apply(CAAnimatedProperties& props, double parentTime) const override;
    void collectKeyPaths(std::vector<std::string>& out) const override;

protected:
    CAAnimationGroup() = default;
    std::vector<std::shared_ptr<CAAnimation>> m_animations;
};

// A transition of a layer's content: the layer's previous picture blends into its new one. Only
// the fade is drawn; every other type falls back to it.
class CATransition : public CAAnimation {
public:
    static std::shared_ptr<CATransition> animation();
    const std::string& type() const { return m_type; }
    void setType(const std::string& t) { m_type = t; }
    const std::string& subtype() const { return m_subtype; }
    void setSubtype(const std::string& s) { m_subtype = s; }
    float startProgress() const { return m_startProgress; }
    void setStartProgress(float p) { m_startProgress = p; }
    float endProgress() const { return m_endProgress; }
    void setEndProgress(float p) { m_endProgress = p; }
    std::shared_ptr<CAAnimation> copy() const override;
    // How far the new content has come in (0 the old picture, 1 the new) at t, or nullopt.
    std::optional<double> transitionProgressAt(double parentTime) const;

protected:
    CATransition() = default;
    std::string m_type = kCATransitionFade;
    std::string m_subtype;
    float m_startProgress = 0;
    float m_endProgress = 1;
};
