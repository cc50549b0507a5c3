// The own page's side of the work actions through the real page and the stand-in: close and delete
// confirmed under the alert (the work it named, also when a refresh lands under it; nothing but
// "出错啦" on a refusal), the counts, the Home feed and the cache folder; privacy and its mark; a
// published draft back on the works tab; the viewer's closing count.
#include "ProfileFixture.h"

#include <Share/Controller/RZPrivacyController.h>
#include <UIKit/UICollectionViewFlowLayout.h>
#include <UIKit/UIImageView.h>

// Runs the own page's work actions (close, delete, privacy, the return after a publish, opening a
// draft) and compares the page's lists with the caches and the service afterwards. An action
// starts at a row's button or a page method, may pass through an alert, and sends its request; for
// close and delete, lists and caches move only after the answer. Those tests press alert button 1
// to confirm or 0 to cancel, wait for the request and then compare. A refusal has to leave the
// state as it was and show a toast.
class ProfileActionsTest : public ProfileFixture {
protected:
    // Searches the rows shown now by the ID of their entry, not by place, and gives null when no
    // row holds it. The result fits the current layout, so tests look a cell up again after the
    // grid may have changed.
    std::shared_ptr<RZProfileCell> cellOfWork(RZProfileController& page, int64_t id)
    {
        for (const auto& [item, cell] : cellsOf(page))
            if (cell->list && cell->list->ID == id)
                return cell;
        return nullptr;
    }
};

TEST_F(ProfileActionsTest, CloseActsOnTheWorkTheAlertNamedOnlyAfterTheServiceTookIt)
{
    struct Case {
        const char* name;
        bool refreshUnderAlert;
        bool serviceOK;
    };
    const std::vector<Case> cases = {
        { "close", false, true },
        { "a refresh lands under the alert: still the work it named", true, true },
        { "a refused close: 出错啦 and nothing else", false, false },
    };
    signIn();
    // The three passes share one service and one page, and works pile up: 2 rows in the first
    // pass, 3 and then 4 in the second, 5 in the third. Expectations are therefore relative to
    // rows and before, and the lists stay under the ten works of one page.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t older = serviceWork("旧的", true);
        const int64_t named = serviceWork("要关闭的", true);
        auto page = openOwnPage();
        ASSERT_TRUE(page);
        page->loadNewWorklist(page->collectionView());
        waitFor("/WorkV2/MyList", server.requestsTo("/WorkV2/MyList").size());
        feedOf({ named, older });
        auto cell = cellOfWork(*page, named);
        ASSERT_TRUE(cell);
        const size_t rows = page->workLists()->size();
        cell->more();
        host->tap(cell->deleteBtn);
        advance(0.5);
        auto alerts = RZAlert::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, std::optional<std::string>("确定关闭该作品？"));
        EXPECT_EQ(alerts[0].message, std::optional<std::string>("它将被放进草稿"));
        EXPECT_EQ(alerts[0].tag, 1012);
        // The named work is the newest, so it is at item 0 when the alert opens. After the refresh
        // below, item 0 is another work, so the close has to go by the work the alert named and
        // not by this index.
        EXPECT_EQ(page->deleteIndex, 0);
        size_t expectedRows = rows;
        if (c.refreshUnderAlert) {
            // A newer work arrives with a refresh: the named work moves to item 1.
            serviceWork("新来的", true);
            page->loadNewWorklist(page->collectionView());
            waitFor("/WorkV2/MyList", server.requestsTo("/WorkV2/MyList").size());
            ASSERT_EQ(page->workLists()->at(1)->ID, named);
            expectedRows = rows + 1;
        }
        // Read after the refresh, which changes the counts itself. In the second pass before is
        // (4, 1), and a taken close makes it (3, 2).
        const auto before = counts();
        if (!c.serviceOK)
            server.failNext("/WorkV2/Recycle", orchid::Fault::code(500));
        const size_t recycles = server.requestsTo("/WorkV2/Recycle").size();
        ASSERT_TRUE(RZAlert::dismissTop(1));
        EXPECT_TRUE(listed(*page->workLists(), named)) << "nothing before the answer";
        waitFor("/WorkV2/Recycle", recycles + 1);
        const auto recycle = server.lastRequestTo("/WorkV2/Recycle");
        EXPECT_EQ(param(*recycle, "workid"), std::to_string(named));
        EXPECT_EQ(listed(*page->workLists(), named), !c.serviceOK);
        EXPECT_EQ(page->workLists()->size(), c.serviceOK ? expectedRows - 1 : expectedRows);
        EXPECT_EQ(cellOfWork(*page, named) != nullptr, !c.serviceOK) << "the row goes with the work";
        EXPECT_EQ(serviceStatus(named), c.serviceOK ? "Draft" : "Published");
        EXPECT_EQ(listed(RZSqliteTool::cacheTrashLists(), named), c.serviceOK);
        EXPECT_EQ(listed(RZSqliteTool::cacheWorkLists(), named), !c.serviceOK);
        EXPECT_TRUE(listed(RZSqliteTool::cacheWorkLists(), older)) << "the work at the alert's old place stays";
        const auto after = c.serviceOK ? std::make_pair(std::max<int64_t>(0, before.first - 1), before.second + 1) : before;
        EXPECT_EQ(counts(), after);
        EXPECT_EQ(page->workCount, after.first);
        EXPECT_EQ(page->recycleWorks, after.second);
        // The feed lists the named work twice. A taken close removes both entries and leaves
        // older; a refused one leaves the three as they were.
        const std::vector<int64_t> feedAfter = c.serviceOK ? std::vector<int64_t> { older } : std::vector<int64_t> { named, named, older };
        EXPECT_EQ(feedIDs(), feedAfter);
        advance(0.1);
        EXPECT_EQ(toastShows("出错啦"), !c.serviceOK);
        advance(1.5);
        server.clearFaults();
    }
}

