// The canvas of a stored page of the demo work and the add-page tile, rendered by the headless host
// and checked on their pixels. Set FOLIO_CANVAS_SHOTS to a folder to keep the pictures.
#include "CanvasTestSupport.h"

#include <CoreGraphics/CGImage.h>
#include <DemoService.h>
#include <Edit/Model/RZPublishModel.h>
#include <Edit/View/EditCellViews/RZEditAddPageView.h>
#include <Foundation/NSData.h>
#include <Foundation/NSDate.h>
#include <Foundation/NSUserDefaults.h>
#include <Host/HeadlessHost.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZUploadProvider.h>
#include <OrchidLocal.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIWindow.h>

#include "../UIKit/UIKitTestSupport.h"

#include <cstdlib>
#include <filesystem>

using namespace canvas_test;
using namespace uikit_test;

namespace {

void keep(CGImageRef picture, const std::filesystem::path& fallback, const std::string& name)
{
    const char* dir = std::getenv("FOLIO_CANVAS_SHOTS");
    const std::filesystem::path out = (dir && *dir ? std::filesystem::path(dir) : fallback) / name;
    std::filesystem::create_directories(out.parent_path());
    ASSERT_TRUE(NSData::writeToFile(CGImageEncodePNG(picture), out.string()));
}

bool near(uint32_t p, int r, int g, int b, int tolerance = 3)
{
    return std::abs(int(redOf(p)) - r) <= tolerance && std::abs(int(greenOf(p)) - g) <= tolerance && std::abs(int(blueOf(p)) - b) <= tolerance;
}

class CanvasPictureTest : public CanvasTest {
protected:
    void TearDown() override
    {
        runUntil([] { return false; }, 0.05);
        server.stop();
        RZServiceConfig::reset();
        RZUploadProvider::invalidate();
        RZNetWorkTool::hooks() = {};
        NSUserDefaults::resetStandardUserDefaults();
        CanvasTest::TearDown();
    }
    orchid::OrchidLocal server;
};

TEST_F(CanvasPictureTest, TheDemoDraftsFirstPage)
{
    NSDate::useSystemNow();
    ASSERT_TRUE(DemoService::start(server));
    RZServiceConfig::reset();
    RZServiceConfig::overrideConfiguration(server.serviceConfiguration());
    RZNetWorkTool::hooks() = {};
    // The catalogue as the app gets it at activation.
    bool booted = false;
    RZNetWorkTool::bootStart([&](bool) { booted = true; });
    ASSERT_TRUE(runUntil([&] { return booted; }, 20));
    ASSERT_FALSE(RZSqliteTool::cacheLayouts().empty());

    // The demo account's draft, stored in its per-user database and read back.
    Json works = server.state()["works"];
    Json draft;
    for (auto it = works.begin(); it != works.end(); ++it)
        if (it.value().value("Name", "") == "第一次旅行")
            draft = it.value();
    ASSERT_TRUE(draft.is_object());
    RZSqliteTool::setSignedInUserID(draft.value("UserId", int64_t(0)));
    auto work = NSObjectDictAndModel::modelWithKeyValues<RZPublishModel>(draft);
    ASSERT_TRUE(work);
    ASSERT_TRUE(RZSqliteTool::savePublish(*work));
    auto stored = RZSqliteTool::searchPublishWithID(work->ID);
    ASSERT_TRUE(stored);
    ASSERT_FALSE(stored->Pages.empty());
    auto page = stored->Pages[0];
    ASSERT_EQ(page->Medias.size(), 1u);
    const auto uri = page->Medias[0]->Uri;

    HeadlessHost host(HostOptions { CGSizeMake(375, 667), 2, false });
    auto editor = std::make_shared<RecordingEditor>();
    auto canvas = makeCanvas(canvasFrame(), editor, 0, page, work->ID, work->ThemeId);
    // One media: on the catalogue's layout of the page when that has one slot, else rebuilt from
    // the page itself; either way nothing is lost.
    ASSERT_EQ(page->Medias.size(), 1u);
    EXPECT_EQ(page->Medias[0]->Uri, uri);
    EXPECT_EQ(canvas->imageItems.size(), 1u);
    EXPECT_EQ(editor->count("save"), 1u);
    canvas->setShowBottomView(true);
    host.advance(0.6);

    // The page's photo is a real picture the stand-in serves (its original, as quick create stores
    // it): its landscape's sky, (89, 140, 242) at the top, fills the surface's top left once loaded.
    CGImageRef picture;
    auto at = [&](double x, double y) { return picture->pixelAt(size_t(x * 2), size_t(y * 2)); };
    ASSERT_EQ(page->Medias[0]->OriginalImage, uri);
    bool shown = false;
    for (int round = 0; round < 100 && !shown; ++round) {
        runUntil([] { return false; }, 0.05);
        host.advance(0.05);
        picture = host.renderView(canvas);
        shown = picture && near(at(20, 20), 89, 140, 242, 10);
    }
    ASSERT_TRUE(picture);
    keep(picture, tempDir, "canvas-demo-page.png");
    EXPECT_TRUE(shown) << "the surface shows the draft's first photo: " << std::hex << at(20, 20);
    const CGRect f = canvas->frame();
    const double surface = 667 * 0.793;
    // The page number badge in the surface's bottom right corner, white "01" on (252, 70, 93).
    const uint32_t badge = at(f.size.width - 18.5, surface - 18.5);
    EXPECT_TRUE(near(badge, 252, 70, 93)) << std::hex << badge;
    bool white = false;
    for (double x = f.size.width - 17; x < f.size.width - 3 && !white; x += 0.5)
        for (double y = surface - 16; y < surface - 4 && !white; y += 0.5)
            white = redOf(at(x, y)) > 240 && greenOf(at(x, y)) > 220 && blueOf(at(x, y)) > 220;
    EXPECT_TRUE(white) << "the number is drawn";
    // The two white buttons below the surface, with the pink icons.
    const CGRect change = canvas->changeBtn->frame();
    EXPECT_TRUE(near(at(change.origin.x + 6, change.origin.y + change.size.height / 2), 255, 255, 255));
    bool pinkIcon = false;
    for (double x = change.origin.x; x < CGRectGetMaxX(change) && !pinkIcon; x += 0.5)
        for (double y = change.origin.y + 4; y < CGRectGetMaxY(change) - 4 && !pinkIcon; y += 0.5)
            pinkIcon = near(at(x, y), 254, 36, 84, 12);
    EXPECT_TRUE(pinkIcon);
    const CGRect add = canvas->addBtn->frame();
    EXPECT_TRUE(near(at(add.origin.x + 6, add.origin.y + add.size.height / 2), 255, 255, 255));
}

TEST_F(CanvasPictureTest, TheAddPageTile)
{
    HeadlessHost host(HostOptions { CGSizeMake(375, 667), 2, false });
    struct Editor : RZEditAddPageViewDelegate {
        int taps = 0;
        void editAddPageView(const std::shared_ptr<RZEditAddPageView>&) override { ++taps; }
    };
    const double w = 375 * 0.793, h = 667 * 0.793;
    auto window = UIWindow::create(CGRectMake(0, 0, 375, 667));
    window->setBackgroundColor(UIColor::whiteColor());
    auto tile = RZEditAddPageView::initWithFrame(CGRectMake(0, 0, w, h));
    auto editor = std::make_shared<Editor>();
    tile->delegate = editor;
    tile->setCenter(CGPointMake(187.5, 333.5));
    window->addSubview(tile);
    window->makeKeyAndVisible();
    host.advance(0.1);
    EXPECT_EQ(tile->imageView->frame().size.width, 92);
    EXPECT_EQ(tile->imageView->frame().size.height, 100);
    EXPECT_EQ(tile->imageView->center().x, w / 2);
    EXPECT_EQ(tile->imageView->center().y, h / 2);

    auto picture = host.renderView(window);
    ASSERT_TRUE(picture);
    keep(picture, tempDir, "add-page-tile.png");
    const CGRect t = tile->frame();
    auto at = [&](double x, double y) { return picture->pixelAt(size_t((t.origin.x + x) * 2), size_t((t.origin.y + y) * 2)); };
    // Along the top edge: dashes of 24 points from the corner, gaps of 18; the line is 10 wide and
    // centred on the edge, so 5 points of it lie inside the tile.
    EXPECT_TRUE(near(at(12, 2), 211, 210, 219)) << std::hex << at(12, 2);
    EXPECT_TRUE(near(at(33, 2), 255, 255, 255)) << std::hex << at(33, 2);
    EXPECT_TRUE(near(at(50, 2), 211, 210, 219));
    EXPECT_TRUE(near(at(12, 7), 255, 255, 255)) << "inside the line's inner half";
    EXPECT_TRUE(near(at(2, 12), 211, 210, 219)) << "the left edge, coming back to the start";
    // The middle of the tile is clear; the picture is drawn in its centre.
    EXPECT_TRUE(near(at(40, h / 4), 255, 255, 255));
    bool grey = false;
    for (double x = w / 2 - 30; x < w / 2 + 30 && !grey; x += 0.5)
        grey = near(at(x, h / 2 - 6), 190, 188, 200, 10);
    EXPECT_TRUE(grey) << "more pic_btn";

    // Only a tap on the picture asks for a page.
    host.tap(host.screenPointOf(tile->imageView));
    host.advance(0.5);
    EXPECT_EQ(editor->taps, 1);
    host.tap(CGPointMake(t.origin.x + 30, t.origin.y + 30));
    host.advance(0.5);
    EXPECT_EQ(editor->taps, 1);
    host.tap(host.screenPointOf(tile->imageView));
    host.advance(0.5);
    EXPECT_EQ(editor->taps, 2);
    // Resized later, the picture stays where it was placed.
    const CGPoint c = tile->imageView->center();
    tile->setFrame(CGRectMake(0, 0, w / 2, h / 2));
    EXPECT_EQ(tile->imageView->center().x, c.x);
    EXPECT_EQ(tile->imageView->center().y, c.y);
    // A delegate that does not answer: nothing happens.
    tile->delegate.reset();
    tile->addPages();
    EXPECT_EQ(editor->taps, 2);
}

} // namespace
