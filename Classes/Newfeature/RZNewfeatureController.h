#pragma once
// The first launch's onboarding: five pages side by side in a paging scroll view over a background
// picture, a page control near the top, each page's title sliding in when the page comes to rest,
// and "立即开始" on the last page, which replaces the onboarding by the main tab bar for good.
#include <UIKit/UIScrollView.h>
#include <UIKit/UIViewController.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class RZNewfeatureView;
class UIButton;
class UIPageControl;

class RZNewfeatureController : public UIViewController, public UIScrollViewDelegate {
public:
    static std::shared_ptr<RZNewfeatureController> create() { return makeObject<RZNewfeatureController>(); }

    static constexpr int pageCount = 5;
    std::vector<std::shared_ptr<RZNewfeatureView>> pages;
    const std::vector<std::string>& titles() const;
    std::shared_ptr<UIPageControl> pagecontrol;
    std::shared_ptr<UIScrollView> scrollView;
    std::shared_ptr<UIButton> startButton;
    // What `start` runs to put the main root in the window (the root screen rule gives it); without
    // one, `start` puts the rule's main root in the app window itself.
    std::function<void()> startBlock;

    // The start button's action.
    void start();
    // The page nearest the scroll view's offset.
    long currentPage() const;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    bool prefersStatusBarHidden() override { return true; }
    void scrollViewDidScroll(UIScrollView&) override;
    void scrollViewDidEndDecelerating(UIScrollView&) override;

protected:
    RZNewfeatureController() = default;

private:
    void setupScrollView();
    void addImageViewOn(const std::shared_ptr<UIScrollView>& scroll);
    void addStartBtnOn(const std::shared_ptr<RZNewfeatureView>& page);
};
