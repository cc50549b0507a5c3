#pragma once
// Windows: the roots of view trees, one of them the key window. A window turns touch events into
// hit tests, gesture recognition and the responder calls of the touched views (sendEvent:).
#include <UIKit/UIView.h>

#include <functional>
#include <memory>
#include <vector>

class UIWindow : public UIView {
public:
    static std::shared_ptr<UIWindow> create(CGRect frame = CGRectZero);
    ~UIWindow() override;

    std::shared_ptr<UIWindow> window() const override;
    UIWindowLevel windowLevel() const { return m_level; }
    void setWindowLevel(UIWindowLevel level) { m_level = level; }
    bool isKeyWindow() const;
    void makeKeyWindow();
    void makeKeyAndVisible();
    void resignKeyWindow();
    // Shows and hides the window (a window starts hidden, as on the platform).
    void setHidden(bool hidden) override;

    static std::shared_ptr<UIWindow> keyWindow();
    // The visible windows from the lowest level to the highest (equal levels in the order shown).
    static std::vector<std::shared_ptr<UIWindow>> visibleWindows();

    // The root view controller. Controllers are defined with the view controllers; they plug in
    // through rootViewForController, which gives a controller's view (loading it), and
    // controllerDidBecomeRoot, which tells the controller it was installed.
    const std::shared_ptr<UIResponder>& rootViewController() const { return m_rootViewController; }
    void setRootViewController(const std::shared_ptr<UIResponder>& controller);
    static inline std::function<std::shared_ptr<UIView>(const std::shared_ptr<UIResponder>&)> rootViewForController;
    static inline std::function<void(const std::shared_ptr<UIResponder>& controller, const std::shared_ptr<UIWindow>& window)> controllerDidBecomeRoot;

    // Delivers a touch event: new touches are hit-tested and offered to the recognisers of the
    // touched view and its ancestors; the views get their touches unless a recogniser delays or
    // cancels them.
    void sendEvent(const std::shared_ptr<UIEvent>& event);

    std::shared_ptr<UIResponder> nextResponder() const override { return nullptr; }

protected:
    explicit UIWindow(CGRect frame);

private:
    UIWindowLevel m_level = UIWindowLevelNormal;
    std::shared_ptr<UIResponder> m_rootViewController;
    std::weak_ptr<UIView> m_rootView;
    uint64_t m_shownOrder = 0;
};
