/*
 * Gives a controller its view on first request, its place in a tree of parents and children, and
 * its appearance callbacks. An appearance change is a begin call followed by an end call, and both
 * pass from a controller down to its children. Presenting links a second chain of controllers
 * beside that tree, and dismissing cuts it. Both start the change on the two screens involved,
 * move or fade a view, and end the change in a shared finish step. Owning pointers run down to
 * children and presented controllers, weak ones run back up.
 */
#include <UIKit/UIViewController.h>

#include <UIKit/UIApplication.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIScrollView.h>
#include <UIKit/UITabBarController.h>
#include <UIKit/UITabBarItem.h>
#include <UIKit/UIView.h>
#include <UIKit/UIWindow.h>

#include <algorithm>

namespace {

constexpr double kPresentationDuration = 0.3;

// The window shows a root controller's view and lets it appear.
struct RootControllerHooks {
    RootControllerHooks()
    {
        // The hooks receive plain responders, and the cast yields null for one that is not a
        // controller.
        UIWindow::rootViewForController = [](const std::shared_ptr<UIResponder>& r) -> std::shared_ptr<UIView> {
            auto c = std::dynamic_pointer_cast<UIViewController>(r);
            return c ? c->view() : nullptr;
        };
        UIWindow::controllerDidBecomeRoot = [](const std::shared_ptr<UIResponder>& r, const std::shared_ptr<UIWindow>& window) {
            auto c = std::dynamic_pointer_cast<UIViewController>(r);
            if (!c)
                return;
            // Sized before the transition begins, so viewWillAppear already sees the window's
            // size.
            if (window)
                c->view()->setFrame(window->bounds());
            c->beginAppearanceTransition(true, false);
            c->endAppearanceTransition();
            if (auto app = UIApplication::sharedApplication())
                app->updateStatusBarAppearance();
        };
    }
};
// Constructing this object installs the hooks during static initialisation, with no call needed
// elsewhere.
RootControllerHooks g_rootControllerHooks;

} // namespace

// Events go from the controller to the view around its own view, then to the parent controller if
// there is no such view. A presenter is not consulted.
std::shared_ptr<UIResponder> UIViewController::nextResponder() const
{
    if (m_view)
        if (auto s = m_view->superview())
            return s;
    if (auto p = parentViewController())
        return p;
    return nullptr;
}

std::shared_ptr<UIViewController> UIViewController::create()
{
    return makeObject<UIViewController>();
}

UIViewController::UIViewController() = default;

UIViewController::~UIViewController() = default;

// Loads the view on first use. If the view is later set to null, the next call loads again and
// viewDidLoad runs again.
std::shared_ptr<UIView> UIViewController::view()
{
    if (!m_view && !m_loadingView) {
        // Guards against recursion: a loadView that calls view() gets the current pointer,
        // possibly null, instead of starting another load.
        m_loadingView = true;
        loadView();
        // Covers an override of loadView that sets no view.
        if (!m_view)
            setView(UIView::create(UIScreen::mainScreen()->bounds()));
        m_loadingView = false;
        // Runs with the view set and the guard cleared, so viewDidLoad can call view() freely.
        viewDidLoad();
    }
    return m_view;
}

void UIViewController::setView(const std::shared_ptr<UIView>& view)
{
    // The replaced view must stop naming this controller as its responder. Setting the same view
    // again skips this.
    if (m_view && m_view != view)
        m_view->setViewControllerResponder({});
    m_view = view;
    if (view)
        view->setViewControllerResponder(weakSelf<UIResponder>());
}

void UIViewController::loadView()
{
    setView(UIView::create(UIScreen::mainScreen()->bounds()));
}

// Updates only items that already exist. Those made later take m_title when they are created.
void UIViewController::setTitle(const std::optional<std::string>& title)
{
    m_title = title;
    if (m_navigationItem)
        m_navigationItem->setTitle(title);
    if (m_tabBarItem)
        m_tabBarItem->setTitle(title);
    if (auto nav = navigationController())
        nav->updateNavigationBar();
}

std::shared_ptr<UINavigationItem> UIViewController::navigationItem()
{
    if (!m_navigationItem) {
        m_navigationItem = UINavigationItem::create(m_title);
        // The controller owns the item and the item owns this callback, so a strong capture would
        // keep all of them alive forever.
        std::weak_ptr<UIViewController> weak = weakSelf<UIViewController>();
        m_navigationItem->onChange = [weak] {
            if (auto strong = weak.lock())
                if (auto nav = strong->navigationController())
                    nav->updateNavigationBar();
        };
    }
    return m_navigationItem;
}

