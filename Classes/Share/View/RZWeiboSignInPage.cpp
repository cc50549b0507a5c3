/*
 * Runs Weibo's web sign-in over a host view and manages the page for its owner. The page grows in,
 * loads the authorize address, catches the redirect that carries the code and trades that code for
 * a token, which goes to the signedIn handler; closing is left to the owner. m_open is true from
 * build() until close() or discard(), and late animation ends and network answers check it before
 * acting. The owner part keeps at most one page, forwards its two handlers and mirrors its web
 * view in webView.
 */
#include <Share/View/RZWeiboSignInPage.h>

#include <Foundation/NSUserDefaults.h>
#include <Main/Category/NSObjectCategory.h>
#include <Main/Other/RZAppKeys.h>
#include <Main/Other/RZHUDToast.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <QuartzCore/CALayer.h>
#include <SDK/Weibo/WeiboSDK.h>
#include <Share/Model/RZShareTargets.h>
#include <UIKit/UIActivityIndicatorView.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>

RZWeiboSignInPage::RZWeiboSignInPage(Style style, Handlers handlers) : m_style(style), m_handlers(std::move(handlers)) {}

RZWeiboSignInPage::~RZWeiboSignInPage() = default;

std::shared_ptr<RZWeiboSignInPage> RZWeiboSignInPage::open(const std::shared_ptr<UIView>& host, Style style, Handlers handlers)
{
    // Without a host there is no page at all, and openWeiboPage then leaves webView null.
    if (!host)
        return nullptr;
    std::shared_ptr<RZWeiboSignInPage> page(new RZWeiboSignInPage(style, std::move(handlers)));
    // The shared pointer must exist before build(), which calls weak_from_this and
    // shared_from_this.
    page->build(host);
    return page;
}

void RZWeiboSignInPage::build(const std::shared_ptr<UIView>& host)
{
    // Weibo's pages see the app's own agent: registered before the web view is made.
    NSUserDefaults::standardUserDefaults()->registerDefaults(Json { { "UserAgent", NSObjectCategory::getUserAgent() } });
    const CGRect b = host->bounds();
    // The web view hangs on the page and the button on the web view or the backdrop, so the
    // button's action must not own the page.
    std::weak_ptr<RZWeiboSignInPage> weak = weak_from_this();

    auto close = UIButton::buttonWithType(UIButtonTypeCustom);
    close->setFrame(CGRectMake(0, 0, 30, 30));
    close->setImage(UIImage::imageNamed("close"), UIControlStateNormal);
    close->setAccessibilityLabel(std::string("关闭"));
    close->addAction([weak](UIControl&) {
        auto me = weak.lock();
        if (me && me->m_handlers.closeTapped)
            me->m_handlers.closeTapped();
    }, UIControlEventTouchUpInside);

    // The view that grows in and shrinks away.
    std::shared_ptr<UIView> grows;
    if (m_style == Style::Sheet) {
        auto back = UIView::create(b);
        back->setBackgroundColor(UIColor::whiteColor());
        back->setAlpha(0);
        host->addSubview(back);
        // The host's view tree keeps the backdrop alive; close() and removeViews() therefore have
        // to cope with it being gone.
        m_backdrop = back;
        // In a 320 x 568 host this is 280 x 518 at (20, 30), leaving a margin of 20 at the sides
        // and bottom.
        m_webView = UIWebView::create(CGRectMake(20, 30, b.size.width - 40, b.size.height - 50));
        m_webView->setDelegate(shared_from_this());
        m_webView->layer()->setShadowColor(UIColor::blackColor()->CGColor());
        m_webView->layer()->setShadowOffset(CGSizeMake(0, 0.1));
        m_webView->layer()->setShadowOpacity(0.6);
        back->addSubview(m_webView);
        close->setCenter(CGPointMake(20, 30));
        // The button is centred on the web view's corner, so three quarters of it lie outside. As
        // a child of the web view it would get no touches there; as its sibling above, it takes
        // them all over.
        back->insertSubviewAboveSubview(close, m_webView);
        grows = back;
    } else {
        m_webView = UIWebView::create(CGRectMake(10, 20, b.size.width - 20, b.size.height - 20));
        m_webView->setDelegate(shared_from_this());
        host->addSubview(m_webView);
        m_webView->addSubview(close);
        grows = m_webView;
    }
    m_open = true;

    // Comes after the frames are set: a view's frame is not meaningful once its transform is not
    // the identity.
    grows->setTransform(CGAffineTransformMakeScale(0, 0));
    std::weak_ptr<UIView> weakGrows = grows;
    UIView::animateWithDuration(0.25, [weakGrows] {
        if (auto g = weakGrows.lock()) {
            g->setTransform(CGAffineTransformIdentity);
            g->setAlpha(1);
        }
    }, [weak](bool) {
        // Closed before it had grown in: nothing is loaded.
        if (auto me = weak.lock(); me && me->m_open)
            me->load();
    });
}

