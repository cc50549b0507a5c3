// Reading one HTTP result into what a call's callbacks get, on bytes alone: the plain reading (any
// JSON value of a 2xx answer) and the signed one (a dictionary sorted by its envelope code).
#include "support/FolioTest.h"

#include <Main/Tools/RZNetWorkTool.h>
#include <Network/HTTPClient.h>

#include <string>

namespace {

using Kind = RZNetWorkTool::Reading::Kind;

// One result and what each of the two readings should make of it; the name is printed when a row
// fails.
struct ReadingCase {
    const char* name;
    long status;       // 0: no answer (a transport error)
    std::string body;
    Kind plain;
    Kind signedKind;
};

// Fills in an error or a response, not both, as the status decides. The two Kind fields are not
// read here, so a caller that needs the bytes alone can put anything in them.
HTTPResult resultOf(const ReadingCase& c)
{
    HTTPResult r;
    if (c.status == 0) {
        r.error = NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorTimedOut, "The request timed out.");
        return r;
    }
    HTTPResponse response;
    response.statusCode = c.status;
    response.body = c.body;
    r.response = response;
    return r;
}

class RZNetWorkToolReadingTest : public FolioTest {};

TEST_F(RZNetWorkToolReadingTest, EachAnswerReadsAsItsCallbacksExpect)
{
    using namespace std::string_literals;
    // The HTTP status outweighs the body: a 500 fails although its body says code 200. The text
    // "200" counts like the number, 302 and 401 end the sign-in, and a missing code is a refusal.
    // In the row with the NUL the s suffix keeps the full length; without it the string would stop
    // at the NUL and leave a valid answer.
    const ReadingCase cases[] = {
        { "success", 200, R"({"code":200,"data":[1]})", Kind::Answered, Kind::Success },
        { "code as text", 200, R"({"code":"200"})", Kind::Answered, Kind::Success },
        { "sign-in ended", 200, R"({"code":302,"message":"login"})", Kind::Answered, Kind::SignInEnded },
        { "unauthorized", 201, R"({"code":401})", Kind::Answered, Kind::SignInEnded },
        { "refused", 200, R"({"code":500,"message":"出错"})", Kind::Answered, Kind::Refused },
        { "no code", 204, R"({"data":null})", Kind::Answered, Kind::Refused },
        { "a list", 200, "[1,2]", Kind::Answered, Kind::Failed },
        { "a number", 200, "7", Kind::Answered, Kind::Failed },
        { "not JSON", 200, "<html>502</html>", Kind::Failed, Kind::Failed },
        { "NUL and more", 200, "{\"code\":200}\0{"s, Kind::Failed, Kind::Failed },
        { "empty", 200, "", Kind::Failed, Kind::Failed },
        { "HTTP 500", 500, R"({"code":200})", Kind::Failed, Kind::Failed },
        { "HTTP 302", 302, "", Kind::Failed, Kind::Failed },
        { "no answer", 0, "", Kind::Failed, Kind::Failed },
    };
    const std::string url = "http://127.0.0.1:1/main/WorkV2/List";
    for (const auto& c : cases) {
        const HTTPResult result = resultOf(c);
        const auto plain = RZNetWorkTool::readPlainAnswer(result, url);
        const auto signedReading = RZNetWorkTool::readSignedAnswer(result, url);
        EXPECT_EQ(plain.kind, c.plain) << c.name;
        EXPECT_EQ(signedReading.kind, c.signedKind) << c.name;
        // Error and answer exclude each other: a failed reading has an error and a null answer,
        // and the other kinds have an answer and no error.
        for (const auto* reading : { &plain, &signedReading }) {
            EXPECT_EQ(reading->error.has_value(), reading->kind == Kind::Failed) << c.name;
            EXPECT_EQ(reading->answer.is_null(), reading->kind == Kind::Failed) << c.name;
        }
    }
}

TEST_F(RZNetWorkToolReadingTest, FailuresNameTheirCause)
{
    const std::string url = "http://127.0.0.1:1/main/WorkV2/List";
    const auto status = RZNetWorkTool::readSignedAnswer(resultOf({ "", 404, "{}", Kind::Failed, Kind::Failed }), url);
    ASSERT_TRUE(status.error);
    EXPECT_EQ(status.error->code, NSURLErrorBadServerResponse);
    // Valid JSON, but a list, so the signed reading reports it as unreadable and puts the address
    // into the error.
    const auto notJSON = RZNetWorkTool::readSignedAnswer(resultOf({ "", 200, "[]", Kind::Failed, Kind::Failed }), url);
    ASSERT_TRUE(notJSON.error);
    EXPECT_EQ(notJSON.error->code, NSPropertyListReadCorruptError);
    EXPECT_EQ(JSON::stringOr(notJSON.error->userInfo, "NSErrorFailingURLStringKey"), url);
    // The transport's own error is passed on with its code.
    const auto transport = RZNetWorkTool::readPlainAnswer(resultOf({ "", 0, "", Kind::Failed, Kind::Failed }), url);
    ASSERT_TRUE(transport.error);
    EXPECT_EQ(transport.error->code, NSURLErrorTimedOut);
}

} // namespace
