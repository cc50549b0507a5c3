#pragma once
// Dragging: begins once the touches' centroid has moved 10 points; translation is measured from
// where the touches went down (or from the last setTranslation), velocity over the last 0.1 s.
#include <UIKit/UIGestureRecognizer.h>

#include <climits>
#include <deque>

class UIPanGestureRecognizer : public UIGestureRecognizer {
public:
    FOLIO_GESTURE_FACTORIES(UIPanGestureRecognizer)

    unsigned long minimumNumberOfTouches() const { return m_minTouches; }
    void setMinimumNumberOfTouches(unsigned long n) { m_minTouches = n < 1 ? 1 : n; }
    unsigned long maximumNumberOfTouches() const { return m_maxTouches; }
    void setMaximumNumberOfTouches(unsigned long n) { m_maxTouches = n; }

    // In `view`'s coordinates (nullptr: the window's).
    CGPoint translationInView(const std::shared_ptr<UIView>& view) const;
    void setTranslation(CGPoint translation, const std::shared_ptr<UIView>& view);
    // Points per second.
    CGPoint velocityInView(const std::shared_ptr<UIView>& view) const;

    void touchesBegan(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesMoved(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesEnded(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesCancelled(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void reset() override;

protected:
    UIPanGestureRecognizer() = default;

private:
    void sample(double time);
    void rebase(CGPoint before);
    unsigned long m_minTouches = 1;
    unsigned long m_maxTouches = ULONG_MAX;
    CGPoint m_start;         // window point the translation counts from
    CGPoint m_current;       // the centroid now
    struct Sample { double time; CGPoint point; };
    std::deque<Sample> m_samples;
    CGPoint m_velocity;      // window points per second
};
