// The eleven service calls of the player, the comments, the report and the music chooser as one table
// of cases against the stand-in: the service, method and path each is sent to, its parameter keys,
// and the answer fields its caller relies on.
#include "Classes/AppShell/ServiceFixture.h"

#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Model/RZFans.h>
#include <Main/Model/RZTotal.h>
#include <MainSetting/Model/RZBgmModel.h>
#include <MainSetting/Model/RZWebBgmModel.h>
#include <Relationship/Model/RZComment.h>

#include <functional>
#include <set>

namespace {

// Both helpers of this kind of test, the local server and the signed-in account, come from the
// base fixture; what is added here is a work for the calls to refer to.
class ServiceCalls : public ServiceFixture {
protected:
    // Creates a work through the main service and pumps with runUntil until one of the two
    // callbacks sets done. The callbacks hold references to this function's locals, so it has to
    // wait for them before returning. An answer without an ID in its data yields 0, which is why
    // the test asserts that the id is above 0 before using it.
    int64_t makeWork(const std::string& title)
    {
        Json answer;
        bool done = false;
        RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + "/WorkV2/Create", Json { { "Title", title }, { "Desc", "" }, { "themeId", 1 } },
            [&](const Json& a) { answer = a; done = true; }, [&](const RZFailure&) { done = true; });
        EXPECT_TRUE(runUntil([&] { return done; }));
        return JSON::integerOr(answer.value("data", Json::object()), "ID", 0);
    }
};

// One row of the table. The loop in the test sends it, compares what the server recorded with it,
// and then hands the answer to check, which may be left empty when nothing in the answer is relied
// on.
struct Call {
    const char* name;
    // Picks two things at once: the base address the request goes to, and the "/social" or "/main"
    // prefix under which the server records its path.
    bool social;          // else the main service
    const char* method;
    const char* path;     // as the app writes it
    // A function rather than a value, so the parameters are built when the row's turn comes. The
    // delete row depends on this: the comment it removes does not exist yet while the table is
    // being filled.
    std::function<Json()> params;
    // Compared for equality, so an extra key fails a row just as a missing one does; the order of
    // the keys plays no part.
    std::set<std::string> keys;
    // What the caller relies on in the answer.
    std::function<void(const Json& answer)> check;
};

// Merges the query and the JSON body into one set, so a row need not say where its keys travel.
// The three query keys skipped here belong to no row and would break every comparison. A body that
// is not an object, such as the null sent for the music catalogue, adds nothing.
std::set<std::string> keysOf(const orchid::SeenRequest& r)
{
    std::set<std::string> out;
    for (const auto& [k, v] : r.query)
        if (k != "device" && k != "version" && k != "nettp")
            out.insert(k);
    if (r.json.is_object())
        for (auto it = r.json.begin(); it != r.json.end(); ++it)
            out.insert(it.key());
    return out;
}

