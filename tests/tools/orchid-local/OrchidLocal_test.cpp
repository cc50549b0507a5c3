// The stand-in as the service: it refuses what the service would refuse (no signature, a wrong
// one, a stale date, a token it did not issue, a signed-out user, a work that is not there) in the
// same answer from every service, and keeps what it is sent for later calls.
#include "support/FolioTest.h"

#include <Foundation/Digest.h>
#include <Network/HTTPClient.h>

#include <OrchidLocal.h>

#include <ctime>

namespace {

// Runs a local server inside the test process and talks to it over HTTP, as a client would. The
// fixture starts the server, adds one user and takes a token; call() builds and signs a request,
// waits for the answer and hands back its JSON body. Tests compare the code and message in that
// body, and look into server.state() where an answer alone would not show what was stored. Ids
// come from the server's answers, so a work has to be created before later calls can name it.
std::string httpDate(std::time_t t)
{
    std::tm tm {};
    // gmtime_r breaks the time down in UTC, which the literal GMT in the format below relies on;
    // local time would shift the signed date by the zone's offset.
    gmtime_r(&t, &tm);
    char buf[64];
    // For t = 0 this writes "Thu, 01 Jan 1970 00:00:00 GMT". %a and %b follow the process's C
    // locale, so the names are English only while that locale is.
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return buf;
}

// GoogleTest builds a new fixture object for each test, so each one has its own server object,
// user and token, and no test can lean on works made by another.
class OrchidLocalTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        // A fatal failure here leaves SetUp before a user is added; GoogleTest then skips the test
        // body but still runs TearDown.
        ASSERT_GT(server.start(), 0);
        userId = server.addUser("u", "pw123456", "用户");
        token = server.issueToken(userId);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the server stops while the base fixture is still in place.
        server.stop();
        FolioTest::TearDown();
    }

    // A signed call made by hand, optionally spoiled.
    Json call(const std::string& method, const std::string& target, const Json& body = nullptr, std::string tok = "\x01",
        std::time_t when = std::time(nullptr), bool spoil = false, bool sign = true)
    {
        // "\x01" marks an argument that was not given, because a default argument cannot name the
        // member token. The empty string is not free for this: it means a signed-out caller.
        if (tok == "\x01")
            tok = token;
        HTTPRequest request;
        request.method = method;
        request.url = server.baseURL() + target;
        // The body is set before signing because the signature covers it. A null body leaves it
        // empty, and the empty text is what gets signed.
        if (!body.is_null())
            request.body = JSON::write(body);
        // With sign off, neither Date nor Authorization is sent, so the server has nothing to
        // check.
        if (sign) {
            std::string date = httpDate(when);
            // The digest covers the method, the full URL with its query, the date, the token and
            // the body. The date string signed here must be the very one sent in the Date header,
            // or the digests would differ.
            std::string digest = Digest::md5Hex(orchid::signatureText(method, request.url, date, tok, request.body));
            // Swaps the first digit for one that surely differs: 'a' becomes 'b', and anything
            // else, say '3', becomes 'a'. The digest keeps its length and stays hex, so it is
            // wrong only by value, not by form.
            if (spoil)
                digest[0] = digest[0] == 'a' ? 'b' : 'a';
            request.setValue(date, "Date");
            // Token and digest are joined with no separator; the digest's fixed 32 digits are what
            // let the reader split them. A signed-out call sends the digest alone after the
            // prefix.
            request.setValue("_token " + tok + digest, "Authorization");
        }
        request.setValue("application/json; charset=utf-8", "Content-Type");
        std::optional<HTTPResult> result;
        HTTPClient::send(request, [&](const HTTPResult& r) { result = r; });
        // The callback writes into a local variable, so the call has to wait here until the answer
        // has come in.
        EXPECT_TRUE(runUntil([&] { return result.has_value(); }));
        // EXPECT above does not leave the method, so a missing result is caught here before it is
        // dereferenced. A missing response and a body that does not parse both come back as a JSON
        // null.
        if (!result || !result->response)
            return nullptr;
        return JSON::parse(result->response->body).value_or(Json(nullptr));
    }

    orchid::OrchidLocal server;
    // The owner of works made with the default token; PublishingKeepsTheOwner compares the stored
    // UserId with it.
    int64_t userId = 0;
    std::string token;
};

