// Search presented as the Home tab presents it, against the stand-in: the key reaches the service as
// typed, works and up to seven people show, a pull-up continues the search shown after the bar was
// edited, "全部" hands over the people and the shown key, nothing found shows its picture, a backdrop
// tap before an answer closes, and an older search's late answer is dropped.
#include "TopicsFixture.h"

#include <HUD/HUDView.h>
#include <UIKit/UIButton.h>
#include <HotWork/Controller/RZSearchController.h>
#include <HotWork/View/RZSearchHeader.h>
#include <Main/Controller/RZNavigationController.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UITextField.h>
#include <Profile/Controller/RZProfileController.h>

namespace topics_test {
namespace {

// Holds a multi-byte character plus "&", "#", "+" and a space, which carry meaning in a query
// string or form body. Left unescaped they would cut the key short or change it, for instance "+"
// read back as a space, so comparing the received parameter with kKey proves the escaping.
const std::string kKey = "春&#+ 天";

// Each test starts signed out on the tab bar with 22 works and nine people that match kKey, and
// one work that doesn't. A test calls open() before type(), since type() works on the controller
// open() stored.
class SearchTest : public TopicsFixture {
protected:
    void SetUp() override
    {
        TopicsFixture::SetUp();
        launchToTabBar();
        owner = person("owner", "拍客");
        // The service pages by 20, so 22 works make one full page and a second of two. Results
        // come newest first: page 1 runs from found[21] to found[2], page 2 holds found[1] and
        // found[0].
        for (int i = 0; i < 22; ++i)
            found.push_back(publishedWork(owner, kKey + "景" + std::to_string(i)));
        // Does not contain kKey, so it never counts among the 22 and is the single result of a
        // search for its own title.
        publishedWork(owner, "冬天");
        // Nine people are two more than the header shows. Each avatar gets its own colour so a
        // rendered pixel can tell whose it is: p0 is 0x204080, p1 is 0x305090.
        for (int i = 0; i < 9; ++i)
            person("p" + std::to_string(i), kKey + "人" + std::to_string(i), 0xFF000000u | uint32_t(0x204080 + i * 0x101010));
    }
    // Opens search as the Home tab does: a new stack around it, presented without animation.
    void open()
    {
        // A second call replaces the controller held here, so checks after it see only the new
        // search.
        search = RZSearchController::create();
        tabBar()->presentViewController(RZNavigationController::initWithRootViewController(search), false);
        advance(1);
    }
    // Types `text` into the bar (replacing what it holds) and presses the search key.
    void type(const std::string& text, bool press = true)
    {
        // An answered search gives up the keyboard focus, so a later call has to tap the field
        // again before keys can reach it.
        if (!search->searchBar->isFirstResponder()) {
            host->tap(search->searchBar->textField());
            advance(0.5);
        }
        search->searchBar->setText(std::string());
        host->typeText(text);
        // The newline stands for the search key. With press false the bar's text differs from the
        // key last searched, which is how the tests tell the two apart.
        if (press)
            host->typeText("\n");
    }
    bool hudShows()
    {
        for (const auto& hud : host->findAllByClass<HUDView>())
            if (hud->isShowing())
                return true;
        return false;
    }
    // The fixture keeps the controller alive after it is closed, so a non-null pointer proves
    // nothing. What counts is whether its navigation controller, the one actually presented, still
    // has a presenter.
    bool searchShown() const { return search && search->navigationController() && search->navigationController()->presentingViewController(); }

