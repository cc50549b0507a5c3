// The page-layout chooser on the headless host over the catalogue the app fetched from the local
// Orchid stand-in: the grid's geometry and colour, the category filter, the pages it builds in
// version 2 (photos asked for and poured into the slots) and the layout it hands back in version 1.
// The photos come through the real photo picker over a camera roll of real JPEG files: ticked in
// its grid, then "选好了".
#include "ChooseModelTestSupport.h"

#include <AssetsLibrary/ALAssetsLibrary.h>
#include <ChooseModel/Controller/RZEditChooseModelController.h>
#include <CoreGraphics/CGImage.h>
#include <Edit/MutableImagePicker/PicaAssetsPickerController.h>
#include <Foundation/NSData.h>
#include <UIKit/UIImagePickerController.h>

#include <chrono>
#include <filesystem>
#include <Edit/View/Panels/RZEditModelcell.h>
#include <Foundation/NSBundle.h>
#include <Main/Controller/RZNavigationController.h>
#include <Main/Controller/RZPlaceholderController.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <UIKit/UIButton.h>
#include <UIKit/UICollectionView.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UINavigationItem.h>

using namespace choose_model_test;

namespace {

// Stands in for the editor as the chooser's delegate. It records what each callback hands over
// and, for the page and layout callbacks, whether the chooser was on screen at that moment, since
// the two versions differ in that order.
struct Editor : ChooseModelDelegate {
    struct Page {
        std::shared_ptr<RZPublishPageModel> page;
        // Keeps "no photos asked for" (nullopt) apart from "asked, and none came back" (an empty
        // list). Layout 11 gives the first, layout 16 with nothing picked gives the second.
        std::optional<std::vector<std::string>> paths;
        bool rich = false;
        bool chooserStillPresented = false;
    };
    std::vector<Page> pages;
    std::vector<int64_t> layouts;
    bool layoutAfterDismissal = false;
    int cancelled = 0;
    int typeThree = 0;
    // Weak, because the fixture owns the root. Once the root is gone both presentation flags read
    // false.
    std::weak_ptr<UIViewController> root;
    void chooseModelPage(const std::shared_ptr<RZPublishPageModel>& page, const std::optional<std::vector<std::string>>& paths, bool rich) override
    {
        auto r = root.lock();
        pages.push_back({ page, paths, rich, r && r->presentedViewController() });
    }
    void choosePageVc(RZEditChooseModelController&, const std::shared_ptr<RZModelLayout>& layout) override
    {
        auto r = root.lock();
        // Sampled inside the callback: true needs a live root that presents nothing, so the
        // chooser has to be gone before version 1 answers. The page callback above records the
        // opposite state.
        layoutAfterDismissal = r && !r->presentedViewController();
        // A null layout is stored as -1, so it shows up as a wrong ID in the comparison instead of
        // crashing the test.
        layouts.push_back(layout ? layout->ID : -1);
    }
    void choosePageWithPicker(const std::shared_ptr<UIViewController>&, const Json&, const std::vector<std::string>&, const std::vector<std::string>&) override { ++typeThree; }
    void cancelBtnClick() override { ++cancelled; }
};

// Runs each test once per device model. The parameter sets W and H in startHost, and the tests
// derive their expected sizes and sampling points from those.
class ChooseModelControllerTest : public ChooseModelTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        ChooseModelTest::SetUp();
        // The order matters: the host sets up the screen and window, the service provides the
        // server and the store, and the catalogue is then fetched through both. The root goes into
        // the window last, so the chooser has something to be presented from.
        startHost(GetParam());
        startService();
        loadCatalogue(catalogue());
        root = UIViewController::create();
        window->setRootViewController(root);
        editor->root = root;
        // Eight photos in the camera roll for the picker.
        const std::string roll = UIImagePickerController::photoLibraryPath();
        std::filesystem::create_directories(roll);
        for (int i = 0; i < 8; ++i) {
            // Numbering from 10 to 17 keeps the names the same length, so sorting by name and
            // sorting by number agree.
            const std::string path = roll + "/IMG_" + std::to_string(10 + i) + ".JPG";
            auto image = CGImage::create(64, 48, true);
            // Rows are addressed through bytesPerRow because a row may be wider than 64 * 4 bytes.
            // Red grows by 30 per photo, so the last one (i = 7) has red 210 and the pixel
            // 0xFFD28040, and no two photos share a colour.
            for (size_t y = 0; y < 48; ++y)
                for (size_t x = 0; x < 64; ++x)
                    reinterpret_cast<uint32_t*>(image->mutableData() + y * image->bytesPerRow())[x] = 0xFF000000u | uint32_t(30 * i) << 16 | 0x8040u;
            NSData::writeToFile(CGImageEncodeJPEG(image, 0.9), path);
            std::error_code ec;
            // Gives the photos distinct ages a second apart: photo 0 is 100 seconds old and photo
            // 7 is 93, so a higher number means a newer photo. Files written in one quick loop
            // could otherwise tie. The error_code overload keeps a failure from throwing.
            std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(100 - i), ec);
        }
        // The rescan has to follow the writing and dating of the files, or the library could hold
        // a state from before they existed.
        ALAssetsLibrary::shared()->rescan();
        ALAssetsLibrary::shared()->currentState();
        host->drain();
    }
    void TearDown() override
    {
        // The screens are let go before the base class takes down the window, the host and the
        // service they were running on.
        chooser = nullptr;
        root = nullptr;
        ChooseModelTest::TearDown();
    }
    // Opens the chooser as the editor does: root of a new navigation stack, presented animated.
    void open(int64_t version, const std::string& title)
    {
        // Delegate, title and version are set before presenting, because presenting loads the
        // view. The version decides what a tap on a layout does: 1 hands the layout back, 2 builds
        // a page, and 3 is used below as one that does nothing.
        chooser = RZEditChooseModelController::create();
        chooser->setDelegate(editor);
        chooser->worklistID = 5;
        chooser->themeID = 1;
        chooser->setTitleStr(title);
        chooser->version = version;
        root->presentViewController(RZNavigationController::initWithRootViewController(chooser), true);
        host->advance(0.5);
        settleThumbnails();
    }
    // Waits for the image loads to run out, with 10 as the limit, then advances the host once more
    // so that arrived thumbnails can be drawn before pixels are read.
    void settleThumbnails()
    {
        runUntil([] { return ImageManager::pendingLoads() == 0; }, 10);
        host->advance(0.1);
    }
    // Gives null for an item that is scrolled out of view, as a collection view keeps cells just
    // for what it shows. Callers scroll first or ask for items known to be visible.
    std::shared_ptr<UICollectionViewCell> cellAt(long item) { return chooser->collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(item, 0)); }
    std::vector<int64_t> shownIDs()
    {
        std::vector<int64_t> ids;
        for (auto& l : chooser->layouts())
            ids.push_back(l->ID);
        return ids;
    }
    // The item showing the layout `id`, tapped with a real touch.
    void tapLayout(int64_t id)
    {
        // Looks in the list as currently filtered, so a layout hidden by the category bar ends in
        // the failure below. Being a void helper, its fatal assertions leave this method and not
        // the calling test.
        const auto& list = chooser->layouts();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]->ID == id) {
                chooser->collectionView()->scrollToItemAtIndexPath(NSIndexPath::indexPathForItem(long(i), 0), UICollectionViewScrollPositionTop, false);
                // Lets the grid lay out after the jump, so that the cell for the item exists when
                // cellAt asks for it.
                host->drain();
                ASSERT_TRUE(host->tap(cellAt(long(i))));
                host->advance(0.5);
                return;
            }
        FAIL() << "layout " << id << " not shown";
    }
    // Follows the chain of presentations: the root presents the chooser's navigation stack, which
    // presents a second stack with the picker on top. Null at any link means no picker is open, so
    // tests also use this to assert its absence.
    std::shared_ptr<PicaAssetsPickerController> picker()
    {
        auto chooserNav = root->presentedViewController();
        if (!chooserNav)
            return nullptr;
        auto nav = std::dynamic_pointer_cast<UINavigationController>(chooserNav->presentedViewController());
        return nav ? std::dynamic_pointer_cast<PicaAssetsPickerController>(nav->topViewController()) : nullptr;
    }
    std::vector<std::string> photos(size_t n)
    {
        std::vector<std::string> out;
        for (size_t i = 0; i < n; ++i) {
            const std::string path = Sandbox::cachesDirectory() + "/photo-" + std::to_string(i);
            // The green channel is 10 * i, so photo 3 is (200, 30, 0) and the files differ in
            // content as well as in name.
            NSData::writeToFile(flatPNG(4, 4, 200, 10 * uint8_t(i), 0), path);
            out.push_back(path);
        }
        return out;
    }
    // Ticks the n newest photos in the picker's grid and taps its done button; the cached photo
    // files it delivered, in tap order. With nothing to tick the delegate hears an empty finish.
    std::vector<std::string> pick(size_t n)
    {
        auto p = picker();
        EXPECT_TRUE(p);
        if (!p)
            return {};
        bool loaded = false;
        // The grid fills asynchronously, and ticking before it has loaded would hit items that are
        // not there yet. The callback writes to a local, which stays valid because the wait below
        // runs in the same scope.
        p->whenPhotosLoaded([&] { loaded = true; });
        EXPECT_TRUE(runUntil([&] { return loaded; }, 10));
        if (n == 0) {
            chooser->PicaAssetsPickerControllerDidFinishWithAssets(p, {}, {}, {});
            host->advance(0.5);
            return {};
        }
        // Photos start at item 1, so picking three taps items 1, 2 and 3 and leaves item 0 alone.
        for (size_t i = 1; i <= n; ++i)
            p->tapItem(long(i));
        EXPECT_TRUE(p->btnDone()->isEnabled());
        host->tap(p->btnDone());
        for (int i = 0; i < 10; ++i)
            host->advance(0.05);
        host->advance(0.5);
        // The local pointer keeps the picker alive after its dismissal, so the delivered paths can
        // still be read here.
        return p->imagePaths();
    }

    std::shared_ptr<UIViewController> root;
    std::shared_ptr<RZEditChooseModelController> chooser;
    // Created with the fixture, so each test starts with empty records. Within one test they add
    // up unless cleared.
    std::shared_ptr<Editor> editor = std::make_shared<Editor>();
};

