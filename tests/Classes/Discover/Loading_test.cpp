// The discover list against the stand-in: the first load (signed out), the counters batch, next
// pages after the last MID, and what failed, broken or late answers leave in place.
#include "DiscoverFixture.h"

#include <Main/Model/RZTotal.h>
#include <Main/Tools/RZServiceConfig.h>

#include <algorithm>

namespace {

// Builds the comma-separated form expected in relateId: 12, 7, 40 gives "12,7,40", and an empty
// list gives an empty string. Order is kept, so comparing against it also checks the order of the
// IDs.
std::string joined(const std::vector<int64_t>& ids)
{
    std::string out;
    for (int64_t id : ids)
        out += (out.empty() ? "" : ",") + std::to_string(id);
    return out;
}

// Reads the IDs in display order; the list pointer must not be null.
std::vector<int64_t> idsOf(const RZWorkLists& list)
{
    std::vector<int64_t> out;
    for (const auto& w : *list)
        out.push_back(w->ID);
    return out;
}

TEST_F(DiscoverFixture, FirstLoadSignedOutAsksTheListThenTheCountersOfItsWorksInOneCall)
{
    auto made = publishWorks(5);
    seedBanners();
    seedTopics();
    // publishWorks signs in to create the works and signs out at the end; the rest of the test
    // only means something if no token is left.
    ASSERT_FALSE(RZUserInfoModel::takeUserToken());
    showContent();
    // Drops the requests made while seeding and showing, so the exact counts below cover the first
    // load alone.
    server.clearRequests();
    firstLoad();

    auto hot = server.requestsTo("/dataflow/hot");
    ASSERT_EQ(hot.size(), 1u);
    EXPECT_FALSE(hot[0].param("lastId")) << "a refresh sends no cursor";
    std::vector<int64_t> newestFirst(made.rbegin(), made.rend());
    EXPECT_EQ(idsOf(list()), newestFirst);
    auto totals = server.requestsTo("/api/Total/List");
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_EQ(totals[0].param("relateId").value_or(""), joined(newestFirst));
    for (const auto& w : *list())
        EXPECT_TRUE(w->Total) << w->ID;
    EXPECT_EQ(grid()->numberOfItemsInSection(0), 5);
    EXPECT_EQ(content->Banners.size(), 3u);
    EXPECT_EQ(content->Topics.size(), 4u);
    EXPECT_FALSE(content->vips.empty());
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    for (const auto& link : content->vips)
        EXPECT_EQ(link.rfind("http", 0), 0u) << "avatars come as links: " << link;
    EXPECT_FALSE(content->pullDownOf(0)->isRefreshing());
}

TEST_F(DiscoverFixture, CountersBatchJoinsTheIDsInListOrderAndSendsNothingForNoWorks)
{
    showContent();
    std::vector<std::shared_ptr<RZWorkList>> works;
    for (int64_t id : { 12, 7, 40 }) {
        works.push_back(std::make_shared<RZWorkList>());
        works.back()->ID = id;
    }
    bool succeeded = false;
    // The works are shared objects, so the Total set on them by the call is visible through this
    // vector afterwards.
    content->loadTotlesWithArray(works, [&] { succeeded = true; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return succeeded; }));
    ASSERT_EQ(server.requestsTo("/api/Total/List").size(), 1u);
    EXPECT_EQ(server.lastRequestTo("/api/Total/List")->param("relateId").value_or(""), "12,7,40");
    for (const auto& w : works)
        EXPECT_TRUE(w->Total);

    server.clearRequests();
    bool emptyDone = false;
    content->loadTotlesWithArray({}, [&] { emptyDone = true; }, nullptr);
    // Checked before anything pumps the run loop, so the success callback has to run inside the
    // call itself.
    EXPECT_TRUE(emptyDone) << "success at once";
    settleAnswers();
    EXPECT_TRUE(server.requestsTo("/api/Total/List").empty());
}

// One counters answer for three works. worksWithTotals is the smaller of three and the number of
// records; firstLike is not looked at when that is 0.
struct CountersCase {
    const char* name;
    std::string data;      // the answer's "data"
    size_t worksWithTotals;
    int64_t firstLike;
};

class CountersAnswers : public DiscoverFixture, public ::testing::WithParamInterface<CountersCase> {};

