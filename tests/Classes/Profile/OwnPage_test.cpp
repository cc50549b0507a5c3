// The own profile page through the tab bar against the stand-in: its rows, tiles, counters and
// counts, the two lists and their cache, the loading views, answers that hold no list, and the red
// dot.
#include "ProfileFixture.h"

#include <Main/View/RZLoadingView.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/UIButton.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationController.h>

// Drives the signed-in user's own page against the test server and compares what the page shows
// with its caches, its counts and the requests it sent. Tests sign in, usually make works on the
// service, open the page through openOwnPage and then call page methods or tap header buttons.
// waitFor takes a running total of requests to a route, so a number such as 2 includes the one
// sent while opening. It also lets the main loop run on, so checks after it see the answer, while
// checks placed before it see the state with the request still open.
class OwnPageTest : public ProfileFixture {};

TEST_F(OwnPageTest, RowsShowTheDayColumnAndCountersAndTheDraftsTabShowsTiles)
{
    signIn();
    // IDs are kept in the order of creation and the page lists the newest first, so the expected
    // lists below run backwards from published[2] to published[0].
    std::vector<int64_t> published;
    for (const char* t : { "一", "二", "三" })
        published.push_back(serviceWork(t, true));
    const int64_t draft = serviceWork("草稿一", false);
    auto page = openOwnPage();
    ASSERT_TRUE(page);
    auto first = server.requestsTo("/WorkV2/MyList").front();
    EXPECT_EQ(param(first, "lastId"), "0") << "the first page sends lastId with a capital I";
    EXPECT_EQ(param(first, "lastid"), "<none>");
    EXPECT_EQ(param(first, "status"), "Published");
    EXPECT_EQ(ids(*page->workLists()), (std::vector<int64_t> { published[2], published[1], published[0] }));
    EXPECT_EQ(page->workCount, 3);
    EXPECT_EQ(page->recycleWorks, 1);
    EXPECT_EQ(counts(), std::make_pair(int64_t(3), int64_t(1))) << "the record keeps the last counts";

    waitFor("/api/Total/List", 1);
    // The counters are asked for in one request whose relateId joins the listed IDs with commas in
    // list order, which is what lets the answer be matched by place.
    EXPECT_EQ(param(*server.lastRequestTo("/api/Total/List"), "relateId"),
        std::to_string(published[2]) + "," + std::to_string(published[1]) + "," + std::to_string(published[0]));
    auto cells = cellsOf(*page);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0]->timeLabel1->text(), std::optional<std::string>("今天"));
    EXPECT_DOUBLE_EQ(cells[0]->timeLabel1->alpha(), 1);
    EXPECT_DOUBLE_EQ(cells[1]->timeLabel1->alpha(), 0) << "the same day shows once";
    EXPECT_EQ(cells[0]->accessLabel2->text(), std::optional<std::string>("0/0"));
    ASSERT_TRUE(RZSqliteTool::searchListWithID(published[0]));
    EXPECT_TRUE(RZSqliteTool::searchListWithID(published[0])->Total) << "counters are written back to the cache";
    auto header = page->header.lock();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->worksBtn->titleForState(UIControlStateNormal), std::optional<std::string>("3"));
    EXPECT_EQ(header->trashBtn->titleForState(UIControlStateNormal), std::optional<std::string>("1"));
    EXPECT_TRUE(page->tipCreatView()->isHidden());

    // The drafts tab: an empty drafts cache asks for the first page of drafts.
    host->tap(std::static_pointer_cast<UIView>(header->trashBtn));
    waitFor("/WorkV2/MyList", 2);
    auto drafts = server.lastRequestTo("/WorkV2/MyList");
    EXPECT_EQ(param(*drafts, "lastid"), "0");
    EXPECT_EQ(param(*drafts, "status"), "Draft");
    EXPECT_TRUE(page->isTrash);
    EXPECT_EQ(ids(*page->trashLists()), std::vector<int64_t> { draft });
    cells = cellsOf(*page);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_TRUE(cells[0]->isTrash);
    EXPECT_FALSE(cells[0]->issueBtn->isHidden());
    // The expected tile width is 159 scaled by 375/320: 1.171875 * 159 = 186.328125.
    EXPECT_DOUBLE_EQ(cells[0]->frame().size.width, 375.0 / 320 * 159);

    // Pull-up on the drafts tab asks for the drafts after the last one.
    page->loadList();
    waitFor("/WorkV2/MyList", 3);
    EXPECT_EQ(param(*server.lastRequestTo("/WorkV2/MyList"), "lastid"), std::to_string(draft));
    EXPECT_EQ(param(*server.lastRequestTo("/WorkV2/MyList"), "status"), "Draft");
}

