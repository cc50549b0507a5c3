/*
 * Runs RZSqliteTool against real SQLite files: a catalogue shared by all users (layouts, themes,
 * music) and one database per signed-in user (works, drafts, settings, messages, notices). The
 * tests save through the tool and read back through it, and go to the raw database handles only to
 * count rows, plant broken ones or make inserts fail. The tool holds its directory, user and open
 * handles statically, so the fixture sets directory and user before each test and closes
 * everything after it. Recurring themes are which key identifies a row, what a repeated save
 * replaces, and that a failed multi-row write leaves the old rows.
 */
#include "support/FolioTest.h"

#include <Database/SQLiteDatabase.h>
#include <Foundation/Device.h>
#include <Foundation/NSDate.h>
#include <Main/Tools/RZSqliteTool.h>

#include <filesystem>
#include <fstream>

using namespace NSObjectDictAndModel;

namespace {

// value() is taken without a check, so the literals passed in must be valid JSON, even those that
// stand for bad service answers.
Json parse(const char* text) { return JSON::parse(text).value(); }

Json layout(int64_t id, int64_t sort, const char* category, bool allowSwitch, const char* label = "L")
{
    // AllowSwitch goes in as the number 1 or 0, not as a JSON flag. The single media gives the
    // tests a nested object to check after decoding.
    return Json { { "ID", id }, { "Sort", sort }, { "Category", category }, { "AllowSwitch", allowSwitch ? 1 : 0 }, { "Label", label },
        { "Medias", Json::array({ Json { { "Category", 1 }, { "MaxLength", 10 } } }) } };
}

std::vector<int64_t> ids(const std::vector<std::shared_ptr<RZModelLayout>>& layouts)
{
    // Keeps the order of the rows, so one vector comparison checks membership, duplicates and
    // sorting at once.
    std::vector<int64_t> out;
    for (const auto& l : layouts)
        out.push_back(l->ID);
    return out;
}

std::vector<int64_t> ids(const std::vector<std::shared_ptr<RZWorkList>>& entries)
{
    std::vector<int64_t> out;
    for (const auto& e : entries)
        out.push_back(e->ID);
    return out;
}

RZBgmModel bgm(int64_t id, const char* name, const char* group, const char* custom)
{
    RZBgmModel b;
    b.Id = id;
    b.Name = name;
    b.Category = group;
    // The address is derived from the name, so entries with different names also differ in their
    // address.
    b._Url = std::string("http://m/") + name;
    // For service entries this is the shared mark 网络 and Id tells them apart; for other entries it
    // is the key itself.
    b.customBgm = custom;
    return b;
}

// Makes every insert into `table` whose `column` equals `value` fail, as a full disk or a broken
// row would in the middle of a multi-row write.
void failInsertsWhere(const std::shared_ptr<SQLiteDatabase>& db, const std::string& table, const std::string& column, const std::string& value)
{
    // ABORT undoes only the refused statement and leaves earlier ones of the transaction in place,
    // so the old rows come back only if the tool rolls back. The trigger ignores updates and stays
    // for the rest of the test. `value` is pasted in as SQL, so it must be a literal such as 3.
    // ASSERT_TRUE returns from this helper only, not from the calling test.
    ASSERT_TRUE(db->executeStatements("CREATE TRIGGER fail_" + table + " BEFORE INSERT ON " + table + " WHEN NEW." + column + " = " + value
        + " BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
}

} // namespace

class RZSqliteToolTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        Device::update([](DeviceFacts& d) { d.timeZone = "Asia/Shanghai"; });
        // The directory lies under the tempDir of the base fixture, so the base SetUp has to come
        // first.
        RZSqliteTool::setDatabaseDirectory((tempDir / "db").string());
        RZSqliteTool::setSignedInUserID(42);
    }
    static int64_t scalarCount(const std::string& table)
    {
        // Goes past the tool to count stored rows, which shows duplicates that a lookup by key
        // would hide. It needs a signed-in user, as there is no user database otherwise; -1 means
        // that the query failed, which no expected count can match.
        auto rs = RZSqliteTool::userDatabase()->executeQuery("SELECT COUNT(*) FROM " + table + ";");
        return rs && rs->next() ? rs->intForColumn(0) : -1;
    }
    void TearDown() override
    {
        // Closed before the base fixture is torn down, because the open files lie under its
        // tempDir.
        RZSqliteTool::closeDatabases();
        RZSqliteTool::setSignedInUserID(0);
        NSDate::useSystemNow();
        Device::reset();
        FolioTest::TearDown();
    }
};

