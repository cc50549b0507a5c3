// The editor's screen: item geometry per screen and model, the background and the strip on the
// rendered screen, the page menu, the music round trip, the limits, the layout strip's catalogue,
// and the two text panels.
#include "EditorFixture.h"

#include <Edit/View/EditCellViews/RZEditBasicView.h>
#include <Edit/View/EditCellViews/RZEditTextView.h>
#include <Edit/View/Panels/RZTextSettingView.h>
#include <Edit/View/Panels/RZTitleClickView.h>
#include <MainSetting/Controller/RZBGMSettingController.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UITableView.h>
#include <Database/SQLiteDatabase.h>
#include <Foundation/Device.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIKeyboard.h>

using namespace editor_test;

namespace {

// Drives the real editor through the fixture's host, taps, swipes and a local server, then checks
// the result in several places: the views, the work held by the editor, the work stored on the
// device and the requests the server received. A test builds a work, opens the editor on it, acts,
// lets the animations run with advance, and waits with settle where a server answer is involved.
// Stored data that a test wants the editor to find has to be in place before openEditor.
class EditorScreenTest : public EditorFixture {
protected:
    // Renders the editor's own view afresh on each call, so a colour read after an animation shows
    // the new state. Coordinates are in points and are multiplied by the screen scale, because the
    // picture is addressed in pixels: at scale 2 the point (100, 20) is pixel (200, 40).
    uint32_t pixelAt(double x, double y)
    {
        CGImageRef picture = host->renderView(editor->view());
        const double scale = UIScreen::mainScreen()->scale();
        return picture->pixelAt(size_t(x * scale), size_t(y * scale));
    }
    // A work whose first page holds `texts` styled texts (stored only on this device).
    void addStoredTexts(int texts)
    {
        // Works on the stored copy and saves it back, so the editor sees the texts only if it is
        // opened afterwards.
        auto work = RZSqliteTool::searchPublishWithID(workID);
        for (int i = 0; i < texts; ++i) {
            auto t = std::make_shared<RZPublishMedias>();
            t->Category = 7;
            // A non-zero ID keeps these texts apart from newly added ones, which carry ID 0 until
            // the service has answered.
            t->ID = 500 + i;
            t->Text = "字" + std::to_string(i);
            t->X = 10;
            // Rows are 12 points apart and 10 high, so the texts do not overlap: the first covers
            // 10 to 20, the second 22 to 32, the thirtieth 358 to 368.
            t->Y = 10 + i * 12;
            t->W = 100;
            t->H = 10;
            work->Pages[0]->Medias.push_back(t);
        }
        // A failed ASSERT in a helper returns from the helper alone; the calling test goes on.
        ASSERT_TRUE(RZSqliteTool::savePublish(*work));
    }
};

} // namespace

// Needs no work and no open editor: the frames come from static functions that read the screen and
// the device model, so each row sets both before asking.
TEST(EditorGeometry, ItemFramesAndSpacingFollowTheScreenAndTheModel)
{
    struct Case {
        const char* model;
        double w, h;
        double pageWidth, tileHeight, spacing;
    };
    // The expected widths are 0.793 of the screen's, with a further factor of 480/568 on the 480
    // point screens: 320 * 0.793 * 480 / 568 is about 214.4, against 253.8 on the 568 point screen
    // of the same width.
    const Case cases[] = {
        { "iPhone7,2", 375, 667, 375 * 0.793, 667 * 0.793, 450 },
        { "iPhone7,1", 414, 736, 414 * 0.793, 736 * 0.793, 550 },
        { "iPhone6,1", 320, 568, 320 * 0.793, 568 * 0.793, 350 },
        { "iPhone4,1", 320, 480, 320 * 0.793 * 480 / 568, 480 * 0.793, 300 },
        { "iPhone7,2", 320, 480, 320 * 0.793 * 480 / 568, 480 * 0.793, 300 }, // a short screen, whatever the model
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + std::to_string(int(c.w)) + "x" + std::to_string(int(c.h)));
        UIScreen::configure(CGSizeMake(c.w, c.h), 2);
        Device::update([&](DeviceFacts& d) { d.model = c.model; });
        // The page item is taller than the add tile: it adds a 40 point band, scaled from a 568
        // point design height, and 4 fixed points. For a height of 667 that is 528.93 + 37.25 + 4,
        // about 570.18.
        const double PH = c.h * 0.793 + c.h * 40 / 568 * 0.793 + 4;
        const CGRect page = RZFolioEditController::pageItemFrame();
        EXPECT_DOUBLE_EQ(page.size.width, c.pageWidth);
        EXPECT_DOUBLE_EQ(page.size.height, PH);
        EXPECT_DOUBLE_EQ(RZFolioEditController::carouselHeight(), PH);
        const CGRect tile = RZFolioEditController::addTileFrame();
        EXPECT_DOUBLE_EQ(tile.size.width, c.pageWidth);
        EXPECT_DOUBLE_EQ(tile.size.height, c.tileHeight);
        EXPECT_EQ(RZFolioEditController::itemSpacing(), c.spacing);
    }
    // The configured screen is shared state, so it is put back for the tests that run after this
    // one.
    UIScreen::resetToDefault();
}

