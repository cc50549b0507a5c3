// Flows through the real editor against the stand-in, each ending with both sides of the work
// compared: opening a stored work, photo pages from the add tile, a text, swipes (the single sync),
// deleting a stored page, and closing.
#include "EditorFixture.h"

#include <Main/Other/RZAlert.h>

using namespace editor_test;

namespace {

class EditorFlowsTest : public EditorFixture {
protected:
    // Draws a flat 30 by 40 image and stores it at JPEG quality 0.5. The checks use EXPECT because
    // a gtest ASSERT cannot be used in a function that returns a value; a failed encoding becomes
    // an empty string, so the path still comes back.
    std::string cachedPhoto(const std::string& name)
    {
        // The picker writes its photos as JPEGs in the caches folder.
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(30, 40), true, 1);
        UIColor::colorWithRed(0.2, 0.6, 0.3, 1)->setFill();
        UIRectFill(CGRectMake(0, 0, 30, 40));
        // The image has to be read before the context ends, since ending it pops the context that
        // holds the pixels.
        auto image = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        auto path = Sandbox::cachesDirectory() + "/" + name;
        EXPECT_TRUE(NSData::writeToFile(UIImageJPEGRepresentation(image, 0.5).value_or(""), path));
        return path;
    }
    // Counts from the start of the test, the fixture's own post included, so flows take a baseline
    // and compare against that.
    size_t uptPages() const { return server.requestsTo("/WorkV2/UptPage").size(); }
};

} // namespace

// makeWork(2) gives three pages, while makeWork(2, false) gives two: the second argument, when
// left out, adds one page more. The add tile takes the index after the last page, here 3.
TEST_F(EditorFlowsTest, AStoredWorkOpensWithOneCanvasPerPageAndTheAddTile)
{
    makeWork(2);
    openEditor();
    ASSERT_TRUE(editor->flowView);
    EXPECT_EQ(carousel().numberOfItems, 4) << "three pages and the add tile";
    EXPECT_EQ(carousel().numberOfVisibleItems, 21);
    EXPECT_EQ(carousel().type(), 8);
    EXPECT_DOUBLE_EQ(carousel().alpha(), 1) << "faded in";
    for (int64_t i = 0; i < 3; ++i) {
        auto c = canvas(i);
        ASSERT_TRUE(c) << i;
        EXPECT_EQ(c->index(), i);
        // Pointer equality: a canvas holding an equal copy would fail here, because its edits
        // would never reach the publish model.
        EXPECT_EQ(c->oldPage, editor->publishModel->Pages[size_t(i)]) << "the work's own page record";
    }
    EXPECT_TRUE(std::dynamic_pointer_cast<RZEditAddPageView>(carousel().itemViewAtIndex(3)));
    EXPECT_TRUE(editor->tabarView->couldSetting());
    EXPECT_TRUE(canvas(0)->changeBtn->alpha() == 1 && canvas(0)->addBtn->alpha() == 1) << "the current page shows its bottom buttons";
    EXPECT_EQ(canvas(1)->changeBtn->alpha(), 0);
    EXPECT_TRUE(huds().empty()) << "the opening spinner is gone";
    EXPECT_EQ(uptPages(), 1u) << "opening sends nothing (the one call is the fixture's)";
    expectBothSidesAgree("opened");
}

