// Secrets in every form they reach the logger and the client log in: each case is written as a
// log line and stored as a client log record (URL, answer text, headers), and neither may hold it.
#include "support/FolioTest.h"

#include <Foundation/Log.h>
#include <Foundation/Sandbox.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZSqliteTool.h>

#include <vector>

namespace {

struct MaskCase {
    const char* name;
    std::string text;        // a text as it reaches the logger or the record (empty: headers only)
    Json headers;            // request headers holding the secret (null: none)
    std::string secret;      // must appear nowhere
    std::vector<std::string> kept; // the parts around it that must stay readable
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

std::vector<MaskCase> cases()
{
    return {
        { "PlainJSON", R"({"code":500,"token":"S3cretPlain","Id":7})", nullptr, "S3cretPlain", { "Id" } },
        { "EscapedJSONInAText", R"({"message":"{\"token\":\"S3cretEscaped\",\"Id\":8}"})", nullptr, "S3cretEscaped", { "Id" } },
        { "JSONEscapedTwice", R"({"message":"{\"inner\":\"{\\\"token\\\":\\\"S3cretTwice\\\"}\"}"})", nullptr, "S3cretTwice", { "inner" } },
        { "PercentEncodedJSON", "http://h/p?data=%7B%22token%22%3A%22S3cretPercent%22%2C%22Id%22%3A9%7D", nullptr, "S3cretPercent", { "%22Id%22%3A9" } },
        { "PercentEncodedForm", "http://h/p?next=a%3Fpassword%3DS3cretForm%26x%3D1", nullptr, "S3cretForm", { "x%3D1" } },
        { "BareSchemeToken", "sent _token S3cretBare0123456789abcdef0123456789abcdef then", nullptr, "S3cretBare", { "then" } },
        { "BlobGrantSig", "https://blob.example/c/o.jpg?sv=2019-02-02&sig=S3cretSig%2Bx%3D&se=2030", nullptr, "S3cretSig", { "sv=2019-02-02", "se=2030" } },
        { "Bearer", "upload refused for Bearer S3cretBearer.x-y, retry", nullptr, "S3cretBearer", { "retry" } },
        { "UnlistedAuthHeader", "", Json { { "X-Auth", "S3cretXAuth" }, { "Date", "Sun" } }, "S3cretXAuth", { "Sun" } },
        { "ApiKeyHeader", "", Json { { "X-Api-Key", "S3cretKey" } }, "S3cretKey", {} },
        { "SessionHeader", "", Json { { "X-Session-Id", "S3cretSession" } }, "S3cretSession", {} },
        { "SignatureHeader", "", Json { { "X-Upload-Signature", "S3cretSignature" } }, "S3cretSignature", {} },
        { "TokenHeader", "", Json { { "x-token", "S3cretToken" } }, "S3cretToken", {} },
        { "CookieHeader", "", Json { { "Cookie2", "a=S3cretCookie" } }, "S3cretCookie", {} },
    };
}

class LogMasking : public FolioTest, public ::testing::WithParamInterface<MaskCase> {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        Sandbox::setHomeDirectory(homeDir.string());
        RZSqliteTool::setDatabaseDirectory((tempDir / "db").string());
        Log::setSink([this](LogLevel, const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override
    {
        Log::setSink(nullptr);
        RZSqliteTool::closeDatabases();
        FolioTest::TearDown();
    }
    std::string allLines() const
    {
        std::string all;
        for (const auto& l : lines)
            all += l + "\n";
        return all;
    }
    std::vector<std::string> lines;
};

TEST_P(LogMasking, NeitherTheLogLineNorTheStoredRecordHoldsTheSecret)
{
    const MaskCase& c = GetParam();
    // The log line: as a message, and the headers as details.
    if (!c.text.empty())
        Log::error("call failed: " + c.text);
    if (!c.headers.is_null())
        Log::error("request headers", c.headers);
    ASSERT_FALSE(lines.empty());
    const std::string written = allLines();
    EXPECT_EQ(written.find(c.secret), std::string::npos) << written;
    EXPECT_NE(written.find("***"), std::string::npos) << written;
    for (const auto& k : c.kept)
        EXPECT_NE(written.find(k), std::string::npos) << k << " in " << written;

    // The record, from a caller that masked nothing itself: the text as the URL and as the answer.
    lines.clear();
    const std::string url = c.text.empty() ? std::string("http://h/p") : c.text;
    RZNetWorkTool::logFailure("POST", url, "Info", "500", c.text.empty() ? std::nullopt : std::optional<std::string>(c.text), std::nullopt,
        c.headers.is_null() ? Json::object() : c.headers,
        NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorBadServerResponse, c.text.empty() ? "bad" : c.text));
    auto records = RZSqliteTool::cacheLogRecords();
    ASSERT_EQ(records.size(), 1u);
    const std::string stored = JSON::write(records[0].toJson());
    EXPECT_EQ(stored.find(c.secret), std::string::npos) << stored;
    for (const auto& k : c.kept)
        EXPECT_NE(stored.find(k), std::string::npos) << k << " in " << stored;
    EXPECT_EQ(allLines().find(c.secret), std::string::npos) << allLines();
}

INSTANTIATE_TEST_SUITE_P(Forms, LogMasking, ::testing::ValuesIn(cases()), [](const auto& info) { return std::string(info.param.name); });

// Texts that only look like the forms keep their words.
TEST(LogMaskingText, HarmlessTextsAreKept)
{
    for (const char* text : { "the token expired", "signin at 10:00", "design=blue", "Bearer", "_token", "%22Id%22%3A5", "a=b&c=d" })
        EXPECT_EQ(Log::redactedText(text), text);
    EXPECT_EQ(Log::redactedText(R"({"url":"http://x?token=abc","Id":1})"), R"({"url":"http://x?token=***","Id":1})") << "the JSON around stays whole";
    EXPECT_EQ(Log::redactedText("Authorization: _token abc123\nDate: Sun"), "Authorization: ***\nDate: Sun");
}

} // namespace
