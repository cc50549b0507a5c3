// The page sync against the stand-in: single mode for the page left behind, batch mode over every
// page, pages made on the device, deleted elements, pending pictures, and pages already in flight.
// Every case ends with the per-user database compared with the stand-in's state.
#include "SyncTestSupport.h"

#include <Main/Model/RZWorkList.h>
#include <MainSetting/Model/RZMainSettingModel.h>

using namespace edit_sync_test;

namespace {

// The empty class gives these cases their own suite name, while work, sync and server come from
// SyncTest. GoogleTest builds a new fixture object for each case, so edits to work do not carry
// over.
class PageSyncTest : public SyncTest {};

TEST_F(PageSyncTest, SingleModeSendsOnlyTheChangedElementsWithTheNextEditVersion)
{
    // The second argument is the edit version the work starts from. At 4, the single page post
    // below carries 5, and that 5 is also what sync->workVer() reports afterwards.
    makeWork(2, 4);
    auto page = work->Pages[1];
    page->Medias[0]->X = 12; // an edit of the stored picture
    page->Medias.push_back(newText("你好"));
    // Page 0 is left alone as the control: its element must still match its stored hash at the
    // end, which shows that syncing page 1 did not touch its neighbour.
    auto untouched = work->Pages[0]->Medias[0];

    ASSERT_TRUE(finish([&](auto done) { sync->syncPage(page, done); }));
    auto seen = server.requestsTo("/WorkV2/UptPage");
    ASSERT_EQ(seen.size(), 1u);
    const Json& body = seen[0].json;
    EXPECT_EQ(body["workId"], work->ID);
    // preid is the index of the page minus one. This page has index 1, so 0 goes out; the first
    // page of a work would send -1, as the batch case shows.
    EXPECT_EQ(body["preid"], 0) << "the position of the page before";
    EXPECT_EQ(body["editorVer"], 5);
    EXPECT_EQ(body["viewModel"]["ID"], page->ID);
    EXPECT_EQ(body["viewModel"]["upDating"], true);
    // The size is asserted, not just expected, because the next check reads element 1. Two
    // elements are due: the stored picture with its new X and the added text.
    ASSERT_EQ(body["viewModel"]["Medias"].size(), 2u);
    EXPECT_EQ(body["viewModel"]["Medias"][1]["ID"], 0) << "a new text is posted without an ID";
    // The mark belongs to the device, so the key itself must be absent from the body, even though
    // it would be false for this stored page.
    EXPECT_FALSE(body["viewModel"].contains("provisionalID"));
    EXPECT_GT(page->Medias[1]->ID, 0) << "the text adopts the answer's ID";
    EXPECT_FALSE(page->Medias[1]->needUpdate);
    // An element counts as changed while its mediaHash differs from the hash of its present
    // content. The hash therefore has to be renewed after the answer is merged, or the same text
    // would be sent again by the next sync.
    EXPECT_EQ(page->Medias[1]->mediaHash, RZEditBasicView::mediaChangeHash(*page->Medias[1]));
    EXPECT_EQ(sync->workVer(), 5);
    EXPECT_TRUE(work->needPublish);
    EXPECT_TRUE(RZPageSync::changedMedias(*work->Pages[0]).empty());
    EXPECT_EQ(untouched->mediaHash, RZEditBasicView::mediaChangeHash(*untouched));
    expectDeviceEqualsService("after a single sync");

    // Nothing changed since: nothing is sent and no version is used up.
    server.clearRequests();
    // The hashes now match, so the sync reports success without a request. The version staying at
    // 5 shows that it is raised for a post and not for a mere call.
    ASSERT_TRUE(finish([&](auto done) { sync->syncPage(page, done); }));
    EXPECT_TRUE(server.requestsTo("/WorkV2/UptPage").empty());
    EXPECT_EQ(sync->workVer(), 5);
}

TEST_F(PageSyncTest, UpdateSinglePageFollowsTheCarouselRules)
{
    makeWork(2);
    work->Pages[0]->Medias[0]->Y = 7;
    // current is the index being left and shown the index now on screen. The work has two pages,
    // so index 2 lies past the last page and stands for the add tile, where there is no page to
    // send.
    struct Case {
        const char* name;
        int64_t current, shown;
        bool sorterOpen;
        bool sends;
    } cases[] = {
        { "the sorter is open", 0, 1, true, false },
        { "the carousel still shows the page", 0, 0, false, false },
        { "the carousel leaves the add tile", 2, 1, false, false },
        { "the page left behind", 0, 1, false, true },
    };
    // The sending row has to stay last. Its sync clears the edit on page 0, and a row after it
    // would count no request whether or not its rule worked.
    for (const auto& c : cases) {
        server.clearRequests();
        sync->updateSinglePage(c.current, c.shown, c.sorterOpen);
        // updateSinglePage takes no callback, so the test waits for things to quiet down; counting
        // at once could miss a request that should not have been made.
        settle();
        EXPECT_EQ(server.requestsTo("/WorkV2/UptPage").size(), c.sends ? 1u : 0u) << c.name;
    }
    expectDeviceEqualsService("after the page left behind was sent");
}

TEST_F(PageSyncTest, APageMadeOnTheDeviceIsPostedAsNewAndTakesTheServicesID)
{
    makeWork(2);
    // The page goes in at index 1 and pushes the second stored page to index 2, which is why the
    // next check takes the larger ID of Pages[0] and Pages[2]. With stored IDs 10 and 11 the
    // provisional one would be 13.
    auto page = newPage(1, "新页");
    const int64_t provisional = page->ID;
    EXPECT_EQ(provisional, std::max(work->Pages[0]->ID, work->Pages[2]->ID) + 2);
    auto stored = RZSqliteTool::searchPublishWithID(work->ID);
    ASSERT_TRUE(stored);
    // Without the mark in the database, a page loaded again would look like one the service knows,
    // and its made-up ID would be posted as real.
    EXPECT_TRUE(stored->Pages[1]->provisionalID) << "the mark is kept on the device";

    ASSERT_TRUE(finish([&](auto done) { sync->syncPage(page, done); }));
    auto seen = server.requestsTo("/WorkV2/UptPage");
    ASSERT_EQ(seen.size(), 1u);
    // ID 0 is how a post asks for a new page, and preid 0 puts it behind the page at index 0. The
    // answer then replaces the provisional ID and the mark is taken off, so later posts address
    // the stored page.
    EXPECT_EQ(seen[0].json["viewModel"]["ID"], 0) << "a provisional ID never goes out";
    EXPECT_EQ(seen[0].json["preid"], 0);
    EXPECT_NE(page->ID, provisional);
    EXPECT_GT(page->ID, 0);
    EXPECT_FALSE(page->provisionalID);
    EXPECT_EQ(serviceWork()["Pages"][1]["ID"], page->ID) << "placed after the page before it";
    expectDeviceEqualsService("after the new page was stored");

    // Sent again (an edit), it is an update of the stored page, not another new one.
    page->Medias[0]->Text = "改过";
    ASSERT_TRUE(finish([&](auto done) { sync->syncPage(page, done); }));
    // Three pages means the edit was matched by the adopted ID. A post that still used ID 0 would
    // have made a fourth page.
    EXPECT_EQ(serviceWork()["Pages"].size(), 3u);
    expectDeviceEqualsService("after an edit of the new page");
}

TEST_F(PageSyncTest, ABatchRaisesTheVersionOncePerPageAndStoresTheLast)
{
    makeWork(3, 10);
    // Each page gets an edit, because a batch posts just the pages with something to send. Three
    // dirty pages starting from version 10 use up 11, 12 and 13.
    for (const auto& p : work->Pages)
        p->Medias[0]->W = 300;
    ASSERT_TRUE(finish([&](auto done) { sync->syncAllPages([done] { done(true); }, [done] { done(false); }); }));
    EXPECT_EQ(ProgressHUD::status(), std::optional<std::string>("更新中"));
    std::vector<int64_t> versions, preids;
    for (const auto& r : server.requestsTo("/WorkV2/UptPage")) {
        versions.push_back(r.json["editorVer"].get<int64_t>());
        preids.push_back(r.json["preid"].get<int64_t>());
    }
    // Both lists are sorted because pages of a batch may reach the service in a different order
    // from their index. The check is about which values were used, not about who came first.
    std::sort(versions.begin(), versions.end());
    std::sort(preids.begin(), preids.end());
    EXPECT_EQ(versions, (std::vector<int64_t> { 11, 12, 13 }));
    EXPECT_EQ(preids, (std::vector<int64_t> { -1, 0, 1 }));
    // The database holds the last version handed out, 10 + 3 = 13, so a later session goes on from
    // 14 and does not use a number twice.
    EXPECT_EQ(RZSqliteTool::searchWorkVerWith(work->ID), 13);
    expectDeviceEqualsService("after the batch");

    // A batch with nothing to send shows "更新中", succeeds at once and raises nothing.
    server.clearRequests();
    // The HUD of the first batch is taken down, so the text checked below is put up by the second
    // batch, which has nothing to send.
    ProgressHUD::dismiss();
    ASSERT_TRUE(finish([&](auto done) { sync->syncAllPages([done] { done(true); }, [done] { done(false); }); }));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(ProgressHUD::status(), std::optional<std::string>("更新中"));
    EXPECT_EQ(sync->workVer(), 13);
}

TEST_F(PageSyncTest, DeletedElementsAreRemovedFirstAndOnlyServiceIDsAreQueued)
{
    makeWork(1);
    auto page = work->Pages[0];
    page->Medias.push_back(newText("留下"));
    page->Medias.push_back(newText("删掉", 200));
    // This first sync gives the two added texts their service IDs. Without it the element deleted
    // below would still have ID 0 and there would be nothing to remove from the service.
    ASSERT_TRUE(finish([&](auto done) { sync->syncPage(page, done); }));
    ASSERT_EQ(serviceWork()["Pages"][0]["Medias"].size(), 3u);

    // One stored text deleted, and one text deleted before it was ever sent.
    auto stored = page->Medias[2];
    page->Medias.erase(page->Medias.begin() + 2);
    RZPageSync::queueDeletedMedia(*page, *stored);
    // Three calls leave one entry in the queue: the unsent text has ID 0 and is unknown to the
    // service, and the second call for the stored text adds no duplicate.
    auto unsent = newText("没发过");
    RZPageSync::queueDeletedMedia(*page, *unsent);
    RZPageSync::queueDeletedMedia(*page, *stored);
    ASSERT_TRUE(page->deletaMediaIds);
    EXPECT_EQ(*page->deletaMediaIds, std::vector<int64_t> { stored->ID });

    server.clearRequests();
    ASSERT_TRUE(finish([&](auto done) { sync->syncPage(page, done); }));
    auto seen = server.requests();
    // The removal must come before the page post. The two elements left on the page are unchanged,
    // so it is the pending list that makes the page go out at all.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].route, "/WorkV2/RemoveMedias");
    EXPECT_EQ(seen[0].json["mediaIds"], Json::array({ stored->ID }));
    EXPECT_EQ(seen[0].json["pageId"], page->ID);
    EXPECT_EQ(seen[1].route, "/WorkV2/UptPage");
    EXPECT_EQ(seen[1].json["viewModel"]["Medias"].size(), 2u) << "pending deletions send every element";
    // After the removal is answered the optional itself is emptied, not merely its list, so the
    // next sync sees no pending deletions and does not repeat the call.
    EXPECT_FALSE(page->deletaMediaIds);
    expectDeviceEqualsService("after the removal");
}

TEST_F(PageSyncTest, AnElementGoneFromTheServiceAlreadyDoesNotBlockTheRemovalOfTheOthers)
{
    makeWork(1);
    auto page = work->Pages[0];
    page->Medias.push_back(newText("一"));
    page->Medias.push_back(newText("二", 200));
    ASSERT_TRUE(finish([&](auto done) { sync->syncPage(page, done); }));
    ASSERT_EQ(serviceWork()["Pages"][0]["Medias"].size(), 3u);
    // Both pointers are taken before resize drops the texts from the page; the queue is then
    // filled from them, first the one that will be gone, then the one still stored.
    auto first = page->Medias[1];
    auto second = page->Medias[2];
    page->Medias.resize(1);
    RZPageSync::queueDeletedMedia(*page, *first);
    RZPageSync::queueDeletedMedia(*page, *second);

    // An earlier removal of the first one reached the service, but its answer was lost.
    std::optional<bool> removed;
    // The call goes straight to the service, past the sync, so the device's queue still names the
    // first text while the service no longer holds it.
    RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + "/WorkV2/RemoveMedias",
        Json { { "workId", work->ID }, { "pageId", page->ID }, { "mediaIds", Json::array({ first->ID }) } },
        [&](const Json&) { removed = true; }, [&](const RZFailure&) { removed = false; });
    // The optional keeps "no answer yet" apart from "refused": runUntil waits for a value, and the
    // next check looks at which one came.
    ASSERT_TRUE(runUntil([&] { return removed.has_value(); }));
    ASSERT_TRUE(*removed);

