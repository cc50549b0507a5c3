/*
 * Acts as a web view's engine without interpreting scripts itself: it loads documents, finds
 * titles, links and redirects by scanning the text, and answers scripts from a handler and tables.
 * A fetch reports through its callback, showing a document stores it and queues its redirects, and
 * navigate asks onNavigate and logs the outcome. Work that finishes in a later turn is tied to
 * m_generation, which fetching and cancelling raise; a callback holding an older number does
 * nothing. Such callbacks hold the engine weakly, so it may be destroyed while they wait.
 */
#include <UIKit/ScriptableWebEngine.h>

#include <Foundation/Json.h>
#include <Foundation/RunLoop.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

namespace {

// The page is read with plain scans rather than std::regex: the library's matcher recurses once per
// character it repeats over, so a page of a few hundred kilobytes overflowed the stack.

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isQuote(char c) { return c == '\'' || c == '"'; }
// Changes ASCII letters alone, so the bytes of UTF-8 characters stay as they are and the result
// does not depend on the locale.
char lowerASCII(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `text` holds `word` (lower case) at `pos`, letters compared without case.
bool startsWithNoCase(std::string_view text, size_t pos, std::string_view word)
{
    // The first test keeps the unsigned subtraction in the second from wrapping round.
    if (pos > text.size() || text.size() - pos < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (lowerASCII(text[pos + i]) != word[i])
            return false;
    return true;
}

size_t findNoCase(std::string_view text, std::string_view word, size_t from)
{
    for (size_t pos = from; pos + word.size() <= text.size(); ++pos)
        if (startsWithNoCase(text, pos, word))
            return pos;
    return std::string_view::npos;
}

size_t skipSpaces(std::string_view text, size_t pos)
{
    while (pos < text.size() && isSpace(text[pos]))
        ++pos;
    return pos;
}

// The bodies of every <tag ...>...</tag> element in order ("<tag" then anything up to '>', the body
// up to the first closing tag), letters compared without case.
std::vector<std::string_view> elementBodies(std::string_view html, std::string_view tag, bool firstOnly)
{
    const std::string open = "<" + std::string(tag);
    const std::string close = "</" + std::string(tag) + ">";
    std::vector<std::string_view> bodies;
    size_t pos = 0;
    while ((pos = findNoCase(html, open, pos)) != std::string_view::npos) {
        size_t gt = html.find('>', pos + open.size());
        if (gt == std::string_view::npos)
            break;
        size_t end = findNoCase(html, close, gt + 1);
        if (end == std::string_view::npos)
            break; // no later element can close either
        // The bodies are views into html, so they hold just as long as that text does.
        // pageScriptAnswer also uses their address to find its way back to the opening tag.
        bodies.push_back(html.substr(gt + 1, end - gt - 1));
        if (firstOnly)
            break;
        // Goes on behind the closing tag, so an opening tag written inside a body is not taken as
        // an element of its own.
        pos = end + close.size();
    }
    return bodies;
}

// A quoted text at `pos` (either quote opens and either closes it); `allowEmpty` says whether ""
// counts. Returns the position after the closing quote.
std::optional<size_t> quoted(std::string_view text, size_t pos, bool allowEmpty, std::string_view& value)
{
    // On failure value is left untouched. For 'ab' at position 0 the closing quote is at 3, value
    // is ab and the result is 4.
    if (pos >= text.size() || !isQuote(text[pos]))
        return std::nullopt;
    size_t end = pos + 1;
    while (end < text.size() && !isQuote(text[end]))
        ++end;
    if (end >= text.size() || (!allowEmpty && end == pos + 1))
        return std::nullopt;
    value = text.substr(pos + 1, end - pos - 1);
    return end + 1;
}

// The addresses a script moves the page to: `location = '...'` (also `location.href`, with or
// without `window.` or `document.`) and `location.replace('...')` / `location.assign('...')`.
void redirectTargets(std::string_view script, std::vector<std::string>& out)
{
    size_t pos = 0;
    while ((pos = script.find("location", pos)) != std::string_view::npos) {
        const size_t after = pos + 8;
        std::string_view value;
        std::optional<size_t> end;
        // Tries behind ".href" if it is there, then directly behind "location"; without ".href"
        // both tries are the same.
        for (size_t p : { after + (script.substr(after, 5) == ".href" ? 5 : 0), after }) {
            size_t q = skipSpaces(script, p);
            // A quote has to follow the one "=", so the comparison location == '/a' is not taken
            // for a move: its second "=" stands where the quote should be.
            if (q < script.size() && script[q] == '=')
                end = quoted(script, skipSpaces(script, q + 1), false, value);
            if (end)
                break;
        }
        if (!end) {
            for (std::string_view call : { std::string_view(".replace("), std::string_view(".assign(") }) {
                if (script.substr(after, call.size()) != call)
                    continue;
                if (auto q = quoted(script, skipSpaces(script, after + call.size()), false, value)) {
                    size_t r = skipSpaces(script, *q);
                    // The call counts only when ")" follows the text, so replace('/a' + id) yields
                    // no target.
                    if (r < script.size() && script[r] == ')')
                        end = r + 1;
                }
            }
        }
        if (end) {
            out.emplace_back(value);
            // Goes on behind the address, so the word "location" inside it is not read as another
            // move.
            pos = *end;
        } else {
            pos = after;
        }
    }
}

// The href values of the page's <a ...> tags in page order: the last "href = '...'" that starts
// before the tag's '>' (the value itself may hold one).
std::vector<std::string_view> anchorHrefs(std::string_view html)
{
    std::vector<std::string_view> out;
    size_t pos = 0;
    // A tag that found no href leaves none for a later tag ending at the same '>'; remembering it
    // keeps a page of unclosed tags linear.
    std::optional<size_t> failedLimit;
    while ((pos = findNoCase(html, "<a", pos)) != std::string_view::npos) {
        const size_t first = pos + 3;
        // The order of the tests matters: the length is checked before the character after "<a" is
        // read. Requiring a space there leaves out tags such as <abbr>.
        if (first > html.size() || !isSpace(html[pos + 2]) || (failedLimit && first <= *failedLimit)) {
            ++pos;
            continue;
        }
        // Without a '>' find gives npos, and min turns that into the end of the page.
        const size_t limit = std::min(html.find('>', first), html.size());
        std::optional<size_t> end;
        std::string_view value;
        // Runs backwards from limit - 1 down to first, so the last usable href wins: <a href='/x'
        // href='/y'> gives /y. The comparison comes before the decrement, which ends the loop
        // without wrapping.
        for (size_t p = limit; p-- > first && !end;) {
            if (!startsWithNoCase(html, p, "href"))
                continue;
            size_t q = skipSpaces(html, p + 4);
            if (q < html.size() && html[q] == '=')
                end = quoted(html, skipSpaces(html, q + 1), true, value);
        }
        if (end) {
            out.push_back(value);
            // The value may reach past limit: in <a href='/a>b'> the limit is the '>' inside the
            // quotes, yet the value is /a>b. The search therefore goes on from the closing quote.
            pos = *end;
        } else {
            failedLimit = limit;
            ++pos;
        }
    }
    return out;
}

// The five entities pages use, read in one pass ("&amp;lt;" is the text "&lt;").
std::string decodeEntities(std::string_view s)
{
    static const std::pair<std::string_view, char> table[] = { { "&amp;", '&' }, { "&lt;", '<' }, { "&gt;", '>' }, { "&quot;", '"' }, { "&#39;", '\'' } };
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        bool replaced = false;
        if (s[i] == '&')
            for (const auto& [from, to] : table)
                if (s.substr(i, from.size()) == from) {
                    // i moves past the whole entity and the character written is not read again,
                    // which is what keeps this to one pass.
                    out.push_back(to);
                    i += from.size();
                    replaced = true;
                    break;
                }
        // Other entities, such as "&nbsp;", are copied through character by character.
        if (!replaced)
            out.push_back(s[i++]);
    }
    return out;
}

} // namespace

void ScriptableWebEngine::fetch(const HTTPRequest& request, FetchDone done)
{
    // Drops the load before this one first, so that at most one load can still answer. The new
    // generation number is taken afterwards, because cancelling raises it too.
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
            // An empty file inserts nothing, which sets the stream's fail bit but still leaves an
            // empty body, so it counts as a successful load.
            body << in.rdbuf();
            HTTPResponse response;
            // A file has no HTTP status; 200 lets the receiver treat it like a successful web
            // response.
            response.statusCode = 200;
            response.body = body.str();
            response.URL = request.url;
            result.response = std::move(response);
        }
        // Answer in a later turn, as a real load does.
        RunLoop::main().post([weak, generation, result, done] {
            auto strong = weak.lock();
            // A later fetch or cancel has raised the number by then, and the file's answer is
            // dropped.
            if (strong && strong->m_generation == generation)
                done(result);
        });
        return;
    }
    m_task = HTTPClient::send(request, [weak, generation, done](const HTTPResult& r) {
        auto strong = weak.lock();
        if (!strong || strong->m_generation != generation)
            return;
        // Cleared before done is called, because done may start another fetch; clearing afterwards
        // would throw away the new task.
        strong->m_task.reset();
        // A cancelled load ends silently: done is called neither with a response nor with an
        // error.
        if (r.error && r.error->code == NSURLErrorCancelled)
            return;
        done(WebFetchResult { r.response, r.error });
    });
}

