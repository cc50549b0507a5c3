#pragma once
// The messages screen of the signed-in user, pushed on the Profile tab's stack (a new one per
// opening): the two-tab header "消息" / "通知" as the bar's title view with an unread dot on each tab,
// and the two pages of the content view. Its first appearance fetches new messages and, with push
// notifications off, presents the notifications-off screen. A like opens its work's likers, a
// comment or reply the work's comments. Going back marks every listed message read in the store (one
// transaction) and clears the sign-in record's new-message flag.
#include <HotWork/View/RZHotWorkViewSubViewDelegate.h>
#include <Message/View/RZMessageContentView.h>
#include <Message/View/RZNewMessageCell.h>
#include <UIKit/UIViewController.h>

#include <memory>

class RZMessageHeader;
class UIButton;

class RZMessageController : public UIViewController,
                            public RZHotWorkViewSubViewDelegate,
                            public RZNewMessageCellDelegate,
                            public RZMessageContentViewDelegate {
public:
    static constexpr long kHeaderTag = 101;

    static std::shared_ptr<RZMessageController> create();
    static std::shared_ptr<RZMessageController> init() { return create(); }

    std::shared_ptr<RZMessageHeader> headerView;
    std::shared_ptr<RZMessageContentView> contentView;
    std::shared_ptr<UIView> pointView1; // on "消息"
    std::shared_ptr<UIView> pointView2; // on "通知"
    bool first = false;
    std::shared_ptr<UIButton> backButton() const { return m_backButton; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    UIStatusBarStyle preferredStatusBarStyle() override { return UIStatusBarStyleDefault; }

    void stupSubViews();
    // The back button: read marks, the new-message flag, then the pop.
    void back();

    // Header (101) → page the content; content (102) → the header's tab and marker.
    void hotWorkViewSubViewSelectedAtIndex(const std::shared_ptr<UIView>& sender, long index, double andOffset) override;
    void selectedWith(const std::shared_ptr<RZNewMessage>& message) override;
    void deleteMessageAt(long row) override;

protected:
    RZMessageController() = default;

private:
    void push(const std::shared_ptr<UIViewController>& screen);
    std::shared_ptr<UIButton> m_backButton;
};
