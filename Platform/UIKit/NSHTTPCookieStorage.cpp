/*
 * Keeps cookies in one list guarded by a mutex and hands out those that fit a URL. Cookies set by
 * a document first get their domain filled in or checked, then go through setCookie, which
 * replaces an entry with the same key. Reading filters by the current time without removing, so an
 * expired entry stays in the list until it is replaced, deleted or cleared. The returned vectors
 * are copies that share the cookie objects with the list.
 */
#include <UIKit/NSHTTPCookieStorage.h>

#include <Foundation/NSDate.h>

#include <algorithm>

std::shared_ptr<NSHTTPCookieStorage> NSHTTPCookieStorage::sharedHTTPCookieStorage()
{
    // Made on first use, and the language makes that first call thread-safe. create() gives a
    // separate jar with its own list.
    static auto shared = create();
    return shared;
}

std::shared_ptr<NSHTTPCookieStorage> NSHTTPCookieStorage::create()
{
    return makeObject<NSHTTPCookieStorage>();
}

void NSHTTPCookieStorage::setCookies(const std::vector<std::shared_ptr<NSHTTPCookie>>& cookies, const std::shared_ptr<NSURL>& URL, const std::shared_ptr<NSURL>&)
{
    if (!URL || URL->host().empty())
        return;
    for (const auto& c : cookies) {
        if (!c)
            continue;
        if (c->domain().empty()) {
            // Builds a new cookie with the host filled in. The host carries no leading dot, so the
            // result is host-only.
            NSHTTPCookie::Properties p { c->name(), c->value(), URL->host(), c->path(), c->expiresDate(), c->isSecure(), c->isHTTPOnly() };
            if (auto bound = NSHTTPCookie::cookieWithProperties(p))
                setCookie(bound);
        } else if (NSHTTPCookieDomainMatches(URL->host(), c->domain())) {
            // The mutex is not held here: setCookie takes it itself, and a std::mutex cannot be
            // locked twice by one thread.
            setCookie(c);
        }
    }
}

void NSHTTPCookieStorage::setCookie(const std::shared_ptr<NSHTTPCookie>& cookie)
{
    if (!cookie || cookie->domain().empty())
        return;
    std::lock_guard lock(m_mutex);
    // The old entry goes before the expiry test below; this order is what lets an expired cookie
    // delete the stored one.
    std::erase_if(m_cookies, [&](const auto& c) {
        return c->name() == cookie->name() && c->domain() == cookie->domain() && c->path() == cookie->path();
    });
    if (cookie->expiresDate() && *cookie->expiresDate() <= NSDate::date().timeIntervalSince1970)
        return;
    m_cookies.push_back(cookie);
}

void NSHTTPCookieStorage::deleteCookie(const std::shared_ptr<NSHTTPCookie>& cookie)
{
    if (!cookie)
        return;
    std::lock_guard lock(m_mutex);
    std::erase_if(m_cookies, [&](const auto& c) {
        // The key decides, so a cookie with another value but the same name, domain and path
        // removes the stored one too.
        return c == cookie || (c->name() == cookie->name() && c->domain() == cookie->domain() && c->path() == cookie->path());
    });
}

std::vector<std::shared_ptr<NSHTTPCookie>> NSHTTPCookieStorage::cookies() const
{
    double now = NSDate::date().timeIntervalSince1970;
    std::lock_guard lock(m_mutex);
    std::vector<std::shared_ptr<NSHTTPCookie>> out;
    for (const auto& c : m_cookies)
        if (!c->expiresDate() || *c->expiresDate() > now)
            out.push_back(c);
    return out;
}

std::vector<std::shared_ptr<NSHTTPCookie>> NSHTTPCookieStorage::cookiesForURL(const std::shared_ptr<NSURL>& URL) const
{
    if (!URL)
        return {};
    double now = NSDate::date().timeIntervalSince1970;
    std::vector<std::shared_ptr<NSHTTPCookie>> out;
    {
        // The lock covers just the scan; sorting works on the local copy.
        std::lock_guard lock(m_mutex);
        for (const auto& c : m_cookies)
            if (c->matchesURL(*URL, now))
                out.push_back(c);
    }
    // A stable sort keeps stored order among paths of equal length: "/a/b" comes before "/a", and
    // two cookies for "/" stay as they were added.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->path().size() > b->path().size(); });
    return out;
}

void NSHTTPCookieStorage::removeAllCookies()
{
    std::lock_guard lock(m_mutex);
    m_cookies.clear();
}