TEST_P(ChooseModelControllerTest, GridGeometryAndBarOnTheModelsScreen)
{
    open(2, "添加一页");
    // Three columns fit on both screens. At 375 wide, 335 points remain between the insets and
    // three cells take 3 * 92 + 2 * 18 = 312; at 320 it is 282 of 290. The six layouts thus make
    // two rows that fit without scrolling, which the visible-cell counts in other tests rely on.
    const bool plus = W == 375;
    auto flow = std::dynamic_pointer_cast<UICollectionViewFlowLayout>(chooser->collectionViewLayout());
    ASSERT_TRUE(flow);
    EXPECT_EQ(flow->itemSize, plus ? CGSizeMake(92, 162) : CGSizeMake(82, 144));
    EXPECT_EQ(flow->sectionInset, plus ? UIEdgeInsetsMake(25, 20, 30, 20) : UIEdgeInsetsMake(10, 15, 15, 15));
    EXPECT_EQ(flow->minimumInteritemSpacing, 18);
    EXPECT_EQ(flow->minimumLineSpacing, 18);
    // 16 of its own, plus the 64 of the translucent navigation bar the platform adds.
    EXPECT_EQ(chooser->collectionView()->contentInset().top, 16 + 64);
    ASSERT_TRUE(cellAt(0));
    EXPECT_EQ(cellAt(0)->frame().size, flow->itemSize);
    EXPECT_TRUE(std::dynamic_pointer_cast<RZEditModelcell>(cellAt(0)));
    auto bar = chooser->siftHeaderView();
    // The bar sits in the chooser's own view, which is also the scrolling grid, so its frame has
    // to follow the content offset to look fixed. Converting to window coordinates (a null target
    // view) checks where it really appears.
    EXPECT_EQ(bar->superview(), chooser->view());
    EXPECT_EQ(bar->convertRectToView(bar->bounds(), nullptr), CGRectMake(0, 64, W, 36)) << "right below the navigation bar";
    // Scrolling the grid leaves the bar where it is, over the cells.
    chooser->collectionView()->setContentOffset(CGPointMake(0, 40));
    host->drain();
    EXPECT_EQ(bar->convertRectToView(bar->bounds(), nullptr), CGRectMake(0, 64, W, 36));
    // The last subview is drawn in front, so this proves that cells laid out during the scroll did
    // not cover the bar.
    EXPECT_EQ(chooser->collectionView()->subviews().back(), bar);
    // Back to the resting position: -80 is the negative of the top inset, 16 + 64.
    chooser->collectionView()->setContentOffset(CGPointMake(0, -80));
    host->drain();
    EXPECT_EQ(chooser->navigationItem()->title(), "添加一页");
    ASSERT_TRUE(chooser->closeButton());
    EXPECT_EQ(chooser->closeButton()->frame().size, CGSizeMake(23, 27));
    EXPECT_EQ(shownIDs(), (std::vector<int64_t> { 11, 12, 13, 14, 15, 16 })) << "every cached layout, by sort";
    auto cell = std::dynamic_pointer_cast<RZEditModelcell>(cellAt(1));
    ASSERT_TRUE(cell);
    // Item 1 is layout 12, whose Label is "单" while its Description and Category are both "单图", so
    // the name on the cell does not come from the label.
    EXPECT_EQ(cell->Name(), "单图");
}

