// The Home tab end to end: signed out it stays on "发现" with the pager locked and every action that
// needs an account asks for sign-in without a request; signed in, the next appearance unlocks the
// pager and loads Small and Large rows; likes, the likers list, the player opened on the feed,
// closed works, sign-out, failed and odd answers, and overlapping refreshes.
#include "HomeFixture.h"

#include <HUD/HUDView.h>
#include <Main/Model/RZFollowWork.h>
#include <Relationship/View/RZFansCell.h>
#include <Relationship/View/RZGoodBtn.h>
#include <Relationship/View/RZHomePageCell.h>
#include <UIKit/UIActivityIndicatorView.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIButton.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/ScriptableWebEngine.h>
#include <UIKit/UIWebView.h>
#include <Main/Tools/RZServiceConfig.h>

namespace {

class HomeFeedTest : public HomeFixture {
protected:
    void SetUp() override
    {
        HomeFixture::SetUp();
        xiaoming = person("xiaoming", "小明", picture("xiaoming.jpg", 0.9, 0.1, 0.1));
        lanlan = person("lanlan", "兰兰", picture("lanlan.jpg", 0.1, 0.1, 0.9));
    }
    // Signs the demo user in and has them follow both; xiaoming publishes a three-picture work and
    // lanlan one without pictures.
    void seedFeed()
    {
        meId = signIn("folio", "folio123");
        me = { meId, server.issueToken(meId) };
        follow(me, xiaoming.id);
        follow(me, lanlan.id);
        pics = { picture("p1.jpg", 0.2, 0.7, 0.2), picture("p2.jpg", 0.9, 0.8, 0.1), picture("p3.jpg", 0.6, 0.2, 0.7) };
        large = publish(xiaoming, "春天的西湖", pics);
        small = publish(lanlan, "一句话", {}, picture("cover.jpg", 0.3, 0.3, 0.3));
        like(lanlan, large);
        comment(lanlan, large, "真好看");
    }
    std::string presentedName() const { return frontName(); }
    void closePresented()
    {
        if (auto f = front())
            f->dismissViewControllerAnimated(false);
        advance(1);
    }
    // The screen leaves and shows again, as after a tab switch or a screen pushed over it.
    void reappear(const std::shared_ptr<UIViewController>& screen)
    {
        screen->beginAppearanceTransition(false, false);
        screen->endAppearanceTransition();
        screen->beginAppearanceTransition(true, false);
        screen->endAppearanceTransition();
    }
    std::shared_ptr<RZFollowWork> item(int64_t relateId) const
    {
        for (auto& w : *home()->works())
            if (w->RelateId == relateId)
                return w;
        return nullptr;
    }
    template<class Cell>
    std::shared_ptr<Cell> rowOf(int64_t relateId) const
    {
        for (auto& c : home()->tableView->visibleCells())
            if (auto cell = std::dynamic_pointer_cast<Cell>(c))
                if (cell->work() && cell->work()->RelateId == relateId)
                    return cell;
        return nullptr;
    }

    static Json playerIDs(const RZHomePageController::Works& list)
    {
        Json ids = Json::array();
        for (const auto& w : list)
            ids.push_back(w->RelateId);
        return ids;
    }
    // Taps the feed row of `relateId` and waits for the player's page.
    std::shared_ptr<RZFollowingWorksController> openPlayerOn(const std::shared_ptr<RZHomePageController>& h, int64_t relateId)
    {
        std::shared_ptr<UIView> title;
        if (auto row = rowOf<RZHomePageSMCell>(relateId))
            title = row->titleLabel;
        else if (auto big = rowOf<RZHomePageCMCell>(relateId))
            title = big->titleLabel;
        if (!title || !host->tap(title))
            return nullptr;
        advance(1);
        auto player = std::dynamic_pointer_cast<RZFollowingWorksController>(h->navigationController()->topViewController());
        if (!player || !settle([&] { auto e = engineOf(*player); return e && !e->links().empty() && !e->evaluatedScripts.empty(); }))
            return nullptr;
        return player;
    }
    static std::shared_ptr<ScriptableWebEngine> engineOf(const RZFollowingWorksController& player)
    {
        return player.folioWebView ? std::dynamic_pointer_cast<ScriptableWebEngine>(player.folioWebView->engine()) : nullptr;
    }
    // The page makes work `n` current, as its script does when the reader swipes.
    static void pageSwitchesTo(const RZFollowingWorksController& player, int n)
    {
        auto e = engineOf(player);
        ASSERT_TRUE(e);
        e->navigate("folioapp:switchWorkEnd:" + std::to_string(n));
    }

