// The demo data goes into an empty store only: a second start on a kept store adds nothing and
// keeps what was made there.
#include "support/FolioTest.h"

#include <DemoService.h>

#include <httplib.h>

namespace {

// Runs the demo seed twice on one data folder and compares the two states. A user added between
// the runs shows that the second start neither seeds again nor drops what came later. The login at
// the end goes over HTTP, so it also covers the kept password.
class DemoServiceTest : public FolioTest {};

TEST_F(DemoServiceTest, SeedsAnEmptyStoreOnlyAndAKeptOneSurvivesTheNextStart)
{
    const std::string data = (tempDir / "orchid-local").string();
    Json first;
    {
        // The block ends this server's life before the second one opens the same folder.
        orchid::OrchidLocal server(data);
        ASSERT_TRUE(DemoService::start(server));
        first = server.state();
        EXPECT_EQ(first["users"].size(), 17u) << "the demo account, its two friends, six recommended people and the feed's eight";
        EXPECT_EQ(first["works"].size(), 40u)
            << "five of the demo account and its friends, five more of its profile, fifteen on the discover page, thirteen of the recommended people, two of the feed's";
        EXPECT_EQ(first["follows"].size(), 8u) << "the demo account's two and the feed's";
        EXPECT_GT(server.addUser("later", "later123"), 0) << "something made after the seed";
    }
    orchid::OrchidLocal server(data);
    EXPECT_FALSE(server.storeWasEmpty());
    ASSERT_TRUE(DemoService::start(server));
    Json again = server.state();
    // Seventeen seeded users plus "later" make 18; a repeated seed would change the count or the
    // works compared below.
    EXPECT_EQ(again["users"].size(), 18u);
    EXPECT_EQ(again["works"], first["works"]);
    EXPECT_EQ(again["follows"], first["follows"]);

    // The demo account still signs in.
    httplib::Client client("127.0.0.1", server.port());
    auto login = client.Post("/signin/api/User/Login?v=2",
        JSON::write(Json { { "Folio", { { "Username", DemoService::demoAccount().username }, { "Password", DemoService::demoAccount().password } } } }),
        "application/json");
    ASSERT_TRUE(login);
    // The result is the "code" inside the JSON body, which is separate from the HTTP status.
    EXPECT_EQ(JSON::parse(login->body).value_or(Json()).value("code", 0), 200);
}

} // namespace
