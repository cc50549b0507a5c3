// The replaceable picture element on a stored work's page: the first content only, the "apply"
// badge, the picker and the crop screen asked through the canvas (the element hears a real crop
// screen's answer), the upload of the cropped picture with its address committed and synced, and a
// failure that only shows the error.
#include "PictureTestSupport.h"

#include <Edit/Controller/RZImageCropperViewController.h>
#include <Edit/View/EditCellViews/RZEditApplyImageView.h>
#include <Main/Category/UIImage+Category.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIImagePickerController.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIScreen.h>

using namespace picture_test;

namespace {

// Keeps what the canvas passes on for the two screens.
struct ScreensEditor : StoringEditor {
    // What the last call brought. A null view means that screen has not been asked for yet.
    std::shared_ptr<UIView> pickerFor, cropperFor;
    CGRect cropRect = CGRectZero;
    std::shared_ptr<UIImage> cropImage;
    void precentImagePickerVcFromView(const std::shared_ptr<UIView>& view) override
    {
        // The base still handles the call, so this class adds to its behaviour and replaces none
        // of it.
        StoringEditor::precentImagePickerVcFromView(view);
        pickerFor = view;
    }
    void precentImageCroperVcFromView(const std::shared_ptr<UIView>& view, CGRect r, const std::shared_ptr<UIImage>& image) override
    {
        StoringEditor::precentImageCroperVcFromView(view, r, image);
        cropperFor = view;
        cropRect = r;
        cropImage = image;
    }
};

class ApplyPictureTest : public WindowedPictureTest {
protected:
    void SetUp() override
    {
        WindowedPictureTest::SetUp();
        // One object under two pointers: storing is what the base fixture knows, screens gives
        // access to the recorded fields. The swap has to happen before a test opens its page.
        screens = std::make_shared<ScreensEditor>();
        storing = screens;
    }
    // Null for no canvas, an index past the end or an element of another class, so a test can
    // assert on the result.
    std::shared_ptr<RZEditApplyImageView> applyAt(size_t i) const
    {
        return canvas && i < canvas->editViews.size() ? std::dynamic_pointer_cast<RZEditApplyImageView>(canvas->editViews[i]) : nullptr;
    }
    // Starts from a complete media and lets the given fields add to it or replace its values.
    // Category 9 is what makes it the apply element. Type 1 and the GUID "apply-slot" are starting
    // values that the upload test expects to see changed.
    static Json applyMedia(Json fields)
    {
        Json m = { { "Category", 9 }, { "Type", 1 }, { "Guid", "apply-slot" }, { "X", 40 }, { "Y", 120 }, { "W", 160 }, { "H", 120 } };
        for (auto it = fields.begin(); it != fields.end(); ++it)
            m[it.key()] = it.value();
        return m;
    }
    std::shared_ptr<ScreensEditor> screens;
};

TEST_F(ApplyPictureTest, TheFirstContentIsShownAndTheBadgeSitsAtTheElementsTop)
{
    // The two pictures differ in colour, green and red, so one pixel tells which address was
    // loaded.
    const std::string shown = servePhoto("content.png", solidImage(32, 24, argb(255, 0, 200, 0)));
    const std::string other = servePhoto("uri.png", solidImage(32, 24, argb(255, 220, 0, 0)));
    ASSERT_TRUE(openPage(Json::array({ applyMedia({ { "contount", shown }, { "Uri", other } }) })));
    auto e = applyAt(0);
    ASSERT_TRUE(e);
    EXPECT_STREQ(RZElementKindFor(9)->className, "RZEditApplyImageView");
    EXPECT_EQ(e->media()->Uri, shown) << "the content's address replaces the Uri";
    // The picture arrives over the server, so the view stays empty for a while after the page has
    // opened.
    ASSERT_TRUE(waitFor([&] { return e->imageView->image() != nullptr; }));
    EXPECT_TRUE(near(e->imageView->image()->CGImage()->pixelAt(5, 5), 0, 200, 0, 2));
    // Later contents are only kept.
    e->setContount(other);
    // The second content is stored on the element, while the media keeps the address of the first.
    EXPECT_EQ(e->contount, other);
    EXPECT_EQ(e->media()->Uri, shown);
    host->advance(0.1);
    auto badge = e->btn();
    EXPECT_EQ(badge->superview(), e->superview()->superview()) << "beside the page surface";
    // The badge takes its y from the element but its x is 0, even though the media asks for X 40.
    EXPECT_TRUE(CGRectEqualToRect(badge->frame(), CGRectMake(0, e->frame().origin.y, 62, 27)));
    EXPECT_FALSE(badge->isHidden());
    ASSERT_TRUE(UIImageCategory::imageWithName("apply_btn"));
    EXPECT_EQ(badge->backgroundImageForState(UIControlStateNormal)->size().width, 62);
    EXPECT_TRUE(CGRectEqualToRect(e->imageView->frame(), e->bounds()));

    // Without a content the Uri is shown; a local path is only kept.
    ASSERT_TRUE(openPage(Json::array({ applyMedia({ { "Uri", other } }), applyMedia({ { "contount", Sandbox::cachesDirectory() + "/picked.jpg" } }) })));
    // Elements are fetched again through applyAt, because e belongs to the page opened before.
    ASSERT_TRUE(waitFor([&] { return applyAt(0)->imageView->image() != nullptr; }));
    EXPECT_TRUE(near(applyAt(0)->imageView->image()->CGImage()->pixelAt(5, 5), 220, 0, 0, 2));
    // A path in the caches folder is kept as content without becoming the Uri, and no picture is
    // loaded from it.
    EXPECT_EQ(applyAt(1)->media()->contount, Sandbox::cachesDirectory() + "/picked.jpg");
    EXPECT_FALSE(applyAt(1)->media()->Uri);
    EXPECT_FALSE(applyAt(1)->imageView->image());
}

TEST_F(ApplyPictureTest, BadgePickerCropAndUploadCommitTheAddress)
{
    const std::string before = servePhoto("before.png", solidImage(32, 24, argb(255, 0, 200, 0)));
    ASSERT_TRUE(openPage(Json::array({ applyMedia({ { "Uri", before } }) })));
    auto e = applyAt(0);
    ASSERT_TRUE(e);
    host->advance(0.1);
    // The short advance before this lets the badge take its place on the page, so that the tap can
    // find it.
    host->tap(e->btn());
    host->advance(0.1);
    ASSERT_EQ(screens->pickerFor, e) << "the picker answers the element";

    // The picker's answer: a photo taken sideways is made upright for the crop screen.
    auto sideways = UIImage::imageWithCGImage(quadrants(80, 60)->CGImage(), 1, UIImageOrientationRight);
    UIImagePickerInfo info;
    // The pixels are 80 by 60, but the orientation says they are to be turned. Once upright the
    // picture is 60 wide and 80 high, as checked below.
    info.UIImagePickerControllerOriginalImage = sideways;
    auto picker = UIImagePickerController::create();
    // The delegate method is called directly, standing for a user who picks a photo.
    e->imagePickerController(*picker, info);
    ASSERT_EQ(screens->cropperFor, e);
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const CGSize size = e->bounds().size;
    // The crop area has the element's size and is centred on the screen. For example, an element
    // 160 wide on a screen 320 wide gives x = 80.
    EXPECT_TRUE(CGRectEqualToRect(screens->cropRect, CGRectMake((screen.width - size.width) / 2, (screen.height - size.height) / 2, size.width, size.height)));
    ASSERT_TRUE(screens->cropImage);
    EXPECT_EQ(screens->cropImage->imageOrientation(), UIImageOrientationUp);
    EXPECT_EQ(screens->cropImage->size().width, 60);
    EXPECT_EQ(screens->cropImage->size().height, 80);

    // The crop screen's answer is shown at once and uploaded as it is.
    auto cropper = RZImageCropperViewController::imageCropper();
    auto cropped = solidImage(64, 48, argb(255, 0, 0, 220));
    // Counted here so that saves made while opening the page do not enter the comparison.
    const size_t savesBefore = screens->count("save");
    e->imageCropper(*cropper, cropped);
    // Checked before any waiting: the very image object handed over is on show while the upload is
    // still to come, with the mask over it.
    EXPECT_EQ(e->imageView->image(), cropped);
    EXPECT_EQ(e->image, cropped);
    EXPECT_TRUE(e->hasDownLoadMask());
    // The changed Uri is the sign that the upload has finished and its address has been committed.
    // The checks on the media make sense only after it.
    ASSERT_TRUE(waitFor([&] { return e->media()->Uri != before; }));
    const auto& m = *e->media();
    ASSERT_TRUE(m.Uri);
    EXPECT_EQ(m.Type, 2);
    EXPECT_EQ(m.Guid, e->anewGuid());
    EXPECT_NE(m.Guid, "apply-slot") << "a template media gets a GUID of its own";
    // The element leaves the cropped picture in the caches folder under its new GUID, and the
    // bytes at the server must match that file exactly.
    EXPECT_EQ(server.uploadedObject(*m.Uri), NSData::dataWithContentsOfFile(Sandbox::cachesDirectory() + "/" + e->anewGuid()));
    // The whole exchange costs exactly one save.
    EXPECT_EQ(screens->count("save"), savesBefore + 1);
    // Read back from the database, so the address is known to be stored and not just held by the
    // element.
    auto stored = RZSqliteTool::searchPublishWithID(work->ID);
    EXPECT_EQ(stored->Pages[0]->Medias[0]->Uri, m.Uri);

    syncAndCompare({});
    // After the sync the service has to hold the same address and GUID as the element.
    EXPECT_EQ(servicePage(work->ID, 0)["Medias"][0].value("Uri", std::string()), *m.Uri);
    EXPECT_EQ(servicePage(work->ID, 0)["Medias"][0].value("Guid", std::string()), e->anewGuid());
}

TEST_F(ApplyPictureTest, AFailedUploadOnlyShowsTheErrorAndATapOnlyHidesIt)
{
    // Sends uploads to the path that the fault below is set on.
    server.setUploadProvider("upyun");
    const std::string before = servePhoto("before.png", solidImage(32, 24, argb(255, 0, 200, 0)));
    ASSERT_TRUE(openPage(Json::array({ applyMedia({ { "Uri", before } }) })));
    auto e = applyAt(0);
    // Just the next request fails. A retry would therefore succeed and change the Uri, which is
    // how the checks at the end would notice one.
    server.failNext("/upyun/folio", orchid::Fault::status(500));
    auto cropper = RZImageCropperViewController::imageCropper();
    e->imageCropper(*cropper, solidImage(64, 48, argb(255, 0, 0, 220)));
    ASSERT_TRUE(waitFor([&] { return e->hasErrorView() && !e->errorView()->isHidden(); }));
    EXPECT_EQ(e->media()->Uri, before);
    // Taken after the failure, so it already includes the failed request.
    const size_t uploads = server.requestsTo("/upyun/folio").size();
    host->advance(0.1);
    host->tap(e->errorView());
    host->advance(0.1);
    // Gives a retry time to reach the server before the requests are counted again.
    settle(0.5);
    EXPECT_FALSE(e->hasErrorView());
    EXPECT_EQ(server.requestsTo("/upyun/folio").size(), uploads) << "no retry";
    EXPECT_EQ(e->media()->Uri, before);
}

} // namespace