TEST(EditorGeometry, TheProvisionalIDIsTheLargestPageIDPlusTwo)
{
    struct Case {
        std::vector<int64_t> ids;
        int64_t provisional;
    };
    // The rows cover no pages, pages that all have ID 0, a mix, and a negative ID. The maximum
    // counts from 0 when there are no pages, which gives 2; with -7 and 3 the largest is 3, which
    // gives 5.
    for (const Case& c : { Case { {}, 2 }, Case { { 0, 0 }, 2 }, Case { { 0, 1035, 1040 }, 1042 }, Case { { -7, 3 }, 5 } }) {
        RZPublishModel work;
        for (int64_t id : c.ids) {
            work.Pages.push_back(std::make_shared<RZPublishPageModel>());
            work.Pages.back()->ID = id;
        }
        EXPECT_EQ(RZFolioEditController::getPageIdWith(work), c.provisional);
    }
}

// The expected numbers hold for a 375 x 667 screen, which is why the bounds are checked first.
TEST_F(EditorScreenTest, TheScreenIsBuiltInItsOrderWithTheDesignScaleOfTheElements)
{
    makeWork(2);
    openEditor();
    const CGRect b = editor->view()->bounds();
    EXPECT_EQ(b.size.width, 375);
    EXPECT_EQ(b.size.height, 667);
    const double PH = RZFolioEditController::carouselHeight();
    // The carousel sits directly on the 65 point tool bar: its top is 667 - 570.18 - 65, about
    // 31.8, and its bottom is 602, where the tool bar begins.
    EXPECT_EQ(editor->flowView->frame(), CGRectMake(0, 667 - PH - 65, 375, PH));
    EXPECT_EQ(editor->tabarView->frame(), CGRectMake(0, 602, 375, 65));
    EXPECT_EQ(editor->backBtn->frame(), CGRectMake(10, 10, 32.5, 32.5));
    // 42.5 is the button's width of 32.5 plus the same 10 point margin that the back button has on
    // the left.
    EXPECT_EQ(editor->pageMenuBtn->frame(), CGRectMake(375 - 42.5, 10, 32.5, 32.5));
    EXPECT_EQ(canvas(0)->frame().size.width, RZFolioEditController::pageItemFrame().size.width);
    EXPECT_EQ(carousel().itemWidth, 450) << "iPhone7,2";
    // The editor and every element share one design scale.
    EXPECT_DOUBLE_EQ(editor->prectent, 667 * 0.793 / 568);
    EXPECT_DOUBLE_EQ(editor->prectentW, 0.793 * 375 / 320);
    ASSERT_FALSE(canvas(0)->editViews.empty());
    EXPECT_DOUBLE_EQ(canvas(0)->editViews[0]->prectent, editor->prectent);
    EXPECT_DOUBLE_EQ(canvas(0)->editViews[0]->prectentW, editor->prectentW);
    // The picture frames of the current page, at the vertical factor.
    ASSERT_EQ(editor->viewRectArray.size(), 1u);
    // The frames are kept as strings, so the comparison is exact text. Width and height both use
    // the vertical factor: 320 and 504 become about 298 and 469.3.
    EXPECT_EQ(editor->viewRectArray[0], NSStringFromCGRect(CGRectMake(0, 0, 320 * editor->prectent, 504 * editor->prectent)));
    // Stacking: the tool bar, the carousel above it, the buttons above both.
    const auto& subviews = editor->view()->subviews();
    // A view's index among its siblings is its stacking position; a later sibling is drawn over an
    // earlier one.
    auto at = [&](const std::shared_ptr<UIView>& v) { return std::find(subviews.begin(), subviews.end(), v) - subviews.begin(); };
    EXPECT_LT(at(editor->tabarView), at(editor->flowView));
    EXPECT_LT(at(editor->flowView), at(editor->backBtn));
    EXPECT_LT(at(editor->switchLayoutView()), at(editor->flowView)) << "the strip lies below the carousel";
    EXPECT_TRUE(editor->prefersStatusBarHidden());
}

