#pragma once
// The bar's back button: "返回" beside a small arrow picture, or (normalBtn) a picture filling the
// button with the title further left. It never shows a selected state.
#include <UIKit/UIButton.h>

#include <memory>

class RZNarBackButton : public UIButton {
public:
    static std::shared_ptr<RZNarBackButton> initWithFrame(CGRect frame);

    bool normalBtn() const { return m_normalBtn; }
    void setNormalBtn(bool normal) { m_normalBtn = normal; }

    CGRect imageRectForContentRect(CGRect contentRect) override;
    CGRect titleRectForContentRect(CGRect contentRect) override;
    void setSelected(bool selected) override;

protected:
    explicit RZNarBackButton(CGRect frame);

private:
    bool m_normalBtn = false;
};

// The custom next button: a 15 x 9 picture at the right edge, centred vertically.
class RZNarNextButton : public UIButton {
public:
    static std::shared_ptr<RZNarNextButton> initWithFrame(CGRect frame);
    CGRect imageRectForContentRect(CGRect contentRect) override;

protected:
    explicit RZNarNextButton(CGRect frame);
};
