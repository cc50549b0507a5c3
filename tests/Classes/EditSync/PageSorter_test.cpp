// The page sorter on the headless host over a real editor-like screen: its backdrop, hairlines, hint
// and number labels on the picture, a drag reported step by step and mirrored in the work, a tap that
// jumps and closes, and the close through the editor's sync with the page order sent only when owed.
#include "SyncTestSupport.h"

#include <Edit/Controller/RZChangePageController.h>
#include <Host/HeadlessHost.h>
#include <Main/View/GlazeView.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>

using namespace edit_sync_test;

namespace {

// Drops the alpha byte, so rendered pixels and colour literals compare by red, green and blue
// alone.
uint32_t rgb(uint32_t argb) { return argb & 0xffffff; }
CGPoint plus(CGPoint a, CGPoint b) { return CGPointMake(a.x + b.x, a.y + b.y); }
// The plain sum of the three channels, from 0 to 765. The thresholds below are on that scale:
// 0xe5e4ed gives 229 + 228 + 237 = 694.
int brightness(uint32_t c) { return int((c >> 16) & 0xff) + int((c >> 8) & 0xff) + int(c & 0xff); }

// The editor's side of the sorter: forwards every report to the page sync, as the editor does.
class SorterEditor : public NSObject, public RZChangePageDelegate {
public:
    // Must be set before the sorter reports anything, since every handler uses it unchecked.
    std::shared_ptr<RZPageSync> sync;
    // The reports in order of arrival, with item numbers only, such as "will 0 1" or "remove 2".
    std::vector<std::string> calls;
    bool closed = false; // the editor forgot the sorter after a successful close

    void willChangeCellFromeIndex(const NSIndexPath& a, const NSIndexPath& b) override
    {
        calls.push_back("will " + std::to_string(a.item()) + " " + std::to_string(b.item()));
        sync->willChangeCellFromeIndex(a.item(), b.item());
    }
    void didChangeCellFromeIndex(const NSIndexPath& a, const NSIndexPath& b) override
    {
        calls.push_back("did " + std::to_string(a.item()) + " " + std::to_string(b.item()));
        sync->didChangeCellFromeIndex(a.item(), b.item());
    }
    void removeToIndex(const NSIndexPath& i) override
    {
        calls.push_back("remove " + std::to_string(i.item()));
        sync->removeToIndex(i.item());
    }
    bool changPageWithChangePageWith(std::function<void()> block) override
    {
        calls.push_back("close");
        // The completion holds a strong reference, so the editor outlives a sync that ends later.
        // shared_from_this needs an editor owned by a shared_ptr, as open() makes it.
        auto self = std::static_pointer_cast<SorterEditor>(shared_from_this());
        sync->changPageWithChangePageWith(std::move(block), [self] { self->closed = true; });
        // Returned before the sync's result is known; whether the close succeeded shows in
        // `closed`, not here.
        return true;
    }
};

// SetUp builds a window with an editor-like screen, open() presents the sorter over it, and the
// tests then touch it through the host. Two things have to move: the host's clock for gestures and
// animations, and the server's answers for the sync. The helpers advance one or both, so a test
// should use them before it reads any state.
class PageSorterTest : public SyncTest {
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        // The host comes before the window and goes after it in TearDown. Its scale of 2 is the
        // factor pixelAt() applies to points.
        host = std::make_unique<HeadlessHost>(HostOptions { CGSizeMake(375, 667), 2, false, false });
        window = UIWindow::create(CGRectMake(0, 0, 375, 667));
        editorScreen = UIViewController::create();
        window->setRootViewController(editorScreen);
        window->makeKeyAndVisible();
        // One window: the HUD shows over the editor's.
        hudWindow->setHidden(true);
        // The window is captured weakly, so the provider does not keep it alive after TearDown;
        // from then on it yields a null view.
        ProgressHUD::setContainerProvider([w = std::weak_ptr<UIWindow>(window)] { return std::static_pointer_cast<UIView>(w.lock()); });
        // Something for the backdrop to blur: the editor's background and a page in the middle.
        editorScreen->view()->setBackgroundColor(UIColor::colorWithRed(229 / 255.0, 228 / 255.0, 237 / 255.0, 1));
        auto page = UIView::create(CGRectMake(60, 120, 255, 420));
        page->setBackgroundColor(UIColor::colorWithRed(40 / 255.0, 110 / 255.0, 200 / 255.0, 1));
        editorScreen->view()->addSubview(page);
        host->drain();
    }
    void TearDown() override
    {
        // Released from the top down: sorter and thumbnails, then the window and its screen, then
        // the host, and the base fixture last.
        sorter = nullptr;
        thumbnailList = nullptr;
        if (window)
            window->setHidden(true);
        window = nullptr;
        editorScreen = nullptr;
        host = nullptr;
        SyncTest::TearDown();
    }

