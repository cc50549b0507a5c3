#pragma once
// The shared cookie jar of the web views. Cookies are kept by (name, domain, path); a newer one with
// the same key replaces the older; an expired one deletes it. Requests carry only the cookies that
// match their URL. The app's HTTP client sends none of these.
#include <UIKit/NSHTTPCookie.h>

#include <memory>
#include <mutex>
#include <vector>

class NSHTTPCookieStorage : public NSObject {
public:
    static std::shared_ptr<NSHTTPCookieStorage> sharedHTTPCookieStorage();
    static std::shared_ptr<NSHTTPCookieStorage> create();

    // Stores `cookies` as set by a document at `URL`. A cookie without a domain belongs to the URL's
    // host only; one whose domain does not cover the URL's host is refused.
    void setCookies(const std::vector<std::shared_ptr<NSHTTPCookie>>& cookies, const std::shared_ptr<NSURL>& URL, const std::shared_ptr<NSURL>& mainDocumentURL = nullptr);
    // Stores a cookie as it is (its domain must be set).
    void setCookie(const std::shared_ptr<NSHTTPCookie>& cookie);
    void deleteCookie(const std::shared_ptr<NSHTTPCookie>& cookie);
    // Every stored cookie that has not expired.
    std::vector<std::shared_ptr<NSHTTPCookie>> cookies() const;
    // The cookies that go with a request to `URL`, longer paths first.
    std::vector<std::shared_ptr<NSHTTPCookie>> cookiesForURL(const std::shared_ptr<NSURL>& URL) const;
    void removeAllCookies();

protected:
    NSHTTPCookieStorage() = default;

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<NSHTTPCookie>> m_cookies;
};