TEST_F(OwnPageTest, PublishedWorksAndDraftsKeepTheirCachesAsTheirOwnRulesSay)
{
    signIn();
    const int64_t a = serviceWork("甲", true);
    const int64_t b = serviceWork("乙", true);
    const int64_t d = serviceWork("草稿", false);
    // Rows of works and drafts the service no longer lists.
    RZWorkList gone;
    // Both IDs are stored straight into the local caches and not made on the service, so a refresh
    // answer does not contain them. The object is reused: its second ID goes to the drafts cache
    // with the same title.
    gone.ID = 900001;
    gone.Title = "已不在";
    ASSERT_TRUE(RZSqliteTool::saveWorkList(NSObjectDictAndModel::toDictionary(gone)));
    gone.ID = 900002;
    ASSERT_TRUE(RZSqliteTool::saveTrashList(NSObjectDictAndModel::toDictionary(gone)));

    auto page = openOwnPage();
    ASSERT_TRUE(page);
    // Cached works show at once; the refresh that the empty... list does not need is pulled here.
    page->loadNewWorklist(page->collectionView());
    waitFor("/WorkV2/MyList", server.requestsTo("/WorkV2/MyList").size());
    page->loadNewTrashlist(page->collectionView());
    waitFor("/WorkV2/MyList", server.requestsTo("/WorkV2/MyList").size());

    struct Row {
        const char* what;
        bool actual;
        bool expected;
    };
    // The table is filled after both refreshes, so each actual value is read in the final state.
    // Works: the cache is replaced, so 900001 is gone and b, a remain. Drafts: the answer is
    // merged, so 900002 stays and sorts before d as the higher ID.
    const std::vector<Row> table = {
        { "a published refresh empties the works cache before it stores", RZSqliteTool::searchListWithID(900001) != nullptr, false },
        { "the works list is the cache, which now holds just the answer", ids(*page->workLists()) == std::vector<int64_t> { b, a }, true },
        { "a drafts refresh only adds: a draft the service dropped stays", RZSqliteTool::searchTrashWithID(900002) != nullptr, true },
        { "the drafts list is the whole drafts cache, highest ID first", ids(*page->trashLists()) == std::vector<int64_t> { 900002, d }, true },
    };
    for (const auto& r : table)
        EXPECT_EQ(r.actual, r.expected) << r.what;
    EXPECT_EQ(server.requestsTo("/WorkV2/MyList").size() >= 2, true);
}

TEST_F(OwnPageTest, ANextPageAddsOnlyUnlistedWorksAndOneAskedBeforeARefreshIsDropped)
{
    signIn();
    std::vector<int64_t> made;
    // Twelve works against a page of ten leave two for the next page: made[11] to made[2] come
    // first, and made[1] and made[0] follow.
    for (int i = 0; i < 12; ++i)
        made.push_back(serviceWork("作品" + std::to_string(i), true));
    auto page = openOwnPage();
    ASSERT_TRUE(page);
    ASSERT_EQ(page->workLists()->size(), 10u) << "the service's page holds ten";
    const int64_t tenth = page->workLists()->back()->ID;

    // A next page whose answer lands after a refresh was asked for continues a list no longer
    // shown: it is dropped, and the refreshed list holds no repeats.
    server.failNext("/WorkV2/MyList", orchid::Fault::delay(400));
    const size_t before = server.requestsTo("/WorkV2/MyList").size();
    // The order matters: the fault hits the next list request, so the next page has to be asked
    // for before the refresh. The refresh then overtakes it, and the late answer arrives when its
    // list has been replaced.
    page->loadWorklist();
    page->loadNewWorklist(page->collectionView());
    waitFor("/WorkV2/MyList", before + 2);
    // The predicate is false throughout, so settle runs its full time and the delayed answer can
    // land before the list is checked. Without this the size check could pass just because the
    // answer was still on its way.
    settle([] { return false; }, 0.6);
    advance(0.5);
    EXPECT_EQ(page->workLists()->size(), 10u);
    const auto listed = ids(*page->workLists());
    const std::set<int64_t> unique(listed.begin(), listed.end());
    EXPECT_EQ(unique.size(), page->workLists()->size());

    // The next page sends the last listed ID and appends what follows.
    page->loadWorklist();
    waitFor("/WorkV2/MyList", before + 3);
    EXPECT_EQ(param(*server.lastRequestTo("/WorkV2/MyList"), "lastid"), std::to_string(tenth));
    EXPECT_EQ(param(*server.lastRequestTo("/WorkV2/MyList"), "lastId"), "<none>");
    EXPECT_EQ(ids(*page->workLists()).size(), 12u);
    EXPECT_EQ(page->workLists()->back()->ID, made.front());

    // An answer repeating listed works adds none of them again.
    auto extra = std::make_shared<RZWorkList>();
    // This entry exists only in the page's list. Being last, its ID becomes lastid, and as it is
    // higher than the IDs made above, the service answers from the top again. Those works are
    // already listed, so the size stays 12 + 1 = 13.
    extra->ID = made.back() + 1000;
    page->workLists()->push_back(extra);
    page->loadWorklist();
    waitFor("/WorkV2/MyList", before + 4);
    EXPECT_EQ(page->workLists()->size(), 13u);
}

