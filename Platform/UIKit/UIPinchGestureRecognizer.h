#pragma once
// Two fingers moving apart or together: scale is their distance over the distance when they went
// down (or when scale was last set), velocity its change per second.
#include <UIKit/UIGestureRecognizer.h>

class UIPinchGestureRecognizer : public UIGestureRecognizer {
public:
    FOLIO_GESTURE_FACTORIES(UIPinchGestureRecognizer)

    CGFloat scale() const;
    // The scale reads `s` from here on (callers set 1 to take each change since the last event).
    void setScale(CGFloat s);
    CGFloat velocity() const { return m_velocity; }

    void touchesBegan(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesMoved(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesEnded(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesCancelled(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void reset() override;

protected:
    UIPinchGestureRecognizer() = default;

private:
    double distance() const;
    double m_base = 1;          // scale at the reference distance
    double m_reference = 0;     // finger distance the scale counts from
    double m_initial = 0;       // finger distance when both went down
    double m_velocity = 0;
    double m_lastScale = 1, m_lastTime = 0;
};