std::shared_ptr<UITabBarItem> UIViewController::tabBarItem()
{
    if (!m_tabBarItem)
        m_tabBarItem = UITabBarItem::create(m_title, nullptr, nullptr);
    return m_tabBarItem;
}

// Links the controllers only and leaves their views to the caller. Null, the controller itself and
// an existing child are ignored, and a child of another parent is removed from there first.
// didMoveToParentViewController is not called here, so a caller that needs it must call it.
void UIViewController::addChildViewController(const std::shared_ptr<UIViewController>& child)
{
    if (!child || child.get() == this)
        return;
    if (auto old = child->parentViewController()) {
        if (old.get() == this)
            return;
        child->removeFromParentViewController();
    }
    child->willMoveToParentViewController(self<UIViewController>());
    child->m_parent = weakSelf<UIViewController>();
    m_children.push_back(child);
}

void UIViewController::removeFromParentViewController()
{
    auto parent = parentViewController();
    if (!parent)
        return;
    // The parent's list may hold the last strong reference, so erasing it could destroy this
    // object before the lines below run.
    auto keep = self<UIViewController>();
    std::erase(parent->m_children, keep);
    m_parent.reset();
    didMoveToParentViewController(nullptr);
}

void UIViewController::willMoveToParentViewController(const std::shared_ptr<UIViewController>&)
{
}

void UIViewController::didMoveToParentViewController(const std::shared_ptr<UIViewController>&)
{
}

// Finds the nearest navigation controller above this one. The search starts at the parent, so a
// navigation controller never returns itself.
std::shared_ptr<UINavigationController> UIViewController::navigationController() const
{
    for (auto p = parentViewController(); p; p = p->parentViewController())
        if (auto nav = std::dynamic_pointer_cast<UINavigationController>(p))
            return nav;
    return nullptr;
}

std::shared_ptr<UITabBarController> UIViewController::tabBarController() const
{
    for (auto p = parentViewController(); p; p = p->parentViewController())
        if (auto tab = std::dynamic_pointer_cast<UITabBarController>(p))
            return tab;
    return nullptr;
}

std::vector<std::shared_ptr<UIViewController>> UIViewController::childrenReceivingAppearance() const
{
    return m_children;
}

std::shared_ptr<UIViewController> UIViewController::frontViewController()
{
    return self<UIViewController>();
}

// Starts appearing or disappearing, first here and then in the children. Repeating the same
// direction does nothing, but the opposite one is accepted midway: appearing, then disappearing,
// then end gives viewDidDisappear without viewDidAppear.
void UIViewController::beginAppearanceTransition(bool isAppearing, bool animated)
{
    auto keep = self<UIViewController>();
    if (isAppearing) {
        if (m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing)
            return;
        // Loads the view first, so viewDidLoad comes before viewWillAppear.
        view();
        m_appearance = Appearance::Appearing;
        m_appearanceAnimated = animated;
        viewWillAppear(animated);
    } else {
        if (m_appearance == Appearance::Disappeared || m_appearance == Appearance::Disappearing)
            return;
        m_appearance = Appearance::Disappearing;
        m_appearanceAnimated = animated;
        viewWillDisappear(animated);
    }
    // The list is returned by value, so a child callback that adds or removes children does not
    // disturb this loop.
    for (const auto& child : childrenReceivingAppearance())
        child->beginAppearanceTransition(isAppearing, animated);
}

// Completes whichever change was begun, with the animated flag stored then. With none under way it
// returns without reaching the children, so an extra call is harmless.
void UIViewController::endAppearanceTransition()
{
    auto keep = self<UIViewController>();
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(m_appearanceAnimated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_appearanceAnimated);
    } else {
        return;
    }
    for (const auto& child : childrenReceivingAppearance())
        child->endAppearanceTransition();
}

// Looks at the controller's own view, then its ancestors, then its presenter. It reads m_view
// directly, so asking for the window never loads a view.
std::shared_ptr<UIWindow> UIViewController::viewWindow() const
{
    if (m_view)
        if (auto w = m_view->window())
            return w;
    for (auto p = parentViewController(); p; p = p->parentViewController())
        if (auto w = p->viewWindow())
            return w;
    if (auto presenter = m_presenting.lock())
        return presenter->viewWindow();
    return nullptr;
}

