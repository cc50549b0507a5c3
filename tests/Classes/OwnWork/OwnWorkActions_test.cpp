/*
 * Checks how a user's own work is edited, downloaded, given a visibility or password, closed and
 * deleted through RZOwnWorkActions, against the local service and the per-user store. The usual
 * path is to make a work with ownWork, start an action from a pushed host, wait in settle for its
 * answer, and then compare screen, store and service. Actions answer later, so a check placed
 * before settle sees the state while the request is under way, and one placed after it sees the
 * outcome. The tables run their cases in one app session, so faults, alerts, opened addresses and
 * results are cleared between cases wherever a later check would pick them up.
 */
#include "OwnWorkFixture.h"

namespace {

using OwnWorkActionsTest = OwnWorkFixture;

} // namespace

// The editor version check: which copy is edited and which version the editor gets.
TEST_F(OwnWorkActionsTest, TheVersionCheckChoosesTheStoredWorkOrTheDownload)
{
    struct Case {
        const char* name;
        bool storedWork;
        int64_t storedVersion; // 0: none stored
        int64_t listVersion;
        bool download;
        int64_t version;       // handed to the editor (stored work only)
        int64_t versionAfter;  // stored after the check
    };
    // Only a stored version lower than the list's, or a missing work, leads to a download. In the
    // second row 2 < 3 downloads and the stored version stays 2, because the check itself does not
    // record the newer one. The list's version is written only where none was stored, as in the
    // first row, where 0 becomes 3.
    const Case cases[] = {
        { "a stored work, no version: the list's is stored and used", true, 0, 3, false, 3, 3 },
        { "a stored version lower than the list's downloads", true, 2, 3, true, 0, 2 },
        { "an equal stored version edits the stored work", true, 3, 3, false, 3, 3 },
        { "a higher stored version edits the stored work with it", true, 5, 3, false, 5, 5 },
        { "no stored work, no version: download, the list's is stored", false, 0, 4, true, 0, 4 },
        { "no stored work, a version: download", false, 6, 4, true, 0, 6 },
    };
    signIn();
    int64_t id = 900;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own ID, 901 to 906, so a work or version stored by an earlier row
        // cannot be found by a later one.
        ++id;
        if (c.storedWork) {
            RZPublishModel work;
            work.ID = id;
            work.ThemeId = 1;
            ASSERT_TRUE(RZSqliteTool::savePublish(work));
        }
        // A zero is not saved as a version: the row stands for a work without any version record,
        // which is a different case from a low version.
        if (c.storedVersion) {
            ASSERT_TRUE(RZSqliteTool::saveWorkVerWith(id, c.storedVersion));
        }
        RZWorkList entry;
        entry.ID = id;
        entry.EditorVer = c.listVersion;
        // Differs from the ThemeId 1 of the stored work, so the check below can tell that the plan
        // took the list's theme over the stored one.
        entry.ThemeId = 42;
        auto plan = RZOwnWorkActions::editPlan(entry);
        EXPECT_EQ(plan.download(), c.download);
        // The plan's stored work is only read when no download is due. For the download rows the 0
        // in the version column is a filler and is not compared.
        if (!c.download) {
            EXPECT_EQ(plan.version, c.version);
            EXPECT_EQ(plan.stored->ID, id);
            EXPECT_EQ(plan.stored->ThemeId, 42) << "the list's theme";
        }
        EXPECT_EQ(RZSqliteTool::searchWorkVerWith(id), c.versionAfter);
    }
}

// The edit with a stored copy is finished locally. No version was stored for the work, so the
// version check takes the list's 3 and hands it to the editor.
TEST_F(OwnWorkActionsTest, EditingAStoredWorkOpensTheEditorWithoutADownload)
{
    auto entry = ownWork("存着的作品", true, 3);
    RZPublishModel work;
    work.ID = entry->ID;
    // The name differs from the title on the service, which shows below which of the two copies
    // the editor got.
    work.Name = "本机的副本";
    ASSERT_TRUE(RZSqliteTool::savePublish(work));
    auto host = pushHost();
    auto actions = RZOwnWorkActions::create(host);
    // Forgets what setting up the work sent, so the later check on WorkData speaks of the edit
    // alone.
    server.clearRequests();
    int shareBacks = 0;
    actions->edit(entry, [&] { ++shareBacks; });
    advance(1);
    auto editor = editorOnTop();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->publishModel->Name.value_or(""), "本机的副本");
    EXPECT_EQ(editor->publishModel->ThemeId, 7);
    EXPECT_EQ(editor->workVer, 3);
    EXPECT_TRUE(editor->hidesBottomBarWhenPushed);
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->integerForKey("SettingWorkID"), entry->ID);
    EXPECT_TRUE(server.requestsTo("/WorkV2/WorkData").empty());
    ASSERT_TRUE(editor->shareBackBlock);
    // Called by hand in place of a real share, to prove that the editor holds the very block given
    // to edit and not just some block.
    editor->shareBackBlock();
    EXPECT_EQ(shareBacks, 1) << "the caller's share-back block goes to the editor";
}

