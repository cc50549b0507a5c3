// Stored JSON texts that cannot be read: every table's JSON column, damaged three ways in a real
// database file, is refused by its reads (no model, the row left out of lists), reported through
// lastError() and a client log record, and a later good read clears lastError() again.
#include "support/FolioTest.h"

#include <Database/SQLiteDatabase.h>
#include <Main/Tools/RZSqliteTool.h>

#include <functional>

namespace {

struct DamageCase {
    const char* name;
    bool catalogue;        // which database holds the table
    const char* table;
    const char* column;
    const char* row;       // the WHERE clause of the damaged row
    const char* wrongType; // valid JSON of the wrong kind for this column
    std::function<void()> seed;            // stores the damaged row and one good row
    std::function<bool()> readsDamagedRow; // the single read of the damaged row gives a model
    std::function<size_t()> listCount;     // rows a list read gives (the good one at least); absent: no list read
    bool reportsRecord = true;             // the client log's own table is not reported into itself
};

RZPublishModel work(int64_t id)
{
    RZPublishModel w;
    w.ID = id;
    w.Name = "作品";
    w.ThemeId = 4;
    w.Guid = "guid-" + std::to_string(id);
    auto page = std::make_shared<RZPublishPageModel>();
    page->ID = 1;
    w.Pages.push_back(page);
    return w;
}

RZBgmModel music(int64_t id)
{
    RZBgmModel b;
    b.Id = id;
    b.Name = "歌" + std::to_string(id);
    b.Category = "流行";
    b.customBgm = "网络";
    return b;
}

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

std::vector<DamageCase> cases()
{
    using T = RZSqliteTool;
    auto layout = [](int64_t id) { return Json { { "ID", id }, { "Sort", id }, { "Category", "a" }, { "Medias", Json::array() } }; };
    auto theme = [](int64_t n) { return Json { { "SerialNumber", n }, { "Name", "t" } }; };
    return {
        { "Layouts", true, "t_layouts", "layout", "layoutid = 1", "[1,2]",
            [=] { ASSERT_TRUE(T::saveLayoutsList(Json::array({ layout(1), layout(2) }))); },
            [] { return T::searchLayoutWithGuid(1) != nullptr; }, [] { return T::cacheLayouts().size(); } },
        { "Themes", true, "t_topics", "topic", "serialNumber = 1", "\"text\"",
            [=] { ASSERT_TRUE(T::saveTopics(Json::array({ theme(1), theme(2) }))); },
            [] { return T::searchTopicWithID(1) != nullptr; }, [] { return T::cacheTopics().size(); } },
        { "Music", true, "t_newbgmlist", "list", "bgmID = 1", "7",
            [] { ASSERT_TRUE(T::saveServiceBgmList({ music(1), music(2) })); },
            [] { return T::searchBgmWithID(1) != nullptr; }, [] { return T::cacheBgmList().size(); } },
        { "WorkList", false, "t_list", "list", "workid = 1", "[]",
            [] { ASSERT_TRUE(T::replaceWorkLists(Json::array({ { { "ID", 1 } }, { { "ID", 2 } } }))); },
            [] { return T::searchListWithID(1) != nullptr; }, [] { return T::cacheWorkLists().size(); } },
        { "Drafts", false, "t_trash", "list", "workid = 1", "[]",
            [] { ASSERT_TRUE(T::replaceTrashLists(Json::array({ { { "ID", 1 } }, { { "ID", 2 } } }))); },
            [] { return T::searchTrashWithID(1) != nullptr; }, [] { return T::cacheTrashLists().size(); } },
        { "WorkText", false, "t_publish", "work", "workid = 1", "[1]",
            [] { ASSERT_TRUE(T::savePublish(work(1))); ASSERT_TRUE(T::savePublish(work(2))); },
            [] { return T::searchPublishWithID(1) != nullptr; }, {} },
        { "WorkPages", false, "t_publish", "pages", "workid = 1", "{\"ID\":1}",
            [] { ASSERT_TRUE(T::savePublish(work(1))); ASSERT_TRUE(T::savePublish(work(2))); },
            [] { return T::searchPublishWithID(1) != nullptr; }, {} },
        { "Messages", false, "t_message", "message", "selfId = 'm1'", "[\"m1\"]",
            [] {
                ASSERT_TRUE(T::saveMessage({ { "selfId", "m1" }, { "Comment", { { "CreateAt", "2015-07-01 10:00:00" } } } }));
                ASSERT_TRUE(T::saveMessage({ { "selfId", "m2" }, { "Comment", { { "CreateAt", "2015-07-01 11:00:00" } } } }));
            },
            {}, [] { return T::cacheMessage().size(); } },
        { "Notices", false, "t_notifications", "notification", "onlyid = 1", "null",
            [] { ASSERT_TRUE(T::saveSystemNotification({ { "ID", 1 } })); ASSERT_TRUE(T::saveSystemNotification({ { "ID", 2 } })); },
            {}, [] { return T::cacheSystemNotification().size(); } },
        { "LogHeaders", true, "t_logs", "headers", "logid = 1", "[\"Date\"]",
            [] {
                RZLogRecord r;
                r.Method = "GET";
                r.Code = "500";
                ASSERT_TRUE(T::saveLogRecord(r));
                ASSERT_TRUE(T::saveLogRecord(r));
            },
            {}, [] { return T::cacheLogRecords().size(); }, false },
    };
}

// The good text with one more entry whose text is not UTF-8 (a lone continuation byte and bytes
// that never occur in UTF-8), otherwise well-formed.
std::string invalidUTF8(const std::string& good)
{
    const std::string bad = "\"\xff\xfe\x80\"";
    if (good.front() == '[')
        return "[" + bad + (good.size() > 2 ? "," + good.substr(1) : "]");
    return "{" + bad + ":1" + (good.size() > 2 ? "," + good.substr(1) : "}");
}

struct Damage {
    const char* kind;
    std::string text;
};

class StoredTextDamage : public FolioTest, public ::testing::WithParamInterface<DamageCase> {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        RZSqliteTool::setDatabaseDirectory((tempDir / "db").string());
        RZSqliteTool::setSignedInUserID(42);
    }
    void TearDown() override
    {
        RZSqliteTool::closeDatabases();
        RZSqliteTool::setSignedInUserID(0);
        FolioTest::TearDown();
    }
    std::shared_ptr<SQLiteDatabase> database(const DamageCase& c)
    {
        return c.catalogue ? RZSqliteTool::catalogueDatabase() : RZSqliteTool::userDatabase();
    }
    std::string storedText(const DamageCase& c)
    {
        auto rs = database(c)->executeQuery(std::string("SELECT ") + c.column + " FROM " + c.table + " WHERE " + c.row + ";");
        EXPECT_TRUE(rs && rs->next());
        return rs ? rs->stringForColumn(0).value_or("") : std::string();
    }
    void setText(const DamageCase& c, const std::string& text)
    {
        ASSERT_TRUE(database(c)->executeUpdate(std::string("UPDATE ") + c.table + " SET " + c.column + " = ? WHERE " + c.row + ";", { sqlText(text) }));
    }
    // Client log records that report the damaged column (read straight from the table, so that
    // counting them is no read of the store's own).
    int64_t damageRecords(const DamageCase& c)
    {
        auto rs = RZSqliteTool::catalogueDatabase()->executeQuery("SELECT COUNT(*) FROM t_logs WHERE method = 'STORE' AND url = ?;",
            { sqlText(std::string(c.table) + "." + c.column) });
        return rs && rs->next() ? rs->intForColumn(0) : -1;
    }
};

