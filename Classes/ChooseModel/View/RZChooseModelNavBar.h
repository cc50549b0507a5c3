#pragma once
// The navigation bar most screens use: a back button on the left, "完成" or a custom next button on
// the right, the title in the middle, and an optional two-way "模版"/"单页" switch.
#include <Main/View/RZNavBar.h>

#include <functional>
#include <memory>
#include <string>

class RZNarBackButton;
class RZNarNextButton;
class UIButton;
class UIImage;
class UISegmentedControl;

class RZChooseModelNavBar : public RZNavBar {
public:
    static std::shared_ptr<RZChooseModelNavBar> create();

    bool couldBack() const { return m_couldBack; }
    void setCouldBack(bool could);
    bool couldNext() const { return m_couldNext; }
    void setCouldNext(bool could);
    bool couldSwitch() const { return m_couldSwitch; }
    void setCouldSwitch(bool could);
    // The bar's title.
    void setSelfTitle(const std::string& title) { setTitle(title); }

    void changeBtnTitle(const std::string& title);
    void changeBackBtnTitle(const std::string& title, const std::shared_ptr<UIImage>& andNormalImage, const std::shared_ptr<UIImage>& hightLightedImage);
    void changeNextBtnTitle(const std::string& title, const std::shared_ptr<UIImage>& andNormalImage, const std::shared_ptr<UIImage>& hightLightedImage);
    void changeCustomNextBtnTitle(const std::string& title, const std::shared_ptr<UIImage>& andNormalImage, const std::shared_ptr<UIImage>& hightLightedImage);
    void changeNextBtnRect(CGRect rect);
    void changeCustomNextBtnRect(CGRect rect);

    // Targets of the buttons: rightBlock, leftBlock (when set); the switch's segments.
    void next();
    void back();
    void change(UIButton& segment);

    const std::shared_ptr<RZNarBackButton>& backBtn() const { return m_backBtn; }
    std::shared_ptr<UIButton> nextBtn();             // made on first use, hidden
    std::shared_ptr<RZNarNextButton> customNextBtn(); // made on first use, visible
    std::shared_ptr<UIView> switchView();            // made on first use
    std::shared_ptr<UIButton> selectedBtn() const { return m_selectedBtn.lock(); }

    // Runs with the chosen segment's tag (0 "模版", 1 "单页").
    std::function<void(long)> switchBlock;
    std::shared_ptr<UISegmentedControl> segmentCnl; // declared, never made

    void layoutSubviews() override;

protected:
    explicit RZChooseModelNavBar(CGRect frame);
    void setUp() override;

private:
    bool m_couldBack = false, m_couldNext = false, m_couldSwitch = false;
    bool m_backTargetAdded = false;
    std::shared_ptr<RZNarBackButton> m_backBtn;
    std::shared_ptr<UIButton> m_nextBtn;
    std::shared_ptr<RZNarNextButton> m_customNextBtn;
    std::shared_ptr<UIView> m_switchView;
    std::weak_ptr<UIButton> m_selectedBtn;
};
