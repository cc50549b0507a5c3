/*
 * Keeps the stack of screens and swaps their views under the bar. A push, a pop or a new list
 * first calls finishTransition(), so that no two changes overlap, then edits m_stack and hands the
 * old and new top to transition(). That one puts the new view in and either starts the slide or
 * finishes at once. m_stack therefore already holds the final state while a slide runs, and
 * m_transition is what tells the other methods that views are still moving. finishTransition()
 * does the cleaning up: views, appearance calls, parents and the delegate.
 */
#include <UIKit/UINavigationController.h>

#include <UIKit/UIApplication.h>
#include <UIKit/UIPanGestureRecognizer.h>
#include <UIKit/UINavigationBar.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITabBar.h>
#include <UIKit/UITabBarController.h>
#include <UIKit/UIView.h>
#include <UIKit/UIWindow.h>

#include <algorithm>

namespace {

constexpr double kPushDuration = 0.35;
// With the bar's height this makes the 64 points that a shown bar takes from the top of the
// content.
constexpr CGFloat kStatusBarHeight = 20;
constexpr CGFloat kBarHeight = 44;

} // namespace

// One change of the top screen, from transition() to finishTransition(). Holding the screens here
// keeps them alive until the slide has ended, even when the stack has dropped them.
struct UINavigationController::Transition {
    std::shared_ptr<UIViewController> from;
    std::shared_ptr<UIViewController> to;
    bool push = true;
    // What really happens, not what the caller asked for: it stays false when the container is not
    // on screen.
    bool animated = false;
    // Whether appearance calls were begun. It is stored because the container's own state may
    // change during the slide, and each begin needs its matching end.
    bool visible = false;
    // Screens taken off the stack by this change; they leave their parent when it ends.
    std::vector<std::shared_ptr<UIViewController>> removed;
};

std::shared_ptr<UINavigationController> UINavigationController::create()
{
    return makeObject<UINavigationController>();
}

std::shared_ptr<UINavigationController> UINavigationController::initWithRootViewController(const std::shared_ptr<UIViewController>& root)
{
    auto nav = makeObject<UINavigationController>();
    if (root)
        nav->setViewControllers({ root }, false);
    return nav;
}

UINavigationController::UINavigationController() = default;

std::shared_ptr<UINavigationBar> UINavigationController::navigationBar()
{
    if (!m_bar) {
        CGRect screen = UIScreen::mainScreen()->bounds();
        m_bar = UINavigationBar::create(CGRectMake(0, kStatusBarHeight, screen.size.width, kBarHeight));
        // The controller owns the bar, and the bar owns this callback, so a strong pointer would
        // form a cycle.
        std::weak_ptr<UINavigationController> weak = weakSelf<UINavigationController>();
        m_bar->onBack = [weak] {
            if (auto strong = weak.lock())
                strong->popViewControllerAnimated(true);
        };
    }
    return m_bar;
}

std::shared_ptr<UIGestureRecognizer> UINavigationController::interactivePopGestureRecognizer()
{
    if (!m_popGesture)
        m_popGesture = UIPanGestureRecognizer::create();
    return m_popGesture;
}

void UINavigationController::loadView()
{
    auto v = UIView::create(UIScreen::mainScreen()->bounds());
    v->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // Comes before layoutContent(), which returns at once while no view is loaded.
    setView(v);
    v->addSubview(navigationBar());
    if (auto top = topViewController()) {
        // Goes below the bar, as content under a translucent bar fills the whole view and would
        // otherwise cover it.
        v->insertSubviewBelowSubview(top->view(), m_bar);
        layoutContent();
    }
    updateNavigationBar();
}

std::shared_ptr<UIViewController> UINavigationController::visibleViewController() const
{
    auto top = topViewController();
    if (top && top->presentedViewController())
        return top->frontPresentedViewController();
    return top;
}

// Empty during a change, because transition() and finishTransition() send the calls to both
// screens themselves.
std::vector<std::shared_ptr<UIViewController>> UINavigationController::childrenReceivingAppearance() const
{
    if (m_transition)
        return {};
    if (auto top = topViewController())
        return { top };
    return {};
}

std::shared_ptr<UIViewController> UINavigationController::frontViewController()
{
    if (auto top = topViewController())
        return top->frontViewController();
    return self<UIViewController>();
}