TEST_P(ChooseModelControllerTest, GridUnderlineAndThumbnailsOnThePicture)
{
    open(2, "添加一页");
    // The width is part of the picture's name, so the runs for the two models do not overwrite
    // each other's file.
    auto screen = shoot(std::string("chooser-") + (W == 375 ? "375" : "320"));
    // The grid's backdrop between and below the thumbnails.
    EXPECT_LE(colourDistance(at(screen, W / 2, H - 8), rgb(240, 239, 245)), 2);
    const CGRect gap = cellAt(0)->frame();
    const double gapX = gap.origin.x + gap.size.width + 9; // inside the 18-point spacing
    // The cell's frame is in content coordinates, which are shifted by the inset and the offset,
    // so y is converted to the window. x needs no conversion because the grid scrolls vertically.
    // Tolerances here are the largest difference in a single colour channel.
    const double gapY = chooser->collectionView()->convertPointToView(CGPointMake(0, gap.origin.y + gap.size.height / 2), nullptr).y;
    EXPECT_LE(colourDistance(at(screen, gapX, gapY), rgb(240, 239, 245)), 2);
    // The accent underline under "全部".
    auto first = chooser->siftHeaderView()->buttons()[0]->frame();
    // The bar covers y 64 to 100, so 64 + 35 is its bottom point, where the underline lies. At
    // scale 2 that samples pixel row 198.
    EXPECT_LE(colourDistance(at(screen, first.origin.x + first.size.width / 2, 64 + 35), rgb(250, 97, 67)), 3);
    // The second thumbnail is the stand-in's blue picture.
    auto centre = chooser->collectionView()->convertPointToView(cellAt(1)->center(), nullptr);
    EXPECT_LE(colourDistance(at(screen, centre.x, centre.y), rgb(40, 90, 200)), 6);
}

