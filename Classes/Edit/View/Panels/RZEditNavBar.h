#pragma once
// A navigation bar with a back button ("我的Folio") on the left and an order button 49 points wide
// at the right edge; the sign-up button picture chooser uses it.
#include <Main/View/RZNavBar.h>

#include <memory>

class RZNarBackButton;
class RZNarNextButton;

class RZEditNavBar : public RZNavBar {
public:
    static std::shared_ptr<RZEditNavBar> init();
    static std::shared_ptr<RZEditNavBar> initWithFrame(CGRect) { return init(); }

    bool rightBtnHidden() const { return m_rightBtnHidden; }
    void setRightBtnHidden(bool hidden);
    std::shared_ptr<RZNarBackButton> backBtn;
    std::shared_ptr<RZNarNextButton> nextBtn;

    // Run leftBlock / rightBlock when set.
    void back();
    void addModel();

protected:
    explicit RZEditNavBar(CGRect frame);
    void setUp() override;

private:
    bool m_rightBtnHidden = false;
};