    Person xiaoming, lanlan, me;
    int64_t meId = 0, large = 0, small = 0;
    std::vector<std::string> pics;
};

} // namespace

TEST_F(HomeFeedTest, SignedOutStaysOnDiscoverWithThePagerLockedAndActionsAskForSignIn)
{
    auto h = openHome();
    ASSERT_TRUE(h);
    EXPECT_DOUBLE_EQ(h->scrollView->contentOffset().x, 375);
    EXPECT_FALSE(h->scrollView->isScrollEnabled());
    EXPECT_EQ(h->headerView->index(), 1);
    EXPECT_EQ(h->headerView->tag(), 101);
    EXPECT_TRUE(h->works()->empty());

    // "关注": the selection returns to "发现", sign-in comes up, the pager stays.
    ASSERT_TRUE(host->tap(h->headerView->btns()[0]));
    advance(1);
    EXPECT_EQ(h->headerView->index(), 1);
    EXPECT_EQ(presentedName(), "RZLoginController");
    EXPECT_DOUBLE_EQ(h->scrollView->contentOffset().x, 375);
    closePresented();

    // Search asks for sign-in too; so does a template banner.
    ASSERT_TRUE(host->tap(h->searchButton()));
    advance(1);
    EXPECT_EQ(presentedName(), "RZLoginController");
    closePresented();
    h->openTemplate(server.baseURL() + "/main/Banner/Work", 1);
    advance(1);
    EXPECT_EQ(presentedName(), "RZLoginController");

    // A drag does not move the locked pager.
    closePresented();
    host->pan(CGPointMake(40, 300), CGPointMake(340, 300));
    advance(1);
    EXPECT_DOUBLE_EQ(h->scrollView->contentOffset().x, 375);

    EXPECT_TRUE(server.requestsTo("/API/dynamic/latest").empty());
    EXPECT_TRUE(server.requestsTo("/Banner/Work").empty());
}

TEST_F(HomeFeedTest, SignedInTheNextAppearanceUnlocksAndLoadsSmallAndLargeRows)
{
    auto h = openHome();
    ASSERT_TRUE(h);
    seedFeed();
    // The next appearance (as after sign-in) unlocks the pager and refreshes while on page 1.
    reappear(h);
    EXPECT_TRUE(h->scrollView->isScrollEnabled());
    EXPECT_DOUBLE_EQ(h->scrollView->contentOffset().x, 375) << "still on 发现";
    ASSERT_TRUE(settle([&] { return h->works()->size() == 2; }));
    advance(0.5);
    ASSERT_EQ(server.requestsTo("/API/dynamic/latest").size(), 1u);
    EXPECT_FALSE(server.lastRequestTo("/API/dynamic/latest")->param("lastId"));

    // The newest first: lanlan's Small row, then xiaoming's Large row.
    EXPECT_EQ((*h->works())[0]->RelateId, small);
    EXPECT_FALSE((*h->works())[0]->PreviewImgUrl);
    ASSERT_TRUE((*h->works())[1]->PreviewImgUrl);
    EXPECT_EQ(*(*h->works())[1]->PreviewImgUrl, pics[0] + "," + pics[1] + "," + pics[2]);
    EXPECT_EQ((*h->works())[1]->Likes.size(), 1u);
    EXPECT_EQ((*h->works())[1]->Comments.size(), 1u);
    ASSERT_TRUE(h->existingNoWorkImageView());
    EXPECT_TRUE(h->existingNoWorkImageView()->isHidden());

    // Page 0 by the header: the rows show.
    ASSERT_TRUE(host->tap(h->headerView->btns()[0]));
    advance(1);
    EXPECT_DOUBLE_EQ(h->scrollView->contentOffset().x, 0);
    EXPECT_EQ(h->headerView->index(), 0);
    EXPECT_TRUE(rowOf<RZHomePageSMCell>(small));
    auto row = rowOf<RZHomePageCMCell>(large);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->commentBtn->text(), std::optional<std::string>("查看全部1条评论"));
    EXPECT_FALSE(row->commentBtn->isHidden());
}

