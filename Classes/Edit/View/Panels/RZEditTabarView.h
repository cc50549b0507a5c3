#pragma once
// The editor's bottom bar: five slots of a fifth of the screen's width, the preview button in the
// middle one, and the editor's callbacks for the bar's actions. Each time the editor opens (while
// the "Addtip" default is unset) a hint bounces above the last slot for about six seconds.
#include <UIKit/UIImageView.h>

#include <functional>
#include <memory>
#include <string>

class UIButton;
class UIImage;

class RZEditTabarView : public UIImageView {
public:
    static std::shared_ptr<RZEditTabarView> init() { return initWithFrame(CGRectZero); }
    static std::shared_ptr<RZEditTabarView> initWithFrame(CGRect frame);

    bool couldSetting() const { return m_couldSetting; }
    void setCouldSetting(bool could) { m_couldSetting = could; }

    // Opens the layout chooser: "切换版式" with kind 1 switches the page's layout, kind 2 adds a page.
    std::function<void(const std::string& title, int64_t kind)> leftBlock;
    std::function<void()> middleBlock;
    std::function<void()> rightBlock;
    std::function<void()> editBlock;
    void setLeftBlock(std::function<void(const std::string&, int64_t)> b) { leftBlock = std::move(b); }
    void setMiddleBlock(std::function<void()> b) { middleBlock = std::move(b); }
    void setRightBlock(std::function<void()> b) { rightBlock = std::move(b); }
    void setEditBlock(std::function<void()> b) { editBlock = std::move(b); }

    std::shared_ptr<UIButton> middleButton;
    std::shared_ptr<UIImageView> tipImageView; // only while the hint is shown

    // A plain button with the two pictures, the bar as its target, already on the bar.
    std::shared_ptr<UIButton> addBtnWithHightImage(const std::shared_ptr<UIImage>& hightImage,
        const std::shared_ptr<UIImage>& andNorImage, void (RZEditTabarView::*action)());
    // The preview button's action.
    void middle();
    // The slot the hint points at: the last of the five, as high as the editor's bar.
    CGRect tipAnchor() const;
    void layoutSubviews() override;

    static constexpr CGFloat kBarHeight = 65;

protected:
    explicit RZEditTabarView(CGRect frame);
    void build();

private:
    bool m_couldSetting = false;
};