TEST_F(RZSqliteToolTest, LayoutsReplaceByIDAndOrderBySort)
{
    ASSERT_TRUE(RZSqliteTool::saveLayouts(layout(1, 30, "cover", true)));
    ASSERT_TRUE(RZSqliteTool::saveLayouts(layout(2, 10, "cover", false)));
    ASSERT_TRUE(RZSqliteTool::saveLayouts(layout(3, 20, "text", true)));
    // Saved with sorts 30, 10 and 20 for IDs 1, 2 and 3, so ascending sort gives 2, 3, 1. The
    // filtered lists below keep that order.
    EXPECT_EQ(ids(RZSqliteTool::cacheLayouts()), (std::vector<int64_t> { 2, 3, 1 }));
    EXPECT_EQ(ids(RZSqliteTool::cacheLayoutsWith("cover")), (std::vector<int64_t> { 2, 1 }));
    EXPECT_TRUE(RZSqliteTool::cacheLayoutsWith("none").empty());
    EXPECT_EQ(ids(RZSqliteTool::cacheLayoutsAllowSwitch()), (std::vector<int64_t> { 3, 1 }));

    // A changed layout replaces the stored one of its ID (no duplicate row, new sort and flag).
    ASSERT_TRUE(RZSqliteTool::saveLayouts(layout(1, 5, "cover", false, "new")));
    EXPECT_EQ(ids(RZSqliteTool::cacheLayouts()), (std::vector<int64_t> { 1, 2, 3 }));
    EXPECT_EQ(ids(RZSqliteTool::cacheLayoutsAllowSwitch()), (std::vector<int64_t> { 3 }));
    auto l = RZSqliteTool::searchLayoutWithGuid(1);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->Label, "new");
    ASSERT_EQ(l->Medias.size(), 1u);
    EXPECT_EQ(l->Medias[0]->MaxLength, 10);
    // Each call decodes a fresh layout the caller may change.
    l->Label = "changed";
    EXPECT_EQ(RZSqliteTool::searchLayoutWithGuid(1)->Label, "new");
    EXPECT_FALSE(RZSqliteTool::searchLayoutWithGuid(99));
    // Without an ID there is no key to store under, and a list is not accepted where one layout is
    // expected.
    EXPECT_FALSE(RZSqliteTool::saveLayouts(parse(R"({"Label":"no id"})")));
    EXPECT_FALSE(RZSqliteTool::saveLayouts(parse("[]")));
}

TEST_F(RZSqliteToolTest, LayoutCatalogueIsAllOrNothing)
{
    ASSERT_TRUE(RZSqliteTool::saveLayouts(layout(1, 1, "a", true, "old")));
    // One entry without an ID rejects the whole answer before anything is written.
    EXPECT_FALSE(RZSqliteTool::saveLayoutsList(Json::array({ layout(1, 1, "a", true, "new"), parse(R"({"Sort":1})") })));
    EXPECT_EQ(RZSqliteTool::searchLayoutWithGuid(1)->Label, "old");
    // A statement failing midway leaves the stored catalogue as it was.
    failInsertsWhere(RZSqliteTool::catalogueDatabase(), "t_layouts", "layoutid", "3");
    // Layouts 1 and 2 are written before 3 is refused, so both the changed label of 1 and the new
    // row 2 have to be undone.
    EXPECT_FALSE(RZSqliteTool::saveLayoutsList(Json::array({ layout(1, 1, "a", true, "new"), layout(2, 2, "a", true), layout(3, 3, "a", true) })));
    // Read right after the failed save, since the next successful read clears it.
    EXPECT_FALSE(RZSqliteTool::lastError().empty());
    EXPECT_EQ(ids(RZSqliteTool::cacheLayouts()), (std::vector<int64_t> { 1 }));
    EXPECT_EQ(RZSqliteTool::searchLayoutWithGuid(1)->Label, "old");
    EXPECT_EQ(RZSqliteTool::lastError(), "") << "a read that succeeds clears the last failure";
    // The trigger is still there, but without an ID 3 in the list it does not fire. Sorts 9 and 2
    // put layout 2 first.
    ASSERT_TRUE(RZSqliteTool::saveLayoutsList(Json::array({ layout(1, 9, "a", true, "new"), layout(2, 2, "a", true) })));
    EXPECT_EQ(ids(RZSqliteTool::cacheLayouts()), (std::vector<int64_t> { 2, 1 }));
}

TEST_F(RZSqliteToolTest, ThemesReplaceTheCatalogueOnlyWithAGoodAnswer)
{
    EXPECT_TRUE(RZSqliteTool::cacheTopics().empty());
    ASSERT_TRUE(RZSqliteTool::saveTopics(parse(R"([{"SerialNumber":5,"ThemeName":"五"},{"SerialNumber":2,"ThemeName":"二","Rule":{"FontFamilyRules":{"Title":{"Title":"FZ"}}}}])")));
    auto topics = RZSqliteTool::cacheTopics();
    ASSERT_EQ(topics.size(), 2u);
    // Saved as 5 then 2, returned by rising SerialNumber.
    EXPECT_EQ(topics[0]->SerialNumber, 2);
    EXPECT_EQ(topics[0]->Rule["FontFamilyRules"]["Title"]["Title"], "FZ");
    EXPECT_EQ(RZSqliteTool::searchTopicWithID(5)->ThemeName, "五");
    EXPECT_FALSE(RZSqliteTool::searchTopicWithID(7));
    // A missing or malformed list keeps the themes we have.
    for (const char* bad : { "null", "{}", "[]", R"(["x", 1])", R"([{"ThemeName":"no number"}])" })
        EXPECT_FALSE(RZSqliteTool::saveTopics(parse(bad))) << bad;
    EXPECT_EQ(RZSqliteTool::cacheTopics().size(), 2u);
    // A number alone makes a theme usable. The save replaces the whole list and does not merge, so
    // 2 and 5 are gone and one theme remains.
    ASSERT_TRUE(RZSqliteTool::saveTopics(parse(R"([{"SerialNumber":9}])")));
    ASSERT_EQ(RZSqliteTool::cacheTopics().size(), 1u);
}