    int64_t owner = 0;
    // Oldest first, the reverse of the order in which the service returns them.
    std::vector<int64_t> found;
    std::shared_ptr<RZSearchController> search;
};

TEST_F(SearchTest, TheKeyReachesTheServiceAsTypedAndWorksAndSevenPeopleShow)
{
    open();
    EXPECT_TRUE(search->searchBar->isFirstResponder());
    type(kKey);
    EXPECT_TRUE(hudShows());
    // The count is of all requests to the route since the test began, not since the last wait, so
    // a later search in the same test waits for 2, then 3.
    ASSERT_TRUE(answered("/Workv2/Search", 1));
    auto seen = server.lastRequestTo("/Workv2/Search");
    EXPECT_EQ(seen->param("key"), kKey);
    EXPECT_EQ(seen->param("type"), "0");
    EXPECT_EQ(seen->param("page"), "1");
    EXPECT_FALSE(hudShows());
    EXPECT_FALSE(search->searchBar->isFirstResponder());
    EXPECT_EQ(search->pageIndex, 1);
    ASSERT_EQ(search->works->size(), 20u);
    EXPECT_EQ(search->works->front()->ID, found.back());
    // The controller keeps all nine people; only the header limits how many appear.
    EXPECT_EQ(search->users.size(), 9u);

    auto header = std::dynamic_pointer_cast<RZSearchHeader>(
        search->collectionView()->supplementaryViewForElementKind(UICollectionElementKindSectionHeader, NSIndexPath::indexPathForItem(0, 0)));
    ASSERT_TRUE(header);
    // Icons are counted by visibility, because the header may hold some that are hidden.
    int shown = 0;
    for (const auto& icon : header->iconViews())
        shown += !icon->isHidden();
    EXPECT_EQ(shown, 7);
    // The counters of the twenty found.
    ASSERT_TRUE(answered("/api/Total/List", 1));
    // relateId is a comma-separated list in result order, so its head must be the newest work's
    // ID.
    EXPECT_EQ(server.lastRequestTo("/api/Total/List")->param("relateId")->substr(0, std::to_string(found.back()).size()), std::to_string(found.back()));
    // The avatars are the people's pictures, round.
    auto screen = host->renderScreen();
    const CGPoint first = host->screenPointOf(header->iconViews()[0]);
    EXPECT_TRUE(near(pixelAt(screen, first.x, first.y), 0x20, 0x40, 0x80)) << std::hex << pixelAt(screen, first.x, first.y);
    const CGRect f = header->iconViews()[0]->frame();
    // One point in from the icon's corner lies outside the circle: with a radius of 20 it is about
    // 27 from the centre. A square avatar would show its colour here.
    const CGPoint corner = header->convertPointToView(CGPointMake(f.origin.x + 1, f.origin.y + 1), nullptr);
    EXPECT_FALSE(near(pixelAt(screen, corner.x, corner.y), 0x20, 0x40, 0x80));
}

TEST_F(SearchTest, AnEmptyKeySendsNothingAndABlankKeyIsSentAsItIs)
{
    open();
    type("");
    // No request is expected, so there is no answer to wait for; the pause gives a wrongly sent
    // one time to appear.
    advance(0.5);
    EXPECT_TRUE(server.requestsTo("/Workv2/Search").empty());
    EXPECT_FALSE(hudShows());
    EXPECT_TRUE(search->searchBar->isFirstResponder());
    type("  ");
    ASSERT_TRUE(answered("/Workv2/Search", 1));
    EXPECT_EQ(server.lastRequestTo("/Workv2/Search")->param("key"), "  ");
}

TEST_F(SearchTest, APullUpContinuesTheSearchShownAfterTheBarWasEdited)
{
    open();
    type(kKey);
    // Waiting for the counters means the first page has been taken in, so the pull-up has a list
    // to continue.
    ASSERT_TRUE(answered("/api/Total/List", 1));
    // This text would match the winter work, so a pull-up that read the bar would send a different
    // key.
    type("冬", false);
    search->refreshFooter()->beginRefreshing();
    ASSERT_TRUE(answered("/Workv2/Search", 2));
    auto more = server.lastRequestTo("/Workv2/Search");
    EXPECT_EQ(more->param("key"), kKey);
    EXPECT_EQ(more->param("type"), "2");
    EXPECT_EQ(more->param("page"), "2");
    EXPECT_EQ(search->works->size(), 22u);
    EXPECT_EQ(search->works->back()->ID, found.front());
    EXPECT_EQ(search->pageIndex, 2);
    // Counters for the new page only.
    ASSERT_TRUE(answered("/api/Total/List", 2));
    EXPECT_EQ(server.lastRequestTo("/api/Total/List")->param("relateId"), std::to_string(found[1]) + "," + std::to_string(found[0]));
    // An empty page keeps the page count: the next pull asks for page 3 again.
    search->refreshFooter()->beginRefreshing();
    ASSERT_TRUE(answered("/Workv2/Search", 3));
    EXPECT_EQ(server.lastRequestTo("/Workv2/Search")->param("page"), "3");
    EXPECT_EQ(search->pageIndex, 2);
    search->refreshFooter()->beginRefreshing();
    ASSERT_TRUE(answered("/Workv2/Search", 4));
    EXPECT_EQ(server.lastRequestTo("/Workv2/Search")->param("page"), "3");
}

TEST_F(SearchTest, AllHandsOverThePeopleAndTheShownKeyAndAnAvatarOpensItsProfile)
{
    open();
    type(kKey);
    ASSERT_TRUE(answered("/api/Total/List", 1));
    type("冬", false);
    auto header = std::dynamic_pointer_cast<RZSearchHeader>(
        search->collectionView()->supplementaryViewForElementKind(UICollectionElementKindSectionHeader, NSIndexPath::indexPathForItem(0, 0)));
    ASSERT_TRUE(header);
    ASSERT_TRUE(host->tap(header->moreButton));
    advance(1);
    auto list = std::dynamic_pointer_cast<RZGoodViewController>(search->navigationController()->topViewController());
    ASSERT_TRUE(list) << "the user list";
    EXPECT_EQ(list->type, 1);
    EXPECT_EQ(list->textKey, std::optional<std::string>(kKey));
    ASSERT_TRUE(list->goodUsers());
    // All nine are handed over, not just the seven with icons.
    EXPECT_EQ(list->goodUsers()->size(), 9u);
    search->navigationController()->popViewControllerAnimated(false);
    advance(1);

    // Index 2 is the third person, whose nickname ends in 2, so the icons follow the order in
    // which the people were added.
    ASSERT_TRUE(host->tap(header->iconViews()[2]));
    advance(1);
    auto profile = std::dynamic_pointer_cast<RZProfileController>(search->navigationController()->topViewController());
    ASSERT_TRUE(profile) << "the profile page";
    EXPECT_EQ(profile->type, 1);
    ASSERT_TRUE(profile->user);
    EXPECT_EQ(profile->user->Nickname, kKey + "人2");
}

TEST_F(SearchTest, ATileOpensThePlayerOnEveryWorkFound)
{
    open();
    type(kKey);
    ASSERT_TRUE(answered("/api/Total/List", 1));
    auto tile = search->collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(1, 0));
    ASSERT_TRUE(tile && host->tap(tile));
    advance(1);
    auto player = std::dynamic_pointer_cast<RZFollowingWorksController>(search->navigationController()->topViewController());
    ASSERT_TRUE(player) << "the player";
    EXPECT_EQ(player->index, 1);
    // The player gets the 20 works loaded so far, not all 22 that match.
    EXPECT_EQ(player->works.size(), 20u);
}

TEST_F(SearchTest, NothingFoundShowsItsPictureOnWhite)
{
    open();
    type("没有这样的作品");
    ASSERT_TRUE(answered("/Workv2/Search", 1));
    ASSERT_TRUE(search->hasNoWorkview());
    EXPECT_FALSE(search->noWorkview()->isHidden());
    EXPECT_TRUE(search->collectionView()->isHidden());
    EXPECT_FALSE(search->searchBar->isFirstResponder());
    EXPECT_TRUE(server.requestsTo("/api/Total/List").empty());
    auto screen = host->renderScreen();
    const CGSize size = UIScreen::mainScreen()->bounds().size;
    // White around the picture, its pale glass in the middle.
    EXPECT_TRUE(near(pixelAt(screen, 20, size.height - 40), 255, 255, 255, 2));
    // The square of 120 points sampled every 2 gives 3600 samples, so more than 150 is roughly 4
    // percent: enough to prove the picture is drawn without fixing its outline.
    int pale = 0;
    for (double y = size.height / 2 - 60; y < size.height / 2 + 60; y += 2)
        for (double x = size.width / 2 - 60; x < size.width / 2 + 60; x += 2)
            pale += near(pixelAt(screen, x, y), 200, 204, 206, 6);
    EXPECT_GT(pale, 150);
    // A new search that finds works hides it again.
    type(kKey);
    ASSERT_TRUE(answered("/Workv2/Search", 2));
    EXPECT_TRUE(search->noWorkview()->isHidden());
    EXPECT_FALSE(search->collectionView()->isHidden());
}

TEST_F(SearchTest, ABackdropTapBeforeAnyAnswerClosesAndAfterOneDoesNothing)
{
    open();
    EXPECT_TRUE(searchShown());
    // The search holds the recogniser weakly, so expired() tells whether it still exists. It lives
    // until a search succeeds.
    EXPECT_FALSE(search->gesture.expired());
    host->tap(CGPointMake(187, 500));
    advance(1);
    EXPECT_FALSE(searchShown());
    EXPECT_TRUE(server.requestsTo("/Workv2/Search").empty());

    open();
    type(kKey);
    ASSERT_TRUE(answered("/Workv2/Search", 1)) << search->searchBar->text() << " " << search->searchBar->isFirstResponder();
    EXPECT_TRUE(search->gesture.expired());
    // Empty space of the header, right of "相关作品".
    auto header = search->collectionView()->supplementaryViewForElementKind(UICollectionElementKindSectionHeader, NSIndexPath::indexPathForItem(0, 0));
    ASSERT_TRUE(header);
    host->tap(header->convertPointToView(CGPointMake(300, header->bounds().size.height - 20), nullptr));
    advance(1);
    EXPECT_TRUE(searchShown());
    EXPECT_EQ(search->navigationController()->topViewController(), search);
    // The cancel button closes it at any time.
    ASSERT_TRUE(search->searchBar->showsCancelButton());
    ASSERT_TRUE(host->tap(search->searchBar->cancelButton()));
    advance(1);
    EXPECT_FALSE(searchShown());
}

TEST_F(SearchTest, AFailedSearchKeepsTheBackdropAndWhatWasShown)
{
    open();
    // The fault applies to the next request only, so it must be set before the key is pressed; a
    // failed request still counts in answered().
    server.failNext("/Workv2/Search", orchid::Fault::code(500));
    type(kKey);
    ASSERT_TRUE(answered("/Workv2/Search", 1));
    EXPECT_FALSE(hudShows());
    // The grid is first made by a successful answer, so after this failure there is none.
    EXPECT_FALSE(search->hasCollectionView());
    EXPECT_FALSE(search->gesture.expired());
    type(kKey);
    ASSERT_TRUE(answered("/Workv2/Search", 2));
    EXPECT_EQ(search->works->size(), 20u);
    // A failed next page only ends the footer.
    server.failNext("/Workv2/Search", orchid::Fault::malformed());
    search->refreshFooter()->beginRefreshing();
    ASSERT_TRUE(answered("/Workv2/Search", 3));
    EXPECT_FALSE(search->refreshFooter()->isRefreshing());
    EXPECT_EQ(search->works->size(), 20u);
}

TEST_F(SearchTest, AnOlderSearchsLateAnswerIsDropped)
{
    open();
    // Only the first search is delayed, so the second is answered before it. If the late answer
    // were taken, 20 works would replace the single one checked below.
    server.failNext("/Workv2/Search", orchid::Fault::delay(1500));
    type(kKey);
    type("冬天");
    ASSERT_TRUE(answered("/Workv2/Search", 2));
    settle([] { return HTTPClient::activeTransfers() == 0; });
    advance(0.5);
    EXPECT_EQ(search->shownKey(), "冬天");
    ASSERT_EQ(search->works->size(), 1u);
    EXPECT_EQ(search->works->front()->Title, "冬天");
    EXPECT_FALSE(hudShows());
}

TEST_F(SearchTest, ASearchAgainShowsOneHUDAboveTheResultsUntilItsAnswer)
{
    open();
    type(kKey);
    ASSERT_TRUE(answered("/Workv2/Search", 1));
    ASSERT_TRUE(search->hasCollectionView());
    // Again at once, while the first HUD fades out, then a third while the second still waits.
    server.failNext("/Workv2/Search", orchid::Fault::delay(800));
    type("冬天");
    type(kKey);
    // Searches the view tree anew at each call, so it also finds a HUD that is no longer wanted
    // but has not yet been removed.
    const auto huds = [&] { return host->findAllByClass<HUDView>(); };
    ASSERT_EQ(huds().size(), 1u);
    EXPECT_TRUE(hudShows());
    // The last subview is drawn on top, so a HUD added below the existing grid would fail here.
    EXPECT_EQ(search->view()->subviews().back(), huds().front()) << "above the grid shown";
    ASSERT_TRUE(answered("/Workv2/Search", 3));
    settle([] { return HTTPClient::activeTransfers() == 0; });
    advance(1);
    EXPECT_FALSE(hudShows());
    EXPECT_TRUE(huds().empty()) << "it leaves once its fade ends";
    EXPECT_EQ(search->shownKey(), kKey);
    EXPECT_EQ(search->works->size(), 20u);
}

} // namespace
} // namespace topics_test
