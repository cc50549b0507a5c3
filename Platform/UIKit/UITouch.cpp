/*
 * Holds one touch's present and previous points in window coordinates and converts them to a
 * view's coordinates when asked, with weak links that keep neither window, view nor recognisers
 * alive.
 */
#include <UIKit/UITouch.h>

#include <UIKit/UIGestureRecognizer.h>
#include <UIKit/UIWindow.h>

#include <algorithm>

std::shared_ptr<UITouch> UITouch::create(const std::shared_ptr<UIWindow>& window, CGPoint location, double timestamp)
{
    auto t = makeObject<UITouch>();
    t->m_window = window;
    // Both points start equal, so a touch that has not moved yet reports no displacement.
    t->m_location = t->m_previous = location;
    t->m_timestamp = timestamp;
    return t;
}

static CGPoint toView(CGPoint windowPoint, const std::shared_ptr<UIView>& view, const std::shared_ptr<UIWindow>& window)
{
    if (!view)
        return windowPoint;
    return view->convertPointFromView(windowPoint, window);
}

CGPoint UITouch::locationInView(const std::shared_ptr<UIView>& view) const { return toView(m_location, view, window()); }
CGPoint UITouch::previousLocationInView(const std::shared_ptr<UIView>& view) const { return toView(m_previous, view, window()); }

std::vector<std::shared_ptr<UIGestureRecognizer>> UITouch::gestureRecognizers() const
{
    std::vector<std::shared_ptr<UIGestureRecognizer>> out;
    // Recognisers destroyed since the touch began are left out, so the result can be shorter than
    // the stored list.
    for (auto& w : m_recognizers)
        if (auto g = w.lock())
            out.push_back(g);
    return out;
}

void UITouch::moveTo(CGPoint location, double timestamp)
{
    // The old point is saved and compared before it is overwritten: (5, 5) to (5, 5) gives
    // Stationary.
    m_previous = m_location;
    m_phase = location == m_location ? UITouchPhaseStationary : UITouchPhaseMoved;
    m_location = location;
    m_timestamp = timestamp;
}

void UITouch::setPhase(UITouchPhase phase, double timestamp)
{
    m_phase = phase;
    m_timestamp = timestamp;
}

bool UITouchSet::containsObject(const std::shared_ptr<UITouch>& t) const { return std::find(begin(), end(), t) != end(); }
