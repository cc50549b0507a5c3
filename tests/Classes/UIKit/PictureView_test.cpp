// The picture view's road from an accepted crop to the uploaded picture, against the local Orchid
// stand-in over loopback.
#include "UIKitTestSupport.h"
#include "support/FolioTest.h"

#include <Foundation/Digest.h>
#include <Foundation/NSData.h>
#include <Foundation/NSString.h>
#include <Foundation/Sandbox.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Main/Tools/RZUploadProvider.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <Main/View/RZImageView.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIViewController.h>

#include <OrchidLocal.h>

#include <filesystem>

using namespace uikit_test;

namespace {

// The owner screen: records what the view asks of it.
struct Owner : RZEditBasicViewDelegate {
    int pickerRequests = 0;
    // Filled together with cropPictures, so the same index in both belongs to one request.
    std::vector<CGRect> cropRects;
    std::vector<std::shared_ptr<UIImage>> cropPictures;
    void precentImagePickerVcFromView(const std::shared_ptr<UIView>&) override { ++pickerRequests; }
    void precentImageCroperVcFromView(const std::shared_ptr<UIView>&, CGRect rect, const std::shared_ptr<UIImage>& image) override
    {
        cropRects.push_back(rect);
        cropPictures.push_back(image);
    }
};

// Signs a user in against a local server and gives the view an owner and a status block. Tests
// feed the view a picture, run the loop until enough statuses have arrived, then compare the whole
// sequence and look at what the server stored.
class PictureViewTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        RZSqliteTool::setDatabaseDirectory((homeDir / "Library" / "Databases").string());
        // Twenty years of 365 days in seconds, 630,720,000, which still fits a 32-bit int.
        server.setDateTolerance(20 * 365 * 86400);
        // The server runs before its configuration is read and installed on the next line, so the
        // app's requests go to it.
        ASSERT_GT(server.start(), 0);
        RZServiceConfig::overrideConfiguration(server.serviceConfiguration());
        RZNetWorkTool::hooks() = {};
        RZUploadProvider::invalidate(); // no grant of an earlier test's server
        // A signed-in user: uploads carry the token.
        const int64_t id = server.addUser("folio", "folio123", "folio");
        auto record = std::make_shared<RZUserInfoModel>();
        record->ID = id;
        record->usr_token = server.issueToken(id);
        RZUserInfoModel::archiveUserModel(record);

        owner = std::make_shared<Owner>();
        view = RZImageView::initWithBLock([this](int64_t status) { statuses.push_back(status); });
        view->setFrame(CGRectMake(0, 0, 80, 80));
        view->delegate = owner;
        cropper = UIViewController::create();
    }
    void TearDown() override
    {
        // The condition never holds, so this simply runs the loop for 0.05 seconds and lets late
        // callbacks land while the server and the view still exist.
        runUntil([] { return false; }, 0.05);
        RZNetWorkTool::hooks() = {};
        RZUploadProvider::invalidate();
        server.stop();
        RZServiceConfig::reset();
        RZUserInfoModel::removeSignIn();
        RZSqliteTool::closeDatabases();
        UIScreen::resetToDefault();
        FolioTest::TearDown();
    }

    // Waits for at least this many and gives false after 15 seconds. Extra statuses do not fail
    // the wait, so tests compare the full list afterwards.
    bool waitForStatuses(size_t count) { return runUntil([&] { return statuses.size() >= count; }, 15); }

    orchid::OrchidLocal server;
    std::shared_ptr<Owner> owner;
    std::shared_ptr<RZImageView> view;
    std::shared_ptr<UIViewController> cropper;
    // In order of arrival: 0 when an upload begins, then 1 once it succeeded or 3 when it failed.
    std::vector<int64_t> statuses;
};