TEST_F(RZSqliteToolTest, MusicKeysAndTheServiceSync)
{
    ASSERT_TRUE(RZSqliteTool::saveBGMlist(bgm(1, "net1", "流行", "网络")));
    ASSERT_TRUE(RZSqliteTool::saveBGMlist(bgm(0, "mine", "自定义", "guid-mine")));
    ASSERT_TRUE(RZSqliteTool::saveBGMlist(bgm(0, "builtin", "经典", "builtin-1")));
    // A service entry is keyed by Id: updating it changes list, name and group.
    ASSERT_TRUE(RZSqliteTool::saveBGMlist(bgm(1, "net1b", "摇滚", "网络")));
    // An own entry is keyed by customBgm: list and name change, the group stays.
    ASSERT_TRUE(RZSqliteTool::saveBGMlist(bgm(0, "mine2", "其他", "guid-mine")));
    // Five saves, three rows: the last two updated net1 and mine.
    EXPECT_EQ(RZSqliteTool::bgmCount(), 3);
    EXPECT_EQ(RZSqliteTool::searchBgmWithID(1)->Name, "net1b");
    EXPECT_EQ(RZSqliteTool::searchBgmWith("摇滚").size(), 1u);
    // Finding the entry here also proves that the group 其他 of the second save was ignored, since
    // the stored group is still 自定义.
    ASSERT_EQ(RZSqliteTool::searchBgmWith("我的音乐").size(), 1u); // read as "自定义"
    EXPECT_EQ(RZSqliteTool::searchBgmWith("我的音乐")[0]->Name, "mine2");
    EXPECT_EQ(RZSqliteTool::searchBgmWithCustomBgm("builtin-1")->Name, "builtin");
    EXPECT_FALSE(RZSqliteTool::searchBgmWithCustomBgm("nope"));
    EXPECT_EQ(RZSqliteTool::cacheBgmList().size(), 3u);

    // The sync replaces only the service's entries.
    ASSERT_TRUE(RZSqliteTool::saveServiceBgmList({ bgm(7, "net7", "流行", "whatever"), bgm(8, "net8", "流行", "网络") }));
    EXPECT_FALSE(RZSqliteTool::searchBgmWithID(1));
    // It was passed in as "whatever": the sync stamps the service mark on every entry, and without
    // it the next sync would not recognise the row as one to replace.
    EXPECT_EQ(RZSqliteTool::searchBgmWithID(7)->customBgm, "网络");
    EXPECT_TRUE(RZSqliteTool::searchBgmWithCustomBgm("guid-mine"));
    EXPECT_TRUE(RZSqliteTool::searchBgmWithCustomBgm("builtin-1"));
    // Two new service entries plus the own and the built-in one.
    EXPECT_EQ(RZSqliteTool::bgmCount(), 4);

    // A sync failing midway keeps the old service list.
    failInsertsWhere(RZSqliteTool::catalogueDatabase(), "t_newbgmlist", "bgmID", "10");
    // By the time 10 is refused, 9 has been inserted and the old service rows removed, so the
    // rollback must bring back 7 and 8 as well as drop 9.
    EXPECT_FALSE(RZSqliteTool::saveServiceBgmList({ bgm(9, "net9", "流行", "网络"), bgm(10, "net10", "流行", "网络") }));
    EXPECT_TRUE(RZSqliteTool::searchBgmWithID(7));
    EXPECT_FALSE(RZSqliteTool::searchBgmWithID(9));
    EXPECT_EQ(RZSqliteTool::bgmCount(), 4);
}