TEST_P(ChooseModelControllerTest, TheCategoryBarFiltersTheGrid)
{
    open(2, "添加一页");
    auto bar = chooser->siftHeaderView();
    // Finds the button by its title, so the test does not depend on the order of the bar. A
    // missing title is recorded as a failure and the remaining cases still run.
    auto tapTitle = [&](const std::string& title) {
        for (auto& b : bar->buttons())
            if (b->titleForState(UIControlStateNormal) == title) {
                EXPECT_TRUE(host->tap(b));
                host->advance(0.4);
                settleThumbnails();
                return;
            }
        ADD_FAILURE() << title;
    };
    // The cases run on one open chooser, each starting from the previous filter. Going from {14,
    // 15} to {11} shows that a filter works on the whole catalogue and not on what was left, and
    // "全部" at the end has to bring back all six.
    const struct {
        const char* title;
        std::vector<int64_t> ids;
    } cases[] = {
        { "多图", { 14, 15 } },
        { "纯文字", { 11 } },
        { "二三图", { 13, 16 } },
        { "单图", { 12 } },
        { "全部", { 11, 12, 13, 14, 15, 16 } },
    };
    for (const auto& c : cases) {
        tapTitle(c.title);
        EXPECT_EQ(shownIDs(), c.ids) << c.title;
        // Checks the same count at three levels: the controller's list, the grid's data source and
        // the cells on screen. A filter that forgot to reload the grid would pass the first and
        // fail a later one.
        EXPECT_EQ(chooser->collectionView()->numberOfItemsInSection(0), long(c.ids.size())) << c.title;
        EXPECT_EQ(chooser->collectionView()->visibleCells().size(), c.ids.size()) << c.title;
    }
}

