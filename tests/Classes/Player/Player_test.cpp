// The player through the real screens against the stand-in: the page with the player's agent and
// sign-in cookie, the scripts it receives, its commands (switching works, full screen, links), the
// overlay's texts and badges, the counters batch and the sign-in gates of the overlay's actions.
#include "PlayerFixture.h"

#include <Relationship/Controller/RZCommentController.h>
#include <Relationship/Controller/RZGoodViewController.h>

#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Preview/RZHotWorkPreViewController.h>
#include <Relationship/Controller/RZPlayerBridge.h>
#include <UIKit/NSAttributedString.h>
#include <UIKit/NSStringDrawing.h>
#include <UIKit/UITabBar.h>
#include <UIKit/UIView.h>
#include <Profile/Controller/RZProfileController.h>

namespace {

class PlayerTest : public PlayerFixture {
protected:
    // The zero-based place in works becomes the decimal text of that work's RelateId. The tests
    // use it both as the path of the work's page and as an entry of the script's list. There is no
    // range check, so i must be below works.size().
    std::string idOf(size_t i) const { return std::to_string(works[i]->RelateId); }
    // Counts the pushed screens of the home stack. Sign-in is presented over the stack rather than
    // pushed, so comparing this number before and after a tap tells a push from a presentation.
    size_t stackSize() const { return home()->viewControllers().size(); }
    // The sign-in screen is in front: close it again.
    bool signInShownThenClosed()
    {
        // The presentation needs time to finish before the front screen's name is read. The answer
        // is stored at once, because the dismissal below changes which screen is in front.
        advance(0.5);
        const bool shown = frontName() == "RZLoginController";
        // Only a navigation controller that was itself presented is dismissed. If sign-in did not
        // appear, an ordinary pushed screen stays where it is and the helper just returns false.
        if (auto screen = front())
            if (auto nav = screen->navigationController(); nav && nav->presentingViewController())
                nav->dismissViewControllerAnimated(false);
        // Lets the dismissal finish, so that the caller's next tap meets the player again.
        advance(0.5);
        return shown;
    }
};

} // namespace

TEST_F(PlayerTest, ThePageGetsTheAgentTheCookieAndTheListAndTheOverlayFollowsItsCommands)
{
    openPlayer();
    // The expectations below all start from works[1], so another starting index stops the test
    // here.
    ASSERT_EQ(player->index, 1);
    auto seen = server.lastRequestTo("/" + idOf(1));
    ASSERT_TRUE(seen) << "item 1's page";
    const std::string agent = seen->header("user-agent").value_or("");
    // Ten is the length of " FolioFlow" with its leading space. The next line cuts off exactly
    // that many characters from the end, so whatever stands before the suffix is left open.
    EXPECT_GE(agent.size(), 10u);
    EXPECT_EQ(agent.substr(agent.size() - std::string(" FolioFlow").size()), " FolioFlow") << agent;
    EXPECT_NE(seen->header("cookie").value_or("").find("_token=" + *RZUserInfoModel::takeUserToken()->usr_token), std::string::npos);

    const auto& scripts = engine()->evaluatedScripts;
    // The order is part of the expectation: the first script creates the folio object, and the
    // other three set properties on it, which would fail in the page if it did not exist yet.
    const std::vector<std::string> expected = { "window.folio = {}", "window.folio.workList = [" + idOf(0) + "," + idOf(1) + "," + idOf(2) + "]",
        "folio.full = true", "folio.noRefresh = true" };
    ASSERT_GE(scripts.size(), 4u);
    // Only the last four scripts are compared, so earlier ones are tolerated. The size assertion
    // above keeps end() - 4 inside the vector.
    EXPECT_EQ(std::vector<std::string>(scripts.end() - 4, scripts.end()), expected);

    EXPECT_EQ(player->titleLabel->text(), works[1]->Title);
    // The expected text comes from the same function the overlay may use, so the following line
    // also pins a literal piece of it.
    EXPECT_EQ(player->accessLabel->text(), RZPlayerItems::countsText(works[1]));
    EXPECT_NE(player->accessLabel->text()->find("浏览 · "), std::string::npos);

    // The page changes work: the overlay fades out, then shows the new current work.
    clickPageLink("folioapp:switchWorkStart");
    advance(0.6);
    EXPECT_EQ(player->bottomBackView->alpha(), 0);
    EXPECT_EQ(player->backBtn->alpha(), 0);
    // The number is a zero-based place in the list, so 2 means the third work. The index is
    // expected to change at once, while the overlay is checked only after its animation time.
    clickPageLink("folioapp:switchWorkEnd:2");
    EXPECT_EQ(player->index, 2);
    advance(0.6);
    EXPECT_EQ(player->bottomBackView->alpha(), 1);
    EXPECT_EQ(player->titleLabel->text(), works[2]->Title);
    EXPECT_EQ(player->accessLabel->text(), RZPlayerItems::countsText(works[2]));

    // Full screen slides the overlay off and hides the status bar; leaving brings both back.
    const double H = player->view()->bounds().size.height;
    clickPageLink("folioapp:enterFullScreen");
    // Checked before the clock advances: the status bar hides with the command itself, not at the
    // end of the slide.
    EXPECT_TRUE(app->isStatusBarHidden());
    advance(0.6);
    EXPECT_TRUE(player->isFullScren);
    // An origin equal to the view's height puts the bottom views just below the visible area,
    // while the icon and back button get negative origins above it. With a height of 667, moreBtn
    // moves from 607 to 667.
    EXPECT_EQ(player->bottomBackView->frame().origin.y, H);
    EXPECT_EQ(player->iconView->frame().origin.y, -38);
    EXPECT_EQ(player->backBtn->frame().origin.y, -34);
    EXPECT_EQ(player->moreBtn->frame().origin.y, H);
    clickPageLink("folioapp:leaveFullScreen");
    EXPECT_FALSE(app->isStatusBarHidden());
    advance(0.6);
    EXPECT_FALSE(player->isFullScren);
    EXPECT_EQ(player->bottomBackView->frame().origin.y, H - 120);
    EXPECT_EQ(player->iconView->frame().origin.y, 20);
    EXPECT_EQ(player->backBtn->frame().origin.y, 21.5);
    EXPECT_EQ(player->moreBtn->frame().origin.y, 667 - 60);
    EXPECT_EQ(player->commentBtn->frame().origin.y, 667 - 60);

    // "open:" pushes the viewer on the address; the player's page stays.
    const auto pageBefore = player->folioWebView->request()->absoluteString();
    clickPageLink("folioapp:open:");
    advance(0.6);
    auto viewer = std::dynamic_pointer_cast<RZHotWorkPreViewController>(home()->topViewController());
    ASSERT_TRUE(viewer);
    // The player's index is 2 by now, but switching works did not load another page. The link
    // therefore still belongs to the page of works[1].
    EXPECT_EQ(viewer->url(), pageAddress(1)) << "the stand-in's link opens the work's own address";
    EXPECT_EQ(player->folioWebView->request()->absoluteString(), pageBefore);
}

