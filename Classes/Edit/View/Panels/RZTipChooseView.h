#pragma once
// The layout gallery's section strip: four 20 x 67 buttons "0"-"3" on translucent black; the tapped
// one turns red and `tipChoose` tells the gallery its tag, the section number.
#include <UIKit/UIView.h>

#include <functional>
#include <memory>

class UIButton;

class RZTipChooseView : public UIView {
public:
    static std::shared_ptr<RZTipChooseView> initWithFrame(CGRect frame);

    std::function<void(const std::shared_ptr<UIButton>&)> tipChoose;
    void setTipChoose(std::function<void(const std::shared_ptr<UIButton>&)> b) { tipChoose = std::move(b); }
    std::shared_ptr<UIButton> selectedBtn() const { return m_selectedBtn.lock(); }
    // Gives the button the red title colour.
    void setSelectedBtn(const std::shared_ptr<UIButton>& button);
    void btnClick(const std::shared_ptr<UIButton>& sender);

protected:
    explicit RZTipChooseView(CGRect frame);
    void build();

private:
    std::weak_ptr<UIButton> m_selectedBtn;
};
