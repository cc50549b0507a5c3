// The page strip at rest: item transforms, depth order, the loaded window, index arithmetic, tap
// selection through real touches, and what the rendered strip looks like.
#include "CarouselFixture.h"

#include <CoreGraphics/CGImage.h>
#include <UIKit/UIImage.h>
#include <UIKit/UISlider.h>
#include <UIKit/UITextField.h>

#include <algorithm>
#include <cmath>

using namespace carousel_test;

namespace {

class CarouselTest : public CarouselFixture {};

TEST_F(CarouselTest, SetUpDefaultsAndTheEditorsConfiguration)
{
    show(5);
    EXPECT_EQ(carousel->type(), 8);
    EXPECT_EQ(carousel->perspective, -0.0020000000949949026);
    EXPECT_EQ(carousel->decelerationRate, 0.5);
    EXPECT_EQ(carousel->scrollSpeed, 0.800000011920929);
    EXPECT_EQ(carousel->offsetMultiplier, 2.0);
    EXPECT_EQ(carousel->itemWidth, kPageW);
    EXPECT_EQ(carousel->numberOfItems, 5);
    EXPECT_EQ(carousel->numberOfVisibleItems, 21);
    EXPECT_EQ(carousel->currentItemIndex(), 0);
    EXPECT_EQ(carousel->indexesForVisibleItems(), (std::vector<int64_t> { 0, 1, 2, 3, 4 }));
    // Every item view is the only subview of a container in the content view.
    for (int64_t i = 0; i < 5; ++i) {
        auto v = carousel->itemViewAtIndex(i);
        ASSERT_TRUE(v);
        ASSERT_TRUE(v->superview());
        EXPECT_EQ(v->superview()->subviews().size(), 1u);
        EXPECT_EQ(v->superview()->superview(), carousel->contentView);
        EXPECT_EQ(v->isUserInteractionEnabled(), i == 0) << i;
    }
}

// Transform elements at rest (toggle 0) for offsets -2 ... 2, item width 250.
TEST_F(CarouselTest, TransformElementsForOffsets)
{
    show(5);
    carousel->scrollToItemAtIndex(2, false);
    struct Row {
        int64_t index;
        double m41, m43, cosine, sine;
    } rows[] = {
        { 0, -237.49999701976776, -125, 0.1564345020298533, 0.9876883347365564 },
        { 1, -174.99999701976776, -125, 0.1564345020298533, 0.9876883347365564 },
        { 2, 0, 0, 1, 0 },
        { 3, 174.99999701976776, -125, 0.1564345020298533, 0.9876883347365564 },
        { 4, 237.49999701976776, -125, 0.1564345020298533, 0.9876883347365564 },
    };
    EXPECT_EQ(carousel->toggle, 0);
    for (auto& r : rows) {
        SCOPED_TRACE(r.index);
        const CATransform3D t = containerOf(r.index)->layer()->transform();
        EXPECT_NEAR(t.m41, r.m41, 1e-9);
        EXPECT_NEAR(t.m43, r.m43, 1e-9);
        EXPECT_NEAR(t.m11, r.cosine, 1e-12);
        EXPECT_NEAR(std::fabs(t.m13), r.sine, 1e-12);
        // The turn scales the perspective element by its cosine.
        EXPECT_NEAR(t.m34, r.cosine * -0.0020000000949949026, 1e-15);
        // The perspective divisor of the item's centre: pushed back by half an item.
        EXPECT_NEAR(t.m44, 1 + r.m43 * -0.0020000000949949026, 1e-12);
    }
    // The two sides turn opposite ways.
    EXPECT_LT(containerOf(1)->layer()->transform().m13 * containerOf(3)->layer()->transform().m13, 0);
    // Every container sits on the carousel's centre; only the transform moves it.
    for (int64_t i = 0; i < 5; ++i)
        EXPECT_EQ(containerOf(i)->center(), CGPointMake(187.5, 240));
}

TEST_F(CarouselTest, DepthOrderAtRestPutsTheCurrentItemInFrontAndNearerNeighboursBeforeFartherOnes)
{
    show(7);
    carousel->scrollToItemAtIndex(3, false);
    auto subviews = carousel->contentView->subviews();
    ASSERT_EQ(subviews.size(), 7u);
    auto position = [&](int64_t index) {
        for (size_t k = 0; k < subviews.size(); ++k)
            if (subviews[k] == containerOf(index))
                return int(k);
        return -1;
    };
    EXPECT_EQ(position(3), 6) << "the current page is frontmost";
    EXPECT_LT(position(0), position(1));
    EXPECT_LT(position(1), position(2));
    EXPECT_LT(position(6), position(5));
    EXPECT_LT(position(5), position(4));
}

TEST_F(CarouselTest, IndexArithmeticAndEdgeCases)
{
    // One item stays in the middle whatever the position.
    show(1);
    carousel->scrollOffset = 180;
    carousel->didScroll();
    EXPECT_EQ(carousel->offsetForItemAtIndex(0), 0);
    EXPECT_EQ(carousel->currentItemIndex(), 0);

    // No items: current -1, no view, and a bouncing position may move between -W and +W.
    carousel->removeFromSuperview();
    show(0);
    EXPECT_EQ(carousel->currentItemIndex(), -1);
    EXPECT_EQ(carousel->currentItemView(), nullptr);
    EXPECT_TRUE(carousel->visibleItemViews().empty());
    carousel->scrollOffset = -400;
    carousel->didScroll();
    EXPECT_EQ(carousel->scrollOffset, -kPageW);
    carousel->scrollOffset = 400;
    carousel->didScroll();
    EXPECT_EQ(carousel->scrollOffset, kPageW);

    // Past the bounce limit the position is set back and the velocity dropped.
    carousel->removeFromSuperview();
    show(4);
    carousel->startVelocity = 900;
    carousel->scrollOffset = 5 * kPageW;
    carousel->didScroll();
    EXPECT_EQ(carousel->scrollOffset, 4 * kPageW);
    EXPECT_EQ(carousel->startVelocity, 0);

    // A new item width keeps the same item in the middle.
    carousel->scrollToItemAtIndex(2, false);
    pages->width = 100;
    carousel->layOutItemViews();
    EXPECT_EQ(carousel->scrollOffset, 200);
    EXPECT_EQ(carousel->currentItemIndex(), 2);

    // A width of 0: offsets equal indices, current 0, no crash on scrolling.
    pages->width = 0;
    carousel->layOutItemViews();
    EXPECT_EQ(carousel->scrollOffset, 0);
    EXPECT_EQ(carousel->offsetForItemAtIndex(3), 3);
    EXPECT_EQ(carousel->currentItemIndex(), 0);
    carousel->scrollToItemAtIndex(3, true);
    advance(0.5);
    EXPECT_EQ(carousel->currentItemIndex(), 0);

    EXPECT_EQ(carousel->clampedIndex(-3), 0);
    EXPECT_EQ(carousel->clampedIndex(9), 3);
    EXPECT_EQ(carousel->minScrollDistanceFromIndex(4, 1), -3);
}

TEST_F(CarouselTest, TheLoadedWindowFollowsTheCurrentItemAndRetiredViewsArePooled)
{
    pages->visible = 3;
    show(8);
    EXPECT_EQ(carousel->indexesForVisibleItems(), (std::vector<int64_t> { 0, 1, 2 }));
    carousel->scrollToItemAtIndex(5, false);
    EXPECT_EQ(carousel->indexesForVisibleItems(), (std::vector<int64_t> { 4, 5, 6 }));
    EXPECT_EQ(carousel->itemViewPool().size(), 3u);
    EXPECT_EQ(carousel->contentView->subviews().size(), 3u);
    // Loaded in any order, listed by ascending index.
    auto views = carousel->visibleItemViews();
    ASSERT_EQ(views.size(), 3u);
    for (size_t k = 0; k < views.size(); ++k)
        EXPECT_EQ(views[k]->tag(), 104 + long(k));
    carousel->reloadData();
    EXPECT_TRUE(carousel->itemViewPool().empty());
}

TEST_F(CarouselTest, ReloadingOneViewAndADataSourceWithoutViews)
{
    show(3);
    auto old = carousel->itemViewAtIndex(1);
    auto oldContainer = old->superview();
    pages->pages[1] = 5;
    carousel->reLoadViewAtIndex(1);
    auto fresh = carousel->itemViewAtIndex(1);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(fresh->tag(), 105);
    EXPECT_EQ(oldContainer->superview(), nullptr);
    EXPECT_EQ(carousel->contentView->subviews().back(), fresh->superview()) << "frontmost until the next depth sort";
    EXPECT_EQ(carousel->indexOfItemView(old), RZCarousel::NotFound);

    pages->answerViews = false;
    carousel->reloadData();
    ASSERT_EQ(carousel->visibleItemViews().size(), 3u);
    for (auto& v : carousel->visibleItemViews()) {
        EXPECT_TRUE(v->subviews().empty());
        EXPECT_EQ(v->superview()->superview(), carousel->contentView);
    }
}

// A tap on another page's container selects that index; the current page's button keeps its tap,
// and a tap on the current page outside any control selects the current index.
TEST_F(CarouselTest, TapsSelectOtherPagesAndControlsInTheCurrentPageKeepTheirTaps)
{
    show(5);
    carousel->scrollToItemAtIndex(2, false);
    pages->events.clear();

    host->tap(screenCentreOf(3));
    host->tap(screenCentreOf(1));
    EXPECT_EQ(pages->notifications(), (std::vector<std::string> { "select 3", "select 1" }));
    EXPECT_EQ(carousel->currentItemIndex(), 2) << "selection does not move the strip";

    pages->events.clear();
    auto button = carousel->currentItemView()->viewWithTag(202);
    ASSERT_TRUE(button);
    host->tap(host->screenPointOf(button));
    EXPECT_EQ(pages->buttonTaps, (std::vector<int> { 2 }));
    EXPECT_TRUE(pages->events.empty());

    host->tap(screenCentreOf(2));
    EXPECT_EQ(pages->notifications(), (std::vector<std::string> { "select 2" }));

    // A delegate that refuses the current page's selection keeps the tap from its container.
    struct Refusing : Pages {
        std::optional<bool> carouselShouldSelectItemAtIndex(RZCarousel&, int64_t) override { return false; }
    };
    auto refusing = std::make_shared<Refusing>();
    refusing->pages = pages->pages;
    carousel->setDataSource(refusing);
    carousel->setDelegate(refusing);
    carousel->reloadData();
    host->tap(screenCentreOf(2));
    host->tap(screenCentreOf(3));
    EXPECT_EQ(refusing->notifications(), (std::vector<std::string> { "select 3" }));
}

// A delegate may set the tilt and the spacing (options 4 and 5); a touch on the strip ends editing.
TEST_F(CarouselTest, TransformOptionsFromTheDelegateAndTouchesEndEditing)
{
    struct Flat : Pages {
        std::optional<double> carouselValueForTransformOption(RZCarousel&, int32_t option, double withDefault) override
        {
            asked.push_back(option);
            if (option == 4)
                return 0.0;
            if (option == 5)
                return 1.0;
            return std::nullopt;
        }
        std::vector<int32_t> asked;
    };
    auto flat = std::make_shared<Flat>();
    pages = flat;
    show(3);
    carousel->scrollToItemAtIndex(1, false);
    ASSERT_FALSE(flat->asked.empty());
    EXPECT_TRUE(std::all_of(flat->asked.begin(), flat->asked.end(), [](int32_t o) { return o == 4 || o == 5; }));
    // No tilt and a full item of spacing: the neighbours stand upright one item width aside.
    const CATransform3D t = containerOf(2)->layer()->transform();
    EXPECT_NEAR(t.m41, kPageW, 1e-9);
    EXPECT_NEAR(t.m11, 1, 1e-12);
    EXPECT_NEAR(t.m13, 0, 1e-12);

    auto field = UITextField::create(CGRectMake(20, 100, 200, 30));
    carousel->currentItemView()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    host->tap(CGPointMake(350, 340)); // the visible edge of the next page
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(flat->notifications().back(), "select 2");
}

// At rest the middle page shows exactly as it does flat; the neighbours' ink lies where their
// transforms put it, narrowed by the tilt; the middle page covers them.
TEST_F(CarouselTest, RenderedStripAtRest)
{
    show(5);
    carousel->scrollToItemAtIndex(2, false);
    advance(0.1);
    auto screen = host->renderScreen();
    host->screenshot((tempDir / "carousel-rest.png").string());
    if (const char* keep = std::getenv("FOLIO_KEEP_PNG"))
        host->screenshot(std::string(keep) + "/carousel-rest.png");
    const double s = 2;
    auto px = [&](double x, double y) { return screen->pixelAt(size_t(x * s), size_t(y * s)); };
    const double cx = 187.5, cy = 340;

    // The middle page, flat: its colour across its whole box (the button aside).
    for (double x : { cx - 120, cx - 60, cx, cx + 60, cx + 120 })
        for (double y : { cy - 140, cy, cy + 190 })
            EXPECT_EQ(px(x, y), pageColour(2)) << x << "," << y;
    auto buttonPx = px(cx - 125 + 30, cy - 200 + 30);
    EXPECT_EQ(buttonPx, 0xFFFFFFFFu);

    // Each neighbour's ink: find the columns of its colour along the middle row.
    auto inkColumns = [&](uint32_t colour, double& lo, double& hi) {
        lo = 1e9;
        hi = -1e9;
        for (size_t x = 0; x < CGImageGetWidth(screen); ++x)
            for (double y : { cy - 150, cy + 150 })
                if (screen->pixelAt(x, size_t(y * s)) == colour) {
                    lo = std::min(lo, x / s);
                    hi = std::max(hi, x / s);
                }
    };
    for (int64_t i : { 1, 3 }) {
        SCOPED_TRACE(i);
        // The range the transform gives: the projections of the item's left and right edges.
        const CATransform3D t = containerOf(i)->layer()->transform();
        const CGPoint a = CATransform3DProjectPoint(t, CGPointMake(-kPageW / 2, 0));
        const CGPoint b = CATransform3DProjectPoint(t, CGPointMake(kPageW / 2, 0));
        double from = cx + std::min(a.x, b.x), to = cx + std::max(a.x, b.x);
        // The middle page hides whatever falls inside its own box.
        if (i == 1)
            to = std::min(to, cx - 125);
        else
            from = std::max(from, cx + 125);
        double lo, hi;
        inkColumns(pageColour(int(i)), lo, hi);
        ASSERT_LT(lo, hi) << "the neighbour shows";
        EXPECT_GE(lo, from - 1);
        EXPECT_LE(hi, to + 1);
        EXPECT_LT(hi - lo, 80) << "turned, not flat";
    }
    // The second neighbours lie behind the first ones and do not show.
    double lo, hi;
    inkColumns(pageColour(4), lo, hi);
    EXPECT_GT(lo, hi);
    inkColumns(pageColour(0), lo, hi);
    EXPECT_GT(lo, hi);
}

} // namespace