TEST_F(HomeFeedTest, ALikeReachesTheServiceAndPutsTheUserFirstAmongTheLikers)
{
    seedFeed();
    auto h = openHome();
    ASSERT_TRUE(h);
    h->setIndex(0);
    advance(1);
    auto row = rowOf<RZHomePageCMCell>(large);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->googCountLabel->text(), std::optional<std::string>("1"));
    EXPECT_FALSE(row->goodBtn->isSelected());

    server.failNext("/API/comment/add", orchid::Fault::delay(400));
    ASSERT_TRUE(host->tap(row->goodBtn));
    EXPECT_TRUE(item(large)->gooding) << "the answer is still on its way";
    ASSERT_TRUE(settle([&] { return !item(large)->gooding; }));
    advance(0.5);
    auto sent = server.lastRequestTo("/API/comment/add");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->json["relateId"], large);
    EXPECT_EQ(sent->json["type"], 1);
    auto liked = item(large);
    EXPECT_TRUE(liked->Total->IsLike);
    EXPECT_EQ(liked->Total->Like, 2);
    ASSERT_EQ(liked->Likes.size(), 2u);
    EXPECT_EQ(liked->Likes[0]->Type, -1);
    EXPECT_EQ(liked->Likes[0]->User->Nickname, std::optional<std::string>("folio"));
    row = rowOf<RZHomePageCMCell>(large);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->goodBtn->isSelected());
    EXPECT_FALSE(row->goodBtn->isUserInteractionEnabled()) << "a liked work is not liked again";
    EXPECT_EQ(row->googCountLabel->text(), std::optional<std::string>("2"));
    EXPECT_EQ(row->icons.size(), 2u);

    // The small row's like goes the same way.
    auto smallRow = rowOf<RZHomePageSMCell>(small);
    ASSERT_TRUE(smallRow);
    EXPECT_EQ(smallRow->goodBtn->titleForState(UIControlStateNormal), std::nullopt) << "no likes: no count";
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(smallRow->goodBtn->frame()), 375 - 10);
    ASSERT_TRUE(host->tap(smallRow->goodBtn));
    ASSERT_TRUE(settle([&] { return item(small)->Total->IsLike; }));
    advance(0.5);
    EXPECT_EQ(rowOf<RZHomePageSMCell>(small)->goodBtn->titleForState(UIControlStateNormal), std::optional<std::string>("1"));
}

TEST_F(HomeFeedTest, AFailedLikeGivesTheButtonBackWithAToast)
{
    seedFeed();
    auto h = openHome();
    ASSERT_TRUE(h);
    h->setIndex(0);
    advance(1);
    server.failNext("/API/comment/add", orchid::Fault::code(500));
    auto row = rowOf<RZHomePageCMCell>(large);
    ASSERT_TRUE(row);
    ASSERT_TRUE(host->tap(row->goodBtn));
    ASSERT_TRUE(settle([&] { return server.requestsTo("/API/comment/add").size() >= 1 && !item(large)->gooding; }));
    advance(0.1);
    EXPECT_FALSE(item(large)->Total->IsLike);
    row = rowOf<RZHomePageCMCell>(large);
    EXPECT_FALSE(row->goodBtn->isHidden()) << "the button is back";
    ASSERT_TRUE(row->existingSpinner());
    EXPECT_FALSE(row->existingSpinner()->isAnimating());
    EXPECT_TRUE(host->findByClass<HUDView>()) << "an error toast";
    advance(1);
    EXPECT_FALSE(host->findByClass<HUDView>()) << "gone after 0.7 s";
}

