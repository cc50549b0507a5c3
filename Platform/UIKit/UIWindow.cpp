/*
 * Keeps the process-wide record of windows: which exist, which one is key and in what order they
 * were shown. create registers a window, setHidden stamps it when it becomes visible, and
 * visibleWindows turns the list into a stacking order. The globals hold weak references, so being
 * listed or key does not keep a window alive. Root controllers are handled through two optional
 * hooks, one giving the view and one told of the change.
 */
#include <UIKit/UIWindow.h>

#include <UIKit/UIGestureRecognizer.h>
#include <UIKit/UIScreen.h>

#include <algorithm>

namespace {

std::weak_ptr<UIWindow> g_keyWindow;
uint64_t g_shownCounter = 0;

std::vector<std::weak_ptr<UIWindow>>& allWindows()
{
    static std::vector<std::weak_ptr<UIWindow>> w;
    return w;
}

} // namespace

UIWindow::UIWindow(CGRect frame)
    : UIView(frame)
{
    // Windows start hidden, so the first setHidden(false) counts as a showing and gets an order
    // number.
    layer()->setHidden(true);
}

UIWindow::~UIWindow() = default;

std::shared_ptr<UIWindow> UIWindow::create(CGRect frame)
{
    auto w = makeObject<UIWindow>(frame);
    allWindows().push_back(w);
    return w;
}

std::shared_ptr<UIWindow> UIWindow::window() const
{
    return std::const_pointer_cast<UIWindow>(self<const UIWindow>());
}

bool UIWindow::isKeyWindow() const { return g_keyWindow.lock().get() == this; }

void UIWindow::makeKeyWindow()
{
    auto old = g_keyWindow.lock();
    if (old.get() == this)
        return;
    g_keyWindow = self<UIWindow>();
}

void UIWindow::resignKeyWindow()
{
    if (isKeyWindow())
        g_keyWindow.reset();
}

void UIWindow::makeKeyAndVisible()
{
    setHidden(false);
    makeKeyWindow();
}

void UIWindow::setHidden(bool hidden)
{
    // Tested before the base call changes the state. Only a change from hidden to visible takes a
    // new number: with A at 1 and B at 2, hiding and showing A gives it 3, above B on the same
    // level, while showing a visible window again does not raise it.
    if (!hidden && isHidden())
        m_shownOrder = ++g_shownCounter;
    UIView::setHidden(hidden);
}

std::shared_ptr<UIWindow> UIWindow::keyWindow() { return g_keyWindow.lock(); }

std::vector<std::shared_ptr<UIWindow>> UIWindow::visibleWindows()
{
    std::vector<std::shared_ptr<UIWindow>> out;
    auto& all = allWindows();
    // Entries of destroyed windows are dropped here, on each call.
    all.erase(std::remove_if(all.begin(), all.end(), [](auto& w) { return w.expired(); }), all.end());
    for (auto& w : all)
        if (auto s = w.lock(); s && !s->isHidden())
            out.push_back(s);
    // Lowest level first, then earliest shown, so the last element is the front-most window.
    std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) {
        if (a->m_level != b->m_level)
            return a->m_level < b->m_level;
        return a->m_shownOrder < b->m_shownOrder;
    });
    return out;
}

void UIWindow::setRootViewController(const std::shared_ptr<UIResponder>& controller)
{
    if (controller == m_rootViewController)
        return;
    // The old view is removed only while it still sits in this window; it may have been moved to
    // another parent since.
    if (auto old = m_rootView.lock(); old && old->superview().get() == this)
        old->removeFromSuperview();
    m_rootViewController = controller;
    m_rootView.reset();
    if (!controller)
        return;
    std::shared_ptr<UIView> view = rootViewForController ? rootViewForController(controller) : nullptr;
    if (view) {
        view->setFrame(bounds());
        view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        view->setViewControllerResponder(controller);
        addSubview(view);
        m_rootView = view;
    }
    // Called last, with the view already in place, and also when the first hook gave no view.
    // Clearing the root with null returns earlier and does not reach it.
    if (controllerDidBecomeRoot)
        controllerDidBecomeRoot(controller, self<UIWindow>());
}

void UIWindow::sendEvent(const std::shared_ptr<UIEvent>& event)
{
    UIGestureRecognizer::dispatchTouchEvent(self<UIWindow>(), event);
}