TEST_F(OrchidLocalTest, RefusesWhatTheServiceWouldRefuse)
{
    struct Case {
        const char* name;
        // A function rather than a ready answer, so each request goes out when the loop reaches
        // it, in table order, and takes its time stamp then.
        std::function<Json()> send;
        int code;
    };
    // Each case spoils one thing. The stale call is correctly signed for a time 3600 seconds back,
    // and the unknown token is signed with itself, so its signature holds and only the token
    // lookup fails: 401, not 403. The signed-out pair shows that an empty token is refused only
    // where a user is needed.
    std::vector<Case> cases = {
        { "valid", [&] { return call("GET", "/social/api/User/Summary?device=iOS"); }, 200 },
        { "unsigned", [&] { return call("GET", "/social/api/User/Summary", nullptr, token, std::time(nullptr), false, false); }, 403 },
        { "wrong digest", [&] { return call("GET", "/social/api/User/Summary", nullptr, token, std::time(nullptr), true); }, 403 },
        { "stale date", [&] { return call("GET", "/social/api/User/Summary", nullptr, token, std::time(nullptr) - 3600); }, 403 },
        { "unknown token", [&] { return call("GET", "/social/api/User/Summary", nullptr, std::string("feedface")); }, 401 },
        { "signed out on a user call", [&] { return call("POST", "/main/WorkV2/Create", Json::object(), std::string()); }, 401 },
        { "signed out on a public call", [&] { return call("GET", "/main/boot/start", nullptr, std::string()); }, 200 },
    };
    for (const auto& c : cases) {
        Json answer = c.send();
        EXPECT_EQ(JSON::integerOr(answer, "code", -1), c.code) << c.name << ": " << answer.dump();
    }
    // Refused requests are recorded too. Five of the seven cases go to Summary, so the indexes
    // follow the table: 0 valid, 1 unsigned, 2 wrong digest, 3 stale date, 4 unknown token.
    auto seen = server.requestsTo("/api/User/Summary");
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_TRUE(seen[0].signatureValid);
    EXPECT_FALSE(seen[2].signatureValid);
    // The digest matches its own date here, yet a date an hour old is enough to count the
    // signature as invalid.
    EXPECT_FALSE(seen[3].signatureValid);
}

