// The cells of the editor's layout switch strip and filter strip, rendered by the headless host and
// checked on their pixels. Set FOLIO_CANVAS_SHOTS to a folder to keep the pictures.
#include "support/FolioTest.h"

#include <CoreGraphics/CGImage.h>
#include <Edit/View/EditCellViews/RZEditViewVcCell.h>
#include <Edit/View/EditCellViews/RZFilterChoseCell.h>
#include <Foundation/NSData.h>
#include <Host/HeadlessHost.h>
#include <OrchidLocal.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/UICollectionView.h>
#include <UIKit/UICollectionViewFlowLayout.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>
#include <WebImage/ImageCache.h>
#include <WebImage/ImageManager.h>

#include "../UIKit/UIKitTestSupport.h"

#include <cstdlib>
#include <filesystem>

using namespace uikit_test;

namespace {

// Drives the two editor strip cells as the editor would, then renders them in a window and reads
// single pixels back. The layout cell loads its thumbnail by URL from a local server, so the
// fixture gives each test its own image cache and waits for loads before looking; the filter cell
// is handed a ready preview and title. Properties are checked first, then the picture, since a
// view can be set up rightly and still be covered or not drawn. Colours are compared channel by
// channel within a tolerance, and alpha is ignored.
bool near(uint32_t p, int r, int g, int b, int tolerance = 4)
{
    return std::abs(int(redOf(p)) - r) <= tolerance && std::abs(int(greenOf(p)) - g) <= tolerance && std::abs(int(blueOf(p)) - b) <= tolerance;
}

class EditorCellsTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        UIScreen::configure(CGSizeMake(375, 667), 2);
        // The cache lives in the test's temporary folder, so a thumbnail kept by another run
        // cannot stand in for a real load. It needs the base SetUp to have run first.
        ImageManager::setImageCache(ImageCache::createWithDirectory((tempDir / "images").string()));
    }
    void TearDown() override
    {
        // The condition is never true, so this runs for its full 0.05 and lets work still queued
        // finish while the server and image cache are there.
        runUntil([] { return false; }, 0.05);
        server.stop();
        ImageManager::setImageCache(nullptr);
        UIScreen::resetToDefault();
        FolioTest::TearDown();
    }
    void keep(CGImageRef picture, const std::string& name)
    {
        const char* dir = std::getenv("FOLIO_CANVAS_SHOTS");
        // An unset variable and an empty one are treated alike: the picture goes to the temporary
        // folder.
        const std::filesystem::path out = (dir && *dir ? std::filesystem::path(dir) : tempDir) / name;
        std::filesystem::create_directories(out.parent_path());
        // A failed ASSERT leaves this helper only; the calling test is marked as failed but goes
        // on.
        ASSERT_TRUE(NSData::writeToFile(CGImageEncodePNG(picture), out.string()));
    }
    orchid::OrchidLocal server;
};

