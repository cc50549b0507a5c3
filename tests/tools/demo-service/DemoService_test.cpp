// The demo data goes into an empty store only: a second start on a kept store adds nothing and
// keeps what was made there.
#include "support/FolioTest.h"

#include <DemoService.h>

#include <httplib.h>

namespace {

class DemoServiceTest : public FolioTest {};

TEST_F(DemoServiceTest, SeedsAnEmptyStoreOnlyAndAKeptOneSurvivesTheNextStart)
{
    const std::string data = (tempDir / "orchid-local").string();
    Json first;
    {
        orchid::OrchidLocal server(data);
        ASSERT_TRUE(DemoService::start(server));
        first = server.state();
        // Three users with their works, fifteen works on the discover page, and the feed's eight
        // more users with two works of their own.
        EXPECT_EQ(first["users"].size(), 11u);
        EXPECT_EQ(first["works"].size(), 22u);
        EXPECT_EQ(first["follows"].size(), 8u);
        EXPECT_GT(server.addUser("later", "later123"), 0) << "something made after the seed";
    }
    orchid::OrchidLocal server(data);
    EXPECT_FALSE(server.storeWasEmpty());
    ASSERT_TRUE(DemoService::start(server));
    Json again = server.state();
    EXPECT_EQ(again["users"].size(), 12u);
    EXPECT_EQ(again["works"], first["works"]);
    EXPECT_EQ(again["follows"], first["follows"]);

    // The demo account still signs in.
    httplib::Client client("127.0.0.1", server.port());
    auto login = client.Post("/signin/api/User/Login?v=2",
        JSON::write(Json { { "Folio", { { "Username", DemoService::demoAccount().username }, { "Password", DemoService::demoAccount().password } } } }),
        "application/json");
    ASSERT_TRUE(login);
    EXPECT_EQ(JSON::parse(login->body).value_or(Json()).value("code", 0), 200);
}

} // namespace
