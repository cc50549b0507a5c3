// In-place picture editing in the real editor, on the picture page of the demo work (a photo in a
// round special mask): a tap opens editing mode with the filter panel placed for the editor's tool
// bar and carousel, a filter from the strip is shown, written and synced; pinch, turn and move
// write the framing and the file at the gesture's end while the carousel holds still; a new photo
// resets the strip and is uploaded. Every flow ends with a page sync compared on both sides.
#include "DemoEditorFixture.h"

#include <Edit/MutableImagePicker/PicaAssetsPickerController.h>
#include <Edit/View/EditCellViews/RZFilterChoseCell.h>
#include <Foundation/Sandbox.h>
#include <UIKit/UICollectionView.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>

using namespace demo_editor_test;

namespace {

class EditorPicturesTest : public DemoEditorFixture {
protected:
    std::shared_ptr<RZEditImageView> openPicturePage()
    {
        openDemo();
        goTo(PictureAndMask);
        auto pic = element<RZEditImageView>(PictureAndMask);
        EXPECT_TRUE(pic && pic->originalPicture()) << "the demo photo arrived";
        return pic;
    }
    RZPictureEditing& editing() { return *editor->pictureEditing; }
    std::string fileOf(const RZPublishMedias& m) const { return m.countImagePath ? NSData::dataWithContentsOfFile(*m.countImagePath).value_or("") : ""; }
    std::shared_ptr<RZFilterChoseCell> stripCell(long item)
    {
        auto& strip = *editing().filterChooseView;
        strip.scrollToItemAtIndexPath(NSIndexPath::indexPathForItem(item, 0), UICollectionViewScrollPositionNone, false);
        strip.layoutIfNeeded();
        return std::dynamic_pointer_cast<RZFilterChoseCell>(strip.cellForItemAtIndexPath(NSIndexPath::indexPathForItem(item, 0)));
    }
};

TEST_F(EditorPicturesTest, ATapOpensTheFilterPanelAndAFilterIsShownWrittenAndSynced)
{
    auto pic = openPicturePage();
    ASSERT_TRUE(pic);
    auto c = canvas(PictureAndMask);
    ASSERT_TRUE(editor->pictureEditing);
    EXPECT_EQ(editing().toolBarHeight, 65) << "the editor's tool bar";
    host->tap(host->screenPointOf(pic));
    advance(0.3);
    ASSERT_TRUE(editing().isEditing());
    EXPECT_FALSE(carousel().scrollEnabled());
    EXPECT_FALSE(editor->scroll);
    // The backdrop covers the screen above the strip's place, just below the carousel.
    EXPECT_TRUE(CGRectEqualToRect(editing().backView->frame(), CGRectMake(0, 0, 375, 667 - 91 - 65)));
    const auto& views = editor->view()->subviews();
    const auto backAt = std::find(views.begin(), views.end(), editing().backView);
    const auto carouselAt = std::find(views.begin(), views.end(), std::static_pointer_cast<UIView>(editor->flowView));
    ASSERT_NE(backAt, views.end());
    EXPECT_EQ(backAt + 1, carouselAt);
    // The panel: 0.8 of the page wide, 52 high, centred, placed for this tool bar and carousel with
    // the layout strip hidden.
    ASSERT_TRUE(editing().filterBackImageView);
    const CGRect panel = editing().filterBackImageView->frame();
    EXPECT_DOUBLE_EQ(panel.size.width, c->frame().size.width * 0.8);
    EXPECT_EQ(panel.size.height, 52);
    EXPECT_DOUBLE_EQ(CGRectGetMidX(panel), 187.5);
    EXPECT_DOUBLE_EQ(panel.origin.y,
        RZPictureEditing::panelTop(pic->frame(), pic->frame(), c->bounds(), 52, 667, 65, editor->flowView->frame().size.height, true));
    EXPECT_EQ(editing().filterBackImageView->superview(), editor->view());
    ASSERT_TRUE(editing().filterChooseView);
    EXPECT_EQ(editing().filterChooseView->indexPathsForSelectedItems().at(0).item(), 0) << "no filter yet: \"Original\"";
    // The header's change-photo button shows; its small twin only once the header is scrolled away.
    ASSERT_TRUE(editing().btn && editing().changeBtn);
    EXPECT_FALSE(editing().btn->isHidden());
    EXPECT_TRUE(editing().changeBtn->isHidden());

    // On the screen: the white panel, the strip's previews of the photo and their grey name bars.
    advance(0.2);
    if (const char* dir = std::getenv("FOLIO_EDITOR_TOOLS_SHOTS"))
        host->screenshot(std::string(dir) + "/editor-filter-panel.png");
    const uint32_t margin = screenPixel(CGPointMake(panel.origin.x + panel.size.width * 0.01 + 0.5, CGRectGetMidY(panel)));
    EXPECT_EQ(margin, rgb(255, 255, 255)) << std::hex << margin;
    auto c3 = stripCell(2);
    ASSERT_TRUE(c3);
    EXPECT_EQ(c3->filterLabal->text(), "C3");
    const CGPoint mid = host->screenPointOf(c3);
    const uint32_t bar = screenPixel(CGPointMake(mid.x - 20, mid.y + 17));
    EXPECT_NEAR(redOf(bar), 101, 3);
    EXPECT_NEAR(greenOf(bar), 93, 3);
    EXPECT_NEAR(blueOf(bar), 95, 3);
    const uint32_t preview = screenPixel(CGPointMake(mid.x, mid.y - 8));
    EXPECT_NE(preview, rgb(255, 255, 255)) << "a preview is drawn";

    // "C0" (the mono effect): the picture turns grey on the screen and in its file, the media is
    // stored with the filter.
    const std::string before = fileOf(*pic->media());
    auto c0 = stripCell(9);
    ASSERT_TRUE(c0);
    EXPECT_FALSE(editing().changeBtn->isHidden()) << "the strip scrolled past its header";
    EXPECT_EQ(c0->filterLabal->text(), "C0");
    ASSERT_TRUE(host->tap(c0));
    advance(0.3);
    EXPECT_EQ(pic->media()->filterName, "CIPhotoEffectMono");
    ASSERT_TRUE(pic->media()->countImagePath);
    const std::string after = fileOf(*pic->media());
    EXPECT_NE(after, before) << "the framed file was written again";
    auto file = UIImage::imageWithData(after);
    ASSERT_TRUE(file);
    EXPECT_TRUE(grey(file->CGImage()->pixelAt(file->CGImage()->width() / 2, file->CGImage()->height() / 2)));
    auto stored = RZSqliteTool::searchPublishWithID(workID);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Pages[PictureAndMask]->Medias[0]->filterName, "CIPhotoEffectMono");

