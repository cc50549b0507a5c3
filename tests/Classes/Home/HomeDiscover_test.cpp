// The Home tab with the discover content as page 1: signed out its first load goes out, and what
// its banners, topics and tiles report opens the screen each stands for.
#include "HomeFixture.h"

#include <HotWork/Model/RZBanner.h>
#include <HotWork/View/RZHotWorkContentView.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Model/RZWorkList.h>
#include <Preview/RZHotWorkPreViewController.h>
#include <UIKit/UINavigationController.h>

namespace {

class HomeDiscoverTest : public HomeFixture {
protected:
    std::shared_ptr<UIViewController> top() const { return home()->navigationController()->topViewController(); }
    void backHome()
    {
        home()->navigationController()->popToRootViewControllerAnimated(false);
        advance(0.5);
    }
};

} // namespace

TEST_F(HomeDiscoverTest, SignedOutTheDiscoverPageLoadsAsItShows)
{
    auto h = openHome();
    ASSERT_TRUE(h);
    ASSERT_TRUE(h->contentView);
    ASSERT_TRUE(server.waitForRequests("/dataflow/hot", 1));
    EXPECT_TRUE(server.requestsTo("/API/dynamic/latest").empty());
}

TEST_F(HomeDiscoverTest, BannersOpenByTheirType)
{
    signIn("folio", "folio123");
    Person author = person("author", "作者");
    const int64_t templ = publish(author, "模板", {});
    auto h = openHome();
    ASSERT_TRUE(h);
    auto banner = [](int64_t type) {
        auto b = std::make_shared<RZBanner>();
        b->Type = type;
        return b;
    };
    // 0: the viewer on the banner's page.
    auto page = banner(0);
    page->Url = server.baseURL() + "/main/" + std::to_string(templ);
    h->hotWorkViewSubViewSelectedWithBanner(nullptr, page);
    advance(1);
    auto viewer = std::dynamic_pointer_cast<RZHotWorkPreViewController>(top());
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->hidesBottomBarWhenPushed);
    backHome();
    // 2: the player on the one work.
    auto work = banner(2);
    work->Work = std::make_shared<RZWorkList>();
    work->Work->ID = templ;
    h->hotWorkViewSubViewSelectedWithBanner(nullptr, work);
    advance(1);
    auto player = std::dynamic_pointer_cast<RZFollowingWorksController>(top());
    ASSERT_TRUE(player) << "the player";
    EXPECT_EQ(playerWorkIDs(*player), Json::array({ templ }));
    EXPECT_EQ(player->index, 0);
    EXPECT_TRUE(player->isBanner);
    backHome();
    // 5: nothing.
    h->hotWorkViewSubViewSelectedWithBanner(nullptr, banner(5));
    advance(1);
    EXPECT_EQ(top(), h);
    // 1: the template's copy in the editor.
    auto t = banner(1);
    t->Url = server.baseURL() + "/main/Banner/Work";
    t->WorkId = templ;
    h->hotWorkViewSubViewSelectedWithBanner(nullptr, t);
    ASSERT_TRUE(settle([&] { return top() != h; }));
    EXPECT_EQ(server.lastRequestTo("/Banner/Work")->json["workid"], templ);

    // A topic opens its page with the parameters as received; a tile the player on the grid's list.
    backHome();
    auto prame = LXMutableDictionary::dictionary();
    prame->setObject(Json("话题"), "Topic");
    h->hotWorkViewSubViewSelectedWithPrame(nullptr, prame);
    advance(1);
    auto topic = std::dynamic_pointer_cast<RZTopicController>(top());
    ASSERT_TRUE(topic) << "the topic page";
    EXPECT_TRUE(topic->prame) << "in topic mode, not the event picker";
    backHome();
    auto list = std::make_shared<std::vector<std::shared_ptr<RZWorkList>>>();
    for (int64_t id : { 3, 4, 5 }) {
        list->push_back(std::make_shared<RZWorkList>());
        list->back()->ID = id;
    }
    h->hotWorkViewSubViewSelectedWithWorks(nullptr, list, 2);
    advance(1);
    player = std::dynamic_pointer_cast<RZFollowingWorksController>(top());
    ASSERT_TRUE(player);
    EXPECT_EQ(playerWorkIDs(*player), Json::array({ 3, 4, 5 }));
    EXPECT_EQ(player->index, 2);
}