TEST_F(RZSqliteToolTest, AListOfMusicEntriesIsStoredInOneTransactionKeepingTheTable)
{
    ASSERT_TRUE(RZSqliteTool::saveBGMlist(bgm(0, "mine", "自定义", "guid-mine")));
    ASSERT_TRUE(RZSqliteTool::saveBGMlist(bgm(3, "net3", "流行", "网络")));
    // The chooser's refresh: entries updated by Id or added, nothing else removed.
    ASSERT_TRUE(RZSqliteTool::saveBGMlists({ bgm(3, "net3b", "摇滚", "网络"), bgm(4, "net4", "流行", "网络") }));
    EXPECT_EQ(RZSqliteTool::bgmCount(), 3);
    EXPECT_EQ(RZSqliteTool::searchBgmWithID(3)->Name, "net3b");
    EXPECT_TRUE(RZSqliteTool::searchBgmWithCustomBgm("guid-mine"));
    // An empty list is a success that changes nothing, unlike saveTopics, which refuses one.
    ASSERT_TRUE(RZSqliteTool::saveBGMlists({}));
    EXPECT_EQ(RZSqliteTool::bgmCount(), 3);
    // One entry refused: none of the list is stored, the earlier rows stay as they were.
    failInsertsWhere(RZSqliteTool::catalogueDatabase(), "t_newbgmlist", "bgmID", "6");
    // The three entries fail at different stages: 3 is an update the trigger does not see, 5 is a
    // finished insert and 6 is the refused one. Both earlier changes must be undone.
    EXPECT_FALSE(RZSqliteTool::saveBGMlists({ bgm(3, "net3c", "摇滚", "网络"), bgm(5, "net5", "流行", "网络"), bgm(6, "net6", "流行", "网络") }));
    EXPECT_EQ(RZSqliteTool::searchBgmWithID(3)->Name, "net3b");
    EXPECT_FALSE(RZSqliteTool::searchBgmWithID(5));
    EXPECT_EQ(RZSqliteTool::bgmCount(), 3);
    // An entry without a key is no entry.
    RZBgmModel keyless;
    // An Id alone is not enough while customBgm is unset. The valid entry 8 ahead of it is turned
    // away with it.
    keyless.Id = 9;
    EXPECT_FALSE(RZSqliteTool::saveBGMlists({ bgm(8, "net8", "流行", "网络"), keyless }));
    EXPECT_FALSE(RZSqliteTool::searchBgmWithID(8));
}

TEST_F(RZSqliteToolTest, WorkSettingsDefaultsAndKeys)
{
    EXPECT_FALSE(RZSqliteTool::searchMainsettingWithID(5));
    RZMainSettingModel s;
    s.ID = 5;
    s.bgm = "http://m/1.mp3";
    s.bgmIndex = 3;
    // Set only to show that it is dropped: the stored settings come back with no Guid.
    s.Guid = "not stored";
    ASSERT_TRUE(RZSqliteTool::saveMainSetting(s));
    auto got = RZSqliteTool::searchMainsettingWithID(5);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->ID, 5);
    EXPECT_EQ(got->bgm, "http://m/1.mp3");
    EXPECT_EQ(got->bgmIndex, 3);
    EXPECT_EQ(got->backgroundColor, "#FFFFFF"); // null text columns read as their defaults
    EXPECT_EQ(got->animation, "push");
    EXPECT_EQ(got->mode, "push");
    EXPECT_EQ(got->customBgm, "");
    EXPECT_EQ(got->Guid, std::nullopt);

    s.mode = "cover";
    // An unset field overwrites the stored address instead of leaving it, and then reads back as
    // empty text.
    s.bgm.reset();
    ASSERT_TRUE(RZSqliteTool::saveMainSetting(s)); // update, not a second row
    got = RZSqliteTool::searchMainsettingWithID(5);
    EXPECT_EQ(got->mode, "cover");
    EXPECT_EQ(got->bgm, "");
    EXPECT_EQ(scalarCount("t_mainsettings"), 1);

    RZMainSettingModel unset; // a work whose ID was never set
    // ID 0 stands for no work, so it is refused on saving and finds nothing on reading.
    EXPECT_FALSE(RZSqliteTool::saveMainSetting(unset));
    EXPECT_FALSE(RZSqliteTool::searchMainsettingWithID(0));
    ASSERT_TRUE(RZSqliteTool::deleteMainsettingWithID(5));
    EXPECT_FALSE(RZSqliteTool::searchMainsettingWithID(5));
}