    // A tap on the backdrop ends the mode; the carousel moves again.
    host->tap(CGPointMake(187, 15));
    advance(0.3);
    EXPECT_FALSE(editing().isEditing());
    EXPECT_FALSE(editing().filterBackImageView);
    EXPECT_TRUE(carousel().scrollEnabled());
    EXPECT_TRUE(editor->scroll);
    const uint32_t shown = screenPixel(host->screenPointOf(pic));
    EXPECT_TRUE(grey(shown)) << std::hex << shown << ": the picture is shown filtered";

    const auto files = pendingFiles(PictureAndMask);
    ASSERT_EQ(files.size(), 1u);
    syncBySwipe();
    expectPageAgrees(PictureAndMask, files);
    EXPECT_EQ(serviceWork()["Pages"][PictureAndMask]["Medias"][0].value("filterName", std::string()), "CIPhotoEffectMono");
}

TEST_F(EditorPicturesTest, PinchTurnAndMoveWriteTheFramingAtTheGesturesEndWhileTheCarouselHolds)
{
    auto pic = openPicturePage();
    ASSERT_TRUE(pic);
    auto c = canvas(PictureAndMask);
    const RZPublishMedias start = *pic->media();
    const CGPoint centre = host->screenPointOf(pic);

    // The special mask clips the picture: its corner shows the page, its middle the photo.
    auto framed = pic->framedPicture();
    ASSERT_TRUE(framed);
    const uint32_t middleOnScreen = screenPixel(centre);
    const uint32_t middleInFile = framed->CGImage()->pixelAt(framed->CGImage()->width() / 2, framed->CGImage()->height() / 2);
    EXPECT_NEAR(redOf(middleOnScreen), redOf(middleInFile), 30);
    EXPECT_NEAR(greenOf(middleOnScreen), greenOf(middleInFile), 30);
    EXPECT_NEAR(blueOf(middleOnScreen), blueOf(middleInFile), 30);
    const CGRect onScreen = pic->convertRectToView(pic->bounds(), nullptr);
    const uint32_t cornerOnScreen = screenPixel(CGPointMake(onScreen.origin.x + 3, onScreen.origin.y + 3));
    const uint32_t cornerInFile = framed->CGImage()->pixelAt(9, 9);
    EXPECT_GT(std::abs(redOf(cornerOnScreen) - redOf(cornerInFile)) + std::abs(greenOf(cornerOnScreen) - greenOf(cornerInFile)) +
                  std::abs(blueOf(cornerOnScreen) - blueOf(cornerInFile)),
        60)
        << std::hex << cornerOnScreen << " " << cornerInFile << ": outside the round window the photo does not show";

    // A pinch: the carousel holds and the border shows while it runs; the zoom and the file at its end.
    auto fingers = host->touchesDown({ CGPointMake(centre.x - 20, centre.y), CGPointMake(centre.x + 20, centre.y) });
    for (int step = 1; step <= 8; ++step) {
        host->touchesMove(fingers, { CGPointMake(centre.x - 20 - step * 4, centre.y), CGPointMake(centre.x + 20 + step * 4, centre.y) });
        advance(0.02);
        if (step == 4) {
            EXPECT_FALSE(carousel().scrollEnabled());
            EXPECT_TRUE(c->borderView()->superview());
            EXPECT_FALSE(pic->media()->countImagePath) << "nothing is written while the fingers move";
        }
    }
    host->touchesUp(fingers);
    advance(0.1);
    EXPECT_TRUE(carousel().scrollEnabled());
    EXPECT_FALSE(c->borderView()->superview());
    EXPECT_GT(pic->media()->ImagePinch, start.ImagePinch * 1.3);
    ASSERT_TRUE(pic->media()->countImagePath);
    const std::string pinched = fileOf(*pic->media());
    EXPECT_FALSE(pinched.empty());

    // A turn.
    host->rotate(centre, 60, 0.4, 0.3, 10);
    advance(0.1);
    EXPECT_NEAR(pic->media()->ImageScale, start.ImageScale + 0.4, 0.08);
    EXPECT_TRUE(carousel().scrollEnabled());
    const std::string turned = fileOf(*pic->media());
    EXPECT_NE(turned, pinched);

    // A long press moves the picture inside its frame (released inside it: no swap).
    const int finger = host->touchDown(centre);
    advance(0.25);
    for (int step = 1; step <= 6; ++step) {
        host->touchMove(finger, CGPointMake(centre.x + step * 3, centre.y + step * 2));
        advance(0.02);
    }
    host->touchUp(finger);
    advance(0.1);
    EXPECT_NE(pic->media()->CenterX, start.CenterX);
    EXPECT_NE(fileOf(*pic->media()), turned);
    EXPECT_TRUE(carousel().scrollEnabled());

    // The stored work has the framing; the sync sends it and the last file.
    auto stored = RZSqliteTool::searchPublishWithID(workID);
    ASSERT_TRUE(stored);
    EXPECT_DOUBLE_EQ(stored->Pages[PictureAndMask]->Medias[0]->ImagePinch, pic->media()->ImagePinch);
    const auto files = pendingFiles(PictureAndMask);
    ASSERT_EQ(files.size(), 1u);
    syncBySwipe();
    expectPageAgrees(PictureAndMask, files);
}

