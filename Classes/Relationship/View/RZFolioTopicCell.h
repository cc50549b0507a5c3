#pragma once
// A row of the event-topic picker: the selected mark, the rule text, the summary under it and the
// start time on the right; a grey hairline closes the row.
#include <Relationship/Model/RZFolioTopic.h>
#include <UIKit/UITableViewCell.h>

#include <memory>

class UIImageView;
class UILabel;

class RZFolioTopicCell : public UITableViewCell {
public:
    static constexpr const char* reuseIdentifier = "RZFolioTopicCell";
    static std::shared_ptr<RZFolioTopicCell> create();

    std::shared_ptr<RZFolioTopic> topic;
    std::shared_ptr<UIImageView> iconView;
    std::shared_ptr<UILabel> nameLabel;
    std::shared_ptr<UILabel> contentLabel;
    std::shared_ptr<UILabel> timeLabel;

    void setTopic(const std::shared_ptr<RZFolioTopic>& value);
    // The mark shows exactly while the row is selected; no highlight is drawn.
    void setSelected(bool selected, bool animated) override;
    void setHighlighted(bool, bool) override {}
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

protected:
    RZFolioTopicCell() : UITableViewCell(UITableViewCellStyleDefault, std::string(reuseIdentifier)) {}
    void build();
};