// Climbs through the parents, so a child inside a presented controller finds that controller's
// presenter too.
std::shared_ptr<UIViewController> UIViewController::presentingViewController() const
{
    for (auto c = std::const_pointer_cast<UIViewController>(self<UIViewController>()); c; c = c->parentViewController())
        if (auto p = c->m_presenting.lock())
            return p;
    return nullptr;
}

std::shared_ptr<UIViewController> UIViewController::frontPresentedViewController()
{
    auto c = self<UIViewController>();
    while (c->m_presented)
        c = c->m_presented;
    return c;
}

void UIViewController::presentViewController(const std::shared_ptr<UIViewController>& controller, bool animated, std::function<void()> completion)
{
    // A controller can be presented by one presenter at a time, and not while it is a child of
    // another controller. Such calls return without running the completion.
    if (!controller || controller->m_presenting.lock() || controller->parentViewController())
        return;
    // Full-screen presentations are made by the root of the window's chain, from its front-most
    // presented screen.
    auto root = self<UIViewController>();
    while (auto p = root->parentViewController())
        root = p;
    auto presenter = root->frontPresentedViewController();
    if (presenter->m_beingDismissed)
        presenter = presenter->presentingViewController() ? presenter->presentingViewController() : presenter;
    // The presenter owns the presented controller, and the link back is weak, so the pair forms no
    // ownership cycle.
    presenter->m_presented = controller;
    controller->m_presenting = presenter;
    controller->m_beingPresented = true;
    auto window = presenter->viewWindow();
    auto presentedView = controller->view();
    // These three styles leave the screen underneath visible. Any other style lets finish hide it.
    bool covers = controller->modalPresentationStyle != UIModalPresentationOverFullScreen && controller->modalPresentationStyle != UIModalPresentationCustom
        && controller->modalPresentationStyle != UIModalPresentationOverCurrentContext;
    CGRect area = window ? window->bounds() : UIScreen::mainScreen()->bounds();
    presentedView->setFrame(area);
    if (window)
        window->addSubview(presentedView);
    // The screen underneath starts to leave before the new one starts to appear, and finish ends
    // the two in the opposite order.
    presenter->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    if (auto app = UIApplication::sharedApplication())
        app->updateStatusBarAppearance();
    std::weak_ptr<UIViewController> weakPresenter = presenter;
    auto finish = [weakPresenter, controller, covers, completion] {
        controller->m_beingPresented = false;
        controller->endAppearanceTransition();
        if (auto p = weakPresenter.lock()) {
            p->endAppearanceTransition();
            // The screen underneath leaves the window while covered.
            if (covers && p->m_view && p->m_presented == controller)
                p->m_view->setHidden(true);
        }
        if (completion)
            completion();
    };
    // Without animation or a window everything, the completion included, runs inside this call.
    if (!animated || !window) {
        finish();
        return;
    }
    // A cross dissolve stays in place and starts transparent. Otherwise the view starts one height
    // lower: with an area at y 0 and height 480 it slides from 480 to 0.
    CGRect start = area;
    if (controller->modalTransitionStyle == UIModalTransitionStyleCrossDissolve)
        presentedView->setAlpha(0);
    else
        start.origin.y += area.size.height;
    presentedView->setFrame(start);
    UIView::animateWithDuration(kPresentationDuration, [presentedView, area] {
        presentedView->setFrame(area);
        presentedView->setAlpha(1);
    }, [finish](bool) { finish(); });
}

