#pragma once
// The editor's horizontal 3-D page strip: one item view per page (plus the add-page tile), the
// current page upright in the middle and its neighbours turned away to both sides. Item views come
// from a data source and are wrapped in item containers that carry the 3-D transform, the opacity
// and a tap recogniser; the containers live in `contentView`, which also carries the pan.
//
// One layout only (number 8): no wrap-around, no placeholders, horizontal. Positions are in
// points: item i is in the middle when scrollOffset == i * itemWidth. Every change of the position
// runs one scroll update (didScroll) that loads and unloads views, re-transforms them and tells the
// delegate. Motion (pan, flick, bounce, animated scrolls, inert jumps, the frame clock, animated
// insertion and removal) lives in RZCarousel.cpp's second half.
//
// The index -> view map is ordered and always visited in ascending index order, so the toggle rule
// (which each visited view may rewrite) and therefore every frame are reproducible.
#include <CoreGraphics/CGGeometry.h>
#include <QuartzCore/CATransform3D.h>
#include <UIKit/UIGestureRecognizer.h>
#include <UIKit/UIView.h>

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class CADisplayLink;
class RZCarousel;
class UIPanGestureRecognizer;
class UITapGestureRecognizer;

class RZCarouselDataSource {
public:
    virtual ~RZCarouselDataSource() = default;
    virtual uint64_t numberOfItemsInCarousel(RZCarousel& carousel) = 0;
    // The reusable view handed in is always none. Returning none gives the slot an empty view.
    virtual std::shared_ptr<UIView> carouselViewForItemAtIndex(RZCarousel& carousel, uint64_t index, const std::shared_ptr<UIView>& reusingView) = 0;
    // Optional: none means "does not answer" (the count then stays as it was).
    virtual std::optional<uint64_t> numberOfPlaceholdersInCarousel(RZCarousel& carousel) { return std::nullopt; }
    // Declared for completeness; no placeholder slot exists, so it is never asked.
    virtual std::shared_ptr<UIView> carouselPlaceholderViewAtIndex(RZCarousel& carousel, uint64_t index, const std::shared_ptr<UIView>& reusingView) { return nullptr; }
    // Optional: none means items + placeholders.
    virtual std::optional<uint64_t> numberOfVisibleItemsInCarousel(RZCarousel& carousel) { return std::nullopt; }
};

// Every method is optional; an unanswered notification is simply not heard.
class RZCarouselDelegate {
public:
    virtual ~RZCarouselDelegate() = default;
    virtual void carouselWillBeginScrollingAnimation(RZCarousel& carousel) {}
    virtual void carouselDidEndScrollingAnimation(RZCarousel& carousel) {}
    virtual void carouselDidScroll(RZCarousel& carousel) {}
    virtual void carouselCurrentItemIndexUpdated(RZCarousel& carousel) {}
    virtual void carouselWillBeginDragging(RZCarousel& carousel) {}
    virtual void carouselDidEndDragging(RZCarousel& carousel, bool willDecelerate) {}
    virtual void carouselWillBeginDecelerating(RZCarousel& carousel) {}
    virtual void carouselDidEndDecelerating(RZCarousel& carousel) {}
    // Around a jump without animation (the editor saves the page it left on this pair: a jump
    // sends no carouselCurrentItemIndexUpdated).
    virtual void carouselWillBeginInert(RZCarousel& carousel) {}
    virtual void carouselDidInert(RZCarousel& carousel) {}
    // Asked by every layout pass; none keeps the current width.
    virtual std::optional<double> carouselItemWidth(RZCarousel& carousel) { return std::nullopt; }
    // None: 2 (layout 8's factor from finger to strip movement).
    virtual std::optional<double> carouselOffsetMultiplier(RZCarousel& carousel) { return std::nullopt; }
    // Wrap-around is not supported; the answer is not consulted.
    virtual std::optional<bool> carouselShouldWrap(RZCarousel& carousel) { return std::nullopt; }
    // Asked by every item transform for option 4 (tilt) and 5 (spacing); none keeps the default.
    virtual std::optional<double> carouselValueForTransformOption(RZCarousel& carousel, int32_t option, double withDefault) { return std::nullopt; }
    // None: the tap is allowed.
    virtual std::optional<bool> carouselShouldSelectItemAtIndex(RZCarousel& carousel, int64_t index) { return std::nullopt; }
    virtual void carouselDidSelectItemAtIndex(RZCarousel& carousel, int64_t index) {}
};

class RZCarousel : public UIView, public UIGestureRecognizerDelegate {
public:
    // The platform's NSNotFound for signed indices.
    static constexpr int64_t NotFound = std::numeric_limits<int64_t>::max();

    static std::shared_ptr<RZCarousel> initWithFrame(CGRect frame);
    ~RZCarousel() override;

