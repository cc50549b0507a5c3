#include <Preview/RZHotWorkPreViewController.h>

#include <Foundation/NSUserDefaults.h>
#include <Main/Category/NSObjectCategory.h>
#include <Preview/RZPreviewBridge.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <UIKit/UIActivityIndicatorView.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIImage.h>
#include <UIKit/UINavigationController.h>

namespace {
constexpr const char* kPageName = "热门baner";
}

std::shared_ptr<RZHotWorkPreViewController> RZHotWorkPreViewController::create() { return makeObject<RZHotWorkPreViewController>(); }

RZHotWorkPreViewController::~RZHotWorkPreViewController() { webView.reset(); }

void RZHotWorkPreViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    automaticallyAdjustsScrollViewInsets = false;
    NSUserDefaults::standardUserDefaults()->registerDefaults(Json { { "UserAgent", NSObjectCategory::getUserAgent() } });
    auto web = UIWebView::create(CGRectMake(0, 0, view()->bounds().size.width, view()->bounds().size.height));
    web->setDelegate(std::static_pointer_cast<UIWebViewDelegate>(self<RZHotWorkPreViewController>()));
    view()->addSubview(web);
    webView = web;
    web->loadRequest(NSURL::URLWithString(m_url.value_or("")));

    backButton = UIButton::buttonWithType(UIButtonTypeCustom);
    backButton->setFrame(CGRectMake(10, 20, 34, 34));
    backButton->setImage(UIImage::imageNamed("back_btn_white"), UIControlStateNormal);
    std::weak_ptr<RZHotWorkPreViewController> weak = self<RZHotWorkPreViewController>();
    backButton->addAction([weak](UIControl&) {
        if (auto me = weak.lock())
            me->back();
    }, UIControlEventTouchUpInside);
    view()->addSubview(backButton);
}

void RZHotWorkPreViewController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    if (auto nav = navigationController())
        nav->setNavigationBarHidden(true, animated);
    UMAnalytics::beginLogPageView(kPageName);
}

void RZHotWorkPreViewController::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    if (auto nav = navigationController())
        nav->setNavigationBarHidden(false, animated);
    UMAnalytics::endLogPageView(kPageName);
}

void RZHotWorkPreViewController::back()
{
    auto web = webView.lock();
    if (web && web->canGoBack()) {
        web->goBack();
        return;
    }
    if (auto nav = navigationController())
        nav->popViewControllerAnimated(true);
}

bool RZHotWorkPreViewController::shouldStartLoadWithRequest(UIWebView& web, const std::shared_ptr<NSURL>& request, UIWebViewNavigationType)
{
    // Share data only from the service's pages; a short link changes nothing.
    if (request && RZPreviewBridge::isServiceHost(web.request()))
        if (auto data = RZPreviewBridge::readShareData(request->absoluteString())) {
            m_shareTitle = data->title;
            Description = data->description;
            thumbnailURL = data->thumbnail;
        }
    return true;
}

void RZHotWorkPreViewController::webViewDidStartLoad(UIWebView& web)
{
    if (!ac) {
        ac = UIActivityIndicatorView::create(UIActivityIndicatorViewStyleGray);
        ac->setFrame(CGRectMake(0, 0, 40, 40));
        ac->setCenter(CGPointMake(web.bounds().size.width / 2, web.bounds().size.height / 2));
        ac->setHidesWhenStopped(true);
        web.addSubview(ac);
    }
    ac->startAnimating();
}

void RZHotWorkPreViewController::webViewDidFinishLoad(UIWebView& web)
{
    if (ac)
        ac->stopAnimating();
    if (!RZPreviewBridge::isServiceHost(web.request()))
        return;
    web.stringByEvaluatingJavaScriptFromString(RZPreviewBridge::hookScript1);
    web.stringByEvaluatingJavaScriptFromString(RZPreviewBridge::hookScript2);
    web.stringByEvaluatingJavaScriptFromString(RZPreviewBridge::hookScript3);
}
