// The topic page against the stand-in: the first page asked for with the topic's ID and put before
// what the list held, the counters batch for it, the next page after the last work, the header's
// parallax and pull on the rendered screen, the bar above an offset of 128, a tile that opens the
// player on the list, and a next page that lands after the list was loaded again.
#include "TopicsFixture.h"

#include <HotWork/Controller/RZTopicController.h>
#include <HotWork/View/RZTopicHeader.h>
#include <HotWork/View/RZHotWorkCell.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationBar.h>
#include <UIKit/UINavigationItem.h>

namespace topics_test {
namespace {

constexpr uint32_t kTopicColour = 0xFFE07020;

class TopicPageTest : public TopicsFixture {
protected:
    void SetUp() override
    {
        TopicsFixture::SetUp();
        launchToTabBar();
        owner = person("owner", "阿拍");
        topicPicture = server.storePicture("topic spring.png", flatPNG(300, 120, kTopicColour));
        topicId = server.addTopic({ { "Title", "春天" }, { "ThumbnailUrl", topicPicture }, { "Description", "踏青的日子" } });
    }
    std::shared_ptr<RZHotworkTopic> topic(std::optional<std::string> thumbnail = std::nullopt)
    {
        return NSObjectDictAndModel::modelWithKeyValues<RZHotworkTopic>(
            Json { { "Id", topicId }, { "Title", "春天" }, { "ThumbnailUrl", thumbnail.value_or(topicPicture) }, { "Description", "踏青的日子" } });
    }
    // Works filed under the topic, oldest first.
    std::vector<int64_t> fileWorks(int n)
    {
        std::vector<int64_t> ids;
        for (int i = 0; i < n; ++i) {
            ids.push_back(publishedWork(owner, "春景" + std::to_string(i)));
            EXPECT_TRUE(server.setWorkTopic(ids.back(), topicId));
        }
        return ids;
    }
    std::shared_ptr<RZTopicController> open(std::optional<std::string> thumbnail = std::nullopt)
    {
        auto page = RZTopicController::create();
        page->setPrame(RZTopicPrame::forTopic(topic(thumbnail)));
        push(page);
        return page;
    }
    static std::vector<int64_t> ids(const RZWorkListArray& works)
    {
        std::vector<int64_t> out;
        for (const auto& w : works)
            out.push_back(w->ID);
        return out;
    }

    int64_t owner = 0, topicId = 0;
    std::string topicPicture;
};

TEST_F(TopicPageTest, FirstPageCountersAndTheNextPageAfterTheLastWork)
{
    auto filed = fileWorks(3);
    publishedWork(owner, "不在话题里");
    auto page = open();
    ASSERT_TRUE(answered("/dataflow/topicWorks", 1));
    auto first = server.requestsTo("/dataflow/topicWorks");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].param("id"), std::to_string(topicId));
    EXPECT_FALSE(first[0].param("lastid"));
    EXPECT_EQ(ids(*page->hotWorks()), (std::vector<int64_t> { filed[2], filed[1], filed[0] }));
    // The first non-empty page removes the pull-down for good.
    EXPECT_FALSE(page->refreshHeader());
    EXPECT_EQ(page->collectionView()->numberOfItemsInSection(0), 3);

    // The counters of the three, in list order.
    ASSERT_TRUE(answered("/api/Total/List", 1));
    EXPECT_EQ(server.lastRequestTo("/api/Total/List")->param("relateId"),
        std::to_string(filed[2]) + "," + std::to_string(filed[1]) + "," + std::to_string(filed[0]));
    for (const auto& w : *page->hotWorks())
        EXPECT_TRUE(w->Total) << w->ID;

    // Pull-up: the works after the last one shown; none left, so the list stays.
    page->refreshFooter()->beginRefreshing();
    ASSERT_TRUE(answered("/dataflow/topicWorks", 2));
    auto more = server.lastRequestTo("/dataflow/topicWorks");
    EXPECT_EQ(more->param("id"), std::to_string(topicId));
    EXPECT_EQ(more->param("lastid"), std::to_string(filed[0]));
    EXPECT_EQ(page->hotWorks()->size(), 3u);
    EXPECT_FALSE(page->refreshFooter()->isRefreshing());
    // An empty page asks for no counters.
    EXPECT_EQ(server.requestsTo("/api/Total/List").size(), 1u);

    // The next appearance loads nothing again.
    auto other = UIViewController::create();
    push(other);
    homeNav()->popViewControllerAnimated(false);
    advance(1);
    EXPECT_EQ(server.requestsTo("/dataflow/topicWorks").size(), 2u);
}

