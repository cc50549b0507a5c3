#pragma once
// One row of the album list: the album's poster, "name (count)" with the count of what the album
// holds under its current filter, and the check mark (the accessory) shown only while selected.
#include <UIKit/UITableViewCell.h>

#include <memory>
#include <optional>
#include <string>

class ALAssetsGroup;
class UIImageView;
class UILabel;

class PicaGroupViewCell : public UITableViewCell {
public:
    static constexpr const char* reuseIdentifier = "kGroupViewCellIdentifier";
    static std::shared_ptr<PicaGroupViewCell> initWithStyle(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier);

    std::shared_ptr<ALAssetsGroup> assetsGroup;
    std::shared_ptr<UIImageView> photoImageView;
    std::shared_ptr<UILabel> titleLabel;

    void applyData(const std::shared_ptr<ALAssetsGroup>& group);
    void setSelected(bool selected, bool animated) override;

protected:
    PicaGroupViewCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier) : UITableViewCell(style, std::move(reuseIdentifier)) { }
    void build();
};
