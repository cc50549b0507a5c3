/*
 * Carries a page load from address to shown document, keeping delegate, history and labels in step
 * while an engine does the fetching. Loads, reloads, back, forward and the page's own requests
 * meet in navigate, which asks the delegate and then either posts given text to the main loop or
 * calls fetch; fetch calls itself for redirects and ends in finished or fail. A running load's
 * callbacks capture m_generation and do nothing once navigate or stopLoading has raised it. A new
 * history entry is written only when its document arrives, so m_current can differ from the entry
 * at m_index during a load.
 */
#include <UIKit/UIWebView.h>

#include <Foundation/NSUserDefaults.h>
#include <Foundation/RunLoop.h>
#include <UIKit/NSHTTPCookieStorage.h>
#include <UIKit/ScriptableWebEngine.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScrollView.h>

#include <cctype>
#include <map>

namespace {

// Ten redirects are followed: the first fetch carries 0, each hop adds 1, and a redirect answering
// the fetch that carries 10 fails the load.
constexpr int kMaximumRedirects = 10;
const char* const kWebKitErrorDomain = "WebKitErrorDomain";
constexpr int64_t kFrameLoadInterrupted = 102;

NSError urlError(int64_t code, const std::string& description, const std::string& url)
{
    return NSError::errorWithDomain(NSURLErrorDomain, code, description, Json { { "NSErrorFailingURLStringKey", url } });
}

// An about address passes here but needs no fetch: navigate shows an empty document for it unless
// text was given.
bool isLoadableScheme(const std::string& scheme)
{
    return scheme == "http" || scheme == "https" || scheme == "file" || scheme == "about";
}

} // namespace

std::shared_ptr<UIWebView> UIWebView::create(CGRect frame)
{
    auto v = makeObject<UIWebView>(frame);
    // Runs after makeObject has handed back the shared pointer, because setup takes a weak
    // reference to the view.
    v->setup();
    return v;
}

UIWebView::UIWebView(CGRect frame)
    : UIView(frame)
{
    setBackgroundColor(UIColor::whiteColor());
}

UIWebView::~UIWebView()
{
    // engine() shares the engine with callers, so it may outlive the view; the fetch is stopped
    // and the handler removed.
    if (m_engine) {
        m_engine->cancelFetch();
        m_engine->onNavigate = nullptr;
    }
}

void UIWebView::setup()
{
    // An unset factory and one that returns null both lead to the scriptable engine, so m_engine
    // is set from here on.
    m_engine = engineFactory ? engineFactory() : nullptr;
    if (!m_engine)
        m_engine = ScriptableWebEngine::create();
    // The view owns the engine and the engine owns this handler; a strong capture would close a
    // cycle and keep both alive.
    std::weak_ptr<UIWebView> weak = weakSelf<UIWebView>();
    m_engine->onNavigate = [weak](const std::shared_ptr<NSURL>& url, UIWebViewNavigationType type) {
        auto strong = weak.lock();
        return strong && strong->navigate(url, type, true);
    };
    m_scrollView = UIScrollView::create(bounds());
    m_scrollView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(m_scrollView);
    m_addressLabel = UILabel::create();
    m_addressLabel->setFont(UIFont::systemFontOfSize(11));
    m_addressLabel->setTextColor(UIColor::colorWithWhite(0.45, 1));
    m_addressLabel->setTextAlignment(NSTextAlignmentCenter);
    m_addressLabel->setBackgroundColor(UIColor::colorWithWhite(0.94, 1));
    // Both labels are added after the scroll view so that they are drawn over it.
    addSubview(m_addressLabel);
    m_titleLabel = UILabel::create();
    m_titleLabel->setFont(UIFont::boldSystemFontOfSize(16));
    m_titleLabel->setTextAlignment(NSTextAlignmentCenter);
    m_titleLabel->setNumberOfLines(0);
    addSubview(m_titleLabel);
}

