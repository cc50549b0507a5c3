// How the scriptable web engine reads a page it shows: the title, the links and the load-time
// redirects of its scripts, on small pages and on pages of several hundred kilobytes.
#include "support/FolioTest.h"

#include <Foundation/NSURL.h>
#include <UIKit/ScriptableWebEngine.h>

#include <string>
#include <vector>

namespace {

// Each test hands show() a page and gets back an engine that has already read it. The onNavigate
// callback writes down every address the page asks for and refuses it, so the page stays loaded
// and documentTitle() and links() can still be read afterwards. GoogleTest builds a new fixture
// for each test, so `asked` starts empty.
class PageReadingTest : public FolioTest {
protected:
    // The address is the base for relative links: with the default, "page2.html" resolves to
    // /works/12/page2.html and "/profile/42" to the root of the host.
    std::shared_ptr<ScriptableWebEngine> show(const std::string& html, const std::string& url = "https://folio.orchid.example/works/12/index.html")
    {
        auto engine = ScriptableWebEngine::create();
        engine->onNavigate = [this](const std::shared_ptr<NSURL>& target, UIWebViewNavigationType) {
            asked.push_back(target->absoluteString());
            return false; // refused, so every target of the page is asked in turn
        };
        engine->showDocument(WebDocument { NSURL::URLWithString(url), html });
        // Drains the main run loop before returning, so what the engine has queued there has run
        // by the time a test looks at `asked`.
        RunLoop::main().drain();
        return engine;
    }
    std::vector<std::string> asked;
};

struct TitleCase {
    const char* html;
    const char* title;
};

TEST_F(PageReadingTest, TitleIsTheFirstTitleElementWithItsEntitiesRead)
{
    // Entities are decoded in one pass: "&amp;lt;" becomes "&lt;" and is not read again as "<". A
    // title without its closing tag gives an empty string, as does a page without one.
    const TitleCase cases[] = {
        { "<html><head><title>Start &amp; go</title></head></html>", "Start & go" },
        { "<TITLE lang=\"zh\">作品</Title><title>second</title>", "作品" },
        { "<title>&lt;b&gt; &quot;q&quot; &#39;s&#39;</title>", "<b> \"q\" 's'" },
        { "<title>&amp;lt; stays one entity</title>", "&lt; stays one entity" },
        { "<title>a\nb</title>", "a\nb" },
        { "<title>never closed", "" },
        { "<title", "" },
        { "no title at all", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(show(c.html)->documentTitle(), c.title) << c.html;
}

TEST_F(PageReadingTest, LinksAreTheAnchorsHrefsResolvedAgainstThePage)
{
    // Of eight elements four give a link. The anchor without an href, the abbr (whose name merely
    // starts with an a), the empty href and the one with a space are left out.
    auto engine = show("<a href=\"page2.html\">n</a> <A CLASS='x' HREF = '/profile/42'>me</A>"
                       "<a\nid=\"k\" href=\"https://other.example/x?a=1&amp;b=2\">out</a>"
                       "<a name=\"no-href\">x</a><abbr href=\"ignored\"></abbr><a href=\"\">no address</a>"
                       "<a href=\"bad link\">refused by the parser</a><a href=\"orchidfolio://profile/7\">app</a>");
    EXPECT_EQ(engine->links(), (std::vector<std::string> {
                                   "https://folio.orchid.example/works/12/page2.html",
                                   "https://folio.orchid.example/profile/42",
                                   "https://other.example/x?a=1&b=2",
                                   "orchidfolio://profile/7",
                               }));
}

TEST_F(PageReadingTest, ScriptRedirectsAreAskedInPageOrder)
{
    // Text outside a script, the comparison with ==, the empty address and the script that is
    // never closed must not ask for anything, which leaves five redirects.
    show("<script>window.location.href = \"/works/3/\";</script><p>location = 'not a script'</p>"
         "<SCRIPT type=\"text/javascript\">location.replace( 'https://folio.orchid.example/w/3' ) ; document.location='b.html';"
         "location.assign(\"c.html\"); location == 'no'; location = ''; location.href='e'</SCRIPT><script>location = 'unclosed'");
    EXPECT_EQ(asked, (std::vector<std::string> {
                         "https://folio.orchid.example/works/3/",
                         "https://folio.orchid.example/w/3",
                         "https://folio.orchid.example/works/12/b.html",
                         "https://folio.orchid.example/works/12/c.html",
                         "https://folio.orchid.example/works/12/e",
                     }));
}

TEST_F(PageReadingTest, ALargePageIsReadWhole)
{
    // Long runs of text inside the elements once overflowed the stack of the page reader.
    const std::string filler(400000, 'x');
    std::string html = "<html><title>" + filler + "</title><script>var s = '" + filler + "'; location.href = 'next.html';</script>";
    // Each round also leaves an "<a zzz" tag without its ">", directly before the next anchor. The
    // reader has to recover at every one of them to find all 2000 links and the last.
    for (int i = 0; i < 2000; ++i)
        html += "<a href=\"p" + std::to_string(i) + ".html\">" + std::string(100, 'y') + "</a><a " + std::string(50, 'z');
    html += "<a href=\"last.html\">last</a></html>";
    auto engine = show(html);
    EXPECT_EQ(engine->documentTitle(), filler);
    EXPECT_EQ(asked, std::vector<std::string> { "https://folio.orchid.example/works/12/next.html" });
    const auto links = engine->links();
    // Stops the test on a wrong count, since front() and back() are undefined on an empty vector.
    ASSERT_EQ(links.size(), 2001u);
    EXPECT_EQ(links.front(), "https://folio.orchid.example/works/12/p0.html");
    EXPECT_EQ(links.back(), "https://folio.orchid.example/works/12/last.html");
}

} // namespace
