// The demo topics, events and people: real pictures the stand-in serves, the demo works filed under
// their topics, events for the picker in both time forms, and enough people for two batches of
// recommended people.
#include "support/FolioTest.h"

#include <DemoService.h>

#include <CoreGraphics/CGImage.h>
#include <Foundation/Digest.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <OrchidLocal.h>

#include <httplib.h>

namespace {

class DemoTopicsTest : public FolioTest {
protected:
    Json get(orchid::OrchidLocal& server, const std::string& method, const std::string& target)
    {
        httplib::Client client("127.0.0.1", server.port());
        const std::string date = RZNetWorkTool::httpDate();
        // The date is taken once because the header and the signature have to carry the same
        // value. The last argument is empty to match the empty body sent below.
        httplib::Headers headers { { "Date", date }, { "Authorization", RZNetWorkTool::authorization(method, server.baseURL() + target, date, "", "") } };
        auto res = method == "GET" ? client.Get(target, headers) : client.Post(target, headers, "", "application/json; charset=utf-8");
        return res ? JSON::parse(res->body).value_or(Json()) : Json();
    }
    static bool picture(orchid::OrchidLocal& server, const std::string& url)
    {
        auto bytes = server.uploadedObject(url);
        // An address the server holds nothing under fails here before any decoding is tried.
        return bytes && CGImageCreateWithData(*bytes) != nullptr;
    }
};

TEST_F(DemoTopicsTest, TopicsEventsAndPeopleAreSeededWithRealPictures)
{
    orchid::OrchidLocal server;
    ASSERT_TRUE(DemoService::start(server));
    Json topics = get(server, "GET", "/main/dataflow/ActiveTopics")["data"];
    // The discover page's four topics; ours ("春游", "萌宠", "美食") are among them.
    ASSERT_EQ(topics.size(), 4u);
    for (const auto& t : topics) {
        EXPECT_TRUE(picture(server, t.value("ThumbnailUrl", ""))) << t.dump();
        Json works = get(server, "GET", "/main/dataflow/topicWorks?id=" + std::to_string(t.value("Id", 0)))["data"];
        EXPECT_GE(works.size(), 3u) << t.dump();
        for (const auto& w : works)
            EXPECT_TRUE(picture(server, w.value("ThumbnailUrl", ""))) << w.dump();
    }
    int64_t springId = 0;
    // IDs are handed out while seeding, so the topic is found by its title and not by a fixed
    // number.
    for (const auto& t : topics)
        if (t.value("Title", "") == "春游")
            springId = t.value("Id", int64_t(0));
    Json spring = get(server, "GET", "/main/dataflow/topicWorks?id=" + std::to_string(springId))["data"];
    bool lake = false;
    for (const auto& w : spring)
        lake = lake || w.value("Title", "") == "春天的西湖";
    EXPECT_TRUE(lake);

    Json events = get(server, "POST", "/main/HotWorks/GetWorkEvents")["data"];
    ASSERT_EQ(events.size(), 2u);
    // The first event uses the "/Date(" form and the second a plain ISO time, so a reader of this
    // list has to accept both.
    EXPECT_EQ(events[0]["StartTime"].get<std::string>().rfind("/Date(", 0), 0u);
    EXPECT_EQ(events[1]["StartTime"], "2015-06-28T10:00:00");

    // Nine people: the batch after the first five holds the last four of the new people, then wraps.
    Json first = get(server, "POST", "/main/dataflow/recommendFollows")["data"];
    ASSERT_EQ(first.size(), 5u);
    httplib::Client client("127.0.0.1", server.port());
    // The body is written to text once, and that same string is both signed and sent, so the
    // signature covers exactly the bytes that arrive.
    const std::string body = JSON::write(Json { { "lastId", first[4]["RID"] } });
    const std::string date = RZNetWorkTool::httpDate();
    const std::string target = "/main/dataflow/recommendFollows";
    auto res = client.Post(target, { { "Date", date }, { "Authorization", RZNetWorkTool::authorization("POST", server.baseURL() + target, date, "", body) } },
        body, "application/json; charset=utf-8");
    ASSERT_TRUE(res);
    Json second = JSON::parse(res->body).value_or(Json())["data"];
    ASSERT_EQ(second.size(), 5u);
    // Nine less the first five leaves four new people at indexes 0 to 3. Index 4 is already
    // someone from the start of the list, so the loop stops before it.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(picture(server, second[i]["User"].value("HeadPhoto", ""))) << second[i].dump();
        EXPECT_FALSE(second[i]["User"].value("Introduction", "").empty());
        EXPECT_FALSE(second[i]["Works"].empty());
    }
}

} // namespace
