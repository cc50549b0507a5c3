#pragma once
// The row of the grouped settings tables: a value-1 cell (title left, grey detail right) that shows
// an RZSettingModel by its kind: colour swatch, single-choice tick, arrow, work card, cover, work
// title or description, or the praise switch. Its selection never shows the platform's highlight;
// a single-choice row shows its tick exactly while selected.
#include <Foundation/NSIndexPath.h>
#include <UIKit/UITableViewCell.h>

#include <memory>
#include <optional>
#include <string>

class RZSettingModel;
class UIActivityIndicatorView;
class UIImageView;
class UILabel;
class UISwitch;
class UITableView;
class UIViewController;

class RZMainSettingCellDelegate {
public:
    virtual ~RZMainSettingCellDelegate() = default;
    virtual void pushVC(const std::shared_ptr<UIViewController>& vc) = 0;
};

class RZMainSettingCell : public UITableViewCell {
public:
    // A row waiting under "cell" in `tableView`, else a new one that remembers the table.
    static std::shared_ptr<RZMainSettingCell> cellWithTableView(const std::shared_ptr<UITableView>& tableView);
    // Always the value-1 style, whatever style is asked for.
    static std::shared_ptr<RZMainSettingCell> initWithStyle(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier);

    std::shared_ptr<RZSettingModel> mainModel() const { return m_mainModel; }
    void setMainModel(const std::shared_ptr<RZSettingModel>& model);

    const std::optional<NSIndexPath>& indexPath() const { return m_indexPath; }
    void setIndexPath(const NSIndexPath& indexPath) { m_indexPath = indexPath; }

    // The last value given to the one-argument setSelected.
    bool Selected = false;
    void setSelected(bool selected);
    // For a single-choice row: the tick shows exactly when selected. Never the platform's look.
    void setSelected(bool selected, bool animated) override;
    void setHighlighted(bool, bool) override {}

    bool isUploading() const { return m_isUploading; }
    void setIsUploading(bool uploading);
    bool didUploading() const { return m_didUploading; }
    void setDidUploading(bool done);
    bool uploadHaveError = false;

    std::weak_ptr<RZMainSettingCellDelegate> delegate;
    std::weak_ptr<UITableView> tableViewOwner;

    // Made on first use.
    std::shared_ptr<UIImageView> thumImageView();
    std::shared_ptr<UIView> rightColorView();
    std::shared_ptr<UIImageView> rightArrowView();
    std::shared_ptr<UISwitch> rightSwitchView();
    std::shared_ptr<UIActivityIndicatorView> ac();
    std::shared_ptr<UILabel> titleLabel();
    std::shared_ptr<UILabel> descriptionLabel();
    std::shared_ptr<UILabel> shareTextLabel();
    // The main screen's width over 320, fixed when the cell is made.
    double s = 1;

    // The praise switch's action: the service is asked first; the work's entry is stored when it
    // agrees, and the switch goes back to the stored value (with "出错啦") when it does not.
    void change(UISwitch& sender);

protected:
    RZMainSettingCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    void build();
    void loadCover(const std::shared_ptr<RZSettingModel>& model);

private:
    std::shared_ptr<RZSettingModel> m_mainModel;
    std::optional<NSIndexPath> m_indexPath;
    bool m_isUploading = false, m_didUploading = false;
    std::shared_ptr<UIImageView> m_thumImageView;
    std::shared_ptr<UIView> m_rightColorView;
    std::shared_ptr<UIImageView> m_rightArrowView;
    std::shared_ptr<UISwitch> m_rightSwitchView;
    std::shared_ptr<UIActivityIndicatorView> m_ac;
    std::shared_ptr<UILabel> m_titleLabel, m_descriptionLabel, m_shareTextLabel;
};
