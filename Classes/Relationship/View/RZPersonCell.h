#pragma once
// What the person rows of the people lists share (RZFansCell, RZFollowingCell): a round avatar, the
// nickname, the follow button in the look of the row's relation code and a hairline under the
// nickname. The code lives in the listed record, so a change survives reuse and scrolling.
//
// The follow button sends one request per row at a time: while it runs the button takes no taps
// (also when the row is reused for the record and back), and the new code is computed from the code
// the record held at the tap. Signed out, a tap asks the row's owner for sign-in and sends nothing.
#include <UIKit/UITableViewCell.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class UIButton;
class UIImageView;
class UILabel;
struct RZUser;

class RZPersonCell : public UITableViewCell {
public:
    std::shared_ptr<UIImageView> iconView;
    std::shared_ptr<UILabel> nameLabel;
    std::shared_ptr<UIButton> attentionBtn;
    // The signed-in user's id as the list passes it; kept only.
    std::optional<int64_t> userId;
    // Set by the list: runs when a signed-out tap needs an account.
    std::function<void()> signInNeeded;

    void stupSubViews();
    // Avatar or nickname tapped.
    void click();
    // The follow button tapped.
    void attention();
    // Whether a follow request of this row's record is under way.
    bool isRequestRunning() const;

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    void setSelected(bool, bool) override {}

    // Shows `code`: -1 hides the button; 0 and 2 "关注"; 1 "已关注"; 3 "互相关注"; any other code keeps
    // the look the button has.
    void showRelation(int64_t code);

protected:
    RZPersonCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    // The row's record: its code, the user whose id goes out, the user a tap reports, and a key that
    // names the record while a request for it runs.
    virtual int64_t relationCode() const = 0;
    // Writes a code into the record the row shows now; the returned writer keeps that record, so an
    // answer lands in the record tapped even when the row shows another one by then.
    virtual std::function<void(int64_t)> relationWriter() const = 0;
    virtual std::shared_ptr<RZUser> rowUser() const = 0;
    virtual const void* recordKey() const = 0;
    virtual void reportUser(const std::shared_ptr<RZUser>& user) = 0;
    // Fills avatar, nickname and button from the record.
    void fill();
};
