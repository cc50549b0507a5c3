#pragma once
// A screen: it owns a view made on first use (loadView, then viewDidLoad), hears the appearance
// callbacks in the platform's order (will appear, did appear, will disappear, did disappear —
// including the screen left underneath when another is pushed or presented), holds child
// controllers, and presents and dismisses other screens modally, animated on the clock or not.
#include <UIKit/UIResponder.h>

#include <CoreGraphics/CGGeometry.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIView;
class UINavigationController;
class UINavigationItem;
class UITabBarController;
class UITabBarItem;
class UIWindow;

#include <UIKit/UIKitDefines.h>

enum UIInterfaceOrientationMask : unsigned {
    UIInterfaceOrientationMaskPortrait = 1 << 1,
    UIInterfaceOrientationMaskLandscapeLeft = 1 << 4,
    UIInterfaceOrientationMaskLandscapeRight = 1 << 3,
    UIInterfaceOrientationMaskPortraitUpsideDown = 1 << 2,
    UIInterfaceOrientationMaskLandscape = (1 << 4) | (1 << 3),
    UIInterfaceOrientationMaskAll = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 4),
    UIInterfaceOrientationMaskAllButUpsideDown = (1 << 1) | (1 << 3) | (1 << 4),
};

enum UIModalTransitionStyle {
    UIModalTransitionStyleCoverVertical,
    UIModalTransitionStyleFlipHorizontal,
    UIModalTransitionStyleCrossDissolve,
    UIModalTransitionStylePartialCurl,
};

enum UIModalPresentationStyle {
    UIModalPresentationFullScreen,
    UIModalPresentationPageSheet,
    UIModalPresentationFormSheet,
    UIModalPresentationCurrentContext,
    UIModalPresentationCustom,
    UIModalPresentationOverFullScreen,
    UIModalPresentationOverCurrentContext,
};

enum UIRectEdge : unsigned { UIRectEdgeNone = 0, UIRectEdgeTop = 1, UIRectEdgeLeft = 2, UIRectEdgeBottom = 4, UIRectEdgeRight = 8, UIRectEdgeAll = 15 };

class UIViewController : public UIResponder {
public:
    static std::shared_ptr<UIViewController> create();
    ~UIViewController() override;
    std::shared_ptr<UIResponder> nextResponder() const override;

    // --- The view ---
    // Made on first use: loadView, then viewDidLoad.
    std::shared_ptr<UIView> view();
    bool isViewLoaded() const { return m_view != nullptr; }
    void setView(const std::shared_ptr<UIView>& view);
    // Makes the view; the default is a plain view of the screen's size. Overrides call setView.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void didReceiveMemoryWarning() {}

    // Whether the view is on screen (between did appear and will disappear).
    bool isVisible() const { return m_appearance == Appearance::Appeared; }
    bool isBeingPresented() const { return m_beingPresented; }
    bool isBeingDismissed() const { return m_beingDismissed; }
    bool isMovingToParentViewController() const { return m_movingToParent; }
    bool isMovingFromParentViewController() const { return m_movingFromParent; }

    // --- Title and bar items ---
    const std::optional<std::string>& title() const { return m_title; }
    virtual void setTitle(const std::optional<std::string>& title);
    std::shared_ptr<UINavigationItem> navigationItem();
    std::shared_ptr<UITabBarItem> tabBarItem();
    void setTabBarItem(const std::shared_ptr<UITabBarItem>& item) { m_tabBarItem = item; }