TEST_P(ChooseModelControllerTest, ALayoutWithoutPictureSlotsIsHandedBackAtOnce)
{
    open(2, "添加一页");
    tapLayout(11);
    ASSERT_EQ(editor->pages.size(), 1u);
    const auto& answer = editor->pages[0];
    EXPECT_FALSE(answer.paths) << "no photos asked for";
    EXPECT_FALSE(answer.rich);
    EXPECT_TRUE(answer.chooserStillPresented) << "handed back before the screen goes";
    EXPECT_FALSE(picker());
    EXPECT_FALSE(root->presentedViewController()) << "dismissed";
    ASSERT_TRUE(answer.page);
    // ID 0 marks a page that has no identity yet, while LayoutID keeps the link to the layout it
    // was built from.
    EXPECT_EQ(answer.page->ID, 0);
    EXPECT_EQ(answer.page->LayoutID, 11);
    ASSERT_EQ(answer.page->Medias.size(), 2u);
    const int64_t categories[] = { 1, 56 };
    // Layout 11 gives an alignment for its first slot and none for its second, so the missing
    // value reads as 0.
    const int64_t alignments[] = { 1, 0 };
    for (size_t i = 0; i < 2; ++i) {
        const auto& m = *answer.page->Medias[i];
        EXPECT_EQ(m.Category, categories[i]);
        EXPECT_EQ(m.TextAlignment, alignments[i]);
        EXPECT_EQ(m.ID, 0);
        EXPECT_TRUE(m.needUpdate);
        EXPECT_EQ(m.Type, 2);
        // Only those fields: the slot's text and geometry are the canvas's to merge.
        EXPECT_EQ(m.Text, std::nullopt);
        // The slot in the layout is 280 wide, so 0 here shows that the geometry was not copied.
        EXPECT_EQ(m.W, 0);
    }
}

