#pragma once
// A screen whose view is a table it is the data source and delegate of. Subclasses override the
// data source and delegate calls.
#include <UIKit/UITableView.h>
#include <UIKit/UIViewController.h>

class UITableViewController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    static std::shared_ptr<UITableViewController> initWithStyle(UITableViewStyle style);
    std::shared_ptr<UITableView> tableView();
    bool clearsSelectionOnViewWillAppear = true;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    long numberOfRowsInSection(UITableView&, long) override { return 0; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return nullptr; }

protected:
    explicit UITableViewController(UITableViewStyle style = UITableViewStylePlain) : m_style(style) {}

private:
    UITableViewStyle m_style;
};
