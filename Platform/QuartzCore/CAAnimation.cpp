/*
 * Works out what an animation contributes to a set of animated properties at a given parent time.
 * simpleTime maps that time to a position within one duration, timedProgress turns the position
 * into an eased fraction, and the property animations pick a value for it and pass it to write,
 * which adds the cumulative and additive parts before storing it. A group hands its own local time
 * to its children as their parent time. Evaluation is const and keeps nothing between calls; only
 * the start and stop notifications remember that they have run.
 */
#include <QuartzCore/CAAnimation.h>

#include <algorithm>
#include <cmath>
#include <limits>

const std::string kCAFillModeRemoved = "removed";
const std::string kCAFillModeForwards = "forwards";
const std::string kCAFillModeBackwards = "backwards";
const std::string kCAFillModeBoth = "both";
const std::string kCAAnimationLinear = "linear";
const std::string kCAAnimationDiscrete = "discrete";
const std::string kCAAnimationPaced = "paced";
const std::string kCATransitionFade = "fade";
const std::string kCATransitionMoveIn = "moveIn";
const std::string kCATransitionPush = "push";
const std::string kCATransitionReveal = "reveal";
const std::string kCATransitionFromRight = "fromRight";
const std::string kCATransitionFromLeft = "fromLeft";
const std::string kCATransitionFromTop = "fromTop";
const std::string kCATransitionFromBottom = "fromBottom";

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct SimpleTime {
    double time = 0;      // seconds into one simple duration
    double iteration = 0; // completed repeats
};

// The property animations' factories.
template <class Animation>
std::shared_ptr<Animation> withKeyPath(const std::string& keyPath)
{
    auto a = makeObject<Animation>();
    a->setKeyPath(keyPath);
    return a;
}

} // namespace

// ---------- CAAnimation ----------

std::shared_ptr<CAAnimation> CAAnimation::animation() { return makeObject<CAAnimation>(); }

// Storing null removes the entry, so valueForKey gives null both for a key never set and for one
// cleared.
void CAAnimation::setValue(const Json& value, const std::string& key)
{
    if (value.is_null())
        m_values.erase(key);
    else
        m_values[key] = value;
}

Json CAAnimation::valueForKey(const std::string& key) const
{
    auto it = m_values.find(key);
    return it == m_values.end() ? Json() : *it;
}

// The started and stopped flags are left out, because they describe one run and not the settings.
// Callbacks and the delegate are carried over, so a copy reports to the same listeners.
void CAAnimation::copySettingsTo(CAAnimation& o) const
{
    o.m_beginTime = m_beginTime;
    o.m_duration = m_duration;
    o.m_speed = m_speed;
    o.m_timeOffset = m_timeOffset;
    o.m_repeatCount = m_repeatCount;
    o.m_repeatDuration = m_repeatDuration;
    o.m_autoreverses = m_autoreverses;
    o.m_fillMode = m_fillMode;
    o.m_timingFunction = m_timingFunction;
    o.m_removedOnCompletion = m_removedOnCompletion;
    o.m_delegate = m_delegate;
    o.m_values = m_values;
    o.onStart = onStart;
    o.onStop = onStop;
}

std::shared_ptr<CAAnimation> CAAnimation::copy() const
{
    auto c = makeObject<CAAnimation>();
    copySettingsTo(*c);
    return c;
}

// One cycle is the way there and, when autoreversing, the way back: a duration of 2 gives 4.
static double cycleLength(const CAAnimation& a)
{
    return a.effectiveDuration() * (a.autoreverses() ? 2 : 1);
}

// Total running time in local seconds, before speed is applied. A repeat duration wins over a
// repeat count, and a count of 0 plays once. Duration 2 with autoreverse and count 1.5 gives 4 *
// 1.5 = 6.
static double activeLocal(const CAAnimation& a)
{
    if (a.repeatDuration() > 0)
        return a.repeatDuration();
    double count = a.repeatCount() > 0 ? double(a.repeatCount()) : 1.0;
    if (std::isinf(count))
        return kInfinity;
    return cycleLength(a) * count;
}

// Converts local seconds to parent seconds, so speed 2 halves the length. At speed 0 local time
// stands still and the end is never reached.
double CAAnimation::activeDuration() const
{
    double local = activeLocal(*this);
    if (std::isinf(local) || m_speed == 0)
        return kInfinity;
    return local / std::fabs(m_speed);
}

