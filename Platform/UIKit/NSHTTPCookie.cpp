/*
 * Turns Set-Cookie text into cookie objects, writes cookies back as a Cookie request header, and
 * decides which requests a cookie goes with. Parsing runs from the response fields through the
 * single-cookie parser to cookieWithProperties, which checks the characters, tidies path and
 * domain and makes the object. The domain string carries a rule for the later steps: a leading "."
 * comes from a Domain attribute and covers subdomains, while no dot means the exact host. Matching
 * relies on that domain being lower case and on the path starting with "/", so new ways to build a
 * cookie should go through the same method.
 */
#include <UIKit/NSHTTPCookie.h>

#include <Foundation/NSDate.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>

namespace {

std::string lower(std::string s)
{
    // The cast matters: std::tolower is undefined for negative values, which bytes above 0x7f are
    // where char is signed.
    for (auto& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return "";
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// A name is held to more than a value: "a=b" or "a b" passes as a value but not as a name.
// Refusing control bytes keeps line breaks out of the header built from these strings. An empty
// string passes, so the caller tests for an empty name itself.
bool validToken(const std::string& s, bool isName)
{
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f || c == ';' || c == ',')
            return false;
        if (isName && (c == '=' || c == ' ' || c == '\t'))
            return false;
    }
    return true;
}

// "Wdy, DD Mon YYYY HH:MM:SS GMT" and the dash-separated older form.
std::optional<double> parseHTTPDate(const std::string& text)
{
    static const char* months[] = { "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec" };
    std::string s = lower(text);
    // With dashes and commas as spaces both date forms split alike: "Sun, 06-Nov-94 08:49:37 GMT"
    // becomes the tokens sun, 06, nov, 94, 08:49:37 and gmt.
    for (auto& c : s)
        if (c == '-' || c == ',')
            c = ' ';
    int day = -1, year = -1, hh = -1, mm = -1, ss = -1, month = -1;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ')
            ++i;
        size_t j = s.find(' ', i);
        if (j == std::string::npos)
            j = s.size();
        std::string tok = s.substr(i, j - i);
        i = j;
        if (tok.empty())
            continue;
        int a, b, c;
        if (hh < 0 && std::sscanf(tok.c_str(), "%d:%d:%d", &a, &b, &c) == 3) {
            hh = a; mm = b; ss = c;
            continue;
        }
        bool numeric = std::all_of(tok.begin(), tok.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); });
        if (numeric) {
            int v = std::atoi(tok.c_str());
            // Order tells the numbers apart: the first one of at most two digits is the day, the
            // next is the year. Two-digit years turn over at 70, so 69 gives 2069 and 94 gives
            // 1994.
            if (day < 0 && tok.size() <= 2)
                day = v;
            else if (year < 0)
                year = tok.size() == 2 ? (v < 70 ? 2000 + v : 1900 + v) : v;
            continue;
        }
        // A prefix is enough, so "november" counts as "nov". No weekday name starts with one of
        // these, and the first month found stays.
        for (int m = 0; m < 12 && month < 0; ++m)
            if (tok.rfind(months[m], 0) == 0)
                month = m;
    }
    // The clock parts are set together, so hh < 0 also covers a missing mm and ss. A second of 60
    // is let through for leap seconds.
    if (day < 1 || day > 31 || year < 1601 || month < 0 || hh < 0 || hh > 23 || mm > 59 || ss > 60)
        return std::nullopt;
    std::tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month;
    tm.tm_mday = day;
    tm.tm_hour = hh;
    tm.tm_min = mm;
    tm.tm_sec = ss;
    // timegm reads the fields as UTC; mktime would shift the result by the local time zone.
    return double(timegm(&tm));
}

} // namespace

bool NSHTTPCookieDomainMatches(const std::string& hostIn, const std::string& domainIn)
{
    std::string host = lower(hostIn);
    std::string domain = lower(domainIn);
    if (!domain.empty() && domain[0] == '.')
        domain.erase(0, 1);
    // Tested after the dot is removed, so a domain of just "." matches nothing, like an empty one.
    if (host.empty() || domain.empty())
        return false;
    if (host == domain)
        return true;
    return host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0
        && host[host.size() - domain.size() - 1] == '.';
}

std::shared_ptr<NSHTTPCookie> NSHTTPCookie::cookieWithProperties(Properties p)
{
    if (p.name.empty() || !validToken(p.name, true) || !validToken(p.value, false))
        return nullptr;
    // Ensures a non-empty path, which matchesURL needs when it looks at the last character.
    if (p.path.empty() || p.path[0] != '/')
        p.path = "/";
    // Lowered once here because matchesURL compares a host-only domain with a plain string
    // comparison.
    p.domain = lower(p.domain);
    return makeObject<NSHTTPCookie>(std::move(p));
}

