// The layout chooser the editor presents: "新页" builds a page from a tapped layout (photos picked
// for its picture slots) after the current one, "切换版式" hands a layout back for the current page;
// each road ends with the per-user database and the stand-in holding the same work.
#include "SorterChooserDriving.h"

#include <ChooseModel/Model/RZModelMedia.h>

using namespace editor_test;

namespace {

class EditorChooserTest : public SorterChooserFixture {
protected:
    std::vector<int64_t> shownLayouts()
    {
        std::vector<int64_t> ids;
        if (auto c = chooser())
            for (const auto& l : c->layouts())
                ids.push_back(l->ID);
        return ids;
    }
    // Leaves page `page` (the current one) and comes back until every element of it has its service
    // ID and, for pictures, its uploaded original; then one more visit sends the originals' addresses.
    void syncUntilStored(int64_t page)
    {
        ASSERT_EQ(current(), page);
        auto done = [&] {
            const auto& p = editor->publishModel->Pages[size_t(page)];
            if (p->upDating || editor->isDeviceOnlyPage(*p))
                return false;
            for (const auto& m : p->Medias)
                if (m->ID == 0 || (m->Category == 2 && m->originalImagePath && !m->OriginalImage))
                    return false;
            return true;
        };
        for (int round = 0; round < 4 && !done(); ++round) {
            swipe(true);
            settle(done, 3);
            swipe(false);
        }
        ASSERT_TRUE(done()) << "the page reached the service";
        swipe(true);
        settle([] { return false; }, 0.3);
        ASSERT_TRUE(settle([&] { return !editor->publishModel->Pages[size_t(page)]->upDating; }));
        swipe(false);
    }
};

} // namespace

TEST_F(EditorChooserTest, AChooserPageWithPhotosReachesTheStoreAndTheServiceFieldByField)
{
    makeWork(1);
    openEditor();
    ASSERT_EQ(current(), 0);
    auto c = openChooserForNewPage(0);
    ASSERT_TRUE(c);
    // The category bar narrows the grid to the catalogue's two- and three-picture layouts.
    chooseCategory("二三图");
    EXPECT_EQ(shownLayouts(), (std::vector<int64_t> { 301, 302 }));
    // "两图": two picture slots, so the picker is asked for exactly two photos.
    tapLayout(301);
    auto picker = chooserPicker();
    ASSERT_TRUE(picker) << "the photo picker opened over the chooser";
    EXPECT_EQ(picker->type, 1);
    EXPECT_EQ(picker->maximumNumberOfSelectionPhoto, 2);
    const std::vector<std::string> photos = { cachedPhoto("chooser-a.jpg", 200, 60, 40), cachedPhoto("chooser-b.jpg", 40, 160, 90) };
    c->PicaAssetsPickerController(picker, Json::array(), { "chooser-a", "chooser-b" }, photos);
    advance(1.5);
    EXPECT_FALSE(editor->presentedScreenNow()) << "the picker and the chooser closed";

    // The page comes after the current one, a device page with the photos in slot order.
    ASSERT_EQ(editor->publishModel->Pages.size(), 3u);
    auto page = editor->publishModel->Pages[1];
    EXPECT_EQ(page->LayoutID, 301);
    EXPECT_TRUE(editor->isDeviceOnlyPage(*page));
    ASSERT_EQ(page->Medias.size(), 3u);
    EXPECT_EQ(page->Medias[0]->Category, 2);
    EXPECT_EQ(page->Medias[1]->Category, 2);
    EXPECT_EQ(page->Medias[2]->Category, 7);
    EXPECT_EQ(page->Medias[0]->contount, photos[0]);
    EXPECT_EQ(page->Medias[1]->contount, photos[1]);
    for (int64_t i = 0; i < 3; ++i)
        EXPECT_EQ(canvas(i)->index(), i);
    auto stored = RZSqliteTool::searchPublishWithID(workID);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->Pages.size(), 3u);
    EXPECT_EQ(stored->Pages[1]->LayoutID, 301) << "the page is stored as soon as its canvas is built";

    if (current() != 1)
        swipe(current() < 1);
    ASSERT_EQ(current(), 1);
    syncUntilStored(1);
    page = editor->publishModel->Pages[1];
    EXPECT_FALSE(editor->isDeviceOnlyPage(*page)) << "the answer's ID replaced the provisional one";
    // Each original that went up is the photo picked for its slot.
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE("picture " + std::to_string(i));
        ASSERT_TRUE(page->Medias[i]->OriginalImage);
        auto uploaded = server.uploadedObject(*page->Medias[i]->OriginalImage);
        ASSERT_TRUE(uploaded);
        EXPECT_EQ(*uploaded, NSData::dataWithContentsOfFile(photos[i]).value_or(""));
    }
    // Field by field: the per-user database and the stand-in hold the same three pages.
    expectBothSidesAgree("chooser page with photos");
    auto local = RZSqliteTool::searchPublishWithID(workID);
    const Json remote = serviceWork()["Pages"][1];
    EXPECT_EQ(local->Pages[1]->ID, remote.value("ID", int64_t(0)));
    for (size_t m = 0; m < 3; ++m) {
        const auto& media = *local->Pages[1]->Medias[m];
        const Json& rm = remote["Medias"][m];
        EXPECT_EQ(media.W, rm.value("W", 0.0));
        EXPECT_EQ(media.H, rm.value("H", 0.0));
        EXPECT_EQ(media.Type, rm.value("Type", int64_t(-1)));
    }
}

