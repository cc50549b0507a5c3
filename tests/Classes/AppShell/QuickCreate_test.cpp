/*
 * Runs the quick creation of a work from photos on disk to the finished rows in the local store.
 * Starting it uploads the photos and optional title images, posts one create request with the
 * resulting addresses, then writes the settings, the draft and the work for the new ID. Progress,
 * success and failure come back through callbacks that the tests collect in an Outcome and wait
 * on. A sign-in comes first in the tests that create, since the rows and the draft count belong to
 * a user. The failure tests check that a break at any of the three stages leaves no partial work
 * on the device.
 */
#include "ServiceFixture.h"

#include <Database/SQLiteDatabase.h>
#include <Foundation/NSData.h>
#include <Main/Category/NSDateQX.h>
#include <Main/Other/RZQuickCreate.h>

#include <filesystem>

namespace {

class QuickCreateTest : public ServiceFixture {
protected:
    std::string photo(const std::string& name)
    {
        // The name is part of the content, so two photos never have equal bytes.
        const std::string bytes = "\xff\xd8\xff\xe0 " + name + " \xff\xd9";
        // The picker writes its photos into the caches folder; uploads read nothing else.
        auto path = Sandbox::cachesDirectory() + "/" + name;
        EXPECT_TRUE(NSData::writeToFile(bytes, path));
        return path;
    }

    // Collects what one creation reports. A work ID of 0 and an empty failure both mean "not yet",
    // so ended() turns true on whichever callback comes first.
    struct Outcome {
        std::vector<double> fractions;
        int64_t workID = 0;
        Json work;
        std::string failure;
        bool ended() const { return workID != 0 || !failure.empty(); }
    };
    // The callbacks hold a reference to `out`, so it must outlive the creation. The tests declare
    // it before the RZQuickCreate for that reason.
    std::shared_ptr<RZQuickCreate> make(Outcome& out)
    {
        auto qc = RZQuickCreate::create();
        qc->onProgress = [&out](double f, size_t, size_t) { out.fractions.push_back(f); };
        qc->onCreated = [&out](int64_t id, const Json& w) { out.workID = id; out.work = w; };
        qc->onFailed = [&out](const std::string& m) { out.failure = m; };
        return qc;
    }
};

} // namespace