    // Opens the sorter over a work of `pages` pages as the editor does.
    void open(int pages)
    {
        makeWork(pages);
        editor = std::make_shared<SorterEditor>();
        editor->sync = sync;
        // A fresh list per opening: a sorter that is still going empties its own.
        thumbnailList = std::make_shared<RZChangePageController::PageViews>();
        for (int i = 0; i < pages; ++i) {
            auto v = UIView::create(CGRectMake(0, 0, 320, 568));
            // Each page gets its own colour, so a thumbnail can be recognised in a rendered
            // picture. Page 0 is (50, 180, 200), which is 0x32b4c8.
            v->setBackgroundColor(UIColor::colorWithRed((50 + 20 * i) / 255.0, 180 / 255.0, (200 - 15 * i) / 255.0, 1));
            thumbnailList->push_back(v);
        }
        sorter = RZChangePageController::create();
        // The list is shared, not copied: when the sorter reorders it, thumbnailList shows the new
        // order.
        sorter->pages = thumbnailList;
        sorter->delegate = editor;
        sorter->publishModel = work;
        std::vector<int64_t> ids;
        for (const auto& p : work->Pages)
            ids.push_back(p->ID);
        // The IDs must be in the order of work->Pages, because the tests expect the two lists to
        // agree after a drag.
        sorter->setPageIDs(ids);
        editorScreen->presentViewController(sorter, true);
        host->advance(0.6);
        auto glaze = std::dynamic_pointer_cast<GlazeView>(sorter->view());
        // A failed assertion in this helper ends only open(); the calling test carries on with a
        // half-opened sorter.
        ASSERT_TRUE(glaze);
        // The backdrop picture is not there as soon as the sorter is presented, so a screen
        // rendered earlier could lack it.
        ASSERT_TRUE(runUntil([&] { return glaze->backgroundImageView->image() != nullptr; }));
        host->drain();
    }
    bool presented() const { return editorScreen->presentedViewController() != nullptr; }
    // Waits for the stand-in while the clock moves the animations on.
    bool until(const std::function<bool()>& done)
    {
        // Each round waits briefly for the server and then moves the host's clock by 0.05 s, so
        // the limit is 200 rounds or 10 s of animation time.
        for (int i = 0; i < 200 && !done(); ++i) {
            runUntil(done, 0.05);
            host->advance(0.05);
        }
        // What the dismissal started (the HUD on the sorter hiding) runs to its end.
        host->advance(1.0);
        // Asked again after the extra second, so the condition must still hold then, not just have
        // been true once.
        return done();
    }
    std::shared_ptr<RZChangePagesCell> cellAt(long item)
    {
        // A collection view returns no cell for an item that is not on the screen, so the result
        // can be null until the item is scrolled into view.
        return std::dynamic_pointer_cast<RZChangePagesCell>(sorter->collectionView->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(item, 0)));
    }
    CGPoint centreOf(long item)
    {
        // The cell must be visible, as it is used unchecked. The number takes the lowest 21 points
        // of the cell, so the thumbnail's middle lies half of that, 10.5, above the cell's.
        auto cell = cellAt(item);
        // The middle of the thumbnail (above the number).
        return plus(host->screenPointOf(cell), CGPointMake(0, -10.5));
    }
    // A long press on one thumbnail dragged over `path`, then released.
    void drag(long from, const std::vector<CGPoint>& path)
    {
        // The finger rests for 0.6 s before it moves, so the long press is recognised first;
        // moving at once would not start a drag.
        int finger = host->touchDown(centreOf(from));
        host->advance(0.6);
        for (const auto& p : path) {
            host->touchMove(finger, p);
            host->advance(0.02);
        }
        host->touchUp(finger);
        // Lets the drop finish, so the lifted copy is gone and the cells have settled before
        // anything is read.
        host->advance(0.4);
    }
    std::vector<int64_t> workIDs() const
    {
        std::vector<int64_t> ids;
        for (const auto& p : work->Pages)
            ids.push_back(p->ID);
        return ids;
    }
    // Takes points and reads the pixel at twice those coordinates.
    uint32_t pixelAt(const CGImageRef& shot, double x, double y) { return rgb(shot->pixelAt(size_t(x * 2), size_t(y * 2))); }

    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIViewController> editorScreen;
    std::shared_ptr<SorterEditor> editor;
    std::shared_ptr<RZChangePageController::PageViews> thumbnailList;
    std::shared_ptr<RZChangePageController> sorter;
};

