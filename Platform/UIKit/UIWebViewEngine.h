#pragma once
// What renders and runs pages behind a UIWebView. The web view keeps the platform's rules (the
// delegate's decisions, history, cookies, user agent, redirects); an engine fetches documents, holds
// the current page, runs scripts in it and tells the web view when the page wants to go elsewhere.
#include <Foundation/NSObject.h>
#include <Foundation/NSURL.h>
#include <Network/HTTPClient.h>
#include <Foundation/NSError.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum UIWebViewNavigationType {
    UIWebViewNavigationTypeLinkClicked,
    UIWebViewNavigationTypeFormSubmitted,
    UIWebViewNavigationTypeBackForward,
    UIWebViewNavigationTypeReload,
    UIWebViewNavigationTypeFormResubmitted,
    UIWebViewNavigationTypeOther,
};

// A fetched or given document.
struct WebDocument {
    std::shared_ptr<NSURL> URL;   // the base for relative links
    std::string html;
};

// The answer of one fetch: a document (any status), or a transport failure.
struct WebFetchResult {
    std::optional<HTTPResponse> response;   // file URLs answer 200 with the file as body
    std::optional<NSError> error;
};

class UIWebViewEngine : public NSObject {
public:
    using FetchDone = std::function<void(const WebFetchResult&)>;

    // Fetches `request` (http, https or file). `done` runs once on the main queue, unless the fetch
    // is cancelled first.
    virtual void fetch(const HTTPRequest& request, FetchDone done) = 0;
    virtual void cancelFetch() = 0;
    // Makes `document` the current page and runs its load-time scripts.
    virtual void showDocument(const WebDocument& document) = 0;
    // Runs a script in the current page; the result as text ("" when none).
    virtual std::string evaluateScript(const std::string& script) = 0;
    virtual std::string documentTitle() const = 0;

    // Set by the web view: the page asks to navigate (a link, a script). Returns whether the web view
    // went ahead (the delegate may refuse).
    std::function<bool(const std::shared_ptr<NSURL>&, UIWebViewNavigationType)> onNavigate;

protected:
    UIWebViewEngine() = default;
};
