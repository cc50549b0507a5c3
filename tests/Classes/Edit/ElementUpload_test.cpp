// The element's picture upload against the local stand-in: the local copy, the progress mask, the
// commit, the error view, a late answer after the page was rebuilt, and a pending original resumed.
#include "CanvasTestSupport.h"

#include <Foundation/NSData.h>
#include <Foundation/NSDate.h>
#include <Foundation/NSUserDefaults.h>
#include <Foundation/Sandbox.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZUploadProvider.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <OrchidLocal.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIWindow.h>
#include <Host/HeadlessHost.h>

#include "../UIKit/UIKitTestSupport.h"

#include <cstdlib>
#include <filesystem>

using namespace canvas_test;
using namespace uikit_test;

namespace {

// Drives an element's picture upload against a local server and checks it from three sides: the
// delegate calls, the element's own views and media, and the objects the server received. The
// recorder keeps the delegate calls as strings in arrival order, so a test can compare a whole
// sequence at once. The fixture starts the server, points the service configuration at it and
// signs a user in before a test makes an element. Answers arrive through the main run loop, so the
// tests pump it until a condition holds. The later tests build canvases over one page and ask
// which media object receives the answer.
struct UploadRecorder : RZEditBasicViewDelegate {
    std::vector<std::string> calls;
    void editBasicView(const std::shared_ptr<RZEditBasicView>&, const std::shared_ptr<RZPublishMedias>&) override { calls.push_back("will"); }
    void changePublishMedia(const std::shared_ptr<RZPublishMedias>& m, int64_t i) override
    {
        // The index is part of the text, so "commit:2" also proves that the element's own index
        // was passed on.
        calls.push_back("commit:" + std::to_string(i));
        committed = m;
    }
    void editBasicViewDidUploadedWith(const std::shared_ptr<RZEditBasicView>&, const std::shared_ptr<RZPublishMedias>&) override { calls.push_back("did"); }
    void editBasicViewUploadFailWith(const std::shared_ptr<RZEditBasicView>&, const std::shared_ptr<RZPublishMedias>&, const std::string&) override
    {
        calls.push_back("fail");
    }
    // Null until a commit arrives, which makes it the signal the tests wait on as well as the
    // value they check.
    std::shared_ptr<RZPublishMedias> committed;
};

// The configuration, provider, hooks and sign-in are reached through static calls and outlive a
// test, so both SetUp and TearDown put them back. A new static setting used by the upload needs
// the same treatment in both places.
class ElementUploadTest : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        NSDate::useSystemNow();
        // The server has to run before its configuration is read two lines below. A failed start
        // ends the set-up here.
        ASSERT_GT(server.start(), 0);
        RZServiceConfig::reset();
        RZServiceConfig::overrideConfiguration(server.serviceConfiguration());
        // Dropped after the configuration has changed, so that a provider kept from an earlier
        // test is not used with this server.
        RZUploadProvider::invalidate();
        RZNetWorkTool::hooks() = {};
        const int64_t user = server.addUser("tester", "secret1", "Tester");
        Json profile = { { "Id", user }, { "nickname", "Tester" } };
        // The token and the archived profile carry the same user id, the one the server has just
        // handed out.
        RZUserInfoModel::archiveUserIfo(server.issueToken(user), profile, std::nullopt);
        recorder = std::make_shared<UploadRecorder>();
    }
    void TearDown() override
    {
        // The condition never holds, so this simply runs the loop for 0.05 seconds. Callbacks
        // still on their way then land while the server and the recorder exist.
        runUntil([] { return false; }, 0.05);
        server.stop();
        RZUserInfoModel::removeSignIn();
        RZServiceConfig::reset();
        RZUploadProvider::invalidate();
        RZNetWorkTool::hooks() = {};
        NSUserDefaults::resetStandardUserDefaults();
        CanvasTest::TearDown();
    }
    // The index 2, Type 1 and Guid "template" are starting values the tests compare with later: a
    // commit turns the Type into 2 and replaces the Guid, a failure leaves the Type at 1.
    std::shared_ptr<RZEditBasicView> element(double w = 100, double h = 80)
    {
        auto e = RZEditBasicView::initWithFrame();
        e->setFrame(CGRectMake(0, 0, w, h));
        e->delegate = recorder;
        e->index = 2;
        e->media()->Type = 1;
        e->media()->Guid = "template";
        return e;
    }
    // Waits up to 10 seconds and returns whether the condition held. The drain afterwards lets
    // work that was queued behind the deciding callback run too, so asserts about later calls or
    // views do not depend on timing.
    bool waitFor(const std::function<bool()>& done)
    {
        bool ok = runUntil(done, 10);
        RunLoop::main().drain();
        return ok;
    }
    orchid::OrchidLocal server;
    // Owned by the fixture, so the delegate outlives the elements that a test holds in local
    // variables.
    std::shared_ptr<UploadRecorder> recorder;
};

