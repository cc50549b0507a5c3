// The start call and the catalogue sync (changed and unchanged versions, bad answers), messages and
// notices, the account sign-in and the client log upload.
#include "ServiceTest.h"

#include <Database/SQLiteDatabase.h>
#include <Foundation/Gzip.h>
#include <Foundation/NSUserDefaults.h>

#include <LayoutCatalogue.h>
#include <Themes.h>

namespace {

// Tests here drive the static RZNetWorkTool against the fixture's server and then look at both
// ends: the requests the server recorded, and the rows and versions the app stored.
class CatalogueTest : public ServiceTest {
protected:
    // Runs one start to its end. The callback fills an optional, so a start that never calls back
    // is told from one that reports false: the first fails the test here and then counts as false.
    // The run loop is drained afterwards so that work still queued on it is done before a test
    // reads what was stored.
    bool boot()
    {
        std::optional<bool> result;
        RZNetWorkTool::bootStart([&](bool ok) { result = ok; });
        EXPECT_TRUE(runUntil([&] { return result.has_value(); }, 15));
        RunLoop::main().drain();
        return result.value_or(false);
    }
    size_t count(const std::string& route) { return server.requestsTo(route).size(); }
    // The layouts the stand-in seeds.
    static size_t seededLayouts() { return orchid::catalogueLayouts().size(); }
    int64_t storedVersion(const std::string& key) { return NSUserDefaults::standardUserDefaults()->integerForKey(key); }
};

TEST_F(CatalogueTest, FirstStartFillsEveryCatalogueAndAnUnchangedOneIsNotFetchedAgain)
{
    // Three different numbers, so that a version saved under another catalogue's key would show.
    server.setCatalogueVersions(3, 4, 5);
    EXPECT_TRUE(boot());
    EXPECT_EQ(count("/Layout/GetList"), 1u);
    EXPECT_EQ(count("/theme/themes"), 1u);
    EXPECT_EQ(count("/Media/Musics"), 1u);
    EXPECT_EQ(RZSqliteTool::cacheLayouts().size(), seededLayouts());
    EXPECT_EQ(RZSqliteTool::cacheTopics().size(), orchid::seedThemes().size());
    EXPECT_EQ(RZSqliteTool::cacheBgmList().size(), 2u);
    EXPECT_EQ(storedVersion("LayoutVersion"), 3);
    EXPECT_EQ(storedVersion("ThemeVersion"), 4);
    EXPECT_EQ(storedVersion("MusicVersion"), 5);
    EXPECT_EQ(server.lastRequestTo("/Layout/GetList")->param("count"), "0");

    // The second start asks /boot/start again, hence 2 there, but the announced 3, 4 and 5 equal
    // the stored versions, so the three list counts stay at 1.
    EXPECT_TRUE(boot());
    EXPECT_EQ(count("/boot/start"), 2u);
    EXPECT_EQ(count("/Layout/GetList"), 1u);
    EXPECT_EQ(count("/theme/themes"), 1u);
    EXPECT_EQ(count("/Media/Musics"), 1u);
}

// Layouts are merged and music is replaced: a layout missing from the new answer stays, while a
// service song missing from it goes. The user's own song is not in the service's list and must
// outlive that replacement.
TEST_F(CatalogueTest, ChangedVersionsReplaceByIDAndKeepTheUsersOwnMusic)
{
    server.setCatalogueVersions(1, 1, 1);
    ASSERT_TRUE(boot());
    RZBgmModel own;
    own.Category = "自定义";
    own.Name = "我的歌";
    own._Url = "http://example.invalid/mine.mp3";
    own.customBgm = "0f8fad5b-d9cb-469f-a165-70867728950e";
    ASSERT_TRUE(RZSqliteTool::saveBGMlist(own));

    Json layouts = Json::parse(R"([{"ID":2,"Label":"新图文","Sort":1,"Category":"图文","AllowSwitch":1,"Medias":[]},
                                   {"ID":3,"Label":"三","Sort":3,"Category":"图文","AllowSwitch":0,"Medias":[]}])");
    server.setLayouts(layouts);
    server.setMusics(Json::parse(R"([{"Id":9,"Name":"新歌","Url":"/music/new.mp3","Category":"流行"}])"));
    server.setCatalogueVersions(2, 1, 2);
    ASSERT_TRUE(boot());
    EXPECT_EQ(count("/Layout/GetList"), 2u);
    EXPECT_EQ(count("/theme/themes"), 1u) << "the theme version did not change";
    EXPECT_EQ(count("/Media/Musics"), 2u);

