#pragma once
// Weibo's in-app authorization page, the one web sign-in of the sign-in screen, the share page, the
// share sheet and the player: a web view with a close button that grows in over 0.25 s and then
// loads Weibo's authorization address, with a spinner while a page loads, and the token exchange.
//
// Only the registered redirect (`WeiboSDK::authorizationCodeFromRedirect` with
// `RZAppKeys::weiboRedirectURI()`) is caught; its "code" value is exchanged for a token and the
// redirect itself is never loaded. The exchange's form carries the client secret
// (`RZAppKeys::weiboAppSecret()` through `RZShareTargets::weiboTokenFields`), which the data layer
// logs only masked. An answer that is no token shows "出错啦!" and leaves the page open; so does a
// failed exchange. Once the page is closing, nothing that answers later has any effect.
#include <Foundation/Json.h>
#include <UIKit/UIWebView.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class UIActivityIndicatorView;

class RZWeiboSignInPage : public UIWebViewDelegate, public std::enable_shared_from_this<RZWeiboSignInPage> {
public:
    enum class Style {
        // The web view 10 points in from the sides and 20 from the top of the host view; the web view
        // itself grows and shrinks, the close button at its top left.
        Inset,
        // A white backdrop over the whole host (the key window) holding a shadowed web view 20 points in
        // and 30 down; the backdrop grows, fades in and shrinks, the close button on its corner.
        Sheet,
    };
    struct Handlers {
        // A token answer ("access_token"): the page is still open, the owner closes it.
        std::function<void(const Json& answer)> signedIn;
        // The close button.
        std::function<void()> closeTapped;
    };

    // Opens the page over `host` (nothing without a host).
    static std::shared_ptr<RZWeiboSignInPage> open(const std::shared_ptr<UIView>& host, Style style, Handlers handlers);
    ~RZWeiboSignInPage() override;

    const std::shared_ptr<UIWebView>& webView() const { return m_webView; }
    bool isOpen() const { return m_open; }
    // Loads the authorization address in the page's web view.
    void load();
    // Exchanges an authorization code for a token.
    void exchange(const std::string& code);
    // Shrinks away (0.25 s) and leaves its host; `then` runs once it is gone.
    void close(std::function<void()> then = {});
    // Leaves its host at once, without animation (a new page takes its place).
    void discard();

    bool shouldStartLoadWithRequest(UIWebView&, const std::shared_ptr<NSURL>& request, UIWebViewNavigationType) override;
    void webViewDidStartLoad(UIWebView& web) override;
    void webViewDidFinishLoad(UIWebView&) override;
    void didFailLoadWithError(UIWebView&, const NSError&) override;

private:
    RZWeiboSignInPage(Style style, Handlers handlers);
    void build(const std::shared_ptr<UIView>& host);
    void removeViews();

    Style m_style;
    Handlers m_handlers;
    std::shared_ptr<UIWebView> m_webView;
    std::weak_ptr<UIView> m_backdrop; // the sheet's backdrop
    std::weak_ptr<UIActivityIndicatorView> m_spinner;
    bool m_open = false;
};

// A screen or view that signs in to Weibo on the page: it keeps the open page and its web view,
// hears the token answer and the close button, and opens, loads and closes the page through these
// calls, so every owner runs the page the same way.
class RZWeiboSignInOwner {
public:
    virtual ~RZWeiboSignInOwner() = default;
    // The open page's web view (nothing while no page is open).
    std::shared_ptr<UIWebView> webView;
    // A token answer of the open page, which is still open.
    virtual void weiboSignedIn(const Json& answer) = 0;
    // The page's close button.
    virtual void cancelWeibo() = 0;

protected:
    // Opens the page over `host` in place of one still open (which goes at once).
    void openWeiboPage(const std::weak_ptr<RZWeiboSignInOwner>& self, const std::shared_ptr<UIView>& host, RZWeiboSignInPage::Style style);
    // Loads the authorization address in `web`, when it is the open page's.
    void loadWeiboPage(const std::shared_ptr<UIWebView>& web);
    void exchangeWeiboCode(const std::string& code);
    // Closes the open page; `then` runs once it is gone, and at once without a page when
    // `thenWithoutPage`.
    void closeWeiboPage(const std::weak_ptr<RZWeiboSignInOwner>& self, std::function<void()> then, bool thenWithoutPage);
    bool weiboPageOpen() const { return m_weiboPage && m_weiboPage->isOpen(); }

private:
    std::shared_ptr<RZWeiboSignInPage> m_weiboPage;
};