TEST_P(ChooseModelControllerTest, PicturesAreAskedForAndPouredIntoTheSlots)
{
    // Layout, photos picked, then: the picker's mode and maximum, each picture slot's path (empty:
    // none), and the multi-picture element's items (template item kept or new) with their paths.
    struct Case {
        int64_t layout;
        size_t picked;
        int64_t type, maximum;
        bool rich;
    };
    const Case cases[] = {
        { 13, 3, 1, 3, false }, // three picture slots: exactly three photos
        { 12, 1, 1, 1, false },
        { 14, 2, 2, 7, true },  // items with no picture slot: up to 7
        { 14, 6, 2, 7, true },
        { 15, 8, 2, 8, true },  // a picture slot after the items slot adds one to 7
        { 16, 7, 2, 7, true },  // one before it is discarded by the 7
        { 16, 0, 2, 7, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("layout " + std::to_string(c.layout) + ", " + std::to_string(c.picked) + " photos");
        // The records outlive a round of the loop, so they are cleared for the count of one below
        // to hold. Each round also opens a new chooser.
        editor->pages.clear();
        open(2, "添加一页");
        tapLayout(c.layout);
        EXPECT_TRUE(editor->pages.empty()) << "nothing handed back before the photos";
        auto p = picker();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->type, c.type);
        EXPECT_EQ(p->maximumNumberOfSelectionPhoto, c.maximum);
        // The controller has several base classes, and its delegate part may lie at another
        // address than the object itself. The cast yields the address that the picker holds.
        EXPECT_EQ(p->pickerDelegate().get(), static_cast<PicaAssetsPickerControllerDelegate*>(chooser.get()));
        const auto paths = pick(c.picked);
        ASSERT_EQ(paths.size(), c.picked);
        ASSERT_EQ(editor->pages.size(), 1u);
        const auto& answer = editor->pages[0];
        // Compares an optional with a plain list, so it also requires that a list was given. For
        // the round with 0 photos the answer has to be an empty list and not nullopt.
        EXPECT_EQ(answer.paths, paths);
        EXPECT_EQ(answer.rich, c.rich);
        EXPECT_FALSE(root->presentedViewController()) << "picker and chooser both gone";
        // Walk the page as the pour does and check each path landed in order.
        size_t next = 0;
        // Reads a separate copy of the layout from the store as the template to compare against:
        // its slot order drives the walk and its items tell which ones the page should have kept.
        auto layout = RZSqliteTool::searchLayoutWithGuid(c.layout);
        ASSERT_TRUE(layout);
        ASSERT_EQ(answer.page->Medias.size(), layout->Medias.size());
        for (size_t i = 0; i < answer.page->Medias.size(); ++i) {
            const auto& m = *answer.page->Medias[i];
            if (m.Category == 2) {
                // A picture slot takes the next photo, or stays empty when none is left. The
                // position moves on just when a photo was taken, so it keeps counting the photos
                // used so far.
                const std::optional<std::string> want = next < paths.size() ? std::optional(paths[next]) : std::nullopt;
                EXPECT_EQ(m.originalImagePath, want) << "slot " << i;
                EXPECT_EQ(m.contount, want) << "slot " << i;
                if (want)
                    ++next;
            } else if (m.Category == 8) {
                // The items slot takes all that is left. Layout 16 with 7 photos gives 1 to the
                // picture slot before it and 6 to the items; layout 15 with 8 gives all 8 to the
                // items and none to the slot after them.
                const size_t r = paths.size() - next;
                ASSERT_EQ(m.MediaItems.size(), r);
                const auto& templ = layout->Medias[i]->MediaItems;
                for (size_t j = 0; j < r; ++j) {
                    EXPECT_EQ(m.MediaItems[j]->Category, 2);
                    // Template items are reused in order and the list is cut or extended to the
                    // number of photos. Layout 14 has four: with 2 photos the first two stay, with
                    // 6 the items 4 and 5 are new and have no Uri.
                    EXPECT_EQ(m.MediaItems[j]->Uri, j < templ.size() ? templ[j]->Uri : std::nullopt) << "item " << j;
                    EXPECT_EQ(m.MediaItems[j]->originalImagePath, paths[next + j]);
                    EXPECT_EQ(m.MediaItems[j]->contount, paths[next + j]);
                }
                next += r;
            }
        }
        EXPECT_EQ(next, paths.size()) << "every photo used once";
    }
}