double CAAnimation::endTime() const
{
    double local = activeLocal(*this);
    if (std::isinf(local) || m_speed == 0)
        return kInfinity;
    // For a positive speed this solves simpleTime's local time formula for the moment the active
    // time is used up. Begin 10, length 4, speed 2 and offset 1 end at 10 + 3 / 2 = 11.5.
    return m_beginTime + (local - m_timeOffset) / std::fabs(m_speed);
}

// Returns nullopt when the animation has no effect at this time. With begin 10, speed 2 and offset
// 1, parent time 11 is local time 3.
static std::optional<SimpleTime> simpleTime(const CAAnimation& a, double parentTime)
{
    double d = a.effectiveDuration();
    double local = (parentTime - a.beginTime()) * a.speed() + a.timeOffset();
    double active = activeLocal(a);
    const std::string& fill = a.fillMode();
    bool forwards = fill == kCAFillModeForwards || fill == kCAFillModeBoth;
    bool backwards = fill == kCAFillModeBackwards || fill == kCAFillModeBoth;
    // Before the start, only a backwards or both fill shows anything, and that is the first frame.
    if (local < 0) {
        if (!backwards)
            return std::nullopt;
        return SimpleTime { 0, 0 };
    }
    double cycle = cycleLength(a);
    // An endless animation has an infinite active time, so it never takes this branch.
    if (local >= active) {
        // The end is inclusive so that the last frame shows the end value.
        if (local > active && !forwards)
            return std::nullopt;
        // The held frame may lie inside a cycle: duration 2 with count 2.5 gives active 5, whole 2
        // and a remainder of 1, so it stops at second 1 of the third run.
        double cycles = active / cycle;
        double whole = std::floor(cycles);
        double frac = active - whole * cycle;
        // With a whole number of cycles the remainder is 0, which would show the start of a run
        // that never plays. The end of the last run is used instead: duration 2 with count 3 gives
        // time 2 and iteration 2. An autoreversing run ends back at 0.
        if (frac <= 1e-12 && active > 0) {
            double t = a.autoreverses() ? 0 : d;
            return SimpleTime { t, std::max(0.0, whole - 1) };
        }
        double t = frac > d ? 2 * d - frac : frac;
        return SimpleTime { t, whole };
    }
    double iteration = std::floor(local / cycle);
    double within = local - iteration * cycle;
    // Past the duration the time is mirrored for the way back. Duration 2, autoreversing, at local
    // time 7 gives iteration 1, within 3 and so t = 1.
    double t = within > d ? 2 * d - within : within;
    return SimpleTime { t, iteration };
}

struct Progress {
    double fraction = 0;  // of one simple duration, 0 to 1, through the timing function
    double iteration = 0; // completed repeats
};

static std::optional<Progress> timedProgress(const CAAnimation& a, double parentTime)
{
    auto s = simpleTime(a, parentTime);
    if (!s)
        return std::nullopt;
    // The timing function sees the mirrored time, so an autoreversed run retraces the same eased
    // curve backwards.
    double f = std::clamp(s->time / a.effectiveDuration(), 0.0, 1.0);
    if (a.timingFunction())
        f = a.timingFunction()->evaluate(f);
    return Progress { f, s->iteration };
}

// Gives plain seconds before any easing; progressAt gives the eased fraction.
std::optional<double> CAAnimation::simpleTimeAt(double parentTime) const
{
    auto s = simpleTime(*this, parentTime);
    if (!s)
        return std::nullopt;
    return s->time;
}

std::optional<double> CAAnimation::progressAt(double parentTime) const
{
    auto p = timedProgress(*this, parentTime);
    if (!p)
        return std::nullopt;
    return p->fraction;
}

void CAAnimation::notifyStart()
{
    if (m_started)
        return;
    // Set before the callbacks run, so a nested call from one of them can't notify twice.
    m_started = true;
    auto self = shared_from_this(); // callbacks may drop the last outside reference
    if (onStart)
        onStart(*this);
    if (auto d = m_delegate.lock())
        d->animationDidStart(*this);
}

// Runs once and doesn't depend on notifyStart having been called. The closure hears of it before
// the delegate, and a delegate that is gone is skipped.
void CAAnimation::notifyStop(bool finished)
{
    if (m_stopped)
        return;
    m_stopped = true;
    auto self = shared_from_this();
    if (onStop)
        onStop(*this, finished);
    if (auto d = m_delegate.lock())
        d->animationDidStop(*this, finished);
}

