// The stand-in as the service: it refuses what the service would refuse (no signature, a wrong
// one, a stale date, a token it did not issue) and keeps what it is sent for later calls.
#include "support/FolioTest.h"

#include <Foundation/Digest.h>
#include <Network/HTTPClient.h>

#include <OrchidLocal.h>

#include <ctime>

namespace {

std::string httpDate(std::time_t t)
{
    std::tm tm {};
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return buf;
}

class OrchidLocalTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        ASSERT_GT(server.start(), 0);
        userId = server.addUser("u", "pw123456", "用户");
        token = server.issueToken(userId);
    }
    void TearDown() override
    {
        server.stop();
        FolioTest::TearDown();
    }

    // A signed call made by hand, optionally spoiled.
    Json call(const std::string& method, const std::string& target, const Json& body = nullptr, std::string tok = "\x01",
        std::time_t when = std::time(nullptr), bool spoil = false, bool sign = true)
    {
        if (tok == "\x01")
            tok = token;
        HTTPRequest request;
        request.method = method;
        request.url = server.baseURL() + target;
        if (!body.is_null())
            request.body = JSON::write(body);
        if (sign) {
            std::string date = httpDate(when);
            std::string digest = Digest::md5Hex(orchid::signatureText(method, request.url, date, tok, request.body));
            if (spoil)
                digest[0] = digest[0] == 'a' ? 'b' : 'a';
            request.setValue(date, "Date");
            request.setValue("_token " + tok + digest, "Authorization");
        }
        request.setValue("application/json; charset=utf-8", "Content-Type");
        std::optional<HTTPResult> result;
        HTTPClient::send(request, [&](const HTTPResult& r) { result = r; });
        EXPECT_TRUE(runUntil([&] { return result.has_value(); }));
        if (!result || !result->response)
            return nullptr;
        return JSON::parse(result->response->body).value_or(Json(nullptr));
    }

    orchid::OrchidLocal server;
    int64_t userId = 0;
    std::string token;
};

TEST_F(OrchidLocalTest, RefusesWhatTheServiceWouldRefuse)
{
    struct Case {
        const char* name;
        std::function<Json()> send;
        int code;
    };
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
    auto seen = server.requestsTo("/api/User/Summary");
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_TRUE(seen[0].signatureValid);
    EXPECT_FALSE(seen[2].signatureValid);
    EXPECT_FALSE(seen[3].signatureValid);
}

TEST_F(OrchidLocalTest, KeepsWorksPagesFollowsAndCommentsForLaterCalls)
{
    Json created = call("POST", "/main/WorkV2/Create", Json::parse(R"({"files":["http://p/1.jpg","http://p/2.jpg"],"themeId":2,"Title":"春"})"));
    ASSERT_EQ(created["code"], 200);
    int64_t work = created["data"]["Id"].get<int64_t>();
    ASSERT_EQ(created["data"]["Pages"].size(), 2u);

    Json page = Json::parse(R"({"ID":0,"LayoutID":2,"Medias":[{"ID":0,"Category":1,"Text":"新"}]})");
    Json stored = call("POST", "/main/WorkV2/UptPage", Json { { "workId", work }, { "viewModel", page }, { "preid", 0 }, { "editorVer", 3 } });
    ASSERT_EQ(stored["code"], 200);
    EXPECT_GT(stored["data"]["ID"].get<int64_t>(), 0);
    EXPECT_GT(stored["data"]["Medias"][0]["ID"].get<int64_t>(), 0);

    Json data = call("POST", "/main/WorkV2/WorkData", Json { { "workId", work } });
    ASSERT_EQ(data["data"]["Pages"].size(), 3u);
    EXPECT_EQ(data["data"]["Pages"][1]["Medias"][0]["Text"], "新") << "a new page goes after the page before it";

    int64_t other = server.addUser("v", "pw123456", "别人");
    Json followed = call("POST", "/social/API/follow/add", Json { { "userid", std::to_string(other) } });
    ASSERT_EQ(followed["code"], 200);
    Json summary = call("GET", "/social/api/User/Summary?userId=" + std::to_string(other));
    EXPECT_EQ(summary["data"]["Total"]["Follower"], 1);
    EXPECT_EQ(summary["data"]["Type"], 1);

    call("POST", "/main/WorkV2/Publish", Json { { "workId", work } });
    Json comment = call("POST", "/social/API/comment/add", Json { { "relateId", work }, { "type", 0 }, { "content", "好" } });
    ASSERT_EQ(comment["code"], 200);
    Json totals = call("GET", "/social/api/Total/List?relateId=" + std::to_string(work) + ",999");
    ASSERT_EQ(totals["data"].size(), 2u);
    EXPECT_EQ(totals["data"][0]["Text"], 1);
    EXPECT_EQ(totals["data"][1]["Text"], 0);
    Json mine = call("GET", "/main/WorkV2/MyList?lastId=0&status=Published");
    ASSERT_EQ(mine["data"].size(), 1u);
    EXPECT_EQ(mine["data"][0]["ID"], work);
}

} // namespace