TEST_F(PageSorterTest, TheScreenOnThePicture)
{
    open(10);
    // The width of one thumbnail: 375 less two margins of 15 and three gaps of 10 leaves 315, a
    // quarter of which is 78.75.
    const double W = 375, H = 667, u = (W - 60) / 4;
    // Lengths are laid out for a screen of 320 x 568 and scaled up: 87 becomes 375 / 320 * 87,
    // about 101.95. The top of 42 and the margin of 15 are not scaled.
    EXPECT_EQ(sorter->lineView->frame(), CGRectMake(15, 42, W / 320 * 87, 0.5));
    EXPECT_EQ(sorter->rightLineView->frame(), CGRectMake(W - W / 320 * 87 - 15, 42, W / 320 * 87, 0.5));
    EXPECT_EQ(sorter->tipLabel->text(), std::optional<std::string>("长按拖动排序"));
    EXPECT_DOUBLE_EQ(sorter->tipLabel->center().y, sorter->lineView->center().y);
    const CGRect grid = sorter->collectionView->frame();
    EXPECT_NEAR(grid.origin.y, 61, 1e-9);
    EXPECT_EQ(grid.size, CGSizeMake(W, H / 568 * 393));
    EXPECT_EQ(grid.origin.x, 0);
    EXPECT_EQ(sorter->cancelBtn->frame().size, CGSizeMake(W / 320 * 40, W / 320 * 40));
    EXPECT_DOUBLE_EQ(sorter->cancelBtn->frame().origin.y, H / 568 * 480);
    EXPECT_DOUBLE_EQ(sorter->cancelBtn->center().x, W / 2);
    ASSERT_TRUE(sorter->cancelBtn->backgroundImageForState(UIControlStateNormal)) << "the close picture is in the bundle";
    EXPECT_TRUE(sorter->prefersStatusBarHidden());

    // Four thumbnails a row, each the page's snapshot view over its number.
    for (long i = 0; i < 4; ++i) {
        auto cell = cellAt(i);
        ASSERT_TRUE(cell) << i;
        // The columns start at 15, 103.75, 192.5 and 281.25, and the last ends at 360, leaving 15
        // on the right as well.
        EXPECT_DOUBLE_EQ(cell->frame().origin.x, 15 + i * (u + 10));
        // The cell shows the very view from the list, resized to the cell's width, and not a copy
        // of it.
        EXPECT_EQ(cell->view(), (*thumbnailList)[size_t(i)]);
        EXPECT_EQ(cell->view()->frame(), CGRectMake(0, 0, u, u / 320 * 568));
    }
    // The second row starts below the top inset of 10, a thumbnail about 139.78 high, the number's
    // 21 and a row gap of 32, at about 202.78.
    EXPECT_DOUBLE_EQ(cellAt(4)->frame().origin.y, 10 + u / 320 * 568 + 21 + 32);
    EXPECT_EQ(cellAt(0)->numberLabel->text(), std::optional<std::string>("01"));
    EXPECT_FALSE(cellAt(0)->deleteBtn) << "no control of a cell deletes a page";
    EXPECT_FALSE(cellAt(0)->imageView);
    // The pixel checks below all read this one picture, taken before the list is scrolled.
    CGImageRef shot = host->renderScreen();

    // The backdrop is the editor blurred and darkened (light preset: half black): darker than the
    // editor's background, and its page's blue shows through.
    const uint32_t backdrop = pixelAt(shot, 6, 640);
    // The sample lies below the grid and left of the close button, so only the backdrop is there.
    // The limit is 694 * 2 / 3 = 462, and the check after it rules out plain black.
    EXPECT_LT(brightness(backdrop), brightness(0xe5e4ed) * 2 / 3);
    EXPECT_GT(brightness(backdrop), 60);
    // This point lies over the editor's blue page. Ten pages fill only two columns of the third
    // row, so no thumbnail covers the third column here.
    const uint32_t behindPage = pixelAt(shot, 250, 480);
    EXPECT_GT(int(behindPage & 0xff), int((behindPage >> 16) & 0xff) + 20) << "blue through the blur";
    // The hairlines are light over it, the hint and the numbers white.
    EXPECT_GT(brightness(pixelAt(shot, 40, 42.25)), brightness(pixelAt(shot, 40, 48)) + 60);
    // Walks the rectangle in half points, one pixel at a time, and counts those whose channels
    // average more than 235.
    auto whitePixels = [&](CGRect r) {
        int n = 0;
        for (double y = r.origin.y; y < r.origin.y + r.size.height; y += 0.5)
            for (double x = r.origin.x; x < r.origin.x + r.size.width; x += 0.5)
                n += brightness(pixelAt(shot, x, y)) > 3 * 235;
        return n;
    };
    EXPECT_GT(whitePixels(CGRectMake(140, 34, 95, 17)), 40) << "长按拖动排序";
    // A control at the same height, left of where the hairline begins: the white counted above is
    // the text and not the backdrop.
    EXPECT_EQ(whitePixels(CGRectMake(0, 34, 12, 17)), 0);
    // The number's text sits in the lowest 13 points of the first row's cells, here from about
    // 218.78.
    const double labelY = 61 + 10 + u / 320 * 568 + 21 - 13;
    EXPECT_GT(whitePixels(CGRectMake(15 + u / 2 - 10, labelY, 20, 13)), 10) << "01";
    // The thumbnails show their pages.
    EXPECT_EQ(pixelAt(shot, 15 + u / 2, 61 + 10 + 40), rgb(0xff32b4c8));

    // Numbers past the ninth page.
    sorter->collectionView->scrollToItemAtIndexPath(NSIndexPath::indexPathForItem(9, 0), UICollectionViewScrollPositionCenteredVertically, false);
    host->drain();
    ASSERT_TRUE(cellAt(8) && cellAt(9));
    EXPECT_EQ(cellAt(8)->numberLabel->text(), std::optional<std::string>("09"));
    EXPECT_EQ(cellAt(9)->numberLabel->text(), std::optional<std::string>("10"));
    // The argument is the item's index from 0, so the text is one higher; below ten it is padded
    // to two digits.
    EXPECT_EQ(RZChangePagesCell::numberText(10), "11");
}