    // --- Containment ---
    std::shared_ptr<UIViewController> parentViewController() const { return m_parent.lock(); }
    const std::vector<std::shared_ptr<UIViewController>>& childViewControllers() const { return m_children; }
    void addChildViewController(const std::shared_ptr<UIViewController>& child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(const std::shared_ptr<UIViewController>& parent);
    virtual void didMoveToParentViewController(const std::shared_ptr<UIViewController>& parent);
    // The nearest navigation or tab bar controller up the parents (and presenters for the tab bar).
    std::shared_ptr<UINavigationController> navigationController() const;
    std::shared_ptr<UITabBarController> tabBarController() const;

    // --- Modal presentation ---
    // Presents `controller` over the screen: from the front-most presented screen of this
    // controller's window, covering it (animated: slides up over 0.3 s). Completion after it shows.
    void presentViewController(const std::shared_ptr<UIViewController>& controller, bool animated, std::function<void()> completion = {});
    // Dismisses the screen this controller presented, or (when it presents none) the presentation
    // this controller is part of; screens presented above go with it.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    std::shared_ptr<UIViewController> presentedViewController() const { return m_presented; }
    // The controller that presented this one or one of its ancestors.
    std::shared_ptr<UIViewController> presentingViewController() const;
    UIModalTransitionStyle modalTransitionStyle = UIModalTransitionStyleCoverVertical;
    UIModalPresentationStyle modalPresentationStyle = UIModalPresentationFullScreen;
    bool definesPresentationContext = false;

    // --- Flags ---
    bool hidesBottomBarWhenPushed = false;
    bool automaticallyAdjustsScrollViewInsets = true;
    unsigned edgesForExtendedLayout = UIRectEdgeAll;
    bool extendedLayoutIncludesOpaqueBars = false;
    void setHidesBottomBarWhenPushed(bool v) { hidesBottomBarWhenPushed = v; }
    void setAutomaticallyAdjustsScrollViewInsets(bool v) { automaticallyAdjustsScrollViewInsets = v; }
    // A screen that does not override these shows the status bar in the style the application set
    // (setStatusBarStyle). The application-wide hiding decides only where screens do not
    // (viewControllerBasedStatusBarAppearance off); a screen that wants the bar away says so here.
    virtual bool prefersStatusBarHidden();
    virtual UIStatusBarStyle preferredStatusBarStyle();
    // The child whose preferences decide the status bar (containers: the visible child).
    virtual std::shared_ptr<UIViewController> childViewControllerForStatusBarStyle() { return nullptr; }
    virtual std::shared_ptr<UIViewController> childViewControllerForStatusBarHidden() { return nullptr; }
    // Asks the application to read the front screen's preferences again.
    void setNeedsStatusBarAppearanceUpdate();
    virtual unsigned supportedInterfaceOrientations() { return UIInterfaceOrientationMaskAllButUpsideDown; }
    virtual bool shouldAutorotate() { return true; }

    // --- For containers (navigation, tab bar, presentation) ---
    // Sends will-appear or will-disappear once per transition, then end sends the did- call.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();
    // Containers forward appearance to their visible children themselves.
    virtual std::vector<std::shared_ptr<UIViewController>> childrenReceivingAppearance() const;
    // The screen at the front of this controller's subtree (the top of a stack, the selected tab).
    virtual std::shared_ptr<UIViewController> frontViewController();
    // The window the view is in, or the one the root's view is in.
    std::shared_ptr<UIWindow> viewWindow() const;
    // Gives the first scroll view in the view the top inset of the bars over it (64 under a
    // translucent navigation bar) and the bottom inset of a tab bar, when asked to.
    void adjustScrollViewInsets(CGFloat top, CGFloat bottom);
    // The front-most controller presented from this one's chain (this one when none).
    std::shared_ptr<UIViewController> frontPresentedViewController();

protected:
    UIViewController();
    void setPresentingViewController(const std::weak_ptr<UIViewController>& presenter) { m_presenting = presenter; }

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    void finishPresentation(const std::shared_ptr<UIViewController>& presented, bool animated, std::function<void()> completion);
    std::shared_ptr<UIView> m_view;
    bool m_loadingView = false;
    std::optional<std::string> m_title;
    std::shared_ptr<UINavigationItem> m_navigationItem;
    std::shared_ptr<UITabBarItem> m_tabBarItem;
    std::weak_ptr<UIViewController> m_parent;
    std::vector<std::shared_ptr<UIViewController>> m_children;
    std::shared_ptr<UIViewController> m_presented;
    std::weak_ptr<UIViewController> m_presenting;
    Appearance m_appearance = Appearance::Disappeared;
    bool m_appearanceAnimated = false;
    bool m_beingPresented = false;
    bool m_beingDismissed = false;
    bool m_movingToParent = false;
    bool m_movingFromParent = false;
    bool m_transitionRunning = false;
    CGFloat m_adjustedTop = 0;
    CGFloat m_adjustedBottom = 0;
    friend class UINavigationController;
    friend class UITabBarController;
};