    server.clearRequests();
    ASSERT_TRUE(finish([&](auto done) { sync->syncPage(page, done); }));
    std::vector<std::string> routes;
    for (const auto& r : server.requests())
        routes.push_back(r.route);
    // The call naming both IDs is refused whole because one is unknown, so the sync falls back to
    // one call for each ID. The missing element's refusal counts as done, the other is removed,
    // and the page follows: three removals and one post.
    EXPECT_EQ(routes, (std::vector<std::string> { "/WorkV2/RemoveMedias", "/WorkV2/RemoveMedias", "/WorkV2/RemoveMedias", "/WorkV2/UptPage" }));
    EXPECT_FALSE(page->deletaMediaIds);
    EXPECT_EQ(serviceWork()["Pages"][0]["Medias"].size(), 1u);
    expectDeviceEqualsService("after the removal one by one");
}

TEST_F(PageSyncTest, PendingPicturesAreUploadedBeforeThePageAndTheirFilesDeleted)
{
    makeWork(1);
    auto page = work->Pages[0];
    // The path is kept in a local because the element's countImagePath is cleared by the upload,
    // and the test still has to look for the file on disk afterwards.
    const std::string picture = pendingFile("framed.jpg", 30);
    page->Medias[0]->countImagePath = picture;
    page->Medias[0]->isLayoutChange = 1;
    auto slider = std::make_shared<RZPublishMedias>();
    slider->Category = 8;
    slider->W = 320;
    slider->H = 200;
    std::vector<std::string> itemFiles;
    // The slider has no picture of its own; its files hang on the nested items, so the upload has
    // to go down into MediaItems. The two pictures are made with 90 and 130 and so differ in
    // content.
    for (int i = 0; i < 2; ++i) {
        auto item = std::make_shared<RZPublishMedias>();
        item->Category = 2;
        itemFiles.push_back(pendingFile("item-" + std::to_string(i) + ".jpg", 90 + 40 * i));
        item->countImagePath = itemFiles.back();
        slider->MediaItems.push_back(item);
    }
    page->Medias.push_back(slider);

    ProgressHUD::dismiss();
    ASSERT_TRUE(finish([&](auto done) { sync->syncAllPages([done] { done(true); }, [done] { done(false); }); }));
    EXPECT_NE(page->Medias[0]->Uri, std::optional<std::string>()) << "the framed picture has its address";
    EXPECT_EQ(page->Medias[0]->isLayoutChange, 0);
    for (const auto& item : slider->MediaItems) {
        EXPECT_TRUE(item->Uri && item->Uri->find("http") == 0);
        EXPECT_FALSE(item->countImagePath);
        // The items sit one level below the page's elements, so this shows that the merge of the
        // answer also hands IDs to nested elements.
        EXPECT_GT(item->ID, 0);
    }
    // Different addresses rule out that one upload's result was written to both items.
    EXPECT_NE(slider->MediaItems[0]->Uri, slider->MediaItems[1]->Uri);
    EXPECT_FALSE(std::filesystem::exists(picture));
    for (const auto& f : itemFiles)
        EXPECT_FALSE(std::filesystem::exists(f));
    // The uploaded bytes are the pictures' own.
    auto bytes = server.uploadedObject(*slider->MediaItems[1]->Uri);
    ASSERT_TRUE(bytes);
    // Item 1 was made with 90 + 40 * 1 = 130, so the same picture is built again here and compared
    // byte for byte with what arrived.
    EXPECT_EQ(*bytes, jpeg(32, 32, 130));
    auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().route, "/WorkV2/UptPage") << "the page goes after its pictures";
    expectDeviceEqualsService("after the pictures and the page");
}

