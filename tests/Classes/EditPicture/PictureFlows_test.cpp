// The picture element on a stored work's page in a window of the headless host, driven by fingers
// and answered by the local stand-in: framing gestures, a new photo under the shrinking mask, a
// failed upload retried from the error view, and a special mask. Each flow ends with a page sync
// after which the per-user database and the stand-in hold the same media and the stored uploads
// are the framed files written.
#include "PictureTestSupport.h"

#include <UIKit/UIColor.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIWindow.h>

using namespace picture_test;

namespace {

class PictureFlowsTest : public WindowedPictureTest {
protected:
    static Json picture(Json fields)
    {
        // The slot is 5:4, the shape of the 300 x 240, 400 x 320 and 50 x 40 pictures used here,
        // so a picture at its fit fills the slot without cropping.
        Json m = { { "Category", 2 }, { "Type", 1 }, { "Guid", "slot-picture" }, { "X", 30 }, { "Y", 60 }, { "W", 200 }, { "H", 160 }, { "MediaGroup", 5 } };
        // A given field replaces the default of the same key, and a new key is added, so a test
        // names just what matters to it.
        for (auto it = fields.begin(); it != fields.end(); ++it)
            m[it.key()] = it.value();
        return m;
    }
};

TEST_F(PictureFlowsTest, PinchRotationAndLongPressWriteTheFramingAndTheFileAtTheirEnd)
{
    const std::string photo = writePhoto("photo.png", quadrants(300, 240));
    const std::string original = servePhoto("original.png", quadrants(300, 240));
    auto e = open(Json::array({ picture({ { "contount", photo }, { "OriginalImage", original }, { "Uri", original } }) }));
    ASSERT_TRUE(e);
    // The slot carries no ImagePinch, so the element opens at its fit. The value is kept because
    // the stored zoom is later expected as a multiple of it.
    const double fit = e->pinch;
    ASSERT_GT(fit, 0);
    const CGPoint c = host->screenPointOf(e);
    const size_t savesBefore = storing->count("save");

    // A pinch: nothing is written while the fingers move.
    auto fingers = host->touchesDown({ CGPointMake(c.x - 20, c.y), CGPointMake(c.x + 20, c.y) });
    // The fingers start 40 points apart and end 80 apart (d = 20 + 2 * 10 = 40 on either side), a
    // spread of 2. The ten moves are also why at least ten pinch reports are expected.
    for (int step = 1; step <= 10; ++step) {
        const double d = 20 + 2.0 * step;
        host->touchesMove(fingers, { CGPointMake(c.x - d, c.y), CGPointMake(c.x + d, c.y) });
        host->advance(0.01);
    }
    // The fingers are still down here. The model must hold neither a file nor a zoom until
    // touchesUp ends the gesture, otherwise an unfinished framing could be stored.
    EXPECT_FALSE(e->media()->countImagePath) << "no file before the gesture's end";
    EXPECT_EQ(e->media()->ImagePinch, 0);
    EXPECT_GE(storing->count("pinch"), 10u) << "the canvas relays every event";
    host->touchesUp(fingers);
    host->advance(0.05);
    EXPECT_NEAR(e->media()->ImagePinch, fit * 2, 0.02);
    ASSERT_TRUE(e->media()->countImagePath);
    const std::string afterPinch = NSData::dataWithContentsOfFile(*e->media()->countImagePath).value_or("");
    EXPECT_FALSE(afterPinch.empty());
    EXPECT_GT(storing->count("save"), savesBefore) << "the framing is committed";
    // The zoomed file shows the picture's middle: the quarters meet at the file's centre still.
    auto zoomed = framedFile(*e->media());
    const auto& img = zoomed->CGImage();
    // The samples lie 20 pixels off the centre to stay clear of the seam, where neighbouring
    // quarters may blend. Red up left and yellow down right show that the zoom kept the middle in
    // place.
    EXPECT_TRUE(near(img->pixelAt(img->width() / 2 - 20, img->height() / 2 - 20), 220, 0, 0));
    EXPECT_TRUE(near(img->pixelAt(img->width() / 2 + 20, img->height() / 2 + 20), 230, 220, 0));
    EXPECT_TRUE(near(img->pixelAt(10, 10), 220, 0, 0)) << "a zoomed red quarter fills the corner";

    // A rotation writes the turn and the centre.
    host->rotate(c, 60, 0.5, 0.3, 10);
    host->advance(0.05);
    // Just the size of the turn is checked; its sign is left open.
    EXPECT_NEAR(std::abs(e->media()->ImageScale), 0.5, 0.02);
    // v refers to the live view, not to a snapshot, so v.center() gives the current centre in the
    // later checks too, after setCenter has moved the view.
    const auto& v = *e->changeImageView()->showImgView;
    EXPECT_EQ(e->media()->CenterX, v.center().x);
    EXPECT_EQ(e->media()->CenterY, v.center().y);
    const std::string afterRotation = NSData::dataWithContentsOfFile(*e->media()->countImagePath).value_or("");
    EXPECT_NE(afterRotation, afterPinch) << "the file follows the turn";

    // A long press (no editor moves the picture here) writes the centre and the file again.
    e->changeImageView()->showImgView->setCenter(CGPointMake(v.center().x + 12, v.center().y - 7));
    // The centre was moved directly by (12, -7), without a gesture. It is the long press that has
    // to carry the new centre into the model and rewrite the file, so the bytes differ from those
    // after the rotation.
    host->longPress(c, 0.5);
    host->advance(0.05);
    EXPECT_EQ(storing->count("longPress") > 0, true);
    EXPECT_EQ(e->media()->CenterX, v.center().x);
    EXPECT_EQ(e->media()->CenterY, v.center().y);
    EXPECT_NE(NSData::dataWithContentsOfFile(*e->media()->countImagePath).value_or(""), afterRotation);

    // A tap is relayed and writes nothing; a pan outside in-place editing does not start.
    const std::string beforeTap = NSData::dataWithContentsOfFile(*e->media()->countImagePath).value_or("");
    host->tap(CGPointMake(c.x + 30, c.y + 20));
    host->advance(0.3);
    EXPECT_EQ(storing->count("tap"), 1u);
    // The count of zero shows that the pan was not even relayed, and the unchanged bytes show that
    // it had no effect on the file.
    host->pan(CGPointMake(c.x, c.y), CGPointMake(c.x + 60, c.y), 0.1, 5);
    EXPECT_EQ(storing->count("pan"), 0u);
    EXPECT_EQ(NSData::dataWithContentsOfFile(*e->media()->countImagePath).value_or(""), beforeTap);

    syncAndCompare(framedFiles());
    // The default of 0.0 makes a missing ImagePinch fail here, since fit is above zero.
    EXPECT_NEAR(servicePage(work->ID, 0)["Medias"][0].value("ImagePinch", 0.0), fit * 2, 0.02);
}

TEST_F(PictureFlowsTest, ANewPhotoUploadsUnderTheShrinkingMaskAndBecomesTheOriginal)
{
    const std::string original = servePhoto("original.png", solidImage(50, 40, argb(255, 90, 90, 90)));
    // The slot starts with a zoom and a turn of its own, so the return to a fresh framing after
    // the new photo can be seen.
    auto e = open(Json::array({ picture({ { "OriginalImage", original }, { "Uri", original }, { "ImagePinch", 2 }, { "ImageScale", 0.3 } }) }));
    ASSERT_TRUE(e);
    // The old picture has to be on screen first, so that the new photo replaces a loaded picture
    // and not an empty view.
    ASSERT_TRUE(waitFor([&] { return e->changeImageView()->showImgView->image() != nullptr; }));
    const size_t savesBefore = storing->count("save");

    const std::string photo = writePhoto("new-photo.png", quadrants(400, 320));
    // The transfer is held back while the mask is looked at: the upload grant comes late, so no
    // real progress report can move the mask before it is looked at.
    server.failNext("/Upload/Provider", orchid::Fault::delay(1500));
    server.failNext("/upyun/folio", orchid::Fault::delay(1500));
    // The run loop is not advanced between this call and the mask checks, so they see what the
    // setter does before it returns: framing reset, one save, framed file written and a mask of
    // full height.
    e->setOriginalImagePath(photo);
    EXPECT_EQ(e->media()->ImageScale, 0) << "the framing starts again";
    EXPECT_EQ(e->as, 0);
    // Both ratios agree for this shape: at bounds of 200 x 160 the fit would be max(200 / 400, 160
    // / 320) = 0.5.
    EXPECT_DOUBLE_EQ(e->pinch, RZEditImageView::fitScale(e->bounds().size, CGSizeMake(400, 320)));
    EXPECT_EQ(storing->count("save"), savesBefore + 1) << "committed before the upload";
    ASSERT_TRUE(e->media()->countImagePath);
    ASSERT_TRUE(e->hasDownLoadMask());
    const CGSize size = e->bounds().size;
    EXPECT_EQ(e->downLoadMask()->frame().size.height, size.height);

    // At a quarter the mask covers the top three quarters.
    e->uploadProgress(0.25);
    EXPECT_NEAR(e->downLoadMask()->frame().size.height, size.height * 0.75, 1e-9);
    host->advance(0.01);
    const CGPoint c = host->screenPointOf(e);
    // This point is 30 % down from the top, inside the masked 75 %. The two low points are 90 %
    // down (half plus 0.4), where the mask has already withdrawn. A quarter of the width to either
    // side keeps them inside their quadrants.
    const CGPoint topLeft = CGPointMake(c.x - size.width / 4, c.y - size.height / 2 + size.height * 0.3);
    const CGPoint lowLeft = CGPointMake(c.x - size.width / 4, c.y + size.height * 0.4);
    const CGPoint lowRight = CGPointMake(c.x + size.width / 4, c.y + size.height * 0.4);
    const uint32_t dim = screenPixel(topLeft);
    // Black at 0.4 leaves 60 % of the red: 220 * 0.6 = 132.
    EXPECT_TRUE(near(dim, 132, 0, 0, 12)) << std::hex << dim << " red under black at 0.4";
    EXPECT_TRUE(near(screenPixel(lowLeft), 0, 0, 220, 6)) << std::hex << screenPixel(lowLeft);
    EXPECT_TRUE(near(screenPixel(lowRight), 230, 220, 0, 6));

    // An empty address would also differ from the old one and end the wait, which is why its
    // presence is asserted next.
    ASSERT_TRUE(waitFor([&] { return e->media()->OriginalImage != original; }));
    const auto& m = *e->media();
    ASSERT_TRUE(m.OriginalImage);
    EXPECT_EQ(server.uploadedObject(*m.OriginalImage), NSData::dataWithContentsOfFile(photo)) << "the photo's own bytes";
    EXPECT_EQ(m.contount, photo);
    EXPECT_FALSE(m.originalImagePath);
    // The page must still hold the very same media object, because saving the work writes what its
    // pages point to.
    EXPECT_EQ(work->Pages[0]->Medias[0], e->media());
    auto stored = RZSqliteTool::searchPublishWithID(work->ID);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Pages[0]->Medias[0]->OriginalImage, m.OriginalImage) << "stored with the answer";

