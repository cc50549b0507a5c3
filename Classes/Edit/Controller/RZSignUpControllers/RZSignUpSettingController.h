#pragma once
// The link-button editor "编辑按钮": a settings table of two rows, "按钮位置" (opens the position
// chooser) and "链接地址" (opens the address entry), built at the first appearance. Its "完成" hands
// the element (position, address, changed); changed comes only from the sub-screens' editedBlock.
#include <Edit/Controller/RZSignUpControllers/RZSignUpBaseViewController.h>
#include <MainSetting/Controller/RZSettingBaseController.h>

#include <memory>
#include <optional>
#include <string>

class UIButton;

class RZSignUpSettingController : public RZSettingBaseController, public RZSignUpBaseSettingDelegate {
public:
    static std::shared_ptr<RZSignUpSettingController> create();

    RZSignUpBaseViewController::SettingBack SettingBackBlock;
    std::optional<std::string> signTitle;
    std::optional<std::string> signURL;
    bool isFirst = false;
    bool couldUpload = false;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override;

    void backTitle(const std::optional<std::string>& title) override;
    void backURL(const std::optional<std::string>& address) override;
    void saveUserInfo();

    std::shared_ptr<UIButton> doneButton;

protected:
    RZSignUpSettingController() = default;
};