TEST_F(EditorChooserTest, ASwitchThroughTheChooserRebuildsThePageAndDropsWhatFoundNoSlot)
{
    makeWork(1);
    openEditor();
    ASSERT_EQ(current(), 0);
    const int64_t photoID = editor->publishModel->Pages[0]->Medias[0]->ID;
    ASSERT_GT(photoID, 0);
    // The strip's tab opens the chooser in switch mode.
    ASSERT_TRUE(host->tap(canvas(0)->changeBtn));
    advance(1);
    editor->switchTap();
    advance(1);
    ASSERT_TRUE(chooser());
    EXPECT_EQ(chooser()->version, 1);
    EXPECT_EQ(chooser()->titleStr(), std::optional<std::string>("切换版式"));
    // The layout the page already has changes nothing.
    tapLayout(257);
    EXPECT_FALSE(editor->presentedScreenNow());
    EXPECT_EQ(editor->publishModel->Pages[0]->LayoutID, 257);
    EXPECT_EQ(editor->publishModel->Pages[0]->Medias[0]->ID, photoID);

    // A layout of texts only: the page is rebuilt at once, its photo queued for removal.
    editor->switchTap();
    advance(1);
    chooseCategory("纯文字");
    tapLayout(102);
    EXPECT_FALSE(editor->presentedScreenNow()) << "nothing to pick";
    auto page = editor->publishModel->Pages[0];
    EXPECT_EQ(page->LayoutID, 102);
    ASSERT_EQ(page->Medias.size(), 2u);
    EXPECT_EQ(page->deletaMediaIds, std::optional<std::vector<int64_t>>(std::vector<int64_t> { photoID }));
    EXPECT_EQ(canvas(0)->oldPage, page);
    EXPECT_EQ(RZSqliteTool::searchPublishWithID(workID)->Pages[0]->LayoutID, 102) << "stored";

    host->tap(CGPointMake(30, 100));
    advance(1);
    syncUntilStored(0);
    const auto removals = server.requestsTo("/WorkV2/RemoveMedias");
    ASSERT_FALSE(removals.empty());
    EXPECT_EQ(removals.front().json["mediaIds"], Json::array({ photoID }));
    expectBothSidesAgree("switched through the chooser");
}

TEST_F(EditorChooserTest, ClosingTheChooserChangesNothing)
{
    makeWork(1);
    openEditor();
    for (int64_t version : { 2, 1 }) {
        SCOPED_TRACE("version " + std::to_string(version));
        const auto before = pageIDs();
        server.clearRequests();
        editor->gotoLayout(version == 2 ? "添加一页" : "切换版式", version);
        advance(1);
        auto c = chooser();
        ASSERT_TRUE(c);
        ASSERT_TRUE(host->tap(c->closeButton()));
        advance(1);
        EXPECT_FALSE(editor->presentedScreenNow());
        EXPECT_EQ(pageIDs(), before);
        EXPECT_EQ(editor->publishModel->Pages[0]->LayoutID, 257);
        EXPECT_TRUE(server.requestsTo("/WorkV2/UptPage").empty());
    }
}