// Looks at the whole stack, not just the top. With A, B and C stacked and only B asking, the tab
// bar stays hidden on C and returns after popping to A.
bool UINavigationController::hidesBottomBar() const
{
    return std::any_of(m_stack.begin(), m_stack.end(), [](const auto& c) { return c->hidesBottomBarWhenPushed; });
}

// Under an opaque bar the content starts at y 64, so a view 480 high leaves 416. With a
// translucent or hidden bar it fills the bounds, and layoutContent() makes up for the covered part
// with insets.
CGRect UINavigationController::contentFrameFor(const std::shared_ptr<UIViewController>&) const
{
    // Asking for view() would load it, so the screen's bounds stand in until then. The cast is
    // there because view() is not const.
    CGRect b = isViewLoaded() ? const_cast<UINavigationController*>(this)->view()->bounds() : UIScreen::mainScreen()->bounds();
    if (!m_barHidden && m_bar && !m_bar->isTranslucent())
        return CGRectMake(0, kStatusBarHeight + kBarHeight, b.size.width, std::max<CGFloat>(0, b.size.height - kStatusBarHeight - kBarHeight));
    return b;
}

void UINavigationController::layoutContent()
{
    if (!isViewLoaded())
        return;
    auto v = view();
    CGRect b = v->bounds();
    auto bar = navigationBar();
    bar->setFrame(CGRectMake(0, m_barHidden ? -kBarHeight : kStatusBarHeight, b.size.width, kBarHeight));
    bar->setHidden(m_barHidden);
    auto top = topViewController();
    if (!top)
        return;
    // During a slide the top view's frame belongs to the animation; setting it here would make the
    // view jump to its end position.
    if (!m_transition)
        top->view()->setFrame(contentFrameFor(top));
    bool statusBarShown = true;
    if (auto app = UIApplication::sharedApplication())
        statusBarShown = !app->isStatusBarHidden();
    // 20 with the bar hidden and the status bar shown, 64 under a translucent bar, and 0 under an
    // opaque one, where the frame already starts below the bar.
    CGFloat topInset = 0;
    if (m_barHidden)
        topInset = statusBarShown ? kStatusBarHeight : 0;
    else if (bar->isTranslucent())
        topInset = kStatusBarHeight + kBarHeight;
    // Only a translucent tab bar that is really showing has content running beneath it.
    CGFloat bottomInset = 0;
    if (auto tab = tabBarController(); tab && !hidesBottomBar() && tab->tabBar()->isTranslucent() && !tab->tabBar()->isHidden())
        bottomInset = tab->tabBar()->frame().size.height;
    // Screens lower in the stack get the insets as well, so they are right when a pop uncovers
    // them. Unloaded ones are skipped rather than made to load.
    for (const auto& c : m_stack)
        if (c->isViewLoaded())
            c->adjustScrollViewInsets(topInset, bottomInset);
}

void UINavigationController::viewWillLayoutSubviews()
{
    layoutContent();
}

void UINavigationController::updateNavigationBar()
{
    auto bar = navigationBar();
    auto top = topViewController();
    std::shared_ptr<UINavigationItem> back;
    // The back button is named after the screen just below the top; a single screen has none and
    // gets no button.
    if (m_stack.size() > 1)
        back = m_stack[m_stack.size() - 2]->navigationItem();
    bar->setItems(top ? top->navigationItem() : nullptr, back, m_stack.size() > 1);
}

UIStatusBarStyle UINavigationController::preferredStatusBarStyle()
{
    if (m_barHidden)
        return UIViewController::preferredStatusBarStyle();
    return navigationBar()->barStyle == UIBarStyleBlack ? UIStatusBarStyleLightContent : UIStatusBarStyleDefault;
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    if (m_barHidden == hidden)
        return;
    m_barHidden = hidden;
    setNeedsStatusBarAppearanceUpdate();
    // Without a view the flag alone is enough, as layoutContent() reads it later.
    if (!isViewLoaded())
        return;
    auto bar = navigationBar();
    if (!animated) {
        layoutContent();
        return;
    }
    CGRect b = view()->bounds();
    // A hidden bar could not be seen sliding, so it is shown first and put at the end it starts
    // from.
    bar->setHidden(false);
    CGRect shown = CGRectMake(0, kStatusBarHeight, b.size.width, kBarHeight);
    CGRect gone = CGRectMake(0, -kBarHeight, b.size.width, kBarHeight);
    bar->setFrame(hidden ? shown : gone);
    std::weak_ptr<UINavigationController> weak = weakSelf<UINavigationController>();
    UIView::animateWithDuration(0.2, [bar, hidden, shown, gone] { bar->setFrame(hidden ? gone : shown); }, [weak](bool) {
        if (auto strong = weak.lock())
            strong->layoutContent();
    });
    // Gives the content its new frame and insets now instead of when the slide ends.
    layoutContent();
    // layoutContent() has just hidden a leaving bar. It has to stay visible for the slide; the
    // completion's layoutContent() hides it again.
    bar->setHidden(false);
}