TEST_F(OwnPageTest, AListAnswerWithoutAListOfWorksLeavesListsCacheAndCountsAsTheyWere)
{
    signIn();
    const int64_t a = serviceWork("甲", true);
    auto page = openOwnPage();
    ASSERT_TRUE(page);
    ASSERT_EQ(ids(*page->workLists()), std::vector<int64_t> { a });
    // Two of the bodies below carry Publishes 0 and Drafts 0 while the page has one published
    // work, so a page that took the counts without a valid list would show up here as 0 in place
    // of 1.
    const auto countsBefore = counts();
    struct Case {
        const char* name;
        std::string body;
    };
    const std::vector<Case> cases = {
        { "no Works", R"({"code":200,"message":"ok","data":{"Publishes":0,"Drafts":0}})" },
        { "the old bare list", R"({"code":200,"message":"ok","data":[]})" },
        { "Works not a list", R"({"code":200,"message":"ok","data":{"Works":{},"Publishes":0,"Drafts":0}})" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each body is tried on both refreshes, six requests in all. The works list, works cache
        // and counts have to survive the drafts refresh too.
        for (bool trash : { false, true }) {
            const size_t before = server.requestsTo("/WorkV2/MyList").size();
            server.failNext("/WorkV2/MyList", orchid::Fault::body(c.body));
            if (trash)
                page->loadNewTrashlist(nullptr);
            else
                page->loadNewWorklist(nullptr);
            waitFor("/WorkV2/MyList", before + 1);
            EXPECT_TRUE(RZSqliteTool::searchListWithID(a));
            EXPECT_EQ(ids(*page->workLists()), std::vector<int64_t> { a });
            EXPECT_EQ(page->workCount, 1);
            EXPECT_EQ(counts(), countsBefore);
            EXPECT_TRUE(page->loadView1.expired() && page->loadView2.expired()) << "the loading view goes";
            EXPECT_FALSE(page->refreshHeader()->isRefreshing());
        }
    }
}

TEST_F(OwnPageTest, OnlyARefreshAskedForByThePagePutsALoadingViewOverTheGrid)
{
    signIn();
    serviceWork("甲", true);
    auto page = openOwnPage();
    ASSERT_TRUE(page);
    page->loadNewWorklist(page->collectionView());
    EXPECT_TRUE(page->loadView1.expired()) << "a pulled refresh has a sender";
    waitFor("/WorkV2/MyList", 2);
    page->loadNewWorklist(nullptr);
    EXPECT_FALSE(page->loadView1.expired()) << "asked for by the page, while works are listed";
    waitFor("/WorkV2/MyList", 3);
    EXPECT_TRUE(page->loadView1.expired());
}

TEST_F(OwnPageTest, CountersArePairedOnlyOverThePlacesBothTheListAndAShortAnswerHold)
{
    signIn();
    for (const char* t : { "一", "二", "三" })
        serviceWork(t, true);
    auto page = openOwnPage();
    ASSERT_TRUE(page);
    // The counters asked for at opening have to land first, or their answer could overwrite the
    // 77s set below.
    waitFor("/api/Total/List", 1);
    // The vector is copied but its entries are shared pointers, so counters the page writes into
    // them are visible through this list.
    auto list = *page->workLists();
    ASSERT_EQ(list.size(), 3u);
    for (const auto& w : list) {
        w->Total = std::make_shared<RZTotal>();
        w->Total->Visit = 77;
    }
    // Three IDs are asked for and one record comes back. Pairing stops at the shorter length,
    // min(3, 1) = 1, so only list[0] is written and nothing is read past the end of the answer.
    server.failNext("/api/Total/List", orchid::Fault::shortList(1));
    bool ok = false;
    page->loadTotlesWithArray(list, [&] { ok = true; }, nullptr);
    waitFor("/api/Total/List", 2);
    EXPECT_TRUE(ok);
    EXPECT_EQ(list[0]->Total->Visit, 0) << "the first place got its record";
    EXPECT_EQ(list[1]->Total->Visit, 77) << "past the answer's end the entries keep their counters";
    EXPECT_EQ(list[2]->Total->Visit, 77);

    bool ranEmpty = false;
    // ranEmpty is checked with no wait between, so the success block has to run inside the call;
    // the request total stays at 2.
    page->loadTotlesWithArray({}, [&] { ranEmpty = true; }, nullptr);
    EXPECT_TRUE(ranEmpty) << "nothing to ask for: the success at once";
    EXPECT_EQ(server.requestsTo("/api/Total/List").size(), 2u);
}

TEST_F(OwnPageTest, TheRedDotCountsSystemNoticesOnlyAtAppearance)
{
    signIn();
    auto page = openOwnPage();
    ASSERT_TRUE(page && page->pointView);
    // At an appearance the dot shows when any of the three is set: new message, unread or notice.
    // After a change of the flag only the first two count, so the third case, a notice alone, goes
    // from true to false.
    struct Case {
        bool newMessage;
        bool unread;
        bool notice;
        bool atAppearance;
        bool afterChange; // after the observed flag is set to newMessage again
    };
    // An unread message stays stored, so the cases with one come last.
    const std::vector<Case> cases = {
        { false, false, false, false, false },
        { true, false, false, true, true },
        { false, false, true, true, false },
        { false, true, false, true, true },
        { true, true, true, true, true },
    };
    auto defaults = NSUserDefaults::standardUserDefaults();
    auto& flag = RZUserInfoModel::shareUserinfoModel()->haveNewMessage;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.newMessage << c.unread << c.notice);
        flag.set(c.newMessage);
        if (c.unread) {
            const std::string at = "2015-07-0" + std::to_string(++n) + "T11:30:00";
            ASSERT_EQ(RZSqliteTool::saveMessages(Json::array({ { { "Comment", { { "Content", "好" }, { "CreateAt", at } } },
                          { "Commenter", { { "Id", 5 } } }, { "Work", { { "Id", 1 } } } } })),
                1);
        }
        defaults->setString(c.notice ? "1" : "0", "haveNewsystemMessage");
        page->viewWillAppear(false);
        EXPECT_EQ(!page->pointView->isHidden(), c.atAppearance) << "at appearance";
        // A change of the observed flag tests again, without the notices.
        flag.set(!c.newMessage);
        // Setting the opposite first makes the second set a real change whichever value the case
        // has; the dot is then judged with newMessage back in place.
        flag.set(c.newMessage);
        EXPECT_EQ(!page->pointView->isHidden(), c.afterChange) << "after a change";
    }
    // The refreshes of the empty tab that each appearance asked for end, and their loading view goes.
    waitFor("/WorkV2/MyList", server.requestsTo("/WorkV2/MyList").size());
    EXPECT_TRUE(page->loadView1.expired());
}