// Records carry no work ID here, so they are matched by position: record 0 belongs to work 0, and
// so on. With two records for three works, the first two get a Total and the third stays without
// one; surplus records are ignored.
TEST_P(CountersAnswers, SetWhatBothListsHold)
{
    const CountersCase& c = GetParam();
    showContent();
    std::vector<std::shared_ptr<RZWorkList>> works;
    for (int64_t id : { 1, 2, 3 }) {
        works.push_back(std::make_shared<RZWorkList>());
        works.back()->ID = id;
    }
    // Replaces the answer to the next counters request; c.data is pasted in as raw JSON, so it can
    // be a list, an object or null.
    server.failNext("/api/Total/List", orchid::Fault::body(R"({"code":200,"message":"ok","data":)" + c.data + "}"));
    bool done = false;
    // Both callbacks end the wait: the test fixes what the works hold afterwards, not whether an
    // odd answer counts as success or failure.
    content->loadTotlesWithArray(works, [&] { done = true; }, [&](const RZFailure&) { done = true; });
    ASSERT_TRUE(runUntil([&] { return done; }));
    size_t set = 0;
    for (const auto& w : works)
        set += w->Total != nullptr;
    EXPECT_EQ(set, c.worksWithTotals);
    if (c.worksWithTotals) {
        EXPECT_EQ(works[0]->Total->Like, c.firstLike);
    }
    for (size_t k = c.worksWithTotals; k < works.size(); ++k)
        EXPECT_FALSE(works[k]->Total) << "work " << k << " has no record of its own";
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Answers, CountersAnswers,
    ::testing::Values(CountersCase { "short", R"([{"Like":4},{"Like":5}])", 2, 4 },
        CountersCase { "long", R"([{"Like":4},{"Like":5},{"Like":6},{"Like":7},{"Like":8}])", 3, 4 },
        CountersCase { "empty", "[]", 0, 0 },
        CountersCase { "notAList", R"({"Like":4})", 0, 0 },
        CountersCase { "null", "null", 0, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

// Fifteen works make a first page of 12 and a second of 3. With the newest first, page one runs
// from made[14] to made[3], and page two holds made[2], made[1] and made[0].
TEST_F(DiscoverFixture, NextPageSendsTheLastMIDAndAppendsToTheSameList)
{
    auto made = publishWorks(15);
    showContent();
    firstLoad();
    // Keeps the list pointer itself, so the later comparison tells an extended list from a new one
    // with equal contents.
    RZWorkLists shown = list();
    ASSERT_EQ(shown->size(), 12u);
    const int64_t lastMID = shown->back()->MID;
    server.clearRequests();

    content->pullUpOf(0)->beginRefreshing();
    ASSERT_TRUE(runUntil([&] { return !content->pullUpOf(0)->isRefreshing(); }));
    // The end of the pull-up and the counters request are separate events, so each is waited for.
    // The requests were cleared above, so any counters request seen here belongs to the second
    // page.
    ASSERT_TRUE(runUntil([&] { return !server.requestsTo("/api/Total/List").empty(); }));
    settleAnswers();

    auto more = server.lastRequestTo("/dataflow/hot");
    ASSERT_TRUE(more);
    EXPECT_EQ(more->param("lastId").value_or(""), std::to_string(lastMID));
    EXPECT_EQ(list(), shown) << "a next page extends the list object, it does not replace it";
    ASSERT_EQ(shown->size(), 15u);
    EXPECT_EQ(grid()->numberOfItemsInSection(0), 15);
    // Counters for the new works only.
    EXPECT_EQ(server.lastRequestTo("/api/Total/List")->param("relateId").value_or(""), joined({ made[2], made[1], made[0] }));

    // Past the end: nothing is added, and the next pull asks the same cursor again.
    for (int round = 0; round < 2; ++round) {
        content->pullUpOf(0)->beginRefreshing();
        ASSERT_TRUE(runUntil([&] { return !content->pullUpOf(0)->isRefreshing(); }));
        // After the second page the oldest work is last, so its MID is the cursor; the comparison
        // relies on that MID being equal to the work's ID.
        EXPECT_EQ(server.lastRequestTo("/dataflow/hot")->param("lastId").value_or(""), std::to_string(made[0]));
        EXPECT_EQ(shown->size(), 15u);
    }
}

// With no last work to take a MID from, the cursor is sent as 0, unlike a refresh, which leaves
// lastId out altogether.
TEST_F(DiscoverFixture, NextPageOnAnEmptyListSendsLastIdZero)
{
    showContent();
    content->pullUpOf(0)->beginRefreshing();
    ASSERT_TRUE(runUntil([&] { return !content->pullUpOf(0)->isRefreshing(); }));
    EXPECT_EQ(server.lastRequestTo("/dataflow/hot")->param("lastId").value_or(""), "0");
    EXPECT_TRUE(server.requestsTo("/api/Total/List").empty()) << "no counters for an empty page";
}

// Of 14 works the first page shows 12, so the late page would bring 2 more. Either list growing to
// 14 would show that the page had been added after all.
TEST_F(DiscoverFixture, ANextPageLandingAfterARefreshIsDropped)
{
    publishWorks(14);
    showContent();
    firstLoad();
    RZWorkLists before = list();
    // The next page is slow; a refresh goes out after it and lands first.
    server.failNext("/dataflow/hot", orchid::Fault::delay(600));
    content->pullUpOf(0)->beginRefreshing();
    // Lets the next-page request go out first, so that it, and not the refresh, takes the delay.
    settleAnswers(0.1);
    content->pullDownOf(0)->beginRefreshing();
    // A refresh installs a new list object, so a changed pointer shows that it has landed, even
    // though both lists hold 12 works.
    ASSERT_TRUE(runUntil([&] { return list() != before; }));
    RZWorkLists refreshed = list();
    ASSERT_EQ(refreshed->size(), 12u);
    // Dropping the page must still end the pull-up, or the control would keep spinning.
    ASSERT_TRUE(runUntil([&] { return !content->pullUpOf(0)->isRefreshing(); }, 10));
    settleAnswers();
    EXPECT_EQ(list(), refreshed);
    EXPECT_EQ(refreshed->size(), 12u) << "the late page belongs to the replaced list";
    EXPECT_EQ(before->size(), 12u) << "and is not added to the old one either";
    EXPECT_EQ(grid()->numberOfItemsInSection(0), 12);
}

TEST_F(DiscoverFixture, AnOlderRefreshLandingLateDoesNotReplaceANewerOne)
{
    auto made = publishWorks(3);
    showContent();
    server.failNext("/dataflow/hot", orchid::Fault::delay(600));
    content->getNewHotWorks(grid());
    runUntil([] { return false; }, 0.1);
    publishWorks(1, "late");
    content->getNewHotWorks(grid());
    // Three works plus the one just published make four, a size that identifies the newer refresh.
    ASSERT_TRUE(runUntil([&] { return list()->size() == 4; }));
    RZWorkLists newer = list();
    settleAnswers(1.0);
    // Compares pointers, so a late replacement is caught even if the older answer also held four
    // works.
    EXPECT_EQ(list(), newer);
    EXPECT_EQ(list()->size(), 4u);
}

struct BadAnswer {
    const char* name;
    orchid::Fault fault;
};

class BadRefreshAnswers : public DiscoverFixture, public ::testing::WithParamInterface<BadAnswer> {};

// Banners and topics are seeded so that there is something to lose; with empty ones the
// comparisons at the end would hold without proving anything. The list is compared by pointer, the
// header parts against copies taken before the bad answer.
TEST_P(BadRefreshAnswers, EndThePullAndKeepTheWorksAndTheHeader)
{
    publishWorks(4);
    seedBanners();
    seedTopics();
    showContent();
    firstLoad();
    RZWorkLists before = list();
    auto banners = content->Banners;
    auto topics = content->Topics;
    server.failNext("/dataflow/hot", GetParam().fault);
    content->pullDownOf(0)->beginRefreshing();
    ASSERT_TRUE(runUntil([&] { return !content->pullDownOf(0)->isRefreshing(); }));
    settleAnswers();
    EXPECT_EQ(list(), before);
    EXPECT_EQ(list()->size(), 4u);
    EXPECT_EQ(content->Banners, banners);
    EXPECT_EQ(content->Topics, topics);
    EXPECT_EQ(grid()->numberOfItemsInSection(0), 4);
}

// The last two cases are valid JSON with code 200 whose data is not an object; they must be
// treated like the failed answers, not as an empty page.
INSTANTIATE_TEST_SUITE_P(Faults, BadRefreshAnswers,
    ::testing::Values(BadAnswer { "status500", orchid::Fault::status(500) }, BadAnswer { "code500", orchid::Fault::code(500) },
        BadAnswer { "notJSON", orchid::Fault::malformed() }, BadAnswer { "truncated", orchid::Fault::truncated() },
        BadAnswer { "dataNull", orchid::Fault::body(R"({"code":200,"message":"ok","data":null})") },
        BadAnswer { "dataAList", orchid::Fault::body(R"({"code":200,"message":"ok","data":[1,2]})") }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DiscoverFixture, ARefreshWithoutWorksShowsAnEmptyGridUnderTheHeader)
{
    publishWorks(2);
    seedBanners();
    showContent();
    firstLoad();
    // Here data is an object, only without works, so this counts as a real answer: the old list
    // and banners are cleared, where a null or list-shaped data keeps them.
    server.failNext("/dataflow/hot", orchid::Fault::body(R"({"code":200,"message":"ok","data":{"banners":[]}})"));
    content->pullDownOf(0)->beginRefreshing();
    ASSERT_TRUE(runUntil([&] { return !content->pullDownOf(0)->isRefreshing(); }));
    settleAnswers();
    EXPECT_TRUE(list()->empty());
    EXPECT_TRUE(content->Banners.empty());
    EXPECT_TRUE(content->Topics.empty()) << "a missing header key leaves that part without items";
}

// Thirteen works leave one for the second page, so a page added in spite of the failure would show
// as 13 instead of 12.
TEST_F(DiscoverFixture, AFailedNextPageOnlyEndsThePullUp)
{
    publishWorks(13);
    showContent();
    firstLoad();
    server.failNext("/dataflow/hot", orchid::Fault::status(500));
    content->pullUpOf(0)->beginRefreshing();
    ASSERT_TRUE(runUntil([&] { return !content->pullUpOf(0)->isRefreshing(); }));
    EXPECT_EQ(list()->size(), 12u);
}

// With three tiles to a row, index 4 is the middle of the second row. That row starts at 413 + 7 +
// 98 + 3 = 521 in the grid's content; at the resting offset of -64 it would lie at 585, below the
// 568-point screen.
TEST_F(DiscoverFixture, ATileTapHandsTheDelegateTheVeryListAndTheIndex)
{
    publishWorks(6);
    showContent();
    firstLoad();
    // The second row under the header.
    grid()->setContentOffset(CGPointMake(0, 300));
    host->advance(0.5);
    // A collection view returns a cell only for a visible item, so the grid has to be scrolled and
    // laid out before this.
    auto target = grid()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(4, 0));
    ASSERT_TRUE(target);
    ASSERT_TRUE(host->tap(target));
    host->advance(0.5);
    // Comparing the whole record also shows that the tap reported once and set off no banner or
    // topic report.
    ASSERT_EQ(recorder->whats(), std::vector<std::string> { "works" });
    const auto& r = recorder->reports[0];
    EXPECT_EQ(r.works, list()) << "the grid's own list, not a copy";
    EXPECT_EQ(r.index, 4);
    // The sender is the content view, not the grid that was tapped.
    EXPECT_EQ(r.sender, std::static_pointer_cast<UIView>(content));
    EXPECT_TRUE((*r.works)[4]->Total) << "the counters travel with the list";
}

TEST_F(DiscoverFixture, EveryScrollOfTheGridReportsItsVerticalOffset)
{
    publishWorks(12);
    showContent();
    firstLoad();
    // Showing and loading may already have reported offsets; clearing them ties what follows to
    // the scroll below.
    recorder->scrollOffsets.clear();
    grid()->setContentOffset(CGPointMake(0, 120));
    // Nothing is pumped in between, so the report must arrive within setContentOffset; the last
    // entry has to be the final offset.
    ASSERT_FALSE(recorder->scrollOffsets.empty());
    EXPECT_DOUBLE_EQ(recorder->scrollOffsets.back(), 120);
}

} // namespace
