// The picker's four views on their own: the photo cell's picture (thumbnail, white veil and check
// icon, the empty icon when not selected) and its spring, the camera cell's button, and the album
// list's frames (the overshoot on opening, toggle, dismiss), rows and check mark.
#include "PickerFixture.h"

#include <Edit/MutableImagePicker/PicaGroupViewCell.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UITableView.h>

namespace {

struct RGB {
    int r, g, b;
};
RGB rgbOf(uint32_t px) { return { int((px >> 16) & 0xFF), int((px >> 8) & 0xFF), int(px & 0xFF) }; }
bool near(RGB c, int r, int g, int b, int tolerance = 6)
{
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

class PickerViewsTest : public PickerFixture {
protected:
    // One photo of a single colour (40, 160, 90) in the camera roll; its asset.
    std::shared_ptr<ALAsset> greenPhoto()
    {
        auto image = CGImage::create(400, 300, true);
        for (size_t y = 0; y < 300; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(image->mutableData() + y * image->bytesPerRow());
            for (size_t x = 0; x < 400; ++x)
                row[x] = 0xFF28A05A;
        }
        writeFile("G.JPG", CGImageEncodeJPEG(image, 0.95), 10);
        rescanQuietly();
        std::shared_ptr<ALAsset> found;
        bool done = false;
        ALAssetsLibrary::shared()->enumerateGroupsWithTypes(ALAssetsGroupSavedPhotos,
            [&](const std::shared_ptr<ALAssetsGroup>& g, bool*) {
                if (!g)
                    return;
                g->enumerateAssetsUsingBlock([&](const std::shared_ptr<ALAsset>& a, size_t, bool*) {
                    if (a)
                        dispatch_async(dispatch_get_main_queue(), [&found, a] { found = a; });
                    else
                        dispatch_async(dispatch_get_main_queue(), [&done] { done = true; });
                });
            },
            [&](const NSError&) { dispatch_async(dispatch_get_main_queue(), [&done] { done = true; }); });
        EXPECT_TRUE(runUntil([&] { return done; }, 5));
        return found;
    }
    // A cell of the grid's size in the window, drawn.
    std::shared_ptr<PicaAssetsViewCell> placedCell(const std::shared_ptr<ALAsset>& asset)
    {
        auto cell = PicaAssetsViewCell::create(CGRectMake(20, 100, 121.875, 121.875));
        cell->applyData(asset);
        window->addSubview(cell);
        host->drain();
        return cell;
    }
};

TEST_F(PickerViewsTest, APhotoCellDrawsItsThumbnailAndTheEmptyCheckIcon)
{
    auto cell = placedCell(greenPhoto());
    ASSERT_TRUE(cell->image);
    EXPECT_TRUE(cell->isOpaque());
    auto shot = host->renderView(cell);
    ASSERT_TRUE(shot);
    const size_t w = shot->width();
    EXPECT_TRUE(near(rgbOf(shot->pixelAt(w / 2, w / 2)), 40, 160, 90)) << "the photo stretched over the cell";
    // The empty icon: 27 points, its top-right corner 2 points inside the cell's. Its middle is a
    // dark veil over the photo, its rim white.
    auto icon = PicaAssetsViewCell::uncheckedIcon();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size(), CGSizeMake(27, 27));
    const double cx = (121.875 - 2 - 13.5) * 2, cy = (2 + 13.5) * 2;
    const RGB middle = rgbOf(shot->pixelAt(size_t(cx), size_t(cy)));
    EXPECT_LT(middle.g, 140) << "darker than the photo";
    EXPECT_GT(middle.g, 60);
    const RGB rim = rgbOf(shot->pixelAt(size_t(cx), size_t(cy - 22.5 * 2 / 2 - 1)));
    EXPECT_GT(rim.r, 200) << "the white rim";
    // Outside the icon the photo shows.
    EXPECT_TRUE(near(rgbOf(shot->pixelAt(size_t(cx - 40), size_t(cy))), 40, 160, 90));
}

TEST_F(PickerViewsTest, ASelectedPhotoCellDrawsTheVeilAndTheCheckIcon)
{
    auto cell = placedCell(greenPhoto());
    cell->setSelected(true);
    host->advance(0.5);
    auto shot = host->renderView(cell);
    if (const char* dump = std::getenv("PICKER_DUMP"))
        NSData::writeToFile(CGImageEncodePNG(shot), dump);
    const size_t w = shot->width();
    // White at alpha 0.3 over (40, 160, 90).
    EXPECT_TRUE(near(rgbOf(shot->pixelAt(w / 2, w / 2)), int(40 * 0.7 + 255 * 0.3), int(160 * 0.7 + 255 * 0.3), int(90 * 0.7 + 255 * 0.3)))
        << "the selection veil";
    // The check icon's pink disc, 2 points inside the top-right corner, and its white tick.
    const double cx = (121.875 - 2 - 13.5) * 2, cy = (2 + 13.5) * 2;
    const RGB disc = rgbOf(shot->pixelAt(size_t(cx), size_t(cy - 15)));
    EXPECT_TRUE(near(disc, 254, 36, 84, 10)) << disc.r << "," << disc.g << "," << disc.b;
    bool whiteTick = false;
    for (int dx = -8; dx <= 8 && !whiteTick; ++dx)
        for (int dy = -8; dy <= 8 && !whiteTick; ++dy)
            whiteTick = near(rgbOf(shot->pixelAt(size_t(cx + dx), size_t(cy + dy))), 255, 255, 255, 20);
    EXPECT_TRUE(whiteTick);
    // Nothing of the icon outside its square: the corner itself is veiled photo.
    EXPECT_TRUE(near(rgbOf(shot->pixelAt(w - 3, 1)), int(40 * 0.7 + 255 * 0.3), int(160 * 0.7 + 255 * 0.3), int(90 * 0.7 + 255 * 0.3)));
    // Deselected: the veil goes.
    cell->setSelected(false);
    host->advance(0.5);
    shot = host->renderView(cell);
    EXPECT_TRUE(near(rgbOf(shot->pixelAt(w / 2, w / 2)), 40, 160, 90));
}

TEST_F(PickerViewsTest, SelectingSpringsTheCellInAndDeselectingOut)
{
    auto cell = placedCell(greenPhoto());
    auto shown = [&] { return cell->layer()->presentationLayer()->transform().m11; };
    cell->setSelected(true);
    EXPECT_NEAR(cell->transform().a, 0.97, 1e-9) << "springs in to 0.97";
    host->advance(0.05);
    EXPECT_LT(shown(), 1.0);
    EXPECT_GT(shown(), 0.97);
    host->advance(0.06);
    EXPECT_NEAR(cell->transform().a, 1, 1e-9) << "then back";
    host->advance(0.15);
    EXPECT_NEAR(shown(), 1, 1e-9);
    cell->setSelected(false);
    EXPECT_NEAR(cell->transform().a, 1.03, 1e-9) << "springs out to 1.03";
    host->advance(0.05);
    EXPECT_GT(shown(), 1.0);
    host->advance(0.3);
    EXPECT_NEAR(cell->transform().a, 1, 1e-9);
    EXPECT_NEAR(shown(), 1, 1e-9);
}

TEST_F(PickerViewsTest, TheCameraCellIsOneButtonThatAsksItsDelegate)
{
    struct Listener : NSObject, RZCameraCellDelegate {
        int asked = 0;
        void cameraCellSelected() override { ++asked; }
    };
    auto cell = RZCameraCell::create(CGRectMake(0, 100, 121.875, 121.875));
    window->addSubview(cell);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->cameraBtn()->frame(), cell->bounds());
    // Without a delegate a tap does nothing.
    host->tap(cell);
    auto listener = std::make_shared<Listener>();
    cell->setDelegate(listener);
    host->tap(cell);
    EXPECT_EQ(listener->asked, 1);
    // Red (250, 97, 67) with the camera picture in white in the middle.
    auto shot = host->renderView(cell);
    EXPECT_TRUE(near(rgbOf(shot->pixelAt(6, 6)), 250, 97, 67, 3));
    const size_t w = shot->width();
    bool white = false;
    for (size_t y = w / 2 - 30; y < w / 2 + 30 && !white; ++y)
        for (size_t x = w / 2 - 40; x < w / 2 + 40 && !white; ++x)
            white = near(rgbOf(shot->pixelAt(x, y)), 255, 255, 255, 8);
    EXPECT_TRUE(white) << "the \"carema_btn\" picture";
}