TEST_F(PlayerTest, CommandsOfAForeignPageAreNotActedOnAndItGetsNoToken)
{
    openPlayer();
    // Counted after opening, because the player's own page has already received its scripts by
    // then.
    const size_t scriptsBefore = engine()->evaluatedScripts.size();
    std::string foreign = pageAddress(0);
    // Only the host name changes, and both names mean the local machine. The same page is served
    // with the same links, so the host is the one thing that can make the player treat it
    // differently.
    foreign.replace(foreign.find("127.0.0.1"), 9, "localhost");
    player->folioWebView->loadRequest(foreign);
    // The new host alone is not enough to wait for: the clicks below need the links of the loaded
    // page.
    ASSERT_TRUE(settle([&] { return player->folioWebView->request() && player->folioWebView->request()->host() == "localhost" && !engine()->links().empty(); }));
    EXPECT_EQ(engine()->evaluatedScripts.size(), scriptsBefore) << "no scripts for a foreign page";
    clickPageLink("folioapp:enterFullScreen");
    clickPageLink("folioapp:switchWorkEnd:2");
    advance(0.6);
    EXPECT_FALSE(player->isFullScren);
    EXPECT_FALSE(app->isStatusBarHidden());
    // Index 1 is the value from opening, so the switch to 2 was dropped just like the full screen
    // command.
    EXPECT_EQ(player->index, 1);
}

TEST_F(PlayerTest, AWorkNumberOutsideTheListKeepsTheCurrentWorkAndBringsTheOverlayBack)
{
    openPlayer();
    // The overlay is faded out first. Without this, an alpha of 1 at the end would prove nothing
    // about the bad commands.
    clickPageLink("folioapp:switchWorkStart");
    advance(0.6);
    // The list holds places 0 to 2, so 3 is the first one past the end, 99999 is far past it and x
    // is no number. Had x been read as 0, the index check below would find 0 instead of 1.
    for (const std::string address : { "folioapp:switchWorkEnd:3", "folioapp:switchWorkEnd:99999", "folioapp:switchWorkEnd:x" })
        engine()->navigate(address);
    advance(0.6);
    EXPECT_EQ(player->index, 1);
    EXPECT_EQ(player->titleLabel->text(), works[1]->Title);
    EXPECT_EQ(player->bottomBackView->alpha(), 1) << "the person can still leave";
    EXPECT_EQ(player->backBtn->alpha(), 1);
}