    auto stored = RZSqliteTool::cacheLayouts();
    ASSERT_EQ(stored.size(), seededLayouts() + 2) << "the seeded layouts stay, 2 and 3 are added";
    ASSERT_TRUE(RZSqliteTool::searchLayoutWithGuid(257)) << "a layout the new answer does not name stays";
    auto two = RZSqliteTool::searchLayoutWithGuid(2);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->Label, "新图文");
    EXPECT_EQ(storedVersion("LayoutVersion"), 2);

    auto music = RZSqliteTool::cacheBgmList();
    // Two rows again, but not the same two: the songs of the first start are gone, and the user's
    // own entry and the new ID 9 make up the count.
    ASSERT_EQ(music.size(), 2u);
    EXPECT_TRUE(RZSqliteTool::searchBgmWithCustomBgm(own.customBgm.value())) << "the user's own entry survives the sync";
    ASSERT_TRUE(RZSqliteTool::searchBgmWithID(9));
    EXPECT_FALSE(RZSqliteTool::searchBgmWithID(1));
    EXPECT_EQ(storedVersion("MusicVersion"), 2);
}

// One bad answer to one catalogue route. The route must be one of the three list routes, since the
// test takes any other value for the music one. The name becomes part of the test's name, where
// gtest accepts letters, digits and underscores.
struct BadCatalogueCase {
    const char* name;
    const char* route;
    orchid::Fault fault;
};

class BadCatalogue : public CatalogueTest, public ::testing::WithParamInterface<BadCatalogueCase> {};

// Three starts: a good one at version 1, one at version 2 where a single list answers badly, and a
// good one again. The stored version works as the retry mark: had the failed step saved 2, the
// third start would see nothing new and the catalogue would stay old.
TEST_P(BadCatalogue, LeavesTheStoredCatalogueAndItsVersionAndRetriesNextTime)
{
    const BadCatalogueCase& c = GetParam();
    server.setCatalogueVersions(1, 1, 1);
    ASSERT_TRUE(boot());
    server.setCatalogueVersions(2, 2, 2);
    // The fault is used up by the next request to this route, so the later start gets a normal
    // answer without any reset.
    server.failNext(c.route, c.fault);
    boot();
    EXPECT_EQ(RZSqliteTool::cacheLayouts().size(), seededLayouts());
    EXPECT_EQ(RZSqliteTool::cacheTopics().size(), orchid::seedThemes().size());
    EXPECT_EQ(RZSqliteTool::cacheBgmList().size(), 2u);
    std::string key = std::string(c.route) == "/Layout/GetList" ? "LayoutVersion" : std::string(c.route) == "/theme/themes" ? "ThemeVersion" : "MusicVersion";
    EXPECT_EQ(storedVersion(key), 1) << "the version is stored only with its rows";
    size_t before = count(c.route);
    ASSERT_TRUE(boot());
    EXPECT_EQ(count(c.route), before + 1);
    EXPECT_EQ(storedVersion(key), 2);
}

// Two cases for each list route. A well-formed answer can still be bad: an empty list, a
// dictionary in place of a list and rows without an ID must not wipe or replace what is stored,
// just as a truncated body or a refused call must not.
INSTANTIATE_TEST_SUITE_P(Answers, BadCatalogue, ::testing::Values(
    BadCatalogueCase { "EmptyThemes", "/theme/themes", orchid::Fault::body(R"({"code":200,"data":[]})") },
    BadCatalogueCase { "ThemesNotAList", "/theme/themes", orchid::Fault::body(R"({"code":200,"data":{"a":1}})") },
    BadCatalogueCase { "TruncatedLayouts", "/Layout/GetList", orchid::Fault::truncated() },
    BadCatalogueCase { "LayoutsWithoutIDs", "/Layout/GetList", orchid::Fault::body(R"({"code":200,"data":[{"Label":"x"}]})") },
    BadCatalogueCase { "MusicRefused", "/Media/Musics", orchid::Fault::code(500) },
    BadCatalogueCase { "NoMusic", "/Media/Musics", orchid::Fault::shortList(0) }),
    [](const auto& info) { return std::string(info.param.name); });

