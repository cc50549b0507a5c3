#include <UIKit/ScriptableWebEngine.h>

#include <Foundation/RunLoop.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

std::string decodeEntities(std::string s)
{
    static const std::pair<const char*, const char*> table[] = { { "&amp;", "&" }, { "&lt;", "<" }, { "&gt;", ">" }, { "&quot;", "\"" }, { "&#39;", "'" } };
    for (const auto& [from, to] : table) {
        size_t pos = 0;
        while ((pos = s.find(from, pos)) != std::string::npos) {
            s.replace(pos, std::strlen(from), to);
            pos += std::strlen(to);
        }
    }
    return s;
}

} // namespace

void ScriptableWebEngine::fetch(const HTTPRequest& request, FetchDone done)
{
    cancelFetch();
    requests.push_back(request);
    uint64_t generation = ++m_generation;
    std::weak_ptr<ScriptableWebEngine> weak = self<ScriptableWebEngine>();
    auto url = NSURL::URLWithString(request.url);
    if (url && url->isFileURL()) {
        WebFetchResult result;
        std::ifstream in(url->path(), std::ios::binary);
        if (!in) {
            result.error = NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorFileDoesNotExist, "The requested file does not exist.", { { "NSErrorFailingURLStringKey", request.url } });
        } else {
            std::ostringstream body;
            body << in.rdbuf();
            HTTPResponse response;
            response.statusCode = 200;
            response.body = body.str();
            response.URL = request.url;
            result.response = std::move(response);
        }
        // Answer in a later turn, as a real load does.
        RunLoop::main().post([weak, generation, result, done] {
            auto strong = weak.lock();
            if (strong && strong->m_generation == generation)
                done(result);
        });
        return;
    }
    m_task = HTTPClient::send(request, [weak, generation, done](const HTTPResult& r) {
        auto strong = weak.lock();
        if (!strong || strong->m_generation != generation)
            return;
        strong->m_task.reset();
        if (r.error && r.error->code == NSURLErrorCancelled)
            return;
        done(WebFetchResult { r.response, r.error });
    });
}

void ScriptableWebEngine::cancelFetch()
{
    ++m_generation;
    if (m_task) {
        m_task->cancel();
        m_task.reset();
    }
}

void ScriptableWebEngine::showDocument(const WebDocument& document)
{
    m_document = document;
    // The page's load-time scripts that move the page elsewhere run after it has loaded.
    static const std::regex redirect(R"((?:window\.|document\.)?location(?:\.href)?\s*=\s*['"]([^'"]+)['"]|location\.(?:replace|assign)\(\s*['"]([^'"]+)['"]\s*\))");
    static const std::regex scriptBlock(R"(<script[^>]*>([\s\S]*?)</script>)", std::regex::icase);
    std::vector<std::string> targets;
    for (auto it = std::sregex_iterator(m_document.html.begin(), m_document.html.end(), scriptBlock); it != std::sregex_iterator(); ++it) {
        std::string body = (*it)[1];
        for (auto m = std::sregex_iterator(body.begin(), body.end(), redirect); m != std::sregex_iterator(); ++m)
            targets.push_back((*m)[1].matched ? (*m)[1].str() : (*m)[2].str());
    }
    if (targets.empty())
        return;
    uint64_t generation = m_generation;
    std::weak_ptr<ScriptableWebEngine> weak = self<ScriptableWebEngine>();
    RunLoop::main().post([weak, generation, targets] {
        auto strong = weak.lock();
        if (!strong || strong->m_generation != generation)
            return;
        for (const auto& t : targets)
            if (strong->navigate(t))
                break;
    });
}

std::string ScriptableWebEngine::evaluateScript(const std::string& script)
{
    evaluatedScripts.push_back(script);
    if (scriptHandler)
        if (auto answer = scriptHandler(script))
            return *answer;
    if (auto it = scriptResults.find(script); it != scriptResults.end())
        return it->second;
    if (script == "document.title")
        return documentTitle();
    if (script == "window.location.href" || script == "location.href" || script == "document.URL")
        return m_document.URL ? m_document.URL->absoluteString() : "";
    return "";
}

std::string ScriptableWebEngine::documentTitle() const
{
    static const std::regex title(R"(<title[^>]*>([\s\S]*?)</title>)", std::regex::icase);
    std::smatch m;
    if (std::regex_search(m_document.html, m, title))
        return decodeEntities(m[1].str());
    return "";
}

std::vector<std::string> ScriptableWebEngine::links() const
{
    static const std::regex anchor(R"(<a\s[^>]*href\s*=\s*['"]([^'"]*)['"])", std::regex::icase);
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(m_document.html.begin(), m_document.html.end(), anchor); it != std::sregex_iterator(); ++it) {
        std::string href = decodeEntities((*it)[1]);
        auto resolved = m_document.URL ? NSURL::URLWithStringRelativeToURL(href, m_document.URL) : NSURL::URLWithString(href);
        if (resolved)
            out.push_back(resolved->absoluteString());
    }
    return out;
}

bool ScriptableWebEngine::clickLink(const std::string& href)
{
    auto resolved = m_document.URL ? NSURL::URLWithStringRelativeToURL(href, m_document.URL) : NSURL::URLWithString(href);
    if (!resolved)
        return false;
    for (const auto& link : links())
        if (link == resolved->absoluteString())
            return navigate(link, UIWebViewNavigationTypeLinkClicked);
    return false;
}

bool ScriptableWebEngine::navigate(const std::string& URL, UIWebViewNavigationType type)
{
    auto resolved = m_document.URL ? NSURL::URLWithStringRelativeToURL(URL, m_document.URL) : NSURL::URLWithString(URL);
    bool allowed = false;
    if (resolved && onNavigate)
        allowed = onNavigate(resolved, type);
    navigations.push_back({ resolved ? resolved->absoluteString() : URL, type, allowed });
    return allowed;
}