// The rows share one server and run in table order, each building on the state left by those
// before. The like must come before the likers and the counters, and both comment pages are read
// while just the two seeded comments exist; moving the comment or reply row up would change those
// counts.
TEST_F(ServiceCalls, TheOneTableOfPathsKeysAndAnswers)
{
    const int64_t me = signIn();
    // The second work gets no likes or comments, so the counters batch has an entry that must stay
    // at 0.
    const int64_t work = makeWork("桌上的花"), other = makeWork("窗外");
    ASSERT_GT(work, 0);
    const int64_t friendId = server.addUser("xiaoming", "secret123", "小明");
    // Seeded straight into the server, ten minutes apart, so that the page order can be told: the
    // later one is expected first.
    const int64_t first = server.addComment(work, friendId, "好看", "2015-07-01T11:30:00");
    const int64_t second = server.addComment(work, friendId, "真好看", "2015-07-01T11:40:00");
    server.setMusics(Json::array({ Json { { "Id", 3 }, { "Name", "海边" }, { "Url", server.baseURL() + "/music/sea.mp3" }, { "Category", "轻快" } } }));

    // Returns a reference, either into the answer, which must therefore outlive it, or to the
    // static empty array, which survives the return. An answer without a data array is reported
    // with its text, and the caller then fails on its size check instead of following a null
    // pointer.
    auto list = [](const Json& a) -> const Json& {
        static const Json empty = Json::array();
        const Json* d = JSON::array(a, "data");
        EXPECT_TRUE(d) << a.dump();
        return d ? *d : empty;
    };
    const std::vector<Call> calls = {
        { "like", true, "POST", "/API/comment/add", [&] { return Json { { "relateId", work }, { "type", 1 } }; }, { "relateId", "type" }, {} },
        { "likers", true, "GET", "/API/comment/like", [&] { return Json { { "relateId", work } }; }, { "relateId" },
            [&](const Json& a) {
                auto likes = NSObjectDictAndModel::modelArrayWithDictArray<RZFans>(list(a)).value_or(std::vector<std::shared_ptr<RZFans>>());
                // An ASSERT inside a check leaves that lambda alone; the loop goes on to the next
                // row.
                ASSERT_EQ(likes.size(), 1u);
                ASSERT_TRUE(likes[0]->User);
                EXPECT_EQ(likes[0]->User->Id, me);
            } },
        { "counters batch", true, "GET", "/api/Total/List", [&] { return Json { { "relateId", std::to_string(work) + "," + std::to_string(other) } }; }, { "relateId" },
            [&](const Json& a) {
                auto totals = NSObjectDictAndModel::modelArrayWithDictArray<RZTotal>(list(a)).value_or(std::vector<std::shared_ptr<RZTotal>>());
                // Two ids joined by a comma give two records in the order asked. Text is 2 for the
                // seeded comments: the like went to the same path, but with type 1, and is not
                // counted among them.
                ASSERT_EQ(totals.size(), 2u);
                EXPECT_EQ(totals[0]->Like, 1);
                EXPECT_TRUE(totals[0]->IsLike);
                EXPECT_EQ(totals[0]->Text, 2);
                EXPECT_EQ(totals[1]->Like, 0);
            } },
        { "comments, first page", true, "GET", "/api/Comment/Index", [&] { return Json { { "relateId", work } }; }, { "relateId" },
            [&](const Json& a) {
                auto page = NSObjectDictAndModel::modelArrayWithDictArray<RZComment>(list(a)).value_or(std::vector<std::shared_ptr<RZComment>>());
                ASSERT_EQ(page.size(), 2u);
                EXPECT_EQ(page[0]->Id, std::to_string(second));
                EXPECT_EQ(page[0]->Content, "真好看");
                EXPECT_EQ(page[0]->CreateAt, "2015-07-01T11:40:00");
                ASSERT_TRUE(page[0]->User);
                EXPECT_EQ(page[0]->User->Nickname, "小明");
            } },
        { "comments, next page", true, "GET", "/API/comment", [&] { return Json { { "lastId", std::to_string(second) }, { "relateId", work } }; },
            { "lastId", "relateId" },
            [&](const Json& a) {
                auto page = NSObjectDictAndModel::modelArrayWithDictArray<RZComment>(list(a)).value_or(std::vector<std::shared_ptr<RZComment>>());
                // Asking with the newer comment as lastId leaves just the older one.
                ASSERT_EQ(page.size(), 1u);
                EXPECT_EQ(page[0]->Id, std::to_string(first));
            } },
        { "comment", true, "POST", "/API/comment/add", [&] { return Json { { "relateId", work }, { "type", 0 }, { "content", "不错" } }; },
            { "relateId", "type", "content" },
            [&](const Json& a) {
                // The screen takes the new comment's id from here.
                const Json* d = JSON::dictionary(a, "data");
                ASSERT_TRUE(d);
                EXPECT_GT(JSON::integerOr(*d, "Id", 0), second);
            } },
        { "reply", true, "POST", "/API/comment/add",
            [&] { return Json { { "relateId", work }, { "userId", me }, { "type", 0 }, { "replyId", std::to_string(first) }, { "replyUserId", friendId }, { "content", "谢谢" } }; },
            { "relateId", "userId", "type", "replyId", "replyUserId", "content" },
            [&](const Json& a) {
                const Json* d = JSON::dictionary(a, "data");
                ASSERT_TRUE(d);
                EXPECT_EQ(JSON::integerOr(*d, "ReplyId", 0), first);
            } },
        { "delete a comment", true, "POST", "/api/Comment/Delete", [&] {
              // Read at send time, when the last stored entry comes from the rows above rather
              // than from the seeding.
              const Json stored = server.state()["comments"];
              return Json { { "Id", std::to_string(JSON::integerOr(stored.back(), "Id", 0)) } };
          },
            { "Id" }, {} },
        { "report", false, "POST", "/Feedback/Feedback", [&] { return Json { { "WorkID", work }, { "Type", 2 }, { "Content", "广告" } }; },
            { "WorkID", "Type", "Content" }, {} },
        { "music catalogue", false, "POST", "/Media/Musics", [] { return Json(nullptr); }, {},
            [&](const Json& a) {
                auto entries = NSObjectDictAndModel::modelArrayWithDictArray<RZBgmModel>(list(a)).value_or(std::vector<std::shared_ptr<RZBgmModel>>());
                ASSERT_EQ(entries.size(), 1u);
                EXPECT_EQ(entries[0]->Id, 3);
                EXPECT_EQ(entries[0]->Name, "海边");
                EXPECT_EQ(entries[0]->Category, "轻快");
                EXPECT_TRUE(entries[0]->Url());
            } },
        { "music search", false, "POST", "/Media/Search", [] { return Json { { "key", "海" }, { "type", "music" } }; }, { "key", "type" },
            [&](const Json& a) {
                auto results = NSObjectDictAndModel::modelArrayWithDictArray<RZWebBgmModel>(list(a)).value_or(std::vector<std::shared_ptr<RZWebBgmModel>>());
                ASSERT_EQ(results.size(), 1u);
                EXPECT_EQ(results[0]->Title, "海边");
                EXPECT_TRUE(results[0]->Url);
            } },
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.name);
        const std::string url = (c.social ? RZServiceConfig::socialBase() : RZServiceConfig::mainBase()) + c.path;
        const std::string seenPath = std::string(c.social ? "/social" : "/main") + c.path;
        // Several rows post to the same path, so the count is taken just before sending. The like
        // raises it to 1; the comment row then starts from 1 and must end at 2.
        const size_t before = server.requestsTo(seenPath).size();
        Json answer;
        bool ok = false, done = false;
        auto success = [&](const Json& a) { answer = a; ok = done = true; };
        // Keeps the failure's answer, so that the expectation on ok can print what the service
        // said.
        auto failure = [&](const RZFailure& f) { answer = f.answer; done = true; };
        if (std::string(c.method) == "GET")
            RZNetWorkTool::rzGetWithURL(url, c.params(), success, failure);
        else
            RZNetWorkTool::rzPostWithURL(url, c.params(), success, failure);
        ASSERT_TRUE(runUntil([&] { return done; }));
        EXPECT_TRUE(ok) << answer.dump();
        auto seen = server.requestsTo(seenPath);
        // Exactly one more request: a call sent twice fails here as well as one sent elsewhere.
        ASSERT_EQ(seen.size(), before + 1);
        EXPECT_EQ(seen.back().method, c.method);
        EXPECT_EQ(keysOf(seen.back()), c.keys);
        if (c.check)
            c.check(answer);
    }

    // The share record goes through the data layer's own call, which waits for nothing.
    RZNetWorkTool::UploadShare(Json { { "Id", work }, { "Guid", "work-" + std::to_string(work) }, { "Title", "桌上的花" }, { "Description", "" },
        { "Width", 375 }, { "Height", 667 }, { "Thumbnail", server.baseURL() + "/img/cover.png" } });
    // With no callback to set a flag, the arrival of the request at the server is the thing to
    // wait for.
    ASSERT_TRUE(server.waitForRequests("/main/Work/Share", 1));
    auto share = server.lastRequestTo("/main/Work/Share");
    EXPECT_EQ(share->method, "POST");
    EXPECT_EQ(keysOf(*share), std::set<std::string>({ "Id", "Guid", "Title", "Description", "Width", "Height", "Thumbnail" }));
}

} // namespace