// Each round breaks another step and then starts again without the fault. The version goes 2, 3, 4
// over the rounds, so it is above the stored one each time; with a repeated number the step would
// be skipped and the fault would wait unused.
TEST_F(CatalogueTest, AFailedStepFailsTheStartWhicheverStepItIs)
{
    int64_t version = 1;
    for (const char* route : { "/Media/Musics", "/theme/themes", "/Layout/GetList" }) {
        SCOPED_TRACE(route);
        ++version; // every catalogue announced anew, so that every step runs
        server.setCatalogueVersions(version, version, version);
        server.failNext(route, orchid::Fault::code(500));
        EXPECT_FALSE(boot()) << "the step failed, so the start did";
        EXPECT_TRUE(boot()) << "and the next start fetches it again";
        EXPECT_FALSE(RZSqliteTool::cacheBgmList().empty());
    }
}

// Versions may come as "3" or as 3, and both forms must compare equal to the stored number.
// Otherwise a text would either start no fetch or fetch the same list at every start.
TEST_F(CatalogueTest, VersionsSentAsTextsAreReadLikeNumbers)
{
    const std::string announced = R"({"code":200,"data":{"LayoutVersion":"3","ThemeVersion":"4","MusicVersion":"5"}})";
    server.failNext("/boot/start", orchid::Fault::body(announced));
    ASSERT_TRUE(boot());
    EXPECT_EQ(count("/Layout/GetList"), 1u);
    EXPECT_EQ(count("/theme/themes"), 1u);
    EXPECT_EQ(count("/Media/Musics"), 1u) << "a music version sent as a text starts the music step too";
    EXPECT_EQ(storedVersion("LayoutVersion"), 3);
    EXPECT_EQ(storedVersion("ThemeVersion"), 4);
    EXPECT_EQ(storedVersion("MusicVersion"), 5);

    // The same versions again, as texts and then as numbers: nothing is fetched.
    server.failNext("/boot/start", orchid::Fault::body(announced));
    ASSERT_TRUE(boot());
    server.setCatalogueVersions(3, 4, 5);
    ASSERT_TRUE(boot());
    EXPECT_EQ(count("/Layout/GetList"), 1u);
    EXPECT_EQ(count("/theme/themes"), 1u);
    EXPECT_EQ(count("/Media/Musics"), 1u);

    // A new music version as a text is fetched like the other two.
    server.failNext("/boot/start", orchid::Fault::body(R"({"code":200,"data":{"LayoutVersion":3,"ThemeVersion":4,"MusicVersion":"6"}})"));
    ASSERT_TRUE(boot());
    EXPECT_EQ(count("/Media/Musics"), 2u);
    EXPECT_EQ(storedVersion("MusicVersion"), 6);
}

// Three ways a theme load can fail, told apart by the failure's kind and code: an answer that
// can't be read, a good answer the database refuses, and a refusal by the service.
TEST_F(CatalogueTest, UnreadableThemesAreAFailureOfTheirOwnNotAServiceAnswer)
{
    server.setCatalogueVersions(1, 1, 1);
    ASSERT_TRUE(boot());
    // Runs one load and hands back its failure. The callbacks write to locals by reference, so the
    // function waits for one of them before it returns. An empty result means that no failure
    // came, which the caller's ASSERT catches.
    auto load = [&]() {
        std::optional<RZFailure> failure;
        bool succeeded = false;
        RZNetWorkTool::loadThemesSuccess([&](const Json&) { succeeded = true; }, [&](const RZFailure& f) { failure = f; });
        EXPECT_TRUE(runUntil([&] { return succeeded || failure.has_value(); }));
        EXPECT_FALSE(succeeded);
        return failure;
    };
    // Every body here is a JSON dictionary with code 200, so the list itself has to be judged: a
    // dictionary, no data at all, an empty list, entries that are not dictionaries, and an entry
    // without its serial number.
    for (const char* body : { R"({"code":200,"data":{"a":1}})", R"({"code":200})", R"({"code":200,"data":[]})", R"({"code":200,"data":[1,"x"]})",
             R"({"code":200,"data":[{"Name":"no serial number"}]})" }) {
        SCOPED_TRACE(body);
        server.failNext("/theme/themes", orchid::Fault::body(body));
        auto failure = load();
        ASSERT_TRUE(failure);
        EXPECT_FALSE(failure->isAnswer()) << "the caller can tell it from a service answer";
        EXPECT_NE(failure->code(), 200);
        EXPECT_EQ(failure->code(), NSPropertyListReadCorruptError) << failure->description();
        EXPECT_NE(failure->description().find("themes"), std::string::npos) << failure->description();
        EXPECT_EQ(RZSqliteTool::cacheTopics().size(), orchid::seedThemes().size()) << "the stored themes stay";
    }
    // A good answer the store refuses (a full disk) is a failure of its own too.
    ASSERT_TRUE(RZSqliteTool::catalogueDatabase()->executeStatements(
        "CREATE TRIGGER refuse_theme BEFORE INSERT ON t_topics BEGIN SELECT RAISE(ABORT, 'disk full'); END;"));
    // The trigger aborts the insert with its own text, and that text must come through in the
    // description. As the row count below is unchanged, the old themes have to survive a failed
    // save as well.
    auto notStored = load();
    ASSERT_TRUE(notStored);
    EXPECT_FALSE(notStored->isAnswer());
    EXPECT_NE(notStored->code(), 200);
    EXPECT_NE(notStored->code(), NSPropertyListReadCorruptError) << "told apart from an unreadable answer";
    EXPECT_NE(notStored->description().find("disk full"), std::string::npos) << notStored->description();
    EXPECT_EQ(RZSqliteTool::cacheTopics().size(), orchid::seedThemes().size());
    ASSERT_TRUE(RZSqliteTool::catalogueDatabase()->executeStatements("DROP TRIGGER refuse_theme;"));

    // A refusal of the service is its answer, as before.
    server.failNext("/theme/themes", orchid::Fault::code(500));
    auto refused = load();
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->isAnswer());
    EXPECT_EQ(refused->code(), 500);
}

