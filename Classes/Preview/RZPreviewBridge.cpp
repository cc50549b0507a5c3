/*
 * Turns navigation addresses into data the preview can act on, and gives service pages their
 * sign-in cookie. readLink sorts an address by its scheme text and command word and fills in the
 * ids, leaving the number of a page-return link to pageIndexOf; readShareData does the like for
 * share links. Text that does not read as a number becomes 0 instead of an error. No state is kept
 * here: setTokenCookie changes the shared cookie storage, and isServiceHost decides whether it
 * may.
 */
#include <Preview/RZPreviewBridge.h>

#include <Foundation/NSString.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <UIKit/NSHTTPCookie.h>
#include <UIKit/NSHTTPCookieStorage.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace RZPreviewBridge {

namespace {

constexpr std::string_view kScheme = "folioapp:";
constexpr std::string_view kPage = "folioapp://page/";
constexpr std::string_view kShareScheme = "folioiosapp:";

// substr clamps its length, so a text shorter than the prefix just compares unequal.
bool beginsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// "folioapp:<word>" where the word ends at ':', '?', '/', '#' or the end.
bool isCommand(std::string_view address, std::string_view word)
{
    // The address must already begin with kScheme, which readLink checks first: substr throws when
    // the start lies beyond the end.
    const std::string_view rest = address.substr(kScheme.size());
    if (!beginsWith(rest, word))
        return false;
    if (rest.size() == word.size())
        return true;
    // The character after the word decides: "selectAnimationX" must not pass for
    // "selectAnimation".
    const char next = rest[word.size()];
    return next == ':' || next == '?' || next == '/' || next == '#';
}

// The leading integer of a text (an optional sign, then digits), 0 when it does not begin with one.
int64_t leadingInteger(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    int64_t v = 0;
    bool any = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        any = true;
        // Digits that could push the value past INT64_MAX are skipped, so the multiplication
        // cannot overflow.
        if (v < (INT64_MAX - 9) / 10)
            v = v * 10 + (s[i] - '0');
    }
    return any ? (negative ? -v : v) : 0;
}

// Empty pieces are kept ("a$$b" gives "a", "", "b") and an empty text gives one empty piece, so
// front() and back() are valid on the result. The pieces are views into s, which must outlive
// them.
std::vector<std::string_view> splitAt(std::string_view s, char c)
{
    std::vector<std::string_view> out;
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || s[i] == c) {
            out.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    return out;
}

std::string hostOf(const std::string& base)
{
    auto url = NSURL::URLWithString(base);
    return url ? url->host() : std::string();
}

} // namespace

bool isServiceHost(const std::shared_ptr<NSURL>& url)
{
    if (!url || url->host().empty())
        return false;
    // Hosts must be equal as whole texts, so a subdomain of a configured host does not match. A
    // base that does not parse gives an empty host, which cannot equal the non-empty one tested
    // above.
    for (const std::string& base : { RZServiceConfig::mainBase(), RZServiceConfig::socialBase(), RZServiceConfig::signInBase(),
             RZServiceConfig::messageBase(), RZServiceConfig::logBase(), RZServiceConfig::imageHost(), RZServiceConfig::musicHost(),
             RZServiceConfig::helpHost() })
        if (!base.empty() && hostOf(base) == url->host())
            return true;
    return false;
}

void setTokenCookie(const std::shared_ptr<NSURL>& url)
{
    if (!url || !isServiceHost(url))
        return;
    // The token that signs the service calls, kept while its sign-in file stays the same (the file
    // is read again whenever it changes), rather than the file read and decoded for every page.
    std::string token = RZNetWorkTool::currentToken();
    if (token.empty())
        return;
    NSHTTPCookie::Properties p;
    p.name = "_token";
    p.value = std::move(token);
    p.domain = url->host();
    p.path = "/";
    if (auto cookie = NSHTTPCookie::cookieWithProperties(p))
        NSHTTPCookieStorage::sharedHTTPCookieStorage()->setCookie(cookie);
}

int64_t pageIndexOf(const std::string& address)
{
    // The last path component: the text after the last '/' (a query or fragment cut off).
    std::string_view s(address);
    if (size_t cut = s.find_first_of("?#"); cut != std::string_view::npos)
        s = s.substr(0, cut);
    while (!s.empty() && s.back() == '/')
        s.remove_suffix(1);
    const size_t slash = s.rfind('/');
    std::string last(slash == std::string_view::npos ? s : s.substr(slash + 1));
    if (auto decoded = NSString::stringByRemovingPercentEncoding(last))
        last = *decoded;
    char* end = nullptr;
    // strtod takes the longest numeric start: "3.7" becomes 3 after truncation, while "undefined"
    // consumes nothing and gives 0.
    const double v = std::strtod(last.c_str(), &end);
    if (end == last.c_str() || !std::isfinite(v))
        return 0;
    const double t = std::trunc(v);
    // The bound keeps the conversion below within the range of int64_t, outside which it would be
    // undefined.
    if (t > 1e15 || t < -1e15)
        return 0;
    return int64_t(t);
}

Link readLink(const std::string& address)
{
    Link link;
    if (!beginsWith(address, kScheme))
        return link;
    if (beginsWith(address, kPage)) {
        link.kind = LinkKind::PageReturn;
        link.pageIndex = pageIndexOf(address);
        return link;
    }
    if (isCommand(address, "startAnimationEdit")) {
        link.kind = LinkKind::StartAnimation;
        return link;
    }
    if (isCommand(address, "selectAnimation")) {
        link.kind = LinkKind::SelectAnimation;
        // Every "folioapp:selectAnimation:" goes, the rest splits at "$": page id first, effect id last.
        std::string rest = address;
        const std::string marker = "folioapp:selectAnimation:";
        for (size_t at; (at = rest.find(marker)) != std::string::npos;)
            rest.erase(at, marker.size());
        if (beginsWith(rest, "folioapp:selectAnimation"))
            rest.erase(0, std::string_view("folioapp:selectAnimation").size());
        // "folioapp:selectAnimation:12$5" has become "12$5" here, giving page 12 and effect 5.
        // Without a "$" the single piece supplies both ids.
        auto pieces = splitAt(rest, '$');
        link.pageID = leadingInteger(pieces.front());
        link.effectID = leadingInteger(pieces.back());
        return link;
    }
    link.kind = LinkKind::OtherApp;
    return link;
}

std::optional<ShareData> readShareData(const std::string& address)
{
    if (!beginsWith(address, kShareScheme))
        return std::nullopt;
    // The split comes before the unescaping, so an escaped "%24" inside a title stays part of that
    // title. Piece 0 holds the scheme and command.
    auto pieces = splitAt(address, '$');
    if (pieces.size() < 4)
        return std::nullopt;
    ShareData d;
    // A piece whose percent escapes cannot be decoded is used as it stands.
    d.title = NSString::stringByRemovingPercentEncoding(pieces[1]).value_or(std::string(pieces[1]));
    d.description = NSString::stringByRemovingPercentEncoding(pieces[2]).value_or(std::string(pieces[2]));
    d.thumbnail = std::string(pieces.back());
    return d;
}

} // namespace RZPreviewBridge