TEST_F(PlayerTest, TheFirstAppearanceLoadsThePageOnceAndLaterOnesRefreshTheOverlay)
{
    openPlayer();
    EXPECT_EQ(server.requestsTo("/" + idOf(1)).size(), 1u);
    EXPECT_TRUE(player->hidesBottomBarWhenPushed) << "setWorks hides the tab bar";
    EXPECT_TRUE(tabBar()->isTranslucent());
    // The comments screen changes the item; coming back shows it.
    player->comment();
    advance(0.6);
    EXPECT_EQ(frontName(), "RZCommentController");
    // The test and the player hold the same work object, so this stands for what the comments
    // screen would change. No refresh is called here: the new count has to arrive through the
    // player's reappearance.
    works[1]->Total->Text = 3;
    home()->popViewControllerAnimated(false);
    advance(0.6);
    EXPECT_EQ(server.requestsTo("/" + idOf(1)).size(), 1u) << "not loaded again";
    EXPECT_FALSE(player->comCountlabel->isHidden());
    EXPECT_EQ(player->comCountlabel->text(), "3");
}

TEST_F(PlayerTest, TheCommentBadgeSitsOnTheButtonsUpperRightCorner)
{
    openPlayer();
    works[1]->Total->Text = 0;
    // The counters are plain fields of the item, so each change is followed by a refresh before
    // the badges are read.
    player->reloadMessage();
    EXPECT_TRUE(player->comCountlabel->isHidden()) << "no comments, no badge";
    works[1]->Total->Text = 3;
    works[1]->Total->Like = 0;
    player->reloadMessage();
    advance(0.6);
    const CGRect badge = player->comCountlabel->frame();
    const CGRect button = player->commentBtn->frame();
    EXPECT_FALSE(player->comCountlabel->isHidden());
    // The badge is placed by its centre: 2 points left of the button's right edge and 6 below its
    // top. A button at y 607 thus has the badge's centre at y 613.
    EXPECT_NEAR(badge.origin.x + badge.size.width / 2, CGRectGetMaxX(button) - 2, 1e-9);
    EXPECT_NEAR(badge.origin.y + badge.size.height / 2, button.origin.y + 6, 1e-9);
    const NSAttributes attributes { { NSFontAttributeName, player->comCountlabel->font() } };
    // The width is the measured width of the digit in the badge's own font plus 8 points, so it
    // follows the font and the text instead of being fixed.
    EXPECT_NEAR(badge.size.width, NSStringDrawing::boundingRectWithSize("3", CGSizeMake(1000, 14), NSStringDrawingUsesLineFragmentOrigin, attributes).size.width + 8, 1e-6);
    EXPECT_TRUE(player->goodBackView->isHidden()) << "no likes, no like badge";

    auto screen = host->renderScreen();
    // The red of the badges at the badge's left end (the digit stands in the middle).
    const uint32_t p = pixelAt(screen, CGPointMake(badge.origin.x + 2.5, badge.origin.y + badge.size.height / 2));
    EXPECT_NEAR(red(p), 254, 6);
    EXPECT_NEAR(green(p), 36, 6);
    EXPECT_NEAR(blue(p), 84, 6);
}

