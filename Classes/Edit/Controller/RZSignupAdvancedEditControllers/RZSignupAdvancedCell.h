#pragma once
// The row of the sign-up form editor: a value-1 row whose accessory is a switch (kind 0, a field of
// the form) or a 51 x 30 box holding the 30 x 30 picture of the sign-up button (kind 1). A change of
// the switch is reported to the delegate; the row's own `on` changes only through setOn.
#include <Foundation/NSIndexPath.h>
#include <UIKit/UITableViewCell.h>

#include <memory>
#include <optional>

class RZSignupAdvancedCell;
class UIImageView;
class UISwitch;
class UITableView;

class RZSignupAdvancedCellDelegate {
public:
    virtual ~RZSignupAdvancedCellDelegate() = default;
    virtual void rzSignupAdvancedCell(RZSignupAdvancedCell&, const std::optional<NSIndexPath>&, bool) {}
};

class RZSignupAdvancedCell : public UITableViewCell {
public:
    static std::shared_ptr<RZSignupAdvancedCell> cellWithTableView(const std::shared_ptr<UITableView>& tableView);
    // Always value 1, whatever style is asked for.
    static std::shared_ptr<RZSignupAdvancedCell> initWithStyle(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier);

    long type() const { return m_type; }
    void setType(long type);
    bool on() const { return m_on; }
    void setOn(bool on);
    std::optional<NSIndexPath> indexPath;
    void setIndexPath(const NSIndexPath& path) { indexPath = path; }
    std::weak_ptr<RZSignupAdvancedCellDelegate> delegate;
    void setDelegate(const std::shared_ptr<RZSignupAdvancedCellDelegate>& d) { delegate = d; }
    std::weak_ptr<UITableView> tableViewOwner;

    std::shared_ptr<UISwitch> cellSwitch();
    std::shared_ptr<UIView> arrowView();
    std::shared_ptr<UIImageView> rightImageView();

    void setSelected(bool, bool) override {}
    void setHighlighted(bool, bool) override {}

protected:
    RZSignupAdvancedCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    void switchChanged();

private:
    long m_type = 0;
    bool m_on = false;
    std::shared_ptr<UISwitch> m_cellSwitch;
    std::shared_ptr<UIView> m_arrowView;
    std::shared_ptr<UIImageView> m_rightImageView;
};