void RZWeiboSignInPage::load()
{
    if (m_webView)
        m_webView->loadRequest(RZShareTargets::weiboAuthorizeURL());
}

bool RZWeiboSignInPage::shouldStartLoadWithRequest(UIWebView&, const std::shared_ptr<NSURL>& request, UIWebViewNavigationType)
{
    if (!request)
        return true;
    // Only the registered redirect carries the code; the redirect address is no page of ours and is
    // never loaded.
    if (auto code = WeiboSDK::authorizationCodeFromRedirect(request->absoluteString(), RZAppKeys::weiboRedirectURI())) {
        // Returning false stops the navigation, while the exchange goes on by itself.
        exchange(*code);
        return false;
    }
    return true;
}

void RZWeiboSignInPage::exchange(const std::string& code)
{
    std::weak_ptr<RZWeiboSignInPage> weak = weak_from_this();
    // The form carries the client secret: the data layer logs only masked parameters.
    RZNetWorkTool::postWithURL(RZShareTargets::weiboTokenURL(), RZShareTargets::weiboTokenFields(code),
        [weak](const Json& answer) {
            auto me = weak.lock();
            // Closed while the token was on its way: nobody is signed in by it.
            if (!me || !me->m_open)
                return;
            // An answer can arrive without error and still hold no token; it is handled like a
            // failed request, and the user can try again on the open page.
            if (!RZShareTargets::isWeiboTokenAnswer(answer)) {
                RZHUDToast::showError(std::string("出错啦!"));
                return; // the page stays open
            }
            if (me->m_handlers.signedIn)
                me->m_handlers.signedIn(answer);
        },
        [weak](const RZFailure&) {
            auto me = weak.lock();
            if (!me || !me->m_open)
                return;
            RZHUDToast::showError(std::string("出错啦!"));
        });
}

void RZWeiboSignInPage::webViewDidStartLoad(UIWebView& web)
{
    // The spinner belongs to the web view it is added to; the page only refers to it weakly.
    auto spinner = UIActivityIndicatorView::create(UIActivityIndicatorViewStyleWhiteLarge);
    spinner->setColor(UIColor::grayColor());
    spinner->setFrame(CGRectMake(0, 0, 80, 80));
    spinner->setCenter(CGPointMake(web.bounds().size.width / 2, web.bounds().size.height / 2));
    spinner->setHidesWhenStopped(true);
    web.addSubview(spinner);
    spinner->startAnimating();
    m_spinner = spinner;
}

void RZWeiboSignInPage::webViewDidFinishLoad(UIWebView&)
{
    if (auto spinner = m_spinner.lock())
        spinner->stopAnimating();
}

void RZWeiboSignInPage::didFailLoadWithError(UIWebView&, const NSError&)
{
    if (auto spinner = m_spinner.lock())
        spinner->stopAnimating();
}

void RZWeiboSignInPage::removeViews()
{
    // In the style without a backdrop the web view is the only view to remove, and the close
    // button goes with it as its child.
    if (m_webView)
        m_webView->removeFromSuperview();
    if (auto back = m_backdrop.lock())
        back->removeFromSuperview();
}

