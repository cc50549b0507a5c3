/*
 * Walks the settings list, the change password screen and the viewer of an own work, then opens
 * the list a second time to sign out. Each screen is left by its own back action, because
 * `pushSettings` and the work grid both need the own page uncovered at the root of the stack.
 * Signing out comes last, as the steps before it use the signed-in user's page. Failures inside a
 * screen are recorded and passed over; only a missing tab or settings list ends the play early.
 */
#include "PlaySettings.h"

#include <Main/Controller/RZNavigationController.h>
#include <Main/Controller/RZTabBarController.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <Main/View/RZActionSheet.h>
#include <Main/View/RZButton.h>
#include <Preview/RZProfilePreviewController.h>
#include <Profile/Controller/RZChangePassWordController.h>
#include <Profile/Controller/RZLeftSettingController.h>
#include <Profile/Controller/RZProfileController.h>
#include <Profile/View/RZProfileHeader.h>
#include <Relationship/Controller/RZHomePageController.h>
#include <UIKit/UIButton.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationBar.h>
#include <UIKit/UITableViewCell.h>

namespace FirstLaunchPlay {

namespace {

// Compares whole titles among all the table cells the host finds, not just those of one table, and
// returns the first match or null. A cell without text counts as having an empty title.
std::shared_ptr<UITableViewCell> cellTitled(HeadlessHost& host, const std::string& title)
{
    for (const auto& cell : host.findAllByClass<UITableViewCell>())
        if (cell->textLabel()->text().value_or("") == title)
            return cell;
    return nullptr;
}

// Null when the stack is empty or its root is another kind of screen.
std::shared_ptr<RZProfileController> ownPage(RZNavigationController& stack)
{
    return stack.viewControllers().empty() ? nullptr : std::dynamic_pointer_cast<RZProfileController>(stack.viewControllers().front());
}

// The own page's settings button, as a person opens the settings.
std::shared_ptr<RZLeftSettingController> pushSettings(Player& play, RZNavigationController& stack)
{
    auto page = ownPage(stack);
    if (!page || !page->settingButton || !play.host().tap(page->settingButton)) {
        play.fail("the own page's settings button could not be tapped");
        return nullptr;
    }
    play.settle(1);
    auto settings = std::dynamic_pointer_cast<RZLeftSettingController>(stack.topViewController());
    if (!settings)
        play.fail("the settings button did not open the settings list");
    return settings;
}

} // namespace

void playSettings(Player& play, RZTabBarController& tabBar)
{
    auto& host = play.host();
    auto profile = play.openProfileTab(tabBar, "the settings");
    // No failure is recorded here, as `openProfileTab` has already done so.
    if (!profile)
        return;

    auto settings = pushSettings(play, *profile);
    if (!settings)
        return;
    play.shoot(120, "settings");

    // A missing row is not reported here: nothing is tapped, and the check of the top screen below
    // fails instead.
    if (auto row = cellTitled(host, "修改密码"))
        host.tap(row);
    play.settle(1);
    auto password = std::dynamic_pointer_cast<RZChangePassWordController>(profile->topViewController());
    if (!password)
        play.fail("\"修改密码\" did not open the change password screen");
    play.shoot(121, "change-password");
    if (password)
        password->back();
    play.settle(1);
    settings->back();
    play.settle(1);

    // The viewer, as the own page opens it: its first published work tapped on the works tab.
    auto page = ownPage(*profile);
    auto grid = page ? page->collectionView() : nullptr;
    // On the drafts tab the first cell would be a draft, so the works tab is chosen first.
    if (page && page->isTrash)
        if (auto header = page->header.lock(); header && header->worksBtn)
            host.tap(std::static_pointer_cast<UIView>(header->worksBtn));
    play.settle(1);
    // Null when there is no grid or no first item; `viewer` then stays null and the failure is
    // recorded below.
    auto cell = grid ? grid->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0)) : nullptr;
    std::shared_ptr<RZProfilePreviewController> viewer;
    if (cell && host.tap(cell)) {
        play.settle(1.5);
        viewer = std::dynamic_pointer_cast<RZProfilePreviewController>(profile->topViewController());
    }
    if (!viewer) {
        play.fail("the own page's first work did not open the viewer");
    } else {
        play.shoot(122, "own-work-viewer");
        host.tap(viewer->moreBtn);
        play.shoot(123, "own-work-menu");
        // The menu has to go before the viewer is left.
        if (auto menu = viewer->menu())
            menu->dismiss();
        play.settle(1);
        viewer->back();
        play.settle(1);
    }

    // The play ends signed out.
    settings = pushSettings(play, *profile);
    if (!settings)
        return;
    host.tap(settings->quitButton);
    // At least 0.2 seconds, which is four clock steps, instead of the usual second; `settle` still
    // goes on until running animations end.
    play.shoot(124, "signing-out", 0.2);
    play.settle(1);
    // A token that can still be read means the sign-out did not clear the user.
    if (RZUserInfoModel::takeUserToken())
        play.fail("\"退出登录\" left the user signed in");
    if (tabBar.selectedIndex() != 0)
        play.fail("the sign-out did not return to the Home tab");
    play.shoot(125, "signed-out-home");
}

} // namespace FirstLaunchPlay
