// The picture element on a real canvas: binding and framing, the fit of a local or downloaded
// original, the framed file on its pixels, the stored filter, a switched layout's refit, commits
// held while the page is built, a pending original resumed, and bad input that changes nothing.
#include "PictureTestSupport.h"

#include <Foundation/NSFileManager.h>
#include <UIKit/UIActivityIndicatorView.h>
#include <UIKit/UIImageView.h>

using namespace picture_test;

namespace {

// The tests describe a page as Json, let makeCanvas bind it, and then look at the element, its
// media and the file on disk. Building a canvas is itself reported as one save, which is why a
// page without further commits has a count of 1.
class PictureElementTest : public PictureTest {
protected:
    static std::shared_ptr<RZEditImageView> pictureAt(const std::shared_ptr<RZEditMainView>& canvas, size_t i)
    {
        // The index counts elements of every kind, so a text element gives null here just like an
        // index past the end.
        return i < canvas->editViews.size() ? std::dynamic_pointer_cast<RZEditImageView>(canvas->editViews[i]) : nullptr;
    }
    // A page of one picture slot at (20, 30), 100 x 80 design units, with the given fields.
    static Json onePicture(Json fields)
    {
        Json m = { { "Category", 2 }, { "Type", 2 }, { "Guid", "pic-1" }, { "X", 20 }, { "Y", 30 }, { "W", 100 }, { "H", 80 } };
        // The given fields go in last and win over the defaults above.
        for (auto it = fields.begin(); it != fields.end(); ++it)
            m[it.key()] = it.value();
        return Json { { "LayoutID", 0 }, { "AllowCustom", true }, { "Medias", Json::array({ m }) } };
    }
};

TEST_F(PictureElementTest, TheCanvasMakesPictureElements)
{
    // The kind table leads from the Category number to the element class; through this entry a
    // slot with Category 2 becomes an RZEditImageView.
    const auto* kind = RZElementKindFor(2);
    ASSERT_TRUE(kind);
    EXPECT_STREQ(kind->className, "RZEditImageView");
    EXPECT_TRUE(std::dynamic_pointer_cast<RZEditImageView>(kind->make()));
    auto canvas = makeCanvas(canvasFrame(), editor, 0, pageFrom(onePicture(Json::object())));
    auto e = pictureAt(canvas, 0);
    ASSERT_TRUE(e);
    EXPECT_EQ(canvas->imageItems.size(), 1u);
    // The same number names the folder of the framed files, "/77/" under the caches directory.
    EXPECT_EQ(e->workID, 77);
    EXPECT_EQ(e->changeImageView()->superview(), e);
    EXPECT_EQ(e->imageView->superview(), e);
    EXPECT_TRUE(CGRectEqualToRect(e->changeImageView()->frame(), e->bounds()));
    // Compares as delegate pointers, because the delegate part of an object can have another
    // address than the object itself.
    EXPECT_EQ(e->changeImageView()->delegate.lock().get(), static_cast<RZChangeImageViewDelegate*>(e.get()));
}

// Binds a media without a canvas or a picture, so transform and centre come from the stored
// numbers alone. Whatever the names suggest, ImageScale is the rotation in radians and ImagePinch
// the zoom.
TEST_F(PictureElementTest, BindingTurnsThenZoomsAndPlacesAStoredCentreOnlyWhenBothValuesAreSet)
{
    struct Case {
        double scale, pinch, cx, cy;
        bool centreMoves;
    };
    // A 0 in either centre value means that no centre is stored: (10, 0) and (0, 25) leave the
    // picture in the middle of the slot, while (10, 20) is used as it is.
    const Case cases[] = {
        { 0.3, 2, 10, 20, true },
        { 0.3, 2, 10, 0, false },
        { 0, 1.5, 0, 25, false },
        { -0.5, 0.7, 0, 0, false },
        { 0, 0, 30, 30, true }, // not framed yet: nothing shows until the picture loads
    };
    for (const auto& c : cases) {
        auto e = RZEditImageView::initWithFrame();
        auto slot = std::make_shared<RZModelMedia>();
        slot->Category = 2;
        slot->W = 100;
        slot->H = 80;
        slot->ImageScale = c.scale;
        slot->ImagePinch = c.pinch;
        slot->CenterX = c.cx;
        slot->CenterY = c.cy;
        e->setModelMedia(slot);
        SCOPED_TRACE(std::to_string(c.scale) + " " + std::to_string(c.pinch) + " " + std::to_string(c.cx) + " " + std::to_string(c.cy));
        EXPECT_EQ(e->as, c.scale);
        EXPECT_EQ(e->pinch, c.pinch);
        const auto& v = *e->changeImageView()->showImgView;
        // Not framed yet: nothing is shown (and no zero scale is set) until the picture is fitted.
        const CGAffineTransform expected = c.pinch == 0 ? CGAffineTransformMakeRotation(c.scale)
                                                        : CGAffineTransformScale(CGAffineTransformMakeRotation(c.scale), c.pinch, c.pinch);
        EXPECT_EQ(v.isHidden(), c.pinch == 0);
        // For a rotation of 0.3 and a zoom of 2, a and d are 2 cos 0.3 = 1.911, b is 2 sin 0.3 =
        // 0.591 and c is -0.591.
        const CGAffineTransform t = v.transform();
        EXPECT_NEAR(t.a, expected.a, 1e-9);
        EXPECT_NEAR(t.b, expected.b, 1e-9);
        EXPECT_NEAR(t.c, expected.c, 1e-9);
        EXPECT_NEAR(t.d, expected.d, 1e-9);
        const CGSize size = e->bounds().size;
        if (c.centreMoves) {
            EXPECT_DOUBLE_EQ(v.center().x, c.cx);
            EXPECT_DOUBLE_EQ(v.center().y, c.cy);
        } else {
            EXPECT_DOUBLE_EQ(v.center().x, size.width / 2);
            EXPECT_DOUBLE_EQ(v.center().y, size.height / 2);
        }
    }
}

TEST_F(PictureElementTest, ALocalOriginalIsFittedAndTheFramedFileShowsThePatternWhereTheFramingPutsIt)
{
    const std::string photo = writePhoto("photo.png", quadrants(200, 160));
    // Nothing is served at the OriginalImage address, so the picture can come from the local file
    // alone.
    auto page = pageFrom(onePicture({ { "contount", photo }, { "OriginalImage", "http://127.0.0.1:1/never.png" }, { "Uri", "http://127.0.0.1:1/old.jpg" } }));
    auto canvas = makeCanvas(canvasFrame(), editor, 0, page);
    auto e = pictureAt(canvas, 0);
    ASSERT_TRUE(e);
    const CGSize size = e->bounds().size;
    EXPECT_DOUBLE_EQ(e->pinch, RZEditImageView::fitScale(size, CGSizeMake(200, 160)));
    EXPECT_DOUBLE_EQ(e->centerPointX, size.width / 2);
    EXPECT_DOUBLE_EQ(e->centerPointY, size.height / 2);
    EXPECT_FALSE(e->media()->countImagePath) << "nothing is written until the framing changes";
    EXPECT_EQ(e->media()->Uri, "http://127.0.0.1:1/old.jpg") << "a local path is no address";

    // getImagePath draws the current framing, writes it to disk and sets countImagePath. The name
    // is built from the work's ID and the element's guid, so it does not change between writes.
    ASSERT_TRUE(e->getImagePath());
    const std::string expectedPath = Sandbox::cachesDirectory() + "/77/" + e->uploadImageGuid() + ".jpg";
    EXPECT_EQ(e->media()->countImagePath, expectedPath);
    auto file = framedFile(*e->media());
    ASSERT_TRUE(file);
    // Optional copy for looking at the result by eye; it runs when the variable names a folder and
    // replaces an earlier copy.
    if (const char* dir = std::getenv("FOLIO_PICTURE_SHOTS"))
        std::filesystem::copy_file(*e->media()->countImagePath, std::string(dir) + "/framed.jpg", std::filesystem::copy_options::overwrite_existing);
    const auto& img = file->CGImage();
    // The file has three pixels for each point of the slot. The tolerance of 1 covers rounding of
    // a size that is not whole.
    EXPECT_NEAR(double(img->width()), 3 * size.width, 1.0);
    EXPECT_NEAR(double(img->height()), 3 * size.height, 1.0);
    // Takes a place in points and reads the pixel three times as far in: 10 points is pixel 30.
    // The samples lie in the middle of each quarter, away from the edges where colours blend.
    auto at = [&](const std::shared_ptr<UIImage>& f, double xPoints, double yPoints) { return f->CGImage()->pixelAt(size_t(xPoints * 3), size_t(yPoints * 3)); };
    const double w = size.width, h = size.height;
    EXPECT_TRUE(near(at(file, w * 0.25, h * 0.25), 220, 0, 0)) << std::hex << at(file, w * 0.25, h * 0.25);
    EXPECT_TRUE(near(at(file, w * 0.75, h * 0.25), 0, 200, 0));
    EXPECT_TRUE(near(at(file, w * 0.25, h * 0.75), 0, 0, 220));
    EXPECT_TRUE(near(at(file, w * 0.75, h * 0.75), 230, 220, 0));

    // The picture moved 20 points to the right: the red quarter now reaches to W / 2 + 20.
    auto& v = *e->changeImageView()->showImgView;
    // The picture has the slot's 100 : 80 shape, so its quarters met at W / 2 before. With the
    // edge now at W / 2 + 20, the sample at W / 2 + 10 turns from green to red, while the one at W
    // / 2 + 30 stays in the yellow quarter.
    v.setCenter(CGPointMake(v.center().x + 20, v.center().y));
    ASSERT_TRUE(e->getImagePath());
    EXPECT_EQ(e->media()->countImagePath, expectedPath) << "the same name is written again";
    auto moved = framedFile(*e->media());
    ASSERT_TRUE(moved);
    EXPECT_TRUE(near(at(moved, w / 2 + 10, h * 0.25), 220, 0, 0)) << std::hex << at(moved, w / 2 + 10, h * 0.25);
    EXPECT_TRUE(near(at(moved, w / 2 + 30, h * 0.75), 230, 220, 0));
    // file was decoded before the second write, so it still holds the old pixels although the path
    // now leads to the new ones.
    EXPECT_TRUE(near(at(file, w / 2 + 10, h * 0.25), 0, 200, 0)) << "before the move it was green there";
}

TEST_F(PictureElementTest, TheStoredFilterIsShownAlsoWhenTheSameAddressComesTwice)
{
    const std::string photo = writePhoto("photo.png", quadrants(200, 160));
    auto page = pageFrom(onePicture({ { "contount", photo }, { "OriginalImage", "http://127.0.0.1:1/same.png" }, { "filterName", "CIPhotoEffectMono" } }));
    auto canvas = makeCanvas(canvasFrame(), editor, 0, page);
    auto e = pictureAt(canvas, 0);
    ASSERT_TRUE(e);
    // Grey means that the three channels lie within 2 of each other. The lower limit on red keeps
    // a black or empty pixel from passing. The sample sits in the red quarter, so an unfiltered
    // picture fails clearly.
    auto grey = [](const std::shared_ptr<UIImage>& p) {
        const uint32_t c = p->CGImage()->pixelAt(10, 10);
        return std::abs(int(redOf(c)) - int(greenOf(c))) <= 2 && std::abs(int(greenOf(c)) - int(blueOf(c))) <= 2 && redOf(c) > 10;
    };
    ASSERT_TRUE(e->changeImageView()->showImgView->image());
    EXPECT_TRUE(grey(e->changeImageView()->showImgView->image()));
    // The address equals the one already bound. Setting it again must not put the unfiltered
    // picture back on screen.
    e->setOriginalImage(std::string("http://127.0.0.1:1/same.png"));
    EXPECT_TRUE(grey(e->changeImageView()->showImgView->image())) << "the filter is kept";
    ASSERT_TRUE(e->getImagePath());
    EXPECT_TRUE(grey(framedFile(*e->media()))) << "and the framed file is filtered";
    EXPECT_FALSE(grey(e->originalPicture())) << "the unfiltered picture is kept for the filter strip";
}

TEST_F(PictureElementTest, ADownloadedOriginalIsFitted)
{
    const std::string url = servePhoto("original.png", quadrants(100, 400));
    auto canvas = makeCanvas(canvasFrame(), editor, 0, pageFrom(onePicture({ { "OriginalImage", url } })));
    auto e = pictureAt(canvas, 0);
    ASSERT_TRUE(e);
    // The download ends later, so the view is still empty right after the build; the fit can
    // follow just when the size is known.
    EXPECT_FALSE(e->changeImageView()->showImgView->image());
    ASSERT_TRUE(waitFor([&] { return e->changeImageView()->showImgView->image() != nullptr; }));
    EXPECT_DOUBLE_EQ(e->pinch, RZEditImageView::fitScale(e->bounds().size, CGSizeMake(100, 400)));
    EXPECT_FALSE(e->ac()->isAnimating());
}

// Two ways to fail: an address that leads to nothing, and a file that is served as image/png but
// cannot be decoded. Both have to end in the same state, with the spinner stopped and the media as
// it was.
TEST_F(PictureElementTest, AnOriginalThatIsNoPictureLeavesNoFitNoFileAndNoCommit)
{
    const std::string notAPicture = server.storePicture("broken.png", "this is not a picture", "image/png");
    const std::string missing = server.baseURL() + "/no/such/picture.png";
    for (const std::string& url : { missing, notAPicture }) {
        SCOPED_TRACE(url);
        // Each round gets its own editor, so its save count starts from 0.
        auto editorHere = std::make_shared<RecordingEditor>();
        auto page = pageFrom(onePicture({ { "OriginalImage", url }, { "isLayoutChange", 1 } }));
        auto canvas = makeCanvas(canvasFrame(), editorHere, 0, page);
        auto e = pictureAt(canvas, 0);
        ASSERT_TRUE(e);
        // Shows that a download has started. Without this check, the wait for the spinner to stop
        // could succeed before anything was tried.
        ASSERT_TRUE(e->ac()->isAnimating());
        ASSERT_TRUE(waitFor([&] { return !e->ac()->isAnimating(); }));
        EXPECT_EQ(e->pinch, 0) << "no fit on a zero size";
        EXPECT_FALSE(e->changeImageView()->showImgView->image());
        EXPECT_FALSE(e->media()->countImagePath);
        EXPECT_EQ(e->media()->isLayoutChange, 1) << "the switch still waits for a picture";
        EXPECT_EQ(editorHere->count("save"), 1u) << "only the build's report";
        EXPECT_FALSE(e->getImagePath()) << "no file without a picture";
    }
}

TEST_F(PictureElementTest, AnUnreadableOrOutsideFileIsNeitherShownNorUploaded)
{
    const std::string empty = Sandbox::cachesDirectory() + "/empty.jpg";
    ASSERT_TRUE(NSData::writeToFile("", empty));
    const std::filesystem::path outside = tempDir / "outside.png";
    // A valid picture, so its place outside the home is the one reason to refuse it.
    ASSERT_TRUE(NSData::writeToFile(CGImageEncodePNG(quadrants(20, 20)->CGImage()), outside.string()));
    EXPECT_FALSE(RZEditImageView::readLocalPicture(empty));
    EXPECT_FALSE(RZEditImageView::readLocalPicture(outside.string())) << "outside the app's home";
    // The text begins with the home folder, but ".." leads out of it again. Comparing the start of
    // the path is therefore not enough; it has to be resolved first.
    EXPECT_FALSE(RZEditImageView::readLocalPicture(homeDir.string() + "/../outside.png"));
    EXPECT_TRUE(RZEditImageView::readLocalPicture(writePhoto("inside.png", quadrants(20, 20))));

    for (const std::string& path : { empty, outside.string() }) {
        SCOPED_TRACE(path);
        auto editorHere = std::make_shared<RecordingEditor>();
        auto canvas = makeCanvas(canvasFrame(), editorHere, 0, pageFrom(onePicture(Json::object())));
        auto e = pictureAt(canvas, 0);
        // Clears what the build sent, so the upload check below sees just the requests that
        // setOriginalImagePath causes.
        server.clearRequests();
        e->setOriginalImagePath(path);
        // Gives an upload or commit started by mistake the time to show up before its absence is
        // checked.
        settle();
        EXPECT_EQ(editorHere->count("save"), 1u) << "nothing committed";
        EXPECT_FALSE(e->media()->originalImagePath);
        EXPECT_FALSE(e->media()->countImagePath);
        EXPECT_FALSE(e->hasDownLoadMask());
        EXPECT_TRUE(server.requestsTo("/upyun/folio").empty());
    }
    // A stored source outside the home is not read: the original is downloaded instead.
    const std::string url = servePhoto("original.png", quadrants(40, 40));
    auto canvas = makeCanvas(canvasFrame(), editor, 0, pageFrom(onePicture({ { "contount", outside.string() }, { "OriginalImage", url } })));
    auto e = pictureAt(canvas, 0);
    EXPECT_TRUE(e->ac()->isAnimating());
    ASSERT_TRUE(waitFor([&] { return !e->ac()->isAnimating(); }));
    EXPECT_TRUE(e->changeImageView()->showImgView->image());
}

TEST_F(PictureElementTest, ASwitchedLayoutKeepsItsFlagUntilThePictureIsFittedAndWritten)
{
    const std::string url = servePhoto("original.png", quadrants(300, 200));
    // Keeps the picture away long enough for a layout pass to come first. The zoom of 5 and the
    // rotation of 0.4 stand for the framing of the former layout.
    server.failNext("original.png", orchid::Fault::delay(300));
    auto page = pageFrom(onePicture({ { "OriginalImage", url }, { "isLayoutChange", 1 }, { "ImagePinch", 5 }, { "ImageScale", 0.4 } }));
    auto canvas = makeCanvas(canvasFrame(), editor, 0, page);
    auto e = pictureAt(canvas, 0);
    ASSERT_TRUE(e);
    // The first layout comes before the picture.
    e->setNeedsLayout();
    // Without a picture this pass must neither clear the flag nor commit, or the refit would be
    // lost when the picture arrives.
    e->layoutIfNeeded();
    EXPECT_EQ(e->media()->isLayoutChange, 1);
    EXPECT_EQ(editor->count("save"), 1u);
    // The flag drops to 0 after the fit, so it serves as the sign that zoom, file and commit can
    // be checked.
    ASSERT_TRUE(waitFor([&] { return e->media()->isLayoutChange == 0; }));
    EXPECT_DOUBLE_EQ(e->pinch, RZEditImageView::fitScale(e->bounds().size, CGSizeMake(300, 200))) << "the old zoom is replaced";
    ASSERT_TRUE(e->media()->countImagePath);
    EXPECT_TRUE(std::filesystem::exists(*e->media()->countImagePath));
    EXPECT_EQ(editor->count("save"), 2u) << "the fitted picture is committed";
    // Compares pointers: the page holds the element's own media, so what was committed is what the
    // page will save.
    EXPECT_EQ(page->Medias[0], e->media());
}

TEST_F(PictureElementTest, CommitsOfAPageBuildAreHeldAndSavedOnce)
{
    const std::string a = writePhoto("a.png", quadrants(200, 160));
    const std::string b = writePhoto("b.png", quadrants(160, 200));
    // With a local file the picture is ready during the build, and isLayoutChange makes each
    // element refit and commit. Both commits thus fall into the time when the page is still
    // incomplete.
    Json page = onePicture({ { "contount", a }, { "OriginalImage", "http://127.0.0.1:1/a.png" }, { "isLayoutChange", 1 } });
    Json second = page["Medias"][0];
    second["contount"] = b;
    second["Guid"] = "pic-2";
    second["X"] = 140;
    page["Medias"].push_back(second);
    page["Medias"].push_back(Json { { "Category", 1 }, { "Text", "标题" }, { "X", 0 }, { "Y", 0 }, { "W", 100 }, { "H", 20 } });
    auto model = pageFrom(page);
    auto canvas = makeCanvas(canvasFrame(), editor, 0, model);
    // Without the hold, the two pictures could each add a save to the build's own. Three medias in
    // that one save show that it came after the last element, the text, was in place.
    EXPECT_EQ(editor->count("save"), 1u) << "one Save report for the build and its commits";
    ASSERT_EQ(editor->savedCounts.size(), 1u);
    EXPECT_EQ(editor->savedCounts[0], 3u) << "the page was never saved half built";
    // Stops at 2 because the third element is a text, for which pictureAt gives null.
    for (size_t i = 0; i < 2; ++i) {
        auto e = pictureAt(canvas, i);
        ASSERT_TRUE(e);
        EXPECT_EQ(model->Medias[i], e->media());
        EXPECT_EQ(e->media()->isLayoutChange, 0);
        ASSERT_TRUE(e->media()->countImagePath);
        EXPECT_TRUE(std::filesystem::exists(*e->media()->countImagePath));
    }
}

TEST_F(PictureElementTest, APendingOriginalIsShownWithItsFramingAndUploadedAgain)
{
    const std::string photo = writePhoto("pending.png", quadrants(200, 160));
    // originalImagePath marks a picture whose upload has not finished. Its zoom is not 0, so the
    // stored framing is kept and no new fit takes place.
    auto page = pageFrom(onePicture({ { "originalImagePath", photo }, { "contount", photo }, { "ImagePinch", 1.7 }, { "ImageScale", 0.2 },
        { "CenterX", 30 }, { "CenterY", 40 }, { "OriginalImage", "http://127.0.0.1:1/old-original.png" } }));
    auto canvas = makeCanvas(canvasFrame(), editor, 0, page);
    auto e = pictureAt(canvas, 0);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->pinch, 1.7);
    EXPECT_EQ(e->as, 0.2);
    const auto& v = *e->changeImageView()->showImgView;
    EXPECT_TRUE(v.image());
    const CGAffineTransform expected = CGAffineTransformScale(CGAffineTransformMakeRotation(0.2), 1.7, 1.7);
    EXPECT_NEAR(v.transform().a, expected.a, 1e-9);
    EXPECT_NEAR(v.transform().b, expected.b, 1e-9);
    EXPECT_EQ(v.center().x, 30);
    EXPECT_EQ(v.center().y, 40);
    EXPECT_TRUE(e->hasDownLoadMask());
    // The slot is looked up in the page on every pass, so the wait does not depend on a media
    // object taken before the upload. The path disappears when the upload has succeeded.
    ASSERT_TRUE(waitFor([&] { return !page->Medias[0]->originalImagePath; }));
    const auto& m = *page->Medias[0];
    ASSERT_TRUE(m.OriginalImage);
    EXPECT_NE(*m.OriginalImage, "http://127.0.0.1:1/old-original.png");
    EXPECT_EQ(server.uploadedObject(*m.OriginalImage), NSData::dataWithContentsOfFile(photo));
    EXPECT_EQ(m.contount, photo);
    EXPECT_EQ(m.ImagePinch, 1.7) << "the framing stays";
    EXPECT_EQ(m.ImageScale, 0.2);
    EXPECT_EQ(m.CenterX, 30);
}

