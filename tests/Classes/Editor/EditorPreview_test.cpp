// The roads that sync every page first: the preview (then the publish when the work changed) and
// the sorter's close (then the page order); and what each failure leaves for the next try.
#include "SorterChooserDriving.h"

#include <Preview/RZPreviewController.h>
#include <UIKit/ScriptableWebEngine.h>
#include <UIKit/UIWebView.h>

using namespace editor_test;

namespace {

// Preview and sorter share a rule: pages are synced first, then an owed page order, then the
// publish if the work changed. A step that fails leaves its flag, needPublish or orderDirty, set,
// and the next preview picks the work up from there. The tests check those flags together with the
// requests recorded.
class EditorPreviewTest : public SorterChooserFixture {
protected:
    // Runs the button's handler directly. The ASSERT stops an empty handler from being called, but
    // it leaves only this helper, so the test itself goes on.
    void pressPreview()
    {
        ASSERT_TRUE(editor->tabarView->middleBlock);
        editor->tabarView->middleBlock();
    }
    // Null while any other screen is on top, which lets the tests use it as a waiting condition.
    std::shared_ptr<RZPreviewController> previewShown() const
    {
        return std::dynamic_pointer_cast<RZPreviewController>(tabBar()->navigationController()->topViewController());
    }
    // The draft entry as the profile's list keeps it, with the work's address.
    void storeDraftWithAddress()
    {
        ASSERT_TRUE(RZSqliteTool::saveTrashList(Json { { "ID", workID }, { "Title", "测试作品" }, { "Url", server.baseURL() + "/main/" + std::to_string(workID) } }));
    }
    std::vector<int64_t> pageIDs() const
    {
        // Copies the IDs, so a list taken before a drag keeps the old order for comparison.
        std::vector<int64_t> ids;
        for (const auto& p : editor->publishModel->Pages)
            ids.push_back(p->ID);
        return ids;
    }
};

} // namespace

// The added text makes the first preview both send and publish. The second one, with nothing
// changed, proves that those steps depend on changes and are not run on each press.
TEST_F(EditorPreviewTest, ThePreviewSyncsEveryPagePublishesAndReturnsToTheAskedPage)
{
    makeWork(2);
    openEditor(false, true);
    storeDraftWithAddress();
    swipe(true);
    editor->addTextViewWith(1);
    advance(1);
    host->tap(CGPointMake(30, 100));
    advance(1);
    ASSERT_EQ(current(), 1);
    pressPreview();
    EXPECT_TRUE(ProgressHUD::isVisible()) << "the text's picture goes up, then the pages";
    ASSERT_TRUE(settle([&] { return previewShown() != nullptr; }));
    advance(1);
    EXPECT_FALSE(ProgressHUD::isVisible());
    EXPECT_EQ(server.requestsTo("/WorkV2/Publish").size(), 1u) << "the work changed: it is published first";
    EXPECT_FALSE(editor->publishModel->needPublish);
    EXPECT_EQ(serviceWork().value("Status", std::string()), "Published");
    auto preview = previewShown();
    // Page 1 was current when the preview was pressed, and the preview opens on it.
    EXPECT_EQ(preview->index, 1);
    EXPECT_EQ(preview->workVer, editor->workVer);
    EXPECT_TRUE(preview->editVcisAppear);
    ASSERT_TRUE(preview->list());
    EXPECT_EQ(preview->list()->ID, workID) << "the draft entry";
    expectBothSidesAgree("previewed");

    // Back to a page: the page's own link, and only 0 … pages − 1 jump.
    ASSERT_TRUE(settle([&] { return preview->webView.lock() && !preview->webView.lock()->isLoading(); }));
    // The wait above has shown the weak web view to be alive. The engine then plays a link click,
    // and navigate returning false means the web view refused to load it.
    auto engine = std::dynamic_pointer_cast<ScriptableWebEngine>(preview->webView.lock()->engine());
    ASSERT_TRUE(engine);
    ASSERT_TRUE(engine->navigate("folioapp://page/0", UIWebViewNavigationTypeLinkClicked) == false) << "the link is not followed";
    advance(1);
    EXPECT_EQ(tabBar()->navigationController()->topViewController(), editor);
    EXPECT_EQ(current(), 0);
    // The work has three pages, so 3 is the first index out of range, although the carousel has
    // its add tile there. Both calls must leave page 0 current.
    editor->previewController(nullptr, -1);
    editor->previewController(nullptr, 3);
    advance(0.5);
    EXPECT_EQ(current(), 0);

    // Nothing changed since: a second preview sends nothing and publishes nothing.
    const size_t posts = server.requestsTo("/WorkV2/UptPage").size();
    pressPreview();
    ASSERT_TRUE(settle([&] { return previewShown() != nullptr; }));
    EXPECT_EQ(server.requestsTo("/WorkV2/UptPage").size(), posts);
    EXPECT_EQ(server.requestsTo("/WorkV2/Publish").size(), 1u);
}

