#pragma once
// Tabs of screens (usually navigation stacks) with a tab bar along the bottom. Switching tabs sends
// the appearance calls to the screen leaving and the one coming; the bar hides while the selected
// stack holds a screen that hides the bottom bar.
#include <UIKit/UIViewController.h>

#include <memory>
#include <vector>

class UITabBar;
class UITabBarController;

class UITabBarControllerDelegate {
public:
    virtual ~UITabBarControllerDelegate() = default;
    virtual bool shouldSelectViewController(UITabBarController&, const std::shared_ptr<UIViewController>&) { return true; }
    virtual void didSelectViewController(UITabBarController&, const std::shared_ptr<UIViewController>&) {}
};

class UITabBarController : public UIViewController {
public:
    static std::shared_ptr<UITabBarController> create();

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return m_tabs; }
    void setViewControllers(const std::vector<std::shared_ptr<UIViewController>>& controllers, bool animated = false);
    long selectedIndex() const { return m_selected; }
    void setSelectedIndex(long index);
    std::shared_ptr<UIViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<UIViewController>& controller);
    std::shared_ptr<UITabBar> tabBar();

    std::shared_ptr<UITabBarControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<UITabBarControllerDelegate>& d) { m_delegate = d; }

    // A user's tap on tab `index`: asks the delegate, selects, tells it.
    void tapTab(long index);
    // Hides or shows the bar for the selected stack's screens.
    void updateTabBarVisibility(bool animated);

    void loadView() override;
    void viewWillLayoutSubviews() override;
    std::vector<std::shared_ptr<UIViewController>> childrenReceivingAppearance() const override;
    std::shared_ptr<UIViewController> frontViewController() override;
    std::shared_ptr<UIViewController> childViewControllerForStatusBarStyle() override { return selectedViewController(); }
    std::shared_ptr<UIViewController> childViewControllerForStatusBarHidden() override { return selectedViewController(); }

protected:
    UITabBarController();

private:
    void showSelected();
    std::vector<std::shared_ptr<UIViewController>> m_tabs;
    long m_selected = 0;
    std::shared_ptr<UITabBar> m_tabBar;
    std::weak_ptr<UITabBarControllerDelegate> m_delegate;
    bool m_barHiddenForStack = false;
};
