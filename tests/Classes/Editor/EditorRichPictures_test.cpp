// The multi-picture editor through the real editor against the stand-in: a stored page with a
// multi-picture element, its editor button opening the real multi-picture editor on the element's
// pictures, three photos added through its picker and uploaded, "完成" replacing the element's
// pictures, and the page synced with them; "取消" leaves the element as it was.
#include "EditorFixture.h"

#include <ChooseModel/View/RZChooseModelNavBar.h>
#include <ChooseModel/View/RZNarBackButton.h>
#include <Edit/Controller/RZRichImageEditController.h>
#include <Edit/View/EditCellViews/RZEditRichImageView.h>
#include <Edit/View/OtherViews/RZRichImageCell.h>
#include <Main/Category/NSObjectGuid.h>
#include <UIKit/UICollectionView.h>

using namespace editor_test;

namespace {

// The multi-picture editor works on its own list, made of the element's picture records plus a
// closing Add cell. Confirming hands the pictures back to the element and stores the work,
// cancelling drops the list, and the service learns of the change only when the page is left. The
// tests follow the records by pointer through these steps.
class EditorRichPicturesTest : public EditorFixture {
protected:
    // A work of one photo page and a page with a multi-picture element of two pictures.
    void makeRichWork()
    {
        // Builds the second page on the service first and then copies it to the device, so that
        // the editor opens with both sides equal. The base work has a single photo page, which
        // puts the rich page at index 1.
        auto work = makeWork(1, false);
        ASSERT_TRUE(work);
        Json items = Json::array();
        for (int i = 0; i < 2; ++i) {
            // The green part differs, 0 and 40, so the two pictures are not the same image.
            const std::string url = picture("rich" + std::to_string(i) + ".png", rgb(200, 40 * i, 60));
            items.push_back({ { "ID", 0 }, { "Category", 2 }, { "Type", 1 }, { "Uri", url }, { "OriginalImage", url } });
        }
        Json page = { { "ID", 0 }, { "LayoutID", 401 }, { "AllowCustom", true },
            { "Medias", Json::array({ { { "ID", 0 }, { "Category", 8 }, { "Type", 1 }, { "X", 0 }, { "Y", 40 }, { "W", 320 }, { "H", 380 }, { "MediaItems", items } } }) } };
        // ID 0 in the page asks for a new one, and preid names the page it follows.
        Json answer = post("/WorkV2/UptPage", { { "workId", workID }, { "viewModel", page }, { "preid", work->Pages.back()->ID }, { "editorVer", 1 } });
        // The local page is made from the answer, not from the JSON sent, because only the answer
        // carries the ID the service gave.
        auto stored = NSObjectDictAndModel::modelWithKeyValues<RZPublishPageModel>(answer["data"], DictScope::Service);
        ASSERT_TRUE(stored && stored->ID > 0);
        work->Pages.push_back(stored);
        ASSERT_TRUE(RZSqliteTool::savePublish(*work));
        // The post went past the editor, so the version is copied from the service; otherwise the
        // editor would open with a stored version that knows nothing of this page.
        ASSERT_TRUE(RZSqliteTool::saveWorkVerWith(workID, serviceWork().value("EditorVer", 0)));
    }
    std::string cachedPhoto(uint32_t colour)
    {
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(64, 96), true, 1);
        // Unpacks 0xRRGGBB into parts from 0 to 1. For 0xE6DC00 the red part is 0xE6, which is
        // 230, and 230 / 255 is about 0.9.
        UIColor::colorWithRed(((colour >> 16) & 0xff) / 255.0, ((colour >> 8) & 0xff) / 255.0, (colour & 0xff) / 255.0, 1)->setFill();
        UIRectFill(CGRectMake(0, 0, 64, 96));
        auto image = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        // A fresh name for each call, so several photos in one test do not overwrite each other.
        const std::string path = Sandbox::cachesDirectory() + "/" + NSObjectGuid::guid();
        EXPECT_TRUE(NSData::writeToFile(UIImageJPEGRepresentation(image, 0.5).value_or(""), path, true));
        return path;
    }
    // Looks through the views of page 1 and returns the first multi-picture one, or null if the
    // canvas or the view is absent. Callers have to check, as the page may not be built yet.
    std::shared_ptr<RZEditRichImageView> richElement()
    {
        auto c = canvas(1);
        if (!c)
            return nullptr;
        for (const auto& v : c->editViews)
            if (auto r = std::dynamic_pointer_cast<RZEditRichImageView>(v))
                return r;
        return nullptr;
    }
    std::shared_ptr<RZRichImageEditController> openRichEditor()
    {
        auto rich = richElement();
        // The failure is recorded here and the null return follows separately, since ASSERT cannot
        // leave a function with a return value.
        EXPECT_TRUE(rich);
        if (!rich)
            return nullptr;
        EXPECT_TRUE(host->tap(rich->photoChangeBtn));
        advance(1);
        return std::dynamic_pointer_cast<RZRichImageEditController>(editor->presentedScreenNow());
    }
};

