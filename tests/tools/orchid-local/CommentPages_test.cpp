// The stand-in's comment pages and comment seed: newest first, 20 a page after "lastId", answers
// carrying the answered user, UTC times, and a seed that refuses what does not exist.
#include "StandInCall.h"
#include "support/FolioTest.h"

#include <regex>

namespace {

// Checks the comment list, the add call and the direct seeding call against one work made afresh
// for each test. Setup starts the server, adds an author and a reader, and creates the work
// through the service, since a comment needs an existing work and user. The tests then write
// comments either straight into the server or over HTTP, and read them back as the reader through
// the page helper.
class CommentPagesTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        ASSERT_GT(server.start(), 0);
        author = server.addUser("author", "secret123", "作者");
        reader = server.addUser("reader", "secret123", "读者");
        authorToken = server.issueToken(author);
        readerToken = server.issueToken(reader);
        auto made = standin::call(server.port(), "POST", "/main/WorkV2/Create", authorToken, Json { { "Title", "作品" }, { "themeId", 1 } });
        work = JSON::integerOr(made.json.value("data", Json::object()), "ID", 0);
        // A failed create yields 0 here and stops the test before any comment is tried.
        ASSERT_GT(work, 0);
    }
    Json page(const std::string& path, const std::string& query)
    {
        // The query is joined on after "relateId", so callers pass either an empty string or text
        // that begins with "&".
        auto r = standin::call(server.port(), "GET", "/social" + path + "?relateId=" + std::to_string(work) + query, readerToken);
        EXPECT_EQ(standin::code(r), 200) << r.body;
        return r.json.value("data", Json());
    }
    orchid::OrchidLocal server;
    int64_t author = 0, reader = 0, work = 0;
    std::string authorToken, readerToken;
};

TEST_F(CommentPagesTest, PagesOfTwentyNewestFirstAfterTheLastId)
{
    std::vector<int64_t> ids;
    for (int i = 0; i < 23; ++i)
        ids.push_back(server.addComment(work, i % 2 ? author : reader, "评论" + std::to_string(i), "2015-07-01T11:30:00"));
    Json first = page("/api/Comment/Index", "");
    ASSERT_TRUE(first.is_array());
    ASSERT_EQ(first.size(), 20u);
    EXPECT_EQ(JSON::integerOr(first[0], "Id", 0), ids[22]);
    // The first page runs from ids[22] down to ids[3], which is 20 rows. The cursor itself is left
    // out of the next page, so ids[2], ids[1] and ids[0] remain.
    EXPECT_EQ(JSON::integerOr(first[19], "Id", 0), ids[3]);
    Json next = page("/API/comment", "&lastId=" + std::to_string(ids[3]));
    ASSERT_EQ(next.size(), 3u);
    EXPECT_EQ(JSON::integerOr(next[2], "Id", 0), ids[0]);
    EXPECT_TRUE(page("/API/comment", "&lastId=" + std::to_string(ids[0])).empty());
    EXPECT_EQ(first[0].value("CreateAt", ""), "2015-07-01T11:30:00");
}

TEST_F(CommentPagesTest, AnAnswerCarriesTheAnsweredUserAndTheAddAnswerItsId)
{
    const int64_t first = server.addComment(work, author, "谢谢来看", "2015-07-01T11:30:00");
    auto added = standin::call(server.port(), "POST", "/social/API/comment/add", readerToken,
        Json { { "relateId", work }, { "type", 0 }, { "content", "不客气" }, { "replyId", std::to_string(first) }, { "replyUserId", author }, { "userId", reader } });
    ASSERT_EQ(standin::code(added), 200) << added.body;
    const int64_t id = JSON::integerOr(added.json["data"], "Id", 0);
    EXPECT_GT(id, first);
    // The service's own time: a UTC moment in its form.
    EXPECT_TRUE(std::regex_match(added.json["data"].value("CreateAt", ""), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)")));
    Json list = page("/api/Comment/Index", "");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(JSON::integerOr(list[0], "Id", 0), id);
    EXPECT_EQ(JSON::integerOr(list[0], "ReplyId", 0), first);
    ASSERT_TRUE(list[0].contains("ReplyUser"));
    EXPECT_EQ(list[0]["ReplyUser"].value("Nickname", ""), "作者");
    EXPECT_EQ(list[0]["User"].value("Nickname", ""), "读者");
    // The older comment answers nobody, and the key is then absent altogether, not present with a
    // null.
    EXPECT_FALSE(list[1].contains("ReplyUser"));
}

TEST_F(CommentPagesTest, TheSeedRefusesAnUnknownWorkUserOrAnsweredComment)
{
    // Each refusal returns 0: first for a missing work, then a missing user, then a missing
    // answered comment.
    EXPECT_EQ(server.addComment(work + 100, reader, "x"), 0);
    EXPECT_EQ(server.addComment(work, 9999, "x"), 0);
    EXPECT_EQ(server.addComment(work, reader, "x", "", 12345), 0);
    EXPECT_TRUE(server.state()["comments"].empty());
    const int64_t ok = server.addComment(work, reader, "好");
    EXPECT_GT(ok, 0);
    // The empty fourth argument leaves the time unset, and the fifth names the comment being
    // answered.
    EXPECT_GT(server.addComment(work, author, "好的", "", ok), 0);
    EXPECT_EQ(server.state()["comments"].size(), 2u);
}

} // namespace
