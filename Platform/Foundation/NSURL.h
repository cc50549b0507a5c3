#pragma once
// URLs: parse and build (scheme, user, host, port, path, query, fragment, last path component),
// file URLs, and query texts whose every key and value is percent-escaped.
#include <Foundation/Json.h>
#include <Foundation/NSObject.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class NSURL : public NSObject {
public:
    // Parses an absolute or relative URL text; nullptr on bad text: empty, spaces, control or
    // non-ASCII characters, characters a URL cannot hold ("<>\"{}|\\^`"), a malformed %-escape, a
    // bad scheme or port, or more than one '#'. Escape such text first (NSString helpers).
    static std::shared_ptr<NSURL> URLWithString(std::string_view text);
    // Resolves `text` against `base` (RFC 3986); nullptr on bad text.
    static std::shared_ptr<NSURL> URLWithStringRelativeToURL(std::string_view text, const std::shared_ptr<NSURL>& base);
    // "file://" URL of an absolute path (a relative one is made absolute), escaping what needs it.
    static std::shared_ptr<NSURL> fileURLWithPath(std::string_view path);

    const std::string& absoluteString() const { return m_text; }
    // Lower-case scheme ("https"), or "".
    const std::string& scheme() const { return m_scheme; }
    const std::string& user() const { return m_user; }
    const std::string& host() const { return m_host; }
    std::optional<int> port() const { return m_port; }
    // The path, percent-decoded ("/a b/c.png"); "" when none.
    std::string path() const;
    // The path as written, escapes kept.
    const std::string& percentEncodedPath() const { return m_path; }
    // The query without its "?", as written; nullopt when the URL has none.
    const std::optional<std::string>& query() const { return m_query; }
    const std::optional<std::string>& fragment() const { return m_fragment; }
    std::string lastPathComponent() const;
    std::string pathExtension() const;
    std::vector<std::string> pathComponents() const;
    bool isFileURL() const { return m_scheme == "file"; }
    // The URL with a path component appended (escaped as needed).
    std::shared_ptr<NSURL> URLByAppendingPathComponent(std::string_view component) const;
    // Decoded query items in order ("a=1&b" gives ("a","1"), ("b","")).
    std::vector<std::pair<std::string, std::string>> queryItems() const;

protected:
    NSURL() = default;

private:
    static std::shared_ptr<NSURL> parse(std::string_view text);
    std::string m_text;
    std::string m_scheme;
    std::string m_user;
    std::string m_host;
    std::optional<int> m_port;
    std::string m_path;
    std::optional<std::string> m_query;
    std::optional<std::string> m_fragment;
    bool m_hasAuthority = false;
};

namespace NSURLQuery {
// Escapes everything outside A-Z a-z 0-9 - . _ ~ (so "&", "=", "+", "/", "?" and spaces are escaped).
std::string percentEscape(std::string_view value);
// The text of a value as it goes in a query: strings as they are, integers in decimal, other numbers
// in their shortest form, flags as "1"/"0", null as "", arrays and objects as their JSON text.
std::string valueText(const Json& value);
// "k1=v1&k2=v2" of a dictionary in its key order, every key and value escaped.
std::string build(const Json& parameters);
std::string build(const std::vector<std::pair<std::string, std::string>>& items);
// `url` with `parameters` appended after "?" (or "&" when it already has a query).
std::string appendToURL(std::string_view url, const Json& parameters);
// Splits and decodes "a=1&b=%E4%B8%AD" ('+' reads as a space); undecodable items keep their raw text.
std::vector<std::pair<std::string, std::string>> parse(std::string_view query);
} // namespace NSURLQuery
