// Pull-to-refresh on a real scroll view driven by drags: a pull past the control and a release
// fire it once, a short pull does not; the inset holds the control in view while it refreshes and
// is given back at the end or when the control is removed; the footer fires past the content's end;
// a header's spinner offset moves its spinner's picture down.
#include <QuartzCore/CALayer.h>
#include <QuartzCore/CARenderer.h>
#include <Refresh/RefreshControl.h>
#include <UIKit/UIActivityIndicatorView.h>
#include <UIKit/UIColor.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScrollView.h>

#include "support/FolioTest.h"

namespace {

class RefreshTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        scroll = UIScrollView::create(CGRectMake(0, 0, 320, 400));
        scroll->setContentSize(CGSizeMake(320, 1000));
        scroll->setAlwaysBounceVertical(true);
    }
    // A finger drag of `dy` points (positive pulls the content down) and its release.
    void drag(double dy, bool release = true)
    {
        scroll->beginDrag(CGPointMake(160, 200));
        for (int i = 1; i <= 10; ++i) {
            scroll->dragTo(CGPointMake(160, 200 + dy * i / 10));
            advance(0.02);
        }
        if (release)
            scroll->endDrag(CGPointMake(0, 0));
        advance(0.05);
    }
    std::shared_ptr<UIScrollView> scroll;
};

} // namespace

TEST_F(RefreshTest, AHeaderFiresOnceAfterAPullPastItAndARelease)
{
    int fired = 0;
    auto header = RefreshHeader::addToScrollView(scroll, [&] { ++fired; });
    EXPECT_EQ(header->frame(), CGRectMake(0, -RefreshControl::kHeight, 320, RefreshControl::kHeight));
    EXPECT_EQ(header->stateLabel()->text(), "下拉可以刷新");

    drag(40); // about 20 points after the rubber band: not past the header
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(header->state(), RefreshStateIdle);
    advance(1);

    drag(400, false);
    EXPECT_EQ(header->state(), RefreshStatePulling);
    EXPECT_EQ(header->stateLabel()->text(), "松开立即刷新");
    EXPECT_EQ(fired, 0) << "not before the release";
    scroll->endDrag(CGPointMake(0, 0));
    advance(1);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(header->isRefreshing());
    EXPECT_TRUE(header->isSpinning());
    EXPECT_EQ(scroll->contentInset().top, RefreshControl::kHeight);
    EXPECT_EQ(scroll->contentOffset().y, -RefreshControl::kHeight) << "the header rests in view";

    drag(400); // pulling again while refreshing fires nothing more
    advance(1);
    EXPECT_EQ(fired, 1);

    header->endRefreshing();
    advance(1);
    EXPECT_EQ(header->state(), RefreshStateIdle);
    EXPECT_FALSE(header->isSpinning());
    EXPECT_EQ(scroll->contentInset().top, 0);

    drag(400);
    advance(1);
    EXPECT_EQ(fired, 2) << "it can be pulled again";
}

TEST_F(RefreshTest, RemovingTheHeaderGivesTheInsetBackAndStopsWatching)
{
    int fired = 0;
    scroll->setContentInset(UIEdgeInsetsMake(10, 0, 20, 0));
    auto header = RefreshHeader::addToScrollView(scroll, [&] { ++fired; });
    header->beginRefreshing();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(scroll->contentInset().top, 10 + RefreshControl::kHeight);
    header->removeFromSuperview();
    EXPECT_EQ(scroll->contentInset().top, 10);
    EXPECT_EQ(scroll->contentInset().bottom, 20);
    drag(400);
    advance(1);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(header->scrollView());
}

TEST_F(RefreshTest, ATargetActionIsHeldWeakly)
{
    struct Target {
        int fired = 0;
        void refresh() { ++fired; }
    };
    auto target = std::make_shared<Target>();
    auto header = RefreshHeader::addToScrollView(scroll, nullptr);
    header->setRefreshingTarget(target, &Target::refresh);
    header->beginRefreshing();
    EXPECT_EQ(target->fired, 1);
    header->endRefreshing();
    std::weak_ptr<Target> weak = target;
    target.reset();
    EXPECT_TRUE(weak.expired());
    header->beginRefreshing(); // nothing to call: no crash
    EXPECT_TRUE(header->isRefreshing());
}

