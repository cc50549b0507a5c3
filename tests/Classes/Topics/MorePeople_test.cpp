// "达人推荐" against the stand-in: the first batch asked for without a cursor, a pull that sends the
// last person's cursor and replaces the batch, answers that are not a list or are empty, the follow
// button (one request per row, the code from the tap, sign-in when signed out, a failure), and the
// taps on a work and on a person.
#include "TopicsFixture.h"

#include <Login/RZLoginController.h>

#include <HotWork/Controller/RZMorePopleController.h>
#include <HotWork/View/RZHotworkFamousCell.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <Profile/Controller/RZProfileController.h>

namespace topics_test {
namespace {

// Drives the list of people through a launched app with seven people on the server, two more than
// a batch holds, so the second batch has to wrap round. All the works made here belong to
// people[0], which leaves other rows without thumbnails to compare with. open() pushes a new page,
// and its first load follows at once, so a special first answer must be armed before the call.
// After answered() has seen a request, shown() reads the batch from the page's items and idle()
// checks that both refresh controls have stopped.
class MorePeopleTest : public TopicsFixture {
protected:
    void SetUp() override
    {
        TopicsFixture::SetUp();
        launchToTabBar();
        for (int i = 0; i < 7; ++i)
            people.push_back(person("star" + std::to_string(i), "达人" + std::to_string(i)));
        // Each step adds 0x10 to red and to blue, so the pictures differ without a carry between
        // channels: the sixth is 0x30A050 + 0x500050 = 0x80A0A0.
        for (int w = 0; w < 6; ++w)
            works.push_back(publishedWork(people[0], "达人0的作品" + std::to_string(w), 0xFF000000u | uint32_t(0x30A050 + w * 0x100010)));
    }
    void open()
    {
        page = RZMorePopleController::create();
        push(page);
    }
    // Gives the nicknames in list order. A page with no items yet reads the same as an empty
    // batch, and an entry without a user or nickname still takes its place as an empty string, so
    // positions stay comparable.
    std::vector<std::string> shown() const
    {
        std::vector<std::string> out;
        // value_or() returns a vector by value, and the range-for keeps that temporary alive until
        // the loop ends.
        for (const auto& f : page->items.value_or(std::vector<std::shared_ptr<RZHotworkFamous>> {}))
            out.push_back(f->User ? f->User->Nickname.value_or("") : "");
        return out;
    }
    // The cast gives null when there is no cell at that index or it is of another class, so a test
    // that goes on to use the row depends on it being in view.
    std::shared_ptr<RZHotworkFamousCell> row(long i)
    {
        return std::dynamic_pointer_cast<RZHotworkFamousCell>(page->collectionView->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(i, 0)));
    }
    bool idle() const { return !page->refreshHeader()->isRefreshing() && !page->refreshFooter()->isRefreshing(); }

