#pragma once
// The one-field address entry. Its `type` says what it takes: 0 a link button's link (pushed by the
// link-button editor), 1 a map address (titled "编辑地址信息", no box, hands nothing back), 2 a video
// link (presented by the video element, with the tip picture), 3 a custom music link. Back hands the
// text back like done. Links are trimmed and only an empty text or an http(s) address is handed
// back; anything else keeps the screen open with a toast.
#include <Edit/Controller/RZSignUpControllers/RZSignUpBaseViewController.h>

#include <memory>
#include <optional>
#include <string>

class RZTipsTextView;
class RZVideoTipImageView;
class RZpointIfoView;
class UIButton;
class UILabel;

class RZSignUpURLViewController : public RZSignUpBaseViewController {
public:
    static std::shared_ptr<RZSignUpURLViewController> create();

    long type = 0;
    std::shared_ptr<RZTipsTextView> addressURLTextView;
    std::shared_ptr<UILabel> tipLabel();
    std::shared_ptr<RZVideoTipImageView> tipImageView();
    std::shared_ptr<UILabel> musicNote;
    // Made hidden on first request; nothing requests it.
    std::shared_ptr<RZpointIfoView> pointInfoView();
    std::optional<std::string> selfTitle;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void saveUserInfo();
    void back();
    // "我的音乐" + (stored "自定义" entries + 1).
    static std::string musicName();

    std::shared_ptr<UIButton> doneButton, backButton;

protected:
    RZSignUpURLViewController() = default;
    void setUpSubViews();
    // The box's text as it may be handed back, or nullopt (a toast is shown) when it is no link.
    std::optional<std::string> checkedText();

private:
    std::shared_ptr<UILabel> m_tipLabel;
    std::shared_ptr<RZVideoTipImageView> m_tipImageView;
    std::shared_ptr<RZpointIfoView> m_pointInfoView;
};