TEST_F(EditorScreenTest, TheBackgroundAndTheStripOnTheRenderedScreen)
{
    makeWork(2);
    openEditor();
    // The carousel starts at about y 31.8, so y 20 is above it; the next point, x 2, lies in the
    // margin left by a page about 297 points wide on a screen of 375.
    EXPECT_EQ(pixelAt(100, 20), rgb(229, 228, 237)) << "the editor's background above the carousel";
    EXPECT_EQ(pixelAt(2, 300), rgb(229, 228, 237)) << "beside the current page";

    // The page's layout button opens the strip over the tool bar, the carousel shrunk above it.
    ASSERT_TRUE(host->tap(canvas(0)->changeBtn));
    advance(1);
    EXPECT_DOUBLE_EQ(editor->switchLayoutView()->alpha(), 1);
    EXPECT_FALSE(editor->maskView()->isHidden());
    EXPECT_FALSE(carousel().scrollEnabled()) << "the carousel is locked while the strip is up";
    // The strip takes the bottom 100 points, 567 to 667, which covers the tool bar at 602 as well.
    // The carousel must end at 567 so that the two meet without overlapping.
    EXPECT_EQ(editor->switchLayoutView()->frame(), CGRectMake(0, 567, 375, 100));
    EXPECT_DOUBLE_EQ(editor->flowView->frame().origin.y + editor->flowView->frame().size.height, 567);
    EXPECT_EQ(size_t(editor->switchLayoutView()->numberOfItemsInSection(0)), RZSqliteTool::cacheLayoutsAllowSwitch().size())
        << "the catalogue's switchable layouts";
    EXPECT_GT(editor->switchLayoutView()->numberOfItemsInSection(0), 0);
    EXPECT_EQ(pixelAt(365, 665), rgb(246, 245, 250)) << "the strip, below its cells";
    EXPECT_EQ(pixelAt(200, 568), rgb(210, 210, 210)) << "the line on its top edge";
    // A tap on the mask closes it again.
    host->tap(CGPointMake(30, 100));
    advance(1);
    EXPECT_DOUBLE_EQ(editor->switchLayoutView()->alpha(), 0);
    EXPECT_TRUE(editor->maskView()->isHidden());
    EXPECT_TRUE(carousel().scrollEnabled());
    // y 640 lies in the strip's area and in the tool bar's, so the colour there tells which of the
    // two is visible.
    EXPECT_NE(pixelAt(365, 640), rgb(246, 245, 250)) << "the tool bar shows again";
}

// Both cases use the one menu the editor holds, first with the text entry disabled and then
// enabled, so a state left over from the earlier opening would show.
TEST_F(EditorScreenTest, TheAddMenuOffersTextsOnlyWherePagesAllowThem)
{
    makeWork(1);
    openEditor();
    struct Case {
        int64_t page;
        bool allowsText;
    };
    for (const Case& c : { Case { 0, false }, Case { 1, true } }) {
        SCOPED_TRACE("page " + std::to_string(c.page));
        if (current() != c.page)
            swipe(c.page > current());
        ASSERT_EQ(current(), c.page);
        // The flag is set before the tap because the menu is checked for the page's permission as
        // it stands on opening.
        editor->publishModel->Pages[size_t(c.page)]->AllowCustom = c.allowsText;
        ASSERT_TRUE(host->tap(canvas(c.page)->addBtn));
        advance(1);
        EXPECT_DOUBLE_EQ(editor->addView()->alpha(), 1);
        EXPECT_EQ(editor->addView()->index(), c.page);
        EXPECT_EQ(editor->addView()->frame(), CGRectMake(0, 567, 375, 100));
        EXPECT_EQ(editor->addView()->items()[0]->isEnabled(), c.allowsText);
        EXPECT_EQ(editor->addView()->labels()[0]->text(), "文字");
        EXPECT_EQ(editor->addView()->labels()[1]->text(), "新页");
        // The page's own buttons are masked while the menu is up.
        EXPECT_DOUBLE_EQ(canvas(c.page)->btnMask->alpha(), 1);
        host->tap(CGPointMake(30, 100));
        advance(1);
        EXPECT_DOUBLE_EQ(editor->addView()->alpha(), 0);
    }
    // "新页" opens the chooser for a new page (version 2, "添加一页").
    ASSERT_TRUE(host->tap(canvas(1)->addBtn));
    advance(1);
    ASSERT_TRUE(host->tap(editor->addView()->items()[1]));
    advance(1);
    auto chooser = presentedScreen();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->screenName(), "RZEditChooseModelController");
    EXPECT_EQ(chooser->arguments["version"], 2);
    EXPECT_EQ(chooser->arguments["titleStr"], "添加一页");
    EXPECT_EQ(chooser->arguments["worklistID"], workID);
    // Its page comes after the current one, with a provisional ID, and is sent as new when left.
    Json page = { { "ID", 0 }, { "LayoutID", 2 },
        { "Medias", Json::array({ { { "ID", 0 }, { "Category", 2 }, { "Type", 2 }, { "needUpdate", true } },
                        { { "ID", 0 }, { "Category", 56 }, { "Type", 2 }, { "needUpdate", true } } }) } };
    ASSERT_TRUE(chooser->answer({ { "page", page }, { "haveRichImage", false } }));
    advance(2);
    ASSERT_EQ(editor->publishModel->Pages.size(), 3u);
    EXPECT_EQ(editor->publishModel->Pages[2]->LayoutID, 2);
    EXPECT_TRUE(editor->isDeviceOnlyPage(*editor->publishModel->Pages[2]));
    EXPECT_DOUBLE_EQ(editor->addView()->alpha(), 0) << "the menu that led there closed";
    // Inserting a page must leave the canvases numbered without gaps, since a canvas's index is
    // what ties it to its page.
    for (int64_t i = 0; i < 3; ++i)
        EXPECT_EQ(canvas(i)->index(), i);
    // The new page is sent when it is left, so the test first makes sure it is the current one and
    // then swipes back from it.
    if (current() != 2)
        swipe(true);
    swipe(false);
    // Waits for both conditions: the page has to be known to the service and its update has to
    // have ended before the two sides can be compared.
    ASSERT_TRUE(settle([&] { return !editor->isDeviceOnlyPage(*editor->publishModel->Pages[2]) && !editor->publishModel->Pages[2]->upDating; }));
    expectBothSidesAgree("chooser page");
}

