// The page sorter the editor presents from its page menu: the pages as thumbnails over the blurred
// editor, drags with a finger that move the work, the carousel and the store, a tap that jumps, and
// the close that syncs every page before the page order goes out; what each failure keeps.
#include "SorterChooserDriving.h"

#include <UIKit/UILabel.h>

using namespace editor_test;

namespace {

int brightness(uint32_t argb) { return int((argb >> 16) & 0xff) + int((argb >> 8) & 0xff) + int(argb & 0xff); }
int distance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int s = 0; s <= 16; s += 8)
        d = std::max(d, std::abs(int((a >> s) & 0xff) - int((b >> s) & 0xff)));
    return d;
}

class EditorSorterTest : public SorterChooserFixture {
protected:
    uint32_t pixel(const CGImageRef& shot, double x, double y) const
    {
        const double scale = UIScreen::mainScreen()->scale();
        return shot->pixelAt(size_t(x * scale), size_t(y * scale));
    }
    // The page canvases show their photos (decoded from the stand-in's pictures).
    void waitForPhotos(const std::vector<uint32_t>& colours)
    {
        for (size_t i = 0; i < colours.size(); ++i) {
            SCOPED_TRACE("page " + std::to_string(i));
            auto c = canvas(int64_t(i));
            ASSERT_TRUE(c);
            bool shown = false;
            for (int round = 0; round < 100 && !shown; ++round) {
                settle([] { return false; }, 0.05);
                advance(0.05);
                CGImageRef picture = host->renderView(c->contentView);
                const CGRect b = c->contentView->bounds();
                shown = picture && distance(pixel(picture, b.size.width / 2, b.size.height / 2), colours[i]) <= 6;
            }
            ASSERT_TRUE(shown) << "the page shows its photo";
        }
    }
    void leaveEditor()
    {
        ProgressHUD::dismiss();
        tabBar()->navigationController()->popToRootViewControllerAnimated(false);
        advance(1);
        editor.reset();
    }
};

} // namespace

TEST_F(EditorSorterTest, TheSorterShowsEveryPageAsItsThumbnailOverTheBlurredEditor)
{
    makeWork(3, false);
    openEditor();
    const std::vector<uint32_t> photos = { rgb(0, 120, 200), rgb(40, 120, 200), rgb(80, 120, 200) };
    waitForPhotos(photos);
    auto s = openSorter();
    ASSERT_TRUE(s);
    EXPECT_EQ(editor->changePageVc.lock(), s) << "the editor knows its sorter while it is open";
    EXPECT_EQ(s->delegate.lock().get(), static_cast<RZChangePageDelegate*>(editor.get()));
    EXPECT_EQ(s->publishModel, editor->publishModel);
    EXPECT_EQ(s->pageIDs(), pageIDs());
    EXPECT_EQ(s->pageIdHash, RZChangePageController::getPageIDHashWith(pageIDs()));
    // One snapshot of each page's surface, in page order, held by the editor and shown by the cells.
    auto list = editor->changePageItems();
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ(s->pages.lock(), list);
    for (long i = 0; i < 3; ++i) {
        auto cell = thumbnail(i);
        ASSERT_TRUE(cell) << i;
        EXPECT_EQ(cell->view(), (*list)[size_t(i)]);
        EXPECT_EQ(cell->numberLabel->text(), std::optional<std::string>(RZChangePagesCell::numberText(i)));
    }

    CGImageRef shot = host->renderScreen();
    // The editor blurred and darkened behind the grid; the hint and the numbers white over it.
    const uint32_t backdrop = pixel(shot, 6, 640);
    EXPECT_LT(brightness(backdrop), brightness(rgb(229, 228, 237)) * 2 / 3);
    EXPECT_GT(brightness(backdrop), 60);
    auto whitePixels = [&](CGRect r) {
        int n = 0;
        for (double y = r.origin.y; y < r.origin.y + r.size.height; y += 0.5)
            for (double x = r.origin.x; x < r.origin.x + r.size.width; x += 0.5)
                n += brightness(pixel(shot, x, y)) > 3 * 235;
        return n;
    };
    EXPECT_GT(whitePixels(CGRectMake(140, 34, 95, 17)), 40) << "长按拖动排序";
    const double u = RZChangePageController::thumbWidth();
    for (long i = 0; i < 3; ++i) {
        SCOPED_TRACE("thumbnail " + std::to_string(i));
        const CGPoint centre = thumbnailCentre(i);
        // Each thumbnail is its page: the photo that page frames.
        EXPECT_LE(distance(pixel(shot, centre.x, centre.y), photos[size_t(i)]), 8);
        const CGRect frame = thumbnail(i)->convertRectToView(thumbnail(i)->bounds(), nullptr);
        EXPECT_GT(whitePixels(CGRectMake(frame.origin.x + u / 2 - 10, CGRectGetMaxY(frame) - 13, 20, 13)), 10) << "its number";
    }

    // Closing with nothing moved sends no page order, and the sorter goes.
    closeSorter();
    ASSERT_TRUE(until([&] { return !editor->presentedScreenNow(); }));
    EXPECT_FALSE(editor->changePageVc.lock());
    EXPECT_TRUE(server.requestsTo("/WorkV2/SortPage").empty());
    s.reset();
    advance(0.5);
    EXPECT_TRUE(list->empty()) << "the sorter emptied the snapshots: the next opening takes fresh ones";
}

