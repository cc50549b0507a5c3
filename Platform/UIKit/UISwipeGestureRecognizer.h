/*
 * Declares a discrete recogniser that carries the start point and time of a stroke from one touch
 * callback to the next and settles on recognised or failed.
 */
#pragma once
// A quick stroke: at least 50 points in an allowed direction within 0.5 s, mostly along it.
#include <UIKit/UIGestureRecognizer.h>

class UISwipeGestureRecognizer : public UIGestureRecognizer {
public:
    FOLIO_GESTURE_FACTORIES(UISwipeGestureRecognizer)

    UISwipeGestureRecognizerDirection direction() const { return m_direction; }
    // Directions can be combined with a bitwise or, since the test is a bitwise and; 0 lets no
    // stroke through.
    void setDirection(UISwipeGestureRecognizerDirection d) { m_direction = d; }
    unsigned long numberOfTouchesRequired() const { return m_touchesRequired; }
    // 0 is raised to 1.
    void setNumberOfTouchesRequired(unsigned long n) { m_touchesRequired = n < 1 ? 1 : n; }

    void touchesBegan(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesMoved(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesEnded(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void reset() override;
    bool isDiscrete() const override { return true; }

protected:
    UISwipeGestureRecognizer() = default;

private:
    UISwipeGestureRecognizerDirection m_direction = UISwipeGestureRecognizerDirectionRight;
    unsigned long m_touchesRequired = 1;
    // Window coordinates; this and the start time mean something only while m_started is true.
    CGPoint m_start;
    double m_startTime = 0;
    bool m_started = false;
};
