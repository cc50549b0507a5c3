#pragma once
// The feedback conversation "意见反馈": the user's talk with the app's developers, held by the
// feedback service. The screen fetches the conversation when it opens and every 3.0 s while it is
// on the navigation stack (the poll stops whenever it leaves the stack, however it leaves), shows it
// as bubbles (the user's own on the right, the developers' replies on the left) and sends a text
// with an optional QQ or WeChat contact.
//
// Every fetch merges the whole list by its items' "reply_id": each item not handled yet is added in
// the list's order; an item of the user's own that matches a bubble sent from this screen (same
// text, not yet matched) takes that bubble instead of a second one. So several replies of one
// interval all show, and a message sent after an empty first fetch shows once.
#include <Main/Model/returnModel/CZMessageFrame.h>
#include <SDK/Umeng/UMFeedback.h>
#include <UIKit/UITableView.h>
#include <UIKit/UITextField.h>
#include <UIKit/UIViewController.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

struct NSNotification;
class NSTimer;
class UIButton;
class UIImageView;

class RZUMReturnControllerViewController : public UIViewController,
                                           public UITableViewDataSource,
                                           public UITableViewDelegate,
                                           public UITextFieldDelegate,
                                           public UMFeedbackDelegate {
public:
    static std::shared_ptr<RZUMReturnControllerViewController> create();
    ~RZUMReturnControllerViewController() override;

    // The poll's interval.
    static constexpr double kPollInterval = 3.0;

    std::shared_ptr<UITableView> tableView;
    std::weak_ptr<UIImageView> bottomView;
    std::weak_ptr<UITextField> textField;
    std::weak_ptr<UITextField> middleTextField;
    std::shared_ptr<UIButton> sendBtn;
    std::shared_ptr<UMFeedback> feedback;
    // The bubbles on screen, oldest first.
    std::vector<std::shared_ptr<CZMessageFrame>> messageFrames;
    // The conversation items handled so far, in the order they were handled.
    std::vector<std::string> umReplyIds;
    // The poll while it runs (the run loop holds it).
    std::weak_ptr<NSTimer> timer;
    bool isPolling() const;

    void stupSubViews();
    void timerRun();
    void addMessage(const std::string& text, int32_t andType);
    void sendTarget();
    void back();
    void tapClick();
    void scrollTableViewToLastRow();
    void keyboardWillShow(const NSNotification& notification);
    void keyboardWillHide(const NSNotification& notification);

    // --- UIViewController ---
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didMoveToParentViewController(const std::shared_ptr<UIViewController>& parent) override;

    // --- Table ---
    long numberOfRowsInSection(UITableView& table, long section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override;
    void scrollViewWillBeginDragging(UIScrollView& scrollView) override;

    // --- Fields ---
    bool textFieldShouldReturn(UITextField& field) override;

    // --- The feedback service ---
    void getFinishedWithError(const std::string& error) override;
    void postFinishedWithError(const std::string& error) override;

protected:
    RZUMReturnControllerViewController() = default;

private:
    void addBottomView();
    void addBottomWrite();
    void addMiddleSearch();
    void sendMyBtn();
    void stopPolling();
    void moveInputArea(const NSNotification& notification, bool up);
    bool handled(const std::string& replyId) const;

    // Texts sent from this screen whose items no fetch has brought yet, oldest first.
    std::deque<std::string> m_sentHere;
};