// ---------- CAPropertyAnimation ----------

std::shared_ptr<CAPropertyAnimation> CAPropertyAnimation::animationWithKeyPath(const std::string& keyPath)
{
    return withKeyPath<CAPropertyAnimation>(keyPath);
}

void CAPropertyAnimation::copySettingsTo(CAPropertyAnimation& o) const
{
    CAAnimation::copySettingsTo(o);
    o.m_keyPath = m_keyPath;
    o.m_additive = m_additive;
    o.m_cumulative = m_cumulative;
}

std::shared_ptr<CAAnimation> CAPropertyAnimation::copy() const
{
    auto c = makeObject<CAPropertyAnimation>();
    copySettingsTo(*c);
    return c;
}

void CAPropertyAnimation::collectKeyPaths(std::vector<std::string>& out) const
{
    // Only the part before the first dot is reported, so "transform.scale.x" gives "transform";
    // without a dot the whole path is kept. Repeated entries are not removed.
    if (!m_keyPath.empty())
        out.push_back(m_keyPath.substr(0, m_keyPath.find('.')));
}

// Handles numbers, points and sizes; other kinds, rectangles included, give a nil value.
static CAValue scaled(const CAValue& v, double k)
{
    if (v.isNumber())
        return v.doubleValue() * k;
    if (v.isPoint())
        return CGPoint { v.CGPointValue().x * k, v.CGPointValue().y * k };
    if (v.isSize())
        return CGSize { v.CGSizeValue().width * k, v.CGSizeValue().height * k };
    return CAValue();
}

// The result is b minus a, so callers pass the start first: 3 and 10 give 7.
static CAValue difference(const CAValue& a, const CAValue& b)
{
    return CAValue::add(b, scaled(a, -1));
}

void CAPropertyAnimation::write(CAAnimatedProperties& props, CAValue v, const CAValue& delta, double iteration) const
{
    // A nil value leaves the property as it was.
    if (m_keyPath.empty() || v.isNil())
        return;
    // Each completed repeat starts where the last one ended. Going from 0 to 10, halfway through
    // the run with iteration 2, gives 5 + 2 * 10 = 25.
    if (m_cumulative && iteration > 0)
        v = CAValue::add(v, scaled(delta, iteration));
    // Adds to what props holds at this moment, including what animations applied earlier have
    // written, so the order of apply calls matters.
    if (m_additive)
        v = CAValue::add(props.valueForKeyPath(m_keyPath), v);
    props.setValueForKeyPath(m_keyPath, v);
}

// ---------- CABasicAnimation ----------

std::shared_ptr<CABasicAnimation> CABasicAnimation::animationWithKeyPath(const std::string& keyPath)
{
    return withKeyPath<CABasicAnimation>(keyPath);
}

void CABasicAnimation::copySettingsTo(CABasicAnimation& o) const
{
    CAPropertyAnimation::copySettingsTo(o);
    o.m_from = m_from;
    o.m_to = m_to;
    o.m_by = m_by;
}

std::shared_ptr<CAAnimation> CABasicAnimation::copy() const
{
    auto c = makeObject<CABasicAnimation>();
    copySettingsTo(*c);
    return c;
}

void CABasicAnimation::apply(CAAnimatedProperties& props, double parentTime) const
{
    auto p = timedProgress(*this, parentTime);
    if (!p || m_keyPath.empty())
        return;
    double f = p->fraction;
    // Stands in for a missing end point, and must be read before write replaces it.
    CAValue current = props.valueForKeyPath(m_keyPath);
    CAValue from, to;
    // The order of these tests decides which settings count: when from and to are both set, by is
    // ignored.
    if (!m_from.isNil() && !m_to.isNil()) {
        from = m_from, to = m_to;
    } else if (!m_from.isNil() && !m_by.isNil()) {
        from = m_from, to = CAValue::add(m_from, m_by);
    } else if (!m_by.isNil() && m_to.isNil()) {
        // With by alone, a current value of 20 and a by of 5 run from 20 to 25.
        from = current, to = CAValue::add(current, m_by);
    } else if (!m_from.isNil()) {
        // With from alone, the animation runs from that value back to the current one.
        from = m_from, to = current;
    } else if (!m_to.isNil()) {
        from = current, to = m_to;
    } else {
        return;
    }
    write(props, CAValue::interpolate(from, to, f), difference(from, to), p->iteration);
}