std::shared_ptr<UIScrollView> UIWebView::scrollView()
{
    return m_scrollView;
}

// Read again for every fetch, so a changed default applies from the next request or redirect hop.
// An empty default counts as unset.
std::string UIWebView::userAgent()
{
    if (auto ua = NSUserDefaults::standardUserDefaults()->stringForKey("UserAgent"); ua && !ua->empty())
        return *ua;
    return "Mozilla/5.0 (iPhone; CPU iPhone OS 8_4 like Mac OS X) AppleWebKit/600.1.4 (KHTML, like Gecko) Mobile/12H143";
}

void UIWebView::loadRequest(const std::shared_ptr<NSURL>& url)
{
    if (!url) {
        // An address that does not parse fails like a bad URL, in a later turn as loads do.
        auto keep = weakSelf<UIWebView>();
        RunLoop::main().post([keep] {
            if (auto strong = keep.lock())
                strong->fail(urlError(NSURLErrorBadURL, "bad URL", ""));
        });
        return;
    }
    navigate(url, UIWebViewNavigationTypeOther, true);
}

void UIWebView::loadHTMLString(const std::string& html, const std::shared_ptr<NSURL>& baseURL)
{
    auto url = baseURL ? baseURL : NSURL::URLWithString("about:blank");
    // Passing html makes navigate skip both the scheme test and the fetch, so the base address may
    // have any scheme.
    navigate(url, UIWebViewNavigationTypeOther, true, html);
}

bool UIWebView::navigate(const std::shared_ptr<NSURL>& url, UIWebViewNavigationType type, bool addToHistory, std::optional<std::string> html)
{
    if (!url)
        return false;
    // A strong reference for the length of the call: a delegate that drops the last outside
    // reference must not destroy the view while this method still uses it.
    auto keep = self<UIWebView>();
    if (auto d = delegate(); d && !d->shouldStartLoadWithRequest(*this, url, type))
        return false;
    if (!html && !isLoadableScheme(url->scheme())) {
        // An app link the delegate let through: nothing here can show it.
        std::weak_ptr<UIWebView> weak = keep;
        std::string text = url->absoluteString();
        RunLoop::main().post([weak, text] {
            if (auto strong = weak.lock())
                strong->fail(urlError(NSURLErrorUnsupportedURL, "unsupported URL", text));
        });
        return true;
    }
    // Cancelling stops the old fetch, and raising the generation makes any callback of it that is
    // already queued drop out. Loading state and address are set before the delegate hears of the
    // start, so isLoading() and request() already describe the new load there.
    m_engine->cancelFetch();
    ++m_generation;
    m_loading = true;
    m_current = url;
    if (auto d = delegate())
        d->webViewDidStartLoad(*this);
    if (html || url->scheme() == "about") {
        // Text pages finish in a later turn, as fetched ones do, so the caller gets control back
        // before the finish call. If another load or a stop comes first, the generations differ
        // and this page is dropped.
        uint64_t generation = m_generation;
        std::weak_ptr<UIWebView> weak = keep;
        std::string text = html.value_or("");
        RunLoop::main().post([weak, generation, url, text, addToHistory, html] {
            auto strong = weak.lock();
            if (!strong || strong->m_generation != generation)
                return;
            if (addToHistory) {
                // Entries ahead of the current one are cut off before the new one is added. With
                // four entries and m_index 1, two are kept, the page becomes the third and m_index
                // is 2. From -1 the size starts at 0. The html is stored so that reload and
                // history moves can show the text again.
                strong->m_history.resize(size_t(strong->m_index + 1));
                strong->m_history.push_back({ url, html });
                strong->m_index = long(strong->m_history.size()) - 1;
            }
            strong->m_engine->showDocument({ url, text });
            strong->m_loading = false;
            strong->showAddress();
            if (auto d = strong->delegate())
                d->webViewDidFinishLoad(*strong);
        });
        return true;
    }
    fetch(url, type, addToHistory, 0);
    return true;
}