TEST_F(EditorCellsTest, TheLayoutCellShowsThePlaceholderUntilTheThumbnailLoads)
{
    ASSERT_GT(server.start(), 0);
    // A thumbnail whose name needs no escaping, served as it is asked for.
    const std::string thumb = server.storePicture("layout-7.png", CGImageEncodePNG(makeBitmap(60, 90, [](size_t, size_t) { return argb(255, 30, 90, 200); })));
    HeadlessHost host(HostOptions { CGSizeMake(375, 667), 2, false });
    auto window = UIWindow::create(CGRectMake(0, 0, 375, 667));
    window->setBackgroundColor(UIColor::whiteColor());
    auto loaded = RZEditViewVcCell::initWithFrame(CGRectMake(10, 10, 60, 90));
    auto failed = RZEditViewVcCell::initWithFrame(CGRectMake(100, 10, 60, 90));
    window->addSubview(loaded);
    window->addSubview(failed);
    window->makeKeyAndVisible();
    EXPECT_TRUE(loaded->isUserInteractionEnabled());
    EXPECT_TRUE(loaded->selectedImageView->isHidden()) << "a new cell shows no selection";
    EXPECT_EQ(loaded->layer()->shadowOpacity(), 0.2f);
    EXPECT_EQ(loaded->layer()->shadowRadius(), 1);
    EXPECT_EQ(loaded->layer()->shadowOffset().height, 1);
    EXPECT_EQ(loaded->selectedImageView->superview(), loaded->contentView());
    EXPECT_EQ(loaded->imageView->superview(), loaded->contentView());

    loaded->setIndex(3);
    EXPECT_EQ(loaded->index, 3);
    loaded->setUrl(thumb);
    failed->setUrl(server.baseURL() + "/img/no-such-layout.png");
    // The placeholder is shown at once.
    ASSERT_TRUE(loaded->imageView->image());
    // Checked before the run loop turns, so the load cannot have finished yet. The comparison
    // relies on imageNamed giving the same CGImage on each call.
    EXPECT_EQ(loaded->imageView->image()->CGImage(), UIImage::imageNamed("folio.jpg")->CGImage());
    // Waits for both loads, the good one and the one that fails. Without this the failed cell's
    // placeholder would prove nothing, as it could simply still be loading.
    ASSERT_TRUE(runUntil([&] { return ImageManager::pendingLoads() == 0; }, 10));
    ASSERT_TRUE(loaded->imageView->image());
    EXPECT_NE(loaded->imageView->image()->CGImage(), UIImage::imageNamed("folio.jpg")->CGImage());
    ASSERT_TRUE(failed->imageView->image());
    EXPECT_EQ(failed->imageView->image()->CGImage(), UIImage::imageNamed("folio.jpg")->CGImage()) << "a thumbnail that does not load leaves the placeholder";

    loaded->setSelected(true);
    host.advance(0.1);
    auto picture = host.renderView(window);
    ASSERT_TRUE(picture);
    keep(picture, "layout-cells.png");
    // Turns a point inside a cell into a pixel of the window's picture, at 2 pixels a point. It
    // holds for direct subviews of the window, whose frames are in window points: (30, 30) in the
    // loaded cell is pixel (80, 80).
    auto at = [&](const std::shared_ptr<UIView>& v, double x, double y) {
        return picture->pixelAt(size_t((v->frame().origin.x + x) * 2), size_t((v->frame().origin.y + y) * 2));
    };
    // The loaded thumbnail, with the pink selection frame along its edge.
    EXPECT_TRUE(near(at(loaded, 30, 30), 30, 90, 200)) << std::hex << at(loaded, 30, 30);
    // One point in from the left edge at half the height, where the selection frame covers the
    // thumbnail. The tolerance is wider here than for the flat thumbnail colour.
    EXPECT_TRUE(near(at(loaded, 1, 45), 254, 36, 84, 8)) << std::hex << at(loaded, 1, 45);
    // The other cell shows the placeholder's page colour and no frame.
    EXPECT_TRUE(near(at(failed, 5, 5), 240, 238, 234, 6)) << std::hex << at(failed, 5, 5);
    EXPECT_TRUE(near(at(failed, 1, 45), 240, 238, 234, 6)) << std::hex << at(failed, 1, 45);

    loaded->setSelected(false);
    EXPECT_TRUE(loaded->selectedImageView->isHidden());
    // Resized, both pictures follow the cell.
    loaded->setFrame(CGRectMake(10, 10, 80, 120));
    // The pictures are resized in the layout pass, so it is forced before their frames are read.
    loaded->layoutIfNeeded();
    EXPECT_EQ(loaded->imageView->frame().size.width, 80);
    EXPECT_EQ(loaded->selectedImageView->frame().size.height, 120);
}

TEST_F(EditorCellsTest, TheLayoutStripMakesItsCellsByClass)
{
    auto layout = UICollectionViewFlowLayout::create();
    auto strip = UICollectionView::create(CGRectMake(0, 0, 300, 100), layout);
    // The identifier decides the class that is made. The casts below give null if the strip
    // returns another kind of cell; no data source or layout pass is involved.
    strip->registerClassForCellWithReuseIdentifier<RZEditViewVcCell>("ID");
    strip->registerClassForCellWithReuseIdentifier<RZFilterChoseCell>("filterChose");
    EXPECT_TRUE(std::dynamic_pointer_cast<RZEditViewVcCell>(strip->dequeueReusableCellWithReuseIdentifier("ID", NSIndexPath::indexPathForItem(0, 0))));
    auto filter = std::dynamic_pointer_cast<RZFilterChoseCell>(strip->dequeueReusableCellWithReuseIdentifier("filterChose", NSIndexPath::indexPathForItem(0, 0)));
    ASSERT_TRUE(filter);
    // Made before it is sized, the overlay still covers the cell once it has its size.
    filter->setFrame(CGRectMake(0, 0, 45.5, 45.5));
    filter->layoutIfNeeded();
    EXPECT_EQ(filter->selectView()->frame().size.width, 45.5);
    EXPECT_EQ(filter->selectView()->frame().size.height, 45.5);
}

