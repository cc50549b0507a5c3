/*
 * Wires a web view to a custom bar and a spinner, so that the load callbacks turn the spinner on
 * and off and feed the bar its title. The factory adds the bar, then the web view; setUrl() starts
 * the load, and the delegate methods carry on from there. The bar and the web view are held
 * weakly, so their users lock them first and skip the step when they are gone.
 */
#include <Profile/Controller/RZProblemController.h>

#include <ChooseModel/View/RZChooseModelNavBar.h>
#include <Foundation/Log.h>
#include <Foundation/NSUserDefaults.h>
#include <Main/Category/NSObjectCategory.h>
#include <Main/Category/UIBarButtonItem+Category.h>
#include <Main/Other/RZHUDToast.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <UIKit/UIActivityIndicatorView.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIImage.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UINavigationItem.h>

namespace {
constexpr const char* kPageName = "常见问题";
}

std::shared_ptr<RZProblemController> RZProblemController::create()
{
    auto c = makeObject<RZProblemController>();
    // Both add to the screen's view, so it is loaded (and viewDidLoad has run) from here on.
    c->stupNavBar();
    c->setupWebView();
    return c;
}

void RZProblemController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    std::weak_ptr<RZProblemController> weak = self<RZProblemController>();
    // This button leaves the page at once, whereas the custom bar's goes through webBack() and the
    // visited pages. The screen owns the item and the item its block, so the block holds the
    // screen weakly; a strong hold would keep both alive after the pop.
    navigationItem()->setLeftBarButtonItem(UIBarButtonItemCategory::backItem([weak] {
        if (auto me = weak.lock())
            me->back();
    }));
}

void RZProblemController::stupNavBar()
{
    auto bar = RZChooseModelNavBar::create();
    bar->setCouldBack(true);
    bar->changeBtnTitle("返回");
    bar->setTitleWidth(120);
    std::weak_ptr<RZProblemController> weak = self<RZProblemController>();
    bar->setLeftBlock([weak] {
        if (auto me = weak.lock())
            me->webBack();
    });
    view()->addSubview(bar);
    customNar = bar;
}

void RZProblemController::setupWebView()
{
    // Before the web view exists, so its requests carry the app's user agent.
    NSUserDefaults::standardUserDefaults()->registerDefaults(Json { { "UserAgent", NSObjectCategory::getUserAgent() } });
    // The top 64 points stay free for the bar: a view of 320 × 568 gives a web view of 320 × 504
    // at y = 64.
    const CGSize size = view()->frame().size;
    auto web = UIWebView::create(CGRectMake(0, 64, size.width, size.height - 64));
    web->setDelegate(std::static_pointer_cast<UIWebViewDelegate>(self<RZProblemController>()));
    view()->addSubview(web);
    webView = web;
}

void RZProblemController::setUrl(const std::optional<std::string>& url)
{
    m_url = url;
    if (auto web = webView.lock())
        web->loadRequest(NSURL::URLWithString(url.value_or("")));
}

std::shared_ptr<UIActivityIndicatorView> RZProblemController::ac()
{
    if (!m_ac) {
        m_ac = UIActivityIndicatorView::create(UIActivityIndicatorViewStyleGray);
        m_ac->setFrame(CGRectMake(0, 0, 40, 40));
        // The centre is in the web view's own coordinates, since the spinner is added inside it:
        // 320 × 504 puts it at (160, 252).
        if (auto web = webView.lock()) {
            m_ac->setCenter(CGPointMake(web->frame().size.width / 2, web->frame().size.height / 2));
            m_ac->setHidesWhenStopped(true);
            web->addSubview(m_ac);
        }
    }
    return m_ac;
}

void RZProblemController::webBack()
{
    // A web view that is gone counts as having no earlier page, so the button still leaves the
    // screen.
    auto web = webView.lock();
    if (web && web->canGoBack()) {
        web->goBack();
        return;
    }
    back();
}

void RZProblemController::back()
{
    if (auto nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void RZProblemController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    UMAnalytics::beginLogPageView(kPageName);
}

void RZProblemController::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    UMAnalytics::endLogPageView(kPageName);
}

bool RZProblemController::shouldStartLoadWithRequest(UIWebView&, const std::shared_ptr<NSURL>&, UIWebViewNavigationType) { return true; }

void RZProblemController::webViewDidStartLoad(UIWebView&) { ac()->startAnimating(); }

void RZProblemController::webViewDidFinishLoad(UIWebView& web)
{
    ac()->stopAnimating();
    if (auto bar = customNar.lock())
        bar->setSelfTitle(web.stringByEvaluatingJavaScriptFromString("document.title"));
}

void RZProblemController::didFailLoadWithError(UIWebView&, const NSError& error)
{
    Log::debug("help page: the page could not be loaded", Json { { "domain", error.domain }, { "code", error.code }, { "error", error.localizedDescription } });
    // Runs for a cancelled load too, or the spinner would keep turning after it; just the toast
    // below depends on the kind of error.
    ac()->stopAnimating();
    // A load stopped on purpose is no failure to tell the user about.
    if (!(error.domain == NSURLErrorDomain && error.code == NSURLErrorCancelled))
        RZHUDToast::showError(std::string("出错啦"));
}