// One long flow whose stages build on each other's indices: three pages at first, five after two
// photos, four after the delete. The stages cannot be reordered without renumbering the pages they
// name.
TEST_F(EditorFlowsTest, PhotoPagesTextSwipesAndAStoredPageDeletedKeepBothSidesTheSame)
{
    makeWork(2);
    openEditor();
    const size_t before = uptPages();

    // To the add tile: two swipes over unchanged pages send nothing.
    swipe(true);
    swipe(true);
    swipe(true);
    ASSERT_EQ(current(), 3);
    EXPECT_EQ(uptPages(), before) << "pages without changes are not sent";

    // Two photos from the tile: the picker opens in mode 2 for up to 9.
    auto tile = std::dynamic_pointer_cast<RZEditAddPageView>(carousel().itemViewAtIndex(3));
    ASSERT_TRUE(tile);
    ASSERT_TRUE(host->tap(tile->imageView));
    advance(1);
    auto picker = presentedPicker();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->type, 2);
    EXPECT_EQ(picker->maximumNumberOfSelectionPhoto, 9);
    EXPECT_EQ(picker->pickerDelegate().get(), static_cast<PicaAssetsPickerControllerDelegate*>(editor.get()));
    const auto picked = pickPhotos(2);
    ASSERT_EQ(picked.size(), 2u);
    advance(1);
    EXPECT_FALSE(editor->presentedScreenNow()) << "the picker is dismissed";
    ASSERT_EQ(editor->publishModel->Pages.size(), 5u);
    // The two photos were appended after pages 0 to 2, one page for each photo.
    for (size_t i : { 3u, 4u }) {
        const auto& page = *editor->publishModel->Pages[i];
        EXPECT_EQ(page.LayoutID, 257);
        ASSERT_EQ(page.Medias.size(), 1u);
        EXPECT_EQ(page.Medias[0]->Category, 2);
    }
    // Read back from the store, not from memory, and before any swipe, so the save cannot be a
    // side effect of a sync.
    EXPECT_EQ(RZSqliteTool::searchPublishWithID(workID)->Pages.size(), 5u) << "the new canvases stored the work";
    EXPECT_EQ(carousel().numberOfItems, 6);
    for (int64_t i = 0; i < 5; ++i)
        EXPECT_EQ(canvas(i)->index(), i);
    // The photos go up as the pages' originals.
    ASSERT_TRUE(settle([&] {
        return editor->publishModel->Pages[3]->Medias[0]->OriginalImage && editor->publishModel->Pages[4]->Medias[0]->OriginalImage;
    }));

    // Moving over the new pages sends each one as a new page (ID 0); each adopts the service's ID.
    const int64_t landed = current();
    EXPECT_TRUE(landed == 3 || landed == 4);
    // Both new pages must be left once, whichever is current. From 3 the swipes go forward to 4
    // and back to 3; from 4 they go back to 3 and forward to 4.
    swipe(landed == 3);
    swipe(landed != 3);
    ASSERT_TRUE(settle([&] {
        return !editor->isDeviceOnlyPage(*editor->publishModel->Pages[3]) && !editor->isDeviceOnlyPage(*editor->publishModel->Pages[4])
            && !editor->publishModel->Pages[3]->upDating && !editor->publishModel->Pages[4]->upDating;
    }));
    const auto posts = server.requestsTo("/WorkV2/UptPage");
    ASSERT_GE(posts.size(), before + 2);
    size_t postedAsNew = 0;
    // Starts at the baseline so that earlier posts do not count. The default of -1 keeps a post
    // without an ID from passing as a new page, which is marked by 0.
    for (size_t i = before; i < posts.size(); ++i)
        postedAsNew += posts[i].json["viewModel"].value("ID", int64_t(-1)) == 0;
    EXPECT_EQ(postedAsNew, 2u) << "each device page is posted as new once, never with its provisional ID";
    // The photos' addresses arrived after the first posts: one more visit sends them.
    if (current() == 4)
        swipe(false);
    // Whichever page was current, the flow now stands on 3. Going forward and back leaves page 3
    // once more, and leaving is what sends it.
    ASSERT_EQ(current(), 3);
    swipe(true);
    swipe(false);
    ASSERT_EQ(current(), 3);
    // A condition that is never true turns settle into a plain wait of 0.3, long enough for the
    // last answer; its result is ignored on purpose.
    settle([] { return false; }, 0.3);
    EXPECT_EQ(editor->publishModel->Pages[3]->Medias[0]->OriginalImage, serviceWork()["Pages"][3]["Medias"][0].value("OriginalImage", std::string()));
    expectBothSidesAgree("photo pages synced");

    // A text on the text page (layout 2 takes texts) through its add button and "文字".
    swipe(false);
    ASSERT_EQ(current(), 2);
    // Held across the tap so the old canvas stays alive: the later inequality then compares two
    // live objects, not an address that might have been reused.
    auto textPage = canvas(2);
    ASSERT_TRUE(host->tap(textPage->addBtn));
    advance(1);
    EXPECT_DOUBLE_EQ(editor->addView()->alpha(), 1);
    ASSERT_TRUE(editor->addView()->items()[0]->isEnabled()) << "the page allows texts";
    ASSERT_TRUE(host->tap(editor->addView()->items()[0]));
    advance(1);
    // A reference, so the later wait on medias[2]->ID sees the answer being written in. It relies
    // on Pages[2] staying the same record until then.
    const auto& medias = editor->publishModel->Pages[2]->Medias;
    ASSERT_EQ(medias.size(), 3u);
    EXPECT_EQ(medias[2]->Text, "点击修改文字");
    EXPECT_EQ(medias[2]->Category, 7);
    EXPECT_EQ(medias[2]->ID, 0) << "posted as new";
    EXPECT_TRUE(editor->publishModel->Pages[2]->CustomEnable);
    EXPECT_NE(canvas(2), textPage) << "the page was rebuilt";
    EXPECT_EQ(RZSqliteTool::searchPublishWithID(workID)->Pages[2]->Medias.size(), 3u) << "stored";
    // The mask closes the menu; a swipe then sends the page.
    host->tap(CGPointMake(30, 100));
    advance(1);
    const size_t withText = uptPages();
    swipe(false);
    ASSERT_EQ(current(), 1);
    ASSERT_TRUE(settle([&] { return server.requestsTo("/WorkV2/UptPage").size() >= size_t(withText + 1); }));
    ASSERT_TRUE(settle([&] { return medias[2]->ID != 0; }));
    expectBothSidesAgree("text synced");

    // Page 1 is a stored page: the page menu deletes it on the service first.
    swipe(false);
    ASSERT_EQ(current(), 0);
    ASSERT_TRUE(host->tap(editor->pageMenuBtn));
    advance(1);
    auto sheet = editor->pageMenu();
    ASSERT_TRUE(sheet);
    // ID and version are taken before the press: after the delete, Pages[0] is the former second
    // page and workVer has already moved.
    const int64_t deleted = editor->publishModel->Pages[0]->ID;
    const int64_t verBefore = editor->workVer;
    sheet->pressButtonAtIndex(0);
    advance(0.3);
    EXPECT_EQ(huds(), std::vector<std::string> { "删除中.." });
    ASSERT_TRUE(settle([&] { return server.requestsTo("/WorkV2/DelPage").size() >= size_t(1); }));
    settle([] { return false; }, 0.3); // the answer lands
    advance(1.5);                      // the page flies off in 1.0 s
    ASSERT_EQ(editor->publishModel->Pages.size(), 4u);
    auto del = server.lastRequestTo("/WorkV2/DelPage");
    EXPECT_EQ(del->json.value("pid", int64_t(0)), deleted);
    // The request carries the raised version, not the one the editor held before the press, and
    // the editor keeps that same number.
    EXPECT_EQ(del->json.value("editorVer", int64_t(0)), verBefore + 1);
    EXPECT_EQ(editor->workVer, verBefore + 1);
    EXPECT_TRUE(editor->publishModel->needPublish);
    EXPECT_TRUE(huds().empty());
    // Four pages and the tile. The loop below checks that the remaining canvases were renumbered
    // from 0 without a gap.
    EXPECT_EQ(carousel().numberOfItems, 5);
    for (int64_t i = 0; i < 4; ++i)
        EXPECT_EQ(canvas(i)->index(), i);
    expectBothSidesAgree("stored page deleted");
}

