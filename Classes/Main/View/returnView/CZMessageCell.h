#pragma once
// The row of one feedback bubble: the centred time line, the zero-size avatar and the bubble, a
// button without action that carries the stretched bubble picture and the text (red with white text
// on the right for the user's own, gray with dark text on the left for a reply). Everything is
// taken from the frame record at each setMessageFrame, so a reused row keeps nothing of the last.
#include <Main/Model/returnModel/CZMessageFrame.h>
#include <UIKit/UITableViewCell.h>

#include <memory>
#include <optional>
#include <string>

class UIButton;
class UIImageView;
class UILabel;
class UITableView;

class CZMessageCell : public UITableViewCell {
public:
    // The reuse identifier of the rows.
    static const std::string identifier;

    // A row taken from the table's pool, or a new one.
    static std::shared_ptr<CZMessageCell> cellWithTableView(UITableView& tableView);
    static std::shared_ptr<CZMessageCell> initWithStyle(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier);

    const std::shared_ptr<CZMessageFrame>& messageFrame() const { return m_messageFrame; }
    void setMessageFrame(const std::shared_ptr<CZMessageFrame>& frame);

    // Held by the content view.
    std::weak_ptr<UILabel> timeView;
    std::weak_ptr<UIImageView> iconView;
    std::weak_ptr<UIButton> textView;

protected:
    CZMessageCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    void makeView();

private:
    std::shared_ptr<CZMessageFrame> m_messageFrame;
};