TEST_P(ChooseModelControllerTest, FewerPhotosThanPictureSlotsLeaveTheRestEmpty)
{
    // In mode 2 a picture slot after the items slot may find no photo left: it names no file.
    open(2, "添加一页");
    tapLayout(15);
    pick(2);
    ASSERT_EQ(editor->pages.size(), 1u);
    const auto& page = *editor->pages[0].page;
    EXPECT_EQ(page.Medias[0]->MediaItems.size(), 2u) << "the items slot took both photos";
    EXPECT_EQ(page.Medias[1]->originalImagePath, std::nullopt);
    EXPECT_EQ(page.Medias[1]->contount, std::nullopt);
}

TEST_P(ChooseModelControllerTest, PouredPhotosNeverReachTheCachedLayout)
{
    open(2, "添加一页");
    tapLayout(14);
    pick(3);
    ASSERT_EQ(editor->pages.size(), 1u);
    // The page's items are its own: the layout the grid keeps, and the store's copy, stay templates.
    auto stored = RZSqliteTool::searchLayoutWithGuid(14);
    // Three photos cut the page's list to three items, so finding four here shows that the cut did
    // not touch the stored layout either.
    ASSERT_EQ(stored->Medias[0]->MediaItems.size(), 4u);
    for (auto& item : stored->Medias[0]->MediaItems)
        EXPECT_EQ(item->originalImagePath, std::nullopt);
    for (auto& l : chooser->layouts())
        for (auto& slot : l->Medias)
            for (auto& item : slot->MediaItems)
                EXPECT_EQ(item->contount, std::nullopt) << "layout " << l->ID;
    // With no filter set, index 3 is layout 14. Different addresses prove that the item was
    // cloned, where equal values alone would not.
    EXPECT_NE(editor->pages[0].page->Medias[0]->MediaItems[0].get(), chooser->layouts()[3]->Medias[0]->MediaItems[0].get());
}

TEST_P(ChooseModelControllerTest, ACancelledPickerLeavesTheChooserOpen)
{
    open(2, "添加一页");
    tapLayout(13);
    auto p = picker();
    ASSERT_TRUE(p);
    // Holding the page also keeps its address in use, so the later comparison cannot mistake a new
    // page allocated at the same place for the old one.
    auto kept = chooser->page;
    chooser->PicaAssetsPickerControllerDidCancel(p);
    host->advance(0.5);
    EXPECT_FALSE(picker());
    EXPECT_TRUE(root->presentedViewController()) << "the chooser stays";
    EXPECT_TRUE(editor->pages.empty());
    EXPECT_EQ(chooser->page, kept) << "the page stays until the next tap";
    // The same chooser has to accept another tap after the cancelled picker, and that tap replaces
    // the page.
    tapLayout(12);
    EXPECT_NE(chooser->page, kept);
    EXPECT_EQ(chooser->page->LayoutID, 12);
}

TEST_P(ChooseModelControllerTest, APickerOfTypeThreeIsOnlyForwarded)
{
    open(2, "添加一页");
    tapLayout(13);
    // This picker is never presented. It is passed to the callback while the chooser's own picker,
    // of type 1, is open, so the forwarding has to depend on the picker handed in and not on the
    // one on screen.
    auto other = PicaAssetsPickerController::create();
    other->setType(3);
    chooser->PicaAssetsPickerController(other, Json::array(), { "g" }, photos(1));
    host->advance(0.5);
    EXPECT_EQ(editor->typeThree, 1);
    EXPECT_TRUE(editor->pages.empty());
    EXPECT_TRUE(picker()) << "its own picker is still open";
}

TEST_P(ChooseModelControllerTest, VersionOneClosesThenHandsTheLayoutBack)
{
    // The log is shared state outside the fixture, so it is emptied before the chooser opens and
    // the comparison below sees just this screen's page.
    UMAnalytics::reset();
    open(1, "切换版式");
    EXPECT_EQ(UMAnalytics::openPages(), std::vector<std::string> { "选择版式" }) << "the page logged while it shows";
    EXPECT_EQ(chooser->navigationItem()->title(), "切换版式");
    tapLayout(13);
    EXPECT_EQ(editor->layouts, std::vector<int64_t> { 13 });
    // The reverse of version 2, where the page is handed back while the chooser is still
    // presented.
    EXPECT_TRUE(editor->layoutAfterDismissal);
    EXPECT_TRUE(editor->pages.empty());
    EXPECT_FALSE(picker()) << "no photos asked for in a switch";
    EXPECT_TRUE(UMAnalytics::openPages().empty());
}

