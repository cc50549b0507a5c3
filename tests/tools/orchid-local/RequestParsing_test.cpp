// The stand-in's request parsing on bytes: what it reads, and what it refuses rather than guesses.
#include "support/FolioTest.h"

#include <Foundation/Gzip.h>

#include <RequestParsing.h>

namespace {

using orchid::ParamList;

// Calls the request parsers directly on literal text, with no server running. Most of them answer
// an optional, so the tests keep apart three outcomes: a value, an empty value that is still
// valid, and nullopt for input that is refused. The cases sit close to the limits on both sides,
// which makes them the place to look before loosening or tightening a parser.
class RequestParsingTest : public FolioTest {};

TEST_F(RequestParsingTest, QueriesAndFormsKeepTheirOrderAndDecode)
{
    // Empty pieces between & are dropped, a name without = gets an empty value, and only the first
    // = splits, so "a=1=2" gives "1=2". Broken escapes such as %zz and %4 stay as written. %00
    // becomes a real zero byte, built by count because the literal "\0" would make an empty
    // string.
    struct Case {
        std::string text;
        // Compared as an ordered list, so "a=1&b=2" and "b=2&a=1" must give different results.
        ParamList expected;
    } cases[] = {
        { "", {} },
        { "a=1&b=2", { { "a", "1" }, { "b", "2" } } },
        { "b=2&a=1", { { "b", "2" }, { "a", "1" } } },
        { "k=c+d%20e", { { "k", "c d e" } } },
        { "name=%E4%BD%A0%E5%A5%BD", { { "name", "你好" } } },
        { "flag&x=", { { "flag", "" }, { "x", "" } } },
        { "&&a=1&&", { { "a", "1" } } },
        { "a=%zz&b=%4", { { "a", "%zz" }, { "b", "%4" } } },
        { "a=1=2", { { "a", "1=2" } } },
        { "%00=%00", { { std::string(1, '\0'), std::string(1, '\0') } } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(orchid::parseQuery(c.text), c.expected) << c.text;
    // The fragment is not part of the query: everything from # on is cut off.
    EXPECT_EQ(orchid::queryOfTarget("/p/q?x=1#frag"), "x=1");
    EXPECT_EQ(orchid::queryOfTarget("/p/q"), "");
    EXPECT_EQ(orchid::queryOfTarget("/p?"), "");
    // With false a plus stays a plus; in the query case above, "c+d%20e" turns both the plus and
    // the escape into spaces.
    EXPECT_EQ(orchid::decodeURLComponent("a+b", false), "a+b");
}

TEST_F(RequestParsingTest, MultipartBodiesSplitIntoTheirParts)
{
    EXPECT_EQ(orchid::multipartBoundary("multipart/form-data; boundary=xyz"), "xyz");
    // The type is matched without regard to case, and inside quotes a semicolon or a space belongs
    // to the boundary.
    EXPECT_EQ(orchid::multipartBoundary("Multipart/Form-Data;boundary=\"a;b c\""), "a;b c");
    EXPECT_EQ(orchid::multipartBoundary("application/json; boundary=xyz"), std::nullopt);
    EXPECT_EQ(orchid::multipartBoundary("multipart/form-data"), std::nullopt);
    EXPECT_EQ(orchid::multipartBoundary("multipart/form-data; boundary="), std::nullopt);
    // RFC 2046 allows a boundary of at most 70 characters, so 71 is the first length refused.
    EXPECT_EQ(orchid::multipartBoundary("multipart/form-data; boundary=" + std::string(71, 'b')), std::nullopt);

    // The content carries two near misses after a line break: "--xyQ" differs in its last letter,
    // and "-xyz" has one dash too few. Neither may end the part.
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "\r\n--xyQ\r\n-xyz";
    // Text before the first delimiter and after the closing one belongs to no part. One header
    // name is in lower case to show that case does not matter there.
    std::string body = "preamble\r\n--xyz\r\n"
                       "Content-Disposition: form-data; name=\"policy\"\r\n\r\n"
                       "p1\r\n--xyz\r\n"
                       "content-disposition: form-data; name=\"file\"; filename=\"my pic.png\"\r\n"
                       "Content-Type: image/png\r\n\r\n"
        + png + "\r\n--xyz\r\n"
                "Content-Disposition: form-data; name=\"empty\"\r\n\r\n"
                "\r\n--xyz--\r\nepilogue";
    auto parts = orchid::parseMultipart(body, "xyz");
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 3u);
    EXPECT_EQ((*parts)[0].name, "policy");
    EXPECT_EQ((*parts)[0].content, "p1");
    EXPECT_EQ((*parts)[1].name, "file");
    EXPECT_EQ((*parts)[1].fileName, "my pic.png");
    EXPECT_EQ((*parts)[1].contentType, "image/png");
    EXPECT_EQ((*parts)[1].content, png) << "a boundary-like text without its line break stays content";
    // A part without content is still a part, with an empty string, and counts among the three.
    EXPECT_EQ((*parts)[2].content, "");

    // What is not a whole multipart body is refused, never cut short into parts.
    const std::string refused[] = {
        "",
        "--xyz",
        "--xyz\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nno closing delimiter",
        "--xyz\r\nContent-Disposition: form-data; name=\"a\"\r\nno blank line\r\n--xyz--",
        "--xyz\r\nNo colon here\r\n\r\nx\r\n--xyz--",
        "--xyzjunk\r\n\r\nx\r\n--xyz--",
        "no delimiter at all",
    };
    for (const auto& text : refused)
        EXPECT_EQ(orchid::parseMultipart(text, "xyz"), std::nullopt) << text;
    // An empty boundary is refused even where the body would fit it, since any "--" at a line
    // start would then be a delimiter.
    EXPECT_EQ(orchid::parseMultipart("--\r\n\r\n\r\n----", ""), std::nullopt);
    // A closing delimiter on its own is a whole body with no parts: an empty list, not nullopt.
    auto none = orchid::parseMultipart("--xyz--\r\n", "xyz");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST_F(RequestParsingTest, GzipBodiesAreReadWithinTheirCap)
{
    std::string plain(5000, 'a');
    auto packed = Gzip::compress(plain);
    ASSERT_TRUE(packed);
    EXPECT_EQ(orchid::gunzipBody(*packed), plain);
    // The body unpacks to 5000 bytes, over the cap of 100. The answer is nullopt, not the first
    // 100 bytes.
    EXPECT_EQ(orchid::gunzipBody(*packed, 100), std::nullopt) << "more than the cap is refused";
    // Half a stream is refused as well, even if some of it could be unpacked.
    EXPECT_EQ(orchid::gunzipBody(packed->substr(0, packed->size() / 2)), std::nullopt);
    EXPECT_EQ(orchid::gunzipBody("not gzip"), std::nullopt);
}

TEST_F(RequestParsingTest, AuthorizationSplitsIntoTokenAndDigest)
{
    // Exactly 32 hex digits in mixed case; the split must answer them in lower case.
    const std::string digest = "0123456789ABCDEF0123456789abcdef";
    auto split = orchid::splitAuthorization("_token tok" + digest);
    ASSERT_TRUE(split);
    EXPECT_EQ(split->first, "tok");
    EXPECT_EQ(split->second, "0123456789abcdef0123456789abcdef");
    // With nothing before the 32 digits the token is empty and the split still succeeds, which is
    // how a signed-out call arrives.
    auto noToken = orchid::splitAuthorization("_token " + digest);
    ASSERT_TRUE(noToken);
    EXPECT_EQ(noToken->first, "");
    // Dropping the first digit and adding "g" keeps the length at 32, so that case fails only
    // because g is not a hex digit. The prefix is case-sensitive: "_Token" is refused.
    for (const std::string& bad : std::vector<std::string> { "", "_token ", "_token short", "Bearer tok" + digest, "_token tok" + digest.substr(1) + "g",
             "_Token tok" + digest })
        EXPECT_EQ(orchid::splitAuthorization(bad), std::nullopt) << bad;
}

TEST_F(RequestParsingTest, HTTPDatesInTheirOneFormOnly)
{
    // One instant in five spellings: the day may have one digit or two, and the zone may be GMT,
    // UTC, +0000 or GMT+00:00.
    EXPECT_EQ(orchid::parseHTTPDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
    EXPECT_EQ(orchid::parseHTTPDate("Sun, 6 Nov 1994 08:49:37 GMT"), 784111777);
    EXPECT_EQ(orchid::parseHTTPDate("Sun, 06 Nov 1994 08:49:37 UTC"), 784111777);
    EXPECT_EQ(orchid::parseHTTPDate("Sun, 06 Nov 1994 08:49:37 +0000"), 784111777);
    EXPECT_EQ(orchid::parseHTTPDate("Sun, 06 Nov 1994 08:49:37 GMT+00:00"), 784111777);
    // A leap day that exists: 19782 days after the epoch, times 86400, is 1709164800. The same day
    // in 2023 is refused below.
    EXPECT_EQ(orchid::parseHTTPDate("Thu, 29 Feb 2024 00:00:00 GMT"), 1709164800);
    // The epoch itself is 0, a valid answer that must stay distinct from nullopt.
    EXPECT_EQ(orchid::parseHTTPDate("Thu, 01 Jan 1970 00:00:00 GMT"), 0);
    // Fields are checked against the calendar and not rolled over: 31 April does not become 1 May,
    // and 24:00:00 does not become the next midnight.
    for (const char* bad : { "", "Sun, 06 Nov 1994 08:49:37", "Sun, 06 Nov 1994 08:49:37 PST", "Sunday, 06-Nov-94 08:49:37 GMT",
             "Sun Nov  6 08:49:37 1994", "Sun, 31 Apr 1994 08:49:37 GMT", "Sun, 29 Feb 2023 08:49:37 GMT", "Sun, 06 Nov 1994 24:00:00 GMT",
             "Sun, 06 Foo 1994 08:49:37 GMT", "Sun, 00 Nov 1994 08:49:37 GMT", "Sun, 06 Nov 94 08:49:37 GMT", "Xyz, 06 Nov 1994 08:49:37 GMT" })
        EXPECT_EQ(orchid::parseHTTPDate(bad), std::nullopt) << bad;
}

} // namespace