// Both hooks are fed by the /boot/start answer. The first start, with neither entry set, shows
// that they stay silent then; the second must run each of them once.
TEST_F(CatalogueTest, MessageBoxAndForcedUpdateReachTheirHooks)
{
    std::vector<Json> boxes, updates;
    RZNetWorkTool::hooks().serverMessageBox = [&](const Json& b) { boxes.push_back(b); };
    RZNetWorkTool::hooks().forcedUpdate = [&](const Json& u) { updates.push_back(u); };
    ASSERT_TRUE(boot());
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(updates.empty());
    server.setMessageBox(Json::parse(R"({"Id":1,"Title":"通知","Message":"维护","Buttons":["知道了"]})"));
    server.setForceUpdate(Json::parse(R"({"Version":"2.0","Message":"请更新","Url":"https://example.invalid/app"})"));
    ASSERT_TRUE(boot());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["Title"], "通知");
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0]["Version"], "2.0");
}

// Two things follow from one fetch: rows in the message table and a flag on the archived sign-in
// record. Setting the flag must leave the token in that record as it was.
TEST_F(CatalogueTest, MessagesAreStoredOnceAndMarkTheSignInRecord)
{
    signIn();
    Json items = Json::parse(R"([
        {"Commenter":{"Id":2,"Nickname":"甲","HeadPhoto":null},"Comment":{"Content":"好看","Type":2,"CreateAt":"2026-12-27T10:00:00"},"Work":{"Id":5,"Title":"作品","Thumbnail":""}},
        {"Commenter":{"Id":3,"Nickname":"乙","HeadPhoto":null},"Comment":{"Content":"","Type":1,"CreateAt":"2026-12-27T11:00:00"},"Work":{"Id":5,"Title":"作品","Thumbnail":""}}])");
    server.queueMessages(userId, items);
    std::optional<int64_t> stored;
    RZNetWorkTool::getMessages([&](int64_t n) { stored = n; });
    ASSERT_TRUE(runUntil([&] { return stored.has_value(); }));
    EXPECT_EQ(*stored, 2);
    EXPECT_EQ(RZSqliteTool::cacheMessage().size(), 2u);
    auto record = RZUserInfoModel::takeUserToken();
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->haveNewMessage.get());
    EXPECT_EQ(record->usr_token, token);

    // The same items again (a push delivered them too) add nothing.
    server.queueMessages(userId, items);
    // Without the reset the wait would end at once on the 2 of the first fetch.
    stored.reset();
    RZNetWorkTool::getMessages([&](int64_t n) { stored = n; });
    ASSERT_TRUE(runUntil([&] { return stored.has_value(); }));
    EXPECT_EQ(*stored, 0);
    EXPECT_EQ(RZSqliteTool::cacheMessage().size(), 2u);
}

// The callback has already run when getMessages returns, so there is no wait here. Signed out, it
// gets 0 and no request goes out.
TEST_F(CatalogueTest, SignedOutNothingIsAskedForMessages)
{
    std::optional<int64_t> stored;
    RZNetWorkTool::getMessages([&](int64_t n) { stored = n; });
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, 0);
    EXPECT_TRUE(server.requestsTo("/api/Comment").empty());
}

