// Arbitrary bytes as a web page: the first line is the page's address, the rest its HTML. The
// scriptable engine reads the title, the links and the load-time redirects of the page and answers
// the scripts evaluated on it. Nothing may crash; every navigation the page asks for is an address
// that parses, and a page only goes where the web view allowed.
#include "support/FuzzCheck.h"

#include <Foundation/NSURL.h>
#include <Foundation/RunLoop.h>
#include <UIKit/ScriptableWebEngine.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.find('\n');
    WebDocument document;
    document.URL = NSURL::URLWithString(input.substr(0, newline));
    document.html = newline == std::string::npos ? input : input.substr(newline + 1);

    auto engine = ScriptableWebEngine::create();
    size_t asked = 0;
    // The web view refuses every other navigation, so a redirect chain goes on to the next target.
    engine->onNavigate = [&asked](const std::shared_ptr<NSURL>& url, UIWebViewNavigationType) {
        FUZZ_CHECK(url != nullptr && NSURL::URLWithString(url->absoluteString()) != nullptr);
        return ++asked % 2 == 0;
    };
    engine->showDocument(document);
    RunLoop::main().drain(); // the load-time redirects
    for (const auto& n : engine->navigations)
        FUZZ_CHECK(n.type == UIWebViewNavigationTypeOther);

    (void)engine->documentTitle();
    FUZZ_CHECK(engine->evaluateScript("document.title") == engine->documentTitle());
    const std::string href = engine->evaluateScript("window.location.href");
    FUZZ_CHECK(href == (document.URL ? document.URL->absoluteString() : ""));
    (void)engine->evaluateScript(document.html);

    const auto links = engine->links();
    // A link of the page can be clicked (against a relative page address resolving again moves it,
    // but a fetched page always has an absolute one).
    const bool absolutePage = document.URL && !document.URL->scheme().empty();
    size_t clicked = 0;
    for (const auto& link : links) {
        FUZZ_CHECK(NSURL::URLWithString(link) != nullptr);
        if (absolutePage && clicked++ < 4) {
            const size_t before = engine->navigations.size();
            const bool went = engine->clickLink(link);
            FUZZ_CHECK(engine->navigations.size() == before + 1 && engine->navigations.back().allowed == went);
        }
    }
    FUZZ_CHECK(engine->evaluatedScripts.size() == 3);
    return 0;
}
