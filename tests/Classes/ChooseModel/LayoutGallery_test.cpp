// The layout gallery: four fixed sections with pinned "%@(%zd)" headers, thumbnails u / 320 x 586
// high, a section strip that jumps, and the download that unpacks "258.zip" into Caches/258 and adds
// its layout to the catalogue. Packages are real zip files written by minizip in the temporary
// folder; hostile entries are refused and nothing is stored on any failure.
#include "ChooseModelTestSupport.h"

#include <ChooseModel/Controller/RZChooseLayoutController.h>
#include <ChooseModel/Tools/RZLayoutPackage.h>
#include <ChooseModel/View/RZChooseLayoutCell.h>
#include <ChooseModel/View/RZChooseLayoutHeader.h>
#include <Edit/View/Panels/RZTipChooseView.h>
#include <Foundation/Log.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSFileManager.h>
#include <Main/Controller/RZNavigationController.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIProgressView.h>

#include <LayoutResources.h>

using namespace choose_model_test;
namespace fs = std::filesystem;

namespace {

// Presents the layout gallery on a simulated device and drives it with taps, then feeds the
// download and the unpacker zip files written on the spot. The fixture starts the host and the
// service and installs a bare root controller; open() presents the gallery over it. Tests that
// want layouts call loadCatalogue() before open(), because the grid does not follow later changes
// of the stored catalogue. bundleWith() swaps the main bundle of the whole process, so the app's
// own resource path is saved in SetUp and the swap is undone in TearDown.
class LayoutGalleryTest : public ChooseModelTest {
protected:
    void SetUp() override
    {
        ChooseModelTest::SetUp();
        startHost("iPhone7,2");
        startService();
        // Read while the app's own bundle is still the main one. After the first bundleWith() call
        // mainBundle() is the temporary folder, and Info.json would then be copied onto itself.
        appResources = NSBundle::mainBundle()->bundlePath();
        root = UIViewController::create();
        window->setRootViewController(root);
        host->drain();
    }
    void TearDown() override
    {
        NSBundle::setMainBundlePath({});
        // A sink set by a test captures that test's local vector by reference, so it has to go
        // before anything else logs during the teardown.
        Log::setSink(nullptr);
        // The controllers are let go before the base fixture takes down what they were shown on.
        gallery = nullptr;
        root = nullptr;
        ChooseModelTest::TearDown();
    }
    // The presentation is animated, so the clock moves 0.5 s before the test waits, up to 10 s,
    // for the thumbnails to finish loading. The last 0.1 s gives the screen time to take in the
    // loaded pictures before a test looks at it.
    void open()
    {
        gallery = RZChooseLayoutController::create();
        root->presentViewController(RZNavigationController::initWithRootViewController(gallery), true);
        host->advance(0.5);
        runUntil([] { return ImageManager::pendingLoads() == 0; }, 10);
        host->advance(0.1);
    }
    std::string headerText(long section)
    {
        // Asked of the data source, as the grid asks when the header comes on screen.
        auto header = std::dynamic_pointer_cast<RZChooseLayoutHeader>(gallery->viewForSupplementaryElementOfKind(*gallery->collectionView, UICollectionElementKindSectionHeader, NSIndexPath::indexPathForItem(0, section)));
        // A missing header or title becomes "(none)", so a failure shows up as a readable text
        // mismatch and not as a null access.
        return header && header->title() ? *header->title() : std::string("(none)");
    }
    // A bundle of its own: the app's Info.json plus the package given (none: no package).
    std::string bundleWith(const std::vector<std::pair<std::string, std::string>>* entries)
    {
        const auto dir = tempDir / "bundle";
        fs::create_directories(dir);
        // A test may call this once per case on the same folder, so Info.json can already be there
        // and must be overwritable.
        fs::copy_file(appResources + "/Info.json", dir / "Info.json", fs::copy_options::overwrite_existing);
        // Without this the package of the previous case would still lie in the shared folder, and
        // a call with null entries would find it.
        fs::remove(dir / "258.zip");
        // Null means no package at all, which differs from a pointer to an empty list: that would
        // still write a zip.
        if (entries) {
            EXPECT_TRUE(LayoutResources::writeZip((dir / "258.zip").string(), *entries));
        }
        NSBundle::setMainBundlePath(dir.string());
        return (dir / "258.zip").string();
    }
    std::string cacheFolder() const { return Sandbox::cachesDirectory() + "/258"; }

