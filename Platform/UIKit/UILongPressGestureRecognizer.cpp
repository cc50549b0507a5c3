/*
 * Recognizes a held press by racing a timer against movement and lifting. The first touches record
 * where they landed and, once the required number is down, start the timer; moving too far or
 * lifting before it fires fails the gesture. After it has begun, moves and lifts are passed on as
 * state changes.
 */
#include <UIKit/UILongPressGestureRecognizer.h>

#include <cmath>

void UILongPressGestureRecognizer::touchesBegan(const UITouchSet& touches, const std::shared_ptr<UIEvent>&)
{
    for (auto& t : touches)
        m_starts[t.get()] = t->windowLocation();
    if (state() != UIGestureRecognizerStatePossible)
        return;
    if (trackedTouches().size() > m_touchesRequired) {
        setState(UIGestureRecognizerStateFailed);
        return;
    }
    if (trackedTouches().size() == m_touchesRequired) {
        scheduleTimer(m_minimumPressDuration, [this] {
            // Checked again because the gesture may have failed, or the number of fingers changed,
            // while the timer ran.
            if (state() == UIGestureRecognizerStatePossible && trackedTouches().size() == m_touchesRequired)
                setState(UIGestureRecognizerStateBegan);
        });
    }
}

void UILongPressGestureRecognizer::touchesMoved(const UITouchSet& touches, const std::shared_ptr<UIEvent>&)
{
    if (state() == UIGestureRecognizerStatePossible) {
        for (auto& t : touches) {
            auto it = m_starts.find(t.get());
            if (it == m_starts.end())
                continue;
            CGPoint p = t->windowLocation();
            // Straight distance from the finger's own start, not the path travelled. With the
            // limit at 10, a shift of 6 by 8 is exactly 10 and still passes.
            if (std::hypot(p.x - it->second.x, p.y - it->second.y) > m_allowableMovement) {
                setState(UIGestureRecognizerStateFailed);
                return;
            }
        }
        return;
    }
    setState(UIGestureRecognizerStateChanged);
}

void UILongPressGestureRecognizer::touchesEnded(const UITouchSet& touches, const std::shared_ptr<UIEvent>&)
{
    if (state() == UIGestureRecognizerStatePossible)
        setState(UIGestureRecognizerStateFailed);
    else
        setState(UIGestureRecognizerStateEnded);
}

void UILongPressGestureRecognizer::touchesCancelled(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event)
{
    UIGestureRecognizer::touchesCancelled(touches, event);
}

void UILongPressGestureRecognizer::reset() { m_starts.clear(); }