TEST_F(HomeFeedTest, TheCircleOpensTheLikersWhoseFollowButtonsStayInStepWithTheService)
{
    seedFeed();
    // Twelve more likers: the list pages ten after the cursor.
    std::vector<Person> fans;
    for (int i = 0; i < 12; ++i) {
        fans.push_back(person("fan" + std::to_string(i), "粉丝" + std::to_string(i)));
        like(fans.back(), large);
    }
    // The newest liker, the first row, is followed.
    follow(me, fans[11].id);
    auto h = openHome();
    ASSERT_TRUE(h);
    h->setIndex(0);
    advance(1);
    auto row = rowOf<RZHomePageCMCell>(large);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->icons.size(), 7u) << "seven avatars fit at W 375 as at 320";
    ASSERT_TRUE(host->tap(row->goodImageView));
    advance(1);
    auto likers = std::dynamic_pointer_cast<RZGoodViewController>(h->navigationController()->topViewController());
    ASSERT_TRUE(likers);
    EXPECT_EQ(likers->title(), std::optional<std::string>("赞过的用户"));
    EXPECT_EQ(likers->workID, large);
    EXPECT_EQ(likers->userID, meId);
    ASSERT_TRUE(settle([&] { return likers->goods()->size() == 10; }));
    EXPECT_FALSE(server.lastRequestTo("/API/comment/like")->param("lastid"));

    // Pulling down appends the rows after the last one ("lastid").
    likers->header()->beginRefreshing();
    ASSERT_TRUE(settle([&] { return likers->goods()->size() == 13; }));
    EXPECT_EQ(server.lastRequestTo("/API/comment/like")->param("lastid"), likers->goods()->at(9)->Id);
    advance(0.5);

    // fans[0] is followed ("已关注"); a tap unfollows it at the service and turns the row.
    std::shared_ptr<RZFansCell> cell;
    for (auto& c : likers->tableView->visibleCells())
        if (auto f = std::dynamic_pointer_cast<RZFansCell>(c))
            if (f->fans() && f->fans()->User->Id == fans[11].id)
                cell = f;
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->attentionBtn->titleForState(UIControlStateNormal), std::optional<std::string>("已关注"));
    // The answer is held back so the second tap comes while the first request runs.
    server.failNext("/API/follow/cancel", orchid::Fault::delay(600));
    ASSERT_TRUE(host->tap(cell->attentionBtn));
    EXPECT_TRUE(cell->isRequestRunning());
    host->tap(cell->attentionBtn);
    ASSERT_TRUE(settle([&] { return !cell->isRequestRunning(); }));
    advance(0.2);
    EXPECT_EQ(server.requestsTo("/API/follow/cancel").size(), 1u) << "one request per row at a time";
    EXPECT_EQ(server.state()["follows"].dump().find("[" + std::to_string(meId) + "," + std::to_string(fans[11].id) + "]"), std::string::npos);
    EXPECT_EQ(cell->fans()->Type, 0);
    EXPECT_EQ(cell->attentionBtn->titleForState(UIControlStateNormal), std::optional<std::string>("关注"));
}

TEST_F(HomeFeedTest, ARowOpensThePlayerOnTheFeedAndClosedWorksLeaveWithoutACrash)
{
    seedFeed();
    auto h = openHome();
    ASSERT_TRUE(h);
    h->setIndex(0);
    advance(1);
    ASSERT_EQ(h->works()->size(), 2u);
    ASSERT_TRUE(host->tap(rowOf<RZHomePageSMCell>(small)->titleLabel));
    advance(1);
    auto player = std::dynamic_pointer_cast<RZFollowingWorksController>(h->navigationController()->topViewController());
    ASSERT_TRUE(player) << "the player";
    EXPECT_EQ(player->index, 0);
    EXPECT_EQ(playerWorkIDs(*player), Json::array({ small, large }));
    EXPECT_TRUE(player->isNew);
    EXPECT_TRUE(player->hidesBottomBarWhenPushed);
    h->navigationController()->popViewControllerAnimated(false);
    advance(1);

    // Removed behind the table's back: the table still asks for two rows and gets sound answers.
    h->works()->erase(h->works()->begin());
    h->tableView->layoutIfNeeded();
    EXPECT_EQ(h->tableView->numberOfRowsInSection(0), 2);
    auto& source = static_cast<UITableViewDataSource&>(*h);
    auto& rows = static_cast<UITableViewDelegate&>(*h);
    EXPECT_TRUE(source.cellForRowAtIndexPath(*h->tableView, NSIndexPath::indexPathForRow(1, 0)));
    EXPECT_EQ(rows.heightForRowAtIndexPath(*h->tableView, NSIndexPath::indexPathForRow(1, 0)), 0);
    reappear(h);
    EXPECT_EQ(h->tableView->numberOfRowsInSection(0), 1) << "the next appearance shows the list as it is";

    // The Home tab's own removal reloads at once.
    h->removeWorksOf(large);
    EXPECT_TRUE(h->works()->empty());
    EXPECT_EQ(h->tableView->numberOfRowsInSection(0), 0);
}

