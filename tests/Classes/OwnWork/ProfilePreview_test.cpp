/*
 * Drives the viewer of the user's own works as a person would: it opens two published works on the
 * Profile tab's stack, taps the more button, picks an entry by its tag and answers the alert that
 * follows. The tests then compare what the viewer does on screen with what reached the delegate,
 * the store and the service. openViewer has to run first, since it fills the members that the
 * other helpers use. The works, counts and feed come from OwnWorkFixture, so the results can be
 * read in the same way as for the actions alone.
 */
#include "OwnWorkFixture.h"

#include <Main/View/RZActionSheet.h>
#include <Preview/RZProfilePreviewController.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIScreen.h>

namespace {

// Stands in for the page that opened the viewer. Despite its name, deleteWork is what the viewer
// calls after a successful close, so the tests count closes with it.
struct DeleteWorkCounter : ProfilePreviewControllerDelegate {
    int closed = 0;
    void deleteWork() override { ++closed; }
};

class ProfilePreviewTest : public OwnWorkFixture {
protected:
    // Two published works of the demo user; the viewer opened on the first as the profile page opens
    // it, pushed on the Profile tab's stack.
    void openViewer(int64_t position = 0)
    {
        launchToTabBar();
        signIn();
        first = ownWork("第一个作品", true, 3);
        second = ownWork("第二个作品", true, 3);
        // Tab 1 is the Profile tab, and its controller is the stack the viewer is pushed on.
        tabBar()->tabButtonTapped(1);
        advance(0.5);
        profileStack = tabBar()->controllers()[1];
        viewer = RZProfilePreviewController::create();
        counter = std::make_shared<DeleteWorkCounter>();
        viewer->setDelegate(counter);
        // The works and the starting index are set before the push, so the viewer has them when it
        // comes on screen.
        viewer->setWorks(std::vector<std::shared_ptr<RZWorkList>> { first, second });
        viewer->setIndex(position);
        profileStack->pushViewController(viewer, true);
        advance(0.6);
    }
    // Returns null when no sheet came up, so callers assert on the result before they use it.
    std::shared_ptr<RZActionSheet> openMenu()
    {
        EXPECT_TRUE(host->tap(viewer->moreBtn));
        advance(0.4);
        return host->findByClass<RZActionSheet>();
    }
    // The tag, not the position, picks the entry: 10 closes, 12 edits, 6 opens the privacy page
    // and 11 republishes. A failed ASSERT in here ends only this helper, and the calling test goes
    // on with its next line.
    void choose(long tag)
    {
        auto sheet = openMenu();
        ASSERT_TRUE(sheet);
        std::shared_ptr<UIButton> entry;
        for (const auto& b : sheet->buttons)
            if (b->tag() == tag)
                entry = b;
        ASSERT_TRUE(entry) << tag;
        ASSERT_TRUE(host->tap(entry));
        advance(0.4);
    }
    // Compares pointers. The test's own reference keeps the viewer alive after a pop, so the
    // comparison stays valid then.
    bool viewerOnStack() const
    {
        for (const auto& c : profileStack->viewControllers())
            if (c == viewer)
                return true;
        return false;
    }
    // The fixture's editorOnTop looks at the tab bar's own navigation controller, while the viewer
    // pushes its editor on the Profile tab's stack, so that one is read here.
    std::shared_ptr<RZFolioEditController> editorOnProfileStack() const
    {
        return std::dynamic_pointer_cast<RZFolioEditController>(profileStack->topViewController());
    }

    std::shared_ptr<RZWorkList> first, second;
    std::shared_ptr<RZNavigationController> profileStack;
    std::shared_ptr<RZProfilePreviewController> viewer;
    std::shared_ptr<DeleteWorkCounter> counter;
};

} // namespace

