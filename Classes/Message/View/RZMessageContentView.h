#pragma once
// The two pages of the messages screen (view tag 102) in a horizontal pager that takes no finger:
// page 0 the interaction messages, page 1 the system notifications, one table each (tags 0 and 1).
// The header pages it (setIndex); while it moves it reports the nearest page and the offset change
// to its delegate, so the header's marker follows.
//
// Both lists are read from the store on first use. A refresh of the messages table (its pull or
// loadComments) fetches new messages from the message service into the store and, when any arrived,
// reads the list again and shows it. Deleting a row asks selfDelegate to delete the stored message.
#include <HotWork/View/RZHotWorkViewSubViewDelegate.h>
#include <Message/View/RZNewMessageCell.h>
#include <UIKit/UITableView.h>
#include <UIKit/UIView.h>

#include <memory>
#include <vector>

class RefreshHeader;
class UIScrollView;
struct RZMessage;
struct RZNewMessage;

class RZMessageContentViewDelegate {
public:
    virtual ~RZMessageContentViewDelegate() = default;
    // Message `row` of the messages table is to go (store and list); the view removes the row after.
    virtual void deleteMessageAt(long row) {}
};

class RZMessageContentView : public UIView,
                             public UITableViewDataSource,
                             public UITableViewDelegate,
                             public RZNewMessageCellDelegate {
public:
    using Messages = std::vector<std::shared_ptr<RZNewMessage>>;
    using Notices = std::vector<std::shared_ptr<RZMessage>>;
    static constexpr long kTag = 102;

    static std::shared_ptr<RZMessageContentView> initWithFrame(CGRect frame);

    std::weak_ptr<RZHotWorkViewSubViewDelegate> delegate;
    std::weak_ptr<RZNewMessageCellDelegate> Messdelegate;
    std::weak_ptr<RZMessageContentViewDelegate> selfDelegate;

    // pages[0]: the stored messages, newest first; pages[1]: the stored notices, newest first.
    Messages& messages();
    Notices& notices();
    // The messages list read from the store again (a refresh that stored new ones).
    void reloadMessages();

    std::shared_ptr<UIScrollView> scrollView;
    double offset = 0;
    std::vector<std::shared_ptr<UITableView>> itemViews;
    std::shared_ptr<RefreshHeader> refreshHeader() const { return m_refreshHeader; }

    // Pages to `index` (animated). Choosing the notifications clears "haveNewsystemMessage".
    void setIndex(long index);
    // The refresh of the messages table (tag 0; other tables ask for nothing).
    void loadNewMessages(const std::shared_ptr<UITableView>& table);
    // Starts the messages table's refresh by hand: its control shows refreshing and the refresh runs.
    void loadComments();

    // A message row was swiped: the message and its row go.
    void delectedWith(const std::shared_ptr<RZNewMessageCell>& cell) override;

    long numberOfRowsInSection(UITableView& table, long section) override;
    CGFloat heightForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override;
    void scrollViewDidScroll(UIScrollView& view) override;

protected:
    using UIView::UIView;
    void stupSubViews();

private:
    bool m_messagesRead = false;
    bool m_noticesRead = false;
    Messages m_messages;
    Notices m_notices;
    std::shared_ptr<RefreshHeader> m_refreshHeader;
};