void ScriptableWebEngine::cancelFetch()
{
    // Raised even when there is no task: file answers and queued page moves have none to cancel
    // and are stopped by the number alone.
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
    std::vector<std::string> targets;
    // The bodies point into m_document, but the targets are copied out as strings, so the posted
    // work does not depend on the document staying the same.
    for (std::string_view body : elementBodies(m_document.html, "script", false))
        redirectTargets(body, targets);
    if (targets.empty())
        return;
    // The number is read, not raised, so these moves belong to the current load. A fetch started
    // before their turn comes makes them stale.
    uint64_t generation = m_generation;
    std::weak_ptr<ScriptableWebEngine> weak = self<ScriptableWebEngine>();
    RunLoop::main().post([weak, generation, targets] {
        auto strong = weak.lock();
        if (!strong || strong->m_generation != generation)
            return;
        // Tried in page order until one is allowed. A refused target lets the next one have its
        // turn, and navigate logs refused ones as well.
        for (const auto& t : targets)
            if (strong->navigate(t))
                break;
    });
}

std::string ScriptableWebEngine::evaluateScript(const std::string& script)
{
    evaluatedScripts.push_back(script);
    // The sources are asked in a fixed order: the handler, the prepared results, the page's own
    // table, then the built-in answers. A handler that returns nothing passes the script on, so it
    // can answer some scripts and leave the rest.
    if (scriptHandler)
        if (auto answer = scriptHandler(script))
            return *answer;
    if (auto it = scriptResults.find(script); it != scriptResults.end())
        return it->second;
    if (auto declared = pageScriptAnswer(script))
        return *declared;
    // The text has to match exactly: "document.title;" with a semicolon is not recognised here and
    // ends up with the empty answer.
    if (script == "document.title")
        return documentTitle();
    if (script == "window.location.href" || script == "location.href" || script == "document.URL")
        return m_document.URL ? m_document.URL->absoluteString() : "";
    return "";
}