// Dismisses what this controller presented, or else the presented screen it belongs to. If A
// presents B and B presents C, a call on A removes B and C, while a call on B or C removes only C.
void UIViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion)
{
    std::shared_ptr<UIViewController> presenter;
    if (m_presented) {
        presenter = self<UIViewController>();
    } else {
        presenter = presentingViewController();
    }
    if (!presenter || !presenter->m_presented)
        return;
    auto dismissed = presenter->m_presented;
    auto top = dismissed->frontPresentedViewController();
    // Everything above the dismissed screen goes with it; only the front one is seen leaving.
    std::vector<std::shared_ptr<UIViewController>> chain;
    // Collected before the links are cut, since they are the path through the stack. The vector
    // then keeps these controllers alive until finish is done.
    for (auto c = dismissed; c; c = c->m_presented)
        chain.push_back(c);
    presenter->m_presented.reset();
    for (auto& c : chain) {
        c->m_beingDismissed = true;
        c->m_presenting.reset();
    }
    // Cuts the links inside the chain. The last controller has none, so the loop stops one short.
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        chain[i]->m_presented.reset();
    // Undoes the hiding done by a covering presentation, so the presenter shows behind the leaving
    // view.
    if (presenter->m_view)
        presenter->m_view->setHidden(false);
    // Only the front screen and the presenter change appearance. Screens between them began
    // disappearing when they were covered.
    top->beginAppearanceTransition(false, animated);
    presenter->beginAppearanceTransition(true, animated);
    if (auto app = UIApplication::sharedApplication())
        app->updateStatusBarAppearance();
    auto finish = [presenter, chain, top, completion] {
        top->endAppearanceTransition();
        for (auto& c : chain) {
            if (c->m_view)
                c->m_view->removeFromSuperview();
            c->m_beingDismissed = false;
        }
        presenter->endAppearanceTransition();
        if (completion)
            completion();
    };
    auto topView = top->m_view;
    if (!animated || !topView || !topView->window()) {
        finish();
        return;
    }
    // Views between the two would hide the presenter while the front one leaves, so they go before
    // the animation.
    for (auto& c : chain)
        if (c != top && c->m_view)
            c->m_view->removeFromSuperview();
    // Slides down by its own height: a view at y 0 with height 480 ends at 480. The front screen's
    // transition style decides between this and a fade, not that of the dismissed screen below it.
    CGRect end = topView->frame();
    end.origin.y += end.size.height;
    bool fade = top->modalTransitionStyle == UIModalTransitionStyleCrossDissolve;
    UIView::animateWithDuration(kPresentationDuration, [topView, end, fade] {
        if (fade)
            topView->setAlpha(0);
        else
            topView->setFrame(end);
    }, [finish](bool) { finish(); });
}

bool UIViewController::prefersStatusBarHidden()
{
    // The application-wide hiding is not followed here: a screen that hid it app-wide and went away
    // would take the bar from every silent screen after it (the tabs after a sign-in).
    return false;
}

UIStatusBarStyle UIViewController::preferredStatusBarStyle()
{
    auto app = UIApplication::sharedApplication();
    return app ? app->applicationStatusBarStyle() : UIStatusBarStyleDefault;
}

void UIViewController::setNeedsStatusBarAppearanceUpdate()
{
    if (auto app = UIApplication::sharedApplication())
        app->updateStatusBarAppearance();
}

// Makes room for bars by changing a scroll view's insets, keeping whatever else was added to them.
void UIViewController::adjustScrollViewInsets(CGFloat top, CGFloat bottom)
{
    if (!automaticallyAdjustsScrollViewInsets || !m_view)
        return;
    std::shared_ptr<UIScrollView> scroll = std::dynamic_pointer_cast<UIScrollView>(m_view);
    // Only the view itself or its first subview is considered.
    if (!scroll && !m_view->subviews().empty())
        scroll = std::dynamic_pointer_cast<UIScrollView>(m_view->subviews().front());
    if (!scroll)
        return;
    if (top == m_adjustedTop && bottom == m_adjustedBottom)
        return;
    UIEdgeInsets inset = scroll->contentInset();
    CGPoint offset = scroll->contentOffset();
    // Measured with the old inset, before it changes. Half a point of tolerance absorbs rounding.
    bool atTop = std::abs(offset.y + inset.top) < 0.5;
    // Adds only the difference from the last adjustment. An own inset of 10 becomes 74 for a top
    // of 64, and 54 when the top later shrinks to 44.
    inset.top += top - m_adjustedTop;
    inset.bottom += bottom - m_adjustedBottom;
    m_adjustedTop = top;
    m_adjustedBottom = bottom;
    scroll->setContentInset(inset);
    scroll->scrollIndicatorInsets = inset;
    // Content resting at the top follows the new inset, from an offset of -10 to -74 in that
    // example. Content scrolled elsewhere keeps its offset.
    if (atTop)
        scroll->setContentOffset(CGPointMake(offset.x, -inset.top));
}