TEST_F(EditorPicturesTest, ChangePhotoOpensThePickerOverTheEditorAndTheNewPhotoIsUploadedAndSynced)
{
    auto pic = openPicturePage();
    ASSERT_TRUE(pic);
    host->tap(host->screenPointOf(pic));
    advance(0.3);
    ASSERT_TRUE(editing().isEditing());
    ASSERT_TRUE(host->tap(editing().btn)) << "the change-photo button in the strip's header";
    advance(0.5);
    auto shown = editor->presentedScreenNow();
    auto stack = std::dynamic_pointer_cast<UINavigationController>(shown);
    std::shared_ptr<UIViewController> picker = stack ? stack->topViewController() : shown;
    ASSERT_TRUE(std::dynamic_pointer_cast<PicaAssetsPickerController>(picker)) << "the photo picker over the editor";
    EXPECT_TRUE(pic->media()->countImagePath) << "the element's file is written as the picker opens";

    // The picker hands the surface one photo (as the real picker does) and goes.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(300, 200), true, 1);
    UIColor::colorWithRed(0, 200 / 255.0, 0, 1)->setFill();
    UIRectFill(CGRectMake(0, 0, 300, 200));
    auto green = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    const std::string photo = Sandbox::cachesDirectory() + "/picked-green.png";
    ASSERT_TRUE(NSData::writeToFile(UIImagePNGRepresentation(green).value_or(""), photo));
    const auto oldOriginal = pic->media()->OriginalImage;
    pic->changeImageView()->PicaAssetsPickerControllerDidFinishWithImagePaths({ photo });
    picker->dismissViewControllerAnimated(true);
    advance(0.5);
    EXPECT_FALSE(editor->presentedScreenNow());
    EXPECT_EQ(pic->media()->filterName, "Original");
    EXPECT_EQ(pic->media()->contount, photo);
    ASSERT_TRUE(editing().filterChooseView);
    EXPECT_EQ(editing().filterChooseView->indexPathsForSelectedItems().at(0).item(), 0) << "the strip is back on \"Original\"";
    EXPECT_EQ(editing().originalImage, pic->changeImageView()->showImgView->image());
    auto file = UIImage::imageWithData(fileOf(*pic->media()));
    ASSERT_TRUE(file);
    const uint32_t p = file->CGImage()->pixelAt(file->CGImage()->width() / 2, file->CGImage()->height() / 2);
    EXPECT_NEAR(greenOf(p), 200, 24);
    EXPECT_LT(redOf(p), 30);
    // The new original goes up at once.
    ASSERT_TRUE(settle([&] { return pic->media()->OriginalImage && pic->media()->OriginalImage != oldOriginal && !pic->media()->originalImagePath; }, 10));
    EXPECT_EQ(server.uploadedObject(*pic->media()->OriginalImage), NSData::dataWithContentsOfFile(photo));
    host->tap(CGPointMake(187, 15));
    advance(0.3);
    EXPECT_FALSE(editing().isEditing());
    const auto files = pendingFiles(PictureAndMask);
    syncBySwipe();
    expectPageAgrees(PictureAndMask, files);
}

} // namespace

