// The demo account's work of every element family: each page is built on its own catalogue layout
// and shows its element with the pictures the stand-in serves (the 2000 x 1000 panorama, the mask
// with alpha, the map service's picture, the video and button pictures).
#include "MotionTestSupport.h"

#include <DemoService.h>
#include <Edit/Model/RZPublishModel.h>
#include <Edit/View/EditCellViews/RZEditGravityView.h>
#include <Edit/View/EditCellViews/RZEditMapView.h>
#include <Edit/View/EditCellViews/RZEditMaskView.h>
#include <Edit/View/EditCellViews/RZEditSignUpView.h>
#include <Edit/View/EditCellViews/RZEditSignupAdvancedView.h>
#include <Edit/View/EditCellViews/RZEditVideoView.h>
#include <CoreMotion/CMMotionManager.h>
#include <Network/HTTPClient.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIImageView.h>

#include <typeinfo>

using namespace motion_test;

namespace {

// Keeps the motion tests' helpers but runs against the demo service's own data instead of pages
// made up in the test.
class DemoWorkTest : public MotionTest {
protected:
    // Calls CanvasTest::SetUp directly and so skips the one of MotionTest. The order matters: the
    // server has to run before its configuration can be read, and the reset has to come before the
    // override, which it would otherwise undo.
    void SetUp() override
    {
        // The demo service starts its own stand-in.
        CanvasTest::SetUp();
        NSDate::useSystemNow();
        ASSERT_TRUE(DemoService::start(server));
        RZServiceConfig::reset();
        RZServiceConfig::overrideConfiguration(server.serviceConfiguration());
        RZUploadProvider::invalidate();
        RZNetWorkTool::hooks() = {};
        // Gives the test an image cache inside its temporary directory, so its pictures are kept
        // apart from those of other caches.
        ImageManager::setImageCache(ImageCache::createWithDirectory((tempDir / "images").string()));
        host = std::make_unique<HeadlessHost>(HostOptions { CGSizeMake(375, 667), 2, false });
        editor = std::make_shared<PresentingEditor>();
    }
    // Turns the asynchronous request into a plain call by running the loop until the answer is
    // there or the wait ends. A timeout, a missing response and an unsuccessful status all give an
    // empty string, so callers have to check what they make of it.
    std::string fetch(const std::string& url)
    {
        HTTPRequest request;
        request.url = url;
        std::optional<HTTPResult> got;
        HTTPClient::send(request, [&](const HTTPResult& r) { got = r; });
        runUntil([&] { return got.has_value(); }, 10);
        return got && got->response && got->response->isSuccessStatus() ? got->response->body : std::string();
    }
};

TEST_F(DemoWorkTest, EveryElementFamilyHasAPageOnItsOwnCatalogueLayout)
{
    bool booted = false;
    // The flag says that the start has ended, not that it succeeded, as the callback ignores its
    // argument. The canvases below need the catalogue, so nothing is built before this.
    RZNetWorkTool::bootStart([&](bool) { booted = true; });
    ASSERT_TRUE(runUntil([&] { return booted; }, 20));
    Json works = server.state()["works"];
    Json demo;
    // The works are keyed by ID, so the demo work is searched for by name. Without a match demo
    // stays null and the next check stops the test.
    for (auto it = works.begin(); it != works.end(); ++it)
        if (it.value().value("Name", "") == "元素一览")
            demo = it.value();
    ASSERT_TRUE(demo.is_object());
    auto work = NSObjectDictAndModel::modelWithKeyValues<RZPublishModel>(demo);
    ASSERT_TRUE(work);
    // Must stop the test on a mismatch, because the loop uses the page's index to read the table
    // of expectations.
    ASSERT_EQ(work->Pages.size(), 8u);

    // One row for each page, in page order, with the categories in the order of the page's
    // elements.
    struct Expect {
        int64_t layout;
        const char* label;
        std::vector<int64_t> categories;
    } expected[] = {
        { 9101, "文字", { 1, 7, 56 } }, { 9102, "图片与遮罩", { 2, 60, 1 } }, { 9103, "多图", { 8 } }, { 9104, "替换图", { 9 } },
        { 9105, "地图", { 3 } }, { 9106, "视频", { 5 } }, { 9107, "报名", { 11, 6 } }, { 9108, "全景", { 100 } },
    };
    for (size_t i = 0; i < work->Pages.size(); ++i) {
        auto page = work->Pages[i];
        SCOPED_TRACE(expected[i].label);
        EXPECT_EQ(page->LayoutID, expected[i].layout);
        auto canvas = makeCanvas(canvasFrame(), editor, int64_t(i), page, work->ID, work->ThemeId);
        window = UIWindow::create(CGRectMake(0, 0, 375, 667));
        window->addSubview(canvas);
        window->makeKeyAndVisible();
        ASSERT_TRUE(canvas->layout);
        EXPECT_EQ(canvas->layout->Label, expected[i].label) << "the catalogue's layout, not one rebuilt from the page";
        ASSERT_EQ(canvas->editViews.size(), expected[i].categories.size());
        for (size_t k = 0; k < expected[i].categories.size(); ++k) {
            ASSERT_TRUE(canvas->editViews[k]);
            EXPECT_EQ(canvas->editViews[k]->media()->Category, expected[i].categories[k]);
            // Makes a fresh view for the category and compares runtime types, so the table need
            // not name view classes. typeid on a reference to a polymorphic object gives the type
            // of the actual object, not RZEditBasicView.
            auto sample = RZElementKindFor(expected[i].categories[k])->make();
            const RZEditBasicView& made = *canvas->editViews[k];
            EXPECT_STREQ(typeid(made).name(), typeid(*sample).name());
        }
        host->advance(0.2);
        // The count is also 0 when nothing has been asked for yet, so time is advanced once before
        // this wait, and again afterwards before the screen is drawn.
        waitFor([] { return ImageManager::pendingLoads() == 0; });
        host->advance(0.6);
        keep(host->renderScreen(), std::string("demo-elements-") + std::to_string(i + 1) + ".png");

        // Each cast gives null for other kinds of view, so a page runs just the checks that fit
        // its first element.
        if (auto pano = std::dynamic_pointer_cast<RZEditGravityView>(canvas->editViews[0])) {
            // 2000 / 1000 = 2, so a view 300 high must show the panorama 600 wide.
            EXPECT_NEAR(pano->shownWidth(), 2 * pano->bounds().size.height, 1e-6) << "the 2000 x 1000 panorama";
            EXPECT_TRUE(pano->motionManager && pano->motionManager->isGyroActive());
        }
        if (auto map = std::dynamic_pointer_cast<RZEditMapView>(canvas->editViews[0])) {
            EXPECT_EQ(map->signUPtitleLabel->text(), "中心广场");
            EXPECT_TRUE(map->imageView->image()) << "the map service's picture";
        }
        if (auto video = std::dynamic_pointer_cast<RZEditVideoView>(canvas->editViews[0])) {
            EXPECT_TRUE(video->imageView->image());
        }
        if (auto form = std::dynamic_pointer_cast<RZEditSignupAdvancedView>(canvas->editViews[0])) {
            EXPECT_TRUE(form->imageView->image());
        }
        if (page->LayoutID == 9102) {
            // The table lists this page as 2, 60, 1, so view 0 is the picture and view 1 the mask.
            auto mask = std::dynamic_pointer_cast<RZEditMaskView>(canvas->editViews[1]);
            ASSERT_TRUE(mask);
            EXPECT_EQ(canvas->maskUrlOf(*canvas->editViews[0]), mask->media()->Uri) << "the special mask lends the picture its address";
            auto picture = UIImage::imageWithData(fetch(*mask->media()->Uri));
            // A failed fetch gives empty data, which has to end here, before any pixel is read.
            ASSERT_TRUE(picture);
            EXPECT_EQ(alphaOf(pixel(picture, 2, 2)), 0u) << "clear outside the round window";
            EXPECT_EQ(alphaOf(pixel(picture, 150, 150)), 255u);
        }
        canvas->removeFromSuperview();
    }
}

} // namespace