TEST_F(OwnPageTest, ANewSystemNoticeShowsTheDotAtTheNextAppearance)
{
    signIn();
    serviceWork("甲", true);
    NSUserDefaults::standardUserDefaults()->setString("0", "haveNewsystemMessage");
    server.addNotice(Json { { "ID", 31 }, { "Title", "新功能" }, { "Content", "试试看" } });
    auto page = openOwnPage();
    ASSERT_TRUE(page);
    waitFor("/SysNotice/List", 1);
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("haveNewsystemMessage"), std::optional<std::string>("1"));
    EXPECT_TRUE(page->pointView->isHidden()) << "the notice counts only at an appearance";
    // The answer stores the flag after the page has already appeared, so the dot waits;
    // viewWillAppear reads the flag and shows it.
    page->viewWillAppear(false);
    EXPECT_FALSE(page->pointView->isHidden());
}

TEST_F(OwnPageTest, APublishedWorkOpensTheOwnWorkViewerOnThePagesList)
{
    signIn();
    serviceWork("甲", true);
    serviceWork("乙", true);
    auto page = openOwnPage();
    ASSERT_TRUE(page);
    ASSERT_EQ(page->workLists()->size(), 2u);
    // Item 1 is the second work listed; the viewer gets the whole list with 1 as its index, not
    // just the tapped work.
    page->didSelectItemAtIndexPath(*page->collectionView(), NSIndexPath::indexPathForItem(1, 0));
    advance(1);
    auto viewer = std::dynamic_pointer_cast<RZProfilePreviewController>(page->navigationController()->topViewController());
    ASSERT_TRUE(viewer) << "the own-work viewer";
    EXPECT_EQ(viewer->index, 1);
    EXPECT_EQ(viewer->works.size(), 2u);
    EXPECT_EQ(viewer->delegate.lock(), std::static_pointer_cast<ProfilePreviewControllerDelegate>(page));
    EXPECT_TRUE(viewer->hidesBottomBarWhenPushed);
}

