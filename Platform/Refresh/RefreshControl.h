#pragma once
// Pull-to-refresh. A header lies above a scroll view's content and a footer below its end; each
// watches the scroll view's contentOffset. Pulled past its own height while the finger is down it
// is "pulling"; let go there and it starts refreshing: the content inset grows by its height so the
// control stays in view with its spinner turning, and its action runs. endRefreshing gives the inset
// back. Removing the control from the scroll view stops the watching (and gives the inset back).
// A header fades in as it is pulled into view (hidden at rest, whole while refreshing).
#include <UIKit/UIView.h>

#include <functional>
#include <memory>
#include <string>

class UILabel;
class UIScrollView;

enum RefreshState { RefreshStateIdle, RefreshStatePulling, RefreshStateRefreshing };

// What a control shows while it refreshes: a view of `size` points beside the text, started when
// refreshing begins and stopped when the control returns to its normal state. By default the
// platform's grey activity indicator (20 × 20); an app that has its own spinner sets it once.
struct RefreshIndicator {
    std::shared_ptr<UIView> view;
    CGSize size {};
    std::function<void(bool spinning)> spin;
};

class RefreshControl : public UIView {
public:
    static constexpr CGFloat kHeight = 54;

    // The action: a block, or a target held weakly and its member function.
    std::function<void()> refreshingBlock;
    template<class T>
    void setRefreshingTarget(const std::shared_ptr<T>& target, void (T::*action)())
    {
        std::weak_ptr<T> weak = target;
        refreshingBlock = [weak, action] {
            if (auto t = weak.lock())
                ((*t).*action)();
        };
    }

    RefreshState state() const { return m_state; }
    bool isRefreshing() const { return m_state == RefreshStateRefreshing; }
    // Starts refreshing as a release past the edge does (the action runs).
    void beginRefreshing();
    void endRefreshing();

    // How far below its own place the spinner is drawn (points, downwards; 0 by default), for a
    // screen whose bar covers the top of a header pulled into view. The text stays where it is.
    CGFloat spinnerOffset() const { return m_spinnerOffset; }
    void setSpinnerOffset(CGFloat down);

    // Every control made afterwards shows what `make` returns (null: the platform's indicator).
    static void setIndicatorMaker(std::function<RefreshIndicator()> make);

    std::shared_ptr<UIView> spinner() const { return m_spinner.view; }
    bool isSpinning() const { return m_spinning; }
    std::shared_ptr<UILabel> stateLabel() const { return m_label; }
    std::shared_ptr<UIScrollView> scrollView() const { return m_scrollView.lock(); }

    void willMoveToSuperview(const std::shared_ptr<UIView>& newSuperview) override;
    void layoutSubviews() override;

protected:
    explicit RefreshControl(bool header);
    void build();

private:
    void offsetChanged(CGPoint offset);
    void setState(RefreshState state);
    // How far the content is pulled past this control's edge (positive past it).
    CGFloat pulledDistance(CGPoint offset) const;
    void placeInScrollView();
    void stopWatching();
    void fadeWithPull();

    bool m_header;
    RefreshState m_state = RefreshStateIdle;
    std::weak_ptr<UIScrollView> m_scrollView;
    uint64_t m_offsetObservation = 0;
    uint64_t m_sizeObservation = 0;
    bool m_watching = false;
    bool m_insetAdded = false;
    void spin(bool on);

    CGFloat m_spinnerOffset = 0;
    RefreshIndicator m_spinner;
    bool m_spinning = false;
    std::shared_ptr<UILabel> m_label;
};

class RefreshHeader : public RefreshControl {
public:
    static std::shared_ptr<RefreshHeader> header();
    // A new header added to `scrollView` whose release runs `block`.
    static std::shared_ptr<RefreshHeader> addToScrollView(const std::shared_ptr<UIScrollView>& scrollView, std::function<void()> block);

protected:
    RefreshHeader() : RefreshControl(true) {}
};

class RefreshFooter : public RefreshControl {
public:
    static std::shared_ptr<RefreshFooter> footer();
    static std::shared_ptr<RefreshFooter> addToScrollView(const std::shared_ptr<UIScrollView>& scrollView, std::function<void()> block);

protected:
    RefreshFooter() : RefreshControl(false) {}
};