    std::string appResources;
    std::shared_ptr<UIViewController> root;
    std::shared_ptr<RZChooseLayoutController> gallery;
};

TEST_F(LayoutGalleryTest, AnEmptyCatalogueShowsFourEmptySections)
{
    open();
    EXPECT_EQ(gallery->title(), "选择版式");
    EXPECT_EQ(gallery->collectionView->numberOfSections(), 4);
    // No catalogue is loaded here. The four section names still appear, each with a count of 0, so
    // they do not depend on stored layouts.
    const char* expected[] = { "纯文字(0)", "单图(0)", "二三图(0)", "多图(0)" };
    for (long s = 0; s < 4; ++s) {
        EXPECT_EQ(gallery->collectionView->numberOfItemsInSection(s), 0);
        EXPECT_EQ(headerText(s), expected[s]);
    }
    EXPECT_TRUE(gallery->collectionView->visibleCells().empty());
}

TEST_F(LayoutGalleryTest, SectionsHeadersAndGeometry)
{
    loadCatalogue(catalogue());
    open();
    // The counts add up to 1 + 1 + 2 + 2 = 6, the catalogue size the later checks compare with.
    const char* expected[] = { "纯文字(1)", "单图(1)", "二三图(2)", "多图(2)" };
    for (long s = 0; s < 4; ++s)
        EXPECT_EQ(headerText(s), expected[s]);
    // Layouts that share a section keep a fixed order: 13 comes before 16 in the third section.
    EXPECT_EQ(gallery->groups()[2][0]->ID, 13);
    EXPECT_EQ(gallery->groups()[2][1]->ID, 16);
    auto flow = std::dynamic_pointer_cast<UICollectionViewFlowLayout>(gallery->collectionView->collectionViewLayout());
    ASSERT_TRUE(flow);
    // Three columns share what is left of the 375 wide screen after 35 points: 340 / 3 is about
    // 113.33. The height keeps the 320 x 586 proportion, 113.33 / 320 * 586, about 207.54.
    const double u = (375 - 35) / 3.0;
    EXPECT_DOUBLE_EQ(flow->itemSize.width, u);
    EXPECT_DOUBLE_EQ(flow->itemSize.height, u / 320 * 586);
    EXPECT_TRUE(flow->sectionHeadersPinToVisibleBounds);
    EXPECT_EQ(flow->headerReferenceSize, CGSizeMake(375, 25));
    EXPECT_EQ(flow->sectionInset, UIEdgeInsetsMake(0, 9, 16, 9));
    auto header = std::dynamic_pointer_cast<RZChooseLayoutHeader>(gallery->collectionView->supplementaryViewForElementKind(UICollectionElementKindSectionHeader, NSIndexPath::indexPathForItem(0, 0)));
    ASSERT_TRUE(header);
    // The label's frame is read right after this, so the layout pass is forced first.
    header->layoutIfNeeded();
    EXPECT_EQ(header->label->frame().origin.x, 11);
    auto strip = gallery->tipChooseView.lock();
    ASSERT_TRUE(strip);
    // The strip touches the right edge at x 355 and is centred vertically: (667 - 271) / 2 puts
    // its top at y 198.
    EXPECT_EQ(strip->frame(), CGRectMake(375 - 20, (667 - 271) / 2.0, 20, 271));

    auto cell = std::dynamic_pointer_cast<RZChooseLayoutCell>(gallery->collectionView->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 1)));
    ASSERT_TRUE(cell);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->layout, nullptr) << "the cell does not keep its layout";
    // A 25 point button starting 28 above the bottom leaves 3 points below it, the same as its
    // left margin.
    EXPECT_EQ(cell->downLoadBtn->frame(), CGRectMake(3, cell->contentView()->bounds().size.height - 28, 25, 25));
    EXPECT_TRUE(cell->progressView->isHidden());

    auto screen = shoot("gallery");
    // The 单图 thumbnail is the stand-in's blue picture; the header strip is white.
    auto centre = gallery->collectionView->convertPointToView(cell->center(), nullptr);
    // The cell's centre was converted to window coordinates, which are the ones the screen picture
    // is sampled in. The distance of 6 allows for a slight colour shift in the drawn thumbnail.
    EXPECT_LE(colourDistance(at(screen, centre.x, centre.y), rgb(40, 90, 200)), 6);

    // Tapping a thumbnail changes nothing; a long press offers the platform's edit menu, whose
    // actions do nothing either.
    ASSERT_TRUE(host->tap(std::static_pointer_cast<UIView>(cell->imageView)));
    // A dismissal wrongly started by the tap would have time to run before the next line looks for
    // the presented controller.
    host->advance(0.5);
    EXPECT_TRUE(root->presentedViewController());
    EXPECT_EQ(RZSqliteTool::cacheLayouts().size(), 6u);
    const auto ip = NSIndexPath::indexPathForItem(0, 1);
    EXPECT_EQ(gallery->collectionView->menuActionsForItemAtIndexPath(ip), (std::vector<std::string> { "cut:", "copy:", "paste:" }));
    EXPECT_TRUE(gallery->collectionView->showMenuForItemAtIndexPath(ip));
    gallery->collectionView->performMenuAction("copy:");
    host->drain();
    EXPECT_EQ(RZSqliteTool::cacheLayouts().size(), 6u);

    // The close button dismisses the gallery.
    ASSERT_TRUE(host->tap(gallery->closeButton()));
    // The dismissal is animated too, so the presented controller is checked only after 0.6 s.
    host->advance(0.6);
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(LayoutGalleryTest, TheStripJumpsToASectionAndSkipsAnEmptyOne)
{
    Json list = catalogue();
    // Entry 1 is the catalogue's one layout for section 1, so that section is empty while the
    // sections around it keep theirs.
    list.erase(1); // no 单图 layout
    loadCatalogue(list);
    open();
    auto strip = gallery->tipChooseView.lock();
    ASSERT_TRUE(strip);
    // The strip's buttons carry the section index as their tag, so tag 3 stands for the fourth
    // section. A tag that finds no button gives null.
    auto buttonOf = [&](long tag) { return std::dynamic_pointer_cast<UIButton>(strip->viewWithTag(tag)); };
    ASSERT_TRUE(host->tap(buttonOf(3)));
    host->advance(0.5);
    // The jump leaves a trace besides the scroll position: the first item of the target section
    // becomes the only selected one.
    const auto selected = gallery->collectionView->indexPathsForSelectedItems();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0], NSIndexPath::indexPathForItem(0, 3));
    const double offset = gallery->collectionView->contentOffset().y;
    EXPECT_GT(offset, 0);
    ASSERT_TRUE(host->tap(buttonOf(1))); // empty: no item 0 to go to
    host->advance(0.5);
    // Compared for exact equality with the offset after the first jump, so even a small scroll
    // caused by the empty section would fail.
    EXPECT_EQ(gallery->collectionView->contentOffset().y, offset);
}

