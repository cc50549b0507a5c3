/*
 * Checks URL parsing and resolving, query building, and request headers. Text goes through a
 * factory that gives a null pointer when it isn't a valid URL, and the accessors then return
 * parts, some decoded and some as written. The later tests build new URLs from old ones and
 * compare the full text, which shows where escaping happens and which parts stay untouched. The
 * last test needs nothing from the fixture and is a plain TEST.
 */
#include "support/FolioTest.h"

#include <Foundation/NSURL.h>
#include <Foundation/NSURLRequest.h>

namespace {

using URLTest = FolioTest;

TEST_F(URLTest, ParsesEveryPart)
{
    auto url = NSURL::URLWithString("HTTPS://user@api.example.com:8443/a/b%20c.png?x=1&y=%E4%B8%AD#frag");
    ASSERT_TRUE(url);
    // The scheme is lowercased on access, while absoluteString() below keeps the capitals of the
    // input.
    EXPECT_EQ(url->scheme(), "https");
    EXPECT_EQ(url->user(), "user");
    EXPECT_EQ(url->host(), "api.example.com");
    EXPECT_EQ(url->port(), 8443);
    // path() decodes its escapes and percentEncodedPath() doesn't. query() stays encoded, because
    // decoding it first could create new "&" and "=" signs; queryItems() splits and then decodes.
    EXPECT_EQ(url->path(), "/a/b c.png");
    EXPECT_EQ(url->percentEncodedPath(), "/a/b%20c.png");
    EXPECT_EQ(url->query(), "x=1&y=%E4%B8%AD");
    EXPECT_EQ(url->fragment(), "frag");
    EXPECT_EQ(url->lastPathComponent(), "b c.png");
    EXPECT_EQ(url->pathExtension(), "png");
    EXPECT_EQ(url->absoluteString(), "HTTPS://user@api.example.com:8443/a/b%20c.png?x=1&y=%E4%B8%AD#frag");
    auto items = url->queryItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1], (std::pair<std::string, std::string> { "y", "中" }));
}

TEST_F(URLTest, AppSchemesAndBridgeLinks)
{
    auto profile = NSURL::URLWithString("orchidfolio://profile/12345");
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->scheme(), "orchidfolio");
    // After "//" the first part is the host even for an app's own scheme, so "profile" is not in
    // the path.
    EXPECT_EQ(profile->host(), "profile");
    EXPECT_EQ(profile->lastPathComponent(), "12345");
    // Without "//" there is no host, and everything between the colon and "?" is the path.
    auto bridge = NSURL::URLWithString("folioapp:return?page=2");
    ASSERT_TRUE(bridge);
    EXPECT_EQ(bridge->scheme(), "folioapp");
    EXPECT_EQ(bridge->host(), "");
    EXPECT_EQ(bridge->path(), "return");
    EXPECT_EQ(bridge->query(), "page=2");
    auto root = NSURL::URLWithString("http://a.com");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->path(), "");
    // A port that isn't written is absent, not 80, and a missing query is told apart from an empty
    // one.
    EXPECT_FALSE(root->port().has_value());
    EXPECT_FALSE(root->query().has_value());
    // The brackets keep the address's colons apart from the port's and are not part of host().
    auto v6 = NSURL::URLWithString("http://[::1]:8080/x");
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->host(), "::1");
    EXPECT_EQ(v6->port(), 8080);
}

TEST_F(URLTest, BadTextGivesNil)
{
    // Parsing rejects text and doesn't repair it: spaces and other characters that need escaping,
    // broken escapes, a port above 65535 or with letters, a second "#" and an unclosed bracket all
    // give null.
    for (const char* bad : { "", "http://a b.com", "http://例子.com/", "http://a.com/%zz", "http://a.com/%4", "http://a.com:99999/",
             "http://a.com:8x/", "http://a.com/#a#b", "ht tp://x", "http://a.com/{x}", "http://a.com/\"q\"", "http://[::1/x", "1http:x|" })
        EXPECT_EQ(NSURL::URLWithString(bad), nullptr) << bad;
}

