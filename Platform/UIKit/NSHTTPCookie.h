#pragma once
// A cookie as a page or the app hands it to the web view: name, value, the host it belongs to (a
// leading "." also covers subdomains), path, expiry, secure and HTTP-only flags.
#include <Foundation/NSObject.h>
#include <Foundation/NSURL.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NSHTTPCookie : public NSObject {
public:
    struct Properties {
        std::string name;
        std::string value;
        std::string domain;               // "" means the host of the URL it is set for (host-only)
        std::string path = "/";
        std::optional<double> expiresDate; // seconds since 1970; none: a session cookie
        bool secure = false;
        bool HTTPOnly = false;
    };

    // nullptr when the name is empty or name or value hold characters a cookie header cannot carry.
    static std::shared_ptr<NSHTTPCookie> cookieWithProperties(Properties properties);
    // The cookies of the "Set-Cookie" fields of a response from `URL` (header names in any case).
    // Attributes that do not parse are ignored; a cookie whose domain does not cover the URL's host
    // is dropped, so a response cannot plant cookies for other sites.
    static std::vector<std::shared_ptr<NSHTTPCookie>> cookiesWithResponseHeaderFields(const std::map<std::string, std::string>& headerFields, const std::shared_ptr<NSURL>& URL);
    // Parses one Set-Cookie value as sent by `URL`'s host.
    static std::shared_ptr<NSHTTPCookie> cookieFromSetCookie(const std::string& text, const std::shared_ptr<NSURL>& URL);
    // {"Cookie": "a=1; b=2"} for the given cookies, or an empty map.
    static std::map<std::string, std::string> requestHeaderFieldsWithCookies(const std::vector<std::shared_ptr<NSHTTPCookie>>& cookies);

    const std::string& name() const { return m_p.name; }
    const std::string& value() const { return m_p.value; }
    const std::string& domain() const { return m_p.domain; }
    const std::string& path() const { return m_p.path; }
    const std::optional<double>& expiresDate() const { return m_p.expiresDate; }
    bool isSecure() const { return m_p.secure; }
    bool isHTTPOnly() const { return m_p.HTTPOnly; }
    bool isSessionOnly() const { return !m_p.expiresDate; }
    bool isHostOnly() const { return m_p.domain.empty() || m_p.domain[0] != '.'; }

    // Whether this cookie goes with a request to `URL`: host (exact, or a subdomain of a "." domain),
    // path prefix, secure only over https, and not expired at `now` (seconds since 1970).
    bool matchesURL(const NSURL& URL, double now) const;

protected:
    explicit NSHTTPCookie(Properties p) : m_p(std::move(p)) {}

private:
    Properties m_p;
};

// True when `host` is `domain` or a subdomain of it (leading "." ignored), case-insensitively.
bool NSHTTPCookieDomainMatches(const std::string& host, const std::string& domain);
