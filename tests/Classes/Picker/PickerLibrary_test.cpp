// The picker against the photo library: the album list (camera roll first, empty albums left out,
// counts by filter), switching albums, the empty album, the camera (shutter, saved upright, brought
// in and ticked by the library's notices; no camera: the alert), library changes while the picker
// is open (reload, ticks kept by URL, new albums, deleted photos, a wholesale change) and denied
// access.
#include "PickerFixture.h"

#include <Edit/MutableImagePicker/PicaGroupViewCell.h>
#include <Main/Category/UIImage+Category.h>
#include <Main/Controller/RZTipsController.h>
#include <Main/Other/RZAlert.h>
#include <Relationship/View/RZGoodBtn.h>
#include <UIKit/UIAlertView.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UITableView.h>

namespace {

// Drives the picker end to end: a test fills the sandbox library, calls open, acts through the
// headless host, then compares the picker's lists with what its grid, buttons and album table
// show. Two kinds of time are in play: waitForLoads and letAnswersLand let real time pass for the
// library's answers, while host->advance moves the clock that animations follow, so many tests
// need both before they check. With access granted, open leaves loadCount at 1 or more, and later
// waits count from there. Grid item 0 is the camera, so the photo at index n of assets() is grid
// item n + 1.
class PickerLibraryTest : public PickerFixture {
protected:
    // The camera roll (R1 oldest .. R4 newest) and the album "旅行" (T1, T2, and a video).
    void rollAndTrip()
    {
        // Ages run 90, 80, 70 and 60 seconds for R1 to R4. The grid shows the newest first, so R4
        // is item 1 and R1 is item 4. The loop number also turns the colour bands, so neighbouring
        // photos differ.
        for (int i = 1; i <= 4; ++i)
            writePhoto("R" + std::to_string(i) + ".JPG", 320, 240, 100 - i * 10, {}, uint32_t(i));
        // The trip's files are all newer than the roll's, so a grid that mixed the two albums
        // would show them in front of R4.
        writePhoto("T1.JPG", 240, 320, 40, "旅行", 1);
        writePhoto("T2.JPG", 240, 320, 30, "旅行", 2);
        // Filler bytes stand in for a video. It has to count in the album's total before a
        // photos-only load and be missing from the grid after it.
        writeFile("clip.mov", std::string(64, 'v'), 20, "旅行");
        // A folder with nothing in it, which the album list must leave out.
        std::filesystem::create_directories(std::filesystem::path(libraryFolder()) / "空的");
        // The scan's notices have to be used up before open. Handled later, they could reload the
        // picker and upset the tests that compare loadCount.
        rescanQuietly();
    }
    // Names are copied in list order, so a comparison checks the order of the albums as well as
    // which ones are there. The picker must already have its groups, since the pointer is
    // dereferenced unchecked.
    std::vector<std::string> albumNames() const
    {
        std::vector<std::string> out;
        for (const auto& g : *picker->groups())
            out.push_back(g->name());
        return out;
    }
    // Reads the title from the cell on screen, not from the group, so it shows what the table last
    // drew. Layout runs first so that the cells exist. A row without a cell gives an empty string,
    // which fails the comparison instead of crashing the test.
    std::string rowTitle(long row)
    {
        auto table = picker->groupPicker()->tableView;
        table->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<PicaGroupViewCell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
        return cell ? cell->titleLabel->text().value_or("") : std::string();
    }
    // The list needs about 0.55 seconds to rise past its place and settle. Advancing 0.6 leaves it
    // at rest, so a tap that follows lands where the row really is.
    void openAlbumList()
    {
        host->tap(picker->groupBtn());
        host->advance(0.6);
    }
    // What the picker's stack presents (the camera).
    std::shared_ptr<UIViewController> presented() const { return picker->navigationController()->presentedViewController(); }
    // itemOfFile answers 0 for an unknown file, which is also the camera's item. That case gives
    // an empty string here, and other items are moved back by one to index assets().
    std::string currentURLOfFile(const std::string& file) const
    {
        const long item = itemOfFile(file);
        return item ? picker->assets().at(size_t(item - 1))->url() : std::string();
    }
};

// Opening the picker loads only the album it shows, so the two rows count differently: the roll by
// its loaded photos, the trip by everything in its folder.
TEST_F(PickerLibraryTest, TheAlbumListStartsWithTheCameraRollAndLeavesEmptyAlbumsOut)
{
    rollAndTrip();
    // The 9 is the selection limit. It is well above the number of ticks made in these tests, so
    // the limit plays no part in their results.
    open(2, 9);
    EXPECT_EQ(albumNames(), (std::vector<std::string> { "Camera Roll", "旅行" }));
    // This compares pointers, not contents: an equal copy would fail, because later changes to the
    // picker's list would not reach it.
    EXPECT_EQ(picker->groupPicker()->groups, picker->groups()) << "the album list shows the picker's own list";
    EXPECT_EQ(picker->assetsGroup()->type(), ALAssetsGroupSavedPhotos);
    EXPECT_EQ(picker->groupPicker()->tableView->indexPathForSelectedRow(), NSIndexPath::indexPathForRow(0, 0));
    // The camera roll's photos are loaded (photos only); the trip still counts its video.
    EXPECT_EQ(rowTitle(0), "Camera Roll (4)");
    // Three is T1, T2 and clip.mov.
    EXPECT_EQ(rowTitle(1), "旅行 (3)");
}

// The only photo lies in an album's sub-folder, so the roll itself has none. The roll must stay in
// the list all the same, unlike other empty albums.
TEST_F(PickerLibraryTest, AnEmptyCameraRollIsStillListedAndShowsOnlyTheCameraItem)
{
    writePhoto("T1.JPG", 240, 320, 40, "旅行");
    rescanQuietly();
    open(2, 9);
    EXPECT_EQ(albumNames(), (std::vector<std::string> { "Camera Roll", "旅行" }));
    EXPECT_TRUE(picker->assets().empty());
    // The single item is the camera, so a user can still take a first photo.
    EXPECT_EQ(picker->collectionView()->numberOfItemsInSection(0), 1);
    ASSERT_TRUE(picker->noAssetView());
    EXPECT_FALSE(picker->noAssetView()->isHidden()) << "the empty-album placeholder";
    EXPECT_EQ(rowTitle(0), "Camera Roll (0)");
}

// Follows one switch of album from the opening of the list to its closing, then checks that
// nothing of the old selection remains in the picker, the grid, the counter or the done button.
TEST_F(PickerLibraryTest, ChoosingAnotherAlbumEmptiesTheSelection)
{
    rollAndTrip();
    open(2, 9);
    tapItem(1);
    tapItem(2);
    ASSERT_EQ(picker->selectedItems().size(), 2u);
    // The album button fades the shadow in and raises the list, 5 points past its place first.
    const double W = 375, H = 667, T = 154 * W / 320;
    auto list = picker->groupPicker();
    EXPECT_EQ(list->frame(), CGRectMake(0, H, W, H - T - 56));
    host->tap(picker->groupBtn());
    host->advance(0.25);
    // The presentation layer holds the position shown in the middle of an animation. After 0.25
    // seconds that is the overshoot, T - 5 = 175.47; the next 0.3 seconds bring the list down to
    // T.
    EXPECT_NEAR(list->layer()->presentationLayer()->frame().origin.y, T - 5, 0.5);
    host->advance(0.3);
    EXPECT_EQ(list->frame().origin.y, T);
    EXPECT_TRUE(list->isOpen);
    EXPECT_DOUBLE_EQ(picker->shdowView()->alpha(), 1);
    // Row 1 is "旅行".
    auto table = list->tableView;
    table->layoutIfNeeded();
    auto row = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0));
    ASSERT_TRUE(row);
    host->tap(row);
    // The first load came from open, so the second is the trip's. This wait leaves the clock
    // still, and the advance after it is what lets the list slide away.
    ASSERT_TRUE(waitForLoads(2));
    host->advance(0.6);
    EXPECT_EQ(picker->assetsGroup()->name(), "旅行");
    EXPECT_EQ(gridFiles(), (std::vector<std::string> { "T2.JPG", "T1.JPG" })) << "photos only, newest first";
    // The picker's own selection and the grid's are separate records, and both have to be emptied.
    // Otherwise a tick could show without being counted, or the reverse.
    EXPECT_TRUE(picker->selectedItems().empty());
    EXPECT_TRUE(picker->collectionView()->indexPathsForSelectedItems().empty());
    EXPECT_EQ(picker->imageCountLable()->text().value_or(""), "0");
    EXPECT_FALSE(picker->btnDone()->isEnabled());
    EXPECT_EQ(picker->groupBtn()->currentTitle().value_or(""), "旅行");
    EXPECT_EQ(list->frame().origin.y, H) << "the list closes";
    EXPECT_FALSE(list->isOpen);
    EXPECT_DOUBLE_EQ(picker->shdowView()->alpha(), 0);
    EXPECT_EQ(table->indexPathForSelectedRow(), NSIndexPath::indexPathForRow(1, 0));
    // The same row read 3 in the test that never loads the trip. Once loaded, its video drops out
    // of the count.
    EXPECT_EQ(rowTitle(1), "旅行 (2)") << "its photos are loaded: photos only";
    // A tap on the shadow closes an open list.
    openAlbumList();
    EXPECT_TRUE(list->isOpen);
    // The point (187.5, 120) is above the list's top at 180.47, so the tap meets the shadow and
    // not a row.
    host->tap(CGPointMake(W / 2, 120));
    host->advance(0.6);
    EXPECT_EQ(list->frame().origin.y, H);
    EXPECT_DOUBLE_EQ(picker->shdowView()->alpha(), 0);
}

