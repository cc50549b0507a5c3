// Another user's page against the stand-in: the summary asked by "userId" (Id, else ID), the works
// through its pull-to-refresh header, the next page, the follow button, the player, and no cache.
#include "ProfileFixture.h"

#include <UIKit/UILabel.h>
#include <UIKit/UINavigationController.h>

class OtherUserPageTest : public ProfileFixture {
protected:
    // Another user with `count` published works; returns its ID.
    int64_t otherUser(int count)
    {
        const int64_t id = server.addUser("lanlan", "lanlan123", "兰兰");
        const std::string token = server.issueToken(id);
        for (int i = 0; i < count; ++i) {
            std::string ownToken = RZUserInfoModel::takeUserToken()->usr_token.value_or("");
            // Made as that user: a signed call with its token.
            auto record = RZUserInfoModel::takeUserToken();
            record->usr_token = token;
            RZUserInfoModel::archiveUserModel(record);
            serviceWork("兰兰的作品" + std::to_string(i), true);
            record->usr_token = ownToken;
            RZUserInfoModel::archiveUserModel(record);
        }
        return id;
    }
    std::shared_ptr<RZProfileController> pushPage(const std::shared_ptr<RZUser>& user)
    {
        auto page = RZProfileController::otherUserPage(user);
        tabBar()->controllers().front()->pushViewController(page, false);
        advance(0.5);
        return page;
    }
    // The page of a user known by its "Id" alone.
    std::shared_ptr<RZProfileController> pushPageOf(int64_t id)
    {
        auto user = std::make_shared<RZUser>();
        user->Id = id;
        return pushPage(user);
    }
};

TEST_F(OtherUserPageTest, ThePageFollowsPlaysAndPagesWithoutCaching)
{
    signIn();
    launchToTabBar();
    const int64_t other = otherUser(12);
    auto u = std::make_shared<RZUser>();
    u->Id = other;
    u->ID = 999;
    auto page = pushPage(u);
    waitFor("/WorkV2/List", 1);
    EXPECT_EQ(param(*server.lastRequestTo("/api/User/Summary"), "userId"), std::to_string(other)) << "Id first";
    auto list = server.lastRequestTo("/WorkV2/List");
    EXPECT_EQ(param(*list, "uid"), "999") << "the list names the user by ID first";
    EXPECT_EQ(param(*list, "lastid"), "0");
    EXPECT_TRUE(page->backButton);
    EXPECT_FALSE(page->settingButton);
    EXPECT_FALSE(page->tipCreatView()) << "no create tip on another user's page";
    EXPECT_TRUE(RZSqliteTool::cacheWorkLists().empty()) << "another user's works are not cached";
}

TEST_F(OtherUserPageTest, AUserKnownByIdAloneShowsItsWorksFollowsAndOpensThePlayer)
{
    signIn();
    launchToTabBar();
    const int64_t other = otherUser(12);
    auto page = pushPageOf(other);
    waitFor("/WorkV2/List", 1);
    waitFor("/api/User/Summary", 1);
    EXPECT_EQ(param(*server.lastRequestTo("/WorkV2/List"), "uid"), std::to_string(other));
    ASSERT_EQ(page->workLists()->size(), 10u);
    EXPECT_EQ(page->workCount, 12);
    EXPECT_EQ(page->user->Nickname, std::optional<std::string>("兰兰"));
    for (const auto& w : *page->workLists())
        EXPECT_EQ(w->User, page->user);
    auto cells = cellsOf(*page);
    ASSERT_FALSE(cells.empty());
    EXPECT_TRUE(cells.begin()->second->moreBtn->isHidden()) << "no overlay on another user's rows";
    EXPECT_TRUE(page->noWorkLabel()->isHidden());
    auto header = page->header.lock();
    ASSERT_TRUE(header);
    EXPECT_FALSE(header->followingBtn->isHidden());
    EXPECT_TRUE(header->trashBtn->isHidden());

    // The next page continues after the last work.
    const int64_t last = page->workLists()->back()->ID;
    page->loadMoreOtherWorkList();
    waitFor("/WorkV2/List", 2);
    EXPECT_EQ(param(*server.lastRequestTo("/WorkV2/List"), "lastid"), std::to_string(last));
    EXPECT_EQ(page->workLists()->size(), 12u);

    // Follow.
    host->tap(header->followingBtn);
    waitFor("/API/follow/add", 1);
    EXPECT_EQ(page->relationshipType, 1);
    EXPECT_EQ(header->followingBtn->titleForState(UIControlStateNormal), std::optional<std::string>("已关注"));

    // A work opens the player on the whole list at that work.
    page->didSelectItemAtIndexPath(*page->collectionView(), NSIndexPath::indexPathForItem(2, 0));
    advance(1);
    auto player = std::dynamic_pointer_cast<RZFollowingWorksController>(front());
    ASSERT_TRUE(player) << frontName();
    EXPECT_EQ(player->index, 2);
    EXPECT_EQ(player->works.size(), 12u);

    // Back: the block, then the pop.
    tabBar()->controllers().front()->popViewControllerAnimated(false);
    advance(0.5);
    bool ran = false;
    page->setBackBlock([&] { ran = true; });
    page->back();
    advance(1);
    EXPECT_TRUE(ran);
    EXPECT_NE(front(), std::static_pointer_cast<UIViewController>(page));
}

