#pragma once
// The comments screen of one work: the work's header, its comments page by page (pull down for the
// first page, pull up for the next after the last comment's "Id"), an input bar on the bottom edge
// that rides up with the keyboard, posting a comment or an answer to a chosen one, deleting the
// signed-in user's own, and another user's profile from a row. Pushed by the player, the home
// feed's comment button and the messages screen; it changes `Text` of the opener's `Total` as
// comments come and go.
#include <Foundation/NSNotificationCenter.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Relationship/View/RZCommentCell.h>
#include <UIKit/UIActionSheet.h>
#include <UIKit/UITableView.h>
#include <UIKit/UITextField.h>
#include <UIKit/UIViewController.h>

#include <cstdint>
#include <memory>
#include <vector>

class RZCommentNewHeader;
class RefreshFooter;
class RefreshHeader;
class UIActivityIndicatorView;
class UIButton;
class UIImageView;
class UILabel;
struct RZComment;
struct RZFollowWork;
struct RZTotal;
struct RZWorkList;

// The reuse identifier of the comment rows.
extern const std::string RZCommentCellID;

class RZCommentController : public UIViewController,
                            public UITableViewDataSource,
                            public UITableViewDelegate,
                            public UITextFieldDelegate,
                            public UIActionSheetDelegate,
                            public RZCommentCellDelegate {
public:
    static std::shared_ptr<RZCommentController> create();
    ~RZCommentController() override;

    // --- Set by the opener (exactly one of work and list) ---
    int64_t workId = 0;
    int64_t userId = 0; // the work's author
    bool isLike = false;
    std::shared_ptr<RZWorkList> list;
    std::shared_ptr<RZFollowWork> work;
    void setWorkId(int64_t id) { workId = id; }
    void setUserId(int64_t id) { userId = id; }
    void setIsLike(bool like) { isLike = like; }
    void setList(const std::shared_ptr<RZWorkList>& entry) { list = entry; }
    void setWork(const std::shared_ptr<RZFollowWork>& item) { work = item; }

    // --- The screen ---
    std::shared_ptr<UITableView> tableView;
    std::shared_ptr<UIImageView> bottomView;
    std::shared_ptr<UITextField> textFiled;
    std::shared_ptr<UIButton> doneBtn;
    std::shared_ptr<UIImageView> iconView; // the signed-in user's avatar on the input bar
    bool isReport = false;                  // reply mode: the next send answers replyComment
    std::shared_ptr<RZComment> replyComment;
    std::vector<std::shared_ptr<RZComment>> comments;
    std::shared_ptr<UIActivityIndicatorView> ac();
    std::shared_ptr<UIView> shadowView();
    std::shared_ptr<RZCommentNewHeader> headerView();
    std::shared_ptr<UILabel> tipLabel();
    std::shared_ptr<RefreshHeader> refreshHeader() const { return m_header; }
    std::shared_ptr<RefreshFooter> refreshFooter() const { return m_footer; }
    // The action sheet of the last chosen row while it shows (nullptr otherwise).
    std::shared_ptr<UIActionSheet> sheet() const { return m_sheet; }
    // The work's counters record of the opener, or nullptr.
    std::shared_ptr<RZTotal> total() const;

    // --- Actions ---
    void stupViews();
    void addNotificationCenter();
    void loadComments();
    void loadMoreComments();
    void done(const std::shared_ptr<UIButton>& sender);
    void comment(const std::shared_ptr<UIButton>& sender);
    void replyWith(const std::shared_ptr<RZComment>& comment);
    void reply();
    void deleteWith(const std::shared_ptr<RZComment>& comment);
    void click();
    void back();
    void keyboardWillChange(const NSNotification& notification);
    void textFiledEditChanged(const NSNotification& notification);

    // --- UIViewController ---
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    UIStatusBarStyle preferredStatusBarStyle() override { return UIStatusBarStyleDefault; }

    // --- Table ---
    long numberOfRowsInSection(UITableView& table, long section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override;

    // --- Text field ---
    void textFieldDidBeginEditing(UITextField& field) override;
    void textFieldDidEndEditing(UITextField& field) override;

    // --- Action sheet ---
    void didDismissWithButtonIndex(UIActionSheet& sheet, long buttonIndex) override;

    // --- Rows ---
    void commentCellSelectedUser(RZCommentCell& cell, const std::shared_ptr<RZUser>& selectedUser) override;
    void commentCellReplyWithComment(RZCommentCell& cell, const std::shared_ptr<RZComment>& replyWithComment) override;

protected:
    RZCommentController() = default;

private:
    // The record of a comment posted here: the signed-in user, the current moment in the service's
    // form, the text sent and the service's "Id" from the answer.
    std::shared_ptr<RZComment> postedComment(const Json& answer, const std::string& content) const;
    void showPosted(const std::shared_ptr<RZComment>& posted);
    void setSending(bool sending);
    void updateTip();
    void changeCount(int64_t by);

    std::shared_ptr<UIActivityIndicatorView> m_ac;
    std::shared_ptr<UIView> m_shadowView;
    std::shared_ptr<RZCommentNewHeader> m_headerView;
    std::shared_ptr<UILabel> m_tipLabel;
    std::shared_ptr<RefreshHeader> m_header;
    std::shared_ptr<RefreshFooter> m_footer;
    std::shared_ptr<UIActionSheet> m_sheet;
};