TEST_F(QuickCreateTest, CreatesAndStoresTheWork)
{
    signIn();
    Outcome out;
    auto qc = make(out);
    Json options = { { "url", "http://music/theme.mp3" }, { "goToEdit", true }, { "selectedBgmID", 7 }, { "selectedCustomBgm", "网络" },
        { "folioTitle", "春游" }, { "folioDescription", "三月" }, { "PNGs", { photo("title.png"), photo("desc.png") } } };
    // Five files go up, three photos and two PNGs, but only the photos may appear in "files"; the
    // PNGs return as TitleUrl and DescUrl.
    ASSERT_TRUE(qc->start({ photo("a.jpg"), photo("b.jpg"), photo("c.jpg") }, 12, options));
    // The photo exists, so the refusal can only come from the creation already running.
    EXPECT_FALSE(qc->start({ photo("again.jpg") }, 12, options)) << "a second answer while creating makes no second work";
    ASSERT_TRUE(runUntil([&] { return out.ended(); }));
    ASSERT_EQ(out.failure, "");

    ASSERT_FALSE(out.fractions.empty());
    EXPECT_DOUBLE_EQ(out.fractions.back(), 1.0);
    // Progress covers the uploads as a whole: it may pause but must not fall back when the next
    // file begins.
    EXPECT_TRUE(std::is_sorted(out.fractions.begin(), out.fractions.end()));
    EXPECT_EQ(server.requestsTo("/WorkV2/Create").size(), 1u);

    auto create = server.lastRequestTo("/WorkV2/Create");
    ASSERT_TRUE(create);
    EXPECT_TRUE(create->signatureValid);
    const Json& body = create->json;
    ASSERT_TRUE(body["files"].is_array());
    ASSERT_EQ(body["files"].size(), 3u) << "the photos only";
    for (const auto& f : body["files"])
        EXPECT_TRUE(server.uploadedObject(f.get<std::string>())) << f;
    EXPECT_EQ(body["themeId"], 12);
    EXPECT_EQ(body["bgMusic"], "http://music/theme.mp3");
    EXPECT_EQ(body["Title"], "春游");
    EXPECT_EQ(body["Desc"], "三月");
    ASSERT_TRUE(body.contains("TitleUrl") && body.contains("DescUrl"));
    EXPECT_TRUE(server.uploadedObject(body["TitleUrl"].get<std::string>()));
    // Different addresses show that the two PNGs were uploaded separately and not mixed into one.
    EXPECT_NE(body["TitleUrl"], body["DescUrl"]);
    EXPECT_EQ(server.requestsTo("/WorkV2/Create").size(), 1u);

    const int64_t id = out.workID;
    // The three rows are looked up by the ID the service returned, which is what ties settings,
    // draft and work together.
    auto setting = RZSqliteTool::searchMainsettingWithID(id);
    ASSERT_TRUE(setting);
    EXPECT_EQ(setting->bgm.value_or(""), "http://music/theme.mp3");
    EXPECT_EQ(setting->bgmIndex, 7);
    EXPECT_EQ(setting->customBgm.value_or(""), "网络");
    auto draft = RZSqliteTool::searchTrashWithID(id);
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->ThemeId, 12);
    // Stored as the service writes its times, so the lists read back this very moment: the work
    // was made today, even where the device's zone lies ahead of UTC (20:00 in Shanghai).
    auto made = NSDateQX::dateFromServiceText(draft->CreateAt.value_or(""));
    ASSERT_TRUE(made);
    EXPECT_NEAR(made->timeIntervalSinceDate(NSDate::date()), 0, 1.0);
    EXPECT_EQ(draft->day(), "今天");
    auto work = RZSqliteTool::searchPublishWithID(id);
    ASSERT_TRUE(work);
    EXPECT_EQ(work->Pages.size(), 3u);
    // The draft count is checked in the record from takeUserToken() and in the shared one, as both
    // must be raised.
    EXPECT_EQ(RZUserInfoModel::takeUserToken()->RecycleWorks, 1);
    EXPECT_EQ(RZUserInfoModel::shareUserinfoModel()->RecycleWorks, 1);
    EXPECT_FALSE(qc->isRunning());
}

TEST_F(QuickCreateTest, OptionalKeysStayOutOfTheCreateBody)
{
    // No bgMusic, title or image keys appear when their options are absent, and goToEdit steers
    // the app without ever reaching the service. With a single PNG address, as in the second call,
    // it becomes TitleUrl and DescUrl is left out.
    Json body = RZQuickCreate::createParameters({ "u1" }, {}, 3, { { "goToEdit", true } });
    EXPECT_EQ(JSON::write(body), R"({"files":["u1"],"themeId":3})");
    body = RZQuickCreate::createParameters({ "u1", "u2" }, { "t" }, 3, { { "url", "m" } });
    EXPECT_EQ(JSON::write(body), R"({"files":["u1","u2"],"themeId":3,"bgMusic":"m","TitleUrl":"t"})");
}

TEST_F(QuickCreateTest, FailedCreateShowsTheMessageAndStoresNothing)
{
    signIn();
    // The fault applies to the next create request alone, which is why the second attempt below
    // gets through without resetting the server.
    server.failNext("/WorkV2/Create", orchid::Fault::code(500));
    Outcome out;
    auto qc = make(out);
    ASSERT_TRUE(qc->start({ photo("a.jpg") }, 1, { { "goToEdit", true } }));
    ASSERT_TRUE(runUntil([&] { return out.ended(); }));
    EXPECT_EQ(out.failure, "生成失败~");
    EXPECT_TRUE(RZSqliteTool::cacheTrashLists().empty());
    EXPECT_EQ(RZUserInfoModel::takeUserToken()->RecycleWorks, 0);
    EXPECT_FALSE(qc->isRunning());

    // The user may try again from the same step.
    Outcome again;
    // A fresh object and Outcome are used, so nothing reported by the failed attempt can end the
    // new wait.
    auto qc2 = make(again);
    ASSERT_TRUE(qc2->start({ photo("a.jpg") }, 1, { { "goToEdit", true } }));
    ASSERT_TRUE(runUntil([&] { return again.ended(); }));
    EXPECT_GT(again.workID, 0);
}

