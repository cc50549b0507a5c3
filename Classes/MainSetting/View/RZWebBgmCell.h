#pragma once
// A row of the music search's results: the title with "试听" (listen) and "确定" (choose); the row
// being listened to shows its listen button selected and its title in the accent colour. The row
// decides nothing: the buttons are passed to the delegate.
#include <Foundation/NSIndexPath.h>
#include <MainSetting/Model/RZWebBgmModel.h>
#include <UIKit/UITableViewCell.h>

#include <memory>

class UIButton;
class UITableView;
class RZWebBgmCell;

class RZWebBgmCellDelegate {
public:
    virtual ~RZWebBgmCellDelegate() = default;
    virtual void webBgmCell(RZWebBgmCell& cell, const NSIndexPath& testTolistenAt) = 0;
    virtual void webBgmCellDidSelected(RZWebBgmCell& cell, const NSIndexPath& didSelectedAt) = 0;
};

class RZWebBgmCell : public UITableViewCell {
public:
    static std::shared_ptr<RZWebBgmCell> cellWithTableView(const std::shared_ptr<UITableView>& tableView);

    // Set before webModel: the listening look compares the result's mark with this row.
    const NSIndexPath& indexPath() const { return m_indexPath; }
    void setIndexPath(const NSIndexPath& indexPath);
    std::shared_ptr<RZWebBgmModel> webModel() const { return m_webModel; }
    void setWebModel(const std::shared_ptr<RZWebBgmModel>& webModel);
    std::weak_ptr<RZWebBgmCellDelegate> delegate;

    std::shared_ptr<UIButton> listenBtn; // tag 1
    std::shared_ptr<UIButton> selectBtn; // tag 2

    void click(UIButton& button);
    void layoutSubviews() override;
    // No selection or highlight of its own.
    void setSelected(bool, bool) override {}
    void setHighlighted(bool, bool) override {}

protected:
    RZWebBgmCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    void build();

private:
    NSIndexPath m_indexPath;
    std::shared_ptr<RZWebBgmModel> m_webModel;
};
