#pragma once
// The section header above the discover grid: an endlessly wrapping banner carousel with its page
// indicator, "话题" with "全部" over a two-column topic strip, "达人推荐" with "全部" over a row of round
// avatars, and "今日热门" heading the works below. Taps go to the delegate (the discover content).
//
// The carousel holds the padded list [bn, b1 … bn, b1]; silent jumps between a copy and the banner it
// copies make it run on without end. It advances every 3.0 s (the first time 6.0 s after a build) in
// the default and tracking run-loop modes, stops while dragged and when the header leaves its window,
// and holds the header only weakly. No banners (none, or an empty list): no pictures, no timer, and
// the whole header is transparent and takes no touches.
#include <HotWork/Model/RZBanner.h>
#include <HotWork/Model/RZHotworkTopic.h>
#include <HotWork/View/RZHotWorkViewSubViewDelegate.h>
#include <UIKit/UICollectionReusableView.h>
#include <UIKit/UIScrollView.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class NSTimer;
class UIGestureRecognizer;
class UIPageControl;

class RZHotWorkBanerView : public UICollectionReusableView, public UIScrollViewDelegate {
public:
    static std::shared_ptr<RZHotWorkBanerView> create(CGRect frame = CGRectZero);
    static std::shared_ptr<RZHotWorkBanerView> initWithFrame(CGRect frame) { return create(frame); }
    static constexpr const char* reuseIdentifier = "RZHotWorkBanerView";
    ~RZHotWorkBanerView() override;

    // The padded banner list, or none.
    std::optional<std::vector<std::shared_ptr<RZBanner>>> items;
    std::vector<std::shared_ptr<RZHotworkTopic>> Topices;
    std::vector<std::string> vips;
    std::weak_ptr<RZHotWorkViewSubViewDelegate> delegate;
    std::shared_ptr<UIScrollView> scrollView;
    std::shared_ptr<UIPageControl> pageControl;
    std::weak_ptr<NSTimer> myTimer;
    long page = 0;
    // Every view the latest build added (to the header or to the people strip).
    std::vector<std::shared_ptr<UIView>> views;

    // Store only; setTopices builds.
    void setVips(std::vector<std::string> links) { vips = std::move(links); }
    void setDelegate(const std::shared_ptr<RZHotWorkViewSubViewDelegate>& value) { delegate = value; }
    // Pads the list and sets the opacity to the banner count (0 or 1).
    void setItems(const std::optional<std::vector<std::shared_ptr<RZBanner>>>& banners);
    // Stores the topics and builds the whole header again.
    void setTopices(std::vector<std::shared_ptr<RZHotworkTopic>> topics);

    void stupSubViews();
    // (Re)starts the 3.0 s advance timer.
    void updateScrollView();
    // One advance of the carousel.
    void handleMaxShowTimer(NSTimer& timer);

    void click(UIGestureRecognizer& tap);
    void selectTopic(UIGestureRecognizer& tap);
    void moreTopic();
    void morePop();

    // The number of real banners (the dots).
    size_t bannerCount() const { return items ? items->size() - 2 : 0; }
    // A timer start waits (3.0 s after a build, or after coming back into a window).
    bool startPending() const { return m_startTimer.lock() != nullptr; }

    // The measures on a screen `W` points wide: banner height, topic tile size, avatar size.
    static CGFloat bannerHeight(CGFloat W) { return 100 * W / 320; }
    static CGSize topicSize(CGFloat W) { return CGSizeMake((W - 24) / 2, (W - 24) / 2 * 60 / 148); }
    static CGFloat avatarSize(CGFloat W) { return (W - 88) / 5; }
    // The height the grid reserves, whatever the lists hold.
    static CGFloat headerHeight(CGFloat W);

    void scrollViewDidScroll(UIScrollView& carousel) override;
    void scrollViewDidEndDecelerating(UIScrollView& carousel) override;
    void didMoveToWindow() override;
    void drawRect(CGRect rect) override;

protected:
    explicit RZHotWorkBanerView(CGRect frame);

private:
    void scheduleStart();
    void stopTimers();
    long paddedCount() const { return items ? static_cast<long>(items->size()) : 0; }
    std::shared_ptr<UIView> moreButton(CGFloat centreY, void (RZHotWorkBanerView::*action)());

    std::weak_ptr<NSTimer> m_startTimer;
};