void UIWebView::fetch(const std::shared_ptr<NSURL>& url, UIWebViewNavigationType type, bool addToHistory, int redirects)
{
    HTTPRequest request;
    request.url = url->absoluteString();
    request.setValue(userAgent(), "User-Agent");
    request.setValue("text/html,application/xhtml+xml,*/*", "Accept");
    // Looked up for this hop's address, so after a redirect the cookies are chosen afresh for the
    // new one.
    auto cookies = NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookiesForURL(url);
    for (const auto& [name, value] : NSHTTPCookie::requestHeaderFieldsWithCookies(cookies))
        request.setValue(value, name);
    uint64_t generation = m_generation;
    std::weak_ptr<UIWebView> weak = weakSelf<UIWebView>();
    m_engine->fetch(request, [weak, generation, url, type, addToHistory, redirects](const WebFetchResult& result) {
        auto strong = weak.lock();
        if (!strong || strong->m_generation != generation)
            return;
        // An answer with neither error nor response is also a failure and gets the unknown error.
        if (result.error || !result.response) {
            strong->fail(result.error.value_or(urlError(NSURLErrorUnknown, "the page could not be loaded", url->absoluteString())));
            return;
        }
        const HTTPResponse& response = *result.response;
        // Cookies the answer sets are kept for the host that set them.
        std::map<std::string, std::string> setCookies;
        // The cookie parser takes a map with one value per name, so repeated headers are joined by
        // newlines: "a=1" and "b=2" become "a=1\nb=2".
        std::string joined;
        for (const auto& [name, value] : response.headers) {
            // Header names are case-insensitive in HTTP, hence the lower-casing. The cast matters
            // because tolower is undefined for negative char values.
            std::string lower = name;
            for (auto& c : lower)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            if (lower == "set-cookie")
                joined += (joined.empty() ? "" : "\n") + value;
        }
        if (!joined.empty()) {
            setCookies["Set-Cookie"] = joined;
            auto cookies = NSHTTPCookie::cookiesWithResponseHeaderFields(setCookies, url);
            NSHTTPCookieStorage::sharedHTTPCookieStorage()->setCookies(cookies, url, url);
        }
        // Cookies are stored before this branch, so those set by a redirect are already there when
        // the next hop picks its own. A 3xx status without a usable Location fails the load.
        if (response.statusCode >= 300 && response.statusCode < 400) {
            auto location = response.valueForHTTPHeaderField("Location");
            auto next = location ? NSURL::URLWithStringRelativeToURL(*location, url) : nullptr;
            if (!next) {
                strong->fail(urlError(NSURLErrorBadServerResponse, "a redirect without a usable address", url->absoluteString()));
                return;
            }
            if (redirects >= kMaximumRedirects) {
                strong->fail(urlError(-1007, "too many redirects", url->absoluteString()));
                return;
            }
            auto keep = strong;
            // Asked before the scheme test below, so a redirect to an app link reaches the
            // delegate instead of failing as unsupported.
            if (auto d = strong->delegate(); d && !d->shouldStartLoadWithRequest(*strong, next, UIWebViewNavigationTypeOther)) {
                // The delegate caught the redirect: the load ends there.
                strong->m_loading = false;
                strong->fail(NSError::errorWithDomain(kWebKitErrorDomain, kFrameLoadInterrupted, "Frame load interrupted", Json { { "NSErrorFailingURLStringKey", next->absoluteString() } }));
                return;
            }
            if (!isLoadableScheme(next->scheme()) || next->scheme() == "about") {
                strong->fail(urlError(NSURLErrorUnsupportedURL, "unsupported URL", next->absoluteString()));
                return;
            }
            // The generation stays the same, since all hops belong to one load; the delegate gets
            // no second start call. m_current follows the hop so that history records the final
            // address.
            strong->m_current = next;
            strong->fetch(next, type, addToHistory, redirects + 1);
            return;
        }
        // Other statuses end here too: a 404 answer's body is shown as a page and reported as
        // finished.
        strong->finished(strong->m_current ? strong->m_current : url, response.body, addToHistory);
    });
}

