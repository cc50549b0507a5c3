#pragma once
// "设置": a grouped table of two sections (four rows, then three) and the "退出登录" button as its
// footer. Every row is reached through its settings row index, section × 100 + row, which both the
// titles and the actions switch on: 0 "常见问题", 1 "意见反馈", 2 "清除缓存", 3 "修改密码", 100 "感谢",
// 101 "关于我们", 102 "给Folio评个分吧".
//
// The sign-out tells the sign-in service without waiting and 0.5 s later signs out on the device
// (RZChangeVCsTool::signOutLocally: files, lists, push alias, notices dot, cookie, the Home feed, both
// stacks at their roots and Home selected), whatever the service answered.
#include <Foundation/Json.h>
#include <UIKit/UITableView.h>
#include <UIKit/UIViewController.h>

#include <memory>
#include <string>

class UIButton;

class RZLeftSettingController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    static std::shared_ptr<RZLeftSettingController> create() { return makeObject<RZLeftSettingController>(); }

    std::shared_ptr<UITableView> tableView;
    std::shared_ptr<UIButton> quitButton;

    // The title of a settings row index ("" for one not in the table).
    static std::string titleFor(long index);
    // Runs the action of a settings row index; an index not in the table does nothing.
    void activeWithIndex(long index);
    // The clear-cache question: "有%.2fM文件,是否清除?" with what clearing would remove, "不了 " and
    // "清除".
    void askToClearCaches();
    static std::string clearCachesMessage(double megabytes);
    // The footer button: the sign-out.
    void quit();
    void back();

    // A page of the help host ("/qa/index.html", "/thanks/100.html") in the in-app web page, titled.
    static std::shared_ptr<UIViewController> helpPage(const std::string& path, const std::string& title);
    // The app's page in the App Store ("itms-apps"), a configuration value.
    static std::string storePage();

    // --- Table ---
    long numberOfSectionsInTableView(UITableView&) override { return 2; }
    long numberOfRowsInSection(UITableView&, long section) override { return section == 0 ? 4 : 3; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, const NSIndexPath&) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 44; }
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath&) override;

    // --- Controller ---
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    UIStatusBarStyle preferredStatusBarStyle() override { return UIStatusBarStyleDefault; }

protected:
    RZLeftSettingController() = default;

private:
    void stupSubViews();
    void push(const std::shared_ptr<UIViewController>& screen);
};