TEST_F(TopicPageTest, NextPageAppendsTheWorksAfterTheLastAndCountsOnlyThem)
{
    auto filed = fileWorks(12);
    auto page = open();
    ASSERT_TRUE(answered("/api/Total/List", 1));
    ASSERT_EQ(page->hotWorks()->size(), 10u);
    page->refreshFooter()->beginRefreshing();
    ASSERT_TRUE(answered("/api/Total/List", 2));
    EXPECT_EQ(server.lastRequestTo("/dataflow/topicWorks")->param("lastid"), std::to_string(filed[2]));
    EXPECT_EQ(ids(*page->hotWorks()).back(), filed[0]);
    EXPECT_EQ(page->hotWorks()->size(), 12u);
    EXPECT_EQ(server.lastRequestTo("/api/Total/List")->param("relateId"), std::to_string(filed[1]) + "," + std::to_string(filed[0]));
}

TEST_F(TopicPageTest, AnEmptyTopicKeepsItsPullDownAndAsksAgainOnEachAppearance)
{
    auto page = open();
    ASSERT_TRUE(answered("/dataflow/topicWorks", 1));
    EXPECT_TRUE(page->hotWorks()->empty());
    ASSERT_TRUE(page->refreshHeader());
    EXPECT_FALSE(page->refreshHeader()->isRefreshing());
    // The header alone shows, with the topic's title.
    EXPECT_EQ(page->topicHeader.lock()->titleLabel->text(), "#春天#");
    // A pull asks again.
    drag(page->collectionView(), -150);
    advance(1);
    ASSERT_TRUE(answered("/dataflow/topicWorks", 2));
    EXPECT_FALSE(server.lastRequestTo("/dataflow/topicWorks")->param("lastid"));
    // Loading the next page of an empty list sends "lastid" 0.
    page->refreshFooter()->beginRefreshing();
    ASSERT_TRUE(answered("/dataflow/topicWorks", 3));
    EXPECT_EQ(server.lastRequestTo("/dataflow/topicWorks")->param("lastid"), "0");
    // So does the next appearance, which now finds works.
    auto filed = fileWorks(2);
    push(UIViewController::create());
    homeNav()->popViewControllerAnimated(false);
    advance(1);
    ASSERT_TRUE(answered("/dataflow/topicWorks", 4));
    EXPECT_EQ(ids(*page->hotWorks()), (std::vector<int64_t> { filed[1], filed[0] }));
    EXPECT_FALSE(page->refreshHeader());
}

TEST_F(TopicPageTest, ANextPageAskedForBeforeTheListWasLoadedAgainIsDropped)
{
    auto page = open();
    ASSERT_TRUE(answered("/dataflow/topicWorks", 1));
    auto filed = fileWorks(2);
    // The pull-up goes out first and comes back late; the pull-down's first page lands before it.
    server.failNext("/dataflow/topicWorks", orchid::Fault::delay(1500));
    page->refreshFooter()->beginRefreshing();
    ASSERT_TRUE(server.waitForRequests("/dataflow/topicWorks", 2, 0.2) || true);
    page->refreshHeader()->beginRefreshing();
    ASSERT_TRUE(answered("/dataflow/topicWorks", 3));
    settle([] { return HTTPClient::activeTransfers() == 0; });
    advance(0.5);
    // Both answers held the same two works; the late one continued an empty list no longer shown.
    EXPECT_EQ(ids(*page->hotWorks()), (std::vector<int64_t> { filed[1], filed[0] }));
    EXPECT_FALSE(page->refreshFooter()->isRefreshing());
}

TEST_F(TopicPageTest, HeaderFollowsTheOffsetOnScreen)
{
    fileWorks(1);
    auto page = open();
    ASSERT_TRUE(answered("/api/Total/List", 1));
    auto header = page->topicHeader.lock();
    ASSERT_TRUE(header);
    const CGFloat h = RZTopicController::headerSize().height;

    // At rest: the picture fills the header; the title is white over it.
    auto rest = host->renderScreen();
    EXPECT_TRUE(near(pixelAt(rest, 300, 40), 0xE0, 0x70, 0x20)) << std::hex << pixelAt(rest, 300, 40);
    EXPECT_EQ(header->titleLabel->alpha(), 1);

    struct Case {
        CGFloat offset;
        CGFloat pictureY, pictureHeight, textAlpha;
        bool clips;
    } cases[] = {
        { 100, 20, h, 1, true },
        { 0, 0, h, 1, false },
        { -50, -50, h + 50, 0.5, false },
        { -100, -100, h + 100, 0, false },
        { -140, -140, h + 140, 0, false },
    };
    for (const auto& c : cases) {
        page->collectionView()->setContentOffset(CGPointMake(0, c.offset));
        advance(0.1);
        EXPECT_DOUBLE_EQ(header->imageView->frame().origin.y, c.pictureY) << c.offset;
        EXPECT_DOUBLE_EQ(header->imageView->frame().size.height, c.pictureHeight) << c.offset;
        EXPECT_DOUBLE_EQ(header->titleLabel->alpha(), c.textAlpha) << c.offset;
        EXPECT_DOUBLE_EQ(header->label->alpha(), c.textAlpha) << c.offset;
        EXPECT_EQ(header->clipsToBounds(), c.clips) << c.offset;
    }

    // Pulled 50 points: the picture stretches into the gap above the header.
    page->collectionView()->setContentOffset(CGPointMake(0, -50));
    advance(0.1);
    auto pulled = host->renderScreen();
    EXPECT_TRUE(near(pixelAt(pulled, 300, 30), 0xE0, 0x70, 0x20)) << std::hex << pixelAt(pulled, 300, 30);
    // The title's white ink is half faded: no pixel of its band is white any more.
    const CGRect title = header->titleLabel->frame();
    auto whitest = [&](const CGImageRef& image, CGFloat top) {
        int best = 0;
        for (CGFloat y = top + title.origin.y; y < top + CGRectGetMaxY(title); y += 0.5)
            for (CGFloat x = 10; x < 120; x += 0.5)
                best = std::max(best, channel(pixelAt(image, x, y), 0));
        return best;
    };
    EXPECT_GT(whitest(rest, 0), 240);
    const int half = whitest(pulled, 50);
    EXPECT_LT(half, 220);
    EXPECT_GT(half, 0x20 + 40);

    // Scrolled up 100: the picture lags 20 points behind inside the clipping header.
    page->collectionView()->setContentOffset(CGPointMake(0, 100));
    advance(0.1);
    // What shows of the header is its lowest part, the picture under the shade: orange, darkened.
    auto up = host->renderScreen();
    const uint32_t shaded = pixelAt(up, 300, h - 100 - 30);
    EXPECT_GT(channel(shaded, 16), channel(shaded, 0) + 40) << std::hex << shaded;
    EXPECT_LT(channel(shaded, 16), 0xE0 - 8) << std::hex << shaded;
}