// The delete entry exists only on a page. On the add tile the remaining entries move up by one, so
// the music is index 2 on a page and 1 on the tile, and the destructive index becomes -1, meaning
// none.
TEST_F(EditorScreenTest, ThePageMenuShiftsByOneOnTheAddTile)
{
    makeWork(1, false);
    openEditor();
    struct Case {
        bool onTile;
        std::vector<std::string> titles;
        long destructive, cancel;
    };
    for (const Case& c : { Case { false, { "删除本页", "页面排序", "背景音乐", "取消" }, 0, 3 }, Case { true, { "页面排序", "背景音乐", "取消" }, -1, 2 } }) {
        SCOPED_TRACE(c.onTile ? "add tile" : "page");
        if (c.onTile)
            swipe(true);
        ASSERT_TRUE(host->tap(editor->pageMenuBtn));
        advance(0.5);
        auto sheet = editor->pageMenu();
        ASSERT_TRUE(sheet);
        EXPECT_FALSE(sheet->title());
        std::vector<std::string> titles;
        for (long i = 0; i < sheet->numberOfButtons(); ++i)
            titles.push_back(sheet->buttonTitleAtIndex(i).value_or(""));
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(sheet->destructiveButtonIndex(), c.destructive);
        EXPECT_EQ(sheet->cancelButtonIndex(), c.cancel);
        sheet->pressButtonAtIndex(c.cancel);
        advance(0.5);
        EXPECT_FALSE(editor->presentedScreenNow()) << "cancel does nothing";
        EXPECT_EQ(editor->publishModel->Pages.size(), 1u);
    }
    // On the tile, entry 0 is the sorter.
    editor->rightChangePageAndDelegate();
    editor->pageMenu()->pressButtonAtIndex(0);
    advance(1);
    auto sorter = presentedScreen();
    ASSERT_TRUE(sorter);
    EXPECT_EQ(sorter->screenName(), "RZChangePageController");
    EXPECT_EQ(sorter->arguments["pageIDs"], Json::array({ editor->publishModel->Pages[0]->ID }));
    // The editor's reference to the sorter is weak, so lock tells whether the sorter is still
    // open.
    EXPECT_TRUE(editor->changePageVc.lock());
    ASSERT_TRUE(sorter->answer({ { "close", true } }));
    advance(1);
    EXPECT_FALSE(editor->presentedScreenNow());
    EXPECT_FALSE(editor->changePageVc.lock());
}

// Feeds the editor the sorter's messages directly instead of dragging, so the order of steps is
// exact.
TEST_F(EditorScreenTest, SorterStepsMoveThePagesAndTheCanvases)
{
    makeWork(3, false);
    openEditor();
    const std::vector<int64_t> ids = { editor->publishModel->Pages[0]->ID, editor->publishModel->Pages[1]->ID, editor->publishModel->Pages[2]->ID };
    editor->changePage(nullptr);
    advance(1);
    auto sorter = presentedScreen();
    ASSERT_TRUE(sorter);
    // Page 1 dragged to the end in two steps, then the drag ends there.
    ASSERT_TRUE(sorter->answer({ { "move", { 0, 1 } } }));
    ASSERT_TRUE(sorter->answer({ { "move", { 1, 2 } } }));
    ASSERT_TRUE(sorter->answer({ { "moved", { 0, 2 } } }));
    advance(1);
    std::vector<int64_t> now;
    for (const auto& p : editor->publishModel->Pages)
        now.push_back(p->ID);
    EXPECT_EQ(now, (std::vector<int64_t> { ids[1], ids[2], ids[0] }));
    for (int64_t i = 0; i < 3; ++i) {
        EXPECT_EQ(canvas(i)->index(), i);
        // Compares the page objects themselves, so a canvas that was renumbered but still showed
        // another page would fail.
        EXPECT_EQ(canvas(i)->oldPage, editor->publishModel->Pages[size_t(i)]);
    }
    EXPECT_TRUE(editor->publishModel->needPublish);
    std::vector<int64_t> stored;
    auto storedWork = RZSqliteTool::searchPublishWithID(workID);
    for (const auto& p : storedWork->Pages)
        stored.push_back(p->ID);
    EXPECT_EQ(stored, now) << "each step stores the work";
    EXPECT_EQ(current(), 2) << "the carousel follows the dragged page";
    ASSERT_TRUE(sorter->answer({ { "tap", 0 } }));
    advance(1);
    EXPECT_EQ(current(), 0);
}

