#pragma once
// The tip shown in place of the music search's results: a prompt before a search ("搜索更多音乐"),
// and after a search that found nothing an invitation to upload music on the web site, with a link.
#include <UIKit/UIView.h>

class UIButton;
class UILabel;

class RZBGMTipsView : public UIView {
public:
    static std::shared_ptr<RZBGMTipsView> initWithFrame(CGRect frame);

    // YES: a search was made and found nothing; NO: no search made yet.
    bool haveResults() const { return m_haveResults; }
    void setHaveResults(bool haveResults);

    std::shared_ptr<UILabel> label1;
    std::shared_ptr<UILabel> label2;
    std::shared_ptr<UIButton> btn;
    std::shared_ptr<UIView> lineView;

    // The button's action: its title opened as an address by the platform (nothing when it is none).
    void click(UIButton& button);
    void layoutSubviews() override;

    // The web site the button names (the service configuration's "webSite").
    static std::string webSiteAddress();

protected:
    explicit RZBGMTipsView(CGRect frame) : UIView(frame) {}
    void stupSubviews();

private:
    bool m_haveResults = false;
    CGFloat m_lineWidth = 0;
};