TEST_F(PageSyncTest, AVanishedPendingFileIsForgottenLoggedAndTheSyncGoesOn)
{
    makeWork(1);
    auto page = work->Pages[0];
    const auto address = page->Medias[0]->Uri;
    // The path names a file that was not created. The edit of X gives the page something to send
    // besides the picture, so the post expected below does not depend on the upload.
    page->Medias[0]->countImagePath = Sandbox::cachesDirectory() + "/gone.jpg";
    page->Medias[0]->X = 5;
    // Records may already exist, so the count is taken before the sync and exactly one more is
    // expected for the vanished file.
    const size_t logsBefore = logRecords().size();

    ASSERT_TRUE(finish([&](auto done) { sync->syncPage(page, done); }));
    EXPECT_FALSE(page->Medias[0]->countImagePath);
    EXPECT_EQ(page->Medias[0]->Uri, address) << "the picture keeps the address it had";
    auto logs = logRecords();
    ASSERT_EQ(logs.size(), logsBefore + 1);
    EXPECT_EQ(logs.back().Method, "UPLOAD");
    EXPECT_EQ(logs.back().URL, std::optional<std::string>(Sandbox::cachesDirectory() + "/gone.jpg"));
    EXPECT_EQ(server.requestsTo("/WorkV2/UptPage").size(), 1u);
    expectDeviceEqualsService("after the sync without the vanished file");
}

