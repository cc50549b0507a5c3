#pragma once
// A web page in a view. The web view keeps the platform's rules — every navigation (a load, a link,
// a page script, a redirect, back and forward) is put to the delegate first; the user agent comes
// from the user default "UserAgent"; cookies of the shared store go with requests to the hosts they
// belong to and cookies the pages set are kept there; history allows back and forward — while an
// engine fetches and runs the pages (the scriptable engine by default). The view shows the current
// address and title. Failures (bad or unsupported URLs, transport errors, a stop) come to the
// delegate's did-fail call.
#include <UIKit/UIView.h>

#include <Foundation/NSURL.h>
#include <Foundation/NSURLRequest.h>
#include <Foundation/NSError.h>
#include <UIKit/UIWebViewEngine.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UILabel;
class UIScrollView;
class UIWebView;

class UIWebViewDelegate {
public:
    virtual ~UIWebViewDelegate() = default;
    // Returning false cancels the navigation (used to catch app links).
    virtual bool shouldStartLoadWithRequest(UIWebView&, const std::shared_ptr<NSURL>& /*request*/, UIWebViewNavigationType) { return true; }
    virtual void webViewDidStartLoad(UIWebView&) {}
    virtual void webViewDidFinishLoad(UIWebView&) {}
    virtual void didFailLoadWithError(UIWebView&, const NSError&) {}
};

class UIWebView : public UIView {
public:
    static std::shared_ptr<UIWebView> create(CGRect frame = CGRectZero);
    ~UIWebView() override;

    // The engine made for each new web view (tests and hosts may choose another).
    static inline std::function<std::shared_ptr<UIWebViewEngine>()> engineFactory;
    std::shared_ptr<UIWebViewEngine> engine() const { return m_engine; }

    std::shared_ptr<UIWebViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<UIWebViewDelegate>& d) { m_delegate = d; }

    void loadRequest(const std::shared_ptr<NSURL>& url);
    void loadRequest(const std::string& url) { loadRequest(NSURL::URLWithString(url)); }
    // The page engines fetch pages with GET, so only the request's address is used.
    void loadRequest(const NSURLRequest& request) { loadRequest(request.URL); }
    // Shows `html` as a page at `baseURL` (relative links resolve against it; none: "about:blank").
    void loadHTMLString(const std::string& html, const std::shared_ptr<NSURL>& baseURL);
    void stopLoading();
    void reload();
    bool canGoBack() const { return m_index > 0; }
    bool canGoForward() const { return m_index + 1 < long(m_history.size()); }
    void goBack();
    void goForward();
    bool isLoading() const { return m_loading; }
    // The current page's address (the one being loaded while a load runs).
    std::shared_ptr<NSURL> request() const { return m_current; }
    // Runs a script in the page and returns its result as text ("" when none).
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script);
    // The page's title as last loaded.
    std::string pageTitle() const;
    // The user agent requests carry.
    static std::string userAgent();

    bool scalesPageToFit = false;
    bool allowsInlineMediaPlayback = false;
    bool mediaPlaybackRequiresUserAction = true;
    unsigned long dataDetectorTypes = 0;
    std::shared_ptr<UIScrollView> scrollView();

    void layoutSubviews() override;

protected:
    explicit UIWebView(CGRect frame);
    void setup();

private:
    struct Entry {
        std::shared_ptr<NSURL> URL;
        std::optional<std::string> html; // a page given as text
    };
    // Puts a navigation to the delegate and starts it; returns whether it went ahead.
    bool navigate(const std::shared_ptr<NSURL>& url, UIWebViewNavigationType type, bool addToHistory, std::optional<std::string> html = std::nullopt);
    void fetch(const std::shared_ptr<NSURL>& url, UIWebViewNavigationType type, bool addToHistory, int redirects);
    void finished(const std::shared_ptr<NSURL>& url, const std::string& html, bool addToHistory);
    void fail(const NSError& error);
    void showAddress();

    std::shared_ptr<UIWebViewEngine> m_engine;
    std::weak_ptr<UIWebViewDelegate> m_delegate;
    std::vector<Entry> m_history;
    long m_index = -1;
    std::shared_ptr<NSURL> m_current;
    bool m_loading = false;
    uint64_t m_generation = 0;
    std::shared_ptr<UIScrollView> m_scrollView;
    std::shared_ptr<UILabel> m_addressLabel;
    std::shared_ptr<UILabel> m_titleLabel;
};