// Guards the time between asking for a reload and its arrival. If the list were emptied at once,
// the grid would still ask for cells by the old count and read past its end.
TEST_F(PickerLibraryTest, AReloadUnderWayLeavesTheShownListWhole)
{
    rollAndTrip();
    open(2, 9);
    const auto before = gridFiles();
    // A reload is asked for; until it lands the grid keeps reading the list it shows.
    picker->setupAssets(nullptr);
    auto grid = picker->collectionView();
    EXPECT_EQ(grid->numberOfItemsInSection(0), long(before.size()) + 1);
    // Forces the grid to ask for its count and cells again while the answer is still pending,
    // which is the moment of risk.
    grid->reloadData();
    grid->layoutIfNeeded();
    EXPECT_EQ(gridFiles(), before);
    ASSERT_TRUE(waitForLoads(2));
    EXPECT_EQ(gridFiles(), before);
    // Four photos and the camera make 5 items, the same as before the reload.
    EXPECT_EQ(grid->numberOfItemsInSection(0), long(before.size()) + 1);
}

// SetUp removes the camera source and this test sets none, so the tap on item 0 has to end in the
// alert.
TEST_F(PickerLibraryTest, WithoutACameraTheCameraItemShowsTheAlert)
{
    rollAndTrip();
    open(2, 9);
    auto cell = std::dynamic_pointer_cast<RZCameraCell>(picker->collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0)));
    ASSERT_TRUE(cell);
    host->tap(cell);
    host->advance(0.5);
    auto alert = host->findByText("Device has no camera");
    EXPECT_TRUE(alert) << "the alert's message";
    EXPECT_TRUE(host->findByText("Error"));
    auto ok = host->findByText("OK");
    ASSERT_TRUE(ok);
    host->tap(ok);
    host->advance(0.5);
    EXPECT_FALSE(presented());
}

