#pragma once
// A row of the music catalogue: the entry's name, and the chosen look (tick "selected02" and the
// accent colour) for the entry the delegate names as chosen.
#include <Foundation/NSIndexPath.h>
#include <MainSetting/Model/RZBgmModel.h>
#include <UIKit/UITableViewCell.h>

#include <memory>
#include <optional>
#include <string>

class UIImageView;
class UITableView;

class RZBgmCellDelegate {
public:
    virtual ~RZBgmCellDelegate() = default;
    virtual int64_t returnSelectedBgmID() = 0;
    virtual std::optional<std::string> returnSelectedCustomBgm() = 0;
};

class RZBgmCell : public UITableViewCell {
public:
    static std::shared_ptr<RZBgmCell> cellWithTableView(const std::shared_ptr<UITableView>& tableView);

    const NSIndexPath& indexPath() const { return m_indexPath; }
    void setIndexPath(const NSIndexPath& indexPath);
    std::shared_ptr<RZBgmModel> model() const { return m_model; }
    void setModel(const std::shared_ptr<RZBgmModel>& model);
    std::shared_ptr<RZBgmCellDelegate> delegate() const { return m_delegate.lock(); }
    // Setting it shows the look the delegate's choice gives.
    void setDelegate(const std::shared_ptr<RZBgmCellDelegate>& delegate);
    std::shared_ptr<UIImageView> rightArrowView();
    // Whether the row shows the chosen look now.
    bool showsChosen() const { return m_chosen; }

    // The look follows the table's flag, then the delegate's choice; the cell's own selected state
    // is never set, so the table tells it again each time.
    void setSelected(bool selected, bool animated) override;

protected:
    RZBgmCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    void build();

private:
    void showChosen(bool chosen);

    NSIndexPath m_indexPath;
    std::shared_ptr<RZBgmModel> m_model;
    std::weak_ptr<RZBgmCellDelegate> m_delegate;
    std::shared_ptr<UIImageView> m_rightArrowView;
    bool m_chosen = false;
};