TEST_F(CatalogueTest, NoticesAskAfterTheLargestStoredIDComparedAsNumbers)
{
    signIn();
    // 9 and 10 are chosen because they sort differently as text, where "9" comes after "10". A
    // text comparison would send lastId 9 and so reach back to notice 10, which is already stored.
    ASSERT_TRUE(RZSqliteTool::saveSystemNotification(Json::parse(R"({"ID":9,"Title":"九"})")));
    ASSERT_TRUE(RZSqliteTool::saveSystemNotification(Json::parse(R"({"ID":10,"Title":"十"})")));
    server.addNotice(Json::parse(R"({"ID":11,"Title":"十一","Content":"c","Thumbnail":"","Url":""})"));
    std::optional<Json> answer;
    RZNetWorkTool::getSystemMessage([&](const Json& a) { answer = a; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(server.lastRequestTo("/SysNotice/List")->json["lastId"], 10);
    ASSERT_EQ((*answer)["data"].size(), 1u);
}

TEST_F(CatalogueTest, AccountSignInArchivesTheTokenAndReportsEveryAnswer)
{
    std::vector<std::string> aliases;
    RZNetWorkTool::hooks().registerPushAlias = [&](const std::string& t) { aliases.push_back(t); };
    bool ended = false;
    // In a signed call the code 401 runs this hook. Here it must not, as no sign-in exists yet
    // that could end.
    RZNetWorkTool::hooks().signInEnded = [&] { ended = true; };

    std::optional<int64_t> code;
    RZNetWorkTool::OrchidLoginWithUserName("tester", "wrong", [&](int64_t c, const Json&) { code = c; });
    ASSERT_TRUE(runUntil([&] { return code.has_value(); }));
    EXPECT_EQ(*code, 401);
    EXPECT_FALSE(ended) << "a refused password is the sign-in's own answer, not an ended sign-in";
    EXPECT_FALSE(RZUserInfoModel::takeUserToken());

    code.reset();
    Json answer;
    RZNetWorkTool::OrchidLoginWithUserName("tester", "secret1", [&](int64_t c, const Json& a) { code = c; answer = a; });
    ASSERT_TRUE(runUntil([&] { return code.has_value(); }));
    EXPECT_EQ(*code, 200);
    auto record = RZUserInfoModel::takeUserToken();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->usr_token, answer["data"]["Token"].get<std::string>());
    EXPECT_EQ(record->ID, userId);
    ASSERT_EQ(aliases.size(), 1u);
    EXPECT_EQ(aliases[0], *record->usr_token);
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->objectForKey("oldLoginDate").has_value());

    // The new token signs the next call.
    bool ok = false;
    // ID 0 asks for the signed-in user's own summary and sends no user ID, so the user the server
    // reports below can come from the token alone.
    RZNetWorkTool::loadUserInfoWithFollowID(0, [&](const Json& a) { ok = JSON::dictionary(a, "data") != nullptr; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return ok; }));
    EXPECT_EQ(server.lastRequestTo("/api/User/Summary")->userId, userId);
}

TEST_F(CatalogueTest, AccountSignInWithoutAnAnswerStillCallsBack)
{
    int failedHook = 0;
    RZNetWorkTool::hooks().signInTransportFailed = [&] { ++failedHook; };
    server.failNext("/api/User/Login", orchid::Fault::drop());
    std::optional<int64_t> code;
    RZNetWorkTool::OrchidLoginWithUserName("tester", "secret1", [&](int64_t c, const Json& a) { code = c; EXPECT_TRUE(a.is_null()); });
    ASSERT_TRUE(runUntil([&] { return code.has_value(); }));
    EXPECT_EQ(*code, -1);
    EXPECT_EQ(failedHook, 1);
    for (const auto& r : logRecords())
        EXPECT_EQ(JSON::write(r.toJson()).find("secret1"), std::string::npos);
}