TEST_F(RefreshTest, AFooterFiresOnAPullPastTheContentsEnd)
{
    int fired = 0;
    auto footer = RefreshFooter::addToScrollView(scroll, [&] { ++fired; });
    EXPECT_EQ(footer->frame().origin.y, 1000);
    EXPECT_EQ(footer->stateLabel()->text(), "上拉可以加载更多");
    scroll->setContentOffset(CGPointMake(0, 600)); // at the end
    drag(-40);
    advance(1);
    EXPECT_EQ(fired, 0);
    drag(-400);
    advance(1);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(scroll->contentInset().bottom, RefreshControl::kHeight);
    footer->endRefreshing();
    EXPECT_EQ(scroll->contentInset().bottom, 0);
    // More content moves the footer below it.
    scroll->setContentSize(CGSizeMake(320, 1500));
    EXPECT_EQ(footer->frame().origin.y, 1500);
}

// A header's spinner offset moves the spinner's picture down by that many points while the header
// is pulled into view (refreshing, the finger still pulling); its text stays where it was.
TEST_F(RefreshTest, ASpinnerOffsetDrawsTheSpinnerThatManyPointsLower)
{
    scroll->setBackgroundColor(UIColor::whiteColor());
    auto header = RefreshHeader::addToScrollView(scroll, [] {});
    EXPECT_EQ(header->spinnerOffset(), 0) << "none by default";
    drag(400); // released past the header: refreshing, the spinner turns
    ASSERT_TRUE(header->isRefreshing());
    scroll->beginDrag(CGPointMake(160, 200));
    scroll->dragTo(CGPointMake(160, 400)); // held further down
    ASSERT_LT(scroll->contentOffset().y, -RefreshControl::kHeight - 20);

    // Rows (pixels, scale 2) that hold spinner ink in the spinner's column, and the text's rows.
    struct Ink {
        int top = -1, bottom = -1;
    };
    auto inkIn = [&](const CGImageRef& picture, int x0, int x1) {
        Ink ink;
        for (int y = 0; y < int(picture->height()); ++y)
            for (int x = x0; x < x1; ++x)
                if ((picture->pixelAt(size_t(x), size_t(y)) & 0xFF) < 200) {
                    if (ink.top < 0)
                        ink.top = y;
                    ink.bottom = y;
                }
        return ink;
    };
    header->layoutIfNeeded();
    const CGRect spinner = header->spinner()->frame();
    const int sx0 = int(spinner.origin.x * 2) - 4, sx1 = int(CGRectGetMaxX(spinner) * 2) + 4;
    const int tx0 = int(CGRectGetMaxX(spinner) * 2) + 20, tx1 = 2 * 320 - tx0; // the text, clear of the spinner
    auto plain = CARenderer::renderToImage(*scroll->layer(), 2);
    const Ink spinnerAt0 = inkIn(plain, sx0, sx1), textAt0 = inkIn(plain, tx0, tx1);
    ASSERT_GE(spinnerAt0.top, 0);
    ASSERT_GE(textAt0.top, 0);

    header->setSpinnerOffset(20);
    EXPECT_EQ(header->spinnerOffset(), 20);
    auto moved = CARenderer::renderToImage(*scroll->layer(), 2);
    const Ink spinnerAt20 = inkIn(moved, sx0, sx1), textAt20 = inkIn(moved, tx0, tx1);
    EXPECT_EQ(spinnerAt20.top - spinnerAt0.top, 40) << "20 points at scale 2";
    EXPECT_EQ(spinnerAt20.bottom - spinnerAt0.bottom, 40);
    EXPECT_EQ(textAt20.top, textAt0.top) << "the text does not move";
    EXPECT_EQ(textAt20.bottom, textAt0.bottom);
    // The very same spinner picture, only lower.
    long differ = 0;
    for (int y = spinnerAt0.top; y <= spinnerAt0.bottom; ++y)
        for (int x = sx0; x < sx1; ++x)
            differ += plain->pixelAt(size_t(x), size_t(y)) != moved->pixelAt(size_t(x), size_t(y + 40));
    EXPECT_EQ(differ, 0);
    scroll->endDrag(CGPointMake(0, 0));
}

