/*
 * Splits URL text into its parts, resolves relative references, makes file URLs and converts query
 * parameters to and from text. The functions that derive a URL put together new text and hand it
 * to NSURL::parse, which checks it and fills the fields, so a null result means that text was
 * refused. The fields keep their percent escapes as written; path() and queryItems() decode at the
 * time of reading. The full text is kept beside the fields, and appending a path component edits
 * that text rather than joining the fields again. NSURLQuery works on plain strings and Json and
 * needs no NSURL.
 */
#include <Foundation/NSURL.h>

#include <Foundation/NSString.h>

#include <algorithm>
#include <filesystem>

namespace {

// Plain ASCII range tests, so the result does not depend on the C locale or on whether char is
// signed.
bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Refuses text instead of repairing it: the caller must already have escaped spaces, control
// characters and non-ASCII bytes. parse relies on this check, since its own steps only look for
// delimiters.
bool validURLText(std::string_view text)
{
    if (text.empty())
        return false;
    int hashes = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c <= 0x20 || c >= 0x7F)
            return false;
        if (std::string_view("\"<>\\^`{|}").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
        // An escape needs both hex digits inside the text: "a%4" fails because i + 2 is 3, which
        // is not below the size of 3.
        if (c == '%' && !(i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])))
            return false;
        if (c == '#' && ++hashes > 1)
            return false;
    }
    return true;
}

// RFC 3986 section 5.2.4.
std::string removeDotSegments(std::string_view path)
{
    // Used as a stack: a name is pushed and ".." pops the one before it. "/a/b/../c" goes a, b,
    // then a, then a, c, and joins to "/a/c".
    std::vector<std::string> out;
    bool absolute = !path.empty() && path.front() == '/';
    auto parts = NSString::componentsSeparatedByString(path, "/");
    bool trailingSlash = false;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        bool last = i + 1 == parts.size();
        // Splitting an absolute path gives an empty first part; it is skipped here because the
        // leading '/' is put back when joining.
        if (i == 0 && absolute)
            continue;
        if (p == ".") {
            trailingSlash = last;
        } else if (p == "..") {
            // A ".." with nothing left to pop is dropped, so "/../a" gives "/a".
            if (!out.empty())
                out.pop_back();
            // A dot segment at the very end names a directory, so its slash must survive:
            // "/a/b/.." gives "/a/", not "/a".
            trailingSlash = last;
        } else {
            out.push_back(p);
            trailingSlash = false;
        }
    }
    std::string result = absolute ? "/" : "";
    result += NSString::componentsJoinedByString(out, "/");
    if (trailingSlash && !result.empty() && result.back() != '/')
        result += "/";
    return result;
}

// Takes raw text, not escaped text: '%' is escaped too, so "50%" becomes "50%25" and an existing
// "%20" would become "%2520". With keepSlash false a '/' turns into %2F and stays part of one
// component.
std::string escapePathBytes(std::string_view s, bool keepSlash)
{
    std::string out;
    // The byte must be unsigned, or c >> 4 would index hex with a negative number for non-ASCII
    // bytes. C3 gives "%C3".
    for (unsigned char c : s) {
        bool keep = isAlpha(static_cast<char>(c)) || isDigit(static_cast<char>(c)) || std::string_view("-._~!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string_view::npos || (keepSlash && c == '/');
        if (keep) {
            out.push_back(static_cast<char>(c));
        } else {
            static constexpr char hex[] = "0123456789ABCDEF";
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0xF]);
        }
    }
    return out;
}

} // namespace

