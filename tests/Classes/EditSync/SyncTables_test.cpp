// The sync's rules without a screen: Provisional IDs and what goes on the wire, the sorter's moves
// as model operations, the page order hash, and the page-order request built from the work.
#include "SyncTestSupport.h"

#include <Edit/Controller/RZChangePageController.h>
#include <Foundation/Digest.h>

using namespace edit_sync_test;

namespace {

// Only the IDs are set, so provisionalID keeps its default and an ID may repeat, be zero or be
// negative. Nothing is written to a database here.
std::shared_ptr<RZPublishModel> workWithPageIDs(const std::vector<int64_t>& ids)
{
    auto w = std::make_shared<RZPublishModel>();
    w->ID = 77;
    for (int64_t id : ids) {
        auto p = std::make_shared<RZPublishPageModel>();
        p->ID = id;
        w->Pages.push_back(p);
    }
    return w;
}

// The page order as one list of IDs, so a whole order is compared in a single expectation, for the
// work in memory and for the copy read back from the database alike.
std::vector<int64_t> idsOf(const RZPublishModel& w)
{
    std::vector<int64_t> out;
    for (const auto& p : w.Pages)
        out.push_back(p->ID);
    return out;
}

// The rule is max(0, largest ID) + 2. { 70001, 70004, 70002 } gives 70006, so the largest counts
// and not the last, and { -9 } gives 2 rather than -7. An empty work starts from 0 as well.
TEST(ProvisionalIDs, TheLargestPageIDPlusTwoNeverBelowTwo)
{
    struct Case {
        std::vector<int64_t> ids;
        int64_t expected;
    } cases[] = {
        { {}, 2 },
        { { 0, 0 }, 2 },
        { { -9 }, 2 },
        { { 70001, 70004, 70002 }, 70006 },
        { { 5, INT64_C(-1) }, 7 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(RZPageSync::getPageIdWith(*workWithPageIDs(c.ids)), c.expected) << ::testing::PrintToString(c.ids);
}

TEST(ProvisionalIDs, PagesAddedOneAfterAnotherAreTwoApartAndMarked)
{
    auto w = workWithPageIDs({ 10 });
    auto sync = RZPageSync::create(w, 0);
    std::vector<int64_t> got;
    for (int i = 0; i < 3; ++i) {
        auto p = std::make_shared<RZPublishPageModel>();
        sync->assignProvisionalID(*p);
        // The page joins the work before the next round, so the largest ID has grown by then: 10
        // gives 12, then 12 gives 14, then 14 gives 16.
        w->Pages.push_back(p);
        got.push_back(p->ID);
        EXPECT_TRUE(p->provisionalID);
        EXPECT_FALSE(RZPageSync::isStoredPage(*p));
        // On the wire a marked page has the ID 0, whatever its Provisional ID is, while page 10
        // below, which carries no mark, goes out under its own ID.
        EXPECT_EQ(RZPageSync::wireID(*p), 0);
    }
    EXPECT_EQ(got, (std::vector<int64_t> { 12, 14, 16 }));
    EXPECT_EQ(RZPageSync::wireID(*w->Pages[0]), 10);
}

TEST(ProvisionalIDs, TheMarkIsStoredButNeverWrittenForTheService)
{
    RZPublishPageModel page;
    page.ID = 14;
    page.provisionalID = true;
    page.LayoutID = 3;
    // One model, two dictionaries: the scope alone decides whether the mark is written.
    Json device = NSObjectDictAndModel::toDictionary(page, DictScope::Device);
    Json service = NSObjectDictAndModel::toDictionary(page, DictScope::Service);
    EXPECT_EQ(device["provisionalID"], true);
    EXPECT_FALSE(service.contains("provisionalID"));
    // An answer cannot set it either.
    auto read = NSObjectDictAndModel::modelWithKeyValues<RZPublishPageModel>(device, DictScope::Service);
    EXPECT_FALSE(read->provisionalID);
    // The same dictionary read in the device scope does set the mark, so the false above comes
    // from the scope and not from a missing key.
    EXPECT_TRUE(NSObjectDictAndModel::modelWithKeyValues<RZPublishPageModel>(device, DictScope::Device)->provisionalID);

    // The view model puts the wire ID 0 in place of 14 and reports upDating as true although the
    // page was never set so. Guid and deletaMediaIds were not filled in, and their keys are left
    // out.
    Json vm = RZPageSync::viewModelFor(page, {});
    EXPECT_EQ(vm["ID"], 0);
    EXPECT_EQ(vm["LayoutID"], 3);
    EXPECT_EQ(vm["upDating"], true);
    EXPECT_EQ(vm["upDateSuccess"], false);
    EXPECT_EQ(vm["AllowCustom"], false);
    EXPECT_FALSE(vm.contains("provisionalID"));
    EXPECT_FALSE(vm.contains("Guid"));
    EXPECT_FALSE(vm.contains("deletaMediaIds"));

    // The order mark follows the same split: the device dictionary keeps it, the service's has no
    // such key.
    RZPublishModel w;
    w.orderDirty = true;
    EXPECT_EQ(NSObjectDictAndModel::toDictionary(w, DictScope::Device)["orderDirty"], true);
    EXPECT_FALSE(NSObjectDictAndModel::toDictionary(w, DictScope::Service).contains("orderDirty"));
}

TEST(ProvisionalIDs, WhatAPageSends)
{
    auto element = [](int64_t id, bool hashed, bool needUpdate) {
        auto m = std::make_shared<RZPublishMedias>();
        m->ID = id;
        m->Category = 1;
        m->needUpdate = needUpdate;
        // The hash is taken last, over the finished fields, so an element with hashed = true and
        // needUpdate = false counts as unchanged.
        if (hashed)
            m->mediaHash = RZEditBasicView::mediaChangeHash(*m);
        return m;
    };
    struct Case {
        const char* name;
        int64_t id;
        bool provisional;
        std::optional<std::vector<int64_t>> deleted;
        size_t sent;
    } cases[] = {
        { "a page the service never stored", 0, false, std::nullopt, 3 },
        { "a page with a Provisional ID", 16, true, std::nullopt, 3 },
        { "a stored page with deletions", 9, false, std::vector<int64_t> { 4 }, 3 },
        { "a stored page: the changed ones", 9, false, std::nullopt, 2 },
    };
    for (const auto& c : cases) {
        RZPublishPageModel p;
        p.ID = c.id;
        p.provisionalID = c.provisional;
        p.deletaMediaIds = c.deleted;
        // Element 1 is unchanged, element 2 has no hash and element 3 is marked although its hash
        // fits. A stored page therefore sends 2 and 3, which makes two; a page without a stored
        // ID, or one with deletions, sends all three.
        p.Medias = { element(1, true, false), element(2, false, false), element(3, true, true) };
        EXPECT_EQ(RZPageSync::changedMedias(p).size(), c.sent) << c.name;
    }
}

TEST(ChangeHashes, RememberedHashesSeeEveryChange)
{
    auto sync = RZPageSync::create(std::make_shared<RZPublishModel>(), 0);
    RZPublishPageModel page;
    // A stored ID without deletions puts the page on the road that sends changed elements alone.
    // With ID 0 all three would go out every time and the two lists would agree whatever the
    // hashes said.
    page.ID = 9;
    for (int i = 0; i < 3; ++i) {
        auto m = std::make_shared<RZPublishMedias>();
        m->ID = 100 + i;
        m->Category = 1;
        m->Text = "第" + std::to_string(i) + "行";
        // An empty item, so that the edit of an item below has a MediaItems[0] to write to.
        m->MediaItems.push_back(std::make_shared<RZPublishMedias>());
        m->mediaHash = RZEditBasicView::mediaChangeHash(*m);
        page.Medias.push_back(m);
    }
    // Edits of every kind the hash covers, each seen by the remembered road as by the plain one.
    const std::vector<std::pair<const char*, std::function<void(RZPublishMedias&)>>> edits = {
        { "nothing", [](RZPublishMedias&) {} },
        { "a text", [](RZPublishMedias& m) { m.Text = "改"; } },
        { "a number", [](RZPublishMedias& m) { m.X += 0.5; } },
        { "an item", [](RZPublishMedias& m) { m.MediaItems[0]->Uri = "http://x/1.jpg"; } },
        { "an animation", [](RZPublishMedias& m) { m.Animation = Json { { "Name", "fadeIn" } }; } },
        { "a local path only", [](RZPublishMedias& m) { m.countImagePath = "/tmp/x.jpg"; } },
        { "back as it was hashed", [](RZPublishMedias& m) { m.Text = "第1行"; } },
    };
    auto ids = [](const std::vector<std::shared_ptr<RZPublishMedias>>& list) {
        std::vector<int64_t> out;
        for (const auto& m : list)
            out.push_back(m->ID);
        return out;
    };
    // The edits pile up on the second element, as nothing is undone between rounds. The comparison
    // before the edit makes the sync hash the elements first, so a remembered hash that missed the
    // edit would show up in the comparison after it.
    for (const auto& [name, edit] : edits) {
        EXPECT_EQ(ids(sync->changedMediasOf(page)), ids(RZPageSync::changedMedias(page))) << "before: " << name;
        edit(*page.Medias[1]);
        EXPECT_EQ(ids(sync->changedMediasOf(page)), ids(RZPageSync::changedMedias(page))) << name;
        EXPECT_EQ(sync->changeHash(page.Medias[1]), RZEditBasicView::mediaChangeHash(*page.Medias[1])) << name;
    }
    // An element replaced by another at the same address is hashed anew.
    page.Medias[2] = std::make_shared<RZPublishMedias>(*page.Medias[2]);
    page.Medias[2]->Text = "新的";
    EXPECT_EQ(ids(sync->changedMediasOf(page)), ids(RZPageSync::changedMedias(page)));
}

class SorterMoveTest : public SyncTest {};

TEST_F(SorterMoveTest, EachStepMovesThePageMirrorsTheCarouselStoresAndMarks)
{
    // insertAt and removeAt count in the carousel while it holds both the old and the new item.
    // Moving 0 to 3 inserts at 4, behind the last of four, then removes 0; moving 3 to 0 inserts
    // at 0, which pushes the old item to 4, and removes that.
    struct Case {
        int64_t from, to;
        std::vector<int> order; // the pages' original positions afterwards
        int64_t insertAt, removeAt;
    } cases[] = {
        { 0, 3, { 1, 2, 3, 0 }, 4, 0 },
        { 3, 0, { 3, 0, 1, 2 }, 0, 4 },
        { 1, 2, { 0, 2, 1, 3 }, 3, 1 },
        { 2, 1, { 0, 2, 1, 3 }, 1, 3 },
    };
    for (const auto& c : cases) {
        // A fresh work for each case, with its marks unset. It also replaces the sync, so the
        // callbacks have to be attached after it, and it clears the request list that is checked
        // at the end.
        makeWork(4);
        const auto before = idsOf(*work);
        std::vector<std::string> carousel;
        int renumbered = 0;
        sync->insertItem = [&](int64_t at) { carousel.push_back("insert " + std::to_string(at)); };
        sync->removeItem = [&](int64_t at) { carousel.push_back("remove " + std::to_string(at)); };
        sync->renumberItems = [&] { ++renumbered; };
        RZPageMove move = sync->willChangeCellFromeIndex(c.from, c.to);
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        EXPECT_EQ(move.insertAt, c.insertAt);
        EXPECT_EQ(move.removeAt, c.removeAt);
        // One list for both callbacks, so the order is checked too: the insert comes before the
        // remove, as the indices require.
        EXPECT_EQ(carousel, (std::vector<std::string> { "insert " + std::to_string(c.insertAt), "remove " + std::to_string(c.removeAt) }));
        EXPECT_EQ(renumbered, 1);
        std::vector<int64_t> expected;
        for (int i : c.order)
            expected.push_back(before[size_t(i)]);
        EXPECT_EQ(idsOf(*work), expected);
        EXPECT_TRUE(work->needPublish);
        EXPECT_TRUE(work->orderDirty);
        // makeWork stored the old order, so finding the new one here shows that the step saved the
        // work itself.
        auto stored = RZSqliteTool::searchPublishWithID(work->ID);
        ASSERT_TRUE(stored);
        EXPECT_EQ(idsOf(*stored), expected) << "stored at each step";
        EXPECT_TRUE(stored->orderDirty);
        EXPECT_TRUE(server.requests().empty()) << "a step sends nothing";
    }
}

TEST_F(SorterMoveTest, StepsThatMoveNothingChangeNothing)
{
    makeWork(2);
    const auto before = idsOf(*work);
    int calls = 0;
    sync->insertItem = [&](int64_t) { ++calls; };
    // The same place, a start below 0, a target equal to the count of 2, and a start past the end.
    for (auto [from, to] : std::vector<std::pair<int64_t, int64_t>> { { 1, 1 }, { -1, 0 }, { 0, 2 }, { 5, 0 } })
        EXPECT_FALSE(sync->willChangeCellFromeIndex(from, to).moved());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(idsOf(*work), before);
    EXPECT_FALSE(work->orderDirty);
    EXPECT_FALSE(work->needPublish);
}

TEST_F(SorterMoveTest, ScrollsForTheDragEndTheTapAndThePreviewsReturn)
{
    makeWork(3);
    std::vector<std::pair<int64_t, bool>> scrolls;
    sync->scrollToItem = [&](int64_t i, bool animated) { scrolls.emplace_back(i, animated); };
    // The end of a drag scrolls even when the page ends where it began.
    sync->didChangeCellFromeIndex(2, 2);
    sync->removeToIndex(1);
    // With three pages the valid indices are 0 to 2, so -1 and 3 leave no scroll behind; the other
    // two scroll without animation.
    for (int64_t i : { -1, 0, 2, 3 })
        sync->previewControllerBackWithPageIndex(i);
    EXPECT_EQ(scrolls, (std::vector<std::pair<int64_t, bool>> { { 2, true }, { 1, true }, { 0, false }, { 2, false } }));
}

TEST_F(SorterMoveTest, ThePageOrderGoesOutFromTheWorkAndClearsTheMark)
{
    makeWork(3);
    sync->willChangeCellFromeIndex(2, 0);
    bool ok = false;
    RZPageSync::postPageOrder(work, [&] { ok = true; }, [](const RZFailure&) {});
    ASSERT_TRUE(runUntil([&] { return ok; }, 20));
    auto seen = server.lastRequestTo("/WorkV2/SortPage");
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->json["workId"], work->ID);
    EXPECT_EQ(seen->json["pids"], Json(idsOf(*work)));
    EXPECT_FALSE(work->orderDirty);
    // The cleared mark is stored as well, otherwise it would be back when the work is next read.
    EXPECT_FALSE(RZSqliteTool::searchPublishWithID(work->ID)->orderDirty);
    expectDeviceEqualsService("after the page order");

    // A page the service has not stored yet stops the request before it is made.
    newPage(1, "未同步");
    // The success above cleared the mark, so it is set again to see what a refusal does to it.
    work->orderDirty = true;
    server.clearRequests();
    bool refused = false;
    RZPageSync::postPageOrder(work, [] {}, [&](const RZFailure&) { refused = true; });
    // Checked without running the loop: the refusal has to arrive before postPageOrder returns.
    // The mark stays, so the order still counts as unsent.
    EXPECT_TRUE(refused);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(work->orderDirty);
}

TEST(PageOrderHash, TheMD5OfTheIDsJoinedWithCommas)
{
    struct Case {
        std::vector<int64_t> ids;
        std::string text;
    } cases[] = {
        { {}, "" },
        { { 7 }, "7" },
        { { 70001, 70002, 70003 }, "70001,70002,70003" },
        { { -2, 14 }, "-2,14" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(RZChangePageController::getPageIDHashWith(c.ids), Digest::md5Hex(c.text)) << c.text;
    EXPECT_NE(RZChangePageController::getPageIDHashWith({ 1, 2 }), RZChangePageController::getPageIDHashWith({ 2, 1 }));
    // Without the comma both lists would read "123" and share one hash.
    EXPECT_NE(RZChangePageController::getPageIDHashWith({ 1, 23 }), RZChangePageController::getPageIDHashWith({ 12, 3 }));
}

} // namespace
