/*
 * An event pairs a set of touches with a timestamp, both fixed at construction. The touches
 * themselves are shared objects, so their phase and view can still change while an event is held,
 * and the filters compare against their current values.
 */
#pragma once
// A touch event: every touch of the current sequence with its phase.
#include <Foundation/NSObject.h>
#include <UIKit/UITouch.h>

class UIView;
class UIWindow;
class UIGestureRecognizer;

class UIEvent : public NSObject {
public:
    static std::shared_ptr<UIEvent> create(UITouchSet touches, double timestamp);
    UIEventType type() const { return UIEventTypeTouches; }
    double timestamp() const { return m_timestamp; }
    const UITouchSet& allTouches() const { return m_touches; }
    UITouchSet touchesForView(const std::shared_ptr<UIView>& view) const;
    UITouchSet touchesForWindow(const std::shared_ptr<UIWindow>& window) const;
    UITouchSet touchesForGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) const;

protected:
    UIEvent(UITouchSet touches, double timestamp) : m_touches(std::move(touches)), m_timestamp(timestamp) {}

private:
    UITouchSet m_touches;
    double m_timestamp;
};