// The picked page is never left before it is deleted, so it was not posted and has no service ID.
// The delete must then touch only the model and the store.
TEST_F(EditorFlowsTest, ADeviceOnlyPageIsDeletedHereOnly)
{
    makeWork(1, false);
    openEditor();
    swipe(true);
    auto tile = std::dynamic_pointer_cast<RZEditAddPageView>(carousel().itemViewAtIndex(1));
    ASSERT_TRUE(tile && host->tap(tile->imageView));
    advance(1);
    ASSERT_EQ(pickPhotos(1).size(), 1u);
    advance(1);
    ASSERT_EQ(current(), 1);
    ASSERT_EQ(editor->publishModel->Pages.size(), 2u);
    // Calls the menu action directly, where the longer flow taps pageMenuBtn; button 0 deletes in
    // both.
    editor->rightChangePageAndDelegate();
    editor->pageMenu()->pressButtonAtIndex(0);
    advance(2);
    EXPECT_EQ(editor->publishModel->Pages.size(), 1u);
    EXPECT_TRUE(server.requestsTo("/WorkV2/DelPage").empty()) << "the service never held it";
    EXPECT_EQ(RZSqliteTool::searchPublishWithID(workID)->Pages.size(), 1u);
    expectBothSidesAgree("device page removed");
}

