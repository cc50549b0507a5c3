#pragma once
// The base of the grouped settings screens: a table whose rows are RZSettingModel records in
// groups (group i is section i), each shown by an RZMainSettingCell. A subclass fills the groups and
// answers row taps; the base gives rows no tap behaviour of its own.
#include <MainSetting/View/RZMainSettingCell.h>
#include <UIKit/UITableViewController.h>

#include <memory>
#include <vector>

class RZSettingModel;

class RZSettingBaseController : public UITableViewController, public RZMainSettingCellDelegate {
public:
    using Group = std::vector<std::shared_ptr<RZSettingModel>>;
    // Grouped, whatever style is asked for.
    static std::shared_ptr<RZSettingBaseController> initWithStyle(UITableViewStyle style);

    // The groups in display order; the records are shared, so a record changed later shows at the
    // next reload.
    std::vector<Group> items;
    // Every row this screen made (rows taken from the reuse queue are not added again).
    std::vector<std::shared_ptr<RZMainSettingCell>> cells;
    // Appends the group as the last section and reloads at once.
    void addGroup(const Group& group);

    void viewDidLoad() override;
    // Dark ink over these light screens.
    UIStatusBarStyle preferredStatusBarStyle() override { return UIStatusBarStyleDefault; }
    long numberOfSectionsInTableView(UITableView&) override { return long(items.size()); }
    long numberOfRowsInSection(UITableView&, long section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView&, long) override { return 0; }
    CGFloat heightForFooterInSection(UITableView&, long) override { return 20; }
    void pushVC(const std::shared_ptr<UIViewController>& vc) override;

protected:
    explicit RZSettingBaseController(UITableViewStyle style = UITableViewStyleGrouped);
};