// Follows three photos from the picker through upload, confirmation and sync. The list grows from
// 3 entries to 6, and the element ends with 5, because the Add cell is not handed over.
TEST_F(EditorRichPicturesTest, AddedPicturesAreUploadedHandedToTheElementAndSynced)
{
    makeRichWork();
    openEditor();
    swipe(true);
    ASSERT_EQ(current(), 1);
    auto rich = richElement();
    ASSERT_TRUE(rich);
    // A copy of the list but not of the records: it outlasts the replacement of MediaItems and
    // still allows comparison by pointer.
    auto before = rich->media()->MediaItems;
    ASSERT_EQ(before.size(), 2u);

    auto screen = openRichEditor();
    ASSERT_TRUE(screen) << "the real multi-picture editor, presented by the editor";
    EXPECT_EQ(screen->delagate.lock().get(), static_cast<RZRichImageVcDelegate*>(rich.get()));
    // Two pictures and the Add cell, which is the last entry and is told apart by Type 9.
    ASSERT_EQ(screen->ImageMedias()->size(), 3u);
    EXPECT_EQ((*screen->ImageMedias())[0], before[0]) << "the element's own records";
    EXPECT_EQ(screen->ImageMedias()->back()->Type, 9);

    // Add: the picker for up to 5 more; three photos land before the Add cell and upload.
    auto add = screen->collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(2, 0));
    ASSERT_TRUE(host->tap(add));
    advance(1);
    auto nav = std::dynamic_pointer_cast<UINavigationController>(screen->presentedViewController());
    ASSERT_TRUE(nav);
    auto picker = std::dynamic_pointer_cast<PicaAssetsPickerController>(nav->topViewController());
    ASSERT_TRUE(picker) << "the real photo picker";
    EXPECT_EQ(picker->type, 2);
    EXPECT_EQ(picker->maximumNumberOfSelectionPhoto, 5);
    // Its finish, as it sends it once the Cached photo files are written.
    const std::vector<std::string> files = { cachedPhoto(rgb(0, 0, 220)), cachedPhoto(rgb(230, 220, 0)), cachedPhoto(rgb(90, 0, 90)) };
    // Stands in for choosing photos by hand: only the file paths are filled in, and the other two
    // lists stay empty.
    screen->PicaAssetsPickerControllerDidFinishWithAssets(picker, {}, {}, files);
    advance(1);
    ASSERT_EQ(screen->ImageMedias()->size(), 6u);
    // Entries 2, 3 and 4, between the two old pictures and the Add cell now at 5. The shared
    // pointers keep the records reachable after the screen has closed.
    std::vector<std::shared_ptr<RZPublishMedias>> added(screen->ImageMedias()->begin() + 2, screen->ImageMedias()->begin() + 5);
    // Confirming waits for the uploads, because the checks after it need an original address on
    // each new record.
    ASSERT_TRUE(settle([&] {
        for (const auto& r : added)
            if (RZRichImageCell::isUploading(*r))
                return false;
        return true;
    }, 20));

    // "完成": the element takes the five pictures in order and commits them.
    ASSERT_TRUE(host->tap(screen->customNar->nextBtn()));
    advance(1);
    EXPECT_FALSE(editor->presentedScreenNow()) << "the multi-picture editor dismissed itself";
    const auto& items = rich->media()->MediaItems;
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0], before[0]);
    EXPECT_EQ(items[1], before[1]);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(items[2 + i], added[i]);
        ASSERT_FALSE(added[i]->OriginalImage.value_or("").empty());
        // Compares bytes, so the upload must be the picked file itself and not a re-encoded
        // picture. The three colours differ, which would also reveal swapped files.
        EXPECT_EQ(server.uploadedObject(*added[i]->OriginalImage), NSData::dataWithContentsOfFile(files[i]));
    }
    auto stored = RZSqliteTool::searchPublishWithID(workID);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Pages[1]->Medias[0]->MediaItems.size(), 5u) << "stored at once";

    // Leaving the page sends it: the stand-in holds the five pictures with their originals.
    ASSERT_TRUE(settle([&] {
        for (const auto& item : added)
            if (!item->countImagePath || item->countImagePath->empty())
                return false;
        return true;
    }, 20)) << "the new pictures are framed once their originals are in";
    // Swiping only after the framing is done lets a single visit send the finished pictures.
    swipe(false);
    ASSERT_TRUE(settle([&] {
        Json pages = serviceWork()["Pages"];
        // The size is tested first because the service may not list the second page yet, and
        // indexing it would then be invalid.
        return pages.size() > 1 && pages[1]["Medias"][0]["MediaItems"].size() == 5;
    }, 20));
    Json remote = serviceWork()["Pages"][1]["Medias"][0]["MediaItems"];
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(remote[2 + i].value("OriginalImage", std::string()), *added[i]->OriginalImage);
    expectBothSidesAgree("after the multi-picture editor");
}

// Deleting changes the screen's list at once, from 3 entries to 2, but must not reach the element
// before confirmation.
TEST_F(EditorRichPicturesTest, CancelLeavesTheElementsPicturesAsTheyWere)
{
    makeRichWork();
    openEditor();
    swipe(true);
    auto rich = richElement();
    ASSERT_TRUE(rich);
    auto before = rich->media()->MediaItems;
    auto screen = openRichEditor();
    ASSERT_TRUE(screen);
    // Delete the first picture, then leave with "取消".
    auto first = std::dynamic_pointer_cast<RZRichImageCell>(screen->collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0)));
    ASSERT_TRUE(first);
    ASSERT_TRUE(host->tap(first->deleteBtn));
    advance(0.5);
    EXPECT_EQ(screen->ImageMedias()->size(), 2u);
    ASSERT_TRUE(host->tap(screen->customNar->backBtn()));
    advance(1);
    EXPECT_FALSE(editor->presentedScreenNow());
    // Equal vectors of shared pointers mean the same records in the same order, so the deleted
    // picture is still there and none was swapped for a copy.
    EXPECT_EQ(rich->media()->MediaItems, before);
}

} // namespace
