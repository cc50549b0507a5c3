// The page strip in motion, driven by real touches and the manual clock: drags that settle,
// flicks, the bounce past the ends, programmatic scrolls and inert jumps, animated insertion and
// removal, the pan's refusals, and the two drag faults (scrolling switched off mid-drag, a stale
// drag flag).
#include "CarouselFixture.h"

#include <CoreGraphics/CGImage.h>
#include <UIKit/UISlider.h>

#include <cmath>

using namespace carousel_test;

namespace {

constexpr double kFrame = 1.0 / 60;

class CarouselMotionTest : public CarouselFixture {
protected:
    // The middle of the current page, clear of its button.
    static CGPoint middle() { return CGPointMake(187.5, 380); }
    double items() const { return carousel->scrollOffset / kPageW; }
};

TEST_F(CarouselMotionTest, DragHalfAPageSettlesOnTheNextPageInOrder)
{
    show(6);
    // The pan begins after 10 points; the remaining 70 move the strip twice as far: 0.56 pages.
    drag(middle(), -80, 1.0, 20);
    EXPECT_FALSE(carousel->dragging);
    EXPECT_TRUE(carousel->scrolling);
    EXPECT_TRUE(carousel->didDrag);
    advance(0.5);
    EXPECT_EQ(carousel->scrollOffset, kPageW);
    EXPECT_EQ(carousel->currentItemIndex(), 1);
    EXPECT_FALSE(carousel->scrolling);
    EXPECT_FALSE(carousel->didDrag) << "the settle after the pan has ended";
    EXPECT_EQ(pages->folded(), (std::vector<std::string> { "willBeginDragging", "didScroll", "current 1", "didScroll",
                                   "didEndDragging", "willBeginScrolling", "didScroll", "didEndScrolling" }));
    // The frame clock stops once nothing moves.
    advance(0.5);
    EXPECT_FALSE(carousel->isAnimating());
}

TEST_F(CarouselMotionTest, AShortDragSettlesBack)
{
    show(6);
    drag(middle(), -40, 1.0, 20); // 0.24 pages
    advance(0.5);
    EXPECT_EQ(carousel->scrollOffset, 0);
    EXPECT_EQ(pages->notifications(), (std::vector<std::string> { "willBeginDragging", "didEndDragging", "willBeginScrolling", "didEndScrolling" }));
}

TEST_F(CarouselMotionTest, AFlickDeceleratesToABoundaryAndSettles)
{
    show(6);
    drag(middle(), -60, 0.03, 3);
    ASSERT_TRUE(carousel->decelerating);
    EXPECT_GT(carousel->startVelocity, 3 * kPageW);
    EXPECT_EQ(carousel->endOffset, kPageW) << "the first boundary beyond velocity / 30";
    std::vector<double> positions { carousel->scrollOffset };
    while (carousel->decelerating) {
        advance(kFrame);
        positions.push_back(carousel->scrollOffset);
    }
    for (size_t k = 2; k < positions.size(); ++k) {
        EXPECT_GE(positions[k], positions[k - 1]);
        EXPECT_LE(positions[k] - positions[k - 1], positions[k - 1] - positions[k - 2] + 1e-9) << "slows down";
    }
    advance(0.5);
    EXPECT_EQ(carousel->scrollOffset, kPageW);
    EXPECT_EQ(pages->notifications(), (std::vector<std::string> { "willBeginDragging", "didEndDragging decelerate", "willBeginDecelerating",
                                          "current 1", "didEndDecelerating", "willBeginScrolling", "didEndScrolling" }));
    EXPECT_FALSE(carousel->didDrag);
}

TEST_F(CarouselMotionTest, AFlickPastTheLastPageGoesAtMostOnePageBeyondAndSettlesBack)
{
    show(3);
    carousel->scrollToItemAtIndex(2, false);
    drag(middle(), -150, 0.05, 5);
    ASSERT_TRUE(carousel->decelerating);
    EXPECT_EQ(carousel->endOffset, 3 * kPageW);
    double furthest = 0;
    for (int k = 0; k < 90; ++k) {
        advance(kFrame);
        furthest = std::max(furthest, carousel->scrollOffset);
    }
    EXPECT_GT(furthest, 2.5 * kPageW);
    EXPECT_LE(furthest, 3 * kPageW);
    EXPECT_EQ(carousel->scrollOffset, 2 * kPageW);
    EXPECT_EQ(carousel->currentItemIndex(), 2);
}

TEST_F(CarouselMotionTest, ADragPastTheFirstPageStiffensStaysWithinOnePageAndReturnsInTheScrollTime)
{
    show(4);
    const int f = host->touchDown(middle());
    std::vector<double> steps;
    double before = carousel->scrollOffset;
    for (int i = 1; i <= 30; ++i) {
        host->advance(0.05);
        host->touchMove(f, CGPointMake(middle().x + 15.0 * i, middle().y));
        if (i > 1) // the first event only begins the pan
            steps.push_back(before - carousel->scrollOffset);
        before = carousel->scrollOffset;
        EXPECT_GE(carousel->scrollOffset, -kPageW);
    }
    for (size_t k = 1; k < steps.size(); ++k)
        EXPECT_LT(steps[k], steps[k - 1]) << "each 15 points of finger move the strip less";
    EXPECT_LT(carousel->scrollOffset, -0.8 * kPageW);
    host->touchUp(f);
    ASSERT_TRUE(carousel->scrolling);
    EXPECT_EQ(carousel->scrollDuration, 0.4000000059604645);
    advance(0.4 - kFrame);
    EXPECT_TRUE(carousel->scrolling);
    EXPECT_LT(carousel->scrollOffset, 0);
    advance(2 * kFrame);
    EXPECT_FALSE(carousel->scrolling);
    EXPECT_EQ(carousel->scrollOffset, 0);
    EXPECT_EQ(pages->notifications().back(), "didEndScrolling");
}

TEST_F(CarouselMotionTest, InertJumpsAreBracketedAndNeverReportAnIndexChange)
{
    show(25);
    carousel->scrollToItemAtIndex(4, false);
    EXPECT_EQ(pages->events, (std::vector<std::string> { "willBeginInert", "didScroll", "didInert" }));
    EXPECT_EQ(carousel->scrollOffset, 4 * kPageW);
    pages->events.clear();
    carousel->scrollToIndex(2, false);
    EXPECT_EQ(pages->events, (std::vector<std::string> { "willBeginInert", "didScroll", "didInert" }));
    // Fewer than 10 pages away an animated request is a jump too.
    pages->events.clear();
    carousel->scrollToIndex(11, true);
    EXPECT_EQ(pages->events, (std::vector<std::string> { "willBeginInert", "didScroll", "didInert" }));
    EXPECT_EQ(carousel->currentItemIndex(), 11);

    struct Row {
        int64_t to;
        int64_t seconds;
    } rows[] = { { 11, 0 }, { 12, 0 }, { 20, 0 }, { 21, 1 }, { 1, 1 }, { 2, 0 }, { 0, 1 }, { 24, 1 }, { 31, 2 } };
    for (auto& r : rows)
        EXPECT_EQ(carousel->durationWith(r.to), r.seconds) << r.to;

    pages->events.clear();
    carousel->scrollToIndex(24, true);
    EXPECT_TRUE(carousel->scrolling);
    EXPECT_EQ(carousel->scrollDuration, 1);
    advance(1.1);
    EXPECT_EQ(carousel->currentItemIndex(), 24);
    EXPECT_EQ(pages->notifications().front(), "willBeginScrolling");
    EXPECT_EQ(pages->notifications().back(), "didEndScrolling");
    // A target past the ends lands on the end item.
    carousel->scrollToItemAtIndex(40, false);
    EXPECT_EQ(carousel->currentItemIndex(), 24);
}

TEST_F(CarouselMotionTest, AnAnimatedScrollEasesAndReportsEachNewMiddlePage)
{
    show(6);
    carousel->scrollToItemAtIndex(3, true);
    advance(0.2);
    // Half the time is half the way on the symmetric cubic curve (to within one frame).
    EXPECT_NEAR(items(), 1.5, 0.15);
    advance(0.25);
    EXPECT_EQ(carousel->scrollOffset, 3 * kPageW);
    EXPECT_EQ(pages->notifications(),
        (std::vector<std::string> { "willBeginScrolling", "current 1", "current 2", "current 3", "didEndScrolling" }));
    EXPECT_EQ(RZCarousel::easeInOut(0.25), 0.0625);
    EXPECT_EQ(RZCarousel::easeInOut(0.75), 0.9375);

    // From between two pages a request counts from the rounded position and applies from the
    // floor (forward) or the ceiling (backward).
    struct Row {
        double from;
        int64_t to, lands;
    } rows[] = { { 2.6, 5, 4 }, { 2.3, 5, 5 }, { 2.6, 1, 1 }, { 2.3, 0, 1 }, { 1.7, 0, 0 } };
    for (auto& r : rows) {
        carousel->scrollOffset = r.from * kPageW;
        carousel->didScroll();
        carousel->scrollToItemAtIndex(r.to, true);
        advance(0.5);
        EXPECT_EQ(items(), double(r.lands)) << r.from << " -> " << r.to;
    }
}

TEST_F(CarouselMotionTest, InsertingAfterTheCurrentPageFadesItInAndJumpsToIt)
{
    show(4);
    carousel->scrollToItemAtIndex(1, false);
    advance(0.1);
    pages->events.clear();
    const auto before = containerOf(1);
    const auto after = containerOf(2);

    pages->pages.insert(pages->pages.begin() + 2, 5);
    carousel->insertItemAtIndex(2, true);
    EXPECT_EQ(pages->events, (std::vector<std::string> { "willBeginInert", "didScroll", "didInert" }));
    EXPECT_EQ(carousel->currentItemIndex(), 2);
    EXPECT_EQ(carousel->scrollOffset, 2 * kPageW) << "the position changes at once";
    EXPECT_EQ(carousel->numberOfItems, 5);
    auto fresh = containerOf(2);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(carousel->itemViewAtIndex(2)->tag(), 105);
    EXPECT_EQ(containerOf(1), before);
    EXPECT_EQ(containerOf(3), after) << "entries at and above the new index moved up";

    auto opacity = [&] { return fresh->layer()->presentationLayer()->opacity(); };
    auto shownX = [](const std::shared_ptr<UIView>& c) { return c->layer()->presentationLayer()->transform().m41; };
    EXPECT_NEAR(opacity(), 0, 0.01);
    EXPECT_NEAR(shownX(before), 0, 0.01);
    advance(0.2);
    EXPECT_GT(opacity(), 0.1);
    EXPECT_LT(opacity(), 0.9);
    EXPECT_LT(shownX(before), -20);
    EXPECT_GT(shownX(before), -160);
    EXPECT_NEAR(shownX(after), 174.99999701976776, 1e-6) << "pages after the new one stay";
    advance(0.15);
    EXPECT_GT(opacity(), 0.8);
    advance(0.1);
    EXPECT_EQ(opacity(), 1);
    EXPECT_NEAR(shownX(before), -174.99999701976776, 1e-6);
    EXPECT_NEAR(shownX(fresh), 0, 1e-9);
    EXPECT_TRUE(carousel->itemViewAtIndex(2)->isUserInteractionEnabled());
    EXPECT_FALSE(carousel->itemViewAtIndex(1)->isUserInteractionEnabled());

    // Without animation: in place at once, fully opaque.
    pages->pages.insert(pages->pages.begin(), 6);
    carousel->insertItemAtIndex(0, false);
    EXPECT_EQ(carousel->currentItemIndex(), 0);
    EXPECT_EQ(containerOf(0)->layer()->opacity(), 1);
    std::vector<long> tags;
    for (auto& v : carousel->visibleItemViews())
        tags.push_back(v->tag());
    EXPECT_EQ(tags, (std::vector<long> { 106, 100, 101, 105, 102, 103 }));
}

TEST_F(CarouselMotionTest, RemovingTheLastPageMakesTheNewLastPageCurrent)
{
    show(4);
    carousel->scrollToItemAtIndex(3, false);
    advance(0.1);
    const auto removed = carousel->itemViewAtIndex(3);
    const auto removedContainer = removed->superview();
    const auto next = containerOf(2);

    pages->pages.pop_back();
    carousel->removeItemAtIndex(3, true);
    EXPECT_EQ(carousel->numberOfItems, 3);
    EXPECT_EQ(carousel->currentItemIndex(), 2);
    EXPECT_EQ(carousel->scrollOffset, 2 * kPageW);
    EXPECT_EQ(removed->superview(), nullptr) << "the page's content goes at once";
    EXPECT_EQ(removedContainer->superview(), carousel->contentView) << "its empty container fades first";
    advance(0.05);
    EXPECT_LT(removedContainer->layer()->presentationLayer()->opacity(), 1);
    EXPECT_LT(next->layer()->presentationLayer()->transform().m41, -10) << "the new current page slides in";
    advance(0.1);
    EXPECT_EQ(removedContainer->superview(), nullptr);
    EXPECT_TRUE(carousel->itemViewPool().count(removed));
    advance(0.3);
    EXPECT_NEAR(next->layer()->presentationLayer()->transform().m41, 0, 1e-9);
    EXPECT_EQ(carousel->contentView->subviews().back(), next) << "depth-sorted when the move ends";

    // Without animation: gone at once, the entries above move down.
    pages->pages.erase(pages->pages.begin());
    carousel->removeItemAtIndex(0, false);
    std::vector<long> tags;
    for (auto& v : carousel->visibleItemViews())
        tags.push_back(v->tag());
    EXPECT_EQ(tags, (std::vector<long> { 101, 102 }));
    EXPECT_EQ(carousel->contentView->subviews().size(), 2u);
    EXPECT_EQ(carousel->currentItemIndex(), 1);

    // Removing from an empty strip leaves the count at zero.
    pages->pages.clear();
    carousel->removeItemAtIndex(1, false);
    carousel->removeItemAtIndex(0, true);
    EXPECT_EQ(carousel->numberOfItems, 0);
    carousel->removeItemAtIndex(0, false);
    EXPECT_EQ(carousel->numberOfItems, 0);
    EXPECT_TRUE(carousel->visibleItemViews().empty());
    advance(0.5);
}

TEST_F(CarouselMotionTest, VerticalSwipesAndTouchesOnSlidersDoNotPan)
{
    show(4);
    drag(middle(), 8, 0.3, 10, true, -120);
    auto slider = UISlider::create(CGRectMake(50, 250, 150, 30));
    carousel->currentItemView()->addSubview(slider);
    drag(host->screenPointOf(slider), -100, 0.5, 10);
    advance(0.5);
    EXPECT_EQ(carousel->scrollOffset, 0);
    EXPECT_TRUE(pages->notifications().empty());

    // Scrolling off: a pan does nothing at all.
    carousel->setScrollEnabled(false);
    drag(middle(), -100, 0.5, 10);
    EXPECT_EQ(carousel->scrollOffset, 0);
    EXPECT_TRUE(pages->notifications().empty());
}

TEST_F(CarouselMotionTest, ANewPanStopsADecelerationWhereItIs)
{
    show(6);
    drag(middle(), -60, 0.03, 3);
    ASSERT_TRUE(carousel->decelerating);
    advance(2 * kFrame);
    pages->events.clear();
    const int f = host->touchDown(middle());
    host->advance(0.02);
    host->touchMove(f, CGPointMake(middle().x - 12, middle().y));
    EXPECT_FALSE(carousel->decelerating);
    EXPECT_TRUE(carousel->dragging);
    EXPECT_EQ(pages->notifications(), (std::vector<std::string> { "willBeginDragging" }));
    host->touchUp(f);
}

// Switching scrolling off while a finger drags ends the drag as a release without velocity: the
// strip settles on the nearest page instead of staying between two with `dragging` set.
TEST_F(CarouselMotionTest, ScrollingSwitchedOffMidDragSettlesOnTheNearestPage)
{
    show(6);
    const int f = drag(middle(), -80, 1.0, 20, false);
    ASSERT_TRUE(carousel->dragging);
    const double between = items();
    EXPECT_GT(between, 0.5);
    EXPECT_LT(between, 0.6);
    pages->events.clear();

    carousel->setScrollEnabled(false);
    EXPECT_FALSE(carousel->dragging);
    EXPECT_EQ(pages->notifications(), (std::vector<std::string> { "didEndDragging", "willBeginScrolling" }));
    // The rest of that pan moves nothing and ends nothing.
    for (int i = 1; i <= 5; ++i) {
        host->advance(0.02);
        host->touchMove(f, CGPointMake(middle().x - 80 - 20.0 * i, middle().y));
    }
    host->touchUp(f);
    advance(0.5);
    EXPECT_EQ(carousel->scrollOffset, kPageW);
    EXPECT_EQ(pages->notifications(), (std::vector<std::string> { "didEndDragging", "willBeginScrolling", "didEndScrolling" }));

    // Back on, the next pan drags again.
    carousel->setScrollEnabled(true);
    pages->events.clear();
    drag(middle(), -80, 1.0, 20);
    advance(0.5);
    EXPECT_EQ(carousel->currentItemIndex(), 2);
    EXPECT_EQ(pages->notifications().front(), "willBeginDragging");
}

// After a plain drag has settled, a programmatic animated scroll follows the toggle rule again
// (the flag that suspends it is cleared when the settle ends and when a new pan begins).
TEST_F(CarouselMotionTest, APlainDragDoesNotLeaveItsFlagBehind)
{
    show(3);
    drag(middle(), -80, 1.0, 20);
    EXPECT_TRUE(carousel->didDrag);
    // A new pan during the settle clears it at once.
    const int f = host->touchDown(middle());
    host->advance(0.02);
    host->touchMove(f, CGPointMake(middle().x - 12, middle().y));
    EXPECT_FALSE(carousel->didDrag);
    host->touchUp(f);
    advance(0.6);
    ASSERT_EQ(carousel->currentItemIndex(), 1);
    EXPECT_FALSE(carousel->didDrag);

    carousel->scrollToItemAtIndex(2, true);
    int checked = 0;
    while (carousel->scrolling) {
        advance(kFrame);
        if (!carousel->scrolling)
            break;
        // The rule, applied by the last (highest) page visited, decides the snap state.
        const double offset = 2 - items();
        const double c = std::min(1.0, std::max(-1.0, offset));
        const double rule = offset > 0 ? (offset <= 0.5 ? -c : 1 - c) : (offset > -0.5 ? -c : -1 - c);
        EXPECT_DOUBLE_EQ(carousel->toggle, rule) << items();
        ++checked;
    }
    EXPECT_GT(checked, 10);
    EXPECT_EQ(carousel->currentItemIndex(), 2);
}

// A frame in the middle of the flip that a drag across the half-way point starts: the page being
// left and the page arriving are both half turned.
TEST_F(CarouselMotionTest, RenderedMidDragFrameShowsTheFlip)
{
    show(5);
    carousel->scrollToItemAtIndex(1, false);
    advance(0.1);
    const int f = drag(middle(), -80, 1.0, 20, false);
    ASSERT_EQ(carousel->currentItemIndex(), 2);
    ASSERT_LT(carousel->toggle, -0.5) << "the flip has started";
    // Half-way through the easing both pages are turned by about half the tilt.
    for (int k = 0; k < 30 && carousel->toggle < -0.5; ++k)
        advance(kFrame);
    EXPECT_GT(carousel->toggle, -0.5);
    EXPECT_LT(carousel->toggle, -0.3);
    auto screen = host->renderScreen();
    host->screenshot((tempDir / "carousel-flip.png").string());
    if (const char* keep = std::getenv("FOLIO_KEEP_PNG"))
        host->screenshot(std::string(keep) + "/carousel-flip.png");
    auto inkWidth = [&](uint32_t colour) {
        double lo = 1e9, hi = -1e9;
        for (size_t x = 0; x < CGImageGetWidth(screen); ++x)
            if (screen->pixelAt(x, 2 * 380) == colour) {
                lo = std::min(lo, x / 2.0);
                hi = std::max(hi, x / 2.0);
            }
        return hi - lo;
    };
    // Neither upright (250 points) nor edge-on (under 40 points).
    for (int page : { 1, 2 }) {
        EXPECT_GT(inkWidth(pageColour(page)), 60) << page;
        EXPECT_LT(inkWidth(pageColour(page)), 230) << page;
    }
    host->touchUp(f);
    advance(0.6);
    screen = host->renderScreen();
    EXPECT_EQ(screen->pixelAt(2 * 187, 2 * 380), pageColour(2));
    EXPECT_GT(inkWidth(pageColour(2)), 245);
}

} // namespace