TEST_F(RZSqliteToolTest, WorkListsReplaceOrInsertAndOrderByID)
{
    ASSERT_TRUE(RZSqliteTool::saveWorkList(parse(R"({"ID":3,"Title":"c","CreateAt":"2015-07-05 08:30:00","Url":"http://w/3"})")));
    ASSERT_TRUE(RZSqliteTool::saveWorkList(parse(R"({"ID":10,"Title":"j"})")));
    ASSERT_TRUE(RZSqliteTool::saveWorkList(parse(R"({"ID":3,"Title":"c2"})")));
    // Descending by number. Compared as text, 3 would come before 10.
    EXPECT_EQ(ids(RZSqliteTool::cacheWorkLists()), (std::vector<int64_t> { 10, 3 }));
    auto e = RZSqliteTool::searchListWithID(3);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Title, "c2");
    EXPECT_FALSE(RZSqliteTool::saveWorkList(Json()));
    EXPECT_FALSE(RZSqliteTool::saveWorkList(parse(R"({"Title":"no id"})")));

    // A whole entry, author, counters and likers included, comes back as it went in.
    auto full = modelWithKeyValues<RZWorkList>(parse(R"({"ID":20,"MID":3,"Guid":"g","Url":"http://w/20","Public":2,"ThemeId":4,
        "Title":"t","Description":"d","ThumbnailUrl":"http://t/20","CreateAt":"1436085000000","PraiseEnable":true,"EditorVer":9,
        "User":{"ID":1,"id":1,"nickname":"n","headPhoto":"h","Type":3},"Total":{"Visit":10,"Share":2,"Text":1,"Like":5,"IsLike":true},
        "likes":[{"Type":-1,"Id":"k","User":{"id":2}}]})"));
    ASSERT_TRUE(RZSqliteTool::saveWorkList(toDictionary(*full)));
    auto back = RZSqliteTool::searchListWithID(20);
    ASSERT_TRUE(back);
    // Sorted writing makes the comparison independent of key order, which need not survive the
    // round trip.
    EXPECT_EQ(JSON::writeSorted(toDictionary(*back)), JSON::writeSorted(toDictionary(*full)));
    // Removed again, or the ID lists checked further down would contain 20.
    ASSERT_TRUE(RZSqliteTool::deleteListWithID(20));

    RZWorkList draft;
    draft.ID = 4;
    draft.Title = "draft";
    draft.thumbImage = "/local/cover.jpg";
    ASSERT_TRUE(RZSqliteTool::saveTrashList(toDictionary(draft)));
    // thumbImage is a local path, and for a draft it has to survive storing.
    EXPECT_EQ(RZSqliteTool::searchTrashWithID(4)->thumbImage, "/local/cover.jpg");
    EXPECT_FALSE(RZSqliteTool::searchListWithID(4)); // drafts are a separate list
    EXPECT_EQ(ids(RZSqliteTool::cacheTrashLists()), (std::vector<int64_t> { 4 }));

    ASSERT_TRUE(RZSqliteTool::deleteListWithID(10));
    EXPECT_EQ(ids(RZSqliteTool::cacheWorkLists()), (std::vector<int64_t> { 3 }));
    ASSERT_TRUE(RZSqliteTool::deleteTrashWithID(4));
    EXPECT_TRUE(RZSqliteTool::cacheTrashLists().empty());
    // Saved once more so that both lists have a row to lose at logout; work 3 is still in the
    // other one.
    ASSERT_TRUE(RZSqliteTool::saveTrashList(toDictionary(draft)));
    ASSERT_TRUE(RZSqliteTool::deleteDataForLogout());
    EXPECT_TRUE(RZSqliteTool::cacheWorkLists().empty());
    EXPECT_TRUE(RZSqliteTool::cacheTrashLists().empty());
}

TEST_F(RZSqliteToolTest, ListRefreshFailingMidwayKeepsTheOldRows)
{
    ASSERT_TRUE(RZSqliteTool::replaceWorkLists(parse(R"([{"ID":1},{"ID":2}])")));
    // The refresh stores 5, then stops at 6. The removal of 1 and 2 has to be undone together with
    // the insert of 5.
    failInsertsWhere(RZSqliteTool::userDatabase(), "t_list", "workid", "6");
    EXPECT_FALSE(RZSqliteTool::replaceWorkLists(parse(R"([{"ID":5},{"ID":6},{"ID":7}])")));
    EXPECT_EQ(ids(RZSqliteTool::cacheWorkLists()), (std::vector<int64_t> { 2, 1 }));
    // One object instead of a list is refused, and the old rows stay.
    EXPECT_FALSE(RZSqliteTool::replaceWorkLists(parse(R"({"ID":5})")));
    EXPECT_EQ(ids(RZSqliteTool::cacheWorkLists()), (std::vector<int64_t> { 2, 1 }));
    // Inside a proper list, an element that is not an object is skipped and its neighbours are
    // stored. The layout catalogue is stricter, where one bad entry rejects the whole answer.
    ASSERT_TRUE(RZSqliteTool::replaceWorkLists(parse(R"([{"ID":5},"junk",{"ID":7}])")));
    EXPECT_EQ(ids(RZSqliteTool::cacheWorkLists()), (std::vector<int64_t> { 7, 5 }));
}

TEST_F(RZSqliteToolTest, WorkKeptForEditingRoundTripsWhole)
{
    RZPublishModel work;
    work.ID = 77;
    work.Name = "作品";
    work.Thumbnail = "http://t";
    work.BackgroundMusic = "http://m";
    work.Switch = "cube";
    work.ThemeId = 3;
    work.IsModel = true;
    // Set to true so that the check after reading can show it is not kept.
    work.needPublish = true;
    for (int p = 0; p < 2; ++p) {
        auto page = std::make_shared<RZPublishPageModel>();
        page->ID = 100 + p;
        page->LayoutID = 258;
        page->deletaMediaIds = std::vector<int64_t> { 5 };
        for (int m = 0; m < 3; ++m) {
            auto media = std::make_shared<RZPublishMedias>();
            media->ID = p * 10 + m;
            media->Category = 2;
            // Quotes, slashes and Chinese text must come through the JSON stored in the pages
            // column unharmed.
            media->Text = "文字 \"quoted\" / slash";
            media->countImagePath = "/caches/77/x.jpg"; // local paths survive in the store
            // Gives 0, 0.1 and 0.2; fractions with no exact binary form must read back as the same
            // number.
            media->X = 0.1 * m;
            page->Medias.push_back(media);
        }
        work.Pages.push_back(page);
    }
    ASSERT_TRUE(RZSqliteTool::savePublish(work));
    auto got = RZSqliteTool::searchPublishWithID(77);
    ASSERT_TRUE(got);
    EXPECT_EQ(JSON::writeSorted(toDictionary(*got)), JSON::writeSorted(toDictionary(work)));
    // The two dictionaries above match although this flag differs between the works, so
    // toDictionary leaves needPublish out.
    EXPECT_FALSE(got->needPublish);

    // Saving again replaces the pages.
    work.Pages.pop_back();
    work.Name = "改名";
    ASSERT_TRUE(RZSqliteTool::savePublish(work));
    // Two pages were stored before. Reading one shows that the new save did not merge with the old
    // pages.
    got = RZSqliteTool::searchPublishWithID(77);
    EXPECT_EQ(got->Pages.size(), 1u);
    EXPECT_EQ(got->Name, "改名");
    EXPECT_EQ(scalarCount("t_publish"), 1);
    ASSERT_TRUE(RZSqliteTool::deletePublishWithID(77));
    EXPECT_FALSE(RZSqliteTool::searchPublishWithID(77));

    // 0 is the answer for a work without a stored version.
    EXPECT_EQ(RZSqliteTool::searchWorkVerWith(77), 0);
    ASSERT_TRUE(RZSqliteTool::saveWorkVerWith(77, 11));
    // Overwrites the 11. The largest 64-bit value would be rounded if it passed through a double
    // on the way.
    ASSERT_TRUE(RZSqliteTool::saveWorkVerWith(77, INT64_MAX));
    EXPECT_EQ(RZSqliteTool::searchWorkVerWith(77), INT64_MAX);
}

TEST_F(RZSqliteToolTest, MessagesKeysReadMarksAndOrder)
{
    EXPECT_FALSE(RZSqliteTool::haveNotReadMeeeage());
    const Json pushed = parse(R"({"Commenter":{"Id":1,"Nickname":"n"},"Comment":{"Content":"赞","Type":1,"CreateAt":"2015-07-05 08:00:00"},"Work":{"Id":3}})");
    EXPECT_TRUE(RZSqliteTool::saveMessage(pushed));
    // false here means nothing new was stored, not that the database failed.
    EXPECT_FALSE(RZSqliteTool::saveMessage(pushed)); // the same item again (push, then fetch) is kept once
    // Returns how many messages were newly stored: the bare 5 is skipped, leaving 2.
    EXPECT_EQ(RZSqliteTool::saveMessages(parse(R"([{"Comment":{"Type":2,"CreateAt":"2015-07-05 09:00:00","Content":"c"}},5,{"Comment":{"Type":3,"CreateAt":"2015-07-04 09:00:00"}}])")), 2);
    EXPECT_FALSE(RZSqliteTool::saveMessage(Json()));
    auto list = RZSqliteTool::cacheMessage();
    ASSERT_EQ(list.size(), 3u);
    // The order follows the comment time, not the order of saving: 09:00 and 08:00 on the 5th,
    // then the 4th.
    EXPECT_EQ(list[0]->Comment->CreateAt(), "2015-07-05 09:00:00"); // newest first
    EXPECT_EQ(list[2]->Comment->Type, 3);
    // The pushed data had no selfId; the store supplies it as the row key, and callers need it to
    // mark or delete a message.
    EXPECT_TRUE(list[0]->selfId && !list[0]->selfId->empty());
    EXPECT_TRUE(RZSqliteTool::haveNotReadMeeeage());

    // The messages screen writes the read mark back under the row key.
    for (auto& m : list) {
        m->readed = true;
        // The dictionary carries selfId, so this updates the existing row. Without the key it
        // would look like a repeat and be turned down, as the next save of `pushed` is.
        EXPECT_TRUE(RZSqliteTool::saveMessage(toDictionary(*m)));
    }
    EXPECT_FALSE(RZSqliteTool::haveNotReadMeeeage());
    EXPECT_EQ(RZSqliteTool::cacheMessage().size(), 3u);
    EXPECT_FALSE(RZSqliteTool::saveMessage(pushed)); // a repeat keeps the read mark
    EXPECT_FALSE(RZSqliteTool::haveNotReadMeeeage());
    ASSERT_TRUE(RZSqliteTool::deleteMessageWith(*list[0]->selfId));
    EXPECT_EQ(RZSqliteTool::cacheMessage().size(), 2u);
}

TEST_F(RZSqliteToolTest, NoticesKeyedByIntegerID)
{
    EXPECT_EQ(RZSqliteTool::maxSystemNotificationID(), 0);
    NSDate::setFixedNow(1436085000); // 2015-07-05 16:30:00 in Shanghai
    ASSERT_TRUE(RZSqliteTool::saveSystemNotification(parse(R"({"ID":9,"Title":"nine"})")));
    NSDate::setFixedNow(1436085060);
    // An ID sent as text is accepted and stored as a number, which is what the maximum below
    // relies on.
    ASSERT_TRUE(RZSqliteTool::saveSystemNotification(parse(R"({"ID":"10","Title":"ten"})")));
    ASSERT_TRUE(RZSqliteTool::saveSystemNotification(parse(R"({"ID":9,"Title":"nine again"})")));
    EXPECT_FALSE(RZSqliteTool::saveSystemNotification(parse(R"({"Title":"no id"})")));
    EXPECT_EQ(RZSqliteTool::maxSystemNotificationID(), 10); // not "9" as text would have it
    auto notices = RZSqliteTool::cacheSystemNotification();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0]["Title"], "ten");
    // creatat is the time of saving from the fixed clock, written in the device zone: 60 s after
    // 16:30:00.
    EXPECT_EQ(notices[0]["creatat"], "2015-07-05 16:31:00");
    EXPECT_EQ(notices[1]["Title"], "nine again");
    EXPECT_EQ(notices[1]["creatat"], "2015-07-05 16:30:00"); // first stored time kept
}

