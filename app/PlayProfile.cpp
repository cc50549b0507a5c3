#include "PlayProfile.h"

#include <Main/Controller/RZNavigationController.h>
#include <Main/Controller/RZTabBarController.h>
#include <Main/Model/RZFollowWork.h>
#include <Main/View/RZButton.h>
#include <Profile/Controller/RZProfileController.h>
#include <Profile/View/RZProfileHeader.h>
#include <Relationship/Controller/RZHomePageController.h>
#include <UIKit/UICollectionView.h>
#include <UIKit/UINavigationController.h>

namespace FirstLaunchPlay {

void playProfile(Player& play, RZTabBarController& tabBar)
{
    auto& host = play.host();
    if (auto outer = tabBar.navigationController())
        outer->popToRootViewControllerAnimated(false);
    tabBar.tabButtonTapped(1);
    play.settle(0.5);
    auto page = std::dynamic_pointer_cast<RZProfileController>(tabBar.profileController());
    if (!page) {
        play.fail("the Profile tab shows no profile page");
        return;
    }
    if (auto stack = page->navigationController())
        stack->popToRootViewControllerAnimated(false);
    play.settle(0.5);
    page->collectionView()->setContentOffset(CGPointMake(0, 0));
    play.waitFor([&] { return !page->workLists()->empty(); });
    play.shoot(110, "profile-works");

    auto header = page->header.lock();
    if (!header || !host.tap(std::static_pointer_cast<UIView>(header->trashBtn))) {
        play.fail("the drafts tab could not be tapped");
        return;
    }
    play.waitFor([&] { return page->isTrash && !page->trashLists()->empty(); });
    play.shoot(111, "profile-drafts");
    if (auto h = page->header.lock())
        host.tap(std::static_pointer_cast<UIView>(h->worksBtn));
    play.settle(0.5);

    // Another user's page, as a feed row's avatar opens it.
    tabBar.tabButtonTapped(0);
    play.settle(0.5);
    auto homeStack = tabBar.controllers().empty() ? nullptr : tabBar.controllers().front();
    auto home = homeStack && !homeStack->viewControllers().empty() ? std::dynamic_pointer_cast<RZHomePageController>(homeStack->viewControllers().front()) : nullptr;
    std::shared_ptr<RZUser> author;
    if (home)
        for (const auto& item : *home->works())
            if (item && item->User && (item->User->Id != 0 || item->User->ID != 0)) {
                author = item->User;
                break;
            }
    if (!home || !author) {
        play.fail("the Home feed has no author whose page could be opened");
        return;
    }
    home->homePageCMCellWatchUserWith(nullptr, author);
    play.settle(0.5);
    auto other = std::dynamic_pointer_cast<RZProfileController>(homeStack->topViewController());
    if (!other) {
        play.fail("the author's page did not open");
        return;
    }
    play.waitFor([&] { return !other->workLists()->empty() && other->user && other->user->Nickname.has_value(); });
    play.shoot(112, "profile-other");
    homeStack->popToRootViewControllerAnimated(false);
    play.settle(0.5);
}

} // namespace FirstLaunchPlay
