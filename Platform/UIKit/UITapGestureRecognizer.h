#pragma once
// Taps: the required number of touches going down and up, the required number of times, each
// within 0.35 s of the last and without moving more than 10 points.
#include <UIKit/UIGestureRecognizer.h>

#include <map>

class UITapGestureRecognizer : public UIGestureRecognizer {
public:
    FOLIO_GESTURE_FACTORIES(UITapGestureRecognizer)

    unsigned long numberOfTapsRequired() const { return m_tapsRequired; }
    void setNumberOfTapsRequired(unsigned long n) { m_tapsRequired = n < 1 ? 1 : n; }
    unsigned long numberOfTouchesRequired() const { return m_touchesRequired; }
    void setNumberOfTouchesRequired(unsigned long n) { m_touchesRequired = n < 1 ? 1 : n; }

    void touchesBegan(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesMoved(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesEnded(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void reset() override;
    bool isDiscrete() const override { return true; }

protected:
    UITapGestureRecognizer() = default;

private:
    unsigned long m_tapsRequired = 1;
    unsigned long m_touchesRequired = 1;
    unsigned long m_taps = 0;
    size_t m_touchesThisTap = 0;
    std::map<const UITouch*, CGPoint> m_starts;
};