TEST_F(ProfileActionsTest, DeletingADraftRemovesItsRowAndCacheFolderOnlyAfterTheServiceTookIt)
{
    signIn();
    const int64_t keep = serviceWork("留着的草稿", false);
    const int64_t doomed = serviceWork("要删除的草稿", false);
    // The draft needs a folder on disk, or the check that the folder survives a refusal would have
    // nothing to find.
    storeLocally(doomed);
    auto page = openOwnPage();
    ASSERT_TRUE(page);
    page->profileHeaderSelectedWithIndex(page->header.lock(), 3);
    waitFor("/WorkV2/MyList", server.requestsTo("/WorkV2/MyList").size());
    ASSERT_EQ(ids(*page->trashLists()), (std::vector<int64_t> { doomed, keep }));
    // The refusal comes first because the draft has to outlast it to be deleted in the second
    // pass.
    for (bool serviceOK : { false, true }) {
        SCOPED_TRACE(serviceOK ? "taken" : "refused");
        auto cell = cellOfWork(*page, doomed);
        ASSERT_TRUE(cell);
        host->tap(cell->destoryBtn);
        advance(0.5);
        auto alerts = RZAlert::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, std::optional<std::string>("确定删除该作品？"));
        EXPECT_EQ(alerts[0].message, std::optional<std::string>("删除后将无法恢复"));
        if (!serviceOK)
            server.failNext("/WorkV2/Delete", orchid::Fault::code(500));
        const size_t sent = server.requestsTo("/WorkV2/Delete").size();
        ASSERT_TRUE(RZAlert::dismissTop(1));
        waitFor("/WorkV2/Delete", sent + 1);
        EXPECT_EQ(listed(*page->trashLists(), doomed), !serviceOK);
        EXPECT_EQ(exists(cacheFolder(doomed)), !serviceOK);
        EXPECT_EQ(RZSqliteTool::searchTrashWithID(doomed) != nullptr, !serviceOK);
        EXPECT_TRUE(listed(*page->trashLists(), keep));
        advance(0.1);
        EXPECT_EQ(toastShows("出错啦"), !serviceOK);
        // Gives the refused pass's toast time to go, since the second pass checks that none shows.
        advance(1.5);
        server.clearFaults();
    }
    // "取消" changes nothing.
    auto cell = cellOfWork(*page, keep);
    ASSERT_TRUE(cell);
    const size_t sent = server.requestsTo("/WorkV2/Delete").size();
    host->tap(cell->destoryBtn);
    advance(0.5);
    ASSERT_TRUE(RZAlert::dismissTop(0));
    // Time for a wrongly sent request to arrive; without it the unchanged total would prove
    // little.
    advance(1);
    EXPECT_EQ(server.requestsTo("/WorkV2/Delete").size(), sent);
    EXPECT_TRUE(listed(*page->trashLists(), keep));
}

