/*
 * Holds the link button's position and address while its two sub-screens edit them. A tapped row
 * makes its sub-screen, which gets the current values and reports back through the delegate
 * methods and editedBlock; saveUserInfo then hands everything to SettingBackBlock. signTitle and
 * signURL must be set before the first appearance, because the rows copy them only then and
 * afterwards change only through backTitle and backURL.
 */
#include <Edit/Controller/RZSignUpControllers/RZSignUpSettingController.h>

#include <Edit/Controller/RZSignUpControllers/RZSignUpTitleController.h>
#include <Edit/Controller/RZSignUpControllers/RZSignUpURLViewController.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <MainSetting/Model/RZSettingModel.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UITableView.h>

std::shared_ptr<RZSignUpSettingController> RZSignUpSettingController::create() { return makeObject<RZSignUpSettingController>(); }

void RZSignUpSettingController::viewDidLoad()
{
    RZSettingBaseController::viewDidLoad();
    setTitle(std::string("编辑按钮"));
    doneButton = UIButton::buttonWithType(UIButtonTypeCustom);
    doneButton->setFrame(CGRectMake(0, 0, 32, 23));
    doneButton->setTitle("完成", UIControlStateNormal);
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", 16);
    doneButton->titleLabel()->setFont(font ? font : UIFont::systemFontOfSize(16));
    doneButton->setTitleColor(UIColor::colorWithRed(254 / 255.0, 36 / 255.0, 84 / 255.0, 1), UIControlStateNormal);
    // The button belongs to this screen, so a strong capture in its action would keep the screen
    // alive for good.
    std::weak_ptr<RZSignUpSettingController> weak = self<RZSignUpSettingController>();
    doneButton->addAction([weak](UIControl&) { if (auto me = weak.lock()) me->saveUserInfo(); }, UIControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(UIBarButtonItem::initWithCustomView(doneButton));
}

void RZSignUpSettingController::viewWillAppear(bool animated)
{
    RZSettingBaseController::viewWillAppear(animated);
    // isFirst turns true once the rows exist. This method runs again whenever a sub-screen is
    // popped, and without the test the rows would be added again.
    if (!isFirst) {
        auto position = std::make_shared<RZSettingModel>();
        position->title = "按钮位置";
        position->RightType = 2;
        position->setSubttile(signTitle);
        // Runs on each tap, so every opening gets a fresh screen with no state left from the last
        // one.
        position->destVc = [] { return std::static_pointer_cast<UIViewController>(RZSignUpTitleController::create()); };
        auto link = std::make_shared<RZSettingModel>();
        link->title = "链接地址";
        link->RightType = 2;
        link->setSubttile(signURL);
        link->destVc = [] { return std::static_pointer_cast<UIViewController>(RZSignUpURLViewController::create()); };
        // The order matters: backTitle writes to group 0 and backURL to group 1.
        addGroup({ position });
        addGroup({ link });
        isFirst = true;
    }
    UMAnalytics::beginLogPageView("设置外链");
}

void RZSignUpSettingController::viewWillDisappear(bool animated)
{
    RZSettingBaseController::viewWillDisappear(animated);
    UMAnalytics::endLogPageView("设置外链");
}

void RZSignUpSettingController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    if (indexPath.section < 0 || size_t(indexPath.section) >= items.size() || indexPath.row < 0
        || size_t(indexPath.row) >= items[size_t(indexPath.section)].size())
        return;
    auto model = items[size_t(indexPath.section)][size_t(indexPath.row)];
    if (!model->destVc)
        return;
    // destVc yields a plain UIViewController; the cast reaches the fields both sub-screens share,
    // and any other kind of screen is not opened.
    auto screen = std::dynamic_pointer_cast<RZSignUpBaseViewController>(model->destVc());
    if (!screen)
        return;
    screen->delegate = std::static_pointer_cast<RZSignUpBaseSettingDelegate>(self<RZSignUpSettingController>());
    // The sub-screen gets the element's block too, so its own "完成" can deliver the result
    // directly, without passing through saveUserInfo here.
    screen->SettingBackBlock = SettingBackBlock;
    auto values = LXMutableDictionary::dictionary();
    values->setObject(signTitle, "Title");
    values->setObject(signURL, "URL");
    // Comes before the push, so the sub-screen knows its starting values when it appears.
    screen->setDict(values);
    std::weak_ptr<RZSignUpSettingController> weak = self<RZSignUpSettingController>();
    // The sub-screen's flag is stored as it comes and read only in saveUserInfo. Just opening the
    // position chooser sets it to true, since that screen reports its first marking as an edit.
    screen->editedBlock = [weak](bool edited) {
        if (auto me = weak.lock())
            me->couldUpload = edited;
    };
    if (auto nav = navigationController())
        nav->pushViewController(screen, true);
}

// Updates both the row and signTitle: the row is what the table shows, signTitle is what the next
// sub-screen and saveUserInfo receive. After "中" comes back, reopening the chooser starts at "中".
void RZSignUpSettingController::backTitle(const std::optional<std::string>& title)
{
    if (!items.empty() && !items[0].empty())
        items[0][0]->setSubttile(title);
    tableView()->reloadData();
    signTitle = title;
}

void RZSignUpSettingController::backURL(const std::optional<std::string>& address)
{
    if (items.size() > 1 && !items[1].empty())
        items[1][0]->setSubttile(address);
    tableView()->reloadData();
    signURL = address;
}

// Hands over the values as last reported, then dismisses, even when no block is set.
void RZSignUpSettingController::saveUserInfo()
{
    if (SettingBackBlock)
        SettingBackBlock(signTitle, signURL, couldUpload);
    dismissViewControllerAnimated(true);
}