void RZWeiboSignInPage::close(std::function<void()> then)
{
    // Cleared before anything else, so that a token answer or the end of the growing animation
    // arriving during the shrink does nothing.
    m_open = false;
    if (m_webView)
        m_webView->stopLoading();
    std::shared_ptr<UIView> shrinks = m_style == Style::Sheet ? m_backdrop.lock() : std::static_pointer_cast<UIView>(m_webView);
    // With nothing left to animate, the views go and `then` runs before close() returns; otherwise
    // it runs about 0.25 s later. Callers must allow for both.
    if (!shrinks) {
        removeViews();
        if (then)
            then();
        return;
    }
    // Its owner keeps the page while it shrinks; the animation holds it weakly (the page holds the
    // view the animation runs on, and a fade cut short must not keep both alive).
    std::weak_ptr weakPage = shared_from_this();
    std::weak_ptr<UIView> weakShrinks = shrinks;
    UIView::animateWithDuration(0.25, [weakShrinks] {
        if (auto s = weakShrinks.lock())
            s->setTransform(CGAffineTransformMakeScale(0, 0));
    }, [weakPage, then](bool) {
        if (auto page = weakPage.lock())
            page->removeViews();
        // Runs even if the page has gone meanwhile, and after the views are removed.
        if (then)
            then();
    });
}

void RZWeiboSignInPage::discard()
{
    // The abrupt counterpart of close(): no animation and no callback, for a page that is about to
    // be replaced.
    m_open = false;
    if (m_webView)
        m_webView->stopLoading();
    removeViews();
}

// --- Owners ---------------------------------------------------------------------------------------

void RZWeiboSignInOwner::openWeiboPage(const std::weak_ptr<RZWeiboSignInOwner>& self, const std::shared_ptr<UIView>& host,
    RZWeiboSignInPage::Style style)
{
    // The old page is taken down at once, so two pages never stand over the host together.
    if (m_weiboPage)
        m_weiboPage->discard();
    // The owner holds the page and the page holds these handlers, hence the weak `self`; once the
    // owner is gone, both do nothing.
    m_weiboPage = RZWeiboSignInPage::open(host, style,
        { [self](const Json& answer) {
             if (auto me = self.lock())
                 me->weiboSignedIn(answer);
         },
            [self] {
                if (auto me = self.lock())
                    me->cancelWeibo();
            } });
    webView = m_weiboPage ? m_weiboPage->webView() : nullptr;
}

void RZWeiboSignInOwner::loadWeiboPage(const std::shared_ptr<UIWebView>& web)
{
    // A web view left from an earlier page does not match and is ignored.
    if (m_weiboPage && web && web == m_weiboPage->webView())
        m_weiboPage->load();
}

void RZWeiboSignInOwner::exchangeWeiboCode(const std::string& code)
{
    // Without a page the code is dropped, since the page makes the request.
    if (m_weiboPage)
        m_weiboPage->exchange(code);
}

void RZWeiboSignInOwner::closeWeiboPage(const std::weak_ptr<RZWeiboSignInOwner>& self, std::function<void()> then, bool thenWithoutPage)
{
    auto page = m_weiboPage;
    if (!page) {
        // With no page to wait for, `then` runs immediately, but only if the caller asked for
        // that; otherwise it is dropped.
        if (thenWithoutPage && then)
            then();
        return;
    }
    std::weak_ptr<RZWeiboSignInPage> weakPage = page;
    page->close([self, weakPage, then] {
        // If the owner has gone, `then` is dropped too, so it may count on the owner being there.
        auto me = self.lock();
        if (!me)
            return;
        // A page opened meanwhile stays.
        if (me->m_weiboPage && me->m_weiboPage == weakPage.lock()) {
            // The first test matters because two null pointers would compare equal. If page A is
            // closing and B is opened within the 0.25 s, m_weiboPage is B and is left alone, yet
            // A's `then` still runs. Until this reset the owner keeps the closing page alive.
            me->m_weiboPage.reset();
            me->webView.reset();
        }
        if (then)
            then();
    });
}