namespace {

TEST_F(EditorPicturesTest, WhileAPictureIsEditedSavesKeepTheCarouselLockedAndTheEditorsMenusEndIt)
{
    auto pic = openPicturePage();
    ASSERT_TRUE(pic);
    host->tap(host->screenPointOf(pic));
    advance(0.3);
    ASSERT_TRUE(editing().isEditing());
    // A filter commits the element and the page is stored: the carousel stays where it is.
    editing().chooseFilter(3);
    advance(0.2);
    EXPECT_EQ(RZSqliteTool::searchPublishWithID(workID)->Pages[PictureAndMask]->Medias[0]->filterName, "CIPhotoEffectChrome");
    EXPECT_FALSE(carousel().scrollEnabled()) << "a page save while editing does not unlock the carousel";
    EXPECT_FALSE(editor->scroll);

    // The page menu ends editing before it shows.
    ASSERT_TRUE(host->tap(editor->pageMenuBtn));
    advance(0.5);
    EXPECT_FALSE(editing().isEditing());
    EXPECT_FALSE(editing().filterBackImageView);
    ASSERT_TRUE(editor->pageMenu());
    editor->pageMenu()->pressButtonAtIndex(editor->pageMenu()->cancelButtonIndex());
    advance(0.5);
    EXPECT_TRUE(carousel().scrollEnabled());

    // The page's layout button ends it too, and the carousel stays locked under the strip.
    host->tap(host->screenPointOf(pic));
    advance(0.3);
    ASSERT_TRUE(editing().isEditing());
    ASSERT_TRUE(host->tap(canvas(PictureAndMask)->changeBtn));
    advance(1);
    EXPECT_FALSE(editing().isEditing());
    EXPECT_EQ(editor->switchLayoutView()->alpha(), 1);
    EXPECT_FALSE(carousel().scrollEnabled()) << "locked while the strip is up";
    editor->hideBootomSettingView();
    advance(1);
    EXPECT_TRUE(carousel().scrollEnabled());

    // The add button the same: editing ends and the carousel stays locked under the add menu.
    host->tap(host->screenPointOf(pic));
    advance(0.3);
    ASSERT_TRUE(editing().isEditing());
    ASSERT_TRUE(host->tap(canvas(PictureAndMask)->addBtn));
    advance(1);
    EXPECT_FALSE(editing().isEditing());
    EXPECT_EQ(editor->addView()->alpha(), 1);
    EXPECT_FALSE(carousel().scrollEnabled()) << "locked while the add menu is up";
    editor->hideBootomSettingView();
    advance(1);
    EXPECT_TRUE(carousel().scrollEnabled());
}

TEST_F(EditorPicturesTest, ATapOnThePanoramaOpensNoEditing)
{
    openDemo();
    ASSERT_FALSE(HasFatalFailure());
    goTo(Panorama);
    auto c = canvas(Panorama);
    ASSERT_TRUE(c && !c->editViews.empty());
    host->tap(host->screenPointOf(c->editViews[0]));
    advance(0.3);
    EXPECT_FALSE(editor->pictureEditing->isEditing()) << "only a picture element's own surface opens editing";
    EXPECT_TRUE(carousel().scrollEnabled());
}

} // namespace
