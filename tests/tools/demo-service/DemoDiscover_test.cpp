// The discover page's demo data: three banners (a page, a template, a work), four topics with works
// filed under them, covers, banner and topic pictures that are real JPEGs the stand-in serves, and
// avatars for the people strip.
#include "support/FolioTest.h"

#include <DemoService.h>

#include <CoreGraphics/CGImage.h>
#include <Foundation/RunLoop.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>

#include <httplib.h>

namespace {

class DemoDiscoverTest : public FolioTest {
protected:
    void TearDown() override
    {
        // The override is set through static calls and so outlives the test's server; without the
        // reset a later test would still call that server's address.
        RZServiceConfig::reset();
        FolioTest::TearDown();
    }
    Json get(const std::string& path, const Json& prame = Json::object())
    {
        Json answer;
        bool done = false;
        // Both callbacks set done, so a failed call ends the wait at once and leaves the answer
        // null, which shows up as a missing "data" in the caller.
        RZNetWorkTool::rzGetWithURL(RZServiceConfig::mainBase() + path, prame, [&](const Json& a) { answer = a; done = true; },
            [&](const RZFailure&) { done = true; });
        EXPECT_TRUE(runUntil([&] { return done; }));
        return answer;
    }
};

TEST_F(DemoDiscoverTest, TheDiscoverAnswerHoldsTheDemoBannersTopicsWorksAndAvatars)
{
    orchid::OrchidLocal server((tempDir / "orchid-local").string());
    // Twenty years of 365 days in seconds, 630,720,000, which still fits a 32-bit int.
    server.setDateTolerance(20 * 365 * 86400);
    ASSERT_TRUE(DemoService::start(server));
    RZServiceConfig::overrideConfiguration(server.serviceConfiguration());
    Json hot = get("/dataflow/hot");
    ASSERT_TRUE(hot.contains("data")) << hot.dump();
    const Json& d = hot["data"];

    ASSERT_EQ(d["banners"].size(), 3u);
    std::vector<int64_t> types;
    for (const auto& b : d["banners"])
        types.push_back(b.value("Type", -1));
    EXPECT_EQ(types, (std::vector<int64_t> { 0, 1, 2 }));
    // A search backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(d["banners"][0].value("Url", "").rfind(server.baseURL() + "/main/", 0), 0u) << "a page the stand-in serves";
    EXPECT_EQ(d["banners"][1].value("Url", ""), RZServiceConfig::mainBase() + "/Banner/Work");
    EXPECT_GT(d["banners"][1].value("WorkId", 0), 0);
    ASSERT_TRUE(d["banners"][2].contains("Work"));
    EXPECT_GT(d["banners"][2]["Work"].value("ID", 0), 0);

    ASSERT_EQ(d["topic"].size(), 4u);
    EXPECT_EQ(d["works"].size(), 12u);
    EXPECT_GE(d["vips"].size(), 2u);

    // Every picture is a JPEG that decodes.
    httplib::Client client("127.0.0.1", server.port());
    std::vector<std::string> links;
    for (const auto& b : d["banners"])
        links.push_back(b.value("Thumbnail", ""));
    for (const auto& t : d["topic"])
        links.push_back(t.value("ThumbnailUrl", ""));
    for (const auto& w : d["works"])
        links.push_back(w.value("ThumbnailUrl", ""));
    // Avatars are plain strings, and those outside "/demo/" are left out because the loop below
    // demands "/img/demo/" in each link.
    for (const auto& v : d["vips"])
        if (v.get<std::string>().find("/demo/") != std::string::npos)
            links.push_back(v.get<std::string>());
    for (const auto& link : links) {
        ASSERT_EQ(link.rfind(server.baseURL(), 0), 0u) << link;
        // The client already holds host and port, so the base checked just above is cut off and
        // the path alone is sent.
        auto res = client.Get(link.substr(server.baseURL().size()));
        ASSERT_TRUE(res) << link;
        EXPECT_EQ(res->status, 200) << link;
        EXPECT_TRUE(CGImageCreateWithData(res->body)) << link;
        EXPECT_NE(link.find("/img/demo/"), std::string::npos) << link;
    }

    // Each topic lists the works filed under it.
    for (const auto& t : d["topic"]) {
        Json works = get("/dataflow/topicWorks", Json { { "id", t.value("Id", 0) } });
        EXPECT_FALSE(works.value("data", Json::array()).empty()) << t.dump();
    }
}

} // namespace