TEST_P(StoredTextDamage, IsRefusedReportedAndClearedByTheNextGoodRead)
{
    const DamageCase& c = GetParam();
    c.seed();
    const std::string good = storedText(c);
    ASSERT_FALSE(good.empty());
    const std::vector<Damage> damages = {
        { "truncated", good.substr(0, good.size() / 2) },
        { "wrong type", c.wrongType },
        { "invalid UTF-8", invalidUTF8(good) },
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.kind);
        setText(c, d.text);
        const int64_t recordsBefore = damageRecords(c);
        if (c.readsDamagedRow) {
            EXPECT_FALSE(c.readsDamagedRow()) << "no model from a damaged text";
            EXPECT_NE(RZSqliteTool::lastError().find(c.table), std::string::npos) << RZSqliteTool::lastError();
            EXPECT_FALSE(RZSqliteTool::lastErrorIsDamage()) << "the file itself is sound";
        }
        if (c.listCount) {
            EXPECT_EQ(c.listCount(), 1u) << "the damaged row is left out, the good one stays";
            EXPECT_NE(RZSqliteTool::lastError().find(c.table), std::string::npos) << RZSqliteTool::lastError();
        }
        const int64_t expected = c.reportsRecord ? (c.readsDamagedRow ? 1 : 0) + (c.listCount ? 1 : 0) : 0;
        EXPECT_EQ(damageRecords(c) - recordsBefore, expected);
        EXPECT_EQ(storedText(c), d.text) << "a read never rewrites what it could not read";

        setText(c, good);
        if (c.readsDamagedRow) {
            EXPECT_TRUE(c.readsDamagedRow());
        }
        if (c.listCount) {
            EXPECT_EQ(c.listCount(), 2u);
        }
        EXPECT_EQ(RZSqliteTool::lastError(), "") << "a read that succeeds clears the last failure";
    }
}

INSTANTIATE_TEST_SUITE_P(Columns, StoredTextDamage, ::testing::ValuesIn(cases()), [](const auto& info) { return std::string(info.param.name); });

// The damaged work text of the editor's copy: before, it read as a work without its theme, GUID and
// music, which the next save then wrote back for good.
TEST_F(StoredTextDamage, DamagedWorkTextKeepsTheStoredWorkIntact)
{
    auto w = work(9);
    w.BackgroundMusic = "http://m/a.mp3";
    ASSERT_TRUE(RZSqliteTool::savePublish(w));
    ASSERT_TRUE(RZSqliteTool::userDatabase()->executeUpdate("UPDATE t_publish SET work = '{bad' WHERE workid = 9;"));
    EXPECT_FALSE(RZSqliteTool::searchPublishWithID(9));
    EXPECT_EQ(RZSqliteTool::lastError(), "stored work of t_publish 9 cannot be read");
    auto records = RZSqliteTool::cacheLogRecords();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().Method, "STORE");
    EXPECT_EQ(records.back().Level, "Error");
    EXPECT_EQ(records.back().UserId, 42);
    EXPECT_EQ(records.back().ErrorDescription, "stored work of t_publish 9 cannot be read");
}

} // namespace
