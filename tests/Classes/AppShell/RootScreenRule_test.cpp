/*
 * Checks the rules applied before the first screen is chosen: when a sign-in has run out, and
 * whether one version is older than another. The expiry step compares the stored oldLoginDate with
 * the current date; on expiry it removes the sign-in, the Weibo account and the user's cached
 * lists, and otherwise keeps them. The dates follow the pinned manual clock, so the limit can be
 * tested to the second.
 */
#include "AppShellFixture.h"

#include <Foundation/NSFileManager.h>
#include <Main/Tools/RZChangeVCsTool.h>
#include <Main/Tools/WBAccent.h>

namespace {

class ExpiryTest : public AppShellFixture {
protected:
    void SetUp() override
    {
        AppShellFixture::SetUp();
        pinNow(kTestEpoch); // wall-clock dates move with the manual clock
    }
    // Builds everything an expiry should clear: the record, the Weibo account, one draft and one
    // published work. The stamp is written last, so the earlier steps cannot replace the chosen
    // age.
    void signInAgo(double seconds)
    {
        RZSqliteTool::setSignedInUserID(0);
        RZUserInfoModel::archiveUserIfo("T", { { "Id", 42 } }, std::nullopt);
        WBAccent::accentWithDictionary({ { "access_token", "wb" } });
        ASSERT_TRUE(RZSqliteTool::saveTrashList({ { "ID", 7 }, { "Title", "draft" } }));
        ASSERT_TRUE(RZSqliteTool::saveWorkList({ { "ID", 8 }, { "Title", "published" } }));
        NSUserDefaults::standardUserDefaults()->setDate(NSDate::date().dateByAddingTimeInterval(-seconds), "oldLoginDate");
    }
    bool signedIn() { return RZUserInfoModel::takeUserToken() != nullptr; }
};

} // namespace

TEST_F(ExpiryTest, SignInLastsSevenDaysLessOneHundredSeconds)
{
    struct Case {
        // Seven days are 604800 s, less 100 s makes 604700: that age has expired, while 604699 has
        // not.
        double age;
        bool expired;
    } cases[] = { { 0, false }, { 604699, false }, { 604700, true }, { 604800, true }, { 30 * 86400, true } };
    for (const auto& c : cases) {
        signInAgo(c.age);
        EXPECT_EQ(RZChangeVCsTool::signInExpiryStep(), c.expired) << c.age;
        EXPECT_EQ(signedIn(), !c.expired) << c.age;
        EXPECT_EQ(NSFileManager::defaultManager()->fileExistsAtPath(WBAccent::archivePath()), !c.expired) << c.age;
        // Expiry may have changed the store's user, so user 42 is selected again to look into the
        // right lists.
        RZSqliteTool::setSignedInUserID(42);
        EXPECT_EQ(RZSqliteTool::cacheTrashLists().empty(), c.expired) << c.age;
        EXPECT_EQ(RZSqliteTool::cacheWorkLists().empty(), c.expired) << c.age;
        EXPECT_EQ(RZUserInfoModel::shareUserinfoModel()->isSignedIn(), !c.expired) << c.age;
        RZUserInfoModel::removeSignIn();
    }
}

TEST_F(ExpiryTest, MissingStampIsSetToNow)
{
    auto defaults = NSUserDefaults::standardUserDefaults();
    RZUserInfoModel::archiveUserIfo("T", { { "Id", 42 } }, std::nullopt);
    defaults->removeObjectForKey("oldLoginDate");
    EXPECT_FALSE(RZChangeVCsTool::signInExpiryStep());
    EXPECT_TRUE(signedIn());
    auto stamp = defaults->dateForKey("oldLoginDate");
    ASSERT_TRUE(stamp);
    EXPECT_NEAR(stamp->timeIntervalSince1970, NSDate::date().timeIntervalSince1970, 1e-3);

    // A week of the clock later the same sign-in has run out.
    advance(604700);
    EXPECT_TRUE(RZChangeVCsTool::signInExpiryStep());
    EXPECT_FALSE(signedIn());
}

TEST_F(ExpiryTest, AStampThatIsNoDateCountsAsMissing)
{
    auto defaults = NSUserDefaults::standardUserDefaults();
    RZUserInfoModel::archiveUserIfo("T", { { "Id", 42 } }, std::nullopt);
    defaults->setString("yesterday", "oldLoginDate");
    EXPECT_FALSE(RZChangeVCsTool::signInExpiryStep());
    EXPECT_TRUE(signedIn());
    EXPECT_TRUE(defaults->dateForKey("oldLoginDate"));
}

TEST(VersionOrder, ComparesNumbersNotTexts)
{
    // Versions are compared number by number: "2.9" is older than "2.10" since 9 < 10, though as
    // text it would sort later. Absent numbers count as 0, so "2.3" equals "2.3.0", and an empty
    // second version makes nothing older. The "-beta" ending does not make a version older.
    struct Case {
        const char* a;
        const char* b;
        bool older;
    } cases[] = {
        { "2.3.0", "2.3.1", true }, { "2.3.0", "2.3.0", false }, { "2.3", "2.3.0", false }, { "2.9", "2.10", true },
        { "2.10", "2.9", false }, { "2.3.0", "", false }, { "2.3.0", "3", true }, { "2.3.0-beta", "2.3.0", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(RZChangeVCsTool::isVersionOlder(c.a, c.b), c.older) << c.a << " vs " << c.b;
}
