/*
 * Counts fingers within a tap and taps within a sequence, failing on too much movement, a wrong
 * finger count or too long a pause. Start points are kept per touch from touchesBegan until the
 * finger lifts.
 */
#include <UIKit/UITapGestureRecognizer.h>

#include <cmath>

namespace {
constexpr double kAllowableMovement = 10;
constexpr double kMaximumTapInterval = 0.35;
}

void UITapGestureRecognizer::touchesBegan(const UITouchSet& touches, const std::shared_ptr<UIEvent>&)
{
    cancelTimer();
    // If all tracked touches are new, a new tap starts. Two fingers landing one after the other
    // give 1 of 1, then 1 of 2, so the count reaches 2.
    if (trackedTouches().size() == touches.size())
        m_touchesThisTap = 0;
    m_touchesThisTap += touches.size();
    for (auto& t : touches)
        m_starts[t.get()] = t->windowLocation();
    if (m_touchesThisTap > m_touchesRequired)
        setState(UIGestureRecognizerStateFailed);
}

void UITapGestureRecognizer::touchesMoved(const UITouchSet& touches, const std::shared_ptr<UIEvent>&)
{
    for (auto& t : touches) {
        auto it = m_starts.find(t.get());
        if (it == m_starts.end())
            continue;
        CGPoint p = t->windowLocation();
        // Straight-line distance from the start: 6 across and 8 down is exactly 10 and still
        // passes.
        if (std::hypot(p.x - it->second.x, p.y - it->second.y) > kAllowableMovement) {
            setState(UIGestureRecognizerStateFailed);
            return;
        }
    }
}

void UITapGestureRecognizer::touchesEnded(const UITouchSet& touches, const std::shared_ptr<UIEvent>&)
{
    for (auto& t : touches) {
        auto it = m_starts.find(t.get());
        if (it != m_starts.end()) {
            CGPoint p = t->windowLocation();
            if (std::hypot(p.x - it->second.x, p.y - it->second.y) > kAllowableMovement) {
                setState(UIGestureRecognizerStateFailed);
                return;
            }
            m_starts.erase(it);
        }
    }
    if (touches.size() < trackedTouches().size())
        return; // fingers still down
    if (m_touchesThisTap != m_touchesRequired) {
        setState(UIGestureRecognizerStateFailed);
        return;
    }
    ++m_taps;
    if (m_taps >= m_tapsRequired) {
        setState(UIGestureRecognizerStateRecognized);
        return;
    }
    // Runs from the end of one tap; the next touchesBegan cancels it.
    scheduleTimer(kMaximumTapInterval, [this] {
        if (state() == UIGestureRecognizerStatePossible)
            setState(UIGestureRecognizerStateFailed);
    });
}

void UITapGestureRecognizer::reset()
{
    m_taps = 0;
    m_touchesThisTap = 0;
    m_starts.clear();
}