TEST_F(PageSorterTest, ADragReportsEachStepAndTheWorkFollows)
{
    open(4);
    const auto before = workIDs();
    const auto first = (*thumbnailList)[0];
    // Both points are measured before the drag, because the cells change places under the finger.
    const CGPoint start = centreOf(0), end = centreOf(3);
    std::vector<CGPoint> path;
    // Thirty steps over 266.25 points are under 9 points each, against 88.75 from one column to
    // the next, so the finger cannot skip a thumbnail.
    for (int s = 1; s <= 30; ++s)
        path.push_back(CGPointMake(start.x + (end.x - start.x) * s / 30, start.y));
    drag(0, path);
    // Each crossing is reported as one move between neighbours. By the drop the item is already in
    // place, so the last report names 3 twice.
    EXPECT_EQ(editor->calls, (std::vector<std::string> { "will 0 1", "will 1 2", "will 2 3", "did 3 3" }));
    EXPECT_EQ(workIDs(), (std::vector<int64_t> { before[1], before[2], before[3], before[0] }));
    EXPECT_EQ(sorter->pageIDs(), workIDs()) << "the sorter's list and the work agree";
    EXPECT_EQ((*thumbnailList)[3], first) << "the editor's thumbnail list follows";
    EXPECT_TRUE(work->orderDirty);
    EXPECT_TRUE(work->needPublish);
    EXPECT_FALSE(sorter->snapshot()) << "the lifted copy is gone";
    for (long i = 0; i < 4; ++i) {
        EXPECT_FALSE(cellAt(i)->isHidden());
        EXPECT_EQ(cellAt(i)->numberLabel->text(), RZChangePagesCell::numberText(i)) << "renumbered after the drop";
    }
    EXPECT_TRUE(server.requests().empty()) << "nothing is sent while the sorter is open";
}