TEST_F(ProfilePreviewTest, TheMoreMenuHoldsTheOwnersItemsWithTheirTags)
{
    openViewer();
    EXPECT_TRUE(viewer->couldBack) << "the back button shows";
    ASSERT_TRUE(viewer->backBtn);
    auto sheet = openMenu();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet, viewer->menu());
    std::vector<std::string> names;
    std::vector<long> tags;
    // Buttons and actions run in parallel: the button at i shows the name of the action at i.
    for (size_t i = 0; i < sheet->buttons.size(); ++i) {
        names.push_back(sheet->actions[i]->actionName);
        tags.push_back(sheet->buttons[i]->tag());
    }
    EXPECT_EQ(names, (std::vector<std::string> { "微信好友", "微信朋友圈", "新浪微博", "QQ", "QQ空间", "复制链接", "二维码", "编辑", "隐私", "重新发布", "关闭作品" }));
    // Tags do not follow the order on screen. "二维码" is seventh but has tag 9, and "关闭作品" is last
    // with tag 10, so a moved entry must keep its tag.
    EXPECT_EQ(tags, (std::vector<long> { 0, 1, 2, 3, 4, 5, 9, 12, 6, 11, 10 }));
    sheet->dismiss();
    // Lets go of the test's own reference, which could otherwise keep the dismissed sheet alive
    // and make the check on menu() fail.
    sheet.reset();
    advance(0.5);
    EXPECT_FALSE(viewer->menu()) << "the sheet goes with its window";
}

TEST_F(ProfilePreviewTest, TheAvatarLeadsBackToTheProfilePage)
{
    openViewer();
    ASSERT_TRUE(host->tap(viewer->iconView));
    advance(0.6);
    EXPECT_FALSE(viewerOnStack());
    EXPECT_EQ(profileStack->viewControllers().size(), 1u) << "no author page pushed";
}

// Follows one successful close through every place it shows: service, both lists, counts, feed,
// delegate and stack.
TEST_F(ProfilePreviewTest, ClosingAWorkMovesItToTheDraftsTellsTheDelegateAndPops)
{
    openViewer();
    // Set by hand so the result is known: closing one work turns 2 published and 0 drafts into 1
    // and 1.
    setCounts(2, 0);
    feedOf({ first->ID, second->ID });
    choose(10);
    auto alerts = RZAlert::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].tag, 1012);
    EXPECT_EQ(alerts[0].title.value_or(""), "确定关闭该作品？");
    ASSERT_TRUE(RZAlert::dismissTop(1));
    ASSERT_TRUE(settle([&] { return counter->closed > 0; }));
    EXPECT_EQ(counter->closed, 1);
    // The delegate may be told before the pop has finished, so the stack is read only after some
    // time has passed.
    advance(0.6);
    EXPECT_FALSE(viewerOnStack()) << "popped";
    EXPECT_EQ(serviceStatus(first->ID), "Draft");
    EXPECT_EQ(serviceStatus(second->ID), "Published");
    EXPECT_FALSE(listed(RZSqliteTool::cacheWorkLists(), first->ID));
    EXPECT_TRUE(listed(RZSqliteTool::cacheTrashLists(), first->ID));
    EXPECT_EQ(counts(), std::make_pair(int64_t(1), int64_t(1)));
    EXPECT_EQ(feedIDs(), std::vector<int64_t> { second->ID });
}

// The work is fixed when the alert opens. If the confirmation read the viewer's index instead,
// moving on to the second work would close the wrong one.
TEST_F(ProfilePreviewTest, TheConfirmationClosesTheWorkShownWhenItCameUp)
{
    openViewer(0);
    choose(10);
    ASSERT_EQ(RZAlert::visibleAlerts().size(), 1u);
    // The page moves on to the next work under the alert.
    viewer->setIndex(1);
    ASSERT_TRUE(RZAlert::dismissTop(1));
    ASSERT_TRUE(settle([&] { return counter->closed > 0; }));
    EXPECT_EQ(serviceStatus(first->ID), "Draft") << "the work named by the alert";
    EXPECT_EQ(serviceStatus(second->ID), "Published");
}