TEST_F(PlayerTest, TheCountersBatchFillsTheListByPositionAndIgnoresBadAnswers)
{
    openPlayer();
    // The copied list points to the same works, so counters written through items can be read back
    // through works.
    std::vector<RZPlayerItem> items(works.begin(), works.end());
    // Cleared first, so that counters found afterwards must come from this batch.
    for (auto& w : works)
        w->Total = nullptr;
    bool ok = false;
    player->loadTotlesWithArray(items, [&] { ok = true; }, [](const RZFailure&) {});
    ASSERT_TRUE(settle([&] { return ok; }));
    auto batch = server.lastRequestTo("/api/Total/List");
    ASSERT_TRUE(batch);
    // One request carries the IDs of all three works in list order, joined by commas. That order
    // matters because the answers are assigned by position.
    EXPECT_EQ(batch->param("relateId"), idOf(0) + "," + idOf(1) + "," + idOf(2));
    for (auto& w : works)
        EXPECT_TRUE(w->Total);

    // A shorter answer fills what it has; the rest keeps its counters.
    for (auto& w : works)
        w->Total->Visit = 777;
    // The fault has to be set before the call, since it applies to the next request for this path.
    server.failNext("/api/Total/List", orchid::Fault::shortList(1));
    ok = false;
    player->loadTotlesWithArray(items, [&] { ok = true; }, [](const RZFailure&) {});
    ASSERT_TRUE(settle([&] { return ok; }));
    EXPECT_NE(works[0]->Total->Visit, 777);
    EXPECT_EQ(works[1]->Total->Visit, 777);
    EXPECT_EQ(works[2]->Total->Visit, 777);

    // A "data" that is no list changes nothing and goes to the error block.
    bool failed = false;
    // The answer has code 200, so the code alone does not make it a success: an object in place of
    // the list must lead to the error block, and its Visit of 5 must reach no work.
    server.failNext("/api/Total/List", orchid::Fault::body(R"({"code":200,"data":{"Visit":5}})"));
    player->loadTotlesWithArray(items, [] {}, [&](const RZFailure&) { failed = true; });
    ASSERT_TRUE(settle([&] { return failed; }));
    EXPECT_EQ(works[1]->Total->Visit, 777);

    // An empty list succeeds without a request.
    const size_t before = server.requestsTo("/api/Total/List").size();
    ok = false;
    player->loadTotlesWithArray({}, [&] { ok = true; }, [](const RZFailure&) {});
    // Read without waiting, so the success block has to run inside the call itself.
    EXPECT_TRUE(ok);
    EXPECT_EQ(server.requestsTo("/api/Total/List").size(), before);
}

TEST_F(PlayerTest, AnEmptyListLoadsNothingAndHandsThePageAnEmptyList)
{
    launchToTabBar();
    player = RZFollowingWorksController::init();
    // The list and the back setting are given before the push, because the first appearance is
    // when the player would load a page.
    player->setWorks(std::vector<std::shared_ptr<RZFollowWork>> {});
    player->setCouldBack(true);
    home()->pushViewController(player, false);
    advance(0.6);
    EXPECT_FALSE(player->folioWebView->request());
    // With no current work there is nothing to offer, so the menu must not open a sheet.
    player->more();
    advance(0.5);
    EXPECT_TRUE(host->findAllByClass<RZActionSheet>().empty());
    // Signed out, the gate comes first; then nothing.
    player->comment();
    EXPECT_TRUE(signInShownThenClosed());
    // A page loaded by other means still gets a well-formed list.
    player->folioWebView->loadRequest(server.baseURL() + "/main/1");
    ASSERT_TRUE(settle([&] { return !engine()->evaluatedScripts.empty(); }));
    // The script may stand anywhere among those evaluated. Joining no IDs has to leave a valid
    // empty array, with no stray comma or missing bracket.
    EXPECT_NE(std::find(engine()->evaluatedScripts.begin(), engine()->evaluatedScripts.end(), "window.folio.workList = []"), engine()->evaluatedScripts.end());
    // And back works.
    host->tap(player->backBtn);
    advance(0.6);
    EXPECT_NE(home()->topViewController(), player);
}

TEST_F(PlayerTest, SignedOutTheGatedActionsPresentSignInAndPushNothing)
{
    openPlayer(false);
    auto seen = server.lastRequestTo("/" + idOf(1));
    ASSERT_TRUE(seen);
    // The preview may have left a cookie for the host: the player writes none when signed out.
    const size_t screens = stackSize();
    const size_t likesBefore = server.requestsTo("/api/comment/add").size();

    EXPECT_TRUE(host->tap(player->commentBtn));
    EXPECT_TRUE(signInShownThenClosed()) << "comments";
    EXPECT_TRUE(host->tap(player->iconView));
    EXPECT_TRUE(signInShownThenClosed()) << "author";
    // The counter says 2 but the list below holds one liker. The single icon expected later shows
    // that icons are made from the list, not from the counter.
    works[1]->Total->Like = 2;
    auto liker = std::make_shared<RZFans>();
    liker->User = std::make_shared<RZUser>();
    liker->User->Id = 5;
    works[1]->Likes = { liker };
    player->reloadMessage();
    advance(0.6);
    EXPECT_TRUE(host->tap(player->goodBackView));
    EXPECT_TRUE(signInShownThenClosed()) << "like badge";
    // The next line takes icons()[0], so a missing icon must end the test here.
    ASSERT_EQ(player->goodViews->icons().size(), 1u);
    EXPECT_TRUE(host->tap(player->goodViews->icons()[0]));
    EXPECT_TRUE(signInShownThenClosed()) << "liker";
    EXPECT_TRUE(host->tap(player->goodBtn));
    EXPECT_TRUE(signInShownThenClosed()) << "heart";
    EXPECT_FALSE(player->goodBtn->isSelected());
    EXPECT_EQ(server.requestsTo("/api/comment/add").size(), likesBefore) << "no like sent";
    EXPECT_EQ(stackSize(), screens) << "nothing pushed";
    EXPECT_EQ(player->index, 1);

    // The more menu and back still work.
    EXPECT_TRUE(host->tap(player->moreBtn));
    advance(0.5);
    EXPECT_EQ(host->findAllByClass<RZActionSheet>().size(), 1u);
    // The sheet is closed and given time to leave, so that the next tap reaches the back button.
    host->findByClass<RZActionSheet>()->dismiss();
    advance(0.5);
    EXPECT_TRUE(host->tap(player->backBtn));
    advance(0.6);
    EXPECT_EQ(stackSize(), screens - 1);
    EXPECT_EQ(tabBar()->tabBar()->alpha(), 1);
}