    syncAndCompare(framedFiles());
}

TEST_F(PictureFlowsTest, AFailedUploadShowsTheErrorAndATapRetries)
{
    server.setUploadProvider("upyun");
    // The slot has no OriginalImage, so its mere presence later tells that an upload succeeded.
    auto e = open(Json::array({ picture({ { "Uri", "http://127.0.0.1:1/old.jpg" } }) }));
    ASSERT_TRUE(e);
    // The provider is pinned above so that the upload takes this route and meets the failure. The
    // retry after the tap must go through.
    server.failNext("/upyun/folio", orchid::Fault::status(500));
    const std::string photo = writePhoto("new-photo.png", quadrants(400, 320));
    e->setOriginalImagePath(photo);
    ASSERT_TRUE(waitFor([&] { return e->hasErrorView() && !e->errorView()->isHidden(); }));
    auto label = std::dynamic_pointer_cast<UILabel>(e->errorView()->subviews().at(0));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "上传出错,点击重新上传");
    EXPECT_FALSE(e->media()->OriginalImage) << "nothing of the failed upload is kept";
    // The path must outlive the failure, in memory and in the database, because it is what remains
    // to upload again.
    EXPECT_EQ(e->media()->originalImagePath, photo) << "the choice stays pending";
    EXPECT_TRUE(e->changeImageView()->showImgView->image()) << "the picture stays shown";
    ASSERT_TRUE(e->media()->countImagePath);
    EXPECT_TRUE(std::filesystem::exists(*e->media()->countImagePath)) << "and its framed file written";
    auto stored = RZSqliteTool::searchPublishWithID(work->ID);
    EXPECT_EQ(stored->Pages[0]->Medias[0]->originalImagePath, photo) << "stored as pending";

    host->tap(e->errorView());
    host->advance(0.3);
    // The tap must remove the error view, not just hide it.
    EXPECT_FALSE(e->hasErrorView());
    ASSERT_TRUE(waitFor([&] { return e->media()->OriginalImage.has_value(); }));
    EXPECT_EQ(server.uploadedObject(*e->media()->OriginalImage), NSData::dataWithContentsOfFile(photo));
    EXPECT_FALSE(e->media()->originalImagePath);

    syncAndCompare(framedFiles());
}

