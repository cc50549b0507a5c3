#pragma once
// The form on which a user reports a work the player shows: one of five reasons, an optional
// description of up to 50 characters and "提交". Presented as the root of its own navigation stack.
// The report waits for its answer under a spinner over the screen: success shows "举报成功" and
// closes the screen; a failure shows "出错啦" and the screen stays with its reason and text.
#include <Foundation/NSNotificationCenter.h>
#include <UIKit/UITableView.h>
#include <UIKit/UIViewController.h>

#include <cstdint>
#include <memory>
#include <string>

class RZContentCell;
class UIButton;

class RZReportController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    static std::shared_ptr<RZReportController> create();
    ~RZReportController() override;

    int64_t workID = 0;     // set by the opener
    int64_t reportType = 0; // the chosen reason's code; 0 until one is tapped (and for "其它")
    void setWorkID(int64_t id) { workID = id; }

    std::shared_ptr<UITableView> tableView;
    std::weak_ptr<UIButton> reportBtn;
    std::weak_ptr<RZContentCell> reportCell;
    // Whether a report is waiting for its answer.
    bool isReporting() const { return m_reporting; }

    // The reasons in their rows' order and the code each sends as "Type".
    static const std::vector<std::pair<std::string, int64_t>>& reasons();

    void stupSubViews();
    void addNotificationCenter();
    void report();
    void cancelReport();
    void keyboardWillChange(const NSNotification& notification);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    UIStatusBarStyle preferredStatusBarStyle() override { return UIStatusBarStyleDefault; }

    long numberOfSectionsInTableView(UITableView&) override { return 2; }
    long numberOfRowsInSection(UITableView& table, long section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderInSection(UITableView& table, long section) override;
    CGFloat heightForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override;
    std::optional<NSIndexPath> willSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override;

protected:
    RZReportController() = default;

private:
    std::shared_ptr<RZContentCell> m_contentCell; // made once: the note survives the table's passes
    bool m_reporting = false;
};