// A refusal has no delegate call to wait for, so the error toast marks the answer.
TEST_F(ProfilePreviewTest, ARefusedCloseChangesNothingAndTheViewerStays)
{
    openViewer();
    setCounts(2, 0);
    server.failNext("/WorkV2/Recycle", orchid::Fault::code(500));
    choose(10);
    ASSERT_TRUE(RZAlert::dismissTop(1));
    ASSERT_TRUE(settle([&] { return toastShows("出错啦"); }));
    // Leaves room for a late pop or delegate call, which would otherwise slip past the checks
    // below.
    advance(1);
    EXPECT_EQ(counter->closed, 0);
    EXPECT_TRUE(viewerOnStack());
    EXPECT_TRUE(listed(RZSqliteTool::cacheWorkLists(), first->ID));
    EXPECT_FALSE(listed(RZSqliteTool::cacheTrashLists(), first->ID));
    EXPECT_EQ(counts(), std::make_pair(int64_t(2), int64_t(0)));
    EXPECT_EQ(serviceStatus(first->ID), "Published");
}

TEST_F(ProfilePreviewTest, EditOpensTheStoredWorkOrDownloadsIt)
{
    openViewer();
    // The first work has a stored copy, the second only the service's.
    RZPublishModel work;
    work.ID = first->ID;
    work.Name = "本机的副本";
    ASSERT_TRUE(RZSqliteTool::savePublish(work));
    // Both works have version 3 in the list and none stored, so whether a copy is stored is the
    // only thing that decides between opening and downloading.
    for (int64_t position : { 0, 1 }) {
        const bool storedCopy = position == 0;
        const auto entry = position == 0 ? first : second;
        SCOPED_TRACE(storedCopy ? "stored" : "downloaded");
        viewer->setIndex(position);
        // Cleared on every pass, so the number of WorkData requests is that of this edit: 0 for
        // the stored work, 1 for the other.
        server.clearRequests();
        choose(12);
        ASSERT_TRUE(settle([&] { return editorOnProfileStack() != nullptr; }));
        advance(1);
        auto editor = editorOnProfileStack();
        EXPECT_EQ(editor->publishModel->ID, entry->ID);
        EXPECT_EQ(editor->publishModel->Name.value_or(""), storedCopy ? "本机的副本" : "第二个作品");
        EXPECT_EQ(editor->workVer, 3);
        EXPECT_EQ(server.requestsTo("/WorkV2/WorkData").size(), storedCopy ? 0u : 1u);
        EXPECT_EQ(NSUserDefaults::standardUserDefaults()->integerForKey("SettingWorkID"), entry->ID);
        if (storedCopy) {
            // Compares the pointers: for a stored work, viewer and editor share one model object.
            EXPECT_EQ(viewer->pulishModel, editor->publishModel);
        }
        // The editor has to leave the stack before the next pass, because choose taps the viewer's
        // own more button.
        profileStack->popToViewController(viewer, false);
        advance(1);
        ASSERT_EQ(profileStack->topViewController(), viewer);
    }
}

// The work has no stored copy, so choosing edit leads to a download, which the service refuses for
// a legacy work. The viewer must show the alert and neither open an editor nor store anything.
TEST_F(ProfilePreviewTest, ALegacyWorkShowsTheOldEditionAlertWhoseButtonOpensTheLegacyPage)
{
    openViewer();
    ASSERT_TRUE(server.setWorkLegacy(first->ID));
    choose(12);
    ASSERT_TRUE(settle([&] { return !RZAlert::visibleAlerts().empty(); }));
    auto alerts = RZAlert::visibleAlerts();
    EXPECT_EQ(alerts[0].tag, 2000);
    EXPECT_EQ(alerts[0].buttons, (std::vector<std::string> { "知道了", "去下载" }));
    app->clearOpenedURLs();
    ASSERT_TRUE(RZAlert::dismissTop(1));
    ASSERT_EQ(app->openedURLs().size(), 1u);
    EXPECT_EQ(app->openedURLs()[0], server.baseURL() + "/oldlove.html");
    EXPECT_FALSE(editorOnProfileStack());
    EXPECT_FALSE(RZSqliteTool::searchPublishWithID(first->ID));
}

