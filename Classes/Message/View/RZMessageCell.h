#pragma once
// The row of one system notification, drawn as a step of a timeline: a dashed vertical line at x 19
// through every row, a short line from it to a small circle at (47.5, 21) beside the time, the fixed
// title "系统消息" and the notice text under it. The owner gives the row the notice's textHeight + 77.
#include <UIKit/UITableViewCell.h>

#include <memory>
#include <optional>
#include <string>

class UILabel;
struct RZMessage;

class RZMessageCell : public UITableViewCell {
public:
    static std::shared_ptr<RZMessageCell> initWithStyle(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier);

    std::shared_ptr<RZMessage> systemmessage;
    std::shared_ptr<UILabel> timeLabel;
    std::shared_ptr<UILabel> messageLabel;
    std::shared_ptr<UILabel> deLabel;

    // Keeps the notice and fills the labels; the text label takes the notice's measured height (the
    // same font and column the label draws with, so a long notice never runs past its row).
    void setSystemmessage(const std::shared_ptr<RZMessage>& n);

    using UITableViewCell::setSelected;
    void setSelected(bool, bool) override {}
    void drawRect(CGRect rect) override;

protected:
    RZMessageCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    void stupSubViews();
};
