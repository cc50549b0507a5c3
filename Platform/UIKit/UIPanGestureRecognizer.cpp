/*
 * Turns finger movement into a translation and a velocity, both kept in window coordinates and
 * converted to a view only when read. Each move passes through sample, which updates the centroid
 * and a short history, before touchesMoved decides whether the gesture begins or changes. When a
 * finger joins or lifts, m_start shifts by the centroid's jump, so the translation does not leap.
 */
#include <UIKit/UIPanGestureRecognizer.h>

#include <Foundation/Clock.h>

#include <cmath>

namespace {
constexpr double kHysteresis = 10;
constexpr double kVelocityWindow = 0.1;
}

void UIPanGestureRecognizer::sample(double time)
{
    m_current = centroidInWindow();
    m_samples.push_back({ time, m_current });
    // At least two samples stay, so a slow stream of moves still has an earlier point to measure
    // from. With samples at 0, 0.05 and 0.12 s the first is dropped and the velocity is taken over
    // 0.07 s.
    while (m_samples.size() > 2 && time - m_samples.front().time > kVelocityWindow)
        m_samples.pop_front();
    const Sample& a = m_samples.front();
    double dt = time - a.time;
    // Samples with the same time would divide by zero, so the former velocity stands.
    if (dt > 1e-6)
        m_velocity = { (m_current.x - a.point.x) / dt, (m_current.y - a.point.y) / dt };
}

// Keeps the translation steady when fingers join or leave (the centroid jumps).
void UIPanGestureRecognizer::rebase(CGPoint before)
{
    // With one finger at x = 100, a second landing at 200 moves the centroid to 150; m_start and
    // the samples shift by 50 too, so neither translation nor velocity counts the jump.
    CGPoint after = centroidInWindow();
    m_start.x += after.x - before.x;
    m_start.y += after.y - before.y;
    m_current = after;
    for (auto& s : m_samples)
        s.point.x += after.x - before.x, s.point.y += after.y - before.y;
}

void UIPanGestureRecognizer::touchesBegan(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event)
{
    double now = event ? event->timestamp() : currentClock().now();
    // The tracked touches already include the new ones, so equal counts mean that no finger was
    // down before and everything starts afresh.
    if (trackedTouches().size() == touches.size()) {
        m_start = m_current = centroidInWindow();
        m_samples.clear();
        m_velocity = {};
        sample(now);
        return;
    }
    // A finger joined: measure on from where the centroid was.
    double x = 0, y = 0;
    size_t n = 0;
    for (auto& t : trackedTouches())
        if (!touches.containsObject(t)) {
            x += t->windowLocation().x, y += t->windowLocation().y;
            ++n;
        }
    if (n)
        rebase({ x / double(n), y / double(n) });
    // An extra finger fails the gesture only before it has begun; a running pan goes on.
    if (state() == UIGestureRecognizerStatePossible && trackedTouches().size() > m_maxTouches)
        setState(UIGestureRecognizerStateFailed);
}

void UIPanGestureRecognizer::touchesMoved(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event)
{
    sample(event ? event->timestamp() : currentClock().now());
    if (state() == UIGestureRecognizerStatePossible) {
        size_t n = trackedTouches().size();
        // The wrong number of fingers only delays the start: m_start stays, so movement made
        // meanwhile still counts towards the 10 points.
        if (n < m_minTouches || n > m_maxTouches)
            return;
        if (std::hypot(m_current.x - m_start.x, m_current.y - m_start.y) >= kHysteresis)
            setState(UIGestureRecognizerStateBegan);
        return;
    }
    setState(UIGestureRecognizerStateChanged);
}

void UIPanGestureRecognizer::touchesEnded(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event)
{
    // The min keeps the unsigned subtraction from wrapping round.
    size_t remaining = trackedTouches().size() - std::min(trackedTouches().size(), touches.size());
    if (remaining == 0 || remaining < m_minTouches) {
        if (state() == UIGestureRecognizerStatePossible)
            setState(UIGestureRecognizerStateFailed);
        else
            setState(UIGestureRecognizerStateEnded);
        return;
    }
    // A finger lifted, others go on.
    double x = 0, y = 0;
    // The lifted fingers are still tracked here, so this averages the old centroid; the next loop
    // leaves them out.
    for (auto& t : trackedTouches()) {
        x += t->windowLocation().x, y += t->windowLocation().y;
    }
    CGPoint before { x / double(trackedTouches().size()), y / double(trackedTouches().size()) };
    double rx = 0, ry = 0;
    for (auto& t : trackedTouches())
        if (!touches.containsObject(t))
            rx += t->windowLocation().x, ry += t->windowLocation().y;
    CGPoint after { rx / double(remaining), ry / double(remaining) };
    m_start.x += after.x - before.x;
    m_start.y += after.y - before.y;
    m_current = after;
}

void UIPanGestureRecognizer::touchesCancelled(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event)
{
    UIGestureRecognizer::touchesCancelled(touches, event);
}

CGPoint UIPanGestureRecognizer::translationInView(const std::shared_ptr<UIView>& view) const
{
    CGVector v = vectorInView({ m_current.x - m_start.x, m_current.y - m_start.y }, m_start, view);
    return { v.dx, v.dy };
}

void UIPanGestureRecognizer::setTranslation(CGPoint translation, const std::shared_ptr<UIView>& view)
{
    // The window vector that reads `translation` in the view.
    CGVector unitX = vectorInView({ 1, 0 }, m_current, view), unitY = vectorInView({ 0, 1 }, m_current, view);
    // Inverts the 2 x 2 map from window to view vectors. If a window unit reads 0.5 in the view on
    // both axes, det is 0.25 and a translation of 10 becomes 10 * 0.5 / 0.25 = 20 window points.
    double det = unitX.dx * unitY.dy - unitY.dx * unitX.dy;
    double wx = translation.x, wy = translation.y;
    // A map that flattens vectors onto a line has no inverse; the translation is then taken as
    // window points.
    if (std::fabs(det) > 1e-12) {
        wx = (translation.x * unitY.dy - translation.y * unitY.dx) / det;
        wy = (unitX.dx * translation.y - unitX.dy * translation.x) / det;
    }
    // The start moves, not the centroid: setting zero puts the start under the fingers, and later
    // reads give the change since.
    m_start = { m_current.x - wx, m_current.y - wy };
}

CGPoint UIPanGestureRecognizer::velocityInView(const std::shared_ptr<UIView>& view) const
{
    CGVector v = vectorInView({ m_velocity.x, m_velocity.y }, m_current, view);
    return { v.dx, v.dy };
}

void UIPanGestureRecognizer::reset()
{
    m_samples.clear();
    m_velocity = {};
    m_start = m_current = {};
}
