#include "PlaySettings.h"

#include <Main/Controller/RZNavigationController.h>
#include <Main/Controller/RZTabBarController.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Model/RZWorkList.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <Main/View/RZActionSheet.h>
#include <Preview/RZProfilePreviewController.h>
#include <Profile/Controller/RZChangePassWordController.h>
#include <Profile/Controller/RZLeftSettingController.h>
#include <Relationship/Controller/RZHomePageController.h>
#include <UIKit/UIButton.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationBar.h>
#include <UIKit/UITableViewCell.h>

namespace FirstLaunchPlay {

namespace {

std::shared_ptr<UITableViewCell> cellTitled(HeadlessHost& host, const std::string& title)
{
    for (const auto& cell : host.findAllByClass<UITableViewCell>())
        if (cell->textLabel()->text().value_or("") == title)
            return cell;
    return nullptr;
}

// The signed-in user's published works: the works cache, else the service's own list.
std::vector<std::shared_ptr<RZWorkList>> ownPublishedWorks(Player& play)
{
    auto cached = RZSqliteTool::cacheWorkLists();
    if (!cached.empty())
        return cached;
    std::vector<std::shared_ptr<RZWorkList>> works;
    bool done = false;
    RZNetWorkTool::rzGetWithURL(RZServiceConfig::mainBase() + "/WorkV2/MyList", Json::object(),
        [&](const Json& answer) {
            Json data = answer.value("data", Json());
            // A bare list, or the works under "Works" ("Publishes" kept as the service names them).
            Json list = data.is_array() ? data : data.is_object() ? data.value("Works", data.value("Publishes", Json::array())) : Json::array();
            works = NSObjectDictAndModel::modelArrayWithDictArray<RZWorkList>(list).value_or(works);
            done = true;
        },
        [&](const RZFailure&) { done = true; });
    play.waitForAnswer([&] { return done; });
    return works;
}

std::shared_ptr<RZLeftSettingController> pushSettings(Player& play, RZNavigationController& stack)
{
    auto settings = RZLeftSettingController::create();
    settings->setHidesBottomBarWhenPushed(true);
    stack.pushViewController(settings, true);
    play.settle(1);
    return settings;
}

} // namespace

void playSettings(Player& play, RZTabBarController& tabBar)
{
    auto& host = play.host();
    if (auto outer = tabBar.navigationController())
        outer->popToRootViewControllerAnimated(false);
    for (auto& stack : tabBar.controllers())
        stack->popToRootViewControllerAnimated(false);
    tabBar.tabButtonTapped(1);
    play.settle(1);
    if (tabBar.selectedIndex() != 1 || tabBar.controllers().size() < 2) {
        play.fail("the Profile tab did not open for the settings");
        return;
    }
    auto profile = tabBar.controllers()[1];

    auto settings = pushSettings(play, *profile);
    play.shoot(120, "settings");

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

    // The viewer, as the profile page opens it on its first published work.
    auto works = ownPublishedWorks(play);
    if (works.empty()) {
        play.fail("the demo account has no published work for the viewer");
    } else {
        auto viewer = RZProfilePreviewController::create();
        viewer->setWorks(works);
        viewer->setIndex(0);
        profile->pushViewController(viewer, true);
        play.settle(1.5);
        play.shoot(122, "own-work-viewer");
        host.tap(viewer->moreBtn);
        play.shoot(123, "own-work-menu");
        if (auto menu = viewer->menu())
            menu->dismiss();
        play.settle(1);
        viewer->back();
        play.settle(1);
    }

    // The play ends signed out.
    settings = pushSettings(play, *profile);
    host.tap(settings->quitButton);
    play.shoot(124, "signing-out", 0.2);
    play.settle(1);
    if (RZUserInfoModel::takeUserToken())
        play.fail("\"退出登录\" left the user signed in");
    if (tabBar.selectedIndex() != 0)
        play.fail("the sign-out did not return to the Home tab");
    play.shoot(125, "signed-out-home");
}

} // namespace FirstLaunchPlay