TEST_F(PictureViewTest, TapAsksTheOwnerForThePickerAndAPickGoesToACentredSquareCrop)
{
    UIScreen::configure(CGSizeMake(320, 568), 2);
    view->click();
    EXPECT_EQ(owner->pickerRequests, 1);

    UIImagePickerInfo info;
    // The pixels are 40 by 30 but the orientation is a quarter turn, so the upright picture
    // measures 30 by 40.
    info.UIImagePickerControllerOriginalImage = makeImage(40, 30, [](size_t, size_t) { return argb(255, 9, 9, 9); }, 1, UIImageOrientationRight);
    view->imagePickerController(*UIImagePickerController::create(), info);
    ASSERT_EQ(owner->cropRects.size(), 1u);
    // Centred on the 320 by 568 screen: 80.5 + 79.5 = 160 and 204.5 + 79.5 = 284.
    EXPECT_EQ(owner->cropRects[0], CGRectMake(80.5, 204.5, 159, 159));
    // The photo reaches the crop screen upright.
    EXPECT_EQ(owner->cropPictures[0]->imageOrientation(), UIImageOrientationUp);
    EXPECT_EQ(owner->cropPictures[0]->size(), CGSizeMake(30, 40));
}

TEST_F(PictureViewTest, AcceptedCropIsShownAtThreeHundredPixelsWrittenAndUploaded)
{
    // A 4:3 picture on purpose: the result must be 300 by 300 whatever shape comes in.
    view->imageCropper(*cropper, solidImage(640, 480, argb(255, 200, 40, 40)));
    ASSERT_TRUE(view->image());
    EXPECT_EQ(CGImageGetWidth(view->image()->CGImage()), 300u);
    EXPECT_EQ(CGImageGetHeight(view->image()->CGImage()), 300u);
    ASSERT_TRUE(view->countent);
    EXPECT_EQ(*view->countent, NSString::stringByAppendingPathComponent(Sandbox::cachesDirectory(), view->anewGuid()));
    EXPECT_TRUE(std::filesystem::exists(*view->countent));
    // The loop has not run yet, so the picture, the file and the first status are all in place
    // before imageCropper returns, and the upload's outcome comes later.
    ASSERT_EQ(statuses, std::vector<int64_t> { 0 });

    ASSERT_TRUE(waitForStatuses(2));
    EXPECT_EQ(statuses, (std::vector<int64_t> { 0, 1 }));
    ASSERT_TRUE(view->url);
    auto stored = server.uploadedObject(*view->url);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, *NSData::dataWithContentsOfFile(*view->countent));
}

TEST_F(PictureViewTest, CancelledCropChangesNothing)
{
    auto before = view->image();
    view->imageCropperDidCancel(*cropper);
    EXPECT_EQ(view->image(), before);
    EXPECT_FALSE(view->url);
    EXPECT_FALSE(view->countent);
    EXPECT_TRUE(statuses.empty());
}

TEST_F(PictureViewTest, FailedUploadKeepsThePictureAndThePreviousURL)
{
    view->imageCropper(*cropper, solidImage(100, 100, argb(255, 1, 200, 1)));
    ASSERT_TRUE(waitForStatuses(2));
    ASSERT_EQ(statuses.back(), 1);
    // A copy, so the comparison after the failed upload is against the old value and not the
    // view's current one.
    const auto firstURL = view->url;
    ASSERT_TRUE(firstURL);

    auto errorView = UIView::create(CGRectMake(0, 0, 10, 10));
    errorView->setHidden(true);
    view->errorView = errorView;
    // The grant runs out and its refresh fails.
    RZUploadProvider::invalidate();
    // Armed for five requests, so a few retries of the refresh would fail as well.
    server.failNext("/Upload/Provider", orchid::Fault::status(500), 5);
    view->imageCropper(*cropper, solidImage(100, 100, argb(255, 1, 1, 200)));
    ASSERT_TRUE(waitForStatuses(4));
    // The second pick adds its own 0 and 3 after the first pick's 0 and 1.
    EXPECT_EQ(statuses, (std::vector<int64_t> { 0, 1, 0, 3 }));
    EXPECT_EQ(view->url, firstURL);
    EXPECT_FALSE(errorView->isHidden());
    EXPECT_EQ(CGImageGetWidth(view->image()->CGImage()), 300u);
}