TEST_F(ProfileActionsTest, PrivacySendsTheVisibilityAndTheRowShowsItsMark)
{
    signIn();
    const int64_t id = serviceWork("私人的", true);
    auto page = openOwnPage();
    ASSERT_TRUE(page);
    auto cell = cellOfWork(*page, id);
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->privacyImageView->isHidden());
    cell->more();
    host->tap(cell->privacyBtn);
    advance(1);
    auto privacy = std::dynamic_pointer_cast<RZPrivacyController>(front());
    ASSERT_TRUE(privacy) << frontName();
    EXPECT_EQ(privacy->type, 1);
    ASSERT_TRUE(privacy->list);
    EXPECT_EQ(privacy->list->ID, id);
    // The privacy screen's answer: "only me" (row 1).
    page->settingWorkVisibilityWith(NSIndexPath::indexPathForRow(1, 0), privacy->list);
    waitFor("/WorkV2/VisibilityWork", 1);
    auto sent = server.lastRequestTo("/WorkV2/VisibilityWork");
    // Row and visibility are numbered differently: row 1 is sent as Visibility 2, and the same 2
    // is written to Public in the works cache.
    EXPECT_NE(sent->body.find("\"Visibility\":2"), std::string::npos) << sent->body;
    EXPECT_EQ(RZSqliteTool::searchListWithID(id)->Public, 2);
    privacy->dismissViewControllerAnimated(false);
    advance(1);
    cell = cellOfWork(*page, id);
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->privacyImageView->isHidden());
    EXPECT_EQ(cell->privacyImageView->image(), UIImage::imageNamed("only_self"));

    // A password: visibility 4 with the password, the friends' mark.
    page->settingWorkPassWordWith("1234", page->workLists()->front());
    waitFor("/WorkV2/VisibilityWork", 2);
    sent = server.lastRequestTo("/WorkV2/VisibilityWork");
    EXPECT_NE(sent->body.find("\"accessPwd\":\"1234\""), std::string::npos) << sent->body;
    EXPECT_EQ(server.state()["works"][std::to_string(id)]["Visibility"], 4);
    EXPECT_EQ(cellOfWork(*page, id)->privacyImageView->image(), UIImage::imageNamed("only_friends"));
}

TEST_F(ProfileActionsTest, APublishedDraftBringsTheWorksTabBackWithTheListsReadAgain)
{
    signIn();
    serviceWork("作品", true);
    const int64_t draft = serviceWork("草稿", false);
    auto page = openOwnPage();
    ASSERT_TRUE(page);
    auto header = page->header.lock();
    ASSERT_TRUE(header);
    host->tap(std::static_pointer_cast<UIView>(header->trashBtn));
    waitFor("/WorkV2/MyList", server.requestsTo("/WorkV2/MyList").size());
    ASSERT_TRUE(page->isTrash);
    // The share page stores the published draft in the works cache and runs the page's block.
    auto entry = RZSqliteTool::searchTrashWithID(draft);
    // The entry is read before the draft is deleted, because its dictionary is what goes into the
    // works cache. Both caches have to be right before the block runs, as the page's lists are
    // read from them again.
    ASSERT_TRUE(entry);
    ASSERT_TRUE(RZSqliteTool::saveWorkList(NSObjectDictAndModel::toDictionary(*entry)));
    ASSERT_TRUE(RZSqliteTool::deleteTrashWithID(draft));
    page->shareBackBlock()();
    advance(0.5);
    EXPECT_FALSE(page->isTrash);
    EXPECT_EQ(page->collectionView()->collectionViewLayout(), page->flow1());
    EXPECT_DOUBLE_EQ(header->arrowImageView->frame().origin.x, 0);
    EXPECT_TRUE(listed(*page->workLists(), draft));
    // The drafts button has to take taps again, or the user could not return to the drafts tab.
    EXPECT_TRUE(header->trashBtn->isUserInteractionEnabled());
}