TEST_F(QuickCreateTest, AnUnreadablePhotoMakesNoWork)
{
    signIn();
    Outcome out;
    auto qc = make(out);
    // start() still returns true, because an unreadable file is noticed only when its upload is
    // tried. One bad photo stops the whole work, even though the other is fine. An empty list, by
    // contrast, is refused at once.
    ASSERT_TRUE(qc->start({ photo("a.jpg"), Sandbox::cachesDirectory() + "/missing.jpg" }, 1, { { "goToEdit", true } }));
    ASSERT_TRUE(runUntil([&] { return out.ended(); }));
    EXPECT_EQ(out.failure, RZQuickCreate::uploadFailedMessage);
    EXPECT_TRUE(server.requestsTo("/WorkV2/Create").empty());
    EXPECT_FALSE(qc->start({}, 1, {})) << "no photo, nothing to make";
}

// The store refuses the third of the new work's rows (the work itself, as a full disk would): the
// settings and the draft entry written before it go too, and the user is told.
TEST_F(QuickCreateTest, AStoreFailingMidwayKeepsNothingOfTheWork)
{
    const int64_t me = signIn();
    // Points the store at this user, so the trigger goes into the same database the creation will
    // write to.
    RZSqliteTool::setSignedInUserID(me);
    auto db = RZSqliteTool::userDatabase();
    ASSERT_TRUE(db);
    // In SQLite, RAISE(ABORT) undoes just the failing INSERT and keeps the earlier changes of an
    // open transaction. The rows for the settings and the draft therefore disappear only if the
    // store rolls them back itself.
    ASSERT_TRUE(db->executeStatements("CREATE TRIGGER refuse_work BEFORE INSERT ON t_publish BEGIN SELECT RAISE(ABORT, 'disk full'); END;"));
    Outcome out;
    auto qc = make(out);
    ASSERT_TRUE(qc->start({ photo("a.jpg") }, 1, { { "url", "http://music/a.mp3" }, { "goToEdit", true } }));
    ASSERT_TRUE(runUntil([&] { return out.ended(); }));
    EXPECT_EQ(out.failure, "出错啦");
    EXPECT_EQ(out.workID, 0) << "no work is handed on to be opened";
    // The service did make the work; it is the local store that fails, after the request.
    ASSERT_EQ(server.requestsTo("/WorkV2/Create").size(), 1u);
    // A query that fails gives -1, so a wrong table name cannot pass for an empty table.
    auto count = [&](const char* table) {
        auto rs = db->executeQuery(std::string("SELECT COUNT(*) FROM ") + table + ";");
        return rs && rs->next() ? rs->intForColumn(0) : -1;
    };
    EXPECT_EQ(count("t_mainsettings"), 0);
    EXPECT_EQ(count("t_trash"), 0);
    EXPECT_EQ(count("t_publish"), 0);
    EXPECT_EQ(RZUserInfoModel::takeUserToken()->RecycleWorks, 0) << "not counted among the drafts";
    EXPECT_FALSE(qc->isRunning());

    // With the store writable again the next try keeps all three.
    ASSERT_TRUE(db->executeStatements("DROP TRIGGER refuse_work;"));
    Outcome again;
    auto qc2 = make(again);
    ASSERT_TRUE(qc2->start({ photo("a.jpg") }, 1, { { "goToEdit", true } }));
    ASSERT_TRUE(runUntil([&] { return again.ended(); }));
    ASSERT_GT(again.workID, 0);
    EXPECT_TRUE(RZSqliteTool::searchMainsettingWithID(again.workID));
    EXPECT_TRUE(RZSqliteTool::searchTrashWithID(again.workID));
    EXPECT_TRUE(RZSqliteTool::searchPublishWithID(again.workID));
}