TEST_F(PageSyncTest, ABatchWaitsForAPageAlreadyInFlight)
{
    makeWork(2);
    work->Pages[0]->Medias[0]->X = 1;
    work->Pages[1]->Medias[0]->X = 2;
    // The held-back answer keeps page 0 in flight long enough for the batch to start. Page 1 is
    // dirty as well, so the batch has one page to post and one to wait for.
    server.failNext("/WorkV2/UptPage", orchid::Fault::delay(600));
    bool singleDone = false, batchDone = false, singleFirst = false;
    sync->syncPage(work->Pages[0], [&](bool ok) { singleDone = ok; });
    // The batch may start only once upDating is set; before that, page 0 would look like an
    // ordinary dirty page and the case would test something else.
    ASSERT_TRUE(runUntil([&] { return work->Pages[0]->upDating; }, 5));
    // singleFirst copies singleDone at the moment the batch succeeds, which records the order of
    // the two endings. On failure it stays false, so a failed batch fails the check too.
    sync->syncAllPages([&] { batchDone = true; singleFirst = singleDone; }, [&] { batchDone = true; });
    ASSERT_TRUE(runUntil([&] { return batchDone; }, 20));
    EXPECT_TRUE(singleFirst) << "the batch ends only after the page in flight was answered";
    // Two posts in total: page 0 from the single sync and page 1 from the batch.
    EXPECT_EQ(server.requestsTo("/WorkV2/UptPage").size(), 2u) << "the page in flight is not posted twice";
    settle();
    expectDeviceEqualsService("after the batch and the page in flight");
}