// One story told in order: the page, the publishing, the comment and the counts all build on the
// work created first, so steps cannot be moved freely.
TEST_F(OrchidLocalTest, KeepsWorksPagesFollowsAndCommentsForLaterCalls)
{
    Json created = call("POST", "/main/WorkV2/Create", Json::parse(R"({"files":["http://p/1.jpg","http://p/2.jpg"],"themeId":2,"Title":"春"})"));
    ASSERT_EQ(created["code"], 200);
    // The created work answers its id as "Id", while its pages, its media and the work list use
    // "ID"; keys are case-sensitive.
    int64_t work = created["data"]["Id"].get<int64_t>();
    ASSERT_EQ(created["data"]["Pages"].size(), 2u);
    // Each photo is a full-page picture whose original is the uploaded file, as the editor frames it.
    for (size_t i = 0; i < 2; ++i) {
        const Json& made = created["data"]["Pages"][i];
        EXPECT_EQ(made["LayoutID"], 257);
        ASSERT_EQ(made["Medias"].size(), 1u);
        // Pages follow the order of the uploaded files: page 0 holds 1.jpg and page 1 holds 2.jpg.
        const std::string file = "http://p/" + std::to_string(i + 1) + ".jpg";
        EXPECT_EQ(made["Medias"][0]["Category"], 2);
        EXPECT_EQ(made["Medias"][0]["Uri"], file);
        EXPECT_EQ(made["Medias"][0]["OriginalImage"], file);
    }

    // ID 0 on the page and on its media asks for new ones; the answer must carry ids above 0 for
    // both.
    Json page = Json::parse(R"({"ID":0,"LayoutID":2,"Medias":[{"ID":0,"Category":1,"Text":"新"}]})");
    Json stored = call("POST", "/main/WorkV2/UptPage", Json { { "workId", work }, { "viewModel", page }, { "preid", 0 }, { "editorVer", 3 } });
    ASSERT_EQ(stored["code"], 200);
    EXPECT_GT(stored["data"]["ID"].get<int64_t>(), 0);
    EXPECT_GT(stored["data"]["Medias"][0]["ID"].get<int64_t>(), 0);

    Json data = call("POST", "/main/WorkV2/WorkData", Json { { "workId", work } });
    // Two pages from Create plus the new one make three. Sent with preid 0, the new page lands at
    // index 1, between the two photos.
    ASSERT_EQ(data["data"]["Pages"].size(), 3u);
    EXPECT_EQ(data["data"]["Pages"][1]["Medias"][0]["Text"], "新") << "a new page goes after the page before it";

    int64_t other = server.addUser("v", "pw123456", "别人");
    Json followed = call("POST", "/social/API/follow/add", Json { { "userid", std::to_string(other) } });
    ASSERT_EQ(followed["code"], 200);
    // Asked about the other user, so the follow just made shows as that user's one follower.
    Json summary = call("GET", "/social/api/User/Summary?userId=" + std::to_string(other));
    EXPECT_EQ(summary["data"]["Total"]["Follower"], 1);
    EXPECT_EQ(summary["data"]["Type"], 1);

    // Needed for the list below: it asks for published works and expects 1 published and 0 drafts.
    // The answer is not checked here, but a failure would show in those counts.
    call("POST", "/main/WorkV2/Publish", Json { { "workId", work } });
    Json comment = call("POST", "/social/API/comment/add", Json { { "relateId", work }, { "type", 0 }, { "content", "好" } });
    ASSERT_EQ(comment["code"], 200);
    // An id with nothing stored still gets a row, so two ids give two rows in the order asked: 1
    // comment for the work, 0 for 999.
    Json totals = call("GET", "/social/api/Total/List?relateId=" + std::to_string(work) + ",999");
    ASSERT_EQ(totals["data"].size(), 2u);
    EXPECT_EQ(totals["data"][0]["Text"], 1);
    EXPECT_EQ(totals["data"][1]["Text"], 0);
    Json mine = call("GET", "/main/WorkV2/MyList?lastId=0&status=Published");
    ASSERT_EQ(mine["data"]["Works"].size(), 1u);
    EXPECT_EQ(mine["data"]["Works"][0]["ID"], work);
    EXPECT_EQ(mine["data"]["Publishes"], 1);
    EXPECT_EQ(mine["data"]["Drafts"], 0);
}

TEST_F(OrchidLocalTest, EveryServiceRefusesInTheSameAnswer)
{
    struct Case {
        const char* name;
        const char* method;
        std::string target;
        Json body;
        bool signedIn;
        int code;
        const char* message;
    };
    // Signed-out cases cover four services and must give one code and message; a missing work must
    // read the same from main and social, whether its id comes as a number or as text.
    const std::vector<Case> cases = {
        { "main, signed out", "POST", "/main/WorkV2/Create", Json::object(), false, 401, "请先登录" },
        { "social, signed out", "POST", "/social/API/follow/add", Json::object(), false, 401, "请先登录" },
        { "account, signed out", "POST", "/signin/api/user/personalize", Json::object(), false, 401, "请先登录" },
        { "messages, signed out", "GET", "/message/api/comment", nullptr, false, 401, "请先登录" },
        { "main, no such work", "POST", "/main/WorkV2/WorkData", Json { { "workId", 424242 } }, true, 404, "作品不存在" },
        { "social, no such work", "POST", "/social/API/comment/add", Json { { "relateId", "424242" }, { "content", "好" } }, true, 404, "作品不存在" },
        { "no such endpoint", "GET", "/main/nothing/here", nullptr, true, -1, "no such endpoint" },
        { "no such log endpoint", "POST", "/log/api/other", Json::object(), true, -1, "no such endpoint" },
        { "no such service", "GET", "/elsewhere/api", nullptr, true, -1, "no such service" },
        { "upload, bad path", "POST", "/qcloud/photos/elsewhere", nullptr, true, -1, "bad path" },
        { "upload, no grant", "POST", "/qcloud/photos/v2/10001/folio/0/abc", nullptr, true, -96, "check sign fail" },
    };
    for (const auto& c : cases) {
        // A signed-out case is still signed, only with an empty token. Without a signature it
        // would stop at 403 and never reach the 401 tested here.
        Json answer = call(c.method, c.target, c.body, c.signedIn ? token : std::string());
        EXPECT_EQ(JSON::integerOr(answer, "code", -1), c.code) << c.name << ": " << answer.dump();
        // The message matters most for the -1 cases: -1 is also the fallback for an answer with no
        // code, so the code check alone could pass on an empty answer.
        EXPECT_EQ(JSON::stringOr(answer, "message", ""), c.message) << c.name;
    }
}

TEST_F(OrchidLocalTest, ReadsIdListsAndCountsFollowsBothWays)
{
    int64_t a = server.addUser("a", "pw123456");
    int64_t b = server.addUser("b", "pw123456");
    // One comma-separated string follows both users in a single call.
    ASSERT_EQ(call("POST", "/social/API/follow/add", Json { { "userid", std::to_string(a) + "," + std::to_string(b) } })["code"], 200);
    // The parentheses around the expected value keep the commas inside its braces from being read
    // as further macro arguments.
    EXPECT_EQ(call("GET", "/social/api/follow/total")["data"], (Json { { "Follower", 0 }, { "Following", 2 } }));
    EXPECT_EQ(call("GET", "/social/api/User/Summary?userId=" + std::to_string(a))["data"]["Total"], (Json { { "Follower", 1 }, { "Following", 0 } }));
    // Cancelling takes one of the two away, leaving 2 - 1 = 1. The key is "userId" here but
    // "userid" when adding.
    ASSERT_EQ(call("POST", "/social/API/follow/cancel", Json { { "userId", std::to_string(a) } })["code"], 200);
    EXPECT_EQ(call("GET", "/social/api/follow/total")["data"]["Following"], 1);

    Json created = call("POST", "/main/WorkV2/Create", Json::parse(R"({"files":["http://p/1.jpg","http://p/2.jpg","http://p/3.jpg"]})"));
    ASSERT_EQ(created["data"]["Pages"].size(), 3u);
    int64_t work = created["data"]["Id"].get<int64_t>();
    std::vector<int64_t> pages;
    for (const auto& page : created["data"]["Pages"])
        pages.push_back(page["ID"].get<int64_t>());
    // Names only the third and first of three pages. From p0, p1, p2 the order "p2,p0" gives p2,
    // p0, p1.
    std::string order = std::to_string(pages[2]) + "," + std::to_string(pages[0]);
    ASSERT_EQ(call("POST", "/main/WorkV2/SortPage", Json { { "workId", work }, { "pids", order } })["code"], 200);
    Json sorted = call("POST", "/main/WorkV2/WorkData", Json { { "workId", work } })["data"]["Pages"];
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0]["ID"], pages[2]);
    EXPECT_EQ(sorted[1]["ID"], pages[0]);
    EXPECT_EQ(sorted[2]["ID"], pages[1]) << "pages not named keep their place after the named ones";
}

// Sends each changing call twice with the same body, first as a stranger, then as the owner. The
// owner's success proves that the body was good and would have changed the work, so the stranger's
// refusal can only come from who is asking.
TEST_F(OrchidLocalTest, OnlyTheOwnerChangesAWork)
{
    int64_t strangerId = server.addUser("s", "pw123456", "别人");
    // A valid token of a real user, so the refusal is about ownership and not the 401 of a
    // signed-out caller.
    std::string stranger = server.issueToken(strangerId);

    // What a fresh work of the owner holds that a call can name.
    struct Work {
        int64_t id = 0;
        // Two pages in upload order; the cases index both 0 and 1, so the work must be created
        // from at least two files.
        std::vector<int64_t> pages;
        int64_t media = 0;
    };
    struct Case {
        const char* name;
        const char* target;
        // Built from the work at call time, because the ids are known only after Create has
        // answered.
        std::function<Json(const Work&)> body;
        bool publishFirst = false; // so that taking it back changes something
    };
    // The values differ from those of a fresh work, such as the title going from 春 to 改, or the
    // owner's call would leave no trace. The key naming the work varies by endpoint: workId,
    // workid, Id or ID. SortPage gets its pages as an array here, not as a comma-separated string.
    const std::vector<Case> cases = {
        { "UptPage", "/main/WorkV2/UptPage", [](const Work& w) { return Json { { "workId", w.id }, { "viewModel", Json::parse(R"({"ID":0,"LayoutID":2,"Medias":[]})") }, { "preid", 0 } }; } },
        { "RemoveMedias", "/main/WorkV2/RemoveMedias", [](const Work& w) { return Json { { "workId", w.id }, { "pageId", w.pages[0] }, { "mediaIds", Json::array({ w.media }) } }; } },
        { "WorkV2/Publish", "/main/WorkV2/Publish", [](const Work& w) { return Json { { "workId", w.id } }; } },
        { "WorkV2/DelPage", "/main/WorkV2/DelPage", [](const Work& w) { return Json { { "workId", w.id }, { "pid", w.pages[1] } }; } },
        { "Work/DelPage", "/main/Work/DelPage", [](const Work& w) { return Json { { "workId", w.id }, { "pid", w.pages[1] } }; } },
        { "SortPage", "/main/WorkV2/SortPage", [](const Work& w) { return Json { { "workId", w.id }, { "pids", Json::array({ w.pages[1], w.pages[0] }) } }; } },
        { "UptBgMusic", "/main/WorkV2/UptBgMusic", [](const Work& w) { return Json { { "workId", w.id }, { "musicUrl", "http://m/x.mp3" }, { "editorVer", 2 } }; } },
        { "SetEffect", "/main/WorkV2/SetEffect", [](const Work& w) { return Json { { "workId", w.id }, { "pageId", w.pages[0] }, { "pageAnimation", 3 } }; } },
        { "Setting", "/main/WorkV2/Setting", [](const Work& w) { return Json { { "Id", w.id }, { "Title", "改" }, { "WorkVisibility", 2 } }; } },
        { "VisibilityWork", "/main/WorkV2/VisibilityWork", [](const Work& w) { return Json { { "workId", w.id }, { "Visibility", 4 }, { "accessPwd", "1234" } }; } },
        { "Work/Publish", "/main/Work/Publish", [](const Work& w) { return Json { { "ID", w.id }, { "Name", "改" } }; } },
        { "Recycle", "/main/WorkV2/Recycle", [](const Work& w) { return Json { { "workid", w.id } }; }, true },
        { "Delete", "/main/WorkV2/Delete", [](const Work& w) { return Json { { "workid", w.id } }; } },
    };
    for (const auto& c : cases) {
        // A new work for each case, so that a deleted or recycled one does not spoil the next.
        Json created = call("POST", "/main/WorkV2/Create", Json::parse(R"({"files":["http://p/1.jpg","http://p/2.jpg"],"Title":"春"})"));
        ASSERT_EQ(created["code"], 200) << c.name;
        Work w;
        w.id = created["data"]["Id"].get<int64_t>();
        for (const auto& page : created["data"]["Pages"])
            w.pages.push_back(page["ID"].get<int64_t>());
        w.media = created["data"]["Pages"][0]["Medias"][0]["ID"].get<int64_t>();
        if (c.publishFirst) {
            ASSERT_EQ(call("POST", "/main/WorkV2/Publish", Json { { "workId", w.id } })["code"], 200) << c.name;
        }
        const std::string key = std::to_string(w.id);
        // A copy taken after any publishing, so the comparisons below see only what the tested
        // call did.
        const Json before = server.state()["works"][key];

        Json refused = call("POST", c.target, c.body(w), stranger);
        // The same code and message as for a work that does not exist, so a stranger cannot tell
        // the two apart.
        EXPECT_EQ(JSON::integerOr(refused, "code", -1), 404) << c.name << ": " << refused.dump();
        EXPECT_EQ(JSON::stringOr(refused, "message", ""), "作品不存在") << c.name;
        EXPECT_EQ(server.state()["works"][key], before) << c.name << ": the stranger's call changed the work";

        Json done = call("POST", c.target, c.body(w));
        EXPECT_EQ(JSON::integerOr(done, "code", -1), 200) << c.name << ": " << done.dump();
        Json works = server.state()["works"];
        // Deleting may remove the entry altogether, so its absence counts as a change. The
        // contains test has to come first: indexing a missing key would add a null entry.
        EXPECT_TRUE(!works.contains(key) || works[key] != before) << c.name << ": the owner's call changed nothing";
    }
}

TEST_F(OrchidLocalTest, OnlyWhoStoredAnElementOverwritesIt)
{
    std::string stranger = server.issueToken(server.addUser("s", "pw123456"));
    for (const char* target : { "/main/Media/Media", "/main/Media/SignUp" }) {
        // The guid includes the endpoint, so the second round starts with an element nobody has
        // stored yet.
        const std::string guid = std::string("element-") + target;
        // The first call to store a guid makes its sender the one who may overwrite it.
        ASSERT_EQ(call("POST", target, Json { { "Guid", guid }, { "Text", "原" }, { "Category", 1 } })["code"], 200) << target;
        const Json before = server.state()["medias"][guid];

        Json refused = call("POST", target, Json { { "Guid", guid }, { "Text", "改" }, { "Category", 1 } }, stranger);
        EXPECT_EQ(JSON::integerOr(refused, "code", -1), 404) << target << ": " << refused.dump();
        EXPECT_EQ(JSON::stringOr(refused, "message", ""), "作品不存在") << target;
        EXPECT_EQ(server.state()["medias"][guid], before) << target;

        // The very body refused to the stranger is accepted from the first sender, and the stored
        // text changes.
        EXPECT_EQ(call("POST", target, Json { { "Guid", guid }, { "Text", "改" }, { "Category", 1 } })["code"], 200) << target;
        EXPECT_EQ(server.state()["medias"][guid]["Text"], "改") << target;
    }
}

// The other side of the owner-only rule: once a work is published, a stranger may read its pages.
TEST_F(OrchidLocalTest, OthersStillReadAndShareAPublishedWork)
{
    std::string stranger = server.issueToken(server.addUser("s", "pw123456"));
    Json created = call("POST", "/main/WorkV2/Create", Json::parse(R"({"files":["http://p/1.jpg"],"Title":"春"})"));
    int64_t work = created["data"]["Id"].get<int64_t>();
    ASSERT_EQ(call("POST", "/main/WorkV2/Publish", Json { { "workId", work } })["code"], 200);
    Json read = call("POST", "/main/WorkV2/WorkData", Json { { "workId", work } }, stranger);
    EXPECT_EQ(read["code"], 200);
    EXPECT_EQ(read["data"]["Pages"].size(), 1u);
    EXPECT_EQ(call("POST", "/main/Work/Share", Json { { "Id", work } }, stranger)["code"], 200);
    // Sharing is a stranger's call that does change the stored work: its count goes up to 1.
    EXPECT_EQ(server.state()["works"][std::to_string(work)]["Shares"], 1);
}

TEST_F(OrchidLocalTest, PublishingKeepsTheOwner)
{
    int64_t other = server.addUser("s", "pw123456");
    Json created = call("POST", "/main/WorkV2/Create", Json::parse(R"({"files":["http://p/1.jpg"]})"));
    int64_t work = created["data"]["Id"].get<int64_t>();
    // The body names another user as UserId. The call succeeds, but that field must not hand the
    // work over.
    ASSERT_EQ(call("POST", "/main/Work/Publish", Json { { "ID", work }, { "UserId", other } })["code"], 200);
    EXPECT_EQ(server.state()["works"][std::to_string(work)]["UserId"], userId);
}

} // namespace