void UINavigationController::tabBarVisibilityChanged(bool animated)
{
    if (auto tab = tabBarController())
        tab->updateTabBarVisibility(animated);
}

// Does nothing for null, for a screen already in the stack and for one that has a parent
// elsewhere.
void UINavigationController::pushViewController(const std::shared_ptr<UIViewController>& controller, bool animated)
{
    if (!controller || std::find(m_stack.begin(), m_stack.end(), controller) != m_stack.end() || controller->parentViewController())
        return;
    finishTransition();
    auto from = topViewController();
    addChildViewController(controller);
    // Set before transition(), so that it already holds when the appearance calls begin;
    // finishTransition() clears it.
    controller->m_movingToParent = true;
    m_stack.push_back(controller);
    transition(from, controller, true, animated);
}

std::shared_ptr<UIViewController> UINavigationController::popViewControllerAnimated(bool animated)
{
    finishTransition();
    if (m_stack.size() < 2)
        return nullptr;
    auto from = m_stack.back();
    m_stack.pop_back();
    from->m_movingFromParent = true;
    auto to = topViewController();
    transition(from, to, false, animated);
    // m_transition is still set only if a slide is running, and then the screen keeps its parent
    // until the end. Otherwise finishTransition() has already gone through its list, and an entry
    // added now would be missed.
    if (m_transition)
        m_transition->removed.push_back(from);
    else
        from->removeFromParentViewController();
    return from;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToViewController(const std::shared_ptr<UIViewController>& controller, bool animated)
{
    finishTransition();
    auto it = std::find(m_stack.begin(), m_stack.end(), controller);
    // A screen that is not in the stack, or is already on top, leaves everything as it is.
    if (it == m_stack.end() || it + 1 == m_stack.end())
        return {};
    // Copied before the erase, which drops the stack's own pointers. Going from A, B, C, D to B
    // gives C and D; only D is seen to slide out, and C goes without being shown.
    std::vector<std::shared_ptr<UIViewController>> popped(it + 1, m_stack.end());
    auto from = m_stack.back();
    m_stack.erase(it + 1, m_stack.end());
    from->m_movingFromParent = true;
    transition(from, controller, false, animated);
    for (auto& c : popped) {
        if (m_transition)
            m_transition->removed.push_back(c);
        else
            c->removeFromParentViewController();
    }
    return popped;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToRootViewControllerAnimated(bool animated)
{
    // front() is undefined on an empty vector.
    if (m_stack.empty())
        return {};
    return popToViewController(m_stack.front(), animated);
}

// Nulls and repeats are skipped, so A, null, A, B becomes A, B. Screens found in both the old and
// the new list keep their parent.
void UINavigationController::setViewControllers(const std::vector<std::shared_ptr<UIViewController>>& controllers, bool animated)
{
    finishTransition();
    auto from = topViewController();
    auto old = m_stack;
    m_stack.clear();
    for (const auto& c : controllers) {
        if (!c || std::find(m_stack.begin(), m_stack.end(), c) != m_stack.end())
            continue;
        if (c->parentViewController().get() != this)
            addChildViewController(c);
        m_stack.push_back(c);
    }
    auto to = topViewController();
    std::vector<std::shared_ptr<UIViewController>> removed;
    for (auto& c : old)
        if (std::find(m_stack.begin(), m_stack.end(), c) == m_stack.end())
            removed.push_back(c);
    if (from != to) {
        // A top that is new to the stack slides in as a push; one that was already there is
        // uncovered as a pop. From A, B, C, the list A, D pushes and the list A, B pops.
        bool push = std::find(old.begin(), old.end(), to) == old.end();
        transition(from, to, push, animated);
    } else {
        // The top stays, but the screen below it may differ, and with it the back button.
        updateNavigationBar();
    }
    for (auto& c : removed) {
        if (m_transition)
            m_transition->removed.push_back(c);
        else
            c->removeFromParentViewController();
    }
}

void UINavigationController::transition(const std::shared_ptr<UIViewController>& from, const std::shared_ptr<UIViewController>& to, bool push, bool animated)
{
    updateNavigationBar();
    tabBarVisibilityChanged(animated);
    // Nothing to slide: either loadView() will put the top view in later, or the stack is now
    // empty and only the old view has to go.
    if (!isViewLoaded() || !to) {
        if (from && from->isViewLoaded())
            from->view()->removeFromSuperview();
        return;
    }
    auto container = view();
    bool visible = m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing;
    auto t = std::make_shared<Transition>();
    t->from = from;
    t->to = to;
    t->push = push;
    t->animated = animated && visible && container->window();
    t->visible = visible;
    m_transition = t;
    auto toView = to->view();
    // A pushed view covers the old one. On a pop the new view goes beneath the leaving one, which
    // uncovers it as it slides away.
    if (push || !from || !from->isViewLoaded())
        container->insertSubviewBelowSubview(toView, navigationBar());
    else
        container->insertSubviewBelowSubview(toView, from->view());
    toView->setFrame(contentFrameFor(to));
    layoutContent();
    if (auto d = delegate())
        d->willShowViewController(*this, to, animated);
    if (visible) {
        if (from)
            from->beginAppearanceTransition(false, t->animated);
        to->beginAppearanceTransition(true, t->animated);
    }
    if (!t->animated) {
        finishTransition();
        return;
    }
    CGRect frame = toView->frame();
    CGFloat w = container->bounds().size.width;
    auto fromView = from && from->isViewLoaded() ? from->view() : nullptr;
    CGRect fromFrame = fromView ? fromView->frame() : CGRectZero;
    // The lower view moves only 0.3 of the width, more slowly than the upper one. At width 320 a
    // push brings the new view from x 320 while the old one goes to -96; a pop runs the same way
    // back.
    CGRect toStart = CGRectOffset(frame, push ? w : -w * 0.3, 0);
    CGRect fromEnd = CGRectOffset(fromFrame, push ? -w * 0.3 : w, 0);
    toView->setFrame(toStart);
    // finishTransition() raises the number too. If the next change cuts this slide short, its late
    // completion finds another number and leaves the newer slide alone.
    uint64_t id = ++m_transitionID;
    std::weak_ptr<UINavigationController> weak = weakSelf<UINavigationController>();
    UIView::animateWithDuration(kPushDuration, [toView, frame, fromView, fromEnd] {
        toView->setFrame(frame);
        if (fromView)
            fromView->setFrame(fromEnd);
    }, [weak, id](bool) {
        if (auto strong = weak.lock())
            if (strong->m_transitionID == id)
                strong->finishTransition();
    });
}

void UINavigationController::finishTransition()
{
    auto t = m_transition;
    if (!t)
        return;
    // Cleared before the rest, so that layoutContent() places the top view again and a nested call
    // from a callback returns at once.
    m_transition.reset();
    ++m_transitionID;
    // The old screen can still be the top if the stack changed meanwhile; its view then stays.
    if (t->from && t->from != topViewController() && t->from->isViewLoaded())
        t->from->view()->removeFromSuperview();
    // Screens below the top stay out of the view.
    for (const auto& c : m_stack)
        if (c != topViewController() && c->isViewLoaded() && c->view()->superview() == view())
            c->view()->removeFromSuperview();
    if (auto top = topViewController(); top && top->isViewLoaded())
        top->view()->setFrame(contentFrameFor(top));
    layoutContent();
    if (t->visible) {
        if (t->from)
            t->from->endAppearanceTransition();
        t->to->endAppearanceTransition();
    }
    // Checked against the stack again, since a callback above may have put the screen back through
    // setViewControllers().
    for (auto& c : t->removed)
        if (std::find(m_stack.begin(), m_stack.end(), c) == m_stack.end())
            c->removeFromParentViewController();
    if (t->from)
        t->from->m_movingFromParent = false;
    // Never null here, as transition() returns before making a record when there is no new top.
    t->to->m_movingToParent = false;
    // Told after the views are placed and the appearance calls have ended, so the delegate finds
    // the new screen settled.
    if (auto d = delegate())
        d->didShowViewController(*this, t->to, t->animated);
    tabBarVisibilityChanged(false);
}