TEST_F(PageSyncTest, AFailedPageInFlightFailsTheBatch)
{
    makeWork(2);
    work->Pages[0]->Medias[0]->X = 1;
    // Page 1 is unchanged, so the batch has nothing of its own to post and its failure can come
    // solely from page 0, which was already on its way.
    server.failNext("/WorkV2/UptPage", orchid::Fault::stall(400));
    bool failed = false, succeeded = false;
    sync->syncPage(work->Pages[0]);
    ASSERT_TRUE(runUntil([&] { return work->Pages[0]->upDating; }, 5));
    sync->syncAllPages([&] { succeeded = true; }, [&] { failed = true; });
    ASSERT_TRUE(runUntil([&] { return failed || succeeded; }, 20));
    EXPECT_TRUE(failed);
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(ProgressHUD::status(), std::optional<std::string>("出错啦"));
    // The mark has to come off after a failure as well. Left set, it would make later syncs treat
    // the page as still in flight, and the edit would stay on the device.
    EXPECT_FALSE(work->Pages[0]->upDating);
    EXPECT_FALSE(RZPageSync::changedMedias(*work->Pages[0]).empty()) << "sent again next time";
}

TEST_F(PageSyncTest, AnEditorOpeningFreesPagesStoredWhileInFlight)
{
    makeWork(1);
    // The mark is set by hand and saved to imitate an app that ended during a post. The loaded
    // copy must show it, or the check after create would prove nothing.
    work->Pages[0]->upDating = true;
    ASSERT_TRUE(RZSqliteTool::savePublish(*work));
    auto reopened = RZSqliteTool::searchPublishWithID(work->ID);
    ASSERT_TRUE(reopened && reopened->Pages[0]->upDating);
    auto again = RZPageSync::create(reopened, 0);
    EXPECT_FALSE(reopened->Pages[0]->upDating) << "nothing is in flight when an editor opens";
    // Dropping the hash makes the unchanged element count as changed. Otherwise the sync would
    // succeed without a request and not show that the page was freed.
    reopened->Pages[0]->Medias[0]->mediaHash.reset();
    work = reopened;
    sync = again;
    ASSERT_TRUE(finish([&](auto done) { sync->syncPage(work->Pages[0], done); }));
    EXPECT_EQ(server.requestsTo("/WorkV2/UptPage").size(), 1u);
    expectDeviceEqualsService("after the freed page was sent");
}

} // namespace

