#pragma once
// The row of the app's choice lists (the visibility screens, the report reasons): a tick at the left
// that marks the chosen option, a title and, when given, a one-line grey description under it.
// Drawn for rows 53 points high. The tick follows the row's selection; the platform's selected
// background never shows.
#include <UIKit/UITableViewCell.h>

#include <memory>
#include <optional>
#include <string>

class UIImageView;
class UILabel;

class RZBasicSettingCell : public UITableViewCell {
public:
    static std::shared_ptr<RZBasicSettingCell> initWithStyle(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier);

    // The description last given to setDescription; it decides where a later title goes.
    std::optional<std::string> Description;
    std::shared_ptr<UIImageView> leftArrow; // the tick, "select_btn"
    std::shared_ptr<UILabel> titleLabel;
    std::shared_ptr<UILabel> descriptionLabel;

    // Sets the title and lays both labels out by the held description, at the row's width now.
    void setTitle(const std::string& title);
    // Holds the description, shows it (or hides the label for none) and lays both labels out.
    void setDescription(const std::optional<std::string>& description);
    // 10 gives the disclosure indicator, any other value no accessory.
    void setType(int64_t type);

    // The platform's one-argument setters reach these too.
    using UITableViewCell::setHighlighted;
    using UITableViewCell::setSelected;
    void setSelected(bool selected, bool animated) override;
    void setHighlighted(bool highlighted, bool animated) override;
    void layoutSubviews() override;

protected:
    RZBasicSettingCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    void stupSubViews();

private:
    void layoutLabels(bool withDescription, CGFloat titleYWithout);
};