TEST_F(EditorScreenTest, EveryReturnFromTheMusicChooserRaisesAndSendsTheEditVersion)
{
    makeWork(1, false);
    openEditor();
    // The chooser lists the music stored on the device, so the test waits until at least two
    // entries have arrived before opening it.
    ASSERT_TRUE(settle([] { return RZSqliteTool::bgmCount() >= 2; }, 10));
    const int64_t ver = editor->workVer;
    const std::string morning = server.baseURL() + "/music/morning.mp3";
    struct Case {
        const char* name;
        bool pick;
    };
    // Goes up by one per return, so the rounds expect ver + 1 and then ver + 2, the second without
    // a new pick.
    int64_t expected = ver;
    for (const Case& c : { Case { "a pick", true }, Case { "leaving unchanged", false } }) {
        SCOPED_TRACE(c.name);
        editor->rightChangePageAndDelegate();
        editor->pageMenu()->pressButtonAtIndex(2);
        advance(1);
        // The music chooser is pushed on the navigation stack and not presented over the editor,
        // so it is looked up as the top controller.
        auto chooser = std::dynamic_pointer_cast<RZBGMSettingController>(tabBar()->navigationController()->topViewController());
        ASSERT_TRUE(chooser);
        EXPECT_EQ(chooser->settingWorkID, workID);
        if (c.pick) {
            std::shared_ptr<UITableViewCell> row;
            for (const auto& cell : chooser->tableView->visibleCells())
                if (cell->textLabel()->text() == "清晨")
                    row = cell;
            ASSERT_TRUE(row);
            host->tap(row);
            advance(0.5);
        }
        auto back = chooser->navigationItem()->leftBarButtonItem()->customView();
        std::static_pointer_cast<UIControl>(back)->sendActionsForControlEvents(UIControlEventTouchUpInside);
        advance(1);
        ++expected;
        EXPECT_EQ(tabBar()->navigationController()->topViewController(), editor);
        EXPECT_EQ(editor->workVer, expected);
        EXPECT_EQ(RZSqliteTool::searchWorkVerWith(workID), expected);
        // Waits for this round's own request: one is enough in the first round, two are needed in
        // the second. Without the count the second round could read the first round's request.
        ASSERT_TRUE(settle([&] { return server.requestsTo("/WorkV2/UptBgMusic").size() >= size_t(expected - ver); }));
        auto sent = server.lastRequestTo("/WorkV2/UptBgMusic");
        EXPECT_EQ(sent->json.value("editorVer", int64_t(0)), expected);
        EXPECT_EQ(sent->json.value("workId", int64_t(0)), workID);
        EXPECT_EQ(sent->json.value("musicUrl", std::string()), morning) << "leaving sends the current selection";
    }
}

// Goes from 19 pages to 20 by one photo, then tries the ways to add one more.
TEST_F(EditorScreenTest, TheLimitsOfPagesAndTexts)
{
    makeWork(19, false);
    openEditor();
    // 19 pages: the tile asks for one photo at most.
    editor->editAddPageView(nullptr);
    advance(1);
    auto picker = presentedScreen();
    ASSERT_TRUE(picker);
    // The picker is limited to the room that is left: 20 - 19 = 1.
    EXPECT_EQ(picker->arguments["maximumNumberOfSelectionPhoto"], 1);
    ASSERT_TRUE(picker->answer({ { "imagePaths", { picture("p.png", rgb(1, 2, 3)) } } }));
    advance(1);
    ASSERT_EQ(editor->publishModel->Pages.size(), 20u);
    // 20 pages: the tile and "新页" refuse with the toast naming 21; switching a layout still opens.
    editor->editAddPageView(nullptr);
    EXPECT_EQ(huds(), std::vector<std::string> { "Sorry~目前只支持21页" });
    EXPECT_FALSE(editor->presentedScreenNow());
    // Lets the toast go before the next attempt, so that the list read afterwards holds the new
    // toast alone.
    advance(1);
    editor->gotoLayout("添加一页", 2);
    EXPECT_EQ(huds(), std::vector<std::string> { "Sorry~目前只支持21页" });
    EXPECT_FALSE(editor->presentedScreenNow());
    advance(1);
    // Version 1 replaces the layout of an existing page and adds none, so the page limit does not
    // apply to it.
    editor->gotoLayout("切换版式", 1);
    advance(1);
    ASSERT_TRUE(presentedScreen());
    EXPECT_EQ(presentedScreen()->arguments["version"], 1);
}

