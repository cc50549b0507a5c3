/*
 * Holds the settings of a long press and the start point of each finger, which the touch handlers
 * use to tell a steady hold from a drag.
 */
#pragma once
// A press held for minimumPressDuration (0.5 s) without moving more than allowableMovement (10 pt);
// then it follows the finger (Changed) until it lifts (Ended).
#include <UIKit/UIGestureRecognizer.h>

#include <map>

class UILongPressGestureRecognizer : public UIGestureRecognizer {
public:
    FOLIO_GESTURE_FACTORIES(UILongPressGestureRecognizer)

    double minimumPressDuration() const { return m_minimumPressDuration; }
    void setMinimumPressDuration(double d) { m_minimumPressDuration = d; }
    unsigned long numberOfTouchesRequired() const { return m_touchesRequired; }
    // Zero is raised to 1, since with 0 required the first finger would already be one too many
    // and fail the gesture.
    void setNumberOfTouchesRequired(unsigned long n) { m_touchesRequired = n < 1 ? 1 : n; }
    CGFloat allowableMovement() const { return m_allowableMovement; }
    void setAllowableMovement(CGFloat m) { m_allowableMovement = m; }

    void touchesBegan(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesMoved(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesEnded(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesCancelled(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void reset() override;

protected:
    UILongPressGestureRecognizer() = default;

private:
    // Read when the timer is scheduled, so a change during a press does not affect a timer already
    // running.
    double m_minimumPressDuration = 0.5;
    unsigned long m_touchesRequired = 1;
    CGFloat m_allowableMovement = 10;
    // Window positions at touch down. The pointers serve only as keys: they are not dereferenced
    // and do not keep the touches alive.
    std::map<const UITouch*, CGPoint> m_starts;
};
