/*
 * Opens the player, a profile or the sign-in screen for the discover pages and answers whether a
 * user is signed in. The two push functions do nothing without a navigation controller or their
 * subject, so callers may pass what they have unchecked.
 */
#include <HotWork/Controller/RZHotWorkScreens.h>
#include <Profile/Controller/RZProfileController.h>

#include <Main/Controller/RZNavigationController.h>
#include <Main/Controller/RZPlaceholderController.h>
#include <Relationship/Controller/RZFollowingWorksController.h>
#include <Relationship/Controller/RZSignInPrompt.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <UIKit/UINavigationController.h>

namespace RZHotWorkScreens {

void pushPlayer(const std::shared_ptr<UINavigationController>& nav, const std::shared_ptr<std::vector<std::shared_ptr<RZWorkList>>>& works, int64_t index,
    bool needLoadTotal)
{
    // Only a null list is refused; an empty list and the index go to the player as they are.
    if (!nav || !works)
        return;
    auto player = RZFollowingWorksController::init();
    // The page's own list object: the player and the page share it.
    player->setWorks(works);
    player->setIndex(index);
    player->setCouldBack(true);
    player->setNeedLoadTotal(needLoadTotal);
    // Has to be set before the push, which is when UIKit reads it.
    player->hidesBottomBarWhenPushed = true;
    nav->pushViewController(player, true);
}

void pushProfile(const std::shared_ptr<UINavigationController>& nav, const std::shared_ptr<RZUser>& user)
{
    if (!nav || !user)
        return;
    nav->pushViewController(RZProfileController::otherUserPage(user), true);
}

void presentSignIn(const std::shared_ptr<UIViewController>& from) { RZSignInPrompt::present(from); }

bool signedIn()
{
    // A missing record counts as signed out, the same as a record without a token.
    auto record = RZUserInfoModel::takeUserToken();
    return record && record->isSignedIn();
}

} // namespace RZHotWorkScreens