TEST_F(EditorScreenTest, ThirtyTextsOnAPageAreTheMost)
{
    makeWork(1, false);
    addStoredTexts(30);
    openEditor();
    ASSERT_EQ(canvas(0)->textItems.size(), 30u);
    // Counts the page's other medias along with the 30 texts; an unchanged total shows that the
    // refused text was not appended.
    const size_t medias = editor->publishModel->Pages[0]->Medias.size();
    editor->addTextViewWith(0);
    EXPECT_EQ(huds(), std::vector<std::string> { "Sorry~目前单页只支持30条文字哟" });
    EXPECT_EQ(editor->publishModel->Pages[0]->Medias.size(), medias);
}

TEST_F(EditorScreenTest, TheLayoutStripAsksTheServiceOnceAndShowsWhatArrived)
{
    makeWork(1, false);
    // The catalogue is emptied and the request log cleared before the editor opens, so that any
    // layout request counted below comes from this editor.
    ASSERT_TRUE(RZSqliteTool::catalogueDatabase()->executeStatements("DELETE FROM t_layouts"));
    server.clearRequests();
    openEditor();
    ASSERT_TRUE(host->tap(canvas(0)->changeBtn));
    advance(1);
    ASSERT_TRUE(settle([&] { return editor->switchLayoutView()->numberOfItemsInSection(0) > 0; }))
        << "the strip shows the layouts once they are stored";
    // Reloading the strip and asking for the layouts again are two ways a second request could
    // start.
    editor->switchLayoutView()->reloadData();
    editor->layouts();
    // The condition is never true, so this simply runs for 0.2 s and gives a surplus request time
    // to reach the server; the result is ignored on purpose.
    settle([] { return false; }, 0.2);
    EXPECT_EQ(server.requestsTo("/Layout/GetList").size(), 1u) << "asked once";
}

TEST_F(EditorScreenTest, AFailedCatalogueAskLeavesAnEmptyStripAndIsNotRepeated)
{
    makeWork(1, false);
    ASSERT_TRUE(RZSqliteTool::catalogueDatabase()->executeStatements("DELETE FROM t_layouts"));
    server.clearRequests();
    // The fault is set for the next request alone. A repeated ask would succeed and fill the
    // strip, so the empty strip and the single request both show that none was made.
    server.failNext("/Layout/GetList", orchid::Fault::code(500));
    openEditor();
    ASSERT_TRUE(host->tap(canvas(0)->changeBtn));
    advance(1);
    settle([] { return false; }, 0.5);
    for (int i = 0; i < 3; ++i)
        editor->layouts();
    editor->switchLayoutView()->reloadData();
    settle([] { return false; }, 0.3);
    EXPECT_EQ(editor->switchLayoutView()->numberOfItemsInSection(0), 0);
    EXPECT_EQ(server.requestsTo("/Layout/GetList").size(), 1u);
}

TEST_F(EditorScreenTest, TheTextEditingPanelRidesTheKeyboardAndClosesAbove)
{
    makeWork(1);
    openEditor();
    swipe(true);
    auto page = canvas(1);
    auto element = page->editViews[1];
    ASSERT_TRUE(element);
    // Opens the panel directly for the page's second element, without the taps that normally lead
    // there; the 200 is the maximum length checked below.
    editor->precentTextToImageVcFromView(element, page, element->frame(), nullptr, element->media()->ID, element->media()->Text, 200, "g", 0, {},
        Json(), std::string("#ffffff"), std::string("FZLanTingHei-L-GBK"), element->media(), 0, 2, std::string("Content"), Json::object());
    auto panel = editor->titleBackView();
    EXPECT_EQ(panel->superview(), editor->view());
    EXPECT_EQ(panel->bounds().size, CGSizeMake(375, 176));
    EXPECT_EQ(panel->text(), "正文");
    EXPECT_EQ(panel->Maxlength(), 200);
    ASSERT_TRUE(editor->textBgBtn());
    EXPECT_EQ(editor->textBgBtn()->frame().origin, CGPointMake(0, 0));
    // The keyboard comes up (216 points): the panel rides it with the keyboard's own motion.
    advance(1);
    ASSERT_TRUE(UIKeyboard::isVisible());
    EXPECT_DOUBLE_EQ(panel->transform().ty, -216);
    // The keyboard's top is at 667 - 216 = 451, and the 176 point panel stands on it from 275. The
    // tap at y 100 is therefore above the panel.
    EXPECT_DOUBLE_EQ(panel->frame().origin.y, 667 - 176 - 216) << "on the keyboard";
    // A tap above the panel closes it in 0.35 s, then the keyboard goes.
    host->tap(CGPointMake(200, 100));
    // The button behind the panel goes at once, before the animation, while the panel is still
    // moving down.
    EXPECT_FALSE(editor->textBgBtn());
    // The two steps, 0.3 s and then 0.1 s, fall on either side of the 0.35 s motion. They show the
    // order: the panel is gone at 0.4 s while the keyboard is still there.
    advance(0.3);
    EXPECT_TRUE(UIKeyboard::isVisible());
    advance(0.1);
    EXPECT_GE(panel->frame().origin.y, 667) << "below the screen, the keyboard still up";
    advance(1);
    EXPECT_FALSE(UIKeyboard::isVisible());
    EXPECT_DOUBLE_EQ(panel->transform().ty, 0);
    EXPECT_GE(panel->frame().origin.y, 667) << "out of sight";
}