// Follows a shot from the shutter through the library and back into the grid. The file must have
// its pixels turned upright, and the new tick must come after the existing ones.
TEST_F(PickerLibraryTest, AShotIsSavedUprightAndComesBackFirstAndTicked)
{
    rollAndTrip();
    // The lens sees an upright portrait frame: red above, blue below.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(600, 800), true, 1);
    UIColor::colorWithRed(1, 0, 0, 1)->setFill();
    UIRectFill(CGRectMake(0, 0, 600, 400));
    UIColor::colorWithRed(0, 0, 1, 1)->setFill();
    UIRectFill(CGRectMake(0, 400, 600, 400));
    auto frame = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    // The frame is captured by value, so the source can hand it out whenever the camera asks
    // during the test.
    UIImagePickerController::setCameraSource([frame] { return frame; });
    open(2, 9);
    // R2 is ticked before R4 although R4 comes first in the grid, so the final check can tell tick
    // order from grid order.
    tapItem(itemOfFile("R2.JPG"));
    tapItem(itemOfFile("R4.JPG"));
    host->tap(picker->collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0)));
    host->advance(0.6);
    auto camera = std::dynamic_pointer_cast<UIImagePickerController>(presented());
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->sourceType, UIImagePickerControllerSourceTypeCamera);
    ASSERT_TRUE(host->findByText("取消"));
    // What the shutter hands over is stored sideways with orientation "right".
    struct Peek : UIImagePickerControllerDelegate {
        std::shared_ptr<UIImage> got;
        void imagePickerController(UIImagePickerController&, const UIImagePickerInfo& info) override { got = info.UIImagePickerControllerOriginalImage; }
    };
    auto peek = std::make_shared<Peek>();
    auto real = camera->delegate;
    // With the delegate swapped, the first shot reaches only the peek. The picker neither saves it
    // nor closes the camera, so the roll later holds 4 + 1 = 5 files and not 6.
    camera->delegate = peek;
    ASSERT_TRUE(camera->takePicture());
    ASSERT_TRUE(peek->got);
    EXPECT_EQ(peek->got->imageOrientation(), UIImageOrientationRight);
    // The upright frame is 600 wide and 800 high; a stored width of 800 shows that the pixels lie
    // on their side.
    EXPECT_EQ(peek->got->CGImage()->width(), 800u);
    camera->delegate = real;
    // Read before the shutter is tapped. Read later, it might already include the reload caused by
    // the save, and the wait for one more could time out.
    const size_t loads = picker->loadCount();
    // The real shutter.
    auto shutterCandidates = host->findAllByClass<UIButton>();
    std::shared_ptr<UIButton> shutter;
    // The shutter is recognised by its width of 66 points. If several buttons matched, the last
    // would be used; if none does, the assertion below stops the test.
    for (const auto& b : shutterCandidates)
        if (b->frame().size.width == 66)
            shutter = b;
    ASSERT_TRUE(shutter);
    host->tap(shutter);
    host->advance(0.6);
    EXPECT_FALSE(presented()) << "the camera closes";
    ASSERT_TRUE(waitForLoads(loads + 1));
    letAnswersLand(0.5);
    host->advance(0.5);
    // Saved into the camera roll, upright.
    std::vector<std::string> roll;
    for (const auto& e : std::filesystem::directory_iterator(libraryFolder()))
        if (e.is_regular_file())
            roll.push_back(e.path().string());
    // Only regular files directly in the folder are counted, so the trip's sub-folder adds
    // nothing.
    ASSERT_EQ(roll.size(), 5u);
    ASSERT_EQ(picker->assets().size(), 5u);
    const std::string saved = libraryFolder() + "/" + picker->assets().front()->defaultRepresentation()->filename();
    EXPECT_TRUE(isJPEG(saved));
    EXPECT_EQ(pixelSize(saved), CGSizeMake(600, 800));
    auto bytes = NSData::dataWithContentsOfFile(saved);
    auto image = CGImageCreateWithData(*bytes);
    // Pixels are read as ARGB, with red in bits 16 to 23 and blue in the lowest 8. The colours
    // meet at y = 400, so rows 100 and 700 lie well inside the red and the blue half.
    EXPECT_GT((image->pixelAt(300, 100) >> 16) & 0xFF, 200u) << "red on top";
    EXPECT_GT(image->pixelAt(300, 700) & 0xFF, 200u) << "blue below";
    // Item 1, ticked after the earlier ticks, which kept their order.
    EXPECT_EQ(selectedFiles(), (std::vector<std::string> { "R2.JPG", "R4.JPG", picker->assets().front()->defaultRepresentation()->filename() }));
    const auto selected = picker->collectionView()->indexPathsForSelectedItems();
    EXPECT_TRUE(std::find(selected.begin(), selected.end(), NSIndexPath::indexPathForItem(1, 0)) != selected.end());
    EXPECT_EQ(picker->imageCountLable()->text().value_or(""), "3");
}