// ---------- CASpringAnimation ----------

std::shared_ptr<CASpringAnimation> CASpringAnimation::animationWithKeyPath(const std::string& keyPath)
{
    return withKeyPath<CASpringAnimation>(keyPath);
}

std::shared_ptr<CAAnimation> CASpringAnimation::copy() const
{
    auto c = makeObject<CASpringAnimation>();
    copySettingsTo(*c);
    c->m_damping = m_damping;
    c->m_velocity = m_velocity;
    return c;
}

double CASpringAnimation::springProgress(double f) const
{
    // A damped oscillator over the duration, settled (within 0.1 %) at f = 1; the initial velocity
    // is in whole distances per second, as the view spring animations pass it.
    f = std::clamp(f, 0.0, 1.0);
    // The formula only comes close to the target by the end, so the exact 1 is returned to land
    // the last frame on the end value.
    if (f >= 1)
        return 1;
    // The lower bound keeps the division for omega away from zero, and the upper bound keeps the
    // square root below real.
    double zeta = std::clamp(m_damping, 0.01, 1.0);
    double duration = effectiveDuration();
    double t = f * duration;
    // Choose the stiffness so the envelope has decayed to 0.001 at the end.
    double omega = std::log(1000.0) / (zeta * duration);
    // Displacement x = progress - 1 starts at -1 with velocity m_velocity.
    double x;
    // Near critical damping wd goes to zero and the division for b would blow up, so the closed
    // form without oscillation is used.
    if (zeta >= 0.999) {
        x = (-1 + (m_velocity - omega) * t) * std::exp(-omega * t);
    } else {
        double wd = omega * std::sqrt(1 - zeta * zeta);
        double a = -1;
        // Chosen so that the slope at t = 0 equals m_velocity. With damping 0.5 and no initial
        // velocity, progress peaks at about 1.16 before it settles.
        double b = (m_velocity + zeta * omega * a) / wd;
        x = std::exp(-zeta * omega * t) * (a * std::cos(wd * t) + b * std::sin(wd * t));
    }
    return 1 + x;
}

void CASpringAnimation::apply(CAAnimatedProperties& props, double parentTime) const
{
    // Takes the plain time and not timedProgress: the spring curve is the easing, so a timing
    // function has no part in it.
    auto s = simpleTime(*this, parentTime);
    if (!s || m_keyPath.empty())
        return;
    double f = springProgress(std::clamp(s->time / effectiveDuration(), 0.0, 1.0));
    CAValue current = props.valueForKeyPath(m_keyPath);
    CAValue from = m_from.isNil() ? current : m_from;
    CAValue to = m_to.isNil() ? current : m_to;
    // Overshoot past the end: extrapolate numbers and points; transforms stay clamped.
    CAValue v;
    // Going from 0 to 100 with f = 1.1 gives 100 + 100 * 0.1 = 110.
    if (f > 1 && (from.isNumber() || from.isPoint() || from.isSize() || from.isRect()))
        v = CAValue::add(to, scaled(difference(from, to), f - 1));
    // scaled has no rectangle case, so a rectangle still nil here is extrapolated one component at
    // a time.
    if (v.isNil() && from.isRect() && f > 1) {
        CGRect a = from.CGRectValue(), b = to.CGRectValue();
        v = CGRectMake(b.origin.x + (b.origin.x - a.origin.x) * (f - 1), b.origin.y + (b.origin.y - a.origin.y) * (f - 1),
            b.size.width + (b.size.width - a.size.width) * (f - 1), b.size.height + (b.size.height - a.size.height) * (f - 1));
    }
    // Reached before the overshoot, and by kinds that can't be extrapolated, which stop at the end
    // value.
    if (v.isNil())
        v = CAValue::interpolate(from, to, std::min(f, 1.0));
    // The nil delta and iteration 0 switch off the cumulative step in write; the additive one
    // still applies.
    write(props, v, CAValue(), 0);
}

// ---------- CAKeyframeAnimation ----------

std::shared_ptr<CAKeyframeAnimation> CAKeyframeAnimation::animationWithKeyPath(const std::string& keyPath)
{
    return withKeyPath<CAKeyframeAnimation>(keyPath);
}