    // --- configuration ---
    std::shared_ptr<RZCarouselDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(const std::shared_ptr<RZCarouselDataSource>& dataSource);
    std::shared_ptr<RZCarouselDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<RZCarouselDelegate>& delegate);
    int32_t type() const { return m_type; }
    void setType(int32_t type);
    bool scrollEnabled() const { return m_scrollEnabled; }
    // Switching scrolling off during a drag ends that drag as a release without velocity: the
    // delegate hears carouselDidEndDragging(false) and the strip settles on the nearest item, so it
    // is never left between two pages with `dragging` set.
    void setScrollEnabled(bool enabled);
    void setDecelerationRate(double rate) { decelerationRate = rate; }

    // --- state (readable; the motion code writes it) ---
    bool decelerating = false;
    bool bounces = true;
    bool scrolling = false;
    bool shouldWrap = false;
    bool dragging = false;
    // Set when a pan ends without a deceleration; cleared when a pan ends with one, when the settle
    // that follows a pan ends, and when a new pan begins.
    bool didDrag = false;
    bool stopAtItemBoundary = true;
    bool scrollToItemBoundary = true;
    bool useDisplayLink = true;
    bool ignorePerpendicularSwipes = true;
    bool centerItemWhenSelected = false;
    double perspective = double(-0.002f);
    int64_t numberOfItems = 0;
    int64_t numberOfPlaceholders = 0;
    int64_t numberOfPlaceholdersToShow = 0;
    int64_t numberOfVisibleItems = 0;
    std::shared_ptr<UIView> contentView;
    int64_t previousItemIndex = 0;
    double itemWidth = 0;
    double scrollOffset = 0;
    double offsetMultiplier = 1;
    double startVelocity = 0;
    double decelerationRate = double(0.95f);
    double bounceDistance = 1;
    double startOffset = 0;
    double endOffset = 0;
    double scrollDuration = 0;
    double startTime = 0;
    double previousTranslation = 0;
    double scrollSpeed = double(0.8f);
    double toggleTime = 0;
    double toggle = 0;
    int64_t animationDisableCount = 0;
    CGSize contentOffset { 0, 0 };
    CGSize viewpointOffset { 0, 0 };

    // --- items ---
    int64_t currentItemIndex() const;
    std::shared_ptr<UIView> currentItemView() const { return itemViewAtIndex(currentItemIndex()); }
    std::shared_ptr<UIView> itemViewAtIndex(int64_t index) const;
    std::vector<int64_t> indexesForVisibleItems() const;
    std::vector<std::shared_ptr<UIView>> visibleItemViews() const;
    int64_t indexOfItemView(const std::shared_ptr<UIView>& view) const;
    // The views retired from the window, kept alive until the next reload.
    const std::set<std::shared_ptr<UIView>>& itemViewPool() const { return m_itemViewPool; }
    void reLoadViewAtIndex(int64_t index);
    void reloadData();

    // --- moving (the motion half) ---
    void scrollToItemAtIndex(int64_t index, bool animated);
    void scrollToIndex(int64_t index, bool animated);
    // Whole seconds for a programmatic scroll of that distance: trunc(0.1f * distance).
    int64_t durationWith(int64_t index) const;
    void scrollToItemAtIndexDuration(int64_t index, double duration);
    void scrollByNumberOfItems(int64_t count, double duration);
    // The data source already counts the new item / no longer counts the removed one.
    void insertItemAtIndex(int64_t index, bool animated);
    void removeItemAtIndex(int64_t index, bool animated);
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return m_timer != nullptr; }
    // One frame of motion (the frame clock's action).
    void step();

    // --- the scroll update and its parts ---
    void didScroll();
    void layOutItemViews();
    void loadUnloadViews();
    void transformItemViews();
    void transformItemViewsfrist();
    void transformItemView(const std::shared_ptr<UIView>& view, int64_t index);
    CATransform3D transformForItemView(const std::shared_ptr<UIView>& view, double offset);
    void depthSortViews();
    void fadeInItemView(const std::shared_ptr<UIView>& view);

    // --- index arithmetic ---
    int64_t clampedIndex(int64_t index) const;
    double clampedOffset(double offset) const;
    double offsetForItemAtIndex(int64_t index) const;
    int64_t minScrollDistanceFromIndex(int64_t fromIndex, int64_t toIndex) const { return toIndex - fromIndex; }
    double alphaForItemWithOffset(double offset) const { return 1.0; }
    static double easeInOut(double time);

    // --- platform hooks ---
    void layoutSubviews() override;
    void resizeSubviewsWithOldSize(CGSize oldSize) override;
    void didMoveToSuperview() override;
    void touchesBegan(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    // Both the view's own hook and the recognisers' delegate question.
    bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;
    bool gestureRecognizerShouldReceiveTouch(UIGestureRecognizer& recognizer, UITouch& touch) override;

    void didPan(UIPanGestureRecognizer& pan);
    void didTap(UITapGestureRecognizer& tap);

protected:
    explicit RZCarousel(CGRect frame);
    void setUp();

private:
    void disableAnimation();
    void enableAnimation();
    std::shared_ptr<UIView> loadViewAtIndex(int64_t index);
    std::shared_ptr<UIView> containView(const std::shared_ptr<UIView>& view);
    void insertView(const std::shared_ptr<UIView>& view, int64_t index);
    void removeViewAtIndex(int64_t index);
    void queueItemView(const std::shared_ptr<UIView>& view);
    int64_t viewOrSuperviewIndex(const std::shared_ptr<UIView>& view) const;
    template<class T>
    bool viewOrSuperviewIsKindOf(const std::shared_ptr<UIView>& view) const;
    int64_t nearestIndex() const;
    double decelerationDistance() const;
    bool shouldDecelerate() const;
    bool shouldScroll() const;
    void startDecelerating();
    void endDragging();
    void stepLink(CADisplayLink& link) { step(); }

    std::weak_ptr<RZCarouselDataSource> m_dataSource;
    std::weak_ptr<RZCarouselDelegate> m_delegate;
    int32_t m_type = 0;
    bool m_scrollEnabled = true;
    std::map<int64_t, std::shared_ptr<UIView>> m_itemViews;
    std::set<std::shared_ptr<UIView>> m_itemViewPool;
    std::shared_ptr<UIPanGestureRecognizer> m_pan;
    std::shared_ptr<CADisplayLink> m_timer;
};