void UIWebView::finished(const std::shared_ptr<NSURL>& url, const std::string& html, bool addToHistory)
{
    auto keep = self<UIWebView>();
    if (addToHistory) {
        m_history.resize(size_t(m_index + 1));
        // No text is stored for a fetched page, so reloading it or returning to it fetches it
        // again.
        m_history.push_back({ url, std::nullopt });
        m_index = long(m_history.size()) - 1;
    }
    m_current = url;
    m_engine->showDocument({ url, html });
    m_loading = false;
    showAddress();
    if (auto d = delegate())
        d->webViewDidFinishLoad(*this);
}

// Puts the address back to the entry at m_index before telling the delegate. With no history yet
// m_index is -1, and the failed address stays.
void UIWebView::fail(const NSError& error)
{
    auto keep = self<UIWebView>();
    m_loading = false;
    if (m_index >= 0 && m_index < long(m_history.size()))
        m_current = m_history[m_index].URL;
    showAddress();
    if (auto d = delegate())
        d->didFailLoadWithError(*this, error);
}

void UIWebView::stopLoading()
{
    if (!m_loading)
        return;
    m_engine->cancelFetch();
    // Raised so that a late answer cannot finish a load already reported as cancelled.
    ++m_generation;
    fail(urlError(NSURLErrorCancelled, "cancelled", m_current ? m_current->absoluteString() : ""));
}

void UIWebView::reload()
{
    if (m_index < 0 || m_index >= long(m_history.size()))
        return;
    // Text pages are shown again from the stored html; the others are fetched. The history is left
    // as it is.
    auto entry = m_history[m_index];
    navigate(entry.URL, UIWebViewNavigationTypeReload, false, entry.html);
}

void UIWebView::goBack()
{
    if (!canGoBack())
        return;
    // The index moves only if navigate went ahead, so a refusal by the delegate leaves the
    // position alone. From index 2 of three entries, entry 1 is loaded and m_index becomes 1;
    // entry 2 stays for goForward because nothing is added to history.
    auto entry = m_history[m_index - 1];
    if (navigate(entry.URL, UIWebViewNavigationTypeBackForward, false, entry.html))
        --m_index;
}

void UIWebView::goForward()
{
    if (!canGoForward())
        return;
    auto entry = m_history[m_index + 1];
    if (navigate(entry.URL, UIWebViewNavigationTypeBackForward, false, entry.html))
        ++m_index;
}

std::string UIWebView::stringByEvaluatingJavaScriptFromString(const std::string& script)
{
    return m_engine->evaluateScript(script);
}

std::string UIWebView::pageTitle() const
{
    return m_engine->documentTitle();
}

void UIWebView::showAddress()
{
    // A page of the app's own files shows its name only: where the app lives on the device is
    // nobody's business.
    std::optional<std::string> address;
    if (m_current)
        address = m_current->isFileURL() ? m_current->lastPathComponent() : m_current->absoluteString();
    m_addressLabel->setText(address);
    std::string title = m_engine->documentTitle();
    m_titleLabel->setText(title.empty() ? std::nullopt : std::optional<std::string>(title));
    // The title's height depends on its text, so its frame has to be worked out again.
    setNeedsLayout();
}

void UIWebView::layoutSubviews()
{
    UIView::layoutSubviews();
    CGRect b = bounds();
    m_scrollView->setFrame(b);
    m_addressLabel->setFrame(CGRectMake(0, 0, b.size.width, 20));
    // The title wraps within 10 points of margin on each side: a 320-point view gives it 300,
    // starting 10 points below the 20-point address strip.
    CGSize s = m_titleLabel->sizeThatFits(CGSizeMake(b.size.width - 20, 0));
    m_titleLabel->setFrame(CGRectMake(10, 30, b.size.width - 20, s.height));
}
