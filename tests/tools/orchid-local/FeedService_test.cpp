// The stand-in's following feed and people lists: feed items with their preview pictures, likers
// newest first and latest three comments; likers paged ten after the cursor; the template banner's
// copy for the signed-in caller only.
#include "StandInCall.h"
#include "support/FolioTest.h"

namespace {

class FeedServiceTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        ASSERT_GT(server.start(), 0);
        me = server.addUser("me", "me123456", "我");
        myToken = server.issueToken(me);
        author = server.addUser("author", "author123", "作者");
        authorToken = server.issueToken(author);
    }
    void TearDown() override
    {
        server.stop();
        FolioTest::TearDown();
    }
    // Returns null when the reply has no "data", so a failed call shows up as a wrong size in the
    // check that follows.
    Json data(const standin::Reply& r) { return r.json.is_object() && r.json.contains("data") ? r.json["data"] : Json(); }
    // Creates the work and then publishes it under the ID that the create call hands out, both
    // signed by the author. The answer to the publish call is not checked here.
    int64_t publish(const Json& files)
    {
        auto made = standin::call(server.port(), "POST", "/main/WorkV2/Create", authorToken, { { "files", files }, { "Title", "作品" }, { "themeId", 1 } });
        const int64_t id = data(made).value("ID", int64_t(0));
        standin::call(server.port(), "POST", "/main/WorkV2/Publish", authorToken, { { "workId", id } });
        return id;
    }
    orchid::OrchidLocal server;
    int64_t me = 0, author = 0;
    std::string myToken, authorToken;
};

} // namespace

TEST_F(FeedServiceTest, FeedItemsCarryPicturesLikersNewestFirstAndTheLatestThreeComments)
{
    // The follow comes first, so that the author's works belong in this reader's feed.
    standin::call(server.port(), "POST", "/social/API/follow/add", myToken, { { "userid", author } });
    const int64_t plain = publish(Json::array());
    // Four pictures are one more than a feed item shows, which brings the limit of three into
    // play.
    const int64_t pictured = publish(Json::array({ "http://p/1.jpg", "http://p/2.jpg", "http://p/3.jpg", "http://p/4.jpg" }));
    std::vector<int64_t> likers;
    for (int i = 0; i < 3; ++i) {
        likers.push_back(server.addUser("l" + std::to_string(i), "pw123456", "赞" + std::to_string(i)));
        // Type 1 records a like and carries no content; the text comments further down use type 2.
        standin::call(server.port(), "POST", "/social/API/comment/add", server.issueToken(likers.back()), { { "relateId", pictured }, { "type", 1 } });
        // Read between likes, as the app does: the order is kept as they come.
        standin::call(server.port(), "GET", "/social/API/dynamic/latest", myToken);
    }
    // Comments 0 to 3 are added, so the latest three are 3, 2 and 1, and number 0 has to drop out.
    for (int i = 0; i < 4; ++i)
        standin::call(server.port(), "POST", "/social/API/comment/add", authorToken, { { "relateId", pictured }, { "type", 2 }, { "content", "评论" + std::to_string(i) } });

    const Json feed = data(standin::call(server.port(), "GET", "/social/API/dynamic/latest", myToken));
    ASSERT_EQ(feed.size(), 2u);
    // The pictured work was published second, so it stands ahead of the plain one.
    EXPECT_EQ(feed[0]["RelateId"], pictured);
    EXPECT_EQ(feed[0]["PreviewImgUrl"], "http://p/1.jpg,http://p/2.jpg,http://p/3.jpg") << "three at most";
    ASSERT_EQ(feed[0]["Likes"].size(), 3u);
    EXPECT_EQ(feed[0]["Likes"][0]["User"]["Id"], likers[2]) << "newest first";
    EXPECT_EQ(feed[0]["Likes"][2]["User"]["Id"], likers[0]);
    ASSERT_EQ(feed[0]["Comments"].size(), 3u);
    EXPECT_EQ(feed[0]["Comments"][0]["Content"], "评论3");
    EXPECT_EQ(feed[0]["Total"]["Like"], 3);
    EXPECT_EQ(feed[1]["RelateId"], plain);
    EXPECT_TRUE(feed[1]["PreviewImgUrl"].is_null()) << "no pictures: a Small row";
}

TEST_F(FeedServiceTest, LikersPageTenAfterTheCursor)
{
    const int64_t work = publish(Json::array({ "http://p/1.jpg" }));
    // Each like comes from a user of its own, which gives 13 separate likers: a page of ten and a
    // page of three.
    for (int i = 0; i < 13; ++i)
        standin::call(server.port(), "POST", "/social/API/comment/add", server.issueToken(server.addUser("l" + std::to_string(i), "pw123456")),
            { { "relateId", work }, { "type", 1 } });
    const std::string base = "/social/API/comment/like?relateId=" + std::to_string(work);
    const Json first = data(standin::call(server.port(), "GET", base, myToken));
    ASSERT_EQ(first.size(), 10u);
    // The cursor is the "Id" of the last row received, here a string, and that row is not repeated
    // on the next page.
    const Json next = data(standin::call(server.port(), "GET", base + "&lastid=" + first[9]["Id"].get<std::string>(), myToken));
    ASSERT_EQ(next.size(), 3u);
    EXPECT_NE(next[0]["Id"], first[9]["Id"]);
    EXPECT_TRUE(data(standin::call(server.port(), "GET", base + "&lastid=" + next[2]["Id"].get<std::string>(), myToken)).empty()) << "nothing after the last";
    // A cursor that matches no liker gives an empty page and does not start again from the top.
    EXPECT_TRUE(data(standin::call(server.port(), "GET", base + "&lastid=nobody", myToken)).empty());
}

TEST_F(FeedServiceTest, TheTemplateBannerCopiesTheWorkForTheSignedInCallerOnly)
{
    const int64_t templ = publish(Json::array({ "http://p/1.jpg", "http://p/2.jpg" }));
    auto anonymous = standin::call(server.port(), "POST", "/main/Banner/Work", "", { { "workid", templ } });
    EXPECT_EQ(standin::code(anonymous), 401);
    // Counted after the refused call, so the rise by one checked below belongs to the signed-in
    // copy alone.
    const size_t before = server.state()["works"].size();
    auto copied = standin::call(server.port(), "POST", "/main/Banner/Work", myToken, { { "workid", templ } });
    ASSERT_EQ(standin::code(copied), 200);
    const Json work = data(copied);
    EXPECT_NE(work["ID"], templ);
    EXPECT_EQ(work["Pages"].size(), 2u);
    // The copy's pages are compared with the template's stored ones; a shared page ID would mean
    // that the pages were not made anew.
    EXPECT_NE(work["Pages"][0]["ID"], server.state()["works"][std::to_string(templ)]["Pages"][0]["ID"]) << "new page IDs";
    EXPECT_FALSE(work.contains("UserId")) << "answered as the work data call answers";
    EXPECT_EQ(server.state()["works"].size(), before + 1);
    // The answer leaves out the owner, so owner and status are read from the server's state, where
    // works are keyed by their ID as text.
    EXPECT_EQ(server.state()["works"][std::to_string(work["ID"].get<int64_t>())]["UserId"], me);
    EXPECT_EQ(server.state()["works"][std::to_string(work["ID"].get<int64_t>())]["Status"], "Draft");
    // With a valid token, an unknown template is reported as 404, apart from the 401 for a missing
    // sign-in.
    EXPECT_EQ(standin::code(standin::call(server.port(), "POST", "/main/Banner/Work", myToken, { { "workid", 424242 } })), 404);
}