TEST_F(HomeFeedTest, ThePlayerAndTheFeedShareOneList)
{
    seedFeed();
    auto h = openHome();
    ASSERT_TRUE(h);
    h->setIndex(0);
    advance(1);
    ASSERT_EQ(playerIDs(*h->works()), Json::array({ small, large }));

    // A like in the feed: the player opened afterwards shows that work liked.
    ASSERT_TRUE(host->tap(rowOf<RZHomePageSMCell>(small)->goodBtn));
    ASSERT_TRUE(settle([&] { return item(small)->Total->IsLike; }));
    advance(0.5);
    auto player = openPlayerOn(h, large);
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->works.isList(h->works())) << "the feed's list object itself";
    EXPECT_EQ(player->index, 1);
    pageSwitchesTo(*player, 0);
    advance(1);
    EXPECT_EQ(player->titleLabel->text(), std::optional<std::string>("一句话"));
    EXPECT_TRUE(player->goodBtn->isSelected());
    EXPECT_EQ(player->goodView->text(), std::optional<std::string>("1"));

    // A like in the player: the feed's list holds it, and the row filled from it shows it.
    pageSwitchesTo(*player, 1);
    advance(1);
    ASSERT_TRUE(host->tap(player->goodBtn));
    ASSERT_TRUE(settle([&] { return item(large)->Total->IsLike; }));
    advance(0.5);
    EXPECT_EQ(server.lastRequestTo("/API/comment/add")->json["relateId"], large);
    EXPECT_EQ(item(large)->Total->Like, 2);
    ASSERT_FALSE(item(large)->Likes.empty());
    EXPECT_EQ(item(large)->Likes[0]->User->Id, meId);
    h->navigationController()->popViewControllerAnimated(false);
    advance(1);
    h->tableView->reloadData();
    h->tableView->layoutIfNeeded();
    auto row = rowOf<RZHomePageCMCell>(large);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->goodBtn->isSelected());
    EXPECT_EQ(row->googCountLabel->text(), std::optional<std::string>("2"));

    // Items removed from the feed while a screen stands over the player, as a closed work's are
    // (without a reload): the player keeps the work it shows at its new place and hands the page
    // the list as it is now.
    player = openPlayerOn(h, large);
    ASSERT_TRUE(player);
    const std::string largePage = player->folioWebView->request()->absoluteString();
    ASSERT_TRUE(host->tap(player->iconView));
    advance(1);
    ASSERT_EQ(frontName(), "RZProfileController");
    h->works()->erase(h->works()->begin());
    h->navigationController()->popViewControllerAnimated(false);
    advance(1);
    EXPECT_EQ(player->index, 0);
    EXPECT_EQ(player->titleLabel->text(), std::optional<std::string>("春天的西湖"));
    EXPECT_EQ(player->folioWebView->request()->absoluteString(), largePage) << "the page is not loaded again";
    auto scripts = engineOf(*player)->evaluatedScripts;
    ASSERT_FALSE(scripts.empty());
    EXPECT_EQ(scripts.back(), "window.folio.workList = [" + std::to_string(large) + "]");
    // The page's positions are the list's now: position 1 is past its end and changes nothing.
    pageSwitchesTo(*player, 1);
    advance(1);
    EXPECT_EQ(player->index, 0);

    // The work shown removed too: nothing is left to play, only the way back.
    ASSERT_TRUE(host->tap(player->iconView));
    advance(1);
    h->removeWorksOf(large);
    h->navigationController()->popViewControllerAnimated(false);
    advance(1);
    EXPECT_TRUE(player->works.empty());
    EXPECT_FALSE(player->currentItem());
    EXPECT_TRUE(player->moreBtn->isHidden());
    EXPECT_TRUE(player->commentBtn->isHidden());
    EXPECT_TRUE(player->bottomBackView->isHidden());
    EXPECT_NE(player->folioWebView->request() ? player->folioWebView->request()->absoluteString() : std::string(), largePage);
    ASSERT_TRUE(player->backBtn);
    EXPECT_FALSE(player->backBtn->isHidden());
    ASSERT_TRUE(host->tap(player->backBtn));
    advance(1);
    EXPECT_EQ(h->navigationController()->topViewController(), h);
}

TEST_F(HomeFeedTest, ARemovedWorkGivesWayToTheOneAtItsPlace)
{
    seedFeed();
    auto h = openHome();
    ASSERT_TRUE(h);
    h->setIndex(0);
    advance(1);
    auto player = openPlayerOn(h, small);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->index, 0);
    ASSERT_TRUE(host->tap(player->iconView));
    advance(1);
    h->works()->erase(h->works()->begin());
    h->navigationController()->popViewControllerAnimated(false);
    advance(1);
    ASSERT_TRUE(settle([&] { auto e = engineOf(*player); return e && !e->evaluatedScripts.empty() && e->evaluatedScripts[1].find(std::to_string(large)) != std::string::npos; }));
    EXPECT_EQ(player->index, 0);
    EXPECT_EQ(player->titleLabel->text(), std::optional<std::string>("春天的西湖"));
    EXPECT_EQ(player->folioWebView->request()->absoluteString(), item(large)->url(RZServiceConfig::mainBase())) << "the next work's page";
    EXPECT_FALSE(player->moreBtn->isHidden());
}

