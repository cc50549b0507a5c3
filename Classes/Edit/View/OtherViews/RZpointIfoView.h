#pragma once
// A dark information panel with a title, an address and a confirm button. No screen shows it; the
// address entry makes one, hidden, when asked for its pointInfoView.
#include <UIKit/UIView.h>

#include <memory>

class RZpointIfoView;
class UIButton;
class UILabel;

class RZpointIfoViewDelegate {
public:
    virtual ~RZpointIfoViewDelegate() = default;
    virtual void pointInfoViewFixInfo(RZpointIfoView&, const std::shared_ptr<void>&) {}
    virtual void pointInfoViewCancel(RZpointIfoView&, const std::shared_ptr<void>&) {}
};

class RZpointIfoView : public UIView {
public:
    static std::shared_ptr<RZpointIfoView> init();

    std::shared_ptr<UILabel> titleLabel, addressLabel;
    std::shared_ptr<UIButton> cancelBtn; // never made
    std::shared_ptr<UIButton> fixBtn;
    std::weak_ptr<RZpointIfoViewDelegate> delegate;

    void fixInfo();
    void cancel();
    void layoutSubviews() override;

protected:
    RZpointIfoView();
};