std::string ScriptableWebEngine::documentTitle() const
{
    // The first title element counts. Its entities are decoded, but spaces and line breaks around
    // the text are kept.
    auto title = elementBodies(m_document.html, "title", true);
    return title.empty() ? std::string() : decodeEntities(title.front());
}

std::vector<std::string> ScriptableWebEngine::links() const
{
    std::vector<std::string> out;
    for (std::string_view raw : anchorHrefs(m_document.html)) {
        // Decoded before resolving, since a page writes "?a=1&amp;b=2" for the address "?a=1&b=2".
        std::string href = decodeEntities(raw);
        auto resolved = m_document.URL ? NSURL::URLWithStringRelativeToURL(href, m_document.URL) : NSURL::URLWithString(href);
        // An href that gives no URL is left out; repeated links stay in the list.
        if (resolved)
            out.push_back(resolved->absoluteString());
    }
    return out;
}

bool ScriptableWebEngine::clickLink(const std::string& href)
{
    // Resolved against the page just as links() does, so a relative href and its absolute form
    // find the same link.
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
    // Without a handler, or with an address that gives no URL, the move counts as refused.
    if (resolved && onNavigate)
        allowed = onNavigate(resolved, type);
    // Logged after the handler returns, so a move made inside the handler comes earlier in the
    // log. An address that did not resolve is logged as it was given.
    navigations.push_back({ resolved ? resolved->absoluteString() : URL, type, allowed });
    return allowed;
}

std::optional<std::string> ScriptableWebEngine::pageScriptAnswer(const std::string& script)
{
    // <script type="application/x-script-answers">{"exact script": {"result": "…", "navigate": "…"}}</script>
    const std::string_view html(m_document.html);
    for (std::string_view body : elementBodies(html, "script", false)) {
        // The body is a view into the same text, so the difference of the two addresses is its
        // offset in the page.
        const size_t open = size_t(body.data() - html.data());
        // open - 1 is the '>' of the opening tag; searching back from it finds the tag's '<', and
        // the text between holds the attributes to check.
        const size_t tagStart = open > 0 ? html.rfind('<', open - 1) : std::string_view::npos;
        if (tagStart == std::string_view::npos || findNoCase(html.substr(tagStart, open - tagStart), "application/x-script-answers", 0) == std::string_view::npos)
            continue;
        auto parsed = JSON::parse(body);
        // Text that is not valid JSON, or a table without this script, just leads on to the next
        // element. The first table that has the script answers.
        if (!parsed || !parsed->is_object() || !parsed->contains(script) || !(*parsed)[script].is_object())
            continue;
        // entry refers into table, so table has to live until the result is copied out; parsed is
        // not used after the move.
        const Json table = std::move(*parsed);
        const Json& entry = table[script];
        if (entry.contains("navigate") && entry["navigate"].is_string()) {
            // The page moves in a later turn, as a script's location change does.
            const std::string target = entry["navigate"].get<std::string>();
            uint64_t generation = m_generation;
            std::weak_ptr<ScriptableWebEngine> weak = self<ScriptableWebEngine>();
            // The result below is returned before this runs, so the caller has its answer before
            // the page moves.
            RunLoop::main().post([weak, generation, target] {
                auto strong = weak.lock();
                if (strong && strong->m_generation == generation)
                    strong->navigate(target);
            });
        }
        // An entry without a text result answers "" rather than nullopt, so evaluateScript stops
        // here instead of trying its built-in answers.
        return entry.contains("result") && entry["result"].is_string() ? entry["result"].get<std::string>() : std::string();
    }
    return std::nullopt;
}