TEST_F(PageSorterTest, APressBetweenThumbnailsMovesNothing)
{
    open(4);
    const auto before = workIDs();
    int finger = host->touchDown(plus(host->screenPointOf(sorter->collectionView), CGPointMake(6, 300)));
    host->advance(0.6);
    host->touchMove(finger, centreOf(1));
    host->advance(0.1);
    host->touchMove(finger, centreOf(2));
    host->touchUp(finger);
    host->advance(0.4);
    EXPECT_TRUE(editor->calls.empty());
    EXPECT_EQ(workIDs(), before);
}

TEST_F(PageSorterTest, ClosingSendsThePageOrderOnlyWhenItIsOwed)
{
    // Each case opens a sorter over a new work. "moved away and back" ends in the order it began
    // with, so despite two drags nothing is owed.
    struct Case {
        const char* name;
        int pages;
        std::vector<std::pair<long, long>> drags; // each: a thumbnail dragged onto another
        bool owedBefore;         // the order was still owed from an earlier opening
        bool sends;
    } cases[] = {
        { "one page", 1, {}, false, false },
        { "nothing moved", 3, {}, false, false },
        { "moved away and back", 3, { { 0, 2 }, { 2, 0 } }, false, false },
        { "moved", 3, { { 0, 2 } }, false, true },
        { "owed from before", 3, {}, true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.pages);
        // Set after open(), which makes a new work; set earlier, it would land on the previous
        // one.
        work->orderDirty = c.owedBefore;
        std::vector<int64_t> ids;
        for (const auto& p : work->Pages)
            ids.push_back(p->ID);
        sorter->setPageIDs(ids);
        for (auto [from, to] : c.drags) {
            ASSERT_TRUE(cellAt(from) && cellAt(to));
            // Measured anew for each drag, since the one before has rearranged the cells. All the
            // cases stay in the first row, so only x changes.
            const CGPoint a = centreOf(from), b = centreOf(to);
            std::vector<CGPoint> path;
            for (int s = 1; s <= 20; ++s)
                path.push_back(CGPointMake(a.x + (b.x - a.x) * s / 20, a.y));
            drag(from, path);
        }
        // Cleared just before the close, so the counts below belong to the close alone.
        server.clearRequests();
        ASSERT_TRUE(host->tap(sorter->cancelBtn));
        ASSERT_TRUE(until([&] { return !presented(); }));
        EXPECT_EQ(server.requestsTo("/WorkV2/SortPage").size(), c.sends ? 1u : 0u);
        EXPECT_TRUE(editor->closed);
        if (c.sends) {
            // The array is compared in order, so the service must receive the IDs as the work now
            // has them.
            EXPECT_EQ(server.lastRequestTo("/WorkV2/SortPage")->json["pids"], Json(workIDs()));
            EXPECT_FALSE(work->orderDirty);
        }
        // Only "moved away and back" skips this comparison: it sends nothing, has more than one
        // page and does have drags.
        if (c.sends || c.pages == 1 || c.drags.empty())
            expectDeviceEqualsService(c.name);
        // Released before the next case opens its own sorter on the same screen.
        sorter = nullptr;
    }
}