// Nothing is saved with savePublish here, so the same edit call has to fetch the work. The
// download must then leave both the work and its version 4 in the store, where a next edit would
// find them.
TEST_F(OwnWorkActionsTest, EditingWithoutAStoredWorkDownloadsAndStoresIt)
{
    auto entry = ownWork("服务上的作品", true, 4);
    auto host = pushHost();
    auto actions = RZOwnWorkActions::create(host);
    actions->edit(entry);
    // Looked for before settle runs, while the answer is still to come. The same text must be gone
    // once the editor is up.
    EXPECT_TRUE(toastShows("努力加载中"));
    ASSERT_TRUE(settle([&] { return editorOnTop() != nullptr; }));
    advance(1);
    auto editor = editorOnTop();
    EXPECT_EQ(editor->publishModel->ID, entry->ID);
    EXPECT_EQ(editor->publishModel->ThemeId, 7);
    EXPECT_EQ(editor->workVer, 4);
    EXPECT_FALSE(toastShows("努力加载中"));
    auto stored = RZSqliteTool::searchPublishWithID(entry->ID);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Name.value_or(""), "服务上的作品") << "the service's copy";
    EXPECT_EQ(RZSqliteTool::searchWorkVerWith(entry->ID), 4);
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->integerForKey("SettingWorkID"), entry->ID);
    auto seen = server.lastRequestTo("/WorkV2/WorkData");
    ASSERT_TRUE(seen);
    EXPECT_EQ(JSON::integerOr(Json::parse(seen->body), "workId", 0), entry->ID);
}

// A failed download: the legacy alert for a "旧版" message, else "出错啦"; the editor never opens.
TEST_F(OwnWorkActionsTest, AFailedDownloadShowsTheOldEditionAlertOrAnError)
{
    struct Case {
        const char* name;
        std::optional<orchid::Fault> fault; // none: the work is marked legacy
        bool oldEdition;
    };
    // Both the code and the shape of the answer count. The third row carries "旧版" inside an
    // object, which must not bring up the legacy alert, and the last two rows answer with code 200
    // but hold no usable work, so they must end as errors too.
    const Case cases[] = {
        { "a legacy work", std::nullopt, true },
        { "another message", orchid::Fault::body(R"({"code":1001,"message":"作品不存在","data":null})"), false },
        { "a message that is no text", orchid::Fault::body(R"({"code":1001,"message":{"text":"旧版"},"data":null})"), false },
        { "no answer", orchid::Fault::status(500), false },
        { "an answer that is not a work", orchid::Fault::body(R"({"code":200,"message":"ok","data":[1,2]})"), false },
        { "a work without pages", orchid::Fault::body(R"({"code":200,"message":"ok","data":{"Name":"x"}})"), false },
    };
    // One entry serves all the cases. That works because a failed download stores nothing, so each
    // case starts without a local copy.
    auto entry = ownWork("旧作品", true, 2);
    auto host = pushHost();
    auto actions = RZOwnWorkActions::create(host);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The alert of the legacy case is not dismissed by this test, and left standing it would
        // break the check for no alerts in the next case.
        RZAlert::reset();
        app->clearOpenedURLs();
        server.clearFaults();
        // True only for the row without a fault. The other rows take the mark off again, so that
        // their own fault decides the answer.
        ASSERT_TRUE(server.setWorkLegacy(entry->ID, !c.fault));
        if (c.fault)
            server.failNext("/WorkV2/WorkData", *c.fault);
        // Requests add up over the cases, so the wait below looks for more than this count.
        // Waiting for any request at all would end at once from the second case on.
        const size_t before = server.requestsTo("/WorkV2/WorkData").size();
        // Calls download directly, so the version check plays no part in which cases reach the
        // service.
        actions->download(entry);
        ASSERT_TRUE(settle([&] { return server.requestsTo("/WorkV2/WorkData").size() > before && !toastShows("努力加载中"); }));
        advance(0.1);
        EXPECT_FALSE(editorOnTop());
        EXPECT_FALSE(RZSqliteTool::searchPublishWithID(entry->ID)) << "nothing stored";
        auto alerts = RZAlert::visibleAlerts();
        if (c.oldEdition) {
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0].tag, 2000);
            EXPECT_EQ(alerts[0].title.value_or(""), "提示");
            EXPECT_EQ(alerts[0].message.value_or(""), "抱歉！新版不支持修改旧版作品。您可以下载Folio怀旧版\n修改此作品。");
            EXPECT_EQ(alerts[0].buttons, (std::vector<std::string> { "知道了", "去下载" }));
            EXPECT_FALSE(toastShows("出错啦"));
        } else {
            EXPECT_TRUE(alerts.empty());
            EXPECT_TRUE(toastShows("出错啦"));
        }
        // Gives the error toast time to go, since the next case looks for the same text.
        advance(1);
    }
}