TEST_F(RefreshTest, AnAppsOwnIndicatorIsPlacedBesideTheTextAndSpunOnlyWhileRefreshing)
{
    std::vector<bool> spins;
    RefreshControl::setIndicatorMaker([&] {
        auto square = UIView::create(CGRectZero);
        square->setBackgroundColor(UIColor::redColor());
        return RefreshIndicator { square, CGSizeMake(30, 30), [&spins](bool on) { spins.push_back(on); } };
    });
    auto header = RefreshHeader::addToScrollView(scroll, [] {});
    RefreshControl::setIndicatorMaker(nullptr);
    EXPECT_FALSE(RefreshHeader::header()->spinner()->backgroundColor()) << "a control made after the reset has the platform's own";

    header->layoutIfNeeded();
    // Centred where the platform's 20-point indicator is centred: 20 points left of the text box.
    EXPECT_EQ(header->spinner()->frame(), CGRectMake(160 - 70 - 20 - 15, (RefreshControl::kHeight - 30) / 2, 30, 30));
    header->beginRefreshing();
    advance(1);
    EXPECT_TRUE(header->isSpinning());
    auto shown = CARenderer::renderToImage(*scroll->layer(), 2);
    // The scroll view shows the header (offset -kHeight); the square's middle, at scale 2.
    const CGRect f = header->spinner()->frame();
    EXPECT_EQ(shown->pixelAt(size_t((f.origin.x + 15) * 2), size_t((f.origin.y + 15) * 2)), 0xFFFF0000u);
    header->endRefreshing();
    advance(1);
    EXPECT_FALSE(header->isSpinning());
    EXPECT_EQ(spins, (std::vector<bool> { false, true, false })) << "stopped when made, spun, stopped";
}

TEST_F(RefreshTest, AHeaderUnderABarShowsOnlyAsItIsPulledIntoView)
{
    // The content starts below a 64-point bar, so the header at rest lies in the bar's strip.
    scroll->setBackgroundColor(UIColor::whiteColor());
    scroll->setContentInset(UIEdgeInsetsMake(64, 0, 0, 0));
    scroll->setContentOffset(CGPointMake(0, -64));
    auto header = RefreshHeader::addToScrollView(scroll, [] {});
    // Dark text pixels (scale 2) in the rows the header covers on screen.
    auto textInk = [&] {
        auto picture = CARenderer::renderToImage(*scroll->layer(), 2);
        const CGRect onScreen = header->frame(); // in the scroll view's content
        const int top = std::max(0, int((onScreen.origin.y - scroll->contentOffset().y) * 2));
        const int bottom = std::min(int(picture->height()), int((CGRectGetMaxY(onScreen) - scroll->contentOffset().y) * 2));
        long ink = 0;
        for (int y = top; y < bottom; ++y)
            for (size_t x = 0; x < picture->width(); ++x)
                ink += (picture->pixelAt(x, size_t(y)) & 0xFF) < 200;
        return ink;
    };
    EXPECT_EQ(textInk(), 0) << "at rest under the bar nothing of it shows";

    drag(400); // released past the header: it refreshes in view
    ASSERT_TRUE(header->isRefreshing());
    EXPECT_EQ(header->alpha(), 1);
    EXPECT_GT(textInk(), 100) << "refreshing, its text shows whole";

    header->endRefreshing(); // at once, while the content still glides to the header's place
    advance(1);
    EXPECT_EQ(scroll->contentOffset().y, -64) << "the content glides back to the top";
    EXPECT_EQ(textInk(), 0) << "back at rest it is hidden again";

    scroll->beginDrag(CGPointMake(160, 200));
    scroll->dragTo(CGPointMake(160, 400));
    EXPECT_EQ(header->alpha(), 1) << "pulled past it";
    scroll->endDrag(CGPointMake(0, 0));
}