TEST_F(CatalogueTest, ThePasswordIsNeverSentOverPlainHTTPToAnotherHost)
{
    // The sign-in address now uses plain http and a host other than the local one. The callback
    // still has to come, with the same -1 as a call that got no answer, so that the caller is not
    // left waiting.
    RZServiceConfig::overrideConfiguration(Json { { "signin", "http://orchid.example.invalid/signin" } });
    std::optional<int64_t> code;
    RZNetWorkTool::OrchidLoginWithUserName("tester", "secret1", [&](int64_t c, const Json&) { code = c; });
    ASSERT_TRUE(runUntil([&] { return code.has_value(); }));
    EXPECT_EQ(*code, -1);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(CatalogueTest, ClientLogIsUploadedGzippedAndDeletedAfterSuccess)
{
    signIn();
    // Each record is given a token in its address and an Authorization header, so that the upload
    // below can be searched for both.
    for (int i = 0; i < 12; ++i)
        RZNetWorkTool::logFailure("GET", "http://x/y?token=abc&i=" + std::to_string(i), "Info", "500", std::string("{}"), std::nullopt,
            Json { { "Authorization", "_token secret" }, { "Date", "d" } }, std::nullopt);
    ASSERT_EQ(RZSqliteTool::logRecordCount(), 12);

    std::optional<bool> uploaded;
    RZNetWorkTool::uploadClientLog([&](bool ok) { uploaded = ok; });
    ASSERT_TRUE(runUntil([&] { return uploaded.has_value(); }));
    EXPECT_TRUE(*uploaded);
    EXPECT_EQ(RZSqliteTool::logRecordCount(), 0);
    auto seen = server.lastRequestTo("/api/Log/Upload");
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->signatureValid) << "the signature covers the gzip bytes";
    EXPECT_EQ(seen->header("content-type"), "application/gzip");
    // The secrets are looked for in the unpacked text, since a search in the compressed bytes
    // would prove nothing.
    auto plain = Gzip::decompress(seen->body);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->find("_token secret"), std::string::npos);
    EXPECT_EQ(plain->find("token=abc"), std::string::npos);
    EXPECT_EQ(server.state()["logs"].size(), 12u);
}

TEST_F(CatalogueTest, AnUnreadableStoredTextIsReportedWithTheClientLog)
{
    signIn();
    RZSqliteTool::setSignedInUserID(userId);
    RZPublishModel work;
    work.ID = 3;
    ASSERT_TRUE(RZSqliteTool::savePublish(work));
    // Broken JSON is written past the model, straight into the column. The read then gives no work
    // and leaves one log record, rather than passing the bad text on.
    ASSERT_TRUE(RZSqliteTool::userDatabase()->executeUpdate("UPDATE t_publish SET work = '{bad' WHERE workid = 3;"));
    EXPECT_FALSE(RZSqliteTool::searchPublishWithID(3));
    ASSERT_EQ(RZSqliteTool::logRecordCount(), 1);

    std::optional<bool> uploaded;
    // The second argument is the least number of records worth an upload. Here it is 1, so that
    // the single record goes out.
    RZNetWorkTool::uploadClientLog([&](bool ok) { uploaded = ok; }, 1);
    ASSERT_TRUE(runUntil([&] { return uploaded.has_value(); }));
    EXPECT_TRUE(*uploaded);
    const Json logs = server.state()["logs"];
    ASSERT_EQ(logs.size(), 1u);
    // A storage fault borrows the fields of a network record: Method holds STORE, and URL holds
    // the table and the column.
    EXPECT_EQ(logs[0]["Method"], "STORE");
    EXPECT_EQ(logs[0]["URL"], "t_publish.work");
    EXPECT_EQ(logs[0]["UserId"], userId);
    EXPECT_EQ(RZSqliteTool::logRecordCount(), 0);
}

TEST_F(CatalogueTest, ClientLogStaysWhenTooFewOrTheUploadFails)
{
    signIn();
    for (int i = 0; i < 11; ++i)
        RZNetWorkTool::logFailure("POST", "http://x/y", "Info", "1", std::nullopt, std::nullopt, Json::object(), std::nullopt);
    std::optional<bool> uploaded;
    // 11 records are below the asked 20, so the callback gets false before the call returns, and
    // nothing is sent.
    RZNetWorkTool::uploadClientLog([&](bool ok) { uploaded = ok; }, 20);
    ASSERT_TRUE(uploaded.has_value());
    EXPECT_FALSE(*uploaded);
    EXPECT_TRUE(server.requestsTo("/api/Log/Upload").empty());

    server.failNext("/api/Log/Upload", orchid::Fault::status(503));
    uploaded.reset();
    RZNetWorkTool::uploadClientLog([&](bool ok) { uploaded = ok; });
    ASSERT_TRUE(runUntil([&] { return uploaded.has_value(); }));
    EXPECT_FALSE(*uploaded);
    // At least 11 and not exactly 11, because the failed upload may add a record of its own.
    EXPECT_GE(RZSqliteTool::logRecordCount(), 11);
}

} // namespace
