/*
 * Checks how the signed-in user and the Weibo token are kept: an archive file on disk for each,
 * and for the user also one record shared by the whole process. Signing in or archiving a changed
 * copy writes the file and updates the shared record in place, which is what its observers follow.
 * Reading the file gives a separate copy, so an edit takes effect when that copy is archived.
 * Signing out removes both files and empties the shared record without replacing it.
 */
#include "AppShellFixture.h"

#include <Foundation/NSData.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/NSUserDefaults.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <Main/Tools/WBAccent.h>

namespace {

using UserRecordTest = AppShellFixture;

bool exists(const std::string& path) { return NSFileManager::defaultManager()->fileExistsAtPath(path); }

} // namespace

TEST_F(UserRecordTest, SignInArchivesAFreshRecord)
{
    EXPECT_EQ(RZUserInfoModel::takeUserToken(), nullptr);
    // The ID comes as text here and as a number in the cases below; both end up as an integer,
    // "1234" as 1234.
    RZUserInfoModel::archiveUserIfo("T1", { { "Id", "1234" }, { "nickname", "小明" }, { "headimgurl", "http://h/1.png" }, { "access_token", "wb" } }, "wb");
    auto copy = RZUserInfoModel::takeUserToken();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ID, 1234);
    EXPECT_EQ(copy->usr_token.value_or(""), "T1");
    EXPECT_EQ(copy->access_token.value_or(""), "wb");
    EXPECT_EQ(copy->nickname.value_or(""), "小明");
    EXPECT_EQ(copy->headimgurl.value_or(""), "http://h/1.png");
    EXPECT_TRUE(copy->isSignedIn());
    auto stamp = NSUserDefaults::standardUserDefaults()->dateForKey("oldLoginDate");
    ASSERT_TRUE(stamp);
    // The sign-in also stamps the current time, with one second allowed for the work between the
    // two clock readings.
    EXPECT_NEAR(stamp->timeIntervalSince1970, NSDate::date().timeIntervalSince1970, 1.0);

    copy->nickname = "changed";
    EXPECT_EQ(RZUserInfoModel::takeUserToken()->nickname.value_or(""), "小明") << "a copy is only a copy";
    // Compares the pointers of two reads, not their contents.
    EXPECT_NE(RZUserInfoModel::takeUserToken(), RZUserInfoModel::takeUserToken()) << "every call reads afresh";
}

TEST_F(UserRecordTest, NothingOfThePreviousUserSurvivesTheNextSignIn)
{
    RZUserInfoModel::archiveUserIfo("OLD", { { "Id", 1 }, { "nickname", "old" } }, std::nullopt);
    auto old = RZUserInfoModel::takeUserToken();
    // Fills fields that the next sign-in does not mention, so that a value left over from the old
    // user would show.
    old->AllWorks = 7;
    old->RecycleWorks = 3;
    old->Introduction = "hi";
    old->haveNewMessage = true;
    RZUserInfoModel::archiveUserModel(old);

    // Held across the second sign-in for the pointer comparison at the end: code that keeps this
    // pointer must see the new user, not a record left behind.
    auto shared = RZUserInfoModel::shareUserinfoModel();
    std::vector<bool> seen;
    auto watching = observeNewMessage(seen);

    // The new answer holds an ID and nothing else; each field it lacks has to be reset, not kept
    // from before.
    RZUserInfoModel::archiveUserIfo("NEW", { { "Id", 2 } }, std::nullopt);
    for (const auto& record : { RZUserInfoModel::takeUserToken(), RZUserInfoModel::shareUserinfoModel() }) {
        ASSERT_TRUE(record);
        EXPECT_EQ(record->ID, 2);
        EXPECT_EQ(record->usr_token.value_or(""), "NEW");
        EXPECT_EQ(record->AllWorks, 0);
        EXPECT_EQ(record->RecycleWorks, 0);
        EXPECT_FALSE(record->nickname);
        EXPECT_FALSE(record->Introduction);
        EXPECT_FALSE(record->haveNewMessage.get());
    }
    EXPECT_EQ(shared, RZUserInfoModel::shareUserinfoModel()) << "one record for the process";
    // The flag was true when the watching began, and the list holds just the change to false:
    // there is no report at the start and none for a passing value.
    EXPECT_EQ(seen, std::vector<bool> { false }) << "observers see the flag go";
}