TEST_F(HomeFeedTest, SignOutEmptiesTheFeedAndLocksThePager)
{
    seedFeed();
    auto h = openHome();
    ASSERT_TRUE(h);
    ASSERT_EQ(h->works()->size(), 2u);
    tabBar()->returnHomeSignedOut();
    RZUserInfoModel::removeSignIn();
    advance(1);
    EXPECT_TRUE(h->works()->empty());
    EXPECT_EQ(h->tableView->numberOfRowsInSection(0), 0);
    reappear(h);
    EXPECT_FALSE(h->scrollView->isScrollEnabled());
    EXPECT_DOUBLE_EQ(h->scrollView->contentOffset().x, 375);
    EXPECT_EQ(h->headerView->index(), 1);
}

TEST_F(HomeFeedTest, FailedAndOddAnswersKeepTheRowsAndEndTheControls)
{
    seedFeed();
    auto h = openHome();
    ASSERT_TRUE(h);
    ASSERT_EQ(h->works()->size(), 2u);
    struct Case {
        const char* name;
        orchid::Fault fault;
    } cases[] = {
        { "code 500", orchid::Fault::code(500) },
        { "not JSON", orchid::Fault::body("<html>busy</html>") },
        { "truncated", orchid::Fault::body("{\"code\":200,\"data\":[{\"Id\":") },
        { "HTTP 500", orchid::Fault::status(500) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.failNext("/API/dynamic/latest", c.fault);
        h->feedHeader()->beginRefreshing();
        ASSERT_TRUE(settle([&] { return !h->feedHeader()->isRefreshing(); }));
        EXPECT_EQ(h->works()->size(), 2u);
        EXPECT_TRUE(h->existingNoWorkImageView()->isHidden());
        advance(1);
    }
    // A "data" that is not a list: a refresh empties the feed and shows the empty picture.
    server.failNext("/API/dynamic/latest", orchid::Fault::body("{\"code\":200,\"data\":null}"));
    h->feedHeader()->beginRefreshing();
    ASSERT_TRUE(settle([&] { return !h->feedHeader()->isRefreshing(); }));
    EXPECT_TRUE(h->works()->empty());
    EXPECT_FALSE(h->existingNoWorkImageView()->isHidden());
    EXPECT_DOUBLE_EQ(h->existingNoWorkImageView()->center().y, 0.4 * h->tableView->bounds().size.height);
}

TEST_F(HomeFeedTest, ANextPageThatLandsAfterARefreshIsDropped)
{
    seedFeed();
    for (int i = 0; i < 9; ++i)
        publish(xiaoming, "作品" + std::to_string(i), {});
    auto h = openHome();
    ASSERT_TRUE(h);
    ASSERT_EQ(h->works()->size(), 10u) << "the service answers ten a page";
    const auto lastShown = (*h->works())[9]->Id;
    // The next page (the two oldest) is held back while a newer work comes and a refresh lands.
    server.failNext("/API/dynamic/latest", orchid::Fault::delay(1000));
    h->getMoreFollowingFolios();
    runUntil([] { return false; }, 0.2);
    const int64_t newest = publish(lanlan, "最新", {});
    h->getNewFollowingFolios();
    ASSERT_TRUE(settle([&] { return !h->works()->empty() && (*h->works())[0]->RelateId == newest; }));
    runUntil([] { return false; }, 1.5);
    EXPECT_EQ(server.requestsTo("/API/dynamic/latest").size(), 3u);
    EXPECT_EQ(h->works()->size(), 10u) << "the old list's next page is not appended to the new one";
    EXPECT_FALSE(h->feedFooter()->isRefreshing());
    size_t nextPages = 0;
    for (const auto& r : server.requestsTo("/API/dynamic/latest"))
        nextPages += r.param("lastId") == lastShown;
    EXPECT_EQ(nextPages, 1u) << "the next page asked after the last item";
}

TEST(HomePagerPages, PageOfAnOffsetIsTheNearestMiddleWithinBothPages)
{
    struct Case {
        double x;
        long page;
    } cases[] = { { 0, 0 }, { 187, 0 }, { 187.5, 1 }, { 375, 1 }, { -300, 0 }, { 375 + 300, 1 }, { 1200, 1 } };
    for (const auto& c : cases)
        EXPECT_EQ(RZHomePageController::pageForOffset(c.x, 375), c.page) << c.x;
}