    std::vector<int64_t> people, works;
    std::shared_ptr<RZMorePopleController> page;
};

TEST_F(MorePeopleTest, TheFirstBatchThenAPullSendsTheLastCursorAndReplacesTheBatch)
{
    open();
    EXPECT_EQ(page->title(), "达人推荐");
    ASSERT_TRUE(answered("/dataflow/recommendFollows", 1));
    auto first = server.lastRequestTo("/dataflow/recommendFollows");
    EXPECT_EQ(first->method, "POST");
    // Before the first answer there is no last person to take a cursor from, so the parameter is
    // absent rather than empty.
    EXPECT_FALSE(first->param("lastId"));
    EXPECT_EQ(shown(), (std::vector<std::string> { "达人0", "达人1", "达人2", "达人3", "达人4" }));
    EXPECT_TRUE(idle());
    // The first person's row: avatar, name, introduction, four of the six works.
    auto r = row(0);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->nameLabel->text(), "达人0");
    EXPECT_EQ(r->descriptionLabel->text(), "喜欢拍照的达人0");
    // The row keeps all six works although it has only four image views; the player opened from a
    // thumbnail needs the full list.
    EXPECT_EQ(r->works().size(), 6u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FALSE(r->imageViews()[i]->isHidden());
    // The second person has no works, so even the first thumbnail stays hidden.
    EXPECT_TRUE(row(1)->imageViews()[0]->isHidden());
    EXPECT_EQ(r->followBtn->titleForState(UIControlStateNormal), "关注");
    auto screen = host->renderScreen();
    const CGPoint avatar = host->screenPointOf(r->iconImageView);
    EXPECT_TRUE(near(pixelAt(screen, avatar.x, avatar.y), 0x30, 0x60, 0xC0));

    // A finger pulls the list down: the batch after the fifth replaces it, wrapping to the first.
    const std::string cursor = *page->items->back()->RID;
    // The cursor was copied out beforehand because the answer replaces the items it came from;
    // read afterwards, it would be the new batch's cursor.
    drag(page->collectionView, -200);
    ASSERT_TRUE(answered("/dataflow/recommendFollows", 2));
    EXPECT_EQ(server.lastRequestTo("/dataflow/recommendFollows")->param("lastId"), cursor);
    // With seven people in batches of five, the people after 达人4 are 5 and 6, then the order
    // starts again with 0, 1 and 2. The next batch therefore begins with 达人3.
    EXPECT_EQ(shown(), (std::vector<std::string> { "达人5", "达人6", "达人0", "达人1", "达人2" }));
    EXPECT_TRUE(idle());
    // Pushing past the end sends the new last cursor the same way.
    const std::string next = *page->items->back()->RID;
    page->refreshFooter()->beginRefreshing();
    ASSERT_TRUE(answered("/dataflow/recommendFollows", 3));
    EXPECT_EQ(server.lastRequestTo("/dataflow/recommendFollows")->param("lastId"), next);
    // The footer replaces the batch as the header does: had it appended, the front would still be
    // 达人5.
    EXPECT_EQ(shown().front(), "达人3");

    // Back from a pushed screen with a batch shown: no request.
    push(UIViewController::create());
    // Popping without animation makes the list appear again, which is the moment a reload would be
    // sent if the page did not check that it already has people.
    homeNav()->popViewControllerAnimated(false);
    advance(1);
    EXPECT_EQ(server.requestsTo("/dataflow/recommendFollows").size(), 3u);
}

TEST_F(MorePeopleTest, AnswersThatAreNotAListKeepTheBatchAndAnEmptyOneStartsOver)
{
    open();
    ASSERT_TRUE(answered("/dataflow/recommendFollows", 1));
    const auto before = shown();
    struct Case {
        const char* name;
        orchid::Fault fault;
    } cases[] = {
        { "data null", orchid::Fault::body(R"({"code":200,"data":null})") },
        { "data an object", orchid::Fault::body(R"({"code":200,"data":{"RID":"x"}})") },
        { "not JSON", orchid::Fault::malformed() },
        { "truncated", orchid::Fault::truncated() },
        { "a refusal", orchid::Fault::code(500) },
    };
    // A running total, because answered() takes the number of requests to the path since the test
    // began. The first load is 1, the five bad answers are 2 to 6, the empty batch is 7 and the
    // load after it is 8.
    size_t calls = 1;
    for (const auto& c : cases) {
        // The fault applies to the next request on this path, so it is armed again for each case
        // and before the refresh starts.
        server.failNext("/dataflow/recommendFollows", c.fault);
        page->refreshHeader()->beginRefreshing();
        ASSERT_TRUE(answered("/dataflow/recommendFollows", ++calls)) << c.name;
        EXPECT_EQ(shown(), before) << c.name;
        // Each bad answer must also end the refresh. A control left running would keep the page
        // busy when the next case begins.
        EXPECT_TRUE(idle()) << c.name;
    }
    EXPECT_TRUE(server.requestsTo("/API/follow/add").empty());
    // An empty batch empties the list; the next load sends no cursor and gets the first batch.
    server.failNext("/dataflow/recommendFollows", orchid::Fault::body(R"({"code":200,"data":[]})"));
    page->refreshHeader()->beginRefreshing();
    ASSERT_TRUE(answered("/dataflow/recommendFollows", ++calls));
    EXPECT_TRUE(shown().empty());
    page->refreshFooter()->beginRefreshing();
    ASSERT_TRUE(answered("/dataflow/recommendFollows", ++calls));
    // With the list emptied there is no last person, so the old cursor must not be remembered from
    // the batch before.
    EXPECT_FALSE(server.lastRequestTo("/dataflow/recommendFollows")->param("lastId"));
    EXPECT_EQ(shown().front(), "达人0");
}

TEST_F(MorePeopleTest, APersonWithoutACursorGivesNoCursor)
{
    // Only the last person's cursor counts. The first has "r1" and the last has none, so the next
    // request goes without lastId instead of falling back to "r1". The answer is armed before
    // open() because the page loads as soon as it is shown.
    server.failNext("/dataflow/recommendFollows",
        orchid::Fault::body(R"({"code":200,"data":[{"User":{"Id":1,"Nickname":"甲"},"RID":"r1"},{"User":{"Id":2,"Nickname":"乙"}}]})"));
    open();
    ASSERT_TRUE(answered("/dataflow/recommendFollows", 1));
    EXPECT_EQ(shown(), (std::vector<std::string> { "甲", "乙" }));
    page->refreshFooter()->beginRefreshing();
    ASSERT_TRUE(answered("/dataflow/recommendFollows", 2));
    EXPECT_FALSE(server.lastRequestTo("/dataflow/recommendFollows")->param("lastId"));
}

TEST_F(MorePeopleTest, SignedOutAFollowTapAndAPersonTapPresentSignInAndSendNothing)
{
    open();
    ASSERT_TRUE(answered("/dataflow/recommendFollows", 1));
    ASSERT_TRUE(host->tap(row(1)->followBtn));
    advance(1);
    EXPECT_EQ(frontName(), "RZLoginController");
    EXPECT_TRUE(server.requestsTo("/API/follow/add").empty());
    // Its way out brings the list back.
    auto login = std::dynamic_pointer_cast<RZLoginController>(front());
    ASSERT_TRUE(login && login->cancelBtn) << "the sign-in screen with its close button";
    // Leaving sign-in has to uncover the list, otherwise the tap on the avatar below could not
    // reach its row.
    login->cancel();
    advance(1);
    ASSERT_TRUE(host->tap(row(1)->iconImageView));
    advance(1);
    EXPECT_EQ(frontName(), "RZLoginController");
}

TEST_F(MorePeopleTest, SignedInOneRequestPerRowAndTheCodeFromTheTap)
{
    // Signing in comes before the page opens, so the batch is loaded and the rows are tapped as
    // this user.
    const int64_t me = signIn();
    open();
    ASSERT_TRUE(answered("/dataflow/recommendFollows", 1));
    auto r = row(2);
    ASSERT_TRUE(r);
    // The id is taken before any tap, so that the request and the server's record are compared
    // with the person the row showed at the start.
    const int64_t followed = r->famous()->User->Id;
    // A double tap: one follow request, and the button says "已关注" when it is in.
    server.failNext("/API/follow/add", orchid::Fault::delay(400));
    // The answer is delayed, so the first request is still out when the second tap arrives.
    // isFollowing() is true just for that stretch and is what holds the second tap back.
    ASSERT_TRUE(host->tap(r->followBtn));
    advance(0.05);
    EXPECT_TRUE(r->isFollowing());
    // The tap's own result is left unchecked; what matters is that the request count below stays
    // at 1.
    host->tap(r->followBtn);
    ASSERT_TRUE(answered("/API/follow/add", 1));
    EXPECT_EQ(server.requestsTo("/API/follow/add").size(), 1u);
    EXPECT_EQ(server.lastRequestTo("/API/follow/add")->param("userid"), std::to_string(followed));
    EXPECT_FALSE(r->isFollowing());
    EXPECT_EQ(r->isFollow(), 1);
    // The new code has to reach the person as well as the cell, since the next tap and a later
    // showing of the row depend on the two agreeing.
    EXPECT_EQ(r->famous()->User->Type, 1);
    EXPECT_EQ(r->followBtn->titleForState(UIControlStateNormal), "已关注");
    const Json follows = server.state()["follows"];
    // The server records a follow as a pair with the follower first, so the order inside the array
    // matters.
    EXPECT_NE(std::find(follows.begin(), follows.end(), Json::array({ me, followed })), follows.end());

    // Again: the unfollow; a failure keeps the look and the code.
    server.failNext("/API/follow/cancel", orchid::Fault::code(500));
    // The code is now 1, so this tap goes to the cancel path. The refusal leaves it at 1, which is
    // why the next tap is a second cancel and not a new follow.
    ASSERT_TRUE(host->tap(r->followBtn));
    ASSERT_TRUE(answered("/API/follow/cancel", 1));
    EXPECT_EQ(r->followBtn->titleForState(UIControlStateNormal), "已关注");
    EXPECT_EQ(r->famous()->User->Type, 1);
    ASSERT_TRUE(host->tap(r->followBtn));
    ASSERT_TRUE(answered("/API/follow/cancel", 2));
    EXPECT_EQ(r->followBtn->titleForState(UIControlStateNormal), "关注");
    EXPECT_EQ(r->famous()->User->Type, 0);

    // Signed in, the person opens the profile.
    ASSERT_TRUE(host->tap(r->iconImageView));
    advance(1);
    EXPECT_EQ(frontName(), "RZProfileController");
    auto profile = std::dynamic_pointer_cast<RZProfileController>(front());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->type, 1);
}