TEST_F(URLTest, FileUrlsAndRelativeResolution)
{
    auto file = NSURL::fileURLWithPath("/tmp/a b/中.txt");
    ASSERT_TRUE(file);
    // The third slash starts the path; the host between the second and third is empty.
    EXPECT_EQ(file->absoluteString(), "file:///tmp/a%20b/%E4%B8%AD.txt");
    EXPECT_TRUE(file->isFileURL());
    EXPECT_EQ(file->path(), "/tmp/a b/中.txt");
    EXPECT_EQ(file->lastPathComponent(), "中.txt");
    auto dir = NSURL::fileURLWithPath(tempDir.string());
    ASSERT_TRUE(dir);
    EXPECT_EQ(dir->absoluteString().back(), '/'); // a folder's file URL ends in a slash

    // The base's folder is /b/c/, since the last segment "d" is replaced: "e" gives /b/c/e and
    // "../e" gives /b/e. A reference with only a query keeps the path, "d" included, and replaces
    // "q=1".
    auto base = NSURL::URLWithString("http://a.com/b/c/d?q=1");
    const std::pair<const char*, const char*> cases[] = {
        { "../e", "http://a.com/b/e" },
        { "e", "http://a.com/b/c/e" },
        { "/x/./y", "http://a.com/x/y" },
        { "?z=2", "http://a.com/b/c/d?z=2" },
        { "//other.com/p", "http://other.com/p" },
        { "https://x.com/", "https://x.com/" },
    };
    for (const auto& [ref, expected] : cases) {
        auto u = NSURL::URLWithStringRelativeToURL(ref, base);
        ASSERT_TRUE(u) << ref;
        EXPECT_EQ(u->absoluteString(), expected) << ref;
    }
    // The component goes at the end of the path, ahead of any query or fragment, with a slash
    // added where one is needed. The path's end is the first "?" or "#".
    const std::pair<const char*, const char*> appends[] = {
        { "http://a.com/api?x=1", "http://a.com/api/a%20b?x=1" },
        { "http://a.com/api/", "http://a.com/api/a%20b" },
        { "http://a.com", "http://a.com/a%20b" },
        { "http://a.com/x#f", "http://a.com/x/a%20b#f" },
        { "http://a.com?q=1#f", "http://a.com/a%20b?q=1#f" },
        // A "//" or a second '?' inside the query is part of the query.
        { "works?next=http://a.com/x?y=1", "works/a%20b?next=http://a.com/x?y=1" },
        { "http://a.com/p?u=//b.com/c?d#f?g", "http://a.com/p/a%20b?u=//b.com/c?d#f?g" },
        { "mailto:x?to=//y?z", "mailto:x/a%20b?to=//y?z" },
    };
    for (const auto& [from, expected] : appends) {
        // The component is passed unescaped and comes out as a%20b. The parsed URL is used without
        // a null check, so each text in the table must be valid.
        auto appended = NSURL::URLWithString(from)->URLByAppendingPathComponent("a b");
        ASSERT_TRUE(appended) << from;
        EXPECT_EQ(appended->absoluteString(), expected) << from;
    }
}

TEST_F(URLTest, QueryBuildingEscapesEveryKeyAndValue)
{
    // The expected text lists the keys in the order they are set here, and the index checks
    // further down rely on the same order.
    Json params = Json::object();
    params["name"] = "a b+c";
    params["tag"] = "#话题#";
    params["n"] = 5;
    params["ratio"] = 0.5;
    // A boolean is written as 1, and null below as a key with an empty value, so the key isn't
    // dropped.
    params["f"] = true;
    params["u"] = "http://x.com/?a=1&b=2";
    params["empty"] = nullptr;
    params["k&=y"] = "~-._";
    EXPECT_EQ(NSURLQuery::build(params),
              "name=a%20b%2Bc&tag=%23%E8%AF%9D%E9%A2%98%23&n=5&ratio=0.5&f=1&u=http%3A%2F%2Fx.com%2F%3Fa%3D1%26b%3D2&empty=&k%26%3Dy=~-._");
    // The first parameter follows "?", or "&" if the URL already has a query. Empty parameters add
    // nothing, not even "?".
    EXPECT_EQ(NSURLQuery::appendToURL("http://a.com/p", Json { { "a", "1" } }), "http://a.com/p?a=1");
    EXPECT_EQ(NSURLQuery::appendToURL("http://a.com/p?v=2", Json { { "a", "/" } }), "http://a.com/p?v=2&a=%2F");
    EXPECT_EQ(NSURLQuery::appendToURL("http://a.com/p", Json::object()), "http://a.com/p");
    EXPECT_EQ(NSURLQuery::build(std::vector<std::pair<std::string, std::string>> { { "x", "1 2" }, { "y", "中" } }), "x=1%202&y=%E4%B8%AD");
    // Parsing reads back what building wrote.
    auto items = NSURLQuery::parse(NSURLQuery::build(params));
    // One item for each key, including the one with the empty value.
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[0].second, "a b+c");
    EXPECT_EQ(items[5].second, "http://x.com/?a=1&b=2");
    EXPECT_EQ(items[7].first, "k&=y");
    // Parsing is lenient: a broken escape stays as written, the empty piece between the two "&" is
    // skipped, and a key without "=" gets an empty value.
    EXPECT_EQ(NSURLQuery::parse("a=%zz&&b"), (std::vector<std::pair<std::string, std::string>> { { "a", "%zz" }, { "b", "" } }));
}

} // namespace

TEST(URLRequestTest, HeaderFieldsReplaceByNameWhateverTheCase)
{
    auto request = NSURLRequest::requestWithURL(NSURL::URLWithString("http://127.0.0.1/a"), 15);
    EXPECT_EQ(request.HTTPMethod, "GET");
    EXPECT_EQ(request.timeoutInterval, 15);
    request.setValue("text/html", "Accept");
    // The same name in another case replaces the value and doesn't add a second entry, so the map
    // keeps one field.
    request.setValue("application/json", "accept");
    ASSERT_EQ(request.allHTTPHeaderFields.size(), 1u);
    EXPECT_EQ(request.valueForHTTPHeaderField("ACCEPT"), "application/json");
    EXPECT_FALSE(request.valueForHTTPHeaderField("Cookie"));
}