// Every appearance re-reads both caches and reloads the grid; rows and header that show the same
// entry and values as before keep their drawn texts, and a row whose entry changed draws again.
TEST_F(OwnPageTest, AnAppearanceDrawsAgainOnlyTheTextsThatChanged)
{
    signIn();
    std::vector<int64_t> published;
    for (const char* t : { "一月的湖", "二月的山", "三月的海" })
        published.push_back(serviceWork(t, true));
    auto page = openOwnPage();
    ASSERT_TRUE(page);
    waitFor("/api/Total/List", 1);
    // The first render fills the labels' layers, so that before holds drawn pictures and not null
    // ones.
    host->renderScreen();

    using Pictures = std::vector<std::pair<std::string, CGImageRef>>;
    using Labels = std::initializer_list<std::pair<const char*, std::shared_ptr<UILabel>>>;
    // Collects the picture behind each label under a name such as "1 title". The map is ordered by
    // item, so two collections of the same rows line up index by index: three rows of five labels
    // plus four header labels give 19.
    auto picturesOf = [&](const std::map<long, std::shared_ptr<RZProfileCell>>& cells) {
        Pictures out;
        for (const auto& [item, cell] : cells)
            for (const auto& [name, label] : Labels { { "title", cell->nameLabel }, { "day", cell->timeLabel1 }, { "month", cell->timeLabel2 }, { "likes", cell->accessLabel1 }, { "visits", cell->accessLabel2 } })
                out.emplace_back(std::to_string(item) + " " + name, label->layer()->contents());
        auto header = page->header.lock();
        for (const auto& [name, label] : Labels { { "nickname", header->nameLabel }, { "introduction", header->noteLabel }, { "works count", header->worksBtn->titleLabel() }, { "drafts count", header->trashBtn->titleLabel() } })
            out.emplace_back(std::string("header ") + name, label->layer()->contents());
        return out;
    };
    const auto cells = cellsOf(*page);
    ASSERT_EQ(cells.size(), 3u);
    const Pictures before = picturesOf(cells);
    // Without this, two missing pictures would compare equal and the test would pass with nothing
    // drawn.
    for (const auto& [what, picture] : before)
        ASSERT_TRUE(picture) << what;

    // Away to the settings and back: an appearance with the same caches and record.
    const size_t totals = server.requestsTo("/API/follow/total").size();
    page->openSettings();
    advance(1);
    page->navigationController()->popViewControllerAnimated(false);
    advance(1);
    waitFor("/API/follow/total", totals + 1);
    host->renderScreen();
    EXPECT_EQ(cellsOf(*page), cells) << "each row keeps its cell";
    // The comparison is of picture objects, not pixels, so a text drawn again counts as a change
    // even when it looks the same.
    EXPECT_EQ(picturesOf(cellsOf(*page)), before);

    // A title changed in the cache: only that row's title draws again.
    auto entry = RZSqliteTool::searchListWithID(published[1]);
    // published[1] is the middle of three, so it is item 1 in the list's reversed order as well,
    // which gives the name "1 title" looked for below.
    ASSERT_TRUE(entry);
    entry->Title = "二月的山和云";
    ASSERT_TRUE(RZSqliteTool::saveWorkList(NSObjectDictAndModel::toDictionary(*entry)));
    page->viewWillAppear(false);
    host->renderScreen();
    const auto after = picturesOf(cellsOf(*page));
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i].first == "1 title")
            EXPECT_NE(after[i].second, before[i].second) << before[i].first;
        else
            EXPECT_EQ(after[i].second, before[i].second) << before[i].first;
    }
    EXPECT_EQ(cellsOf(*page)[1]->nameLabel->text(), std::optional<std::string>("二月的山和云"));
}