TEST_F(LayoutGalleryTest, TheDownloadStoresTheResourcePackageOnce)
{
    loadCatalogue(catalogue());
    open();
    auto cell = std::dynamic_pointer_cast<RZChooseLayoutCell>(gallery->collectionView->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0)));
    ASSERT_TRUE(cell);
    // The package's layout has to be absent at the start, otherwise the first download would
    // already end as AlreadyStored.
    ASSERT_FALSE(RZSqliteTool::searchLayoutWithGuid(258));
    ASSERT_TRUE(host->tap(cell->downLoadBtn));
    host->drain();
    // Each cell keeps the result of its own last install, so the two downloads in this test are
    // read from two different cells.
    EXPECT_EQ(cell->lastInstall().status, RZLayoutPackage::InstallStatus::Stored);
    EXPECT_FALSE(cell->progressView->isHidden());
    // The tapped cell hides its button for the progress bar, which is why the second download
    // below goes through another cell.
    EXPECT_TRUE(cell->downLoadBtn->isHidden());
    ASSERT_TRUE(cell->lastInstall().thumb) << "thumb.img decoded";
    // 160 x 293 is half of 320 x 586, the proportion the grid's items use.
    EXPECT_EQ(cell->lastInstall().thumb->size(), CGSizeMake(160, 293));
    auto stored = RZSqliteTool::searchLayoutWithGuid(258);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Category, "单图");
    EXPECT_EQ(stored->Medias.size(), 3u);
    EXPECT_FALSE(fs::exists(cacheFolder())) << "a stored package's folder is removed";
    // The store now holds two layouts of this category, while the header checked next still counts
    // the one that was there when the gallery opened.
    EXPECT_EQ(RZSqliteTool::cacheLayoutsWith("单图").size(), 2u);
    EXPECT_EQ(headerText(1), "单图(1)") << "the grid is not reloaded";

    // Again (another cell): the layout is stored already, nothing is saved and the folder stays.
    auto other = std::dynamic_pointer_cast<RZChooseLayoutCell>(gallery->collectionView->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 1)));
    ASSERT_TRUE(other);
    ASSERT_TRUE(host->tap(other->downLoadBtn));
    host->drain();
    // The unpacking happens before the outcome is known to be AlreadyStored, so both files are
    // found in the folder afterwards. Only the Stored case above cleared it.
    EXPECT_EQ(other->lastInstall().status, RZLayoutPackage::InstallStatus::AlreadyStored);
    EXPECT_TRUE(fs::exists(cacheFolder() + "/thumb.img"));
    EXPECT_TRUE(fs::exists(cacheFolder() + "/data.json"));
    // Six catalogue layouts plus the one from the first download; the second download adds no
    // duplicate.
    EXPECT_EQ(RZSqliteTool::cacheLayouts().size(), 7u);
}

