/*
 * Plays the own page first, then goes to the Home tab and opens the page of the first author found
 * in the feed. Lists are awaited by their contents, with the clock moving, but a list that stays
 * empty does not stop the play: the picture is taken anyway. A page or control that cannot be
 * found does end this part, since the later steps build on it. On a full run the Home stack is
 * left at its root.
 */
#include "PlayProfile.h"

#include <Main/Controller/RZNavigationController.h>
#include <Main/Controller/RZTabBarController.h>
#include <Main/Model/RZFollowWork.h>
#include <Main/View/RZButton.h>
#include <Profile/Controller/RZProfileController.h>
#include <Profile/View/RZProfileHeader.h>
#include <Refresh/RefreshControl.h>
#include <Relationship/Controller/RZHomePageController.h>
#include <UIKit/UICollectionView.h>
#include <UIKit/UINavigationController.h>

namespace FirstLaunchPlay {

void playProfile(Player& play, RZTabBarController& tabBar)
{
    auto& host = play.host();
    // Anything pushed over the whole tab bar goes first, without animation, so that the tabs are
    // in front.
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

    // Pulled down past the refresh header and released, then pulled again while it refreshes: the
    // header's spinner 20 points down. Its action is held back meanwhile, so that the shot (which
    // lets every answer land) catches the refresh under way.
    auto grid = page->collectionView();
    auto pullHeader = page->refreshHeader();
    // Moves the finger in ten equal parts, 0.02 seconds apart: a distance of 400 goes from y 200
    // to 600 in steps of 40. The finger stays down, so the caller has to end the drag.
    auto pullDown = [&](CGFloat distance) {
        grid->beginDrag(CGPointMake(187, 200));
        for (int i = 1; i <= 10; ++i) {
            grid->dragTo(CGPointMake(187, 200 + distance * i / 10));
            host.advance(0.02);
        }
    };
    if (pullHeader) {
        auto action = pullHeader->refreshingBlock;
        // With an empty action nothing ends the refresh, so it lasts until `endRefreshing` below.
        pullHeader->refreshingBlock = [] {};
        pullDown(400);
        grid->endDrag(CGPointMake(0, 0));
        play.settle(0.5);
        if (!pullHeader->isRefreshing())
            play.fail("the pulled profile grid did not start refreshing");
        pullDown(120);
        // Shot before the drag ends, with the grid still held 120 points further down.
        play.shoot(146, "profile-pulled");
        grid->endDrag(CGPointMake(0, 0));
        pullHeader->endRefreshing();
        // Put back only after the refresh has ended; otherwise the page's later refreshes would
        // load nothing.
        pullHeader->refreshingBlock = action;
        play.settle(0.5);
        grid->setContentOffset(CGPointMake(0, 0));
        play.settle(0.3);
    }

    auto header = page->header.lock();
    if (!header || !host.tap(std::static_pointer_cast<UIView>(header->trashBtn))) {
        play.fail("the drafts tab could not be tapped");
        return;
    }
    // The flag alone is not enough: the drafts must also have arrived.
    play.waitFor([&] { return page->isTrash && !page->trashLists()->empty(); });
    play.shoot(111, "profile-drafts");
    // Looked up again, in case the switch of tabs replaced the header.
    if (auto h = page->header.lock())
        host.tap(std::static_pointer_cast<UIView>(h->worksBtn));
    play.settle(0.5);

    // Another user's page, as a feed row's avatar opens it.
    tabBar.tabButtonTapped(0);
    play.settle(0.5);
    auto homeStack = tabBar.controllers().empty() ? nullptr : tabBar.controllers().front();
    auto home = homeStack && !homeStack->viewControllers().empty() ? std::dynamic_pointer_cast<RZHomePageController>(homeStack->viewControllers().front()) : nullptr;
    std::shared_ptr<RZUser> author;
    // Either id will do: an author with `Id` 0 and `ID` 7 is taken, one with both 0 is passed
    // over.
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
    // Calls the cell's delegate method directly, with no cell, so no row has to be visible.
    home->homePageCMCellWatchUserWith(nullptr, author);
    play.settle(0.5);
    // If nothing was pushed, the top is still the Home page and the cast gives null.
    auto other = std::dynamic_pointer_cast<RZProfileController>(homeStack->topViewController());
    if (!other) {
        play.fail("the author's page did not open");
        return;
    }
    // The works and the nickname are both awaited, so the picture does not catch a half-filled
    // page.
    play.waitFor([&] { return !other->workLists()->empty() && other->user && other->user->Nickname.has_value(); });
    play.shoot(112, "profile-other");
    homeStack->popToRootViewControllerAnimated(false);
    play.settle(0.5);
}

} // namespace FirstLaunchPlay