std::shared_ptr<CAAnimation> CAKeyframeAnimation::copy() const
{
    auto c = makeObject<CAKeyframeAnimation>();
    copySettingsTo(*c);
    // This is the list of keyframe values, a separate member from the key-value store of the same
    // name that copySettingsTo has copied.
    c->m_values = m_values;
    c->m_keyTimes = m_keyTimes;
    c->m_timingFunctions = m_timingFunctions;
    c->m_calculationMode = m_calculationMode;
    c->m_path = m_path;
    c->m_pathPoints = m_pathPoints;
    c->m_pathLengths = m_pathLengths;
    return c;
}

CAValue CAKeyframeAnimation::valueAt(double p) const
{
    // A usable path takes precedence over the value list.
    if (m_pathPoints.size() >= 2) {
        double total = m_pathLengths.back();
        double target = p * total;
        // Finds the first point at or beyond the target distance. With lengths 0, 10 and 30 and p
        // = 0.5 the target is 15, so i = 2 and f = 5 / 20 = 0.25.
        auto it = std::lower_bound(m_pathLengths.begin(), m_pathLengths.end(), target);
        // A target of 0 finds index 0, which has no segment before it, hence the minimum of 1.
        size_t i = size_t(std::max<ptrdiff_t>(1, it - m_pathLengths.begin()));
        if (i >= m_pathPoints.size())
            return m_pathPoints.back();
        double seg = m_pathLengths[i] - m_pathLengths[i - 1];
        // The length is zero when the first two points coincide.
        double f = seg > 0 ? (target - m_pathLengths[i - 1]) / seg : 0;
        CGPoint a = m_pathPoints[i - 1], b = m_pathPoints[i];
        return CGPoint { a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f };
    }
    size_t n = m_values.size();
    if (n == 0)
        return CAValue();
    if (n == 1)
        return m_values[0];
    bool discrete = m_calculationMode == kCAAnimationDiscrete;
    std::vector<double> times = m_keyTimes;
    // Key times count only when there is one for each value. Otherwise they are spread evenly:
    // five values fall at 0, 0.25, 0.5, 0.75 and 1.
    if (times.size() != n || m_calculationMode == kCAAnimationPaced) {
        times.resize(n);
        for (size_t i = 0; i < n; ++i)
            times[i] = double(i) / double(n - 1);
    }
    if (p <= times.front())
        return m_values.front();
    if (p >= times.back())
        return m_values.back();
    size_t i = 0;
    // Stops at the last key time not after p. Of two equal key times the later one wins, which
    // makes the value jump there.
    while (i + 1 < n && p >= times[i + 1])
        ++i;
    if (i + 1 >= n)
        return m_values.back();
    if (discrete)
        return m_values[i];
    double span = times[i + 1] - times[i];
    double f = span > 0 ? (p - times[i]) / span : 1;
    // Entry i eases the stretch from value i to value i + 1, on top of the whole animation's
    // timing function already contained in p. A null entry leaves the stretch linear.
    if (i < m_timingFunctions.size() && m_timingFunctions[i])
        f = m_timingFunctions[i]->evaluate(f);
    return CAValue::interpolate(m_values[i], m_values[i + 1], f);
}

void CAKeyframeAnimation::apply(CAAnimatedProperties& props, double parentTime) const
{
    auto p = timedProgress(*this, parentTime);
    if (!p || m_keyPath.empty())
        return;
    CAValue delta;
    // The shift for each repeat runs from the first to the last value: 0, 5, 8 shifts by 8.
    if (m_cumulative && !m_values.empty())
        delta = difference(m_values.front(), m_values.back());
    write(props, valueAt(p->fraction), delta, p->iteration);
}

// ---------- CAAnimationGroup ----------

std::shared_ptr<CAAnimationGroup> CAAnimationGroup::animation() { return makeObject<CAAnimationGroup>(); }

std::shared_ptr<CAAnimation> CAAnimationGroup::copy() const
{
    auto c = makeObject<CAAnimationGroup>();
    copySettingsTo(*c);
    for (auto& a : m_animations) {
        if (!a)
            continue;
        auto part = a->copy();
        // A child without a duration of its own takes the group's. Only the copy is changed; the
        // original child keeps its setting.
        if (part->duration() <= 0)
            part->setDuration(effectiveDuration());
        c->m_animations.push_back(part);
    }
    return c;
}