TEST_F(PickerLibraryTest, TheCameraCancelsWithItsButton)
{
    rollAndTrip();
    // The picture is left unpainted because no shot is taken; the source only has to exist for the
    // camera to open.
    UIImagePickerController::setCameraSource([] {
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(40, 60), true, 1);
        auto f = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        return f;
    });
    open(2, 9);
    // Calls the camera cell's action directly, without a tap on the grid.
    picker->cameraCellSelected();
    host->advance(0.6);
    ASSERT_TRUE(std::dynamic_pointer_cast<UIImagePickerController>(presented()));
    EXPECT_TRUE(UIApplication::sharedApplication()->isStatusBarHidden()) << "the camera fills the screen";
    auto cancel = host->findByText("取消");
    ASSERT_TRUE(cancel);
    host->tap(cancel);
    host->advance(0.6);
    EXPECT_FALSE(presented());
    EXPECT_FALSE(UIApplication::sharedApplication()->isStatusBarHidden()) << "the photo grid shows it again";
    EXPECT_EQ(picker->assets().size(), 4u) << "nothing was saved";
}

TEST_F(PickerLibraryTest, AnAddedPhotoAndARescanReloadAndKeepTheTicksByURL)
{
    rollAndTrip();
    open(2, 9);
    tapItem(itemOfFile("R1.JPG"));
    tapItem(itemOfFile("R3.JPG"));
    // The scroll comes after the taps, because tapItem scrolls the grid itself. Starting from 60
    // makes the return to the top visible.
    picker->collectionView()->setContentOffset(CGPointMake(0, 60));
    // A photo arrives through the library (one camera-roll photo: two notices) and another one
    // is found by a rescan.
    auto library = ALAssetsLibrary::shared();
    ASSERT_TRUE(library->addAsset(photoBytes(320, 240, 2), "NEW1.JPG"));
    const size_t loads = picker->loadCount();
    ASSERT_TRUE(waitForLoads(loads + 1));
    writePhoto("NEW2.JPG", 320, 240, 0, {}, 1);
    library->rescan();
    // The waits are lower bounds, so loadCount may already be higher. letAnswersLand then gives
    // any further answers time to arrive before the lists are read.
    ASSERT_TRUE(waitForLoads(loads + 2));
    letAnswersLand();
    host->advance(0.6);
    EXPECT_EQ(picker->assets().size(), 6u);
    const auto files = selectedFiles();
    // At least two, not exactly two: the new photos may be ticked as well, but only behind R1 and
    // R3.
    ASSERT_GE(files.size(), 2u);
    EXPECT_EQ(files[0], "R1.JPG");
    EXPECT_EQ(files[1], "R3.JPG");
    EXPECT_LE(picker->collectionView()->contentOffset().y, 2) << "more photos: the grid goes back to the top";
    for (const auto& ip : picker->selectedItems()) {
        const auto items = picker->collectionView()->indexPathsForSelectedItems();
        // Selected items index assets(), while the grid has the camera in front. Photo 0 must
        // therefore be selected as grid item 1, and so on.
        EXPECT_TRUE(std::find(items.begin(), items.end(), NSIndexPath::indexPathForItem(ip.item() + 1, 0)) != items.end());
    }
}

