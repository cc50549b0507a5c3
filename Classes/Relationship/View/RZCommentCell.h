#pragma once
// The row of the comments screen: the author's round avatar, nickname and relative time, the comment
// text (or, for an answer, "回复 <nickname>: <content>") and a reply button in the top right corner.
// It draws its own separator, indented to the text column, at the record's text height + 60 (the
// row height the screen gives it), and a white line over its top edge.
#include <UIKit/UITableViewCell.h>

#include <memory>
#include <optional>
#include <string>

class RZCommentCell;
class UIButton;
class UIImageView;
class UILabel;
struct RZComment;
struct RZUser;

class RZCommentCellDelegate {
public:
    virtual ~RZCommentCellDelegate() = default;
    // A user on the row was tapped: the author (avatar) or, on an answer's text, the answered user.
    virtual void commentCellSelectedUser(RZCommentCell& cell, const std::shared_ptr<RZUser>& selectedUser) {}
    // The reply button was tapped.
    virtual void commentCellReplyWithComment(RZCommentCell& cell, const std::shared_ptr<RZComment>& replyWithComment) {}
};

class RZCommentCell : public UITableViewCell {
public:
    static std::shared_ptr<RZCommentCell> initWithStyle(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier);

    std::shared_ptr<RZComment> Comment;
    std::weak_ptr<RZCommentCellDelegate> delegate;
    std::shared_ptr<UIImageView> iconView;
    std::shared_ptr<UILabel> nameLabel;
    std::shared_ptr<UILabel> contentLabel;
    std::shared_ptr<UILabel> timeLabel;
    std::shared_ptr<UIButton> replyBtn;

    // Keeps the record and fills the row: avatar, name, time (read now), text and its frame, and
    // whether the text takes taps (answers only).
    void setComment(const std::shared_ptr<RZComment>& comment);
    // The text height the row is laid out for: the reply text's for an answer, else the comment's.
    static double textHeightOf(RZComment& comment);

    // The row keeps its normal look when the table selects it.
    using UITableViewCell::setSelected;
    void setSelected(bool, bool) override {}
    void drawRect(CGRect rect) override;

    // Tap targets.
    void click();
    void clickReplyUser();
    void replyComment();

protected:
    RZCommentCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    void stupSubViews();
};
