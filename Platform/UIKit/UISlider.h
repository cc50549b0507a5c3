#pragma once
// A value between a minimum and a maximum picked by dragging the thumb; value changed while it
// moves (continuous) or at the end.
#include <UIKit/UIControl.h>

class UIColor;
class UIImage;

class UISlider : public UIControl {
public:
    static std::shared_ptr<UISlider> create(CGRect frame = CGRectZero);
    float value() const { return m_value; }
    void setValue(float value, bool animated = false);
    float minimumValue = 0;
    float maximumValue = 1;
    bool continuous = true;
    std::shared_ptr<UIColor> minimumTrackTintColor;
    std::shared_ptr<UIColor> maximumTrackTintColor;
    std::shared_ptr<UIImage> thumbImage;
    void setThumbImage(const std::shared_ptr<UIImage>& image, unsigned) { thumbImage = image; setNeedsDisplay(); }
    bool beginTrackingWithTouch(CGPoint location) override;
    bool continueTrackingWithTouch(CGPoint location) override;
    void endTrackingWithTouch(CGPoint location) override;
    void drawRect(CGRect rect) override;

protected:
    explicit UISlider(CGRect frame) : UIControl(frame) {}

private:
    void follow(CGPoint location);
    float m_value = 0;
};
