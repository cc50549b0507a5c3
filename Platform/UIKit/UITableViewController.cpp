/*
 * Makes a table in loadView with the controller as its data source and delegate, then refreshes it
 * and clears its selection as the screen appears.
 */
#include <UIKit/UITableViewController.h>

#include <UIKit/UIScreen.h>

std::shared_ptr<UITableViewController> UITableViewController::initWithStyle(UITableViewStyle style)
{
    return makeObject<UITableViewController>(style);
}

// Null if a subclass has installed a view that isn't a table.
std::shared_ptr<UITableView> UITableViewController::tableView()
{
    return std::dynamic_pointer_cast<UITableView>(view());
}

void UITableViewController::loadView()
{
    auto table = UITableView::create(UIScreen::mainScreen()->bounds(), m_style);
    table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    table->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self<UITableViewController>()));
    table->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self<UITableViewController>()));
    setView(table);
}

void UITableViewController::viewWillAppear(bool animated)
{
    auto table = tableView();
    if (!table)
        return;
    // A table with a selected row isn't reloaded, since reloading would drop the selection before
    // the loop below can animate it away.
    if (table->numberOfSections() == 0 || !table->indexPathForSelectedRow())
        table->reloadData();
    if (clearsSelectionOnViewWillAppear)
        for (auto& ip : table->indexPathsForSelectedRows())
            table->deselectRowAtIndexPath(ip, animated);
}