TEST_F(LayoutGalleryTest, BadPackagesStoreNothingAndLeaveNoFolder)
{
    loadCatalogue(catalogue());
    // The packages with bad entry names carry this valid layout, so the entry name is the only
    // reason left for refusing them.
    const std::string layout = JSON::write(LayoutResources::packageLayout());
    const std::string thumb = LayoutResources::packageThumb();
    using Entries = std::vector<std::pair<std::string, std::string>>;
    const Entries unparsable { { "thumb.img", thumb }, { "data.json", "{\"ID\":258,\"Medias\":[" } };
    const Entries notADictionary { { "thumb.img", thumb }, { "data.json", "[1,2]" } };
    const Entries noData { { "thumb.img", thumb } };
    const Entries upward { { "thumb.img", thumb }, { "../evil.json", layout }, { "data.json", layout } };
    // This name goes down into "a", back up, and then one level further, so it would land beside
    // the unpack folder and not in it.
    const Entries deepUpward { { "a/../../evil.json", layout }, { "data.json", layout } };
    const Entries absolute { { (tempDir / "evil.json").string(), layout }, { "data.json", layout } };
    const Entries backslash { { "..\\evil.json", layout }, { "data.json", layout } };
    // For a missing package the unzip field still reads Unpacked although no archive was opened.
    // It says something about the archive only once status shows that one was found.
    const struct {
        const char* what;
        const Entries* entries;
        RZLayoutPackage::InstallStatus status;
        RZLayoutPackage::UnzipStatus unzip;
    } cases[] = {
        { "no package", nullptr, RZLayoutPackage::InstallStatus::PackageMissing, RZLayoutPackage::UnzipStatus::Unpacked },
        { "unparsable data.json", &unparsable, RZLayoutPackage::InstallStatus::DataUnreadable, RZLayoutPackage::UnzipStatus::Unpacked },
        { "data.json not a dictionary", &notADictionary, RZLayoutPackage::InstallStatus::DataUnreadable, RZLayoutPackage::UnzipStatus::Unpacked },
        { "no data.json", &noData, RZLayoutPackage::InstallStatus::DataUnreadable, RZLayoutPackage::UnzipStatus::Unpacked },
        { "an entry leaving the folder", &upward, RZLayoutPackage::InstallStatus::UnpackFailed, RZLayoutPackage::UnzipStatus::EntryOutside },
        { "a deeper entry leaving it", &deepUpward, RZLayoutPackage::InstallStatus::UnpackFailed, RZLayoutPackage::UnzipStatus::EntryOutside },
        { "an absolute entry", &absolute, RZLayoutPackage::InstallStatus::UnpackFailed, RZLayoutPackage::UnzipStatus::EntryOutside },
        { "a backslash entry", &backslash, RZLayoutPackage::InstallStatus::UnpackFailed, RZLayoutPackage::UnzipStatus::EntryOutside },
    };
    std::vector<std::string> warnings;
    // Only warnings are gathered, so lines logged at other levels do not disturb the count of
    // exactly one per failed install.
    Log::setSink([&](LogLevel level, const std::string& line) {
        if (level == LogLevel::Warning)
            warnings.push_back(line);
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bundleWith(c.entries);
        // Leftovers of an earlier download must not survive a failed one either.
        fs::create_directories(cacheFolder());
        // A stale file from before the install shows that the whole folder is removed, not just
        // what the current package wrote.
        NSData::writeToFile(std::string("old"), cacheFolder() + "/old.txt");
        // Cleared after the setup steps, so the count covers the install alone.
        warnings.clear();
        // A fresh cell outside any grid is enough, as downLoadLayout() is called directly. It also
        // keeps one case's lastInstall() from leaking into the next.
        auto cell = RZChooseLayoutCell::create(CGRectMake(0, 0, 100, 183));
        cell->downLoadLayout();
        EXPECT_EQ(cell->lastInstall().status, c.status);
        EXPECT_EQ(cell->lastInstall().unzip, c.unzip);
        EXPECT_FALSE(fs::exists(cacheFolder())) << "folder removed";
        EXPECT_FALSE(RZSqliteTool::searchLayoutWithGuid(258)) << "nothing stored";
        EXPECT_EQ(RZSqliteTool::cacheLayouts().size(), 6u) << "the catalogue kept";
        EXPECT_EQ(warnings.size(), 1u) << "logged";
        // The two upward names resolve to this path from Caches/258, and the absolute name to the
        // one checked next, so both possible landing places are watched.
        EXPECT_FALSE(fs::exists(Sandbox::cachesDirectory() + "/evil.json"));
        EXPECT_FALSE(fs::exists(tempDir / "evil.json"));
    }
}

TEST_F(LayoutGalleryTest, UnpackingChecksEveryEntryBeforeWritingAny)
{
    const std::string zip = (tempDir / "p.zip").string();
    const std::string into = (tempDir / "into").string();
    // A good entry first, then one that leaves: not even the first is written.
    ASSERT_TRUE(LayoutResources::writeZip(zip, { { "good.txt", "ok" }, { "sub/../../bad.txt", "no" } }));
    auto r = RZLayoutPackage::unzipFileAtPath(zip, into);
    EXPECT_EQ(r.status, RZLayoutPackage::UnzipStatus::EntryOutside);
    // The refused entry is reported under the name it has in the archive, not as a resolved path.
    EXPECT_EQ(r.entry, "sub/../../bad.txt");
    EXPECT_FALSE(fs::exists(into + "/good.txt"));
    // From "into", the name "sub/../../bad.txt" resolves to the temporary folder itself, so that
    // is where a stray file would appear.
    EXPECT_FALSE(fs::exists(tempDir / "bad.txt"));

    // Sub-folders and folder entries are fine; existing files are overwritten.
    ASSERT_TRUE(LayoutResources::writeZip(zip, { { "dir/", "" }, { "dir/a.txt", "A" }, { "b.txt", std::string(100000, 'b') } }));
    // The refused package need not have created the folder, and the old b.txt below needs one to
    // be written into.
    fs::create_directories(into);
    NSData::writeToFile(std::string("old"), into + "/b.txt");
    r = RZLayoutPackage::unzipFileAtPath(zip, into);
    EXPECT_EQ(r.status, RZLayoutPackage::UnzipStatus::Unpacked);
    // Three entries but two files: the "dir/" entry makes a folder and is not reported.
    EXPECT_EQ(r.files.size(), 2u);
    EXPECT_EQ(NSData::dataWithContentsOfFile(into + "/dir/a.txt"), "A");
    EXPECT_EQ(NSData::dataWithContentsOfFile(into + "/b.txt")->size(), 100000u);

    // Names with doubled or "." components are written and reported as the file they name.
    fs::remove_all(into);
    ASSERT_TRUE(LayoutResources::writeZip(zip, { { "dir//a.txt", "A" }, { "./b.txt", "B" }, { "dir/./c.txt", "C" } }));
    r = RZLayoutPackage::unzipFileAtPath(zip, into);
    EXPECT_EQ(r.status, RZLayoutPackage::UnzipStatus::Unpacked);
    // The paths come back in archive order with the extra components removed, each joined to the
    // target folder.
    EXPECT_EQ(r.files, (std::vector<std::string> { into + "/dir/a.txt", into + "/b.txt", into + "/dir/c.txt" }));
    EXPECT_EQ(NSData::dataWithContentsOfFile(into + "/dir/c.txt"), "C");

    // Not a zip, a truncated zip, a missing file.
    NSData::writeToFile(std::string("PK\x03\x04 not really"), zip);
    // The text begins with the signature of a zip entry but has no central directory, so the
    // archive cannot even be opened.
    EXPECT_EQ(RZLayoutPackage::unzipFileAtPath(zip, into).status, RZLayoutPackage::UnzipStatus::Unreadable);
    ASSERT_TRUE(LayoutResources::writeZip(zip, { { "a.txt", std::string(5000, 'a') } }));
    auto bytes = *NSData::dataWithContentsOfFile(zip);
    // A zip ends with a directory record of at least 22 bytes, so cutting 30 bytes destroys it.
    // The check below asks only that the result is not Unpacked, leaving the exact failure open.
    NSData::writeToFile(bytes.substr(0, bytes.size() - 30), zip);
    EXPECT_NE(RZLayoutPackage::unzipFileAtPath(zip, into).status, RZLayoutPackage::UnzipStatus::Unpacked);
    EXPECT_EQ(RZLayoutPackage::unzipFileAtPath((tempDir / "none.zip").string(), into).status, RZLayoutPackage::UnzipStatus::Unreadable);

    // A flipped byte inside the deflated data fails the entry's check: nothing half written is kept
    // as if it were whole.
    ASSERT_TRUE(LayoutResources::writeZip(zip, { { "c.txt", std::string(20000, 'c') + "end" } }));
    bytes = *NSData::dataWithContentsOfFile(zip);
    // A local zip header takes 30 bytes and the name "c.txt" 5, so without an extra field the
    // compressed data starts at offset 35. The flipped byte is 10 further, at 45, which leaves the
    // headers and the directory intact.
    bytes[30 + 5 + 10] ^= 0x55;
    NSData::writeToFile(bytes, zip);
    fs::remove_all(into);
    r = RZLayoutPackage::unzipFileAtPath(zip, into);
    EXPECT_EQ(r.status, RZLayoutPackage::UnzipStatus::Corrupt);
    EXPECT_FALSE(fs::exists(into + "/c.txt"));
}

} // namespace
