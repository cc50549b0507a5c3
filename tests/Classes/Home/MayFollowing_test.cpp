// The recommended follows at the end of a sign-in, alone on the sign-in stack: the process-wide
// flag sent as "lastId" (0 until the first answer, 1 after it, in a later screen too), everyone
// listed followed in one call, "完成" running the opener's block once and closing the stack, and an
// answer that holds no list.
#include "HomeFixture.h"

#include <Relationship/Controller/RZMayFollowing.h>
#include <UIKit/UIButton.h>
#include <UIKit/UINavigationController.h>

namespace {

class MayFollowingTest : public HomeFixture {
protected:
    void SetUp() override
    {
        HomeFixture::SetUp();
        RZMayFollowing::resetPageForTesting();
        signIn("folio", "folio123");
        launchToTabBar();
        advance(1);
    }
    // The profile completion's stack, presented over the tab bar, with the screen pushed on it.
    std::shared_ptr<RZMayFollowing> openOnSignInStack(std::function<void()> block)
    {
        auto completion = RZPlaceholderController::create("RZSettingUserInfoController", "完善资料");
        stack = RZNavigationController::initWithRootViewController(completion);
        tabBar()->presentViewController(stack, false);
        advance(1);
        auto screen = RZMayFollowing::create();
        screen->setSucessBlock(std::move(block));
        stack->pushViewController(screen, false);
        advance(0.5);
        return screen;
    }
    static std::string answerOf(const std::vector<std::pair<int64_t, std::string>>& people)
    {
        Json list = Json::array();
        for (auto& [id, name] : people)
            list.push_back({ { "RID", std::to_string(id) }, { "User", { { "Id", id }, { "Nickname", name }, { "Type", 0 } } }, { "Works", Json::array() } });
        return JSON::write(Json { { "code", 200 }, { "data", list } });
    }
    std::shared_ptr<RZNavigationController> stack;
};

} // namespace

TEST_F(MayFollowingTest, FollowsEveryoneListedAndTheFlagTurnsForLaterScreens)
{
    server.failNext("/dataflow/recommendFollows", orchid::Fault::body(answerOf({ { 12, "十二" }, { 7, "七" }, { 30, "三十" } })));
    server.failNext("/API/follow/add", orchid::Fault::body("{\"code\":200}"));
    int done = 0;
    auto screen = openOnSignInStack([&] { ++done; });
    EXPECT_EQ(screen->title(), std::optional<std::string>("关注感兴趣的人"));
    ASSERT_TRUE(settle([&] { return server.requestsTo("/API/follow/add").size() == 1; }));
    ASSERT_TRUE(settle([&] { return !screen->persons().empty() && screen->persons()[0]->User->Type == 1; }));
    advance(0.5);
    EXPECT_EQ(server.lastRequestTo("/dataflow/recommendFollows")->param("lastId"), "0");
    EXPECT_EQ(server.lastRequestTo("/API/follow/add")->json["userId"], "12,7,30");
    EXPECT_TRUE(RZMayFollowing::page());
    for (auto& c : screen->collectionView->visibleCells()) {
        if (auto cell = std::dynamic_pointer_cast<RZHotworkFamousCell>(c)) {
            EXPECT_EQ(cell->followBtn->titleForState(UIControlStateNormal), std::optional<std::string>("已关注"));
        }
    }
    EXPECT_EQ(screen->collectionView->visibleCells().size(), 3u);

    // "完成": the block once, the sign-in stack gone.
    ASSERT_TRUE(host->tap(screen->doneButton()));
    advance(1);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(tabBar()->presentedViewController());

    // A later screen asks with "lastId" 1.
    auto later = openOnSignInStack({});
    ASSERT_TRUE(settle([&] { return server.requestsTo("/dataflow/recommendFollows").size() == 2 && !later->header()->isRefreshing(); }));
    EXPECT_EQ(server.lastRequestTo("/dataflow/recommendFollows")->param("lastId"), "1");
    ASSERT_TRUE(host->tap(later->doneButton()));
    advance(1);
    EXPECT_FALSE(tabBar()->presentedViewController()) << "without a block it still closes";
}

TEST_F(MayFollowingTest, AnAnswerWithoutAListEndsThePullAndFollowsNobody)
{
    server.failNext("/dataflow/recommendFollows", orchid::Fault::body(answerOf({ { 12, "十二" } })));
    server.failNext("/API/follow/add", orchid::Fault::body("{\"code\":200}"));
    auto screen = openOnSignInStack({});
    ASSERT_TRUE(settle([&] { return screen->persons().size() == 1 && server.requestsTo("/API/follow/add").size() == 1; }));
    advance(0.5);
    for (const char* odd : { "{\"code\":200,\"data\":null}", "{\"code\":200,\"data\":{\"x\":1}}", "{\"code\":200,\"data\":\"12\"}" }) {
        SCOPED_TRACE(odd);
        server.failNext("/dataflow/recommendFollows", orchid::Fault::body(odd));
        screen->header()->beginRefreshing();
        ASSERT_TRUE(settle([&] { return !screen->header()->isRefreshing(); }));
        advance(0.3);
        EXPECT_EQ(screen->persons().size(), 1u) << "the batch shown stays";
        EXPECT_EQ(server.requestsTo("/API/follow/add").size(), 1u) << "no follow request";
    }
    // An empty list: "userId" empty, still sent; an empty list shown under the prompt.
    server.failNext("/dataflow/recommendFollows", orchid::Fault::body("{\"code\":200,\"data\":[]}"));
    server.failNext("/API/follow/add", orchid::Fault::body("{\"code\":200}"));
    screen->header()->beginRefreshing();
    ASSERT_TRUE(settle([&] { return server.requestsTo("/API/follow/add").size() == 2; }));
    EXPECT_EQ(server.lastRequestTo("/API/follow/add")->json["userId"], "");
    EXPECT_TRUE(screen->persons().empty());
}

