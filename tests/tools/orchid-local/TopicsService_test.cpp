// The stand-in's topics, events, recommended people and search: seeded lists answered as seeded and
// kept across a restart, recommended batches of five after an opaque cursor that wrap around, and
// search pages by page number with the key matched as sent.
#include "StandInCall.h"
#include "support/FolioTest.h"

#include <Foundation/NSString.h>
#include <OrchidLocal.h>

#include <filesystem>

namespace {

class TopicsServiceTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        // A fatal failure here leaves SetUp at once; the test body is then skipped, but TearDown
        // still runs.
        ASSERT_GT(server.start(), 0);
        me = server.addUser("me", "pw123456", "我");
        token = server.issueToken(me);
    }
    void TearDown() override
    {
        server.stop();
        FolioTest::TearDown();
    }
    Json get(const std::string& target) { return standin::call(server.port(), "GET", target, token).json; }
    Json post(const std::string& target, const Json& body = nullptr) { return standin::call(server.port(), "POST", target, token, body).json; }
    // A published work of `owner` titled `title`; returns its ID.
    int64_t publishedWork(int64_t owner, const std::string& title)
    {
        // Signed with the owner's token rather than the fixture's, so the work is made and
        // published in the owner's name.
        const std::string t = server.issueToken(owner);
        Json made = standin::call(server.port(), "POST", "/main/WorkV2/Create", t, Json { { "files", Json::array({ "http://p/1.jpg" }) }, { "Title", title } }).json;
        const int64_t id = made["data"].value("ID", int64_t(0));
        standin::call(server.port(), "POST", "/main/WorkV2/Publish", t, Json { { "workId", id } });
        return id;
    }
    static std::vector<std::string> nicknames(const Json& list)
    {
        // Takes both row shapes: people nested under "User", as the recommended list has them, and
        // people who are the row itself.
        std::vector<std::string> out;
        for (const auto& row : list)
            out.push_back(row.contains("User") ? row["User"].value("Nickname", "") : row.value("Nickname", ""));
        return out;
    }

    orchid::OrchidLocal server;
    int64_t me = 0;
    std::string token;
};

TEST_F(TopicsServiceTest, SeededTopicsAndEventsAreAnsweredAndWorksFiledUnderATopicListed)
{
    EXPECT_EQ(get("/main/dataflow/ActiveTopics")["data"], Json::array());
    const int64_t spring = server.addTopic({ { "Title", "春天" }, { "ThumbnailUrl", "http://p/spring.jpg" }, { "Description", "踏青" } });
    const int64_t sea = server.addTopic({ { "Title", "海边" } });
    // The literal IDs hold only because the store is fresh and nothing else has added a topic.
    EXPECT_EQ(spring, 1);
    EXPECT_EQ(sea, 2);
    server.addWorkEvent({ { "EventWorkRule", "#毕业季#" }, { "Summary", "晒晒毕业照" }, { "StartTime", "/Date(1435752000000)/" } });
    server.addWorkEvent({ { "EventWorkRule", "#夏至#" }, { "StartTime", "2015-06-22T08:00:00" } });

    Json topics = get("/main/dataflow/ActiveTopics")["data"];
    ASSERT_EQ(topics.size(), 2u);
    EXPECT_EQ(topics[0]["Title"], "春天");
    EXPECT_EQ(topics[0]["Id"], spring);
    Json events = post("/main/HotWorks/GetWorkEvents")["data"];
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["StartTime"], "/Date(1435752000000)/");
    EXPECT_EQ(events[1]["EventWorkRule"], "#夏至#");

    const int64_t a = publishedWork(me, "花"), b = publishedWork(me, "草");
    // Published but filed under no topic, so the count of two below also shows that the list
    // filters by topic.
    publishedWork(me, "别的");
    ASSERT_TRUE(server.setWorkTopic(a, spring));
    ASSERT_TRUE(server.setWorkTopic(b, spring));
    // No work has this ID, so setWorkTopic returns false before it changes or saves anything.
    EXPECT_FALSE(server.setWorkTopic(999999, spring));
    Json first = get("/main/dataflow/topicWorks?id=" + std::to_string(spring))["data"];
    ASSERT_EQ(first.size(), 2u);
    // Newest first: b was published after a.
    EXPECT_EQ(first[0]["ID"], b);
    // The cursor is exclusive: passing b's ID drops b itself and leaves only a, the older one.
    Json next = get("/main/dataflow/topicWorks?id=" + std::to_string(spring) + "&lastid=" + std::to_string(b))["data"];
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0]["ID"], a);
    EXPECT_EQ(get("/main/dataflow/topicWorks?id=" + std::to_string(sea))["data"].size(), 0u);
}

TEST_F(TopicsServiceTest, TopicsAndEventsSurviveARestartOfAKeptStore)
{
    const auto dir = (tempDir / "kept").string();
    {
        // The inner scope destroys the first server before another opens the same directory, so
        // the answers below can come only from what was stored there.
        orchid::OrchidLocal kept(dir);
        ASSERT_GT(kept.start(), 0);
        kept.addTopic({ { "Title", "春天" } });
        kept.addWorkEvent({ { "EventWorkRule", "#毕业季#" } });
        kept.stop();
    }
    orchid::OrchidLocal again(dir);
    ASSERT_GT(again.start(), 0);
    // This server is separate from the fixture's, so it needs a user and token of its own to sign
    // the calls.
    const std::string t = again.issueToken(again.addUser("x", "pw123456"));
    EXPECT_EQ(standin::call(again.port(), "GET", "/main/dataflow/ActiveTopics", t).json["data"][0]["Title"], "春天");
    EXPECT_EQ(standin::call(again.port(), "POST", "/main/HotWorks/GetWorkEvents", t).json["data"][0]["EventWorkRule"], "#毕业季#");
    again.stop();
}

