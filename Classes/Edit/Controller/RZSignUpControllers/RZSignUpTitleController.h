#pragma once
// The link button's position chooser "选择按钮位置": three single-choice rows "上", "中", "下", a
// section each. Once shown it selects the current position as a tap would; back hands the position
// to the editor, "完成" hands position and address straight to the element and closes the editor.
#include <Edit/Controller/RZSignUpControllers/RZSignUpBaseViewController.h>
#include <UIKit/UITableView.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class RZMainSettingCell;
class RZSettingModel;
class UIButton;

class RZSignUpTitleController : public RZSignUpBaseViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    static std::shared_ptr<RZSignUpTitleController> create();

    std::shared_ptr<UITableView> tableView;
    std::vector<std::shared_ptr<RZSettingModel>>& items();
    std::vector<std::shared_ptr<RZMainSettingCell>> cells;
    std::optional<std::string> text;
    std::optional<std::string> URL;
    long selectedIndex = 0;

    // Takes "Title" and "URL"; selects the row whose title is the position (else the first).
    void setDict(const std::shared_ptr<LXMutableDictionary>& dict) override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    long numberOfSectionsInTableView(UITableView&) override { return 3; }
    long numberOfRowsInSection(UITableView&, long) override { return 1; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override;

    void back();
    void saveUserInfo();
    std::shared_ptr<UIButton> doneButton;
    std::shared_ptr<UIButton> backButton;

protected:
    RZSignUpTitleController() = default;

private:
    std::vector<std::shared_ptr<RZSettingModel>> m_items;
};