// Button 0 is "知道了" and button 1 "去下载", in the order of the alert's buttons. Only the second may
// open a page, and its address is built on the configured service's base address.
TEST_F(OwnWorkActionsTest, TheOldEditionAlertsDownloadButtonOpensTheLegacyPageOnTheMainHost)
{
    auto entry = ownWork("旧作品", true, 2);
    ASSERT_TRUE(server.setWorkLegacy(entry->ID));
    auto actions = RZOwnWorkActions::create(pushHost());
    for (long button : { 0L, 1L }) {
        app->clearOpenedURLs();
        actions->download(entry);
        ASSERT_TRUE(settle([&] { return !RZAlert::visibleAlerts().empty(); }));
        ASSERT_TRUE(RZAlert::dismissTop(button));
        if (button == 0) {
            EXPECT_TRUE(app->openedURLs().empty()) << "知道了";
        } else {
            ASSERT_EQ(app->openedURLs().size(), 1u);
            EXPECT_EQ(app->openedURLs()[0], server.baseURL() + "/oldlove.html");
        }
        advance(1);
    }
}

// Three changes follow one another on the same entry: a visibility, a password, and a refused
// visibility that must leave the state of the second in place.
TEST_F(OwnWorkActionsTest, VisibilityAndPasswordChangeTheEntryAndTheCacheOnlyOnSuccess)
{
    auto entry = ownWork("隐私", true);
    auto actions = RZOwnWorkActions::create(pushHost());
    std::optional<bool> result;
    actions->setVisibility(entry, 1, [&](bool ok) { result = ok; });
    ASSERT_TRUE(settle([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    auto seen = Json::parse(server.lastRequestTo("/WorkV2/VisibilityWork")->body);
    // Compares the whole body, so an additional field would fail the check as well as a missing
    // one.
    EXPECT_EQ(seen, (Json { { "Visibility", 1 }, { "workId", entry->ID } }));

    // Emptied before each further call. With the old value still in it, settle would return at
    // once and the checks would read the previous answer.
    result.reset();
    actions->setAccessPassword(entry, "1234", [&](bool ok) { result = ok; });
    ASSERT_TRUE(settle([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    seen = Json::parse(server.lastRequestTo("/WorkV2/VisibilityWork")->body);
    // Setting a password is sent as visibility 4 together with the password, in one request.
    EXPECT_EQ(seen, (Json { { "accessPwd", "1234" }, { "Visibility", 4 }, { "workId", entry->ID } }));
    EXPECT_EQ(entry->Public, 4);
    // The entry in memory and its row in the database are separate copies, so both are checked.
    EXPECT_EQ(RZSqliteTool::searchListWithID(entry->ID)->Public, 4);

    result.reset();
    server.failNext("/WorkV2/VisibilityWork", orchid::Fault::code(500));
    actions->setVisibility(entry, 2, [&](bool ok) { result = ok; });
    ASSERT_TRUE(settle([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    // The refused call asked for 2. Still finding 4 shows that the entry is not changed ahead of
    // the answer and left that way.
    EXPECT_EQ(entry->Public, 4);
    EXPECT_EQ(RZSqliteTool::searchListWithID(entry->ID)->Public, 4);
}

TEST_F(OwnWorkActionsTest, TheConfirmationNamesTheWorkItShowedFor)
{
    signIn();
    auto actions = RZOwnWorkActions::create(pushHost());
    std::vector<int64_t> confirmed;
    // The IDs 11 and 12 belong to no work made here: the confirmation only asks and passes the ID
    // on, and closing or deleting is left to the callback.
    actions->confirmClose(11, [&](int64_t id) { confirmed.push_back(id); });
    auto alerts = RZAlert::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].tag, 1012);
    EXPECT_EQ(alerts[0].title.value_or(""), "确定关闭该作品？");
    EXPECT_EQ(alerts[0].message.value_or(""), "它将被放进草稿");
    EXPECT_EQ(alerts[0].buttons, (std::vector<std::string> { "取消", "确定" }));
    RZAlert::dismissTop(0);
    EXPECT_TRUE(confirmed.empty()) << "取消";

    actions->confirmDelete(12, [&](int64_t id) { confirmed.push_back(id); });
    alerts = RZAlert::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title.value_or(""), "确定删除该作品？");
    EXPECT_EQ(alerts[0].message.value_or(""), "删除后将无法恢复");
    RZAlert::dismissTop(1);
    // Holds 12 alone, so the cancelled 11 was not kept and delivered with the later confirmation.
    EXPECT_EQ(confirmed, std::vector<int64_t> { 12 });
}

// Close and delete: what changes once the service agreed, and that nothing does when it refused.
TEST_F(OwnWorkActionsTest, CloseAndDeleteChangeTheStoreOnlyAfterTheServiceAgreed)
{
    struct Case {
        const char* name;
        bool close;        // else delete
        bool serviceOK;
        std::pair<int64_t, int64_t> countsBefore;
        std::pair<int64_t, int64_t> countsAfter;
    };
    // The pairs are published works, then drafts. A close moves one across, from { 2, 1 } to { 1,
    // 2 }, and a delete takes one draft away, giving { 2, 0 }. From { 0, 0 } a close still adds
    // the draft, but the published count stays at 0 instead of going to -1.
    const Case cases[] = {
        { "close", true, true, { 2, 1 }, { 1, 2 } },
        { "close with no published count: floored at 0", true, true, { 0, 0 }, { 0, 1 } },
        { "a refused close", true, false, { 2, 1 }, { 2, 1 } },
        { "delete", false, true, { 2, 1 }, { 2, 0 } },
        { "delete with no draft count: floored at 0", false, true, { 2, 0 }, { 2, 0 } },
        { "a refused delete", false, false, { 2, 1 }, { 2, 1 } },
    };
    signIn();
    launchToTabBar();
    auto actions = RZOwnWorkActions::create(pushHost());
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A work to close must start as published and one to delete as a draft, so the close flag
        // doubles as the published argument.
        auto entry = ownWork(std::string("作品") + std::to_string(++n), c.close);
        auto other = ownWork("别的作品", true);
        storeLocally(entry->ID);
        // feedOf adds the first work twice, making three items. A close therefore has to remove
        // every item of the work, not just the first match.
        feedOf({ entry->ID, other->ID });
        setCounts(c.countsBefore.first, c.countsBefore.second);
        server.clearFaults();
        if (!c.serviceOK)
            server.failNext(c.close ? "/WorkV2/Recycle" : "/WorkV2/Delete", orchid::Fault::code(500));

        std::optional<bool> result;
        if (c.close)
            actions->close(entry, [&](bool ok) { result = ok; });
        else
            actions->remove(entry, [&](bool ok) { result = ok; });
        // Runs straight after the call, before settle lets the answer be handled, so it pins down
        // that the store waits for the service.
        EXPECT_EQ(toasts().size(), 1u) << "a HUD until the answer";
        EXPECT_TRUE(listed(c.close ? RZSqliteTool::cacheWorkLists() : RZSqliteTool::cacheTrashLists(), entry->ID)) << "nothing before the answer";
        ASSERT_TRUE(settle([&] { return result.has_value(); }));
        EXPECT_EQ(*result, c.serviceOK);
        EXPECT_EQ(counts(), c.countsAfter);
        const bool changed = c.serviceOK;
        if (c.close) {
            EXPECT_EQ(listed(RZSqliteTool::cacheWorkLists(), entry->ID), !changed);
            EXPECT_EQ(listed(RZSqliteTool::cacheTrashLists(), entry->ID), changed);
            // A delete is checked further down against "gone", which serviceStatus returns when
            // the service no longer holds the work.
            EXPECT_EQ(serviceStatus(entry->ID), changed ? "Draft" : "Published");
            EXPECT_TRUE(RZSqliteTool::searchPublishWithID(entry->ID)) << "a closed work keeps its stored copy";
            EXPECT_TRUE(exists(cacheFolder(entry->ID))) << "and its cache folder";
            const std::vector<int64_t> feedAfter = changed ? std::vector<int64_t> { other->ID } : std::vector<int64_t> { entry->ID, entry->ID, other->ID };
            EXPECT_EQ(feedIDs(), feedAfter);
        } else {
            // Unlike a close, a delete also takes the stored work, its settings and its cache
            // folder. After a refusal all of them must still be there.
            EXPECT_EQ(listed(RZSqliteTool::cacheTrashLists(), entry->ID), !changed);
            EXPECT_EQ(serviceStatus(entry->ID), changed ? "gone" : "Draft");
            EXPECT_EQ(RZSqliteTool::searchPublishWithID(entry->ID) != nullptr, !changed);
            EXPECT_EQ(RZSqliteTool::searchMainsettingWithID(entry->ID) != nullptr, !changed);
            EXPECT_EQ(exists(cacheFolder(entry->ID)), !changed);
            EXPECT_EQ(feedIDs().size(), 3u) << "a delete leaves the feed";
        }
        EXPECT_TRUE(listed(RZSqliteTool::cacheWorkLists(), other->ID)) << "the other work stays";
        advance(0.1);
        EXPECT_EQ(toastShows("出错啦"), !c.serviceOK);
        advance(1);
    }
}
