/*
 * Feeds a grouped table from the groups in items: a group's place in the vector is its section and
 * a record's place in the group is its row. addGroup appends and reloads, after which the table
 * asks for row counts and cells, and each cell gets its record, its position and this screen as
 * delegate.
 */
#include <MainSetting/Controller/RZSettingBaseController.h>

#include <MainSetting/Model/RZSettingModel.h>
#include <UIKit/UIColor.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UITableView.h>

RZSettingBaseController::RZSettingBaseController(UITableViewStyle)
    : UITableViewController(UITableViewStyleGrouped)
{
}

std::shared_ptr<RZSettingBaseController> RZSettingBaseController::initWithStyle(UITableViewStyle style)
{
    return makeObject<RZSettingBaseController>(style);
}

void RZSettingBaseController::viewDidLoad()
{
    UITableViewController::viewDidLoad();
    auto table = tableView();
    table->setSeparatorStyle(UITableViewCellSeparatorStyleSingleLine);
    // The grouped style's own background view would cover the colour set next.
    table->setBackgroundView(nullptr);
    table->setBackgroundColor(UIColor::colorWithRed(240 / 255.0, 239 / 255.0, 245 / 255.0, 1));
    table->sectionFooterHeight = 20;
    table->sectionHeaderHeight = 0;
    table->showsVerticalScrollIndicator = false;
}

void RZSettingBaseController::addGroup(const Group& group)
{
    items.push_back(group);
    tableView()->reloadData();
}

long RZSettingBaseController::numberOfRowsInSection(UITableView&, long section)
{
    return section >= 0 && size_t(section) < items.size() ? long(items[size_t(section)].size()) : 0;
}

std::shared_ptr<UITableViewCell> RZSettingBaseController::cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    // Cells are made from an owning pointer, while the callback gets only a reference.
    auto me = table.self<UITableView>();
    auto cell = std::dynamic_pointer_cast<RZMainSettingCell>(table.dequeueReusableCellWithIdentifier("cell"));
    if (!cell) {
        cell = RZMainSettingCell::cellWithTableView(me);
        cells.push_back(cell);
    }
    // Set on reused cells too, because a cell from the queue still carries its former row's record
    // and position.
    cell->delegate = std::static_pointer_cast<RZMainSettingCellDelegate>(self<RZSettingBaseController>());
    // at() throws for a position outside items, so items must not shrink without a reload.
    cell->setMainModel(items.at(size_t(indexPath.section)).at(size_t(indexPath.row)));
    cell->setIndexPath(indexPath);
    return cell;
}

void RZSettingBaseController::pushVC(const std::shared_ptr<UIViewController>& vc)
{
    // Outside a navigation controller the request is dropped silently.
    if (auto nav = navigationController())
        nav->pushViewController(vc, true);
}