TEST_F(EditorScreenTest, TheStylePanelRestsAt508AndAnAlignmentRebuildsThePageWithTheTextSelected)
{
    makeWork(1);
    openEditor();
    swipe(true);
    editor->addTextViewWith(1);
    advance(1);
    auto page = canvas(1);
    // The page came with two elements; the new text is the third, at index 2.
    ASSERT_EQ(page->editViews.size(), 3u);
    auto text = page->editViews[2];
    ASSERT_TRUE(text);
    // The font is set before the long press, because the panel marks the font of the text it is
    // opened for.
    text->media()->FontFamily = "FZXingKai-S04S";
    editor->editmainViewBasicViewAndLongPressGesture(page, text, nullptr);
    advance(0.31);
    auto panel = editor->textSettingView();
    // 508.6875 + 158.3125 = 667, so the resting panel ends exactly at the bottom of the screen.
    EXPECT_DOUBLE_EQ(panel->frame().origin.y, 508.6875);
    EXPECT_DOUBLE_EQ(panel->frame().size.height, 158.3125);
    EXPECT_DOUBLE_EQ(panel->alpha(), 1);
    EXPECT_EQ(panel->colorString(), "#dcdcdc");
    auto styled = std::dynamic_pointer_cast<RZEditTextView>(text);
    ASSERT_TRUE(styled) << "a styled text element";
    const auto& fonts = panel->fonts();
    const auto found = std::find(fonts.begin(), fonts.end(), styled->fontName);
    // A font that is not in the panel's list is expected as index -1, so the check holds whether
    // or not the list has this one.
    EXPECT_EQ(panel->fontIndex(), found == fonts.end() ? -1 : int64_t(found - fonts.begin())) << "the text's font is marked";
    EXPECT_EQ(editor->styledElement(), text);
    // A second long press while it shows does not move it again.
    editor->editmainViewBasicViewAndLongPressGesture(page, text, nullptr);
    EXPECT_DOUBLE_EQ(panel->frame().origin.y, 508.6875);

    // An alignment change: the page is rebuilt and the same text is styled on the new canvas.
    text->media()->TextAlignment = 2;
    // The last two arguments are the media's index on the page, 2, and the page's index in the
    // work, 1.
    editor->editmainViewBasicViewReloadPageWithMediaIndex(page, text, 2, 1);
    advance(0.5);
    // The canvas has to be fetched again after a rebuild: page and text still point to the
    // replaced objects, which these shared pointers keep alive.
    auto rebuilt = canvas(1);
    EXPECT_NE(rebuilt, page);
    ASSERT_EQ(rebuilt->editViews.size(), 3u);
    EXPECT_EQ(editor->styledElement(), rebuilt->editViews[2]);
    EXPECT_EQ(rebuilt->editViews[2]->media()->TextAlignment, 2);
    EXPECT_DOUBLE_EQ(panel->alpha(), 1) << "the panel stays for more choices";

    // The end of the long-press edit hides it again.
    editor->editmainViewBasicViewEndSettingWith(rebuilt, rebuilt->editViews[2], Json());
    advance(0.31);
    EXPECT_DOUBLE_EQ(panel->frame().origin.y, 667);
    EXPECT_DOUBLE_EQ(panel->alpha(), 0);
}

TEST_F(EditorScreenTest, DeletedTextsQueueOnlyServiceIDsAndReachTheServiceWithTheNextSync)
{
    makeWork(1);
    openEditor();
    swipe(true);
    editor->addTextViewWith(1);
    advance(1);
    auto page = editor->publishModel->Pages[1];
    ASSERT_EQ(page->Medias.size(), 3u);
    const int64_t stored = page->Medias[1]->ID;
    ASSERT_NE(stored, 0);
    // The new text (never synced) goes without a trace; the stored one is queued.
    editor->editmainViewBasicViewDeleteWithMediaIndex(canvas(1), canvas(1)->editViews[2], 2, 1);
    advance(0.5);
    ASSERT_EQ(page->Medias.size(), 2u);
    // An absent queue and an empty one both count as nothing to remove.
    EXPECT_TRUE(!page->deletaMediaIds || page->deletaMediaIds->empty());
    editor->editmainViewBasicViewDeleteWithMediaIndex(canvas(1), canvas(1)->editViews[1], 1, 1);
    advance(0.5);
    ASSERT_EQ(page->Medias.size(), 1u);
    ASSERT_TRUE(page->deletaMediaIds);
    EXPECT_EQ(*page->deletaMediaIds, std::vector<int64_t> { stored });
    EXPECT_EQ(RZSqliteTool::searchPublishWithID(workID)->Pages[1]->deletaMediaIds, page->deletaMediaIds) << "stored";

    swipe(false);
    ASSERT_TRUE(settle([&] { return server.requestsTo("/WorkV2/RemoveMedias").size() >= size_t(1); }));
    auto removal = server.lastRequestTo("/WorkV2/RemoveMedias");
    EXPECT_EQ(removal->json["mediaIds"], Json::array({ stored }));
    EXPECT_EQ(removal->json.value("pageId", int64_t(0)), page->ID);
    // The queue is dropped once the removal has gone through, so its absence together with the
    // ended update marks the sync as complete.
    ASSERT_TRUE(settle([&] { return !page->upDating && !page->deletaMediaIds; }));
    expectBothSidesAgree("texts deleted");
}

