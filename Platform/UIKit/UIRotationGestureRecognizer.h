#pragma once
// Two fingers turning: rotation in radians (clockwise positive on screen) since they went down (or
// since rotation was last set), velocity in radians per second.
#include <UIKit/UIGestureRecognizer.h>

class UIRotationGestureRecognizer : public UIGestureRecognizer {
public:
    FOLIO_GESTURE_FACTORIES(UIRotationGestureRecognizer)

    CGFloat rotation() const { return m_rotation; }
    void setRotation(CGFloat r) { m_rotation = r; }
    CGFloat velocity() const { return m_velocity; }

    void touchesBegan(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesMoved(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesEnded(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesCancelled(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void reset() override;

protected:
    UIRotationGestureRecognizer() = default;

private:
    double angle() const;
    double m_lastAngle = 0;
    double m_rotation = 0;     // what the caller reads (accumulated turn plus its own resets)
    double m_turned = 0;       // turn since the fingers went down, for the threshold
    double m_velocity = 0;
    double m_lastTime = 0;
    bool m_tracking = false;
};
