/*
 * Adds up the changing angle of the line between the first two tracked touches. touchesBegan takes
 * the starting angle when the second finger lands, touchesMoved adds the difference from the last
 * sample, and the gesture begins once the net turn reaches the threshold.
 */
#include <UIKit/UIRotationGestureRecognizer.h>

#include <Foundation/Clock.h>

#include <cmath>

namespace {
constexpr double kHysteresis = 0.05; // radians of turn before a rotation begins
}

double UIRotationGestureRecognizer::angle() const
{
    const auto& t = trackedTouches();
    if (t.size() < 2)
        return m_lastAngle;
    CGPoint a = t[0]->windowLocation(), b = t[1]->windowLocation();
    return std::atan2(b.y - a.y, b.x - a.x);
}

void UIRotationGestureRecognizer::touchesBegan(const UITouchSet&, const std::shared_ptr<UIEvent>& event)
{
    if (trackedTouches().size() == 2 && !m_tracking) {
        m_tracking = true;
        m_lastAngle = angle();
        m_rotation = m_turned = 0;
        m_lastTime = event ? event->timestamp() : currentClock().now();
    }
}

void UIRotationGestureRecognizer::touchesMoved(const UITouchSet&, const std::shared_ptr<UIEvent>& event)
{
    if (!m_tracking || trackedTouches().size() < 2)
        return;
    double a = angle();
    double d = a - m_lastAngle;
    // The shortest way round, so turns past half a circle keep adding up.
    while (d > M_PI)
        d -= 2 * M_PI;
    // From 3.1 to -3.1 radians d is -6.2; adding a full circle makes it about 0.083, a small turn
    // onwards.
    while (d < -M_PI)
        d += 2 * M_PI;
    m_lastAngle = a;
    m_rotation += d;
    m_turned += d;
    double now = event ? event->timestamp() : currentClock().now();
    // Events with equal timestamps keep the former velocity, which avoids dividing by zero.
    if (now > m_lastTime)
        m_velocity = d / (now - m_lastTime);
    m_lastTime = now;
    if (state() == UIGestureRecognizerStatePossible) {
        // Tests m_turned because setRotation can change m_rotation at will.
        if (std::fabs(m_turned) >= kHysteresis)
            setState(UIGestureRecognizerStateBegan);
        return;
    }
    setState(UIGestureRecognizerStateChanged);
}

void UIRotationGestureRecognizer::touchesEnded(const UITouchSet& touches, const std::shared_ptr<UIEvent>&)
{
    // The cap stops the unsigned subtraction from wrapping. With three touches tracked and one
    // lifting, two remain and the gesture goes on.
    size_t remaining = trackedTouches().size() - std::min(trackedTouches().size(), touches.size());
    if (remaining >= 2)
        return;
    if (state() == UIGestureRecognizerStatePossible)
        setState(UIGestureRecognizerStateFailed);
    else
        setState(UIGestureRecognizerStateEnded);
}

void UIRotationGestureRecognizer::touchesCancelled(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event)
{
    UIGestureRecognizer::touchesCancelled(touches, event);
}

void UIRotationGestureRecognizer::reset()
{
    m_tracking = false;
    m_rotation = m_turned = m_velocity = 0;
}
