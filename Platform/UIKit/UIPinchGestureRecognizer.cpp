/*
 * Reports the distance between the first two tracked touches relative to a reference distance,
 * times a base scale. touchesBegan sets the reference when there are two fingers, touchesMoved
 * updates the velocity and begins the gesture after 3 points of change, and setScale measures on
 * from the present distance. A reference of 0 means that no pinch is being measured, which reset
 * restores.
 */
#include <UIKit/UIPinchGestureRecognizer.h>

#include <Foundation/Clock.h>

#include <cmath>

namespace {
constexpr double kHysteresis = 3; // points of change in finger distance before a pinch begins
}

double UIPinchGestureRecognizer::distance() const
{
    const auto& t = trackedTouches();
    if (t.size() < 2)
        return 0;
    CGPoint a = t[0]->windowLocation(), b = t[1]->windowLocation();
    return std::hypot(a.x - b.x, a.y - b.y);
}

CGFloat UIPinchGestureRecognizer::scale() const
{
    if (m_reference <= 0)
        return m_base;
    double d = distance();
    // With fewer than two fingers, or both on one point, the last scale stands.
    if (d <= 0)
        return m_lastScale;
    // From 100 to 150 points gives 1.5; after setScale(1) there, 180 points gives 1.2.
    return m_base * d / m_reference;
}

void UIPinchGestureRecognizer::setScale(CGFloat s)
{
    m_base = s;
    double d = distance();
    if (d > 0)
        m_reference = d;
    // Keeps the next velocity from counting the reset as finger movement.
    m_lastScale = s;
}

void UIPinchGestureRecognizer::touchesBegan(const UITouchSet&, const std::shared_ptr<UIEvent>& event)
{
    // A third finger, or a second one put back during a pinch, does not restart the measurement.
    if (trackedTouches().size() == 2 && m_reference <= 0) {
        m_initial = m_reference = distance();
        m_base = m_lastScale = 1;
        m_lastTime = event ? event->timestamp() : currentClock().now();
    }
}

void UIPinchGestureRecognizer::touchesMoved(const UITouchSet&, const std::shared_ptr<UIEvent>& event)
{
    if (trackedTouches().size() < 2 || m_reference <= 0)
        return;
    double now = event ? event->timestamp() : currentClock().now();
    double s = scale();
    if (now > m_lastTime)
        m_velocity = (s - m_lastScale) / (now - m_lastTime);
    m_lastScale = s;
    m_lastTime = now;
    if (state() == UIGestureRecognizerStatePossible) {
        // Compared with m_initial because setScale may move m_reference.
        if (std::fabs(distance() - m_initial) >= kHysteresis)
            setState(UIGestureRecognizerStateBegan);
        return;
    }
    setState(UIGestureRecognizerStateChanged);
}

void UIPinchGestureRecognizer::touchesEnded(const UITouchSet& touches, const std::shared_ptr<UIEvent>&)
{
    // Taken while the lifted finger is still tracked, so scale() can fall back on it afterwards.
    m_lastScale = scale();
    size_t remaining = trackedTouches().size() - std::min(trackedTouches().size(), touches.size());
    if (remaining >= 2)
        return;
    if (state() == UIGestureRecognizerStatePossible)
        setState(UIGestureRecognizerStateFailed);
    else
        setState(UIGestureRecognizerStateEnded);
}

void UIPinchGestureRecognizer::touchesCancelled(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event)
{
    UIGestureRecognizer::touchesCancelled(touches, event);
}

void UIPinchGestureRecognizer::reset()
{
    m_base = 1;
    m_reference = m_initial = 0;
    m_velocity = 0;
    m_lastScale = 1;
}