TEST_F(PickerLibraryTest, ANewAlbumAddsARowAndKeepsTheGridAndTicks)
{
    rollAndTrip();
    open(2, 9);
    tapItem(itemOfFile("R2.JPG"));
    const auto grid = gridFiles();
    const size_t loads = picker->loadCount();
    ASSERT_TRUE(ALAssetsLibrary::shared()->addAsset(photoBytes(200, 200), "S1.JPG", "春天"));
    // No reload is expected here, so the test waits for the third album and not for loadCount.
    ASSERT_TRUE(runUntil([&] { return picker->groups()->size() == 3; }, 5));
    letAnswersLand();
    EXPECT_EQ(albumNames(), (std::vector<std::string> { "Camera Roll", "旅行", "春天" }));
    EXPECT_EQ(picker->groupPicker()->tableView->numberOfRowsInSection(0), 3);
    EXPECT_EQ(gridFiles(), grid);
    // Checked after the answers have had time to land, so a late reload would be caught too.
    EXPECT_EQ(picker->loadCount(), loads) << "the grid was not reloaded";
    EXPECT_EQ(selectedFiles(), (std::vector<std::string> { "R2.JPG" }));
    EXPECT_EQ(picker->groupPicker()->tableView->indexPathForSelectedRow(), NSIndexPath::indexPathForRow(0, 0));
}