TEST_F(TopicPageTest, BarShowsAboveAnOffsetOf128WithTheTitleAndABackButton)
{
    fileWorks(12);
    auto page = open();
    ASSERT_TRUE(answered("/api/Total/List", 1));
    auto nav = homeNav();
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_EQ(page->preferredStatusBarStyle(), UIStatusBarStyleLightContent);
    page->collectionView()->setContentOffset(CGPointMake(0, 128));
    advance(0.1);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    page->collectionView()->setContentOffset(CGPointMake(0, 128.5));
    advance(0.1);
    EXPECT_FALSE(nav->isNavigationBarHidden());
    EXPECT_TRUE(nav->navigationBar()->isTranslucent());
    EXPECT_EQ(page->title(), "#春天#");
    auto item = page->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(item && item->customView());
    // Its back button leaves the page.
    std::static_pointer_cast<UIControl>(item->customView())->sendActionsForControlEvents(UIControlEventTouchUpInside);
    advance(1);
    EXPECT_NE(homeNav()->topViewController(), page);
}

TEST_F(TopicPageTest, TheFloatingBackButtonLeavesThePage)
{
    auto page = open();
    ASSERT_TRUE(answered("/dataflow/topicWorks", 1));
    ASSERT_TRUE(host->tap(page->backButton()));
    advance(1);
    EXPECT_NE(homeNav()->topViewController(), page);
}

TEST_F(TopicPageTest, ATileOpensThePlayerOnTheListAtItsPosition)
{
    auto filed = fileWorks(3);
    auto page = open();
    ASSERT_TRUE(answered("/api/Total/List", 1));
    auto tile = page->collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(2, 0));
    ASSERT_TRUE(tile);
    EXPECT_EQ(std::dynamic_pointer_cast<RZHotWorkCell>(tile)->nameLabel->text(), "春景0");
    ASSERT_TRUE(host->tap(tile));
    advance(1);
    auto player = std::dynamic_pointer_cast<RZFollowingWorksController>(homeNav()->topViewController());
    ASSERT_TRUE(player) << "the player";
    EXPECT_EQ(player->index, 2);
    EXPECT_TRUE(player->couldBack);
    EXPECT_EQ(AppFixture::playerWorkIDs(*player), Json::array({ filed[2], filed[1], filed[0] }));
}

TEST_F(TopicPageTest, AnAddressThatParsesLoadsAsItIs)
{
    struct Case {
        const char* sent;
        const char* used;
    } cases[] = {
        { "http://h/a%20b.png", "http://h/a%20b.png" },
        { "http://h/a b.png", "http://h/a%20b.png" },
        { "http://h/%E6%98%A5.png", "http://h/%E6%98%A5.png" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(RZTopicHeader::pictureAddress(std::string(c.sent)), c.used) << c.sent;
    EXPECT_EQ(RZTopicHeader::pictureAddress(std::nullopt), std::nullopt);

    // The stand-in serves "topic spring.png" at ".../topic%20spring.png": the header shows it.
    fileWorks(1);
    std::string escaped = topicPicture;
    escaped.replace(escaped.find(' '), 1, "%20");
    open(escaped);
    ASSERT_TRUE(answered("/api/Total/List", 1));
    EXPECT_TRUE(near(pixelAt(host->renderScreen(), 300, 40), 0xE0, 0x70, 0x20));
    EXPECT_FALSE(server.lastRequestTo("topic%2520spring.png"));
}

} // namespace
} // namespace topics_test