void CAAnimationGroup::apply(CAAnimatedProperties& props, double parentTime) const
{
    auto s = simpleTime(*this, parentTime);
    if (!s)
        return;
    double d = effectiveDuration();
    double t = s->time;
    // Timing functions work on fractions, so the time is scaled to 0..1 and back to seconds.
    if (m_timingFunction)
        t = m_timingFunction->evaluate(std::clamp(t / d, 0.0, 1.0)) * d;
    // Children count their begin times from the start of the group's run: at group time 2.5 a
    // child beginning at 1 is 1.5 seconds in at speed 1. The cap stops an overshooting timing
    // function from passing the group's end.
    for (auto& a : m_animations)
        if (a)
            a->apply(props, std::min(t, d));
}

void CAAnimationGroup::collectKeyPaths(std::vector<std::string>& out) const
{
    for (auto& a : m_animations)
        if (a)
            a->collectKeyPaths(out);
}

// ---------- CATransition ----------

std::shared_ptr<CATransition> CATransition::animation() { return makeObject<CATransition>(); }

std::shared_ptr<CAAnimation> CATransition::copy() const
{
    auto c = makeObject<CATransition>();
    copySettingsTo(*c);
    c->m_type = m_type;
    c->m_subtype = m_subtype;
    c->m_startProgress = m_startProgress;
    c->m_endProgress = m_endProgress;
    return c;
}

std::optional<double> CATransition::transitionProgressAt(double parentTime) const
{
    auto f = progressAt(parentTime);
    if (!f)
        return std::nullopt;
    // Maps the eased fraction onto the chosen part of the transition: from 0.2 to 0.6, a fraction
    // of 0.5 gives 0.4.
    return m_startProgress + (m_endProgress - m_startProgress) * *f;
}

// The path flattened into a polyline with its running length, so points move at an even speed.
void CAKeyframeAnimation::setPath(CGPathRef path)
{
    m_path = std::move(path);
    // Points and lengths grow in step, one length per point, and the lengths never decrease; the
    // binary search in valueAt relies on both.
    m_pathPoints.clear();
    m_pathLengths.clear();
    if (!m_path)
        return;
    CGPoint current {}, start {};
    auto add = [&](CGPoint p) {
        if (m_pathPoints.empty()) {
            m_pathPoints.push_back(p);
            m_pathLengths.push_back(0);
        } else {
            CGPoint q = m_pathPoints.back();
            m_pathLengths.push_back(m_pathLengths.back() + std::hypot(p.x - q.x, p.y - q.y));
            m_pathPoints.push_back(p);
        }
        current = p;
    };
    constexpr int kSteps = 24;
    for (const auto& e : m_path->elements()) {
        switch (e.type) {
        case kCGPathElementMoveToPoint:
            // A move starts a new piece; the jump itself is not travelled along.
            if (m_pathPoints.empty())
                add(e.points[0]);
            else {
                m_pathPoints.push_back(e.points[0]);
                // Repeating the previous length makes the jump zero long, so the position passes
                // to the new piece at once.
                m_pathLengths.push_back(m_pathLengths.back());
            }
            current = start = e.points[0];
            break;
        case kCGPathElementAddLineToPoint:
            add(e.points[0]);
            break;
        case kCGPathElementAddQuadCurveToPoint: {
            // Kept aside because add moves current on every step, while the curve formula needs
            // the fixed starting point.
            CGPoint p0 = current;
            // Starts at 1, since the point at t = 0 is where the previous element ended.
            for (int i = 1; i <= kSteps; ++i) {
                double t = double(i) / kSteps, u = 1 - t;
                add({ u * u * p0.x + 2 * u * t * e.points[0].x + t * t * e.points[1].x,
                    u * u * p0.y + 2 * u * t * e.points[0].y + t * t * e.points[1].y });
            }
            break;
        }
        case kCGPathElementAddCurveToPoint: {
            CGPoint p0 = current;
            for (int i = 1; i <= kSteps; ++i) {
                double t = double(i) / kSteps, u = 1 - t;
                double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
                add({ a * p0.x + b * e.points[0].x + c * e.points[1].x + d * e.points[2].x,
                    a * p0.y + b * e.points[0].y + c * e.points[1].y + d * e.points[2].y });
            }
            break;
        }
        case kCGPathElementCloseSubpath:
            // Closing travels back to the start of the piece as a straight line and leaves current
            // there for the next element.
            add(start);
            break;
        }
    }
    // A single point gives no distance to travel, so the lists are emptied and valueAt falls back
    // to the keyframe values.
    if (m_pathPoints.size() < 2) {
        m_pathPoints.clear();
        m_pathLengths.clear();
    }
}
