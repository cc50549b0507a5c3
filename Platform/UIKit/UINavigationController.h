#pragma once
// A stack of screens under a navigation bar. Pushing slides the new screen in from the right and
// popping slides it back out (0.35 s on the clock when animated); both screens hear the appearance
// calls in the platform's order. The bar shows the top screen's navigation item; the tab bar of an
// enclosing tab bar controller hides while any screen of the stack asks for it.
#include <UIKit/UIViewController.h>

#include <functional>
#include <memory>
#include <vector>

class UIGestureRecognizer;
class UINavigationBar;
class UINavigationController;

class UINavigationControllerDelegate {
public:
    virtual ~UINavigationControllerDelegate() = default;
    virtual void willShowViewController(UINavigationController&, const std::shared_ptr<UIViewController>&, bool /*animated*/) {}
    virtual void didShowViewController(UINavigationController&, const std::shared_ptr<UIViewController>&, bool /*animated*/) {}
};

class UINavigationController : public UIViewController {
public:
    static std::shared_ptr<UINavigationController> create();
    static std::shared_ptr<UINavigationController> initWithRootViewController(const std::shared_ptr<UIViewController>& root);

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return m_stack; }
    void setViewControllers(const std::vector<std::shared_ptr<UIViewController>>& controllers, bool animated = false);
    std::shared_ptr<UIViewController> topViewController() const { return m_stack.empty() ? nullptr : m_stack.back(); }
    // The top screen, or the screen it presents.
    std::shared_ptr<UIViewController> visibleViewController() const;

    virtual void pushViewController(const std::shared_ptr<UIViewController>& controller, bool animated);
    // Returns the screen taken off, or nullptr at the root.
    virtual std::shared_ptr<UIViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<UIViewController>> popToRootViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<UIViewController>> popToViewController(const std::shared_ptr<UIViewController>& controller, bool animated);

    std::shared_ptr<UINavigationBar> navigationBar();
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    // Kept for callers that switch the edge swipe off; no edge swipe is recognised here.
    std::shared_ptr<UIGestureRecognizer> interactivePopGestureRecognizer();

    std::shared_ptr<UINavigationControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<UINavigationControllerDelegate>& d) { m_delegate = d; }

    // Shows the top item's title and buttons again (items call this when they change).
    void updateNavigationBar();
    // Whether any screen of the stack hides the tab bar.
    bool hidesBottomBar() const;
    // Whether a push or pop animation is running.
    bool isTransitioning() const { return m_transition != nullptr; }

    void loadView() override;
    void viewWillLayoutSubviews() override;
    std::vector<std::shared_ptr<UIViewController>> childrenReceivingAppearance() const override;
    std::shared_ptr<UIViewController> frontViewController() override;
    // A shown bar decides the status bar's ink, as the bar lies under it (dark ink on the default
    // light bar, light on a black one); with the bar hidden the top screen decides.
    std::shared_ptr<UIViewController> childViewControllerForStatusBarStyle() override { return m_barHidden ? topViewController() : nullptr; }
    UIStatusBarStyle preferredStatusBarStyle() override;
    std::shared_ptr<UIViewController> childViewControllerForStatusBarHidden() override { return topViewController(); }
    // Lays the bar and the top screen's view out in the view's bounds.
    void layoutContent();

protected:
    UINavigationController();

private:
    struct Transition;
    void transition(const std::shared_ptr<UIViewController>& from, const std::shared_ptr<UIViewController>& to, bool push, bool animated);
    void finishTransition();
    CGRect contentFrameFor(const std::shared_ptr<UIViewController>& controller) const;
    void tabBarVisibilityChanged(bool animated);

    std::vector<std::shared_ptr<UIViewController>> m_stack;
    std::shared_ptr<UINavigationBar> m_bar;
    bool m_barHidden = false;
    std::shared_ptr<UIGestureRecognizer> m_popGesture;
    std::weak_ptr<UINavigationControllerDelegate> m_delegate;
    std::shared_ptr<Transition> m_transition;
    uint64_t m_transitionID = 0;
};
