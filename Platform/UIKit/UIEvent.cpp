/*
 * Builds touch events and filters their touches by view, window or recogniser, returning a new set
 * in the event's order and an empty one when nothing matches.
 */
#include <UIKit/UIEvent.h>

#include <UIKit/UIGestureRecognizer.h>
#include <UIKit/UIWindow.h>

std::shared_ptr<UIEvent> UIEvent::create(UITouchSet touches, double timestamp) { return makeObject<UIEvent>(std::move(touches), timestamp); }

UITouchSet UIEvent::touchesForView(const std::shared_ptr<UIView>& view) const
{
    UITouchSet out;
    for (auto& t : m_touches)
        if (t->view() == view)
            out.push_back(t);
    return out;
}

UITouchSet UIEvent::touchesForWindow(const std::shared_ptr<UIWindow>& window) const
{
    UITouchSet out;
    for (auto& t : m_touches)
        if (t->window() == window)
            out.push_back(t);
    return out;
}

UITouchSet UIEvent::touchesForGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) const
{
    UITouchSet out;
    for (auto& t : m_touches)
        for (auto& w : t->recognizerLinks())
            if (w.lock() == recognizer) {
                // A touch is added once, and the break ends only the search through its links, not
                // the walk over the touches.
                out.push_back(t);
                break;
            }
    return out;
}