TEST_F(PictureViewTest, TwoPicksInARowLeaveTheLaterPictureEvenWhenTheEarlierFinishesLast)
{
    // The first upload is held back so it lands after the second.
    server.failNext("/folio/0", orchid::Fault::delay(800));
    view->imageCropper(*cropper, solidImage(100, 100, argb(255, 250, 0, 0)));
    const auto path = view->countent;
    const auto guid = view->anewGuid();
    view->imageCropper(*cropper, solidImage(100, 100, argb(255, 0, 0, 250)));
    // Both picks write to the same file under the same name, so the later picture replaces the
    // earlier one on disk.
    EXPECT_EQ(view->countent, path);
    EXPECT_EQ(view->anewGuid(), guid);
    EXPECT_EQ(statuses, (std::vector<int64_t> { 0, 0 }));

    ASSERT_TRUE(waitForStatuses(3));
    runUntil([] { return false; }, 1.5); // let the held-back answer arrive too
    // Two starts but a single finish: the overtaken upload reports nothing, neither success nor
    // failure.
    EXPECT_EQ(statuses, (std::vector<int64_t> { 0, 0, 1 }));
    ASSERT_TRUE(view->url);
    // The stored object behind `url` is the blue picture's file.
    auto stored = server.uploadedObject(*view->url);
    ASSERT_TRUE(stored);
    auto shown = UIImage::imageWithData(*stored);
    ASSERT_TRUE(shown);
    // JPEG is lossy, so blue is only required to stay near its 250. The earlier, red picture has
    // no blue at all and could not pass.
    EXPECT_GT(blueOf(shown->CGImage()->pixelAt(10, 10)), 200u);
}

// The child folder keeps the blocking folder from being empty, so it cannot be cleared by a simple
// removal. The pick still reports its start before the failure.
TEST_F(PictureViewTest, AnUnwritableCacheFileIsReportedAsAFailedUpload)
{
    // A folder where the file should go: the JPEG cannot be written.
    std::filesystem::create_directories(NSString::stringByAppendingPathComponent(Sandbox::cachesDirectory(), view->anewGuid()) + "/blocker");
    view->imageCropper(*cropper, solidImage(50, 50, argb(255, 5, 5, 5)));
    ASSERT_TRUE(waitForStatuses(2));
    EXPECT_EQ(statuses, (std::vector<int64_t> { 0, 3 }));
    EXPECT_FALSE(view->url);
}

} // namespace

TEST_F(PictureViewTest, DirectUploadPutsTheBlobAndKeepsItsAddressWithoutTheGrant)
{
    auto picture = solidImage(64, 64, argb(255, 30, 90, 200));
    const std::string path = (tempDir / "direct.png").string();
    ASSERT_TRUE(NSData::writeToFile(*UIImagePNGRepresentation(picture), path, true));

    // Without a grant nothing can be signed: the owner hears of the failure.
    view->UPloadImageWithImage(picture, path);
    ASSERT_TRUE(waitForStatuses(2));
    EXPECT_EQ(statuses, (std::vector<int64_t> { 0, 3 }));
    EXPECT_FALSE(view->url);

    // Switched before the refresh, so that the grant fetched next is of this kind.
    server.setUploadProvider("blob");
    bool refreshed = false;
    // Only a refresh without a failure sets the flag; a failed one leaves the wait below to time
    // out and stop the test.
    RZUploadProvider::refresh(false, [&](const std::optional<RZFailure>& f) { refreshed = !f; });
    ASSERT_TRUE(runUntil([&] { return refreshed; }));
    // Emptied so that the next wait counts this upload's statuses alone.
    statuses.clear();
    view->UPloadImageWithImage(picture, path);
    ASSERT_TRUE(waitForStatuses(2));
    EXPECT_EQ(statuses, (std::vector<int64_t> { 0, 1 }));
    EXPECT_EQ(view->statusCode, 201);
    ASSERT_TRUE(view->url);
    // The query part is dropped from the address that is kept, yet the server still finds the
    // object by it.
    EXPECT_EQ(view->url->find('?'), std::string::npos) << *view->url;
    ASSERT_TRUE(view->request);
    EXPECT_EQ(server.uploadedObject(*view->url), view->request->body);

    // A refused PUT is a failure too, not silence.
    server.failNext("/blob/folio/" + Digest::md5Hex(*NSData::dataWithContentsOfFile(path)) + ".jpg", orchid::Fault::status(403), 1);
    // The fault above is tied to the object's name, the MD5 of the file's bytes plus .jpg even
    // though the file is a PNG, so it strikes only if the view builds the same name.
    statuses.clear();
    view->UPloadImageWithImage(picture, path);
    ASSERT_TRUE(waitForStatuses(2));
    EXPECT_EQ(statuses, (std::vector<int64_t> { 0, 3 }));
    EXPECT_EQ(view->statusCode, 403);
}