TEST_F(UserRecordTest, ArchiveUserModelUpdatesTheSharedRecordAndTheFile)
{
    RZUserInfoModel::archiveUserIfo("T", { { "Id", 5 } }, std::nullopt);
    std::vector<bool> seen;
    auto watching = observeNewMessage(seen);
    auto copy = RZUserInfoModel::takeUserToken();
    copy->haveNewMessage = true;
    copy->AllWorks = 4;
    RZUserInfoModel::archiveUserModel(copy);
    // Archiving the copy is what reaches the observers; the flag goes from false to true and is
    // reported once.
    EXPECT_EQ(seen, std::vector<bool> { true });
    EXPECT_EQ(RZUserInfoModel::shareUserinfoModel()->AllWorks, 4);
    auto again = RZUserInfoModel::takeUserToken();
    EXPECT_TRUE(again->haveNewMessage.get());
    EXPECT_EQ(again->AllWorks, 4);
}

TEST_F(UserRecordTest, SignOutClearsFilesAndMemory)
{
    RZUserInfoModel::archiveUserIfo("T", { { "Id", 5 } }, std::nullopt);
    WBAccent::accentWithDictionary({ { "access_token", "wbtoken" }, { "uid", "9" } });
    // Taken before the sign-out, to show that holders of the shared record see it emptied.
    auto shared = RZUserInfoModel::shareUserinfoModel();
    auto copy = RZUserInfoModel::takeUserToken();
    copy->haveNewMessage = true;
    copy->AllWorks = 9;
    RZUserInfoModel::archiveUserModel(copy);
    std::vector<bool> seen;
    auto watching = observeNewMessage(seen);

    RZUserInfoModel::removeSignIn();
    EXPECT_FALSE(exists(RZUserInfoModel::archivePath()));
    EXPECT_FALSE(exists(WBAccent::archivePath()));
    EXPECT_EQ(RZUserInfoModel::takeUserToken(), nullptr);
    EXPECT_EQ(WBAccent::accent(), nullptr);
    EXPECT_FALSE(shared->usr_token);
    EXPECT_EQ(shared->ID, 0);
    EXPECT_EQ(shared->AllWorks, 0);
    EXPECT_FALSE(shared->haveNewMessage.get());
    EXPECT_EQ(seen, std::vector<bool> { false });
    RZUserInfoModel::removeSignIn(); // nothing left to remove: no harm
}

TEST_F(UserRecordTest, UnreadableArchiveReadsAsSignedOutAndIsKept)
{
    const std::string path = RZUserInfoModel::archivePath();
    // JSON cut off in the middle of a key, as a write broken off half-way would leave it.
    const std::string broken = "{\"$archiver\":\"FolioKeyedArchive\",\"$version\":1,\"$root\":{\"$cla";
    ASSERT_TRUE(NSData::writeToFile(broken, path));
    EXPECT_EQ(RZUserInfoModel::takeUserToken(), nullptr);
    EXPECT_FALSE(RZUserInfoModel::shareUserinfoModel()->isSignedIn());
    // Reading must not delete or rewrite a file it cannot understand, so the bytes have to match
    // exactly.
    EXPECT_EQ(NSData::dataWithContentsOfFile(path).value_or(""), broken);
}

TEST_F(UserRecordTest, WeiboTokenRecord)
{
    EXPECT_EQ(WBAccent::accent(), nullptr);
    // An answer that is a list and not an object gives null and writes no file.
    EXPECT_EQ(WBAccent::accentWithDictionary(Json::array()), nullptr);
    EXPECT_FALSE(exists(WBAccent::archivePath()));
    const double now = NSDate::date().timeIntervalSince1970;
    // Numbers and text are mixed on purpose: uid and expires_in go in as numbers and are read back
    // as strings.
    auto made = WBAccent::accentWithDictionary({ { "access_token", "2.00abc" }, { "uid", 12345 }, { "expires_in", 157679999 }, { "remind_in", "157679999" } });
    ASSERT_TRUE(made);
    auto read = WBAccent::accent();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->access_token.value_or(""), "2.00abc");
    EXPECT_EQ(read->uid.value_or(""), "12345");
    EXPECT_EQ(read->expires_in.value_or(""), "157679999");
    ASSERT_TRUE(read->expires_time);
    // The expiry is worked out when the record is made, as the present time plus expires_in
    // seconds, and survives the trip through the file.
    EXPECT_NEAR(read->expires_time->timeIntervalSince1970, now + 157679999, 1.0);
    WBAccent::accentWithDictionary({ { "access_token", "second" } });
    EXPECT_EQ(WBAccent::accent()->access_token.value_or(""), "second");
    // The second answer has no uid, and the old "12345" must not be merged into the new record.
    EXPECT_FALSE(WBAccent::accent()->uid) << "a new answer replaces the whole record";
}
