// "话题" against the stand-in: the active topics as cards of 300u × 122u, a card that opens its topic's
// page, no topics and failed loads.
#include "TopicsFixture.h"

#include <HotWork/Controller/RZMoreTopicController.h>
#include <HotWork/Controller/RZTopicController.h>
#include <UIKit/UILabel.h>

namespace topics_test {
namespace {

// Drives the grid through a launched app: SetUp brings up the tab bar, push() puts the grid on the
// home navigation stack, and each test checks answered() for the nth request before it reads the
// cards. seed() stays out of SetUp so that a test decides whether the server has topics before the
// first load. The ids vector keeps the server's ids in seeding order, which is how a tapped card
// is matched to its topic.
class AllTopicsTest : public TopicsFixture {
protected:
    void SetUp() override
    {
        TopicsFixture::SetUp();
        launchToTabBar();
    }
    void seed()
    {
        const uint32_t colours[] = { 0xFFE07020, 0xFF2070E0, 0xFF20A040 };
        const char* titles[] = { "春天", "海边", "美食" };
        for (int i = 0; i < 3; ++i)
            ids.push_back(server.addTopic({ { "Title", titles[i] }, { "ThumbnailUrl", server.storePicture("topic" + std::to_string(i) + ".png", flatPNG(300, 122, colours[i])) },
                { "Description", std::string(titles[i]) + "的作品" } }));
    }
    std::vector<int64_t> ids;
    std::shared_ptr<RZMoreTopicController> grid;
};

TEST_F(AllTopicsTest, CardsShowEveryTopicAndOneOpensItsPage)
{
    seed();
    grid = RZMoreTopicController::create();
    push(grid);
    EXPECT_EQ(grid->title(), "话题");
    ASSERT_TRUE(answered("/dataflow/ActiveTopics", 1));
    EXPECT_EQ(server.lastRequestTo("/dataflow/ActiveTopics")->method, "GET");
    ASSERT_EQ(grid->topics.size(), 3u);
    auto card = grid->collectionView->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(1, 0));
    ASSERT_TRUE(card);
    // Sizes scale with the screen width over 320. At 375 the factor is 1.171875, so 300 × 122
    // becomes 351.5625 × 142.96875, and the left margin of 10 becomes 11.71875.
    EXPECT_DOUBLE_EQ(card->frame().size.width, 351.5625);
    EXPECT_DOUBLE_EQ(card->frame().size.height, 142.96875);
    EXPECT_DOUBLE_EQ(card->frame().origin.x, 11.71875);
    // Item 1 sits in the second row: the top margin, one card and a gap of 5 × 1.171875 put it at
    // 160.546875.
    EXPECT_NEAR(card->frame().origin.y, 11.71875 + 142.96875 + 5.859375, 1e-9);
    bool titled = false;
    for (const auto& v : host->allViews())
        if (auto l = std::dynamic_pointer_cast<UILabel>(v); l && l->text() == "#海边#")
            titled = true;
    EXPECT_TRUE(titled);
    // The cover under a 0.3 shade: the blue darkened by 30 %.
    auto screen = host->renderScreen();
    const CGPoint c = host->screenPointOf(card);
    EXPECT_TRUE(near(pixelAt(screen, c.x - 150, c.y - 50), 0x20 * 7 / 10, 0x70 * 7 / 10, 0xE0 * 7 / 10)) << std::hex << pixelAt(screen, c.x - 150, c.y - 50);

    ASSERT_TRUE(host->tap(card));
    advance(1);
    auto page = std::dynamic_pointer_cast<RZTopicController>(homeNav()->topViewController());
    ASSERT_TRUE(page && page->prame);
    // The grid keeps the server's order, so item 1 is the second id seeded.
    EXPECT_EQ(page->prame->TopicId, ids[1]);
    EXPECT_EQ(page->hotWorkTopic->Title(), "#海边#");
    EXPECT_TRUE(page->hidesBottomBarWhenPushed);
    ASSERT_TRUE(answered("/dataflow/topicWorks", 1));
    EXPECT_EQ(server.lastRequestTo("/dataflow/topicWorks")->param("id"), std::to_string(ids[1]));
    // Back on the grid the cards stay and nothing is asked again.
    ASSERT_TRUE(host->tap(page->backButton()));
    advance(1);
    EXPECT_EQ(homeNav()->topViewController(), grid);
    EXPECT_FALSE(homeNav()->isNavigationBarHidden());
    // The count covers the whole test, so 1 means that reappearing did not load again.
    EXPECT_EQ(server.requestsTo("/dataflow/ActiveTopics").size(), 1u);
}

TEST_F(AllTopicsTest, NoTopicsShowNothingAndAPullAsksAgain)
{
    grid = RZMoreTopicController::create();
    push(grid);
    ASSERT_TRUE(answered("/dataflow/ActiveTopics", 1));
    EXPECT_TRUE(grid->topics.empty());
    // The topics are added only after the empty answer, so three cards can come from nothing but
    // the second request.
    seed();
    drag(grid->collectionView, -200);
    ASSERT_TRUE(answered("/dataflow/ActiveTopics", 2));
    EXPECT_EQ(grid->topics.size(), 3u);
    // A failed load keeps the cards.
    server.failNext("/dataflow/ActiveTopics", orchid::Fault::status(500));
    grid->refreshHeader()->beginRefreshing();
    ASSERT_TRUE(answered("/dataflow/ActiveTopics", 3));
    EXPECT_EQ(grid->topics.size(), 3u);
    // The header has to stop after a failure too, or it would go on spinning over the kept cards.
    EXPECT_FALSE(grid->refreshHeader()->isRefreshing());
}

} // namespace
} // namespace topics_test
