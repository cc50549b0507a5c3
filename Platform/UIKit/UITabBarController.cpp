/*
 * Keeps a list of child controllers and shows the view of one of them beneath a tab bar. A tap
 * goes from the bar's onSelect to tapTab, which consults the delegate and then calls
 * setSelectedIndex; code that calls setSelectedIndex directly skips the delegate. Both that path
 * and setViewControllers end in showSelected, which swaps the views and has updateTabBarVisibility
 * place the bar. m_selected indexes m_tabs and stays 0 when there are no tabs, so
 * selectedViewController can return null.
 */
#include <UIKit/UITabBarController.h>

#include <UIKit/UINavigationController.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITabBar.h>
#include <UIKit/UITabBarItem.h>
#include <UIKit/UIView.h>

#include <algorithm>

std::shared_ptr<UITabBarController> UITabBarController::create()
{
    return makeObject<UITabBarController>();
}

UITabBarController::UITabBarController() = default;

std::shared_ptr<UITabBar> UITabBarController::tabBar()
{
    // Made on first use, because setViewControllers needs the bar before the view is loaded. On a
    // 320 by 480 screen it starts at y = 480 - 49 = 431.
    if (!m_tabBar) {
        CGRect s = UIScreen::mainScreen()->bounds();
        m_tabBar = UITabBar::create(CGRectMake(0, s.size.height - UITabBar::defaultHeight, s.size.width, UITabBar::defaultHeight));
        // The controller owns the bar and the bar owns this closure, so a strong capture would
        // keep both alive for good.
        std::weak_ptr<UITabBarController> weak = weakSelf<UITabBarController>();
        m_tabBar->onSelect = [weak](long index) {
            if (auto strong = weak.lock())
                strong->tapTab(index);
        };
    }
    return m_tabBar;
}

void UITabBarController::loadView()
{
    auto v = UIView::create(UIScreen::mainScreen()->bounds());
    // The view has to be set before showSelected, which reads it through view().
    setView(v);
    v->addSubview(tabBar());
    showSelected();
}

void UITabBarController::setViewControllers(const std::vector<std::shared_ptr<UIViewController>>& controllers, bool)
{
    auto old = selectedViewController();
    bool visible = m_appearance == Appearance::Appeared;
    // Tabs missing from the new list are taken down while m_tabs and m_selected still describe the
    // old one. If the tab on show is among them, its disappearance calls enclose the removal of
    // its view.
    for (auto& c : m_tabs) {
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) {
            if (c == old && visible)
                c->beginAppearanceTransition(false, false);
            if (c->isViewLoaded())
                c->view()->removeFromSuperview();
            if (c == old && visible)
                c->endAppearanceTransition();
            c->removeFromParentViewController();
        }
    }
    m_tabs.clear();
    std::vector<std::shared_ptr<UITabBarItem>> items;
    for (const auto& c : controllers) {
        if (!c)
            continue;
        // A controller that was already a tab keeps its parent and is not added a second time.
        if (c->parentViewController().get() != this)
            addChildViewController(c);
        m_tabs.push_back(c);
        items.push_back(c->tabBarItem());
    }
    // The index is kept, not the controller: with tab 2 selected and two new tabs it becomes 1.
    // The inner max gives an empty list the range 0 to 0, as std::clamp needs a low bound no
    // greater than the high one.
    m_selected = std::clamp<long>(m_selected, 0, std::max<long>(0, long(m_tabs.size()) - 1));
    tabBar()->setItems(items);
    tabBar()->setSelectedIndex(m_selected);
    if (isViewLoaded())
        showSelected();
    if (visible) {
        if (auto now = selectedViewController(); now && now != old) {
            now->beginAppearanceTransition(true, false);
            now->endAppearanceTransition();
        }
    }
}

std::shared_ptr<UIViewController> UITabBarController::selectedViewController() const
{
    if (m_selected < 0 || m_selected >= long(m_tabs.size()))
        return nullptr;
    return m_tabs[m_selected];
}