std::shared_ptr<NSURL> NSURL::parse(std::string_view text)
{
    if (!validURLText(text))
        return nullptr;
    auto url = makeObject<NSURL>();
    url->m_text = std::string(text);
    std::string_view rest = text;

    // Scheme.
    size_t colon = rest.find(':');
    size_t firstDelimiter = rest.find_first_of("/?#");
    // A colon counts as the end of a scheme only before the first '/', '?' or '#', so "a/b:c" is
    // all path. Text starting with a non-letter is also read as a path, whereas a letter followed
    // by a bad character, as in "a_b:c", is refused.
    if (colon != std::string_view::npos && colon > 0 && (firstDelimiter == std::string_view::npos || colon < firstDelimiter) && isAlpha(rest[0])) {
        std::string_view scheme = rest.substr(0, colon);
        bool ok = std::all_of(scheme.begin(), scheme.end(), [](char c) { return isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.'; });
        if (!ok)
            return nullptr;
        // The scheme is ASCII by the check above: lowered byte by byte (Unicode case mapping
        // gives the same for ASCII at many times the cost, and every picture load parses one).
        url->m_scheme.reserve(scheme.size());
        for (char c : scheme)
            url->m_scheme.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
        rest.remove_prefix(colon + 1);
    }

    // Fragment and query.
    if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
        // The fragment is cut off before the query is sought because it may itself hold a '?':
        // "a#b?c" has the fragment "b?c" and no query.
        url->m_fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (size_t q = rest.find('?'); q != std::string_view::npos) {
        url->m_query = std::string(rest.substr(q + 1));
        rest = rest.substr(0, q);
    }

    // Authority.
    if (rest.substr(0, 2) == "//") {
        url->m_hasAuthority = true;
        rest.remove_prefix(2);
        size_t slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
            std::string_view userinfo = authority.substr(0, at);
            // Just the name up to the first ':' is stored; whatever follows it in the user info
            // remains only in m_text.
            url->m_user = std::string(userinfo.substr(0, userinfo.find(':')));
            authority.remove_prefix(at + 1);
        }
        std::string_view hostPart = authority;
        std::string_view portPart;
        bool hasPort = false;
        // An IPv6 host has colons of its own, so the port is looked for after the ']'.
        // "[::1]:8080" gives the host "::1", stored without brackets, and the port 8080.
        if (!authority.empty() && authority.front() == '[') {
            size_t close = authority.find(']');
            if (close == std::string_view::npos)
                return nullptr;
            hostPart = authority.substr(1, close - 1);
            std::string_view after = authority.substr(close + 1);
            if (!after.empty()) {
                if (after.front() != ':')
                    return nullptr;
                hasPort = true;
                portPart = after.substr(1);
            }
        } else if (size_t c = authority.rfind(':'); c != std::string_view::npos) {
            hostPart = authority.substr(0, c);
            portPart = authority.substr(c + 1);
            hasPort = true;
        }
        if (hostPart.find_first_of("[]") != std::string_view::npos)
            return nullptr;
        if (hasPort && !portPart.empty()) {
            // At most five digits keeps std::stoi from overflowing or throwing. An empty port, as
            // in "host:", is accepted and leaves m_port unset.
            if (portPart.size() > 5 || !std::all_of(portPart.begin(), portPart.end(), isDigit))
                return nullptr;
            int port = std::stoi(std::string(portPart));
            if (port > 65535)
                return nullptr;
            url->m_port = port;
        }
        url->m_host = std::string(hostPart);
    }
    url->m_path = std::string(rest);
    return url;
}

std::shared_ptr<NSURL> NSURL::URLWithString(std::string_view text) { return parse(text); }

std::shared_ptr<NSURL> NSURL::URLWithStringRelativeToURL(std::string_view text, const std::shared_ptr<NSURL>& base)
{
    auto ref = parse(text);
    // A reference with its own scheme is returned as parsed, dot segments included. Empty text
    // fails in parse, so it gives null rather than the base.
    if (!ref || !base || !ref->m_scheme.empty())
        return ref;
    std::string out = base->m_scheme.empty() ? "" : base->m_scheme + ":";
    auto authorityOf = [](const NSURL& u) {
        std::string a = "//";
        if (!u.m_user.empty())
            a += u.m_user + "@";
        // Puts back the brackets that parse removed; without them the colons of an IPv6 host would
        // be taken for a port separator.
        if (u.m_host.find(':') != std::string::npos) {
            a += '[';
            a += u.m_host;
            a += ']';
        } else {
            a += u.m_host;
        }
        if (u.m_port)
        {
            a += ':';
            a += std::to_string(*u.m_port);
        }
        return a;
    };
    std::string path;
    std::optional<std::string> query;
    if (ref->m_hasAuthority) {
        out += authorityOf(*ref);
        path = removeDotSegments(ref->m_path);
        query = ref->m_query;
    } else {
        if (base->m_hasAuthority)
            out += authorityOf(*base);
        if (ref->m_path.empty()) {
            path = base->m_path;
            // The base's query is inherited only when the reference has neither path nor query. A
            // lone "?" counts as a query, an empty one, and replaces the base's.
            query = ref->m_query ? ref->m_query : base->m_query;
        } else {
            if (ref->m_path.front() == '/') {
                path = removeDotSegments(ref->m_path);
            } else {
                // Keeps the base path up to and including its last '/': "d" against "/a/b" gives
                // "/a/" + "d". With no slash at all, rfind returns npos and npos + 1 wraps to 0,
                // so nothing of the base path is kept.
                std::string merged;
                if (base->m_hasAuthority && base->m_path.empty())
                    merged = "/" + ref->m_path;
                else
                    merged = base->m_path.substr(0, base->m_path.rfind('/') + 1) + ref->m_path;
                path = removeDotSegments(merged);
            }
            query = ref->m_query;
        }
    }
    out += path;
    if (query)
        out += "?" + *query;
    if (ref->m_fragment)
        out += "#" + *ref->m_fragment;
    return parse(out);
}

std::shared_ptr<NSURL> NSURL::fileURLWithPath(std::string_view path)
{
    std::error_code ec;
    std::filesystem::path p(path);
    if (p.is_relative())
        p = std::filesystem::current_path(ec) / p;
    // Works on the text alone, so "/a/./b/../c" becomes "/a/c" without resolving symbolic links.
    std::string absolute = p.lexically_normal().string();
    if (absolute.empty())
        absolute.push_back('/');
    // The slash lets relative references resolve inside the directory instead of replacing its
    // name. The error_code overload makes a path that cannot be examined count as no directory
    // instead of throwing.
    if (absolute.back() != '/' && std::filesystem::is_directory(absolute, ec))
        absolute.push_back('/');
    std::string text = "file://";
    // Escaping also covers '?' and '#', which parse would otherwise take as the start of a query
    // or fragment.
    text += escapePathBytes(absolute, true);
    return parse(text);
}

std::string NSURL::path() const
{
    // parse has checked the form of each escape, but the decoded bytes may still be invalid UTF-8,
    // as with "%FF"; the path is then returned undecoded.
    auto decoded = NSString::stringByRemovingPercentEncoding(m_path);
    std::string p = decoded ? *decoded : m_path;
    // The platform drops a trailing slash from the path (but "/" stays).
    if (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

std::string NSURL::lastPathComponent() const { return NSString::lastPathComponent(path()); }
std::string NSURL::pathExtension() const { return NSString::pathExtension(path()); }
std::vector<std::string> NSURL::pathComponents() const { return NSString::pathComponents(path()); }

std::shared_ptr<NSURL> NSURL::URLByAppendingPathComponent(std::string_view component) const
{
    // The path ends where the parser found the query or the fragment: at the first '?' before
    // the (only) '#'. A "//" inside the query is no authority to skip.
    const std::string& prefix = m_text;
    size_t cut = std::min(prefix.find('#'), prefix.size());
    if (m_query)
        cut = std::min(cut, prefix.find('?'));
    std::string head = prefix.substr(0, cut);
    std::string tail = prefix.substr(cut);
    if (head.empty() || head.back() != '/')
        head += "/";
    head += escapePathBytes(component, false);
    return parse(head + tail);
}

std::vector<std::pair<std::string, std::string>> NSURL::queryItems() const
{
    if (!m_query)
        return {};
    return NSURLQuery::parse(*m_query);
}

namespace NSURLQuery {

std::string percentEscape(std::string_view value) { return NSString::stringByAddingPercentEscapes(value); }

std::string valueText(const Json& value)
{
    // Booleans are sent as 1 or 0, null as empty text, and arrays and objects as their JSON text.
    switch (value.type()) {
    case Json::value_t::string: return value.get<std::string>();
    case Json::value_t::number_integer: return std::to_string(value.get<int64_t>());
    case Json::value_t::number_unsigned: return std::to_string(value.get<uint64_t>());
    case Json::value_t::number_float: return NSString::numberDescription(value.get<double>());
    case Json::value_t::boolean: return value.get<bool>() ? "1" : "0";
    case Json::value_t::null:
    case Json::value_t::discarded: return {};
    default: return JSON::write(value);
    }
}

std::string build(const Json& parameters)
{
    std::string out;
    if (!parameters.is_object())
        return out;
    for (auto it = parameters.begin(); it != parameters.end(); ++it) {
        // Testing out works as a first-item check because each pair adds at least its '='. An
        // object with "a" as "x y" and "n" as true gives "a=x%20y&n=1".
        if (!out.empty())
            out.push_back('&');
        out += percentEscape(it.key());
        out.push_back('=');
        out += percentEscape(valueText(it.value()));
    }
    return out;
}

std::string build(const std::vector<std::pair<std::string, std::string>>& items)
{
    std::string out;
    for (const auto& [k, v] : items) {
        if (!out.empty())
            out.push_back('&');
        out += percentEscape(k) + "=" + percentEscape(v);
    }
    return out;
}

std::string appendToURL(std::string_view url, const Json& parameters)
{
    std::string query = build(parameters);
    std::string out(url);
    // Without parameters the text comes back unchanged, with no dangling separator.
    if (query.empty())
        return out;
    out += out.find('?') == std::string::npos ? "?" : "&";
    return out + query;
}

// Keeps order and duplicate keys, which a map would lose. Empty items are skipped: "a=1&&b" gives
// ("a", "1") and ("b", "").
std::vector<std::pair<std::string, std::string>> parse(std::string_view query)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& item : NSString::componentsSeparatedByString(query, "&")) {
        if (item.empty())
            continue;
        // Only the first '=' separates, so "a=b=c" has the value "b=c".
        size_t eq = item.find('=');
        std::string k = item.substr(0, eq);
        std::string v = eq == std::string::npos ? std::string() : item.substr(eq + 1);
        // Splitting comes before decoding so that an escaped '&' or '=' stays inside its key or
        // value. A part that cannot be decoded is kept as written.
        auto dk = NSString::stringByRemovingPercentEncoding(k, true);
        auto dv = NSString::stringByRemovingPercentEncoding(v, true);
        out.emplace_back(dk ? *dk : k, dv ? *dv : v);
    }
    return out;
}

} // namespace NSURLQuery
