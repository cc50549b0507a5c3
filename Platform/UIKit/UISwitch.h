/*
 * Declares a two-state control of 51 by 31 points whose tint colours are optional, with defaults
 * chosen while drawing.
 */
#pragma once
// An on/off switch: a tap flips it and sends value changed.
#include <UIKit/UIControl.h>

class UIColor;

class UISwitch : public UIControl {
public:
    static std::shared_ptr<UISwitch> create(CGRect frame = CGRectZero);
    bool isOn() const { return m_on; }
    void setOn(bool on, bool animated = false);
    // The three colours are plain fields: assigning one does not redraw the switch.
    std::shared_ptr<UIColor> onTintColor;
    std::shared_ptr<UIColor> tintColor;
    std::shared_ptr<UIColor> thumbTintColor;
    void endTrackingWithTouch(CGPoint location) override;
    void drawRect(CGRect rect) override;
    CGSize sizeThatFits(CGSize size) override { return CGSizeMake(51, 31); }

protected:
    explicit UISwitch(CGRect frame);

private:
    bool m_on = false;
};