TEST_F(PlayerTest, SignedInTheOverlayOpensCommentsAuthorLikersAndAProfile)
{
    openPlayer();
    // The signed-in account's own ID, which the likers list is expected to receive.
    const int64_t me = userID("folio");
    struct Case {
        // The tap is a function so that its target is looked up when the case runs. The liker's
        // icon, for example, is fetched after the earlier screens have come and gone.
        std::function<void()> tap;
        std::string screen;
        // Checks the screen pushed (a real screen, or a placeholder's arguments).
        std::function<void(const std::shared_ptr<UIViewController>&)> check;
    };
    works[1]->Total->Like = 1;
    auto liker = std::make_shared<RZFans>();
    liker->User = std::make_shared<RZUser>();
    liker->User->Id = 42;
    works[1]->Likes = { liker };
    player->reloadMessage();
    advance(0.6);
    // Another user's page, for the user of that ID.
    auto profileOf = [](int64_t userId, std::optional<std::string> nickname) {
        // The checker runs long after profileOf has returned, so it captures its values by copy.
        // An empty nickname leaves the name unchecked, as for liker 42, who was given only an ID.
        return [userId, nickname](const std::shared_ptr<UIViewController>& c) {
            auto screen = std::dynamic_pointer_cast<RZProfileController>(c);
            ASSERT_TRUE(screen) << "the profile page";
            EXPECT_EQ(screen->type, 1);
            ASSERT_TRUE(screen->user);
            EXPECT_EQ(screen->user->Id, userId);
            if (nickname) {
                EXPECT_EQ(screen->user->Nickname, nickname);
            }
        };
    };
    const std::vector<Case> cases = {
        { [&] { host->tap(player->commentBtn); }, "comments",
            [&](const std::shared_ptr<UIViewController>& c) {
                auto screen = std::dynamic_pointer_cast<RZCommentController>(c);
                ASSERT_TRUE(screen) << "the comments screen";
                EXPECT_EQ(screen->workId, works[1]->RelateId);
                EXPECT_EQ(screen->userId, works[1]->User->Id);
                EXPECT_FALSE(screen->isLike);
                // This compares pointers, not contents. With a copy, counts changed on the
                // comments screen would not show in the player afterwards.
                EXPECT_EQ(screen->work, works[1]) << "the item itself, whose counters it changes";
            } },
        { [&] { host->tap(player->iconView); }, "profile",
            profileOf(works[1]->User->Id, works[1]->User->Nickname) },
        { [&] { host->tap(player->goodBackView); }, "likers",
            [&](const std::shared_ptr<UIViewController>& c) {
                auto screen = std::dynamic_pointer_cast<RZGoodViewController>(c);
                ASSERT_TRUE(screen) << "the likers list";
                EXPECT_EQ(screen->type, 0);
                EXPECT_EQ(screen->workID, works[1]->RelateId);
                // The user passed on is the signed-in one, unlike the comments screen, which gets
                // the work's author.
                EXPECT_EQ(screen->userID, me);
            } },
        { [&] { host->tap(player->goodViews->icons()[0]); }, "a liker's profile", profileOf(42, std::nullopt) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        c.tap();
        advance(0.6);
        auto screen = home()->topViewController();
        ASSERT_NE(screen, player);
        c.check(screen);
        EXPECT_TRUE(screen->hidesBottomBarWhenPushed);
        home()->popViewControllerAnimated(false);
        advance(0.6);
        // Each case must start from the player. If the pop failed, the next tap would go to the
        // wrong screen, so the test stops.
        ASSERT_EQ(home()->topViewController(), player);
    }
    // A work without its author opens nobody's page.
    works[1]->User = nullptr;
    player->reloadMessage();
    const size_t screens = stackSize();
    host->tap(player->iconView);
    advance(0.6);
    EXPECT_EQ(stackSize(), screens);
}
