#pragma once
// The report screen's note cell: a text area of at most 50 characters (UTF-16 units) with a live
// counter and hairlines above and below.
#include <Foundation/NSNotificationCenter.h>
#include <UIKit/UITableViewCell.h>

#include <memory>
#include <optional>
#include <string>

class UILabel;
class UIPlaceholderTextView;

class RZContentCell : public UITableViewCell {
public:
    static constexpr size_t kMaxLength = 50;

    static std::shared_ptr<RZContentCell> initWithStyle(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier);
    ~RZContentCell() override;

    // The note's current text (sent as the report's "Content").
    std::string text() const;

    std::shared_ptr<UIPlaceholderTextView> noteTextView;
    std::shared_ptr<UILabel> maxLengthLabel;

    // On every change of the note: cuts it to 50 (whole characters only) with a toast, and updates
    // the counter; nothing while a simplified-Chinese composition is in progress.
    void textViewEditChanged(const NSNotification& notification);

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

protected:
    RZContentCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    void build();
};
