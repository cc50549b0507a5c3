#pragma once
// A button that stacks its title (top half) over its picture (bottom half, centred) and can draw a
// thin divider along the lower half of its right edge.
#include <UIKit/UIButton.h>

#include <memory>

class RZButton : public UIButton {
public:
    static std::shared_ptr<RZButton> initWithFrame(CGRect frame);

    // Set before the button first draws: setting it asks for no redraw.
    bool haveLine() const { return m_haveLine; }
    void setHaveLine(bool haveLine) { m_haveLine = haveLine; }

    CGRect titleRectForContentRect(CGRect contentRect) override;
    CGRect imageRectForContentRect(CGRect contentRect) override;
    void drawRect(CGRect rect) override;

protected:
    explicit RZButton(CGRect frame);

private:
    bool m_haveLine = false;
};
