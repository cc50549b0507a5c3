#pragma once
// The navigation controller of every stack in the app: it remembers its root screen
// (selfRootController, not owned) and the top-level screen it holds (the tab bar, for the root
// stack), and shows its bar with titles in "FZLanTingHei-L-GBK" at 17 points.
#include <UIKit/UINavigationController.h>

#include <memory>

class RZNavigationController : public UINavigationController {
public:
    static std::shared_ptr<RZNavigationController> initWithRootViewController(const std::shared_ptr<UIViewController>& root);

    std::shared_ptr<UIViewController> selfRootController() const { return m_selfRootController.lock(); }
    void setSelfTopController(const std::shared_ptr<UIViewController>& controller) { m_selfTopController = controller; }
    std::shared_ptr<UIViewController> selfTopController() const { return m_selfTopController.lock(); }

    void viewDidLoad() override;

protected:
    RZNavigationController() = default;

private:
    std::weak_ptr<UIViewController> m_selfRootController;
    std::weak_ptr<UIViewController> m_selfTopController;
};
