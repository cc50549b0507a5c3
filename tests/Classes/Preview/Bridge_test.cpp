// The preview bridge's reading of addresses, one table of cases each: the link table (prefixes in
// order, exact command words), the page index of a return link, the effect link's two numbers and
// the viewer's share data links (short links read nothing).
#include "support/FolioTest.h"

#include <Main/Tools/RZServiceConfig.h>
#include <Preview/RZPreviewBridge.h>

using namespace RZPreviewBridge;

TEST(PreviewBridge, TheLinkTable)
{
    struct Case {
        const char* address;
        LinkKind kind;
        int64_t a = 0, b = 0; // page index, or page id and effect id
    };
    // A prefix counts only at the very start, and a command word must match up to its colon or the
    // end, so startAnimationEditor is another link. Page numbers are cut towards zero (2.9 gives
    // 2, -1.5 gives -1) and unreadable ones give 0. An effect link takes its first and last "$"
    // parts: 12$x$7 gives 12 and 7, while a lone 12 serves as both.
    const Case cases[] = {
        { "http://127.0.0.1/main/5", LinkKind::Web },
        { "about:blank", LinkKind::Web },
        { "xfolioapp://page/3", LinkKind::Web },
        { "https://example.com/?u=folioapp://page/3", LinkKind::Web },
        { "folioapp://page/3", LinkKind::PageReturn, 3 },
        { "folioapp://page/2.9", LinkKind::PageReturn, 2 },
        { "folioapp://page/-1.5", LinkKind::PageReturn, -1 },
        { "folioapp://page/abc", LinkKind::PageReturn, 0 },
        { "folioapp://page/", LinkKind::PageReturn, 0 },
        { "folioapp://page/undefined", LinkKind::PageReturn, 0 },
        { "folioapp:startAnimationEdit", LinkKind::StartAnimation },
        { "folioapp:startAnimationEdit:now", LinkKind::StartAnimation },
        { "folioapp:startAnimationEditor", LinkKind::OtherApp },
        { "folioapp:selectAnimation:12$5", LinkKind::SelectAnimation, 12, 5 },
        { "folioapp:selectAnimation:12", LinkKind::SelectAnimation, 12, 12 },
        { "folioapp:selectAnimation:12$x$7", LinkKind::SelectAnimation, 12, 7 },
        { "folioapp:selectAnimation:$5", LinkKind::SelectAnimation, 0, 5 },
        { "folioapp:selectAnimation:a$b", LinkKind::SelectAnimation, 0, 0 },
        { "folioapp:selectAnimation", LinkKind::SelectAnimation, 0, 0 },
        { "folioapp:selectAnimationX:1$2", LinkKind::OtherApp },
        { "folioapp:share", LinkKind::OtherApp },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const Link link = readLink(c.address);
        // The kinds are compared as integers so that a mismatch prints readable numbers.
        EXPECT_EQ(int(link.kind), int(c.kind));
        // The numbers are compared only for the kinds that carry them; for other links the table's
        // zeros are mere defaults and say nothing about the result.
        if (c.kind == LinkKind::PageReturn) {
            EXPECT_EQ(link.pageIndex, c.a);
        }
        if (c.kind == LinkKind::SelectAnimation) {
            EXPECT_EQ(link.pageID, c.a);
            EXPECT_EQ(link.effectID, c.b);
        }
    }
}

TEST(PreviewBridge, ShareDataLinks)
{
    struct Case {
        const char* address;
        bool read;
        const char* title = "";
        const char* description = "";
        const char* thumbnail = "";
    };
    const Case cases[] = {
        { "folioiosapp:comeback:$%E6%88%91%E7%9A%84%E4%BD%9C%E5%93%81$%E6%8F%8F%E8%BF%B0$http://img/c.png", true, "我的作品", "描述", "http://img/c.png" },
        { "folioiosapp:comeback:$a$b$undefined", true, "a", "b", "undefined" },
        { "folioiosapp:x:$a$b$c$http://img/last.png", true, "a", "b", "http://img/last.png" },
        { "folioiosapp:x:$$$", true, "", "", "" },
        { "folioiosapp:comeback:$only$two", false },
        { "folioiosapp:comeback:", false },
        { "folioiosapp:", false },
        { "http://x/?folioiosapp:comeback:$a$b$c", false },
        { "myfolioiosapp:comeback:$a$b$c", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        auto data = readShareData(c.address);
        // Stops before the optional is used if the outcome is wrong. Rows that should read nothing
        // end at the continue below.
        ASSERT_EQ(data.has_value(), c.read);
        if (!data)
            continue;
        EXPECT_EQ(data->title, c.title);
        EXPECT_EQ(data->description, c.description);
        EXPECT_EQ(data->thumbnail, c.thumbnail);
    }
}

class PreviewBridgeHosts : public FolioTest {
};

TEST_F(PreviewBridgeHosts, OnlyTheServicesHostsCount)
{
    // Only the host of the configured address matters: https without the port still counts. It
    // must match as a whole, so a longer name that begins with it is refused, as is the same name
    // in a path. A file address and a null one are refused too.
    RZServiceConfig::overrideConfiguration(Json { { "main", "http://main.example:8080/main" } });
    EXPECT_TRUE(isServiceHost(NSURL::URLWithString("http://main.example:8080/main/5")));
    EXPECT_TRUE(isServiceHost(NSURL::URLWithString("https://main.example/other")));
    EXPECT_FALSE(isServiceHost(NSURL::URLWithString("http://main.example.evil.com/main/5")));
    EXPECT_FALSE(isServiceHost(NSURL::URLWithString("http://evil.com/main.example")));
    EXPECT_FALSE(isServiceHost(NSURL::URLWithString("file:///tmp/page.html")));
    EXPECT_FALSE(isServiceHost(nullptr));
    // The override is static and would outlast this test, so it is undone for those that follow.
    RZServiceConfig::reset();
}