std::shared_ptr<NSHTTPCookie> NSHTTPCookie::cookieFromSetCookie(const std::string& text, const std::shared_ptr<NSURL>& URL)
{
    if (!URL || URL->host().empty())
        return nullptr;
    Properties p;
    size_t semi = text.find(';');
    // Without a ";" semi is npos, so the whole text is the pair and the attribute loop is skipped.
    std::string pair = text.substr(0, semi);
    // The first "=" splits, so "a=b=c" is the name "a" with the value "b=c".
    size_t eq = pair.find('=');
    if (eq == std::string::npos)
        return nullptr;
    p.name = trim(pair.substr(0, eq));
    p.value = trim(pair.substr(eq + 1));
    if (p.value.size() >= 2 && p.value.front() == '"' && p.value.back() == '"')
        p.value = p.value.substr(1, p.value.size() - 2);
    // The default path is the request path up to its last "/".
    std::string reqPath = URL->path();
    size_t slash = reqPath.rfind('/');
    // "/shop/cart" gives "/shop"; "/shop" and "/" both give "/".
    p.path = (slash == std::string::npos || slash == 0) ? "/" : reqPath.substr(0, slash);
    std::optional<double> maxAge;
    // semi stands on the ";" before the next attribute. When an attribute that parses is repeated,
    // the later one replaces the earlier.
    while (semi != std::string::npos) {
        size_t next = text.find(';', semi + 1);
        std::string attr = trim(text.substr(semi + 1, next == std::string::npos ? std::string::npos : next - semi - 1));
        semi = next;
        size_t aeq = attr.find('=');
        std::string key = lower(trim(attr.substr(0, aeq)));
        std::string val = aeq == std::string::npos ? "" : trim(attr.substr(aeq + 1));
        if (key == "domain" && !val.empty()) {
            // Gives the domain one leading dot whether or not the sender wrote it, which marks the
            // cookie as covering subdomains.
            p.domain = "." + lower(val[0] == '.' ? val.substr(1) : val);
        } else if (key == "path" && !val.empty() && val[0] == '/') {
            p.path = val;
        } else if (key == "expires") {
            if (auto d = parseHTTPDate(val))
                p.expiresDate = d;
        } else if (key == "max-age") {
            char* end = nullptr;
            long v = std::strtol(val.c_str(), &end, 10);
            // The number has to fill the whole value: "60" counts, "60s" is ignored.
            if (!val.empty() && end && *end == 0)
                maxAge = double(v);
        } else if (key == "secure") {
            p.secure = true;
        } else if (key == "httponly") {
            p.HTTPOnly = true;
        }
    }
    // Applied after the loop so that Max-Age wins over Expires in whichever order they came. 60
    // gives now + 60; 0 or less gives now - 1, already expired, which makes the cookie storage
    // delete the stored one.
    if (maxAge)
        p.expiresDate = NSDate::date().timeIntervalSince1970 + std::max(0.0, *maxAge) - (*maxAge <= 0 ? 1 : 0);
    if (p.domain.empty())
        p.domain = lower(URL->host());
    else if (!NSHTTPCookieDomainMatches(URL->host(), p.domain))
        return nullptr;
    return cookieWithProperties(std::move(p));
}

std::vector<std::shared_ptr<NSHTTPCookie>> NSHTTPCookie::cookiesWithResponseHeaderFields(const std::map<std::string, std::string>& headerFields, const std::shared_ptr<NSURL>& URL)
{
    std::vector<std::shared_ptr<NSHTTPCookie>> out;
    for (const auto& [name, value] : headerFields) {
        if (lower(name) != "set-cookie")
            continue;
        // Several cookies folded into one field are separated by newlines (commas also appear in
        // expiry dates, so they do not separate).
        size_t start = 0;
        // The "<=" lets in an empty piece after a final newline; having no "=", it yields no
        // cookie.
        while (start <= value.size()) {
            size_t nl = value.find('\n', start);
            std::string one = value.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            if (auto c = cookieFromSetCookie(trim(one), URL))
                out.push_back(c);
            if (nl == std::string::npos)
                break;
            start = nl + 1;
        }
    }
    return out;
}

std::map<std::string, std::string> NSHTTPCookie::requestHeaderFieldsWithCookies(const std::vector<std::shared_ptr<NSHTTPCookie>>& cookies)
{
    std::string header;
    for (const auto& c : cookies) {
        if (!c)
            continue;
        if (!header.empty())
            header += "; ";
        header += c->name() + "=" + c->value();
    }
    // A cookie adds at least its "=", so an empty header means there was no cookie to send.
    if (header.empty())
        return {};
    return { { "Cookie", header } };
}

bool NSHTTPCookie::matchesURL(const NSURL& URL, double now) const
{
    // A cookie whose expiry equals now already counts as expired, the same rule the storage uses.
    if (m_p.expiresDate && *m_p.expiresDate <= now)
        return false;
    if (m_p.secure && URL.scheme() != "https")
        return false;
    if (URL.scheme() != "http" && URL.scheme() != "https")
        return false;
    if (isHostOnly()) {
        if (lower(URL.host()) != m_p.domain)
            return false;
    } else if (!NSHTTPCookieDomainMatches(URL.host(), m_p.domain)) {
        return false;
    }
    std::string path = URL.path();
    if (path.empty())
        path = "/";
    if (path == m_p.path)
        return true;
    if (path.rfind(m_p.path, 0) != 0)
        return false;
    // Here the cookie path is a true prefix, so the index is in range. "/docs" covers "/docs/a"
    // but not "/docs2"; "/docs/" needs no further test because it ends in the separator.
    return m_p.path.back() == '/' || path[m_p.path.size()] == '/';
}