TEST_F(ElementUploadTest, APictureIsWrittenUploadedAndCommitted)
{
    auto e = element();
    auto picture = solidImage(40, 30, argb(255, 200, 40, 40));
    e->setImage(picture);
    EXPECT_EQ(e->image, picture);
    // From here to the check of the file no loop has run yet, so the mask and the local copy must
    // already be there when setImage returns.
    ASSERT_TRUE(e->hasDownLoadMask());
    EXPECT_EQ(e->downLoadMask()->superview(), e);
    // The mask starts over the full height of the element, 80 of 80.
    EXPECT_EQ(e->downLoadMask()->frame().size.height, 80);
    EXPECT_NEAR(e->downLoadMask()->alpha(), 0.4, 1e-6);
    const std::string path = Sandbox::cachesDirectory() + "/" + e->anewGuid();
    ASSERT_TRUE(std::filesystem::exists(path)) << "the local copy has no extension";
    ASSERT_TRUE(waitFor([&] { return recorder->committed != nullptr; }));
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "will", "commit:2", "did" }));
    const auto& m = *e->media();
    ASSERT_TRUE(m.Uri);
    // The Guid that names the local file becomes the media's Guid on commit, which keeps the copy
    // findable from the media.
    EXPECT_EQ(m.Guid, e->anewGuid());
    EXPECT_NE(m.Guid, "template");
    EXPECT_EQ(m.Type, 2);
    // Compared byte for byte with the local copy: the upload sends the file as written, without
    // encoding the picture a second time.
    EXPECT_EQ(server.uploadedObject(*m.Uri), NSData::dataWithContentsOfFile(path));
    EXPECT_FALSE(e->hasDownLoadMask());
    EXPECT_TRUE(std::filesystem::exists(path)) << "the copy is kept";
}

TEST_F(ElementUploadTest, APendingCommitRunsInsteadOfTheOwnCommit)
{
    auto e = element();
    int runs = 0;
    // With this block set, a finished upload calls it and leaves out the element's own commit, so
    // neither the delegate's commit nor the removal of the mask takes place.
    e->mediaSucceedBlock = [&] { ++runs; };
    e->setImage(solidImage(10, 10, argb(255, 0, 0, 255)));
    ASSERT_TRUE(waitFor([&] { return runs == 1; }));
    EXPECT_EQ(recorder->committed, nullptr);
    EXPECT_TRUE(e->hasDownLoadMask()) << "the mask stays";
}

TEST_F(ElementUploadTest, ProgressUncoversThePictureFromTheBottom)
{
    // The picture under its mask at 0.25: the top three quarters dark, the rest as it is.
    auto holder = UIView::create(CGRectMake(0, 0, 100, 80));
    auto e = element();
    auto photo = UIImageView::create(e->bounds());
    photo->setImage(solidImage(100, 80, argb(255, 250, 250, 250)));
    e->addSubview(photo);
    holder->addSubview(e);
    // No upload runs in this test, so the mask is put in by hand. It goes in after the photo in
    // order to lie above it.
    e->addSubview(e->downLoadMask());
    // The mask keeps the share still to be sent: 80 * (1 - 0.25) = 60 points, measured from the
    // top.
    e->uploadProgress(0.25);
    EXPECT_EQ(e->downLoadMask()->frame().size.height, 60);
    EXPECT_EQ(e->downLoadMask()->frame().origin.y, 0);
    // Scale 4 gives pixel rows on both sides of the mask's edge. The edge at 60 points is row 240,
    // and the samples at 59.5 and 60.5 points are rows 238 and 242.
    UIGraphicsBeginImageContextWithOptions(holder->bounds().size, true, 4);
    holder->layer()->renderInContext(UIGraphicsGetCurrentContext());
    auto shot = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    const char* keep = std::getenv("FOLIO_CANVAS_SHOTS");
    ASSERT_TRUE(NSData::writeToFile(*UIImagePNGRepresentation(shot), ((keep && *keep ? std::filesystem::path(keep) : tempDir) / "upload-mask.png").string()));
    auto at = [&](double x, double y) { return pixel(shot, size_t(x * 4), size_t(y * 4)); };
    // A dark mask of alpha 0.4 lets 0.6 of the photo through: 250 * 0.6 = 150.
    EXPECT_NEAR(redOf(at(50, 30)), 250 * 0.6, 2);
    EXPECT_NEAR(redOf(at(50, 59.5)), 150, 2);
    EXPECT_EQ(redOf(at(50, 60.5)), 250u);
    EXPECT_EQ(redOf(at(50, 70)), 250u);
    e->uploadProgress(1);
    EXPECT_EQ(e->downLoadMask()->frame().size.height, 0);
}