TEST_P(ChooseModelControllerTest, OtherVersionsDoNothingAndCloseTellsTheEditor)
{
    // The tap has to leave the chooser open with nothing handed back, which also leaves the close
    // button there to be tapped next.
    open(3, "x");
    tapLayout(12);
    EXPECT_TRUE(editor->pages.empty());
    EXPECT_TRUE(editor->layouts.empty());
    EXPECT_TRUE(root->presentedViewController());
    ASSERT_TRUE(host->tap(chooser->closeButton()));
    host->advance(0.6);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(editor->cancelled, 1);
}

TEST_P(ChooseModelControllerTest, AnEmptyCatalogueGivesAnEmptyGrid)
{
    // SetUp has already filled a store, so it is closed and an unused directory is set before the
    // chooser opens and reads its layouts.
    RZSqliteTool::closeDatabases();
    RZSqliteTool::setDatabaseDirectory((tempDir / "empty-db").string());
    open(2, "添加一页");
    EXPECT_TRUE(chooser->layouts().empty());
    EXPECT_TRUE(chooser->collectionView()->visibleCells().empty());
    // The categories come from a list in the app bundle and not from the stored layouts, so the
    // bar keeps its five buttons over an empty grid.
    EXPECT_EQ(chooser->siftHeaderView()->buttons().size(), 5u);
}

TEST_P(ChooseModelControllerTest, AMalformedCategoryListGivesAnEmptyBarOverEveryLayout)
{
    const auto bundle = tempDir / "bundle";
    std::filesystem::create_directories(bundle);
    std::filesystem::copy_file(NSBundle::mainBundle()->bundlePath() + "/Info.json", bundle / "Info.json");
    // The list breaks off inside a string with no closing tags, so parsing it has to fail as a
    // whole. The one title it does contain must not turn up as a button.
    NSData::writeToFile(std::string("<plist><array><dict><key>Title</key><string>单图"), (bundle / "SelectLayout.plist").string());
    NSBundle::setMainBundlePath(bundle.string());
    open(2, "添加一页");
    // The replacement bundle is needed while the chooser opens and builds its bar, so the override
    // is cleared straight afterwards.
    NSBundle::setMainBundlePath({});
    EXPECT_TRUE(chooser->siftHeaderView()->buttons().empty());
    EXPECT_EQ(shownIDs(), (std::vector<int64_t> { 11, 12, 13, 14, 15, 16 }));
    EXPECT_EQ(chooser->collectionView()->visibleCells().size(), 6u);
    tapLayout(11);
    EXPECT_EQ(editor->pages.size(), 1u) << "the grid still works";
}

TEST_P(ChooseModelControllerTest, TheBarIsMadeOnceWhicheverIsReadFirst)
{
    // The bar read before the view exists: loading the view makes it, and the getter keeps that one.
    auto fresh = RZEditChooseModelController::create();
    auto bar = fresh->siftHeaderView();
    EXPECT_EQ(fresh->siftHeaderView(), bar);
    int bars = 0;
    // Asking for the view loads it, which is the moment a second bar could be added. The count
    // would then be 2, and a bar made early but not attached would give 0.
    for (auto& v : fresh->view()->subviews())
        bars += std::dynamic_pointer_cast<RZSiftLayoutView>(v) != nullptr;
    EXPECT_EQ(bars, 1);
}

// One model for each screen size that startHost knows: the first gives 375 x 667, the second 320 x
// 568.
INSTANTIATE_TEST_SUITE_P(Models, ChooseModelControllerTest, ::testing::Values("iPhone7,2", "iPhone6,1"));

} // namespace