TEST_F(ProfilePreviewTest, PrivacyAndRepublishArePresentedInTheirOwnStacks)
{
    openViewer();
    choose(6);
    advance(0.6);
    auto privacy = std::dynamic_pointer_cast<RZPrivacyController>(front());
    ASSERT_TRUE(privacy);
    auto stack = std::dynamic_pointer_cast<RZNavigationController>(privacy->navigationController());
    ASSERT_TRUE(stack);
    EXPECT_TRUE(stack->presentingViewController()) << "presented in its own stack";
    EXPECT_EQ(privacy->type, 1);
    EXPECT_EQ(privacy->list, first);
    // Its answer goes through the shared actions: the visibility reaches the service and the cache.
    viewer->settingWorkVisibilityWith(NSIndexPath::indexPathForRow(1, 0), first);
    // Row 1 stands for visibility 2, and ownWork made the work with 1, so the change can be seen.
    // The request is awaited first and the entry second, as the entry follows the answer.
    ASSERT_TRUE(server.waitForRequests("/WorkV2/VisibilityWork", 1));
    ASSERT_TRUE(settle([&] { return first->Public == 2; }));
    EXPECT_EQ(RZSqliteTool::searchListWithID(first->ID)->Public, 2);
    // The privacy stack must be gone before the next choice from the menu, since it covers the
    // viewer.
    stack->dismissViewControllerAnimated(false);
    advance(0.6);
    ASSERT_EQ(front(), viewer);

    choose(11);
    advance(0.6);
    auto share = std::dynamic_pointer_cast<RZShareMessageEditController>(front());
    ASSERT_TRUE(share);
    EXPECT_TRUE(share->navigationController() && share->navigationController()->presentingViewController());
    // The page holds the viewer through a weak pointer, hence the lock.
    EXPECT_EQ(share->precentVc.lock(), viewer);
    EXPECT_EQ(share->list(), first);
    share->navigationController()->dismissViewControllerAnimated(false);
    advance(0.6);
}

// The more button shows "more work_btn": its dots stand upright where the player's lie flat.
TEST_F(ProfilePreviewTest, TheMoreButtonShowsTheOwnersPicture)
{
    openViewer();
    advance(1);
    auto screen = host->renderScreen();
    ASSERT_TRUE(screen);
    host->screenshot((tempDir / "viewer.png").string());
    const CGPoint c = host->screenPointOf(viewer->moreBtn);
    // Positions are in points and the picture is in pixels. At a scale of 2, a spot 7 points above
    // a centre at y = 50 is read from pixel row 86.
    const double s = UIScreen::mainScreen()->scale();
    // Averages the three colour channels and ignores the top byte, so pure white gives (255 + 255
    // + 255) / 3 = 255.
    auto brightness = [&](double dx, double dy) {
        const uint32_t p = screen->pixelAt(size_t((c.x + dx) * s), size_t((c.y + dy) * s));
        return (int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF)) / 3;
    };
    // The picture is told by its shape: bright at the centre and 7 points above and below it,
    // darker 7 points to either side. Dots lying flat would fail both loops.
    for (double dy : { -7.0, 0.0, 7.0 })
        EXPECT_GT(brightness(0, dy), 235) << "an upright dot at " << dy;
    for (double dx : { -7.0, 7.0 })
        EXPECT_LT(brightness(dx, 0), 200) << "no flat dot at " << dx;
    EXPECT_GT(brightness(0, -19), 200) << "the white ring at the top";
}