// The version is raised and stored before the answer is known. A failed delete therefore leaves
// both pages in place but the version one higher, in memory and in the store.
TEST_F(EditorFlowsTest, AFailedDeleteKeepsThePageAndTheRaisedVersion)
{
    makeWork(2, false);
    openEditor();
    const int64_t ver = editor->workVer;
    server.failNext("/WorkV2/DelPage", orchid::Fault::code(500));
    editor->rightChangePageAndDelegate();
    editor->pageMenu()->pressButtonAtIndex(0);
    advance(0.3);
    ASSERT_TRUE(settle([&] {
        // Kept in a local so that begin and end come from the same list.
        auto h = huds();
        return std::find(h.begin(), h.end(), "删除失败") != h.end();
    }));
    EXPECT_EQ(editor->publishModel->Pages.size(), 2u);
    EXPECT_EQ(editor->workVer, ver + 1);
    EXPECT_EQ(RZSqliteTool::searchWorkVerWith(workID), ver + 1) << "stored before the answer";
}

// The tile is no page, yet settling on it must still send the page that was left.
TEST_F(EditorFlowsTest, ASettleOnTheAddTileSendsThePageItLeft)
{
    makeWork(1);
    openEditor();
    swipe(true);
    ASSERT_EQ(current(), 1);
    editor->addTextViewWith(1);
    advance(0.5);
    // Taken after the text is added, so the awaited post can only be one made from here on.
    const size_t before = uptPages();
    // Straight on to the tile.
    swipe(true);
    ASSERT_EQ(current(), 2);
    ASSERT_TRUE(settle([&] { return server.requestsTo("/WorkV2/UptPage").size() >= size_t(before + 1); })) << "the page left for the tile is sent";
    auto posted = server.lastRequestTo("/WorkV2/UptPage");
    EXPECT_EQ(posted->json["viewModel"].value("ID", int64_t(0)), editor->publishModel->Pages[1]->ID);
    // The default of -2 makes a missing preid fail instead of reading as the expected 0.
    EXPECT_EQ(posted->json.value("preid", int64_t(-2)), 0);
    ASSERT_TRUE(settle([&] { return editor->publishModel->Pages[1]->Medias.back()->ID != 0; }));
    expectBothSidesAgree("left for the tile");
}