TEST_F(EditorScreenTest, AnUpdateAnsweredShortMergesNothingAndIsSentAgain)
{
    makeWork(1);
    openEditor();
    swipe(true);
    editor->addTextViewWith(1);
    advance(1);
    auto page = editor->publishModel->Pages[1];
    // The answer has status 200 but lists no medias, while the page has three. Success therefore
    // cannot be judged by the code alone; the medias must match before their IDs are taken over.
    server.failNext("/WorkV2/UptPage", orchid::Fault::body(R"({"code":200,"message":"","data":{"ID":1,"Medias":[]}})"));
    swipe(false);
    ASSERT_TRUE(settle([&] { return server.requestsTo("/WorkV2/UptPage").size() >= 2 && !page->upDating; }));
    // A text's ID stays 0 until an answer is merged, so 0 here means the short answer left the
    // page untouched, and a non-zero ID below means that a later one was accepted.
    EXPECT_EQ(page->Medias.back()->ID, 0) << "nothing merged";
    EXPECT_FALSE(page->upDating);
    // Visiting the page and leaving it again starts another sync, which shows that the page is
    // still considered unsent.
    swipe(true);
    swipe(false);
    ASSERT_TRUE(settle([&] { return page->Medias.back()->ID != 0 && !page->upDating; }));
    expectBothSidesAgree("sent again");
}

TEST_F(EditorScreenTest, ATapOnAStyledTextOpensTheEditingPanelAndItsConfirmStoresTheText)
{
    makeWork(1);
    openEditor();
    swipe(true);
    editor->addTextViewWith(1);
    advance(1);
    host->tap(CGPointMake(30, 100)); // the mask closes what led there
    advance(1);
    auto page = canvas(1);
    ASSERT_EQ(page->editViews.size(), 3u);
    auto text = std::dynamic_pointer_cast<RZEditTextView>(page->editViews[2]);
    ASSERT_TRUE(text) << "a styled text element";
    // The first tap selects the text (its frame shows), a tap on the frame opens the panel.
    ASSERT_TRUE(host->tap(text));
    advance(0.5);
    // The resizable frame exists only after the first tap has selected the text, so it is checked
    // before the second tap is aimed at it.
    ASSERT_TRUE(text->userResizableView);
    ASSERT_TRUE(host->tap(text->userResizableView));
    advance(1);
    auto panel = editor->titleBackView();
    ASSERT_EQ(panel->superview(), editor->view()) << "the tap opened the editing panel";
    EXPECT_EQ(panel->text(), "点击修改文字");
    ASSERT_TRUE(UIKeyboard::isVisible());
    EXPECT_DOUBLE_EQ(panel->transform().ty, -216);
    // Type a new text and confirm: the element takes it, the page is stored, the panel closes.
    for (int i = 0; i < 6; ++i)
        host->deleteBackward();
    ASSERT_TRUE(host->typeText("春天来了"));
    auto done = panel->returnBtn.lock();
    ASSERT_TRUE(done);
    ASSERT_TRUE(host->tap(done));
    // Long enough for the panel to move out and for the keyboard to follow it.
    advance(1.5);
    EXPECT_FALSE(editor->textBgBtn());
    EXPECT_FALSE(UIKeyboard::isVisible());
    EXPECT_EQ(editor->publishModel->Pages[1]->Medias[2]->Text, "春天来了");
    EXPECT_EQ(RZSqliteTool::searchPublishWithID(workID)->Pages[1]->Medias[2]->Text, "春天来了") << "stored";
    // Leaving the page sends it; both sides agree.
    swipe(false);
    // The text was added in this test and starts with ID 0; a non-zero ID shows that the service's
    // answer has been merged.
    ASSERT_TRUE(settle([&] { return editor->publishModel->Pages[1]->Medias[2]->ID != 0 && !editor->publishModel->Pages[1]->upDating; }));
    expectBothSidesAgree("text confirmed");
}
