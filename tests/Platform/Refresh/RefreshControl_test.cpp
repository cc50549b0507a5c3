// Pull-to-refresh on a real scroll view driven by drags: a pull past the control and a release
// fire it once, a short pull does not; the inset holds the control in view while it refreshes and
// is given back at the end or when the control is removed; the footer fires past the content's end.
#include <Refresh/RefreshControl.h>
#include <UIKit/UIActivityIndicatorView.h>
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
    EXPECT_TRUE(header->spinner()->isAnimating());
    EXPECT_EQ(scroll->contentInset().top, RefreshControl::kHeight);
    EXPECT_EQ(scroll->contentOffset().y, -RefreshControl::kHeight) << "the header rests in view";

    drag(400); // pulling again while refreshing fires nothing more
    advance(1);
    EXPECT_EQ(fired, 1);

    header->endRefreshing();
    advance(1);
    EXPECT_EQ(header->state(), RefreshStateIdle);
    EXPECT_FALSE(header->spinner()->isAnimating());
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
