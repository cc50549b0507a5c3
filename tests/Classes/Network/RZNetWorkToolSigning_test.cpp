// The pieces every signed call is made of: the signature over the lower-cased parts, the Date text
// and the token of the sign-in file, each kept or shortened for speed without changing what it gives.
#include "ServiceTest.h"

#include <Foundation/Digest.h>
#include <Foundation/NSData.h>
#include <Foundation/NSString.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

namespace {

class RZNetWorkToolSigningTest : public ServiceTest {
protected:
    // Backdates the sign-in file's modification time, as if it had been written long ago.
    static void backdate(const std::string& path, std::time_t modified)
    {
        timespec times[2] = { { modified, 0 }, { modified, 0 } };
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    static void archiveToken(const std::string& token)
    {
        RZUserInfoModel::archiveUserIfo(token, Json { { "Id", 7 }, { "nickname", "Tester" } }, std::nullopt);
    }
};

struct SignatureCase {
    const char* name;
    std::string method, url, date, token, body;
};

TEST_F(RZNetWorkToolSigningTest, SignatureLowerCasesEachPartAsTheUnicodeRulesDo)
{
    const SignatureCase cases[] = {
        { "ascii", "POST", "HTTP://127.0.0.1:80/Main/Feedback/Feedback?device=iOS&Version=2.1&nettp=WIFI&Q=%E4%B8%AD",
            "Wed, 01 Jul 2015 12:00:00 GMT", "AbC123XyZ", R"({"WorkID":1})" },
        { "non-ascii token and url", "GET", "http://h/Ärger/Straße?x=ÉÀ", "Wed, 01 Jul 2015 12:00:00 GMT", "TÖKEN-Σ", "" },
        { "empty", "", "", "", "", "" },
    };
    for (const auto& c : cases) {
        std::string text = NSString::lowercaseString(c.method) + "&" + NSString::lowercaseString(c.url) + "&" + NSString::lowercaseString(c.date)
            + "&" + NSString::lowercaseString(c.token) + "&" + Digest::md5Hex(c.body);
        EXPECT_EQ(RZNetWorkTool::authorization(c.method, c.url, c.date, c.token, c.body), "_token " + c.token + Digest::md5Hex(text)) << c.name;
    }
}

TEST_F(RZNetWorkToolSigningTest, DateTextFollowsTheClockToTheSecondEitherWay)
{
    const struct {
        double now;
        const char* text;
    } steps[] = {
        { 1435752000.0, "Wed, 01 Jul 2015 12:00:00 GMT" },
        { 1435752000.999, "Wed, 01 Jul 2015 12:00:00 GMT" },
        { 1435752001.0, "Wed, 01 Jul 2015 12:00:01 GMT" },
        { 1435751999.5, "Wed, 01 Jul 2015 11:59:59 GMT" }, // a clock set back
        { 1435838400.25, "Thu, 02 Jul 2015 12:00:00 GMT" },
    };
    for (const auto& step : steps) {
        NSDate::setNowSource([t = step.now] { return t; });
        EXPECT_EQ(RZNetWorkTool::httpDate(), step.text) << step.now;
    }
}

TEST_F(RZNetWorkToolSigningTest, TokenFollowsEveryChangeOfTheSignInFile)
{
    const std::string path = RZUserInfoModel::archivePath();
    const std::time_t longAgo = std::time(nullptr) - 3600;
    EXPECT_EQ(RZNetWorkTool::currentToken(), "") << "nobody signed in";

    archiveToken("token-AAAA");
    EXPECT_EQ(RZNetWorkTool::currentToken(), "token-AAAA") << "a file just written";
    backdate(path, longAgo);
    EXPECT_EQ(RZNetWorkTool::currentToken(), "token-AAAA") << "a file long unchanged";

    archiveToken("token-BBBB");
    EXPECT_EQ(RZNetWorkTool::currentToken(), "token-BBBB") << "the file replaced";

    // Rewritten in place to the same size with the old modification time put back, as a coarse file
    // clock would leave it: only the change time tells.
    backdate(path, longAgo);
    EXPECT_EQ(RZNetWorkTool::currentToken(), "token-BBBB");
    auto record = RZUserInfoModel::takeUserToken();
    ASSERT_TRUE(record);
    record->usr_token = "token-CCCC";
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ASSERT_TRUE(NSData::writeToFile(NSKeyedArchiver::archivedDataWithRootObject(*record), path, false));
    backdate(path, longAgo);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(RZNetWorkTool::currentToken(), "token-CCCC");

    RZUserInfoModel::removeSignIn();
    EXPECT_EQ(RZNetWorkTool::currentToken(), "") << "signed out";

    // Another sandbox (another user of the device, another test) has a file of its own.
    archiveToken("token-DDDD");
    backdate(path, longAgo);
    EXPECT_EQ(RZNetWorkTool::currentToken(), "token-DDDD");
    Sandbox::setHomeDirectory((tempDir / "other-home").string());
    EXPECT_EQ(RZNetWorkTool::currentToken(), "");
}

} // namespace
