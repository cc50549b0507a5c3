#pragma once
// The bar over the bottom of the edit preview while the page effects are edited in the page: a
// black strip 64 points high titled "设置本页动画" with cancel at the left end and confirm at the
// right. It only reports its two buttons; its owner shows and hides it. The chip cell beside it
// shows one effect name and marks itself when selected.
#include <UIKit/UICollectionViewCell.h>
#include <UIKit/UIView.h>

#include <memory>
#include <optional>
#include <string>

class UIButton;
class UILabel;
class RZAnimationSettingView;

class RZAnimationSettingViewDelegate {
public:
    virtual ~RZAnimationSettingViewDelegate() = default;
    // Declared for the choice of an effect; the bar never sends it.
    virtual void animationSettingViewDidSelectedWith(RZAnimationSettingView&, const std::optional<std::string>&) {}
    virtual void animationSettingViewSureWith(RZAnimationSettingView&, const std::optional<std::string>& animationStr) {}
    virtual void animationSettingViewCancelWith(RZAnimationSettingView&, const std::optional<std::string>& animationStr) {}
};

class RZAnimationSettingView : public UIView {
public:
    static std::shared_ptr<RZAnimationSettingView> initWithFrame(CGRect frame);

    std::weak_ptr<RZAnimationSettingViewDelegate> delegate;
    std::shared_ptr<UILabel> label;
    std::shared_ptr<UIButton> leftBtn;  // cancel
    std::shared_ptr<UIButton> rightBtn; // confirm
    // Handed over with both buttons; unset by the preview, so its delegate gets no text.
    std::optional<std::string> animationStr;

    void cancel();
    void sure();

protected:
    explicit RZAnimationSettingView(CGRect frame);
    void build();
};

class RZAnimationSettingViewCell : public UICollectionViewCell {
public:
    static std::shared_ptr<RZAnimationSettingViewCell> create(CGRect frame);

    std::shared_ptr<UILabel> label;
    const std::optional<std::string>& animationStr() const { return m_animationStr; }
    void setAnimationStr(const std::optional<std::string>& text);
    void setSelected(bool selected) override;
    void layoutSubviews() override;

protected:
    explicit RZAnimationSettingViewCell(CGRect frame);
    void build();

private:
    std::optional<std::string> m_animationStr;
};