TEST_F(RZSqliteToolTest, PerUserScopingAndReopening)
{
    ASSERT_TRUE(RZSqliteTool::saveWorkList(parse(R"({"ID":1,"Title":"42's"})")));
    ASSERT_TRUE(RZSqliteTool::saveWorkVerWith(1, 5));
    RZSqliteTool::setSignedInUserID(43);
    EXPECT_TRUE(RZSqliteTool::cacheWorkLists().empty());
    EXPECT_EQ(RZSqliteTool::searchWorkVerWith(1), 0);
    ASSERT_TRUE(RZSqliteTool::saveWorkList(parse(R"({"ID":2,"Title":"43's"})")));
    // Runs while 43 is signed in and clears that user's lists only; the rows of 42 are checked
    // again below.
    ASSERT_TRUE(RZSqliteTool::deleteDataForLogout());

    // Signed out: nothing is read or written.
    RZSqliteTool::setSignedInUserID(0);
    EXPECT_FALSE(RZSqliteTool::userDatabase());
    // Without a user, writes report failure while list reads return empty, so callers can ask
    // without checking the sign-in first.
    EXPECT_FALSE(RZSqliteTool::saveWorkList(parse(R"({"ID":3})")));
    EXPECT_TRUE(RZSqliteTool::cacheWorkLists().empty());
    EXPECT_FALSE(RZSqliteTool::haveNotReadMeeeage());

    RZSqliteTool::setSignedInUserID(42);
    ASSERT_EQ(RZSqliteTool::cacheWorkLists().size(), 1u);
    EXPECT_EQ(RZSqliteTool::cacheWorkLists()[0]->Title, "42's");
    EXPECT_EQ(RZSqliteTool::searchWorkVerWith(1), 5);

    // The catalogue is shared by every user and survives closing.
    ASSERT_TRUE(RZSqliteTool::saveLayouts(layout(1, 1, "a", true)));
    RZSqliteTool::closeDatabases();
    RZSqliteTool::setSignedInUserID(43);
    // Saved under user 42 and read under 43 after the files were closed and opened again.
    EXPECT_TRUE(RZSqliteTool::searchLayoutWithGuid(1));
}

TEST_F(RZSqliteToolTest, BrokenRowsAreSkipped)
{
    ASSERT_TRUE(RZSqliteTool::saveLayouts(layout(1, 1, "a", true)));
    ASSERT_TRUE(RZSqliteTool::saveWorkList(parse(R"({"ID":1})")));
    ASSERT_TRUE(RZSqliteTool::saveWorkList(parse(R"({"ID":2})")));
    RZPublishModel work;
    work.ID = 5;
    ASSERT_TRUE(RZSqliteTool::savePublish(work));
    auto cat = RZSqliteTool::catalogueDatabase();
    // Both planted layouts have sort 0 and come ahead of layout 1, so reading has to go on past a
    // broken row to reach the good one. The first is cut-off JSON, the second valid JSON that is
    // not an object.
    ASSERT_TRUE(cat->executeUpdate("INSERT INTO t_layouts (layoutid, sort, layout) VALUES (2, 0, '{truncated');"));
    ASSERT_TRUE(cat->executeUpdate("INSERT INTO t_layouts (layoutid, sort, layout) VALUES (3, 0, '[1,2]');"));
    ASSERT_TRUE(cat->executeUpdate("INSERT INTO t_topics (serialNumber, topic) VALUES (1, X'00FF');"));
    auto db = RZSqliteTool::userDatabase();
    // Lists are read by falling ID, so the broken row 2 comes before the good row 1.
    ASSERT_TRUE(db->executeUpdate("UPDATE t_list SET list = 'not json' WHERE workid = 2;"));
    ASSERT_TRUE(db->executeUpdate("UPDATE t_publish SET pages = '[{' WHERE workid = 5;"));
    // SQLite accepts text in a number column and the other way round. Settings convert such values
    // instead of dropping the row: 'x' reads as 0 and 12 as "12".
    ASSERT_TRUE(db->executeUpdate("INSERT INTO t_mainsettings (workid, userId, colorIndex, bgm) VALUES (8, 42, 'x', 12);"));

    EXPECT_EQ(ids(RZSqliteTool::cacheLayouts()), (std::vector<int64_t> { 1 }));
    EXPECT_FALSE(RZSqliteTool::searchLayoutWithGuid(2));
    EXPECT_TRUE(RZSqliteTool::cacheTopics().empty());
    EXPECT_EQ(ids(RZSqliteTool::cacheWorkLists()), (std::vector<int64_t> { 1 }));
    EXPECT_FALSE(RZSqliteTool::searchListWithID(2));
    EXPECT_FALSE(RZSqliteTool::searchPublishWithID(5)); // not a work with its pages silently gone
    auto s = RZSqliteTool::searchMainsettingWithID(8);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->colorIndex, 0);
    EXPECT_EQ(s->bgm, "12");
}

TEST_F(RZSqliteToolTest, CorruptFileIsMovedAsideAndAFreshOneStarted)
{
    RZSqliteTool::closeDatabases();
    const auto dir = tempDir / "db";
    // Nothing has been saved yet, so the directory may not exist.
    std::filesystem::create_directories(dir);
    {
        // The inner block closes the stream, so the bytes are on disk before the store opens the
        // file. The name must match the one used for user 42.
        std::ofstream out(dir / "user_42.sqlite", std::ios::binary);
        // A SQLite file starts with a fixed header text; these bytes do not, so it cannot be
        // opened as a database.
        out << std::string(4096, 'x');
    }
    // The first access finds the damage, and the save must still succeed in the same call.
    ASSERT_TRUE(RZSqliteTool::saveWorkList(parse(R"({"ID":1})")));
    EXPECT_EQ(RZSqliteTool::cacheWorkLists().size(), 1u);
    bool keptAside = false;
    // Only the start of the name is compared, because the part after the dash is not fixed.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        keptAside |= e.path().filename().string().rfind("user_42.sqlite.corrupt-", 0) == 0;
    EXPECT_TRUE(keptAside);
}

TEST_F(RZSqliteToolTest, LogRecordsKeepNoSecretsAndAreCapped)
{
    RZLogRecord r;
    r.Method = "GET";
    r.Level = "Info";
    r.Code = "500";
    r.URL = "https://main/api?x=1";
    r.Respones = R"({"code":500})";
    // The two headers that carry the secret differ in letter case, and the others must stay.
    r.Headers = Json { { "Date", "Sun, 05 Jul 2015 08:30:00 GMT" }, { "Authorization", "_token secret" }, { "cookie", "_token=secret" }, { "Content-Type", "application/json" } };
    r.ErrorCode = -1001;
    ASSERT_TRUE(RZSqliteTool::saveLogRecord(r));
    auto logs = RZSqliteTool::cacheLogRecords();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].Code, "500");
    EXPECT_EQ(logs[0].ErrorCode, -1001);
    EXPECT_FALSE(logs[0].CreateAt.empty());
    EXPECT_FALSE(logs[0].Headers.contains("Authorization"));
    EXPECT_FALSE(logs[0].Headers.contains("cookie"));
    EXPECT_EQ(logs[0].Headers["Content-Type"], "application/json");
    // Searches the whole written record, so the secret may not turn up under another field either.
    EXPECT_EQ(JSON::write(logs[0].toJson()).find("secret"), std::string::npos);

    // With the record saved above this makes maxLogRecords + 6, so the cap has to drop 6.
    for (int i = 0; i < RZSqliteTool::maxLogRecords + 5; ++i)
        ASSERT_TRUE(RZSqliteTool::saveLogRecord(r));
    EXPECT_EQ(RZSqliteTool::logRecordCount(), RZSqliteTool::maxLogRecords);
    auto first = RZSqliteTool::cacheLogRecords(10);
    ASSERT_EQ(first.size(), 10u);
    // Exactly ten rows go, so the first ten returned are those with the lowest logId and the last
    // of them has the highest. A caller can send a batch and then delete up to its end without
    // losing newer records.
    ASSERT_TRUE(RZSqliteTool::deleteLogRecordsUpTo(first.back().logId));
    EXPECT_EQ(RZSqliteTool::logRecordCount(), RZSqliteTool::maxLogRecords - 10);
}