TEST_F(PictureFlowsTest, ASpecialMaskClipsThePictureAndAFailedMaskLeavesItWhole)
{
    // A 40 x 40 mask: the left half opaque, the right half clear.
    const std::string maskURL = server.storePicture("half-mask.png",
        CGImageEncodePNG(makeBitmap(40, 40, [](size_t x, size_t) { return x < 20 ? argb(255, 0, 0, 255) : argb(0, 0, 0, 0); })));
    const std::string photo = writePhoto("red.png", solidImage(300, 240, argb(255, 220, 0, 0)));
    for (const std::string& mask : { maskURL, server.baseURL() + "/img/no-such-mask.png" }) {
        SCOPED_TRACE(mask);
        // The picture comes from the local photo, and the mask is a second element with the same
        // group and frame.
        Json medias = Json::array({ picture({ { "contount", photo }, { "OriginalImage", "http://127.0.0.1:1/never.png" } }),
            Json { { "Category", 60 }, { "SpecialMask", true }, { "MediaGroup", 5 }, { "Uri", mask }, { "X", 30 }, { "Y", 60 }, { "W", 200 }, { "H", 160 },
                { "Alpha", 0 } } });
        if (canvas)
            canvas->removeFromSuperview();
        auto e = open(medias);
        ASSERT_TRUE(e);
        EXPECT_EQ(canvas->maskUrlOf(*e), mask);
        // The flag is set for both addresses, so it tells that a mask is named, not that one was
        // loaded.
        EXPECT_TRUE(e->haveMask);
        const bool clipped = mask == maskURL;
        if (clipped) {
            ASSERT_TRUE(waitFor([&] { return e->layer()->mask() != nullptr; }));
        } else {
            // A failed download gives no change to wait for, so the test lets a fixed time pass
            // before checking that no mask was set.
            settle(1.0);
        }
        EXPECT_EQ(e->layer()->mask() != nullptr, clipped);
        host->advance(0.05);
        // Screenshots are written when the variable names a folder; the checks do not depend on
        // them.
        if (const char* dir = std::getenv("FOLIO_PICTURE_SHOTS"))
            host->screenshot(std::string(dir) + (clipped ? "/masked.png" : "/unmasked.png"));
        const CGPoint c = host->screenPointOf(e);
        const double w = e->bounds().size.width;
        EXPECT_TRUE(near(screenPixel(CGPointMake(c.x - w / 4, c.y)), 220, 0, 0, 6));
        const uint32_t right = screenPixel(CGPointMake(c.x + w / 4, c.y));
        // The left quarter is red either way. The right one lies under the clear half of the mask,
        // so it is red just when no mask was applied.
        EXPECT_EQ(near(right, 220, 0, 0, 6), !clipped) << std::hex << right;
        ASSERT_TRUE(e->getImagePath()) << "the file is the picture, never the mask";
        auto file = framedFile(*e->media());
        // At three quarters of the width the file is red even where the screen is clipped, so the
        // mask affects the display and not the upload.
        EXPECT_TRUE(near(file->CGImage()->pixelAt(file->CGImage()->width() * 3 / 4, file->CGImage()->height() / 2), 220, 0, 0));
        syncAndCompare(framedFiles());
        // The mask stays on the page as a media of its own beside the picture.
        EXPECT_EQ(servicePage(work->ID, 0)["Medias"].size(), 2u);
    }
}

} // namespace