TEST_F(ElementUploadTest, AFailureShowsTheErrorViewAndLeavesTheMedia)
{
    server.setUploadProvider("upyun");
    // Two faults, one for each of the first two uploads below. The third upload finds none left
    // and goes through, so a retry inside an upload would upset these numbers.
    server.failNext("/upyun/folio", orchid::Fault::status(500), 2);
    auto e = element();
    // An address from before the upload, there to show that a failure does not overwrite it.
    e->media()->Uri = "http://old/picture.jpg";
    e->setImage(solidImage(10, 10, argb(255, 0, 255, 0)));
    ASSERT_TRUE(waitFor([&] { return e->hasErrorView() && !e->errorView()->isHidden(); }));
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "will", "fail" }));
    EXPECT_EQ(e->media()->Uri, "http://old/picture.jpg");
    EXPECT_EQ(e->media()->Type, 1);
    EXPECT_TRUE(e->hasDownLoadMask()) << "the mask stays as it was";
    auto view = e->errorView();
    EXPECT_EQ(view->superview(), e);
    EXPECT_EQ(e->subviews().back(), view) << "above the mask";
    auto label = std::dynamic_pointer_cast<UILabel>(view->subviews().at(0));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "上传出错,点击重新上传");
    EXPECT_NEAR(label->frame().origin.y, 24, 1e-9);
    EXPECT_NEAR(label->frame().size.height, 24, 1e-9);

    // A tap on the error view hides and drops it.
    HeadlessHost host(HostOptions { CGSizeMake(375, 667), 2, false });
    auto window = UIWindow::create(CGRectMake(0, 0, 375, 667));
    // The tap is delivered through the host at a screen point, so the element has to sit in a
    // visible window first.
    window->addSubview(e);
    window->makeKeyAndVisible();
    host.tap(host.screenPointOf(view));
    host.advance(0.5);
    EXPECT_FALSE(e->hasErrorView());
    EXPECT_EQ(view->superview(), nullptr);
    e->setImage(solidImage(10, 10, argb(255, 0, 255, 0)));
    ASSERT_TRUE(waitFor([&] { return e->hasErrorView() && !e->errorView()->isHidden(); }));
    // The test still holds the dropped view, so its address cannot have been reused and the
    // comparison really tells two objects apart.
    EXPECT_NE(e->errorView(), view) << "a new error view";

    // A new upload started while the error shows leaves it in place, through its commit.
    auto shown = e->errorView();
    recorder->committed = nullptr;
    e->setImage(solidImage(10, 10, argb(255, 0, 0, 255)));
    ASSERT_TRUE(waitFor([&] { return recorder->committed != nullptr; }));
    EXPECT_EQ(e->errorView(), shown);
    EXPECT_FALSE(shown->isHidden());
    // The new upload puts its own mask in, yet the error view must still be the topmost subview.
    EXPECT_EQ(e->subviews().back(), shown);
}

// The same fixture under a second name, for the tests that go through a canvas and its page
// instead of a single element.
class LateUploadTest : public ElementUploadTest {};

TEST_F(LateUploadTest, AnAnswerAfterARebuildGoesToThePagesCurrentMedia)
{
    auto editor = std::make_shared<RecordingEditor>();
    auto page = pageFrom(Json::parse(R"({"Medias":[{"Category":1,"Text":"一","Type":1,"Guid":"t-1","X":0,"Y":0,"W":10,"H":10},
        {"Category":2,"Type":1,"Guid":"t-2","Uri":"http://old/a.jpg","X":0,"Y":0,"W":100,"H":100}]})"));
    auto first = makeCanvas(canvasFrame(), editor, 0, page);
    // Held by the test, so the element and its running upload survive the reset of the canvas that
    // made it.
    auto uploading = first->editViews[1];
    uploading->setImage(solidImage(20, 20, argb(255, 10, 20, 30)));
    // The page is rebuilt before the answer comes (a text was added, say); the old canvas goes.
    auto second = makeCanvas(canvasFrame(), editor, 0, page);
    first.reset();
    // Counted after the rebuild, so that saves made while building the canvases do not enter the
    // difference.
    const size_t saves = editor->count("save");
    ASSERT_TRUE(waitFor([&] { return uploading->media()->Type == 2; }));
    auto current = page->Medias[1];
    // The page now holds the media object of the second canvas. The uploading element has another
    // object, and the answer has to reach both.
    EXPECT_EQ(current, second->editViews[1]->media());
    ASSERT_TRUE(current->Uri);
    EXPECT_NE(current->Uri, "http://old/a.jpg");
    EXPECT_EQ(current->Uri, uploading->media()->Uri);
    EXPECT_EQ(current->Guid, uploading->anewGuid());
    EXPECT_EQ(current->Type, 2);
    EXPECT_EQ(page->Medias[0], second->editViews[0]->media()) << "the old list was not put back";
    EXPECT_EQ(editor->count("save"), saves + 1) << "saved through the canvas that shows the page";
}