// The ticks are made in the order R3, R1, R4, which differs from the grid's order. Taking out the
// middle one must leave R3, R4 and not the grid's R4, R3.
TEST_F(PickerLibraryTest, ADeletedTickedPhotoLeavesTheOtherTicksInOrder)
{
    rollAndTrip();
    open(2, 9);
    tapItem(itemOfFile("R3.JPG"));
    tapItem(itemOfFile("R1.JPG"));
    tapItem(itemOfFile("R4.JPG"));
    // The URL is looked up first, since the photo has to be in assets() to be found.
    const std::string gone = currentURLOfFile("R1.JPG");
    const size_t loads = picker->loadCount();
    ASSERT_TRUE(ALAssetsLibrary::shared()->removeAsset(gone));
    ASSERT_TRUE(waitForLoads(loads + 1));
    letAnswersLand();
    EXPECT_EQ(gridFiles(), (std::vector<std::string> { "R4.JPG", "R3.JPG", "R2.JPG" }));
    EXPECT_EQ(selectedFiles(), (std::vector<std::string> { "R3.JPG", "R4.JPG" }));
    EXPECT_EQ(picker->imageCountLable()->text().value_or(""), "2");
    EXPECT_TRUE(picker->btnDone()->isEnabled());
}

TEST_F(PickerLibraryTest, AWholesaleChangeKeepsTheAlbumShownAndItsTicks)
{
    rollAndTrip();
    open(2, 9);
    openAlbumList();
    auto table = picker->groupPicker()->tableView;
    table->layoutIfNeeded();
    host->tap(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)));
    ASSERT_TRUE(waitForLoads(2));
    host->advance(0.6);
    // T2 is first in the grid, so ticking T1 before it shows that the reload restores the order of
    // the ticks and not that of the grid.
    tapItem(itemOfFile("T1.JPG"));
    tapItem(itemOfFile("T2.JPG"));
    ASSERT_EQ(selectedFiles(), (std::vector<std::string> { "T1.JPG", "T2.JPG" }));
    // A notice without information (the library changed as a whole).
    NSNotificationCenter::defaultCenter()->postNotification(NSNotification { ALAssetsLibraryChangedNotification, nullptr, nullptr });
    // Load 1 came from open and load 2 from the switch to the trip, so the third is the answer to
    // this notice.
    ASSERT_TRUE(waitForLoads(3));
    letAnswersLand();
    EXPECT_EQ(picker->assetsGroup()->name(), "旅行");
    EXPECT_EQ(picker->groupBtn()->currentTitle().value_or(""), "旅行");
    EXPECT_EQ(selectedFiles(), (std::vector<std::string> { "T1.JPG", "T2.JPG" }));
    EXPECT_EQ(albumNames(), (std::vector<std::string> { "Camera Roll", "旅行" }));
    EXPECT_EQ(picker->groupPicker()->tableView->indexPathForSelectedRow(), NSIndexPath::indexPathForRow(1, 0));
}