TEST_F(MorePeopleTest, AFollowCodeLooksAsItSays)
{
    // One cell takes all the codes in turn, so each has to undo the look of the one before: 3
    // comes after -1 and must bring the hidden button back. Codes 0 and 2 offer a follow, 1 shows
    // it as done, and 3 and 5 show it as mutual.
    auto cell = RZHotworkFamousCell::create(CGRectMake(0, 0, 375, 146.5));
    struct Case {
        int64_t code;
        bool hidden;
        const char* title;
    } cases[] = { { 0, false, "关注" }, { 1, false, "已关注" }, { -1, true, "已关注" }, { 3, false, "互相关注" }, { 5, false, "互相关注" }, { 2, false, "关注" } };
    for (const auto& c : cases) {
        cell->setIsFollow(c.code);
        EXPECT_EQ(cell->followBtn->isHidden(), c.hidden) << c.code;
        EXPECT_EQ(cell->followBtn->titleForState(UIControlStateNormal), c.title) << c.code;
    }
}

TEST_F(MorePeopleTest, AThumbnailOpensThePlayerOnAllThePersonsWorks)
{
    open();
    ASSERT_TRUE(answered("/dataflow/recommendFollows", 1));
    auto r = row(0);
    ASSERT_TRUE(host->tap(r->imageViews()[2]));
    advance(1);
    auto player = std::dynamic_pointer_cast<RZFollowingWorksController>(front());
    ASSERT_TRUE(player) << "the player";
    // The index is that of the tapped thumbnail, counted from 0.
    EXPECT_EQ(player->index, 2);
    EXPECT_TRUE(player->needLoadTotal);
    EXPECT_TRUE(player->couldBack);
    const Json ids = AppFixture::playerWorkIDs(*player);
    EXPECT_EQ(ids.size(), 6u);
    // The work published last comes first in the player, so the list runs opposite to the works
    // vector.
    EXPECT_EQ(ids[0], works.back());
}

} // namespace
} // namespace topics_test
