#pragma once
// The work viewer: one web page full screen (a published work, a banner, a help page, a message's
// link) with a spinner while it loads and a floating back arrow that walks back through the page
// history and then leaves. After every load it installs the share data hook in the page and keeps
// the title, description and thumbnail address a page reports through a "folioiosapp:" link.
// Both are done only for pages of the service's own hosts.
#include <UIKit/UIViewController.h>
#include <UIKit/UIWebView.h>

#include <memory>
#include <optional>
#include <string>

class UIActivityIndicatorView;
class UIButton;

class RZHotWorkPreViewController : public UIViewController, public UIWebViewDelegate {
public:
    static std::shared_ptr<RZHotWorkPreViewController> create();
    ~RZHotWorkPreViewController() override;

    const std::optional<std::string>& url() const { return m_url; }
    void setUrl(const std::optional<std::string>& url) { m_url = url; }

    std::weak_ptr<UIWebView> webView;
    std::shared_ptr<UIActivityIndicatorView> ac;
    std::shared_ptr<UIButton> backButton;

    // Share data, not a screen title: on this screen setTitle stores the page's title.
    const std::optional<std::string>& Title() const { return m_shareTitle; }
    void setTitle(const std::optional<std::string>& title) override { m_shareTitle = title; }
    std::optional<std::string> Description;
    std::optional<std::string> thumbnailURL;

    void back();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool prefersStatusBarHidden() override { return true; }
    UIStatusBarStyle preferredStatusBarStyle() override { return UIStatusBarStyleLightContent; }

    bool shouldStartLoadWithRequest(UIWebView&, const std::shared_ptr<NSURL>& request, UIWebViewNavigationType) override;
    void webViewDidStartLoad(UIWebView&) override;
    void webViewDidFinishLoad(UIWebView&) override;

protected:
    RZHotWorkPreViewController() = default;

private:
    std::optional<std::string> m_url;
    std::optional<std::string> m_shareTitle;
};