TEST_F(PickerLibraryTest, NoticesThatNameNothingChangeNothing)
{
    rollAndTrip();
    open(2, 9);
    tapItem(1);
    const size_t loads = picker->loadCount();
    // An empty list of updated photos is not the same as a notice with no information at all,
    // which makes the picker reload everything.
    Json empty = Json::object();
    empty[ALAssetLibraryUpdatedAssetsKey] = Json::array();
    NSNotificationCenter::defaultCenter()->postNotification(NSNotification { ALAssetsLibraryChangedNotification, nullptr, empty });
    // One updated photo that is not the newest: nothing either.
    Json one = Json::object();
    // The list is newest first, so the last entry is R1, the oldest photo.
    one[ALAssetLibraryUpdatedAssetsKey] = Json::array({ picker->assets().back()->url() });
    NSNotificationCenter::defaultCenter()->postNotification(NSNotification { ALAssetsLibraryChangedNotification, nullptr, one });
    letAnswersLand(0.5);
    EXPECT_EQ(picker->loadCount(), loads);
    EXPECT_EQ(picker->selectedItems().size(), 1u);
    EXPECT_TRUE(toasts().empty());
}

TEST_F(PickerLibraryTest, DeniedAccessShowsTheNoAccessViewAndItsHelp)
{
    rollAndTrip();
    // Denied before open, so the picker meets it on its first request. No list is loaded then, and
    // open returns because the no-access view is up. TearDown grants access again for the tests
    // that follow.
    ALAssetsLibrary::setAuthorizationStatus(ALAuthorizationStatusDenied);
    open(2, 9);
    ASSERT_TRUE(picker->isNoAccessShown());
    EXPECT_TRUE(picker->collectionView()->isHidden());
    EXPECT_FALSE(picker->btnDone()->isEnabled());
    auto view = picker->notAllowedView();
    // A plain pointer is enough, as the view keeps its subviews alive. With several image views
    // the last one would be taken.
    UIImageView* art = nullptr;
    for (const auto& sub : view->subviews())
        if (auto iv = std::dynamic_pointer_cast<UIImageView>(sub))
            art = iv.get();
    ASSERT_TRUE(art);
    EXPECT_TRUE(art->image()) << "the \"nophoto\" picture";
    EXPECT_EQ(art->frame().size, CGSizeMake(238.5, 176));
    auto button = picker->notAllowedButton();
    EXPECT_EQ(button->currentTitle().value_or(""), "如何开启");
    EXPECT_EQ(button->frame().size, CGSizeMake(178, 43));
    // The picture of the view: the red button where it is placed.
    auto shot = host->renderScreen();
    const CGPoint c = host->screenPointOf(button);
    // The button's position is in points and the picture is read at two pixels per point. The 12
    // is in pixels, so the sample lies 6 points higher up.
    const uint32_t px = shot->pixelAt(size_t(c.x * 2), size_t(c.y * 2 - 12));
    EXPECT_NEAR(int((px >> 16) & 0xFF), 254, 3);
    EXPECT_NEAR(int((px >> 8) & 0xFF), 36, 3);
    host->tap(button);
    host->advance(0.6);
    // The help is pushed onto the picker's own navigation stack, so it is looked for at the top of
    // the stack and not as a presented controller.
    auto tips = std::dynamic_pointer_cast<RZTipsController>(picker->navigationController()->topViewController());
    ASSERT_TRUE(tips);
    EXPECT_EQ(tips->title().value_or(""), "如何开启");
    EXPECT_EQ(tips->imageName, "hophoto.jpg");
}

} // namespace