void UITabBarController::setSelectedViewController(const std::shared_ptr<UIViewController>& controller)
{
    auto it = std::find(m_tabs.begin(), m_tabs.end(), controller);
    if (it != m_tabs.end())
        setSelectedIndex(long(it - m_tabs.begin()));
}

void UITabBarController::setSelectedIndex(long index)
{
    // Choosing the current tab again sends no appearance calls; it only puts the view and the bar
    // back in place.
    if (index < 0 || index >= long(m_tabs.size()) || index == m_selected) {
        if (index == m_selected && isViewLoaded())
            showSelected();
        return;
    }
    auto from = selectedViewController();
    auto to = m_tabs[index];
    bool visible = m_appearance == Appearance::Appeared;
    // Both begin calls come before the views are swapped and both end calls after. `from` is not
    // null here, since m_tabs holds `index` and m_selected is kept within it.
    if (visible) {
        from->beginAppearanceTransition(false, false);
        to->beginAppearanceTransition(true, false);
    }
    m_selected = index;
    tabBar()->setSelectedIndex(index);
    if (isViewLoaded())
        showSelected();
    if (visible) {
        from->endAppearanceTransition();
        to->endAppearanceTransition();
    }
}

void UITabBarController::tapTab(long index)
{
    if (index < 0 || index >= long(m_tabs.size()))
        return;
    auto c = m_tabs[index];
    if (auto d = delegate(); d && !d->shouldSelectViewController(*this, c))
        return;
    setSelectedIndex(index);
    // The delegate is held weakly, so it is looked up again after the switch. It is told even when
    // the tapped tab was already selected.
    if (auto d = delegate())
        d->didSelectViewController(*this, c);
}

void UITabBarController::showSelected()
{
    auto v = view();
    auto selected = selectedViewController();
    for (auto& c : m_tabs)
        if (c != selected && c->isViewLoaded() && c->view()->superview() == v)
            c->view()->removeFromSuperview();
    if (selected) {
        auto sv = selected->view();
        sv->setFrame(v->bounds());
        // Inserted below the bar so that the tab's view, which fills the whole bounds, does not
        // cover it.
        if (sv->superview() != v)
            v->insertSubviewBelowSubview(sv, tabBar());
    }
    updateTabBarVisibility(false);
}

void UITabBarController::updateTabBarVisibility(bool)
{
    bool hide = false;
    if (auto nav = std::dynamic_pointer_cast<UINavigationController>(selectedViewController()))
        hide = nav->hidesBottomBar();
    auto bar = tabBar();
    CGRect b = isViewLoaded() ? view()->bounds() : UIScreen::mainScreen()->bounds();
    CGFloat h = bar->frame().size.height > 0 ? bar->frame().size.height : UITabBar::defaultHeight;
    bar->setFrame(CGRectMake(0, b.size.height - h, b.size.width, h));
    // setHidden is called only when the stack's wish changes, so a bar hidden by other code is not
    // shown again by a mere layout.
    if (hide != m_barHiddenForStack) {
        m_barHiddenForStack = hide;
        bar->setHidden(hide);
    }
    if (isViewLoaded())
        view()->bringSubviewToFront(bar);
    // The stack lays out last, once the bar's frame and hidden state are settled.
    if (auto nav = std::dynamic_pointer_cast<UINavigationController>(selectedViewController()))
        nav->layoutContent();
}

void UITabBarController::viewWillLayoutSubviews()
{
    if (auto s = selectedViewController(); s && s->isViewLoaded())
        s->view()->setFrame(view()->bounds());
    updateTabBarVisibility(false);
}

std::vector<std::shared_ptr<UIViewController>> UITabBarController::childrenReceivingAppearance() const
{
    if (auto s = selectedViewController())
        return { s };
    return {};
}

std::shared_ptr<UIViewController> UITabBarController::frontViewController()
{
    // Asks down through nested containers; without tabs the controller itself is the front one.
    if (auto s = selectedViewController())
        return s->frontViewController();
    return self<UIViewController>();
}