// Each case breaks one stage of the preview once, then presses again without a fault. The second
// press has to finish the job from what the first one left.
TEST_F(EditorPreviewTest, FailuresKeepTheEditorAndWhatIsNeededForTheNextTry)
{
    struct Case {
        const char* name;
        const char* route;
        orchid::Fault fault;
    };
    // The second fault answers with code 200 but an empty media list, while the posted page holds
    // at least the added text. A success code alone must not count as a stored page.
    const Case cases[] = {
        { "page update answers 500", "/WorkV2/UptPage", orchid::Fault::code(500) },
        { "page update answers without every media", "/WorkV2/UptPage", orchid::Fault::body(R"({"code":200,"message":"","data":{"ID":1,"Medias":[]}})") },
        { "publish fails", "/WorkV2/Publish", orchid::Fault::code(500) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeWork(1);
        openEditor();
        swipe(true);
        editor->addTextViewWith(1);
        advance(1);
        host->tap(CGPointMake(30, 100));
        advance(1);
        // Set only after the work is built, because the fixture posts to the page route too and
        // could use up the fault.
        server.failNext(c.route, c.fault);
        pressPreview();
        ASSERT_TRUE(settle([&] { return ProgressHUD::status() == std::optional<std::string>("出错啦"); }));
        EXPECT_EQ(tabBar()->navigationController()->topViewController(), editor) << "the preview does not open";
        EXPECT_TRUE(editor->publishModel->needPublish) << "kept for the next try";
        // The next try goes through and leaves both sides the same.
        advance(2);
        pressPreview();
        ASSERT_TRUE(settle([&] { return previewShown() != nullptr; }));
        EXPECT_FALSE(editor->publishModel->needPublish);
        expectBothSidesAgree("second try");
        // Pop first, then drop the fixture's pointer, so the next case starts with a new editor on
        // a clean stack.
        tabBar()->navigationController()->popToRootViewControllerAnimated(false);
        advance(1);
        editor.reset();
    }
}

// Dragging the first of three thumbnails to position 2 turns a, b, c into b, c, a. The service
// keeps a, b, c until the preview sends the owed order.
TEST_F(EditorPreviewTest, AFailedPageOrderClosesTheSorterAndTheNextPreviewSendsIt)
{
    makeWork(3, false);
    openEditor();
    const auto opened = pageIDs();
    ASSERT_TRUE(openSorter());
    dragThumbnail(0, 2);
    EXPECT_EQ(pageIDs(), (std::vector<int64_t> { opened[1], opened[2], opened[0] }));

    // The order fails: "出错啦", the sorter closes, the order stays owed (and stored so).
    server.failNext("/WorkV2/SortPage", orchid::Fault::code(500));
    closeSorter();
    ASSERT_TRUE(settle([&] { return ProgressHUD::status() == std::optional<std::string>("出错啦"); }, 10));
    ASSERT_TRUE(until([&] { return !editor->presentedScreenNow(); }));
    // The weak pointer must be empty too, so no closed sorter is left behind for the editor to
    // reach.
    EXPECT_FALSE(editor->changePageVc.lock());
    EXPECT_TRUE(editor->publishModel->orderDirty);
    EXPECT_TRUE(RZSqliteTool::searchPublishWithID(workID)->orderDirty);
    EXPECT_EQ(servicePageIDs(), opened);

    // The preview sends the order before it publishes.
    advance(2);
    // Emptied so that the route list below holds only what the preview sends, not the sorter's
    // failed attempt.
    server.clearRequests();
    pressPreview();
    ASSERT_TRUE(settle([&] { return previewShown() != nullptr; }, 10));
    auto seen = server.requests();
    std::vector<std::string> routes;
    for (const auto& r : seen)
        if (r.route == "/WorkV2/SortPage" || r.route == "/WorkV2/Publish")
            routes.push_back(r.route);
    // Other requests are filtered out, so this checks the relative order of the two: the service
    // must know the page order before it publishes.
    EXPECT_EQ(routes, (std::vector<std::string> { "/WorkV2/SortPage", "/WorkV2/Publish" }));
    EXPECT_EQ(server.lastRequestTo("/WorkV2/SortPage")->json["pids"], Json(pageIDs()));
    EXPECT_FALSE(editor->publishModel->orderDirty);
    expectBothSidesAgree("sorted by the preview");
}
