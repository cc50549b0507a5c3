#pragma once
// The row of one interaction message: the commenter's round avatar, the title line ("<name>  赞了"),
// the comment text or, for a like, a small heart, the relative time, the work's thumbnail and an
// unread dot at the avatar's top right. A left swipe asks the owner to delete the row. The row's
// height is the comment's contentHeight + 62 (the owner gives it); a separator runs along its bottom
// from the title's column.
#include <UIKit/UITableViewCell.h>

#include <memory>
#include <optional>
#include <string>

class RZNewMessageCell;
class UIImageView;
class UILabel;
struct RZNewMessage;

class RZNewMessageCellDelegate {
public:
    virtual ~RZNewMessageCellDelegate() = default;
    // A row was chosen (sent by the list, never by the cell).
    virtual void selectedWith(const std::shared_ptr<RZNewMessage>& message) {}
    // The cell was swiped to the left (the default does not answer: the row stays).
    virtual void delectedWith(const std::shared_ptr<RZNewMessageCell>& cell) {}
};

class RZNewMessageCell : public UITableViewCell {
public:
    static std::shared_ptr<RZNewMessageCell> initWithStyle(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier);

    std::shared_ptr<RZNewMessage> message;
    std::weak_ptr<RZNewMessageCellDelegate> delegate;
    void setDelegate(const std::shared_ptr<RZNewMessageCellDelegate>& d) { delegate = d; }
    std::shared_ptr<UIImageView> iconView;
    std::shared_ptr<UIImageView> workImageView;
    std::shared_ptr<UILabel> nameLabel;
    std::shared_ptr<UILabel> contentLabel;
    std::shared_ptr<UILabel> timeLabel;
    std::shared_ptr<UIView> pointView;
    std::shared_ptr<UIImageView> goodView;

    // Keeps the message and fills the row (pictures, title, dot, text or heart, time), placing the
    // time 8 points under the text's measured height.
    void setMessage(const std::shared_ptr<RZNewMessage>& m);
    // The left swipe's action: tells the delegate, when it answers.
    void delegateCell();

    // A chosen row keeps its look.
    using UITableViewCell::setSelected;
    void setSelected(bool, bool) override {}
    void drawRect(CGRect rect) override;

protected:
    RZNewMessageCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    void stupSubViews();
};