TEST_F(EditorSorterTest, ATapJumpsAndClosesWithoutTheOrderWhichTheNextCloseSends)
{
    makeWork(3, false);
    openEditor();
    const auto opened = pageIDs();
    ASSERT_TRUE(openSorter());
    dragThumbnail(0, 1);
    EXPECT_EQ(pageIDs(), (std::vector<int64_t> { opened[1], opened[0], opened[2] }));
    // A tap on the third thumbnail: the carousel goes there and the sorter closes, the order unsent.
    host->tap(thumbnailCentre(2));
    ASSERT_TRUE(until([&] { return !editor->presentedScreenNow(); }));
    EXPECT_EQ(current(), 2);
    EXPECT_FALSE(editor->changePageVc.lock());
    EXPECT_TRUE(server.requestsTo("/WorkV2/SortPage").empty());
    EXPECT_TRUE(editor->publishModel->orderDirty);
    auto stored = RZSqliteTool::searchPublishWithID(workID);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->orderDirty) << "the order owed is stored with the work";
    EXPECT_EQ(storedPageIDs(), pageIDs());
    EXPECT_EQ(servicePageIDs(), opened);

    // The next opening owes the order from the start: its close sends it, moved or not.
    ASSERT_TRUE(openSorter());
    closeSorter();
    ASSERT_TRUE(until([&] { return !editor->presentedScreenNow(); }));
    ASSERT_EQ(server.requestsTo("/WorkV2/SortPage").size(), 1u);
    EXPECT_EQ(server.lastRequestTo("/WorkV2/SortPage")->json["pids"], Json(pageIDs()));
    EXPECT_EQ(server.lastRequestTo("/WorkV2/SortPage")->json["workId"], workID);
    EXPECT_FALSE(editor->publishModel->orderDirty);
    EXPECT_FALSE(RZSqliteTool::searchPublishWithID(workID)->orderDirty);
    expectBothSidesAgree("the order sent by the second close");
}

TEST_F(EditorSorterTest, AOnePageWorkNeverSendsAnOrder)
{
    makeWork(1, false);
    openEditor();
    ASSERT_TRUE(openSorter());
    // A press on the only thumbnail dragged about moves nothing.
    const CGPoint a = thumbnailCentre(0);
    int finger = host->touchDown(a);
    advance(0.6);
    host->touchMove(finger, CGPointMake(a.x + 120, a.y + 40));
    advance(0.1);
    host->touchUp(finger);
    advance(0.5);
    closeSorter();
    ASSERT_TRUE(until([&] { return !editor->presentedScreenNow(); }));
    EXPECT_TRUE(server.requestsTo("/WorkV2/SortPage").empty());
    expectBothSidesAgree("one page");
}

// What the user sees and what is kept for the next try when the close fails on the way.
TEST_F(EditorSorterTest, FailuresWhileTheSorterClosesKeepWhatTheNextTryNeeds)
{
    struct Case {
        const char* name;
        const char* route;
        orchid::Fault fault;
        bool sorterStays; // a failed sync keeps the sorter; a failed page order closes it
    };
    const Case cases[] = {
        { "page update answers 500", "/WorkV2/UptPage", orchid::Fault::code(500), true },
        { "page update answers without every media", "/WorkV2/UptPage",
            orchid::Fault::body(R"({"code":200,"message":"","data":{"ID":1,"Medias":[]}})"), true },
        { "page order answers 500", "/WorkV2/SortPage", orchid::Fault::code(500), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeWork(1);
        openEditor();
        const auto opened = pageIDs();
        // A new text on the second page, so the close has a page to send.
        swipe(true);
        ASSERT_EQ(current(), 1);
        editor->addTextViewWith(1);
        advance(1);
        host->tap(CGPointMake(30, 100));
        advance(1);
        const size_t mediasBefore = editor->publishModel->Pages[1]->Medias.size();
        ASSERT_TRUE(openSorter());
        dragThumbnail(1, 0);
        const auto moved = pageIDs();
        ASSERT_EQ(moved, (std::vector<int64_t> { opened[1], opened[0] }));

        server.failNext(c.route, c.fault);
        closeSorter();
        ASSERT_TRUE(settle([&] { return ProgressHUD::status() == std::optional<std::string>("出错啦"); }, 10));
        advance(1);
        EXPECT_EQ(bool(sorter()), c.sorterStays);
        EXPECT_EQ(bool(editor->changePageVc.lock()), c.sorterStays) << "single syncs stay off only while it is open";
        EXPECT_TRUE(editor->publishModel->orderDirty) << "the order is still owed";
        EXPECT_TRUE(RZSqliteTool::searchPublishWithID(workID)->orderDirty);
        EXPECT_EQ(storedPageIDs(), moved) << "the device keeps the new order";
        EXPECT_EQ(servicePageIDs(), opened) << "the service still has the old one";
        EXPECT_EQ(editor->publishModel->Pages[0]->Medias.size(), mediasBefore) << "nothing half-merged, nothing lost";

        // The next try: the same sorter's close again, or the sorter opened again (it owes the order).
        advance(2);
        if (!c.sorterStays) {
            ASSERT_TRUE(openSorter());
        }
        closeSorter();
        ASSERT_TRUE(until([&] { return !editor->presentedScreenNow(); }));
        EXPECT_FALSE(editor->changePageVc.lock());
        EXPECT_FALSE(editor->publishModel->orderDirty);
        EXPECT_EQ(servicePageIDs(), moved);
        expectBothSidesAgree("the next try");
        leaveEditor();
    }
}
