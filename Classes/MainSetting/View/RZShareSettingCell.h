#pragma once
// A settings row that shows only the cover of the work being edited (rows of kind 4).
#include <Foundation/NSIndexPath.h>
#include <UIKit/UITableViewCell.h>

#include <memory>
#include <optional>
#include <string>

class RZSettingModel;
class UIImageView;
class UILabel;
class UITableView;

class RZShareSettingCell : public UITableViewCell {
public:
    // A row waiting under "ShareSettingcell", else a new one.
    static std::shared_ptr<RZShareSettingCell> cellWithTableView(const std::shared_ptr<UITableView>& tableView);
    static std::shared_ptr<RZShareSettingCell> initWithStyle(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier);

    std::optional<NSIndexPath> indexPath;
    void setIndexPath(const NSIndexPath& path) { indexPath = path; }
    // Never kept: the row only reads its kind.
    std::shared_ptr<RZSettingModel> mainModel;
    void setMainModel(const std::shared_ptr<RZSettingModel>& model);
    std::weak_ptr<UITableView> tableViewOwner;
    std::shared_ptr<UIImageView> thumImageView();
    std::shared_ptr<UILabel> titleLabel; // never made

    void setSelected(bool, bool) override {}
    void setHighlighted(bool, bool) override {}

protected:
    RZShareSettingCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);

private:
    std::shared_ptr<UIImageView> m_thumImageView;
};