TEST_F(PictureElementTest, TheFramedFileNamesItsPathOnlyAfterASuccessfulWrite)
{
    const std::string photo = writePhoto("photo.png", quadrants(200, 160));
    auto canvas = makeCanvas(canvasFrame(), editor, 0, pageFrom(onePicture({ { "contount", photo }, { "OriginalImage", "http://127.0.0.1:1/p.png" } })));
    auto e = pictureAt(canvas, 0);
    ASSERT_TRUE(e->getImagePath());
    // Kept for the end of the test, where the same name has to come back after the failed write.
    const std::string first = *e->media()->countImagePath;
    // The work's folder cannot be made: a file stands where it belongs.
    std::filesystem::remove_all(Sandbox::cachesDirectory() + "/77");
    // A plain file with the folder's name makes creating the folder fail. The path from the first
    // write is still set at this point, so the failing call has to clear it, not just leave it
    // alone.
    ASSERT_TRUE(NSData::writeToFile("in the way", Sandbox::cachesDirectory() + "/77"));
    EXPECT_FALSE(e->getImagePath());
    EXPECT_FALSE(e->media()->countImagePath) << "no path to a file that was not written";
    std::filesystem::remove(Sandbox::cachesDirectory() + "/77");
    // With the obstacle gone, the next call makes the folder again and writes normally, so a
    // failed write leaves nothing behind that blocks later ones.
    ASSERT_TRUE(e->getImagePath());
    EXPECT_EQ(e->media()->countImagePath, first);
    EXPECT_TRUE(std::filesystem::is_directory(Sandbox::cachesDirectory() + "/77")) << "the folder is made when missing";
}

} // namespace