TEST_F(TopicsServiceTest, RecommendedPeopleComeInBatchesOfFiveAfterTheCursorAndWrap)
{
    std::vector<int64_t> people;
    for (int i = 0; i < 7; ++i)
        people.push_back(server.addUser("p" + std::to_string(i), "pw123456", "达人" + std::to_string(i)));
    // Eight works exceed the cap of six checked below, while the second person has none and must
    // still be listed, with an empty "Works".
    for (int w = 0; w < 8; ++w)
        publishedWork(people[0], "作品" + std::to_string(w));
    const auto batch = [&](const Json& body) { return post("/main/dataflow/recommendFollows", body)["data"]; };

    Json first = batch(nullptr);
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(nicknames(first), (std::vector<std::string> { "达人0", "达人1", "达人2", "达人3", "达人4" }));
    // Up to six works each; the cursor is an opaque text.
    EXPECT_EQ(first[0]["Works"].size(), 6u);
    EXPECT_EQ(first[1]["Works"].size(), 0u);
    ASSERT_TRUE(first[4]["RID"].is_string());
    EXPECT_EQ(first[4]["RID"], orchid::OrchidLocal::recommendCursorOf(people[4]));
    EXPECT_EQ(first[0]["User"]["Type"], 0);

    // After the fifth: the last two, then the list starts over.
    Json second = batch({ { "lastId", first[4]["RID"] } });
    // The batch is filled up to five across the wrap: two left over, then three from the start.
    // "me", added in SetUp, does not turn up between them, so the caller is left out of the round.
    EXPECT_EQ(nicknames(second), (std::vector<std::string> { "达人5", "达人6", "达人0", "达人1", "达人2" }));
    // After the last person: from the first again.
    EXPECT_EQ(nicknames(batch({ { "lastId", orchid::OrchidLocal::recommendCursorOf(people[6]) } }))[0], "达人0");
    // Bodies without a usable cursor: none at all, a text that matches nobody, and numbers where a
    // text is expected. Each has to start from the first person instead of giving an empty batch.
    struct Case {
        const char* name;
        Json body;
    } starts[] = {
        { "no cursor", nullptr },
        { "an unknown cursor", { { "lastId", "nobody" } } },
        { "the flag 0", { { "lastId", 0 } } },
        { "the flag 1", { { "lastId", 1 } } },
    };
    for (const auto& c : starts)
        EXPECT_EQ(nicknames(batch(c.body))[0], "达人0") << c.name;

    // Someone followed is no longer recommended.
    post("/social/API/follow/add", { { "userid", people[0] } });
    EXPECT_EQ(nicknames(batch(nullptr))[0], "达人1");
}

TEST_F(TopicsServiceTest, SearchPagesWorksByTwentyAndPeopleByTenWithTheKeyAsSent)
{
    // Twelve people against a page of ten leave two for page 2; the 25 works below against a page
    // of twenty leave five.
    for (int i = 0; i < 12; ++i)
        server.addUser("s" + std::to_string(i), "pw123456", "春&#+ 人" + std::to_string(i));
    server.addUser("other", "pw123456", "别人");
    for (int w = 0; w < 25; ++w)
        publishedWork(me, "春&#+ 景" + std::to_string(w));
    publishedWork(me, "冬");
    // Unescaped, "&" would end the parameter, "#" would start a fragment and "+" could be read as
    // a blank, so the server would see a different key.
    const std::string key = NSString::stringByAddingPercentEscapes("春&#+ ");

    // Type 0 answers an object holding both lists; types 1 and 2 below answer a bare array of
    // people or works.
    Json both = get("/main/Workv2/Search?key=" + key + "&type=0&page=1")["data"];
    EXPECT_EQ(both["Works"].size(), 20u);
    EXPECT_EQ(both["Users"].size(), 10u);
    EXPECT_EQ(both["Works"][0]["Title"], "春&#+ 景24");
    Json works2 = get("/main/Workv2/Search?key=" + key + "&type=2&page=2")["data"];
    ASSERT_EQ(works2.size(), 5u);
    // Newest first, page 1 holds works 24 down to 5 and page 2 holds 4 down to 0, so index 4 is
    // the very first work.
    EXPECT_EQ(works2[4]["Title"], "春&#+ 景0");
    // A page past the end is an empty list, not a repeat of the last one.
    EXPECT_EQ(get("/main/Workv2/Search?key=" + key + "&type=2&page=3")["data"].size(), 0u);
    Json users2 = get("/main/Workv2/Search?key=" + key + "&type=1&page=2")["data"];
    EXPECT_EQ(users2.size(), 2u);
    // A blank alone matches only what holds a blank; the plain "+" is not a blank.
    EXPECT_EQ(get("/main/Workv2/Search?key=%2B&type=0&page=1")["data"]["Works"].size(), 20u);
    // The escapes are the UTF-8 bytes of "冬", the title of the one work made without the shared
    // prefix.
    EXPECT_EQ(get("/main/Workv2/Search?key=%E5%86%AC&type=0&page=1")["data"]["Works"].size(), 1u);
}

} // namespace