TEST_F(LateUploadTest, ALingeringCanvasDoesNotPutItsListBack)
{
    auto editor = std::make_shared<RecordingEditor>();
    auto page = pageFrom(Json::parse(R"({"Medias":[{"Category":2,"Type":2,"Guid":"own","X":0,"Y":0,"W":100,"H":100}]})"));
    auto first = makeCanvas(canvasFrame(), editor, 0, page);
    auto uploading = first->editViews[0];
    uploading->setImage(solidImage(20, 20, argb(255, 10, 20, 30)));
    auto second = makeCanvas(canvasFrame(), editor, 0, page); // the old canvas stays alive
    // The media starts without a Uri, so its first value marks the end of the upload.
    ASSERT_TRUE(waitFor([&] { return uploading->media()->Uri.has_value(); }));
    EXPECT_EQ(page->Medias[0], second->editViews[0]->media());
    EXPECT_EQ(page->Medias[0]->Uri, uploading->media()->Uri);
    // This media begins with Type 2 and keeps its Guid, whereas the Type 1 media of the test
    // before took the new one.
    EXPECT_EQ(page->Medias[0]->Guid, "own");
}

TEST_F(LateUploadTest, APendingOriginalIsUploadedAgainWithItsFraming)
{
    // The caches folder lies inside the sandbox home, which is what allows the file to be read;
    // the next test has the opposite case.
    const std::string file = Sandbox::cachesDirectory() + "/picked-photo";
    ASSERT_TRUE(NSData::writeToFile(*UIImageJPEGRepresentation(solidImage(30, 30, argb(255, 90, 90, 90)), 0.5), file));
    auto editor = std::make_shared<RecordingEditor>();
    Json json = Json::parse(R"({"Medias":[{"Category":2,"Type":2,"Guid":"own","Uri":"http://old/a.jpg","ImagePinch":1.5,"ImageScale":0.2,
        "CenterX":12,"CenterY":-4,"X":0,"Y":0,"W":100,"H":100}]})");
    json["Medias"][0]["originalImagePath"] = file;
    auto page = pageFrom(json);
    auto canvas = makeCanvas(canvasFrame(), editor, 0, page);
    auto e = canvas->editViews[0];
    // Nobody called setImage: building the canvas over a media with a pending path is enough to
    // start the upload.
    EXPECT_TRUE(e->hasDownLoadMask());
    ASSERT_TRUE(waitFor([&] { return page->Medias[0]->OriginalImage.has_value(); }));
    const auto& m = *page->Medias[0];
    EXPECT_EQ(server.uploadedObject(*m.OriginalImage), NSData::dataWithContentsOfFile(file));
    // On success the path moves from originalImagePath to contount, so the next build of the page
    // finds nothing pending.
    EXPECT_EQ(m.contount, file);
    EXPECT_FALSE(m.originalImagePath);
    EXPECT_EQ(m.ImagePinch, 1.5);
    EXPECT_EQ(m.ImageScale, 0.2);
    EXPECT_EQ(m.CenterX, 12);
    EXPECT_EQ(m.CenterY, -4);
    // The answer goes into OriginalImage, while the shown picture's address stays.
    EXPECT_EQ(m.Uri, "http://old/a.jpg");
    // A total for the whole test, the building of the canvas included, unlike the difference taken
    // in the rebuild test.
    EXPECT_EQ(editor->count("save"), 2u);
}

TEST_F(LateUploadTest, APendingOriginalOutsideTheHomeIsNotRead)
{
    const std::string outside = (tempDir / "outside.jpg").string();
    ASSERT_TRUE(NSData::writeToFile(*UIImageJPEGRepresentation(solidImage(30, 30, argb(255, 90, 90, 90)), 0.5), outside));
    auto editor = std::make_shared<RecordingEditor>();
    Json json = Json::parse(R"({"Medias":[{"Category":2,"Type":2,"Guid":"own","X":0,"Y":0,"W":100,"H":100}]})");
    json["Medias"][0]["originalImagePath"] = outside;
    auto page = pageFrom(json);
    auto canvas = makeCanvas(canvasFrame(), editor, 0, page);
    // There is no event to wait for when nothing should happen, so a fixed 0.2 seconds gives an
    // unwanted request time to show up.
    runUntil([] { return false; }, 0.2);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(canvas->editViews[0]->hasDownLoadMask());
    EXPECT_EQ(page->Medias[0]->originalImagePath, outside) << "still pending, nothing lost";
}

} // namespace