TEST_F(PickerViewsTest, TheAlbumListOpensPastItsPlaceAndCloses)
{
    const double W = 375, H = 667, T = 154 * W / 320, h = H - T - 56;
    auto groups = std::make_shared<std::vector<std::shared_ptr<ALAssetsGroup>>>();
    auto list = PicaGroupPickerView::initWithGroups(groups);
    window->addSubview(list);
    EXPECT_EQ(list->frame(), CGRectMake(0, H, W, h));
    EXPECT_DOUBLE_EQ(list->layer()->cornerRadius(), 4);
    EXPECT_TRUE(list->clipsToBounds());
    EXPECT_EQ(list->tableView->numberOfRowsInSection(0), 0);
    EXPECT_FALSE(list->isOpen);
    list->toggle();
    EXPECT_TRUE(list->isOpen);
    host->advance(0.24);
    EXPECT_LT(list->layer()->presentationLayer()->frame().origin.y, T - 3) << "the overshoot: above its resting place";
    EXPECT_GE(list->layer()->presentationLayer()->frame().origin.y, T - 5);
    host->advance(0.01);
    host->advance(0.15);
    EXPECT_EQ(list->frame(), CGRectMake(0, T, W, h));
    // Toggling an open list closes it, animated, to a full-height frame below the screen.
    list->toggle();
    EXPECT_FALSE(list->isOpen);
    host->advance(0.15);
    EXPECT_GT(list->layer()->presentationLayer()->frame().origin.y, T);
    EXPECT_LT(list->layer()->presentationLayer()->frame().origin.y, H);
    host->advance(0.2);
    EXPECT_EQ(list->frame(), CGRectMake(0, H, W, H));
    // A list that is still opening closes when toggled.
    list->show();
    host->advance(0.1);
    list->toggle();
    host->advance(0.5);
    EXPECT_EQ(list->frame().origin.y, H);
    // dismiss without animation places it at once.
    list->show();
    host->advance(0.5);
    list->dismiss(false);
    EXPECT_EQ(list->frame(), CGRectMake(0, H, W, H));
    EXPECT_FALSE(list->isOpen);
}

