// The scroll indicator bars, checked on the rendered screen: where they are and how long while a
// finger drags or the content coasts, that they fade out after, and that they stay away when the
// content fits or the flag is off. With FOLIO_SCROLL_PNG set, the table mid-drag is also written
// there.
#include "ScreensTest.h"

#include <UIKit/UIColor.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScrollView.h>
#include <UIKit/UITableView.h>
#include <UIKit/UITableViewCell.h>

#include <cstdlib>
#include <optional>

namespace {

constexpr CGFloat kScale = 2;

// The red channel of the screen picture at a point.
int red(const CGImageRef& picture, CGFloat x, CGFloat y)
{
    return int((picture->pixelAt(size_t(x * kScale), size_t(y * kScale)) >> 16) & 0xff);
}

struct Bar {
    CGFloat start = 0;
    CGFloat length = 0;
};

// The first stretch of pixels along a column (or row) that differ by more than a little from the
// pixels 4 points beside them (left of a vertical bar, above a horizontal one): the bar, in points.
// Comparing with the neighbours keeps rows, separators and backgrounds out of it.
std::optional<Bar> barAlong(const CGImageRef& picture, bool vertical, CGFloat across, CGFloat from, CGFloat to)
{
    std::optional<Bar> run;
    for (CGFloat p = from; p < to; p += 1 / kScale) {
        int v = vertical ? red(picture, across, p) : red(picture, p, across);
        int beside = vertical ? red(picture, across - 4, p) : red(picture, p, across - 4);
        bool ink = std::abs(v - beside) > 20;
        if (ink && !run)
            run = Bar { p, 0 };
        if (!ink && run) {
            run->length = p - run->start;
            return run;
        }
    }
    if (run)
        run->length = to - run->start;
    return run;
}

class ScrollIndicatorTest : public ScreensTest {
protected:
    // A white 320 x 400 scroll view over four screens of content: the bar is a quarter of its track.
    void SetUp() override
    {
        ScreensTest::SetUp();
        // The bars are measured from the top of the screen, where the status bar would be drawn.
        UIApplication::sharedApplication()->setStatusBarHidden(true);
        scroll = UIScrollView::create(CGRectMake(0, 0, 320, 400));
        scroll->setBackgroundColor(UIColor::whiteColor());
        scroll->setContentSize(CGSizeMake(320, 1600));
        window->addSubview(scroll);
        host->drain();
    }
    // Drags with the finger held down at the end (slowly, so that nothing coasts after the lift).
    int dragAndHold(CGPoint from, CGPoint to, int steps = 20)
    {
        int finger = host->touchDown(from);
        for (int i = 1; i <= steps; ++i) {
            advance(0.05);
            host->touchMove(finger, CGPointMake(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps));
        }
        // Held still, then nudged by a point: the lift's speed is close to nothing.
        advance(0.3);
        host->touchMove(finger, CGPointMake(to.x, to.y + 1));
        return finger;
    }
    std::optional<Bar> verticalBar(const CGImageRef& picture) { return barAlong(picture, true, 315.75, 0, 400); }
    std::optional<Bar> horizontalBar(const CGImageRef& picture) { return barAlong(picture, false, 400 - 3 - 1.25, 0, 320); }
    std::shared_ptr<UIScrollView> scroll;
};

TEST_F(ScrollIndicatorTest, ADragShowsTheBarWhereTheOffsetIsAndItFadesAfterTheLift)
{
    auto picture = host->renderScreen();
    EXPECT_FALSE(verticalBar(picture)) << "no bar before any scrolling";

    int finger = dragAndHold(CGPointMake(160, 350), CGPointMake(160, 50));
    const CGFloat offset = scroll->contentOffset().y;
    ASSERT_GT(offset, 250);
    picture = host->renderScreen();
    auto bar = verticalBar(picture);
    ASSERT_TRUE(bar) << "the bar shows while the finger drags";
    // Track 3 ... 397 (394 long); the bar is 400/1600 of it and travels the rest as the offset goes
    // from 0 to 1200.
    const CGFloat length = 394 * 400 / 1600.0;
    EXPECT_NEAR(bar->length, length, 1);
    EXPECT_NEAR(bar->start, 3 + offset / 1200 * (394 - length), 1);
    // 2.5 points wide, 3 from the right edge, a dark bar at about a third of black over white.
    CGFloat mid = bar->start + bar->length / 2;
    EXPECT_NEAR(red(picture, 315.75, mid), 255 * 0.65, 8);
    EXPECT_EQ(red(picture, 313.75, mid), 255);
    EXPECT_EQ(red(picture, 318.25, mid), 255);
    EXPECT_FALSE(horizontalBar(picture)) << "the content is as wide as the view";
    EXPECT_TRUE(scroll->subviews().empty()) << "the bars are no subviews";

    host->touchUp(finger);
    ASSERT_FALSE(scroll->isDecelerating());
    advance(0.1);
    EXPECT_TRUE(verticalBar(host->renderScreen())) << "it stays a moment after the scrolling stops";
    advance(0.28); // halfway through the fade
    int faded = red(host->renderScreen(), 315.75, mid);
    EXPECT_GT(faded, 255 * 0.65 + 20);
    EXPECT_LT(faded, 250);
    advance(0.2);
    EXPECT_FALSE(verticalBar(host->renderScreen())) << "gone once faded";
}

TEST_F(ScrollIndicatorTest, TheBarShowsWhileTheContentCoastsAndFollowsIt)
{
    host->pan(CGPointMake(160, 350), CGPointMake(160, 150), 0.15, 6);
    ASSERT_TRUE(scroll->isDecelerating());
    advance(0.1);
    auto first = verticalBar(host->renderScreen());
    ASSERT_TRUE(first);
    advance(0.3);
    ASSERT_TRUE(scroll->isDecelerating());
    auto later = verticalBar(host->renderScreen());
    ASSERT_TRUE(later);
    EXPECT_GT(later->start, first->start + 5) << "it moves down with the content";
    const CGFloat length = 394 * 400 / 1600.0;
    EXPECT_NEAR(later->start, 3 + scroll->contentOffset().y / 1200 * (394 - length), 1);
    advance(5);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_FALSE(verticalBar(host->renderScreen()));
}

TEST_F(ScrollIndicatorTest, PulledPastTheTopTheBarShortensAgainstIt)
{
    int finger = dragAndHold(CGPointMake(160, 50), CGPointMake(160, 350));
    ASSERT_LT(scroll->contentOffset().y, -50);
    auto bar = verticalBar(host->renderScreen());
    ASSERT_TRUE(bar);
    EXPECT_NEAR(bar->start, 3, 1);
    EXPECT_NEAR(bar->length, std::max<CGFloat>(7, 394 * 0.25 + scroll->contentOffset().y), 1);
    EXPECT_LT(bar->length, 394 * 0.25 - 40);
    host->touchUp(finger);
    advance(2);
    EXPECT_EQ(scroll->contentOffset().y, 0);

    // Pulled very far, never shorter than 7 points.
    finger = dragAndHold(CGPointMake(160, 10), CGPointMake(160, 560), 10);
    for (int i = 0; i < 5; ++i) {
        advance(0.05);
        host->touchMove(finger, CGPointMake(160, 10));
        advance(0.05);
        host->touchMove(finger, CGPointMake(160, 560));
    }
    bar = verticalBar(host->renderScreen());
    ASSERT_TRUE(bar);
    EXPECT_GE(bar->length, 6.5);
    host->touchUp(finger);
}

TEST_F(ScrollIndicatorTest, OnlyAlongAnAxisThatScrollsAndShowsItsBar)
{
    struct Case {
        const char* name;
        CGSize content;
        bool showsVertical, showsHorizontal;
        CGPoint dragTo;
        bool vertical, horizontal;
    } cases[] = {
        { "content fits (it still bounces)", CGSizeMake(320, 300), true, true, CGPointMake(160, 300), false, false },
        { "vertical flag off", CGSizeMake(320, 1600), false, true, CGPointMake(160, 50), false, false },
        { "wide content", CGSizeMake(1280, 400), true, true, CGPointMake(20, 200), false, true },
        { "horizontal flag off", CGSizeMake(1280, 400), true, false, CGPointMake(20, 200), false, false },
        { "both ways", CGSizeMake(1280, 1600), true, true, CGPointMake(100, 100), true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->setContentOffset(CGPointZero);
        scroll->setContentSize(c.content);
        scroll->alwaysBounceVertical = true;
        scroll->setShowsVerticalScrollIndicator(c.showsVertical);
        scroll->setShowsHorizontalScrollIndicator(c.showsHorizontal);
        int finger = dragAndHold(CGPointMake(300, 350), c.dragTo);
        auto picture = host->renderScreen();
        EXPECT_EQ(bool(verticalBar(picture)), c.vertical);
        auto across = horizontalBar(picture);
        EXPECT_EQ(bool(across), c.horizontal);
        if (across && c.vertical) {
            // Both show: each track stops short of the corner the other runs through.
            EXPECT_LT(across->start + across->length, 320 - 3 - 2.5 - 2);
        } else if (across) {
            const CGFloat length = 314 * 320 / 1280.0;
            EXPECT_NEAR(across->length, length, 1);
            EXPECT_NEAR(across->start, 3 + scroll->contentOffset().x / 960 * (314 - length), 1);
        }
        host->touchUp(finger);
        advance(1.5); // a pull past an edge springs back first
        EXPECT_FALSE(verticalBar(host->renderScreen()));
        EXPECT_FALSE(horizontalBar(host->renderScreen()));
    }
}

TEST_F(ScrollIndicatorTest, StylesAndAFlashWithInsets)
{
    struct Case {
        const char* name;
        long style;
        std::shared_ptr<UIColor> background;
        int barRed;
    } cases[] = {
        { "default on white", UIScrollViewIndicatorStyleDefault, UIColor::whiteColor(), int(255 * 0.65) },
        { "black on white", UIScrollViewIndicatorStyleBlack, UIColor::whiteColor(), int(255 * 0.5) },
        { "white on black", UIScrollViewIndicatorStyleWhite, UIColor::blackColor(), int(255 * 0.5) },
    };
    scroll->setScrollIndicatorInsets(UIEdgeInsetsMake(64, 0, 0, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->setBackgroundColor(c.background);
        scroll->setIndicatorStyle(c.style);
        scroll->flashScrollIndicators();
        auto picture = host->renderScreen();
        auto bar = verticalBar(picture);
        ASSERT_TRUE(bar) << "a flash shows the bars without scrolling";
        // The track starts below the top inset: 400 - 64 - 6 = 330 long.
        EXPECT_NEAR(bar->start, 64 + 3, 1);
        EXPECT_NEAR(bar->length, 330 * 0.25, 1);
        EXPECT_NEAR(red(picture, 315.75, bar->start + bar->length / 2), c.barRed, 8);
        advance(0.5);
        EXPECT_TRUE(verticalBar(host->renderScreen())) << "a flash lasts a little longer";
        advance(1);
        EXPECT_FALSE(verticalBar(host->renderScreen()));
    }
}

// --- The bar on a table, above its cells ---

class Numbers : public UITableViewDataSource {
public:
    long numberOfRowsInSection(UITableView&, long) override { return 100; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, const NSIndexPath& ip) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("n");
        if (!cell)
            cell = UITableViewCell::create(UITableViewCellStyleSubtitle, std::string("n"));
        cell->textLabel()->setText("第 " + std::to_string(ip.row) + " 行 Row " + std::to_string(ip.row));
        cell->detailTextLabel()->setText(std::string("副标题 subtitle"));
        cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
        cell->setBackgroundColor(ip.row % 2 ? UIColor::colorWithRed(0.93, 0.96, 1, 1) : UIColor::whiteColor());
        return cell;
    }
};

TEST_F(ScrollIndicatorTest, OnATableTheBarIsDrawnAboveTheCellsAndStaysOnScreen)
{
    scroll->removeFromSuperview();
    auto numbers = std::make_shared<Numbers>();
    auto table = UITableView::create(window->bounds());
    table->setDataSource(numbers);
    window->addSubview(table);
    host->drain();
    size_t subviews = table->subviews().size();

    int finger = dragAndHold(CGPointMake(160, 500), CGPointMake(160, 100));
    const CGFloat offset = table->contentOffset().y;
    ASSERT_GT(offset, 300);
    auto picture = host->renderScreen();
    if (const char* out = std::getenv("FOLIO_SCROLL_PNG")) {
        EXPECT_TRUE(host->screenshot(out));
    }
    auto bar = barAlong(picture, true, 315.75, 0, 568);
    ASSERT_TRUE(bar);
    // Track 3 ... 565 (562), content 4400 over 568 of bounds.
    const CGFloat length = 562 * 568 / 4400.0;
    EXPECT_NEAR(bar->length, length, 1.5);
    EXPECT_NEAR(bar->start, 3 + offset / (4400 - 568) * (562 - length), 1);
    EXPECT_EQ(table->subviews().size(), subviews) << "the bars are no subviews of the table";
    for (auto& v : table->subviews())
        EXPECT_NE(std::dynamic_pointer_cast<UITableViewCell>(v), nullptr);
    host->touchUp(finger);
    advance(1);
    EXPECT_FALSE(barAlong(host->renderScreen(), true, 315.75, 0, 568));
}

} // namespace
