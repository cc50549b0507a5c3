/*
 * Fetches and stores the system notices, then opens the messages twice from the own page: first
 * with notifications on, to visit the lists and what their rows open, then with them off, to reach
 * the notice presented over the screen. Both openings go through `openMessages`, which starts from
 * the root of the last tab's stack, so the first visit has to be left completely before the second
 * begins. Rows are found by message type and not by position. Missing rows end this part early,
 * while later failures are recorded and the play continues.
 */
#include "PlayMessages.h"

#include <Foundation/NSUserDefaults.h>
#include <Main/Controller/RZNavigationController.h>
#include <Main/Controller/RZTabBarController.h>
#include <Main/Controller/RZTipsController.h>
#include <Main/Tools/RZChangeVCsTool.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Message/Controller/RZMessageController.h>
#include <Profile/Controller/RZProfileController.h>
#include <Message/Controller/RZNoMessageController.h>
#include <Message/Model/RZNewMessage.h>
#include <Message/View/RZMessageHeader.h>
#include <Message/View/RZNewMessageCell.h>
#include <Refresh/RefreshControl.h>
#include <Relationship/Controller/RZCommentController.h>
#include <Relationship/Controller/RZGoodViewController.h>
#include <UIKit/UIButton.h>
#include <UIKit/UITableView.h>

namespace FirstLaunchPlay {

namespace {

// The own page's messages button, as a person opens the messages; waits for their first refresh.
std::shared_ptr<RZMessageController> openMessages(Player& play, RZTabBarController& tabBar)
{
    // Selecting the tab does not pop its stack, so the own page has to be on top already for its
    // button to be reached.
    tabBar.setSelectedIndex(1);
    play.settle(0.5);
    if (tabBar.controllers().empty())
        return nullptr;
    auto stack = tabBar.controllers().back();
    auto page = stack->viewControllers().empty() ? nullptr : std::dynamic_pointer_cast<RZProfileController>(stack->viewControllers().front());
    if (!page || !page->messageButton || !play.host().tap(page->messageButton)) {
        play.fail("the own page's messages button could not be tapped");
        return nullptr;
    }
    play.settle(0.5);
    // Read from the stack and not from the front screen, so a notice presented over the messages
    // does not hide them from this lookup.
    auto screen = std::dynamic_pointer_cast<RZMessageController>(stack->topViewController());
    if (!screen) {
        play.fail("the messages button did not open the messages");
        return nullptr;
    }
    // Waits up to 10 seconds of the clock, also while the content view is still missing. The
    // result is not checked: the screen is returned even if the refresh goes on.
    play.waitFor([&] { return screen->contentView && !screen->contentView->refreshHeader()->isRefreshing(); });
    play.settle(1);
    return screen;
}

// The row of the first message of `type`.
std::shared_ptr<RZNewMessageCell> rowOf(RZMessageController& screen, int64_t type)
{
    // Searches section 0 of the first list only and needs `contentView` to exist. Rows without a
    // cell, message or comment are skipped; null means no row matched.
    auto table = screen.contentView->itemViews[0];
    for (long r = 0; r < table->numberOfRowsInSection(0); ++r) {
        auto cell = std::dynamic_pointer_cast<RZNewMessageCell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(r, 0)));
        if (cell && cell->message && cell->message->Comment && cell->message->Comment->Type == type)
            return cell;
    }
    return nullptr;
}

} // namespace

void playMessages(Player& play, RZTabBarController& tabBar)
{
    auto& host = play.host();
    auto app = UIApplication::sharedApplication();
    if (!app) {
        play.fail("no application for the messages");
        return;
    }
    // The notices, stored as the profile page stores them when it appears.
    bool answered = false;
    // Success and failure both set `answered`, so a failed call ends the wait below at once and
    // the play goes on without new notices.
    RZNetWorkTool::getSystemMessage(
        [&](const Json& answer) {
            if (const Json* list = JSON::array(answer, "data"))
                for (const auto& notice : *list)
                    (void)RZSqliteTool::saveSystemNotification(notice);
            NSUserDefaults::standardUserDefaults()->setObject(Json("1"), "haveNewsystemMessage");
            // Set last, so that the notices are stored by the time the wait ends.
            answered = true;
        },
        [&](const RZFailure&) { answered = true; });
    play.waitForAnswer([&] { return answered; });
    // With notifications off, the first opening would present the notice over the lists.
    if (!RZChangeVCsTool::isOpenNotification())
        app->registerForRemoteNotifications();

    auto screen = openMessages(play, tabBar);
    // Types 1, 2 and 3 are the like, the comment and the reply. All three must be listed, though
    // only the first two are opened.
    if (!screen || !rowOf(*screen, 1) || !rowOf(*screen, 2) || !rowOf(*screen, 3)) {
        play.fail("the messages screen does not list a like, a comment and a reply");
        return;
    }
    auto stack = tabBar.controllers().back();
    play.shoot(140, "messages");
    host.tap(screen->headerView->btns().back());
    play.shoot(141, "notifications");
    // Back to the first list, whose rows are tapped next.
    host.tap(screen->headerView->btns().front());
    play.settle(1);

    host.tap(rowOf(*screen, 1));
    auto likers = std::dynamic_pointer_cast<RZGoodViewController>(stack->topViewController());
    // If the tap opened something else, `likers` is null, the condition cannot hold and the full
    // 10 seconds pass before the failure is recorded.
    play.waitFor([&] { return likers && likers->header() && !likers->header()->isRefreshing(); });
    if (!likers)
        play.fail("a like did not open its likers");
    play.shoot(142, "message-likers");
    stack->popViewControllerAnimated(true);
    play.settle(1);

    host.tap(rowOf(*screen, 2));
    auto comments = std::dynamic_pointer_cast<RZCommentController>(stack->topViewController());
    play.waitFor([&] { return comments && comments->refreshHeader() && !comments->refreshHeader()->isRefreshing(); });
    if (!comments)
        play.fail("a comment did not open the work's comments");
    play.shoot(143, "message-comments");
    stack->popViewControllerAnimated(true);
    play.settle(1);
    // Uncovers the own page, whose button the second opening taps.
    host.tap(screen->backButton());
    play.settle(1);

    // Push notifications off for this moment: the next opening presents the notice.
    app->unregisterForRemoteNotifications();
    screen = openMessages(play, tabBar);
    auto off = std::dynamic_pointer_cast<RZNoMessageController>(play.frontScreen());
    if (!screen || !off) {
        play.fail("the messages screen did not present \"通知未打开\" with notifications off");
    } else {
        play.shoot(144, "notifications-off");
        host.tap(off->tipButton());
        play.settle(1);
        if (!std::dynamic_pointer_cast<RZTipsController>(play.frontScreen()))
            play.fail("\"如何开启\" did not open the tip picture");
        play.shoot(145, "notifications-tip");
        // Closed from the top down: the tip picture, then the notice, then the messages screen
        // beneath them.
        if (auto tips = std::dynamic_pointer_cast<RZTipsController>(play.frontScreen()))
            tips->back();
        play.settle(1);
        host.tap(off->closeButton());
        play.settle(1);
        host.tap(screen->backButton());
        play.settle(1);
    }
    // Runs whether or not the notice appeared. The early returns above all come before
    // notifications are switched off, so none of them leaves them off.
    app->registerForRemoteNotifications();
    tabBar.setSelectedIndex(0);
    play.settle(1);
}

} // namespace FirstLaunchPlay