TEST_F(EditorCellsTest, TheFilterCellTitlesTheBottomQuarterAndOverlaysTheChosenOne)
{
    HeadlessHost host(HostOptions { CGSizeMake(375, 667), 2, false });
    auto window = UIWindow::create(CGRectMake(0, 0, 375, 667));
    window->setBackgroundColor(UIColor::whiteColor());
    const double side = 45.5;
    auto plain = RZFilterChoseCell::initWithFrame(CGRectMake(10, 10, side, side));
    auto chosen = RZFilterChoseCell::initWithFrame(CGRectMake(70, 10, side, side));
    // The label's look as made.
    EXPECT_EQ(plain->filterLabal->font()->pointSize(), 8);
    EXPECT_EQ(plain->filterLabal->font()->fontName(), "FZLanTingHei-L-GBK");
    EXPECT_EQ(plain->filterLabal->textAlignment(), NSTextAlignmentCenter);
    EXPECT_TRUE(plain->selectView()->isHidden()) << "a fresh cell shows no overlay";
    EXPECT_NEAR(plain->selectView()->alpha(), 0.9, 1e-6);
    for (const auto& cell : { plain, chosen }) {
        // What the editor hands in: a preview of the photo under the filter, and its title.
        auto preview = UIImageView::create(CGRectMake(0, 0, side, side));
        // 91 pixels are 45.5 points at scale 2. The left half is amber and the right half blue;
        // the samples at x = 8 fall on pixel 16, well inside the amber.
        preview->setImage(makeImage(91, 91, [](size_t x, size_t) { return x < 45 ? argb(255, 250, 200, 40) : argb(255, 40, 160, 220); }));
        cell->setImageView(preview);
        cell->filterLabal->setText(std::string("原图"));
        window->addSubview(cell);
        EXPECT_EQ(cell->imageView(), preview);
        EXPECT_EQ(preview->superview(), cell->contentView());
        EXPECT_EQ(cell->filterLabal->superview(), preview);
        const CGRect band = cell->filterLabal->frame();
        EXPECT_EQ(band.origin.x, 0);
        // Three quarters of 45.5 is 34.125, which leaves a band 11.375 high that ends at the
        // cell's bottom edge.
        EXPECT_DOUBLE_EQ(band.origin.y, 34.125);
        EXPECT_DOUBLE_EQ(CGRectGetMaxY(band), 45.5);
        EXPECT_EQ(band.size.width, side);
        // The preview lies below the overlay.
        const auto& subs = cell->contentView()->subviews();
        // Later subviews are drawn on top, so the preview has to come earlier in the list than the
        // overlay even though it is set after the cell was made.
        EXPECT_LT(std::find(subs.begin(), subs.end(), preview), std::find(subs.begin(), subs.end(), cell->selectView()));
    }
    chosen->setSelected(true);
    EXPECT_FALSE(chosen->selectView()->isHidden());
    window->makeKeyAndVisible();
    host.advance(0.1);
    auto picture = host.renderView(window);
    ASSERT_TRUE(picture);
    keep(picture, "filter-cells.png");
    auto at = [&](const std::shared_ptr<UIView>& v, double x, double y) {
        return picture->pixelAt(size_t((v->frame().origin.x + x) * 2), size_t((v->frame().origin.y + y) * 2));
    };
    // The unselected preview shows plainly above the band; the band is (101, 93, 95) with white text.
    EXPECT_TRUE(near(at(plain, 8, 10), 250, 200, 40)) << std::hex << at(plain, 8, 10);
    // Far left in the band, clear of the centred title, so it is the band's own colour that is
    // read.
    EXPECT_TRUE(near(at(plain, 1, 43), 101, 93, 95)) << std::hex << at(plain, 1, 43);
    bool whiteText = false;
    // Steps of half a point visit each pixel of the middle of the band until one is white. The
    // exact place of the strokes depends on the font, and the wide tolerance allows for their soft
    // edges.
    for (double x = 10; x < 36 && !whiteText; x += 0.5)
        for (double y = 35; y < 45 && !whiteText; y += 0.5)
            whiteText = near(at(plain, x, y), 255, 255, 255, 30);
    EXPECT_TRUE(whiteText) << "the title is drawn in white";
    // The chosen one is washed with the overlay's pink: (254, 36, 84) at 150 / 255, times 0.9.
    const double k = 0.9 * 150 / 255;
    auto wash = [k](double under, double pink) { return int(under + (pink - under) * k + 0.5); };
    const uint32_t washed = at(chosen, 8, 10);
    EXPECT_TRUE(near(washed, wash(250, 254), wash(200, 36), wash(40, 84), 6)) << std::hex << washed;

    chosen->setSelected(false);
    EXPECT_TRUE(chosen->selectView()->isHidden()) << "deselecting hides the overlay";
    host.advance(0.1);
    auto after = host.renderView(window);
    ASSERT_TRUE(after);
    // The same pixel that was washed above, (156, 40), is back to the preview's plain amber.
    EXPECT_TRUE(near(after->pixelAt(size_t((70 + 8) * 2), size_t((10 + 10) * 2)), 250, 200, 40));
}

} // namespace