// Both flags passed to openEditor, new and draft, are true here, and that pair brings up the
// question. Each answer is tried in turn: the first must change nothing, so the same editor can be
// asked again.
TEST_F(EditorFlowsTest, ANewDraftAsksBeforeClosingAndSendsItsLastPage)
{
    makeWork(1);
    openEditor(true, true);
    swipe(true);
    editor->addTextViewWith(1);
    advance(0.5);
    const size_t before = uptPages();
    ASSERT_TRUE(host->tap(editor->backBtn));
    auto alerts = RZAlert::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "提示");
    EXPECT_EQ(alerts[0].message, "确定要退出编辑吗?\n退出后作品会自动保存在草稿箱。");
    EXPECT_EQ(alerts[0].buttons, (std::vector<std::string> { "取消", "确定" }));
    // The number is the position in the button list checked above: 0 cancels, 1 confirms.
    ASSERT_TRUE(RZAlert::dismissTop(0));
    advance(1);
    EXPECT_EQ(tabBar()->navigationController()->topViewController(), editor) << "取消 keeps the editor";
    EXPECT_EQ(uptPages(), before);

    ASSERT_TRUE(host->tap(editor->backBtn));
    ASSERT_TRUE(RZAlert::dismissTop(1));
    advance(1);
    EXPECT_NE(tabBar()->navigationController()->topViewController(), editor) << "确定 pops it";
    ASSERT_TRUE(settle([&] { return server.requestsTo("/WorkV2/UptPage").size() >= size_t(before + 1); })) << "the page shown last is sent";
    // The editor is off the navigation stack by now, but the fixture's pointer keeps it and its
    // model alive, so the late answer can still be checked.
    ASSERT_TRUE(settle([&] { return editor->publishModel->Pages[1]->Medias.back()->ID != 0; }));
    expectBothSidesAgree("closed");
}

// The two mixed flag pairs: either flag alone is not enough to bring up the question.
TEST_F(EditorFlowsTest, OtherOpenersCloseAtOnce)
{
    struct Case {
        const char* name;
        bool isNewCreat;
        bool draft;
    };
    for (const Case& c : { Case { "from the profile, a draft", false, true }, Case { "new, no longer a draft", true, false } }) {
        // Adds the case name to failure messages, as both cases run the same lines.
        SCOPED_TRACE(c.name);
        makeWork(1, false);
        openEditor(c.isNewCreat, c.draft);
        ASSERT_EQ(tabBar()->navigationController()->topViewController(), editor);
        ASSERT_TRUE(host->tap(editor->backBtn));
        advance(1);
        EXPECT_TRUE(RZAlert::visibleAlerts().empty());
        EXPECT_NE(tabBar()->navigationController()->topViewController(), editor);
    }
}

// Enters through the tab bar instead of the fixture's opener, so the picker's finish is delivered
// by hand and the editor is found as the top screen once quick create stops running.
TEST_F(EditorFlowsTest, TheNewWorkOfQuickCreateOpensInTheEditor)
{
    auto tab = tabBar();
    tab->createButtonTapped();
    advance(1);
    auto picker = tab->presentedPicker();
    ASSERT_TRUE(picker);
    tab->PicaAssetsPickerController(picker, { cachedPhoto("q1.jpg"), cachedPhoto("q2.jpg") }, std::nullopt, 1, { { "goToEdit", true } });
    ASSERT_TRUE(settle([&] { return !tab->quickCreate()->isRunning(); }, 10));
    advance(2);
    auto opened = std::dynamic_pointer_cast<RZFolioEditController>(tab->navigationController()->topViewController());
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->isNewCreat);
    // No makeWork ran here, so the fixture's workID is taken from the opened model before the
    // checks below use it.
    workID = opened->publishModel->ID;
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->integerForKey("SettingWorkID"), workID);
    EXPECT_EQ(opened->publishModel->Pages.size(), 2u);
    EXPECT_EQ(opened->flowView->numberOfItems, 3);
    // A new draft asks before closing; "确定" tells the tab bar.
    ASSERT_TRUE(host->tap(opened->backBtn));
    ASSERT_EQ(RZAlert::visibleAlerts().size(), 1u);
    ASSERT_TRUE(RZAlert::dismissTop(1));
    advance(1);
    EXPECT_EQ(tab->navigationController()->topViewController(), tab);
    expectBothSidesAgree("quick create");
}