TEST_F(OtherUserPageTest, ThePlayerSharesThePagesListALatePageAndALikeShowOnBothSides)
{
    signIn();
    launchToTabBar();
    const int64_t other = otherUser(12);
    auto page = pushPageOf(other);
    waitFor("/WorkV2/List", 1);
    waitFor("/api/User/Summary", 1);
    ASSERT_EQ(page->workLists()->size(), 10u);

    // The next page is asked for and a work tapped before it lands: the player holds the page's
    // list itself, so the late page is the player's too.
    server.failNext("/WorkV2/List", orchid::Fault::delay(300));
    page->loadMoreOtherWorkList();
    page->didSelectItemAtIndexPath(*page->collectionView(), NSIndexPath::indexPathForItem(2, 0));
    advance(0.6);
    auto player = std::dynamic_pointer_cast<RZFollowingWorksController>(front());
    ASSERT_TRUE(player) << frontName();
    EXPECT_TRUE(player->works.isList(page->workLists())) << "the list itself, not a copy";
    EXPECT_EQ(player->works.size(), 10u);
    waitFor("/WorkV2/List", 2);
    ASSERT_EQ(page->workLists()->size(), 12u);
    EXPECT_EQ(player->works.size(), 12u) << "the page that landed while the player was up";

    // A like in the player is on the page's record when the page shows again.
    auto liked = (*page->workLists())[2];
    ASSERT_TRUE(liked && liked->Total);
    const int64_t likes = liked->Total->Like;
    ASSERT_TRUE(host->tap(player->goodBtn));
    ASSERT_TRUE(server.waitForRequests("/api/comment/add", 1));
    ASSERT_TRUE(settle([&] { return liked->Total->IsLike; }));
    tabBar()->controllers().front()->popViewControllerAnimated(false);
    advance(0.6);
    EXPECT_EQ(front(), std::static_pointer_cast<UIViewController>(page));
    ASSERT_EQ(page->workLists()->size(), 12u);
    EXPECT_EQ((*page->workLists())[2], liked);
    EXPECT_TRUE(liked->Total->IsLike);
    EXPECT_EQ(liked->Total->Like, likes + 1);
}

TEST_F(OtherUserPageTest, AUserWithoutWorksShowsTheNoWorksText)
{
    signIn();
    launchToTabBar();
    const int64_t other = otherUser(0);
    auto page = pushPage([&] {
        auto u = std::make_shared<RZUser>();
        u->ID = other;
        return u;
    }());
    waitFor("/WorkV2/List", 1);
    EXPECT_EQ(param(*server.lastRequestTo("/api/User/Summary"), "userId"), std::to_string(other)) << "ID when Id is 0";
    EXPECT_TRUE(page->workLists()->empty());
    EXPECT_FALSE(page->noWorkLabel()->isHidden());
    EXPECT_EQ(page->noWorkLabel()->text(), std::optional<std::string>("TA的Folio作品还在脑海中翱翔，小伙伴们再等等哟！"));
}