TEST_F(PageSorterTest, ATapJumpsAndClosesWithoutTheOrderWhichTheNextPreviewSends)
{
    open(3);
    const CGPoint a = centreOf(0), b = centreOf(1);
    // Two points are enough for neighbours: halfway, then onto the second thumbnail. The first two
    // pages change places and the third stays where the tap expects it.
    drag(0, { CGPointMake((a.x + b.x) / 2, a.y), b });
    std::vector<std::pair<int64_t, bool>> scrolls;
    // Stands in for the editor's scrolling and records the target and whether it is animated.
    sync->scrollToItem = [&](int64_t i, bool animated) { scrolls.emplace_back(i, animated); };
    server.clearRequests();
    host->tap(centreOf(2));
    ASSERT_TRUE(until([&] { return !presented(); }));
    // Only the last report is checked, because the drag has already left its own in the list.
    EXPECT_EQ(editor->calls.back(), "remove 2");
    EXPECT_EQ(scrolls, (std::vector<std::pair<int64_t, bool>> { { 2, true } }));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(work->orderDirty) << "the order is still owed";

    bool opened = false;
    sync->openPreview = [&](const RZPreviewArguments&) { opened = true; };
    sync->preview();
    // The requests are counted once the preview opens, so the order and the publishing must both
    // have been sent by then.
    ASSERT_TRUE(runUntil([&] { return opened; }, 20));
    ASSERT_EQ(server.requestsTo("/WorkV2/SortPage").size(), 1u);
    EXPECT_EQ(server.requestsTo("/WorkV2/Publish").size(), 1u);
    EXPECT_FALSE(work->orderDirty);
    EXPECT_FALSE(work->needPublish);
    expectDeviceEqualsService("after the preview sent the order");
}

TEST_F(PageSorterTest, TheSorterStaysOpenWhileTheSyncFails)
{
    open(2);
    // Changes a page so that the close has something to upload; with nothing changed, the fault
    // set below might never be met.
    work->Pages[1]->Medias[0]->X = 8;
    // The fault applies to the next request only, which lets the second close go through.
    server.failNext("/WorkV2/UptPage", orchid::Fault::code(500));
    ASSERT_TRUE(host->tap(sorter->cancelBtn));
    ASSERT_TRUE(runUntil([&] { return ProgressHUD::status() == std::optional<std::string>("出错啦"); }, 20));
    // Gives a mistaken dismissal time to finish; without it the sorter could still count as
    // presented while on its way out.
    host->advance(0.5);
    EXPECT_TRUE(presented());
    EXPECT_FALSE(editor->closed);
    // Closing again runs the whole road again.
    ProgressHUD::dismiss();
    ASSERT_TRUE(host->tap(sorter->cancelBtn));
    ASSERT_TRUE(until([&] { return !presented(); }));
    EXPECT_TRUE(editor->closed);
    // The changed X must have reached the service with the second close, although its first upload
    // failed.
    expectDeviceEqualsService("after the second close");
}

} // namespace
