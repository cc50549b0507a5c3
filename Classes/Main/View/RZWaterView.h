#pragma once
// An animated water surface: the area under a sine curve filled in one colour, its amplitude
// breathing between 1 and 1.5 and its phase moving every 0.03 s while not paused; optionally a small
// picture riding on it.
#include <UIKit/UIView.h>

#include <memory>

class UIColor;
class UIImageView;
class NSTimer;

class RZWaterView : public UIView {
public:
    static std::shared_ptr<RZWaterView> initWithFrame(CGRect frame);

    std::shared_ptr<UIColor> waterColor;
    void setWaterColor(const std::shared_ptr<UIColor>& color) { waterColor = color; setNeedsDisplay(); }
    // NO starts the 0.03 s timer (also while tracking), YES stops it.
    void setPause(bool pause);
    // YES adds the "work_pic.jpg" picture on the curve.
    void setHaveDuck(bool haveDuck);

    // The curve's y at x.
    double waterYAt(double x) const;
    double amplitude() const { return m_amplitude; }
    double phase() const { return m_phase; }

    void drawRect(CGRect rect) override;

protected:
    explicit RZWaterView(CGRect frame);
    void tick();

private:
    double m_amplitude = 1.5;
    double m_phase = 0;
    double m_baseline = 0;
    bool m_rising = false;
    std::shared_ptr<NSTimer> m_timer;
    std::shared_ptr<UIImageView> m_duck;
};