namespace {

class PreviewTest : public SyncTest {};

TEST_F(PreviewTest, OpensWithThePublishedEntryElseTheDraftAndTheStoredMusic)
{
    makeWork(1);
    work->BackgroundMusic = "http://music/work.mp3";
    // The rows build on one another: the draft saved in the second row is still there in the
    // third, where the published entry has to win over it. Reordering them would change what the
    // lists hold.
    struct Case {
        const char* name;
        bool draft, published, settings;
        std::optional<std::string> title, music;
        int64_t bgmID;
    } cases[] = {
        { "in neither list, no settings", false, false, false, std::nullopt, "http://music/work.mp3", 0 },
        { "a draft", true, false, false, "草稿", "http://music/work.mp3", 0 },
        { "published and a draft", true, true, true, "已发布", "http://music/chosen.mp3", 3 },
    };
    for (const auto& c : cases) {
        if (c.draft) {
            ASSERT_TRUE(RZSqliteTool::saveTrashList(Json { { "ID", work->ID }, { "Title", "草稿" } }));
        }
        if (c.published) {
            ASSERT_TRUE(RZSqliteTool::saveWorkList(Json { { "ID", work->ID }, { "Title", "已发布" } }));
        }
        if (c.settings) {
            // Stored settings take precedence over the work: bgm replaces BackgroundMusic, and
            // bgmIndex 3 comes out as selectedBgmID. Without settings the work's own music and 0
            // are expected.
            RZMainSettingModel s;
            s.ID = work->ID;
            s.bgm = "http://music/chosen.mp3";
            s.bgmIndex = 3;
            s.customBgm = "我的音乐";
            ASSERT_TRUE(RZSqliteTool::saveMainSetting(s));
        }
        std::optional<RZPreviewArguments> args;
        // The handler is set anew on each pass because it captures this pass's args by reference;
        // one left from an earlier pass would write to a variable that no longer exists.
        sync->openPreview = [&](const RZPreviewArguments& a) { args = a; };
        sync->preview();
        ASSERT_TRUE(runUntil([&] { return args.has_value(); }, 20)) << c.name;
        EXPECT_EQ(args->list ? args->list->Title : std::nullopt, c.title) << c.name;
        EXPECT_EQ(args->music, c.music) << c.name;
        EXPECT_EQ(args->selectedBgmID, c.bgmID) << c.name;
        EXPECT_EQ(args->selectedCustomBgm, c.settings ? std::optional<std::string>("我的音乐") : std::nullopt) << c.name;
        EXPECT_EQ(args->workVer, sync->workVer());
        EXPECT_FALSE(ProgressHUD::isVisible()) << "the HUD is gone before the preview opens";
    }
    EXPECT_TRUE(server.requestsTo("/WorkV2/Publish").empty()) << "nothing changed, nothing published";

    // A change publishes once before the preview opens.
    work->Pages[0]->Medias[0]->X = 4;
    bool opened = false;
    sync->openPreview = [&](const RZPreviewArguments&) { opened = true; };
    sync->preview();
    ASSERT_TRUE(runUntil([&] { return opened; }, 20));
    EXPECT_EQ(server.requestsTo("/WorkV2/Publish").size(), 1u);
    EXPECT_FALSE(work->needPublish);
    EXPECT_EQ(JSON::stringOr(serviceWork(), "Status", ""), "Published");
    expectDeviceEqualsService("after the preview");
}

} // namespace

