#pragma once
// An in-app page of the static page host (the frequently asked questions "/qa/index.html", the
// thanks page "/thanks/100.html"): a web view under the kit's custom bar, a spinner while a page
// loads, the page's own title in the bar once loaded, and a back button that first walks back
// through the pages visited here. The view is built during create(), so the opener's order is
// create(), setUrl(), setTitle(), push. A page that fails stops the spinner and shows "出错啦".
#include <UIKit/UIViewController.h>
#include <UIKit/UIWebView.h>

#include <memory>
#include <optional>
#include <string>

class RZChooseModelNavBar;
class UIActivityIndicatorView;

class RZProblemController : public UIViewController, public UIWebViewDelegate {
public:
    static std::shared_ptr<RZProblemController> create();

    const std::optional<std::string>& url() const { return m_url; }
    // Stores the address and loads it.
    void setUrl(const std::optional<std::string>& url);

    // Held by the screen's view.
    std::weak_ptr<UIWebView> webView;
    std::weak_ptr<RZChooseModelNavBar> customNar;
    // The loading spinner, made on first use.
    std::shared_ptr<UIActivityIndicatorView> ac();

    void back();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    bool shouldStartLoadWithRequest(UIWebView&, const std::shared_ptr<NSURL>& request, UIWebViewNavigationType) override;
    void webViewDidStartLoad(UIWebView&) override;
    void webViewDidFinishLoad(UIWebView&) override;
    void didFailLoadWithError(UIWebView&, const NSError& error) override;

protected:
    RZProblemController() = default;

private:
    void stupNavBar();
    void setupWebView();
    // The custom bar's back: a page back while there is one, else leave.
    void webBack();

    std::optional<std::string> m_url;
    std::shared_ptr<UIActivityIndicatorView> m_ac;
};