TEST_F(PickerViewsTest, AlbumRowsShowPosterNameAndCountAndOneCheckMark)
{
    writePhoto("A.JPG", 320, 240, 30);
    writePhoto("B.JPG", 320, 240, 20);
    writePhoto("C.JPG", 320, 240, 10);
    writeFile("a.mov", std::string(32, 'v'), 5);
    writeFile("b.mp4", std::string(32, 'v'), 4);
    writePhoto("T.JPG", 200, 200, 10, "旅行");
    rescanQuietly();
    auto groups = std::make_shared<std::vector<std::shared_ptr<ALAssetsGroup>>>();
    auto list = PicaGroupPickerView::initWithGroups(groups);
    window->addSubview(list);
    // The shared list is filled by its owner, then the list reloads.
    bool done = false;
    std::vector<std::shared_ptr<ALAssetsGroup>> found;
    ALAssetsLibrary::shared()->enumerateGroupsWithTypes(ALAssetsGroupAll,
        [&](const std::shared_ptr<ALAssetsGroup>& g, bool*) {
            if (g) {
                g->setAssetsFilter(ALAssetsFilter::allAssets());
                dispatch_async(dispatch_get_main_queue(), [&found, g] { found.push_back(g); });
            } else {
                dispatch_async(dispatch_get_main_queue(), [&done] { done = true; });
            }
        },
        [&](const NSError&) { dispatch_async(dispatch_get_main_queue(), [&done] { done = true; }); });
    ASSERT_TRUE(runUntil([&] { return done; }, 5));
    *groups = found;
    list->reloadData();
    list->show();
    host->advance(0.5);
    auto table = list->tableView;
    ASSERT_EQ(table->numberOfRowsInSection(0), 2);
    table->layoutIfNeeded();
    auto row0 = std::dynamic_pointer_cast<PicaGroupViewCell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    auto row1 = std::dynamic_pointer_cast<PicaGroupViewCell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)));
    ASSERT_TRUE(row0 && row1);
    EXPECT_EQ(row0->UITableViewCell::reuseIdentifier().value_or(""), "kGroupViewCellIdentifier");
    EXPECT_EQ(row0->titleLabel->text().value_or(""), "Camera Roll (5)") << "3 photos and 2 videos under the all-assets filter";
    EXPECT_EQ(row1->titleLabel->text().value_or(""), "旅行 (1)");
    EXPECT_DOUBLE_EQ(row0->frame().size.height, 80 * 375 / 320.0);
    EXPECT_EQ(row0->photoImageView->frame(), CGRectMake(10, 10, 60 * 375 / 320.0, 60 * 375 / 320.0));
    EXPECT_TRUE(row0->photoImageView->image()) << "the poster";
    // Photos only once its photos are loaded: rows drawn afterwards count 3.
    (*groups)[0]->setAssetsFilter(ALAssetsFilter::allPhotos());
    list->reloadData();
    table->layoutIfNeeded();
    row0 = std::dynamic_pointer_cast<PicaGroupViewCell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    row1 = std::dynamic_pointer_cast<PicaGroupViewCell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)));
    ASSERT_TRUE(row0 && row1);
    EXPECT_EQ(row0->titleLabel->text().value_or(""), "Camera Roll (3)");
    // Taps: the row index goes to the callback; the check mark moves with the one selected row.
    std::vector<long> touched;
    list->setBlockTouchCell([&](long row) { touched.push_back(row); });
    host->tap(row0);
    EXPECT_FALSE(row0->accessoryView()->isHidden());
    EXPECT_TRUE(row1->accessoryView()->isHidden());
    host->tap(row1);
    EXPECT_TRUE(row0->accessoryView()->isHidden());
    EXPECT_FALSE(row1->accessoryView()->isHidden());
    EXPECT_EQ(touched, (std::vector<long> { 0, 1 }));
    EXPECT_EQ(table->indexPathForSelectedRow(), NSIndexPath::indexPathForRow(1, 0));
}

} // namespace