namespace {

TEST_F(PageSyncTest, DeletingAStoredPageAsksTheServiceAndADevicePageDoesNot)
{
    makeWork(3, 6);
    auto device = newPage(1, "只在手机上");
    bool done = false;
    // The service has never heard of this page, so the completion block runs inside the call,
    // without a request, and the version stays at 6.
    sync->deletePage(device, [&] { done = true; }, [](const RZFailure&) {});
    EXPECT_TRUE(done) << "at once";
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(sync->workVer(), 6) << "no version used";
    // deletePage leaves the Pages list alone; taking the page out is up to the caller. Afterwards
    // the three stored pages are back at index 0 to 2, so Pages[2] below is the last of them.
    work->Pages.erase(work->Pages.begin() + 1);

    auto stored = work->Pages[2];
    done = false;
    sync->deletePage(stored, [&] { done = true; }, [](const RZFailure&) {});
    ASSERT_TRUE(runUntil([&] { return done; }, 20));
    auto seen = server.lastRequestTo("/WorkV2/DelPage");
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->json["pid"], stored->ID);
    EXPECT_EQ(seen->json["editorVer"], 7);
    EXPECT_EQ(RZSqliteTool::searchWorkVerWith(work->ID), 7);
    work->Pages.erase(work->Pages.begin() + 2);
    // The erase changed the work in memory alone. It has to be saved before the comparison, which
    // reads the database.
    ASSERT_TRUE(RZSqliteTool::savePublish(*work));
    expectDeviceEqualsService("after the deletes");
}

TEST_F(PageSyncTest, NewPagesPostedTogetherOweTheOrderAndThePreviewSendsIt)
{
    makeWork(1);
    // The first call puts 甲 at index 0 and the second puts 乙 at index 1, ahead of the stored page,
    // so they are posted with preid -1 and 0.
    newPage(0, "甲");
    newPage(1, "乙");
    bool opened = false;
    sync->openPreview = [&](const RZPreviewArguments&) { opened = true; };
    sync->preview();
    ASSERT_TRUE(runUntil([&] { return opened; }, 20));
    EXPECT_EQ(server.requestsTo("/WorkV2/UptPage").size(), 2u);
    // preid is a position, so it goes wrong while an earlier new page is missing. If 乙 is placed
    // first, position 0 is the old page, and 甲 then goes to the front: 甲, old, 乙. One SortPage
    // with the full order settles it whichever post came first.
    EXPECT_EQ(server.requestsTo("/WorkV2/SortPage").size(), 1u) << "the second new page went out while the first was in flight";
    EXPECT_FALSE(work->orderDirty);
    EXPECT_EQ(work->Pages[0]->Medias[0]->Text, std::optional<std::string>("甲"));
    expectDeviceEqualsService("after two new pages and the preview");
}

} // namespace
