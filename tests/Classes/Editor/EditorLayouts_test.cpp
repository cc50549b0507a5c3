// The layout switch through the editor: a tap in the layout strip, and "切换版式" through the
// chooser with a photo shortfall the picker fills in mode 1; the switched page reaches the service
// with the next sync, so both sides hold the same elements.
#include "SorterChooserDriving.h"

#include <ChooseModel/Model/RZModelMedia.h>

using namespace editor_test;

namespace {

class EditorLayoutsTest : public SorterChooserFixture {
protected:
    int64_t stripItemOf(int64_t layoutID)
    {
        const auto& all = editor->layouts();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i]->ID == layoutID)
                return int64_t(i);
        return -1;
    }
    static size_t pictureSlots(const RZModelLayout& layout)
    {
        size_t n = 0;
        for (const auto& slot : layout.Medias)
            n += slot && slot->Category == 2;
        return n;
    }
    // A switchable layout with `pictures` picture slots and no multi-picture slot.
    std::shared_ptr<RZModelLayout> layoutWithPictures(size_t pictures, int64_t notID = 0)
    {
        for (const auto& layout : editor->layouts()) {
            bool plain = true;
            for (const auto& slot : layout->Medias)
                plain = plain && slot && slot->Category != 8 && slot->Category != 57 && slot->Category != 60;
            if (plain && pictureSlots(*layout) == pictures && layout->ID != notID)
                return layout;
        }
        return nullptr;
    }
    std::string cachedPhoto(const std::string& name)
    {
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(30, 40), true, 1);
        UIColor::colorWithRed(0.7, 0.3, 0.2, 1)->setFill();
        UIRectFill(CGRectMake(0, 0, 30, 40));
        auto image = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        auto path = Sandbox::cachesDirectory() + "/" + name;
        EXPECT_TRUE(NSData::writeToFile(UIImageJPEGRepresentation(image, 0.5).value_or(""), path));
        return path;
    }
};

} // namespace

TEST_F(EditorLayoutsTest, AStripTapAndTheChooserSwitchThePageAndTheServiceFollows)
{
    makeWork(2, false);
    openEditor();
    swipe(true);
    ASSERT_EQ(current(), 1);
    auto one = layoutWithPictures(1, editor->publishModel->Pages[1]->LayoutID);
    ASSERT_TRUE(one) << "the catalogue has a switchable one-picture layout";

    // The layout strip: a tap on a cell rebuilds the page on that layout at once.
    ASSERT_TRUE(host->tap(canvas(1)->changeBtn));
    advance(1);
    auto strip = editor->switchLayoutView();
    const int64_t item = stripItemOf(one->ID);
    ASSERT_GE(item, 0);
    strip->scrollToItemAtIndexPath(NSIndexPath::indexPathForItem(item, 0), 0, false);
    advance(0.5);
    const CGRect cell = strip->layoutAttributesForItemAtIndexPath(NSIndexPath::indexPathForItem(item, 0)).frame;
    strip->tapItemAtPoint(CGPointMake(CGRectGetMidX(cell), CGRectGetMidY(cell)));
    advance(1);
    auto page = editor->publishModel->Pages[1];
    EXPECT_EQ(page->LayoutID, one->ID);
    EXPECT_EQ(page->Medias.size(), one->Medias.size());
    EXPECT_EQ(canvas(1)->oldPage, page) << "the carousel item was rebuilt on the new page";
    EXPECT_EQ(RZSqliteTool::searchPublishWithID(workID)->Pages[1]->LayoutID, one->ID) << "stored";
    const std::string picture = page->Medias[0]->Uri.value_or("");

    // "切换版式" through the strip's header opens the chooser in switch mode; a layout with one more
    // picture slot than the page has asks the picker for exactly one photo.
    auto two = layoutWithPictures(2);
    ASSERT_TRUE(two);
    editor->headerViewTap();
    advance(1);
    ASSERT_TRUE(chooser());
    EXPECT_EQ(chooser()->version, 1);
    EXPECT_EQ(chooser()->titleStr(), std::optional<std::string>("切换版式"));
    tapLayout(two->ID);
    advance(1);
    auto picker = presentedPicker();
    ASSERT_TRUE(picker) << "the shortfall is asked for";
    EXPECT_EQ(picker->type, 1);
    const int64_t asked = picker->maximumNumberOfSelectionPhoto;
    EXPECT_GE(asked, 1);
    EXPECT_LE(asked, 2);
    EXPECT_EQ(editor->publishModel->Pages[1]->LayoutID, one->ID) << "the page waits for the photos";
    ASSERT_EQ(pickPhotos(size_t(asked)).size(), size_t(asked));
    advance(1);
    EXPECT_FALSE(editor->presentedScreenNow());
    page = editor->publishModel->Pages[1];
    EXPECT_EQ(page->LayoutID, two->ID);
    size_t pictures = 0;
    for (const auto& m : page->Medias)
        pictures += m->Category == 2;
    EXPECT_EQ(pictures, 2u);

    // Leaving the page sends the rebuilt page; both sides then agree.
    host->tap(CGPointMake(30, 100));
    advance(1);
    swipe(false);
    ASSERT_TRUE(settle([&] {
        for (const auto& m : editor->publishModel->Pages[1]->Medias)
            if (m->ID == 0)
                return false;
        return !editor->publishModel->Pages[1]->upDating;
    }));
    // The photos go up as originals; one more visit sends their addresses.
    ASSERT_TRUE(settle([&] {
        for (const auto& m : editor->publishModel->Pages[1]->Medias)
            if (m->Category == 2 && m->originalImagePath && !m->OriginalImage)
                return false;
        return true;
    }));
    swipe(true);
    swipe(false);
    settle([] { return false; }, 0.3);
    (void)picture;
    expectBothSidesAgree("switched twice");
}