TEST_F(ProfileActionsTest, TheViewersCloseMovesTheCountsAndNeverBelowNoWorks)
{
    // No sign-in and no tab bar: the counts are set by hand on a bare page. From (3, 1) a close
    // gives (2, 2); from (0, 0) the works stay at 0 while the drafts still rise to 1.
    auto page = RZProfileController::create();
    struct Case {
        int64_t works, drafts, worksAfter, draftsAfter;
    };
    for (const auto& c : std::vector<Case> { { 3, 1, 2, 2 }, { 0, 0, 0, 1 } }) {
        page->workCount = c.works;
        page->recycleWorks = c.drafts;
        page->deleteWork();
        EXPECT_EQ(page->workCount, c.worksAfter);
        EXPECT_EQ(page->recycleWorks, c.draftsAfter);
    }
}

TEST_F(ProfileActionsTest, ATappedDraftOpensTheEditorAndALegacyWorkTheOldEditionAlert)
{
    signIn();
    const int64_t legacy = serviceWork("第一版的草稿", false);
    const int64_t draft = serviceWork("草稿", false);
    ASSERT_TRUE(server.setWorkLegacy(legacy, true));
    auto page = openOwnPage();
    ASSERT_TRUE(page);
    page->profileHeaderSelectedWithIndex(page->header.lock(), 3);
    waitFor("/WorkV2/MyList", server.requestsTo("/WorkV2/MyList").size());
    // The legacy draft is made first, so the newest-first list puts it at item 1 and the ordinary
    // draft at item 0; the two taps below rely on these places.
    ASSERT_EQ(ids(*page->trashLists()), (std::vector<int64_t> { draft, legacy }));
    auto stack = page->navigationController();
    ASSERT_TRUE(stack);

    // No stored copy: downloaded, stored, and the editor pushed on the page's own stack.
    page->didSelectItemAtIndexPath(*page->collectionView(), NSIndexPath::indexPathForItem(0, 0));
    waitFor("/WorkV2/WorkData", 1);
    auto editor = std::dynamic_pointer_cast<RZFolioEditController>(stack->topViewController());
    ASSERT_TRUE(editor) << "the editor";
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->integerForKey("SettingWorkID"), draft);
    EXPECT_TRUE(RZSqliteTool::searchPublishWithID(draft));
    ASSERT_TRUE(editor->shareBackBlock) << "the editor brings the works tab back after a publish";
    // Back to the page first, so that the later check, the page still on top, means that no editor
    // was pushed for the legacy work.
    stack->popToRootViewControllerAnimated(false);
    advance(1);

    // A work of the first edition: the old-edition alert, no editor.
    page->didSelectItemAtIndexPath(*page->collectionView(), NSIndexPath::indexPathForItem(1, 0));
    // The total of 2 shows that the legacy work is asked for as well; the alert comes in place of
    // storing the copy and opening the editor.
    waitFor("/WorkV2/WorkData", 2);
    EXPECT_EQ(stack->topViewController(), std::static_pointer_cast<UIViewController>(page));
    auto alerts = RZAlert::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].tag, 2000);
    EXPECT_EQ(alerts[0].title, std::optional<std::string>("提示"));
    EXPECT_FALSE(RZSqliteTool::searchPublishWithID(legacy)) << "nothing stored";
    ASSERT_TRUE(RZAlert::dismissTop(0));
    advance(1);
}
