// The editor's in-place picture editing on a real canvas, with an editor stand-in that forwards
// the canvas's picture callbacks to it the way the editor does: editing mode and its panel, the
// ten filters, drag and swap of whole pictures, change photo, and the carousel held still while a
// picture is pinched. Flows end with a page sync compared on both sides.
#include "PictureTestSupport.h"

#include <Edit/MutableImagePicker/PicaAssetsPickerController.h>
#include <Edit/Controller/RZPictureEditing.h>
#include <Edit/View/EditCellViews/RZFilterChoseCell.h>
#include <Edit/View/OtherViews/RZCarousel.h>
#include <Main/Controller/RZNavigationController.h>
#include <Main/Controller/RZPlaceholderController.h>
#include <UIKit/UIButton.h>
#include <UIKit/UICollectionView.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UILongPressGestureRecognizer.h>
#include <UIKit/UITapGestureRecognizer.h>

using namespace picture_test;

namespace {

// Every override calls the StoringEditor version first, whose calls the tests read back through
// count(), and then hands the same arguments to the RZPictureEditing under test. A canvas callback
// therefore reaches both, in that order. editing is used without a null check, so it must be set
// before the first callback arrives, and no callback may come once TearDown has reset it.
struct EditingEditor : StoringEditor {
    std::shared_ptr<RZPictureEditing> editing;
    // Filled by the present hook that SetUp installs. The controllers are kept here rather than
    // put on screen, which lets the change-photo test take the picker out and answer in its place.
    std::vector<std::shared_ptr<UIViewController>> presented;
    void changeImageViewDelegateTap(const std::shared_ptr<UIView>& s, const std::shared_ptr<RZEditBasicView>& e, const std::shared_ptr<RZEditMainView>& c,
        const std::shared_ptr<UIGestureRecognizer>& g) override
    {
        StoringEditor::changeImageViewDelegateTap(s, e, c, g);
        editing->changeImageViewDelegateTap(s, e, c, g);
    }
    void changeImageViewDelegateLongPress(const std::shared_ptr<UIView>& s, const std::shared_ptr<RZEditBasicView>& e,
        const std::shared_ptr<RZEditMainView>& c, const std::shared_ptr<UIGestureRecognizer>& g) override
    {
        StoringEditor::changeImageViewDelegateLongPress(s, e, c, g);
        editing->changeImageViewDelegateLongPress(s, e, c, g);
    }
    void changeImageViewDelegatePan(const std::shared_ptr<UIView>& s, const std::shared_ptr<UIGestureRecognizer>& g) override
    {
        StoringEditor::changeImageViewDelegatePan(s, g);
        editing->changeImageViewDelegatePan(s, g);
    }
    void changeImageViewDelegatePinch(const std::shared_ptr<UIView>& s, const std::shared_ptr<RZEditBasicView>& e, const std::shared_ptr<RZEditMainView>& c,
        const std::shared_ptr<UIGestureRecognizer>& g) override
    {
        StoringEditor::changeImageViewDelegatePinch(s, e, c, g);
        editing->changeImageViewDelegatePinch(s, e, c, g);
    }
    void changeImageViewDelegateRotation(const std::shared_ptr<UIView>& s, const std::shared_ptr<RZEditBasicView>& e,
        const std::shared_ptr<RZEditMainView>& c, const std::shared_ptr<UIGestureRecognizer>& g) override
    {
        StoringEditor::changeImageViewDelegateRotation(s, e, c, g);
        editing->changeImageViewDelegateRotation(s, e, c, g);
    }
    void changImageEnd() override
    {
        StoringEditor::changImageEnd();
        editing->changImageEnd();
    }
    void textTap() override
    {
        StoringEditor::textTap();
        editing->textTap();
    }
};

// Builds a 375 x 667 editor with one carousel and one RZPictureEditing that is given both views.
// openEditing later puts the canvas into the same editorView, so backdrop, carousel and canvas
// share one coordinate space and one order of subviews, and the tests can compare frames and
// positions directly.
class PictureEditingTest : public WindowedPictureTest {
protected:
    void SetUp() override
    {
        WindowedPictureTest::SetUp();
        editorView = UIView::create(CGRectMake(0, 0, 375, 667));
        editorView->setBackgroundColor(UIColor::colorWithRed(229 / 255.0, 228 / 255.0, 237 / 255.0, 1));
        window->addSubview(editorView);
        // The carousel is 667 - 64 - 49 = 554 high. ThePanelPlacementRule uses the same number as
        // Cv, so the rule and the live panel are checked with the same free height.
        carousel = RZCarousel::initWithFrame(CGRectMake(0, 64, 375, 667 - 64 - 49));
        editorView->addSubview(carousel);
        editingEditor = std::make_shared<EditingEditor>();
        editingEditor->editing = RZPictureEditing::create(editorView, carousel);
        editingEditor->editing->present = [this](const std::shared_ptr<UIViewController>& vc) { editingEditor->presented.push_back(vc); };
        // From here on storing and editingEditor are one object, so a call through the inherited
        // pointer also reaches the overrides that forward to editing. This must be in place before
        // a page is opened.
        storing = editingEditor;
    }
    void TearDown() override
    {
        // The editing object was given editorView and carousel, so it goes first, while both are
        // still in place. The short advance below gives the host time after the views have been
        // removed and before the fixture drops its own pointers to them.
        editingEditor->editing.reset();
        carousel->removeFromSuperview();
        editorView->removeFromSuperview();
        host->advance(0.05);
        carousel.reset();
        editorView.reset();
        WindowedPictureTest::TearDown();
    }
    RZPictureEditing& editing() { return *editingEditor->editing; }
    // The page in a canvas over the editor's carousel.
    std::shared_ptr<RZEditMainView> openEditing(const Json& medias)
    {
        // A page that does not open gives null, so the ASSERT_TRUE around the call stops the test
        // instead of letting it go on without a canvas.
        if (!openPage(medias))
            return nullptr;
        // The canvas leaves the place openPage gave it and becomes the last subview of editorView,
        // in front of the carousel.
        canvas->removeFromSuperview();
        editorView->addSubview(canvas);
        host->advance(0.1);
        // Tells the editing object which canvas it works on. It comes after the move into
        // editorView and before the first touch, so the canvas is known when a callback arrives.
        editing().getData(canvas);
        return canvas;
    }
    std::shared_ptr<RZEditImageView> pictureAt(size_t i) const
    {
        // An index past the end and an item of another class both give null.
        return i < canvas->imageItems.size() ? std::dynamic_pointer_cast<RZEditImageView>(canvas->imageItems[i]) : nullptr;
    }
    static Json picture(double x, double y, Json fields, double w = 120, double h = 100)
    {
        // Category 2 is the kind that makes an RZEditImageView. The given fields are written last,
        // so a "W" among them would replace the one built from the argument.
        Json m = { { "Category", 2 }, { "Type", 2 }, { "X", x }, { "Y", y }, { "W", w }, { "H", h } };
        for (auto it = fields.begin(); it != fields.end(); ++it)
            m[it.key()] = it.value();
        return m;
    }
    // A long press on `from` dragged in steps through `via` and released there.
    void drag(CGPoint from, const std::vector<CGPoint>& via)
    {
        // The finger rests for 0.25 s before its first move, which gives the long press time to
        // begin. Moving straight after the touch would be an ordinary pan.
        const int finger = host->touchDown(from);
        host->advance(0.25);
        CGPoint at = from;
        for (const CGPoint& to : via)
            for (int step = 1; step <= 8; ++step) {
                // Each leg is cut into eight equal parts measured from its start: from x = 20 to x
                // = 100 the finger is reported at 30, 40 and so on up to 100. Time passes after
                // each move, so the drag also crosses the slots on its way instead of jumping over
                // them.
                host->touchMove(finger, CGPointMake(at.x + (to.x - at.x) * step / 8, at.y + (to.y - at.y) * step / 8));
                host->advance(0.02);
                // at stays at the start of the leg until the eighth step. Moving it earlier would
                // apply the fractions to a shrinking distance and spoil the even spacing.
                if (step == 8)
                    at = to;
            }
        host->touchUp(finger);
        host->advance(0.1);
    }
    std::shared_ptr<UIView> editorView;
    std::shared_ptr<RZCarousel> carousel;
    std::shared_ptr<EditingEditor> editingEditor;
};

TEST_F(PictureEditingTest, TheTenFilters)
{
    // No editor view and no carousel are given: the filter table and the previews have to work
    // without them.
    auto edit = RZPictureEditing::create(nullptr, nullptr);
    const std::vector<std::pair<std::string, std::string>> expected = {
        { "Original", "C1" }, { "addCIVignetteCivBrace", "C2" }, { "CIPhotoEffectInstant", "C3" }, { "CIPhotoEffectChrome", "C4" },
        { "CIPhotoEffectTransfer", "C5" }, { "addCIExposureAdjust", "C6" }, { "addCIColorMatrix", "C7" }, { "addCISharpenLuminance", "C8" },
        { "CIPhotoEffectFade", "C9" }, { "CIPhotoEffectMono", "C0" },
    };
    ASSERT_EQ(edit->filters().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // The order matters beyond this test, because others pick filters by index: 2 for
        // "CIPhotoEffectInstant" and 9 for "CIPhotoEffectMono".
        EXPECT_EQ(edit->filters()[i].name, expected[i].first);
        EXPECT_EQ(edit->filters()[i].title, expected[i].second);
        // version counts from 1 in table order, so "C1" has 1 and the last entry, titled "C0", has
        // 10.
        EXPECT_EQ(edit->filters()[i].version, double(i + 1));
    }
    // Every strip filter makes a preview of a picture.
    auto previews = edit->filterPreviews(quadrants(40, 30));
    ASSERT_EQ(previews.size(), 10u);
    for (const auto& p : previews)
        EXPECT_TRUE(p && p->CGImage());
}

// panelTop is a static function of plain numbers, so the rule can be checked without opening a
// page. Each row is run with a panel height of 52, and its top is written as the sum that leads to
// it.
TEST_F(PictureEditingTest, ThePanelPlacementRule)
{
    struct Case {
        CGRect border, element, canvas;
        bool stripHidden;
        double top;
    };
    // The whole free height is 667 - 49 - 554 = 64. With the strip hidden the rows use it in
    // different amounts: 32 when the panel goes below the picture, 64 when it goes above, and none
    // when it overlaps the lower edge.
    const double H = 667, Tb = 49, Cv = 554; // (H - Tb - Cv) / 2 = 32
    // In the first two rows the border ends at 40 + 80 = 120, so the panel starts at 125, or at
    // 157 with the strip hidden. The other rows end at 540: a panel from 545 would reach 597, past
    // the canvas height of 560. A picture starting at y = 10 has no space above either and gives
    // 453; one starting at y = 300 gives 248, or 312 with the strip hidden.
    const Case cases[] = {
        // Room below the picture: 5 points under the border, moved by half the free height.
        { { { 20, 40 }, { 100, 80 } }, { { 20, 40 }, { 100, 80 } }, { { 0, 0 }, { 297, 560 } }, true, 125 + 32 },
        { { { 20, 40 }, { 100, 80 } }, { { 20, 40 }, { 100, 80 } }, { { 0, 0 }, { 297, 560 } }, false, 125 },
        // No room below, the picture starts near the top: the panel overlaps its lower edge.
        { { { 20, 10 }, { 100, 530 } }, { { 20, 10 }, { 100, 530 } }, { { 0, 0 }, { 297, 560 } }, true, 540 - 52 - 35 },
        // No room below, room above: the panel sits above the picture, then moved by the free height.
        { { { 20, 300 }, { 100, 240 } }, { { 20, 300 }, { 100, 240 } }, { { 0, 0 }, { 297, 560 } }, true, 300 - 52 + 64 },
        { { { 20, 300 }, { 100, 240 } }, { { 20, 300 }, { 100, 240 } }, { { 0, 0 }, { 297, 560 } }, false, 300 - 52 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(RZPictureEditing::panelTop(c.border, c.element, c.canvas, 52, H, Tb, Cv, c.stripHidden), c.top);
}

// The mode is entered three times and ended in a different way each time: by the backdrop, by a
// second tap on the picture and by a text tap. The first round also checks what opening the mode
// changes, since ending it has to put those things back.
TEST_F(PictureEditingTest, ATapOpensEditingModeAndTheBackdropOrASecondTapEndsIt)
{
    const std::string a = writePhoto("a.png", quadrants(240, 200));
    const std::string b = writePhoto("b.png", solidImage(240, 200, argb(255, 0, 0, 220)));
    ASSERT_TRUE(openEditing(Json::array({ picture(20, 40, { { "contount", a }, { "OriginalImage", "http://127.0.0.1:1/a.png" } }),
        picture(160, 40, { { "contount", b }, { "OriginalImage", "http://127.0.0.1:1/b.png" } }) })));
    auto e = pictureAt(0), other = pictureAt(1);
    ASSERT_TRUE(e && other);
    auto surface = e->changeImageView();
    // Kept from before the tap, because the mode takes this recogniser off the surface and puts
    // mainTapGes there. The pointer is needed later to show that the very same recogniser comes
    // back.
    auto ownTap = surface->tapGestureRecognizer();
    host->tap(host->screenPointOf(e));
    host->advance(0.3);
    ASSERT_EQ(editingEditor->count("tap"), 1u);
    auto& ed = editing();
    ASSERT_TRUE(ed.isEditing());
    EXPECT_FALSE(carousel->scrollEnabled());
    EXPECT_FALSE(ed.scroll);
    ASSERT_TRUE(ed.borderView);
    EXPECT_TRUE(CGRectEqualToRect(ed.borderView->frame(), e->frame()));
    // The backdrop is 667 - 91 - 49 = 527 high and starts at y = 0, so it also covers the 64
    // points above the carousel.
    EXPECT_TRUE(CGRectEqualToRect(ed.backView->frame(), CGRectMake(0, 0, 375, 667 - 91 - 49)));
    const auto& views = editorView->subviews();
    const auto backAt = std::find(views.begin(), views.end(), ed.backView);
    // The cast gives std::find a value of the list's own element type. The search compares
    // pointers, so it finds this very object and not a similar one.
    const auto carouselAt = std::find(views.begin(), views.end(), std::static_pointer_cast<UIView>(carousel));
    // This has to stop the test when the backdrop is absent, because backAt + 1 on the end
    // iterator would be undefined.
    ASSERT_NE(backAt, views.end());
    EXPECT_EQ(backAt + 1, carouselAt) << "just below the carousel";
    EXPECT_TRUE(surface->panReturn);
    // The flag goes up on the picture that was not tapped as well: the mode concerns the page, not
    // just the selected element.
    EXPECT_TRUE(other->changeImageView()->panReturn);
    const auto& recognizers = surface->gestureRecognizers();
    EXPECT_NE(std::find(recognizers.begin(), recognizers.end(), std::static_pointer_cast<UIGestureRecognizer>(ed.mainTapGes)), recognizers.end());
    EXPECT_EQ(std::find(recognizers.begin(), recognizers.end(), std::static_pointer_cast<UIGestureRecognizer>(ownTap)), recognizers.end());
    // The panel: 0.8 of the canvas wide, 52 high, centred, placed by the rule.
    ASSERT_TRUE(ed.filterBackImageView);
    const CGRect panel = ed.filterBackImageView->frame();
    EXPECT_DOUBLE_EQ(panel.size.width, canvas->frame().size.width * 0.8);
    EXPECT_EQ(panel.size.height, 52);
    EXPECT_DOUBLE_EQ(CGRectGetMidX(panel), 187.5);
    // The expected top comes from the same rule with live values. The border lies exactly on the
    // element, so e->frame() serves for both, and the strip counts as hidden.
    EXPECT_DOUBLE_EQ(panel.origin.y, RZPictureEditing::panelTop(e->frame(), e->frame(), canvas->bounds(), 52, 667, 49, carousel->frame().size.height, true));
    ASSERT_TRUE(ed.filterChooseView);
    EXPECT_EQ(ed.filterChooseView->tag(), 2);
    EXPECT_DOUBLE_EQ(ed.filterChooseView->frame().size.width, panel.size.width * 0.96);
    EXPECT_EQ(ed.filterChooseView->frame().size.height, 45.5);
    host->advance(0.1);
    // Optional: runs when the variable names a folder. The checks do not depend on the picture
    // written there.
    if (const char* dir = std::getenv("FOLIO_PICTURE_SHOTS"))
        host->screenshot(std::string(dir) + "/filter-panel.png");
    // What the strip shows first: every preview drawn, the overlay only on the chosen "Original".
    for (const auto& cell : ed.filterChooseView->visibleCells()) {
        auto filterCell = std::dynamic_pointer_cast<RZFilterChoseCell>(cell);
        ASSERT_TRUE(filterCell && filterCell->imageView());
        EXPECT_EQ(filterCell->imageView()->frame().size.width, 45.5) << "the preview fills its cell";
        // A cell without an index path is given item -1, which differs from 0, so it counts as not
        // chosen instead of failing on an empty optional.
        const bool chosen = ed.filterChooseView->indexPathForCell(cell).value_or(NSIndexPath::indexPathForItem(-1, 0)).item() == 0;
        EXPECT_EQ(filterCell->selectView()->isHidden(), !chosen);
    }
    std::vector<std::string> titles;
    for (long i = 0; i < 10; ++i) {
        // A collection view has cells just for the items on screen, so each item is scrolled in
        // without animation and laid out before its cell is asked for. Without this the cell for a
        // later item could be null.
        ed.filterChooseView->scrollToItemAtIndexPath(NSIndexPath::indexPathForItem(i, 0), UICollectionViewScrollPositionNone, false);
        ed.filterChooseView->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<RZFilterChoseCell>(ed.filterChooseView->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(i, 0)));
        ASSERT_TRUE(cell) << i;
        titles.push_back(cell->filterLabal->text().value_or(""));
        EXPECT_TRUE(cell->imageView() && cell->imageView()->image()) << "a preview of the filter";
    }
    EXPECT_EQ(titles, (std::vector<std::string> { "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9", "C0" }));
    // The same check as before the scrolling. Cells may have been reused for other items in
    // between, so the overlay has to follow the item and not the cell that first showed it.
    for (const auto& cell : ed.filterChooseView->visibleCells()) {
        auto filterCell = std::dynamic_pointer_cast<RZFilterChoseCell>(cell);
        const bool chosen = ed.filterChooseView->indexPathForCell(cell).value_or(NSIndexPath::indexPathForItem(-1, 0)).item() == 0;
        EXPECT_EQ(filterCell->selectView()->isHidden(), !chosen) << "only the chosen filter is marked";
    }
    const auto selected = ed.filterChooseView->indexPathsForSelectedItems();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].item(), 0) << "no filter yet: \"Original\"";
    ASSERT_TRUE(ed.btn && ed.changeBtn);
    EXPECT_TRUE(ed.btn->backgroundImageForState(UIControlStateNormal)) << "\"photoChange_btn\"";
    EXPECT_TRUE(ed.changeBtn->backgroundImageForState(UIControlStateNormal)) << "\"photoChangeLittle_btn\"";
    // The strip is 45.5 high and the small button is half of that, 22.75.
    EXPECT_EQ(ed.changeBtn->frame().size.width, 45.5 / 2);

    // A tap on the backdrop ends it.
    host->tap(CGPointMake(10, 20));
    // The tapped point is inside the backdrop but above the carousel, which starts at y = 64.
    // Further down the carousel lies in front of the backdrop and could take the touch.
    host->advance(0.3);
    EXPECT_FALSE(ed.isEditing());
    EXPECT_FALSE(ed.filterBackImageView);
    EXPECT_FALSE(ed.borderView);
    EXPECT_TRUE(carousel->scrollEnabled());
    EXPECT_FALSE(surface->panReturn);
    const auto& back = surface->gestureRecognizers();
    EXPECT_NE(std::find(back.begin(), back.end(), std::static_pointer_cast<UIGestureRecognizer>(ownTap)), back.end()) << "its own tap back";

    // Tapping the same picture twice: the second tap ends the mode.
    host->tap(host->screenPointOf(e));
    host->advance(0.3);
    ASSERT_TRUE(ed.isEditing());
    host->tap(host->screenPointOf(e));
    host->advance(0.3);
    EXPECT_FALSE(ed.isEditing());
    // This picture was tapped three times, yet the count is 2: while the mode is on, the surface
    // carries mainTapGes, so the closing tap does not come through changeImageViewDelegateTap.
    EXPECT_EQ(editingEditor->count("tap"), 2u);
    // A text tap ends it too.
    host->tap(host->screenPointOf(other));
    host->advance(0.3);
    ASSERT_TRUE(ed.isEditing());
    // Called directly and checked with no advance in between, so the mode has to end within the
    // call itself.
    canvas->textTap();
    EXPECT_FALSE(ed.isEditing());
}

TEST_F(PictureEditingTest, AFilterSetsTheNameRewritesTheFileAndIsSynced)
{
    // The local file and the served original hold the same picture, so the pixels agree whichever
    // of the two the element reads.
    const std::string a = writePhoto("a.png", quadrants(240, 200));
    const std::string url = servePhoto("a-original.png", quadrants(240, 200));
    ASSERT_TRUE(openEditing(Json::array({ picture(20, 40, { { "contount", a }, { "OriginalImage", url }, { "Uri", url } }) })));
    auto e = pictureAt(0);
    host->tap(host->screenPointOf(e));
    host->advance(0.3);
    ASSERT_TRUE(editing().isEditing());
    // Writes the framed file once without a filter, so there are bytes to compare with after the
    // choice.
    ASSERT_TRUE(e->getImagePath());
    const std::string before = NSData::dataWithContentsOfFile(*e->media()->countImagePath).value_or("");
    // Counted after the mode is open, so the one extra save below belongs to the filter choice
    // alone.
    const size_t saves = editingEditor->count("save");
    // "C3" in the strip.
    auto& strip = *editing().filterChooseView;
    // The strip needs a layout pass before it can return the cell for item 2. The tap then goes
    // through the strip's own selection, while chooseFilter further down is called directly.
    strip.layoutIfNeeded();
    auto cell = strip.cellForItemAtIndexPath(NSIndexPath::indexPathForItem(2, 0));
    ASSERT_TRUE(cell);
    host->tap(cell);
    host->advance(0.3);
    EXPECT_EQ(e->media()->filterName, "CIPhotoEffectInstant");
    EXPECT_EQ(editingEditor->count("save"), saves + 1);
    ASSERT_TRUE(e->media()->countImagePath);
    const std::string after = NSData::dataWithContentsOfFile(*e->media()->countImagePath).value_or("");
    EXPECT_NE(after, before) << "the framed file was rewritten";
    auto shown = e->changeImageView()->showImgView->image();
    // The filter is applied here to the unfiltered picture, and a pixel inside its first quarter
    // is compared. A filter laid over an already filtered picture could give another colour.
    auto expected = RZEditImageView::filteredImage(e->originalPicture(), "CIPhotoEffectInstant");
    EXPECT_EQ(shown->CGImage()->pixelAt(30, 30), expected->CGImage()->pixelAt(30, 30));
    // Reads the work back from storage, so the check does not rest on the media object that the
    // element changed in memory.
    auto stored = RZSqliteTool::searchPublishWithID(work->ID);
    EXPECT_EQ(stored->Pages[0]->Medias[0]->filterName, "CIPhotoEffectInstant");
    // "C1" puts the picture back.
    editing().chooseFilter(0);
    EXPECT_EQ(e->media()->filterName, "Original");
    // Compares pointers: "Original" shows the kept picture itself, not a processed copy.
    EXPECT_EQ(e->changeImageView()->showImgView->image(), e->originalPicture());
    editing().chooseFilter(2);
    syncAndCompare(framedFiles());
    EXPECT_EQ(servicePage(work->ID, 0)["Medias"][0].value("filterName", std::string()), "CIPhotoEffectInstant");
}

// Drags a picture with an address and a filter onto one whose upload is still running. The swap
// has to move file, address, filter and decoded image together, refit both slots, and still let
// the late upload reach the right element.
TEST_F(PictureEditingTest, ADragSwapsWholePicturesAndBothAreSynced)
{
    const std::string a = writePhoto("a.png", quadrants(240, 200));
    const std::string b = writePhoto("b.png", solidImage(100, 300, argb(255, 0, 0, 220)));
    const std::string aURL = servePhoto("a-original.png", quadrants(240, 200));
    server.setUploadProvider("upyun");
    // Holds back the upload so that the drag takes place while the second picture still has
    // originalImagePath and no address. It is set before the page opens, because opening the page
    // starts that upload.
    server.failNext("/upyun/folio", orchid::Fault::delay(1500));
    // Only the first picture has an original on the service; the second is new (no address yet).
    ASSERT_TRUE(openEditing(Json::array({ picture(20, 40, { { "contount", a }, { "OriginalImage", aURL }, { "Uri", aURL }, { "filterName", "CIPhotoEffectMono" }, { "ImageScale", 0.3 } }),
        picture(160, 40, { { "contount", b }, { "originalImagePath", b } }) })));
    auto E = pictureAt(0), T = pictureAt(1);
    ASSERT_TRUE(E && T);
    ASSERT_TRUE(E->changeImageView()->showImgView->image());
    ASSERT_TRUE(T->changeImageView()->showImgView->image());
    const size_t saves = editingEditor->count("save");
    drag(host->screenPointOf(E), { host->screenPointOf(T) });
    // At least one callback each for the press beginning, moving and ending.
    EXPECT_GE(editingEditor->count("longPress"), 3u);
    // Both references are taken after the drag and read again once the upload has ended, so the
    // test relies on each element keeping the same media object in between.
    const auto& me = *E->media();
    const auto& mt = *T->media();
    EXPECT_EQ(me.contount, b);
    EXPECT_EQ(me.originalImagePath, b);
    EXPECT_FALSE(me.OriginalImage);
    // The filter belongs to the picture, not to the slot: the picture that came here had none, so
    // this slot loses its "CIPhotoEffectMono".
    EXPECT_FALSE(me.filterName);
    EXPECT_EQ(mt.contount, a);
    EXPECT_FALSE(mt.originalImagePath);
    EXPECT_EQ(mt.OriginalImage, aURL);
    EXPECT_EQ(mt.filterName, "CIPhotoEffectMono");
    // The elements carry these fields themselves beside their media, and the two must agree after
    // the swap.
    EXPECT_EQ(E->contount, b);
    EXPECT_EQ(T->OriginalImage, aURL);
    EXPECT_EQ(E->originalPicture()->size().width, 100) << "the pictures moved too";
    EXPECT_EQ(T->originalPicture()->size().width, 240);
    // The sizes are those of the pictures now shown: 100 x 300 in E and 240 x 200 in T. The stored
    // rotation of 0.3 goes back to 0 and the zoom is computed afresh, as a zoom fitted to one
    // shape does not suit the other.
    for (const auto& [el, w, h] : { std::tuple { E, 100.0, 300.0 }, std::tuple { T, 240.0, 200.0 } }) {
        const auto& m = *el->media();
        EXPECT_EQ(m.ImageScale, 0);
        EXPECT_DOUBLE_EQ(m.ImagePinch, RZEditImageView::fitScale(el->bounds().size, CGSizeMake(w, h)));
        ASSERT_TRUE(m.countImagePath);
        EXPECT_TRUE(std::filesystem::exists(*m.countImagePath));
    }
    EXPECT_GE(editingEditor->count("save"), saves + 2) << "both committed";
    EXPECT_EQ(E->media()->originalImagePath, b) << "the upload of the new picture still runs";
    EXPECT_FALSE(canvas->borderView()->superview()) << "the drop border is gone";
    // The second picture's file shows the first picture, filtered grey.
    auto file = framedFile(mt);
    const uint32_t p = file->CGImage()->pixelAt(10, 10);
    // The first quarter of this picture is plain red, about 220 against 0, so an unfiltered file
    // would miss the limit by far. The 6 leaves room for small colour changes from saving.
    EXPECT_LE(std::abs(int(redOf(p)) - int(blueOf(p))), 6) << std::hex << p;
    // The new picture's upload, started before the drag, ends after it: its address goes with the
    // file to the element that shows it now, and the other keeps its own original.
    ASSERT_TRUE(waitFor([&] { return !E->media()->originalImagePath; }));
    // The empty originalImagePath was the sign that the upload had ended, so the address can be
    // read from here on.
    ASSERT_TRUE(me.OriginalImage);
    EXPECT_EQ(server.uploadedObject(*me.OriginalImage), NSData::dataWithContentsOfFile(b));
    EXPECT_EQ(mt.OriginalImage, aURL);
    EXPECT_EQ(mt.contount, a);
    syncAndCompare(framedFiles());
}

// Three drops in a row on one page. The first two leave the pictures in their slots. The last one
// does swap: the slot crossed on the way is the target even though the finger is released
// elsewhere.
TEST_F(PictureEditingTest, DropsThatExchangeNothing)
{
    const std::string a = writePhoto("a.png", quadrants(240, 200));
    const std::string b = writePhoto("b.png", solidImage(100, 300, argb(255, 0, 0, 220)));
    const std::string w = writePhoto("w.png", solidImage(400, 100, argb(255, 0, 200, 0)));
    ASSERT_TRUE(openEditing(Json::array({ picture(20, 40, { { "contount", a }, { "OriginalImage", "http://127.0.0.1:1/a.png" } }),
        picture(160, 40, { { "contount", b }, { "OriginalImage", "http://127.0.0.1:1/b.png" } }),
        picture(0, 320, { { "contount", w }, { "OriginalImage", "http://127.0.0.1:1/w.png" } }, 404, 100) })));
    auto E = pictureAt(0), T = pictureAt(1), wide = pictureAt(2);
    ASSERT_TRUE(E && T && wide);
    // Makes sure the third slot really falls under the wide case; with a narrower one the next
    // drop would test something else.
    ASSERT_GE(wide->frame().size.width / wide->prectent, 375);
    // A drop on a slot as wide as the screen.
    drag(host->screenPointOf(E), { host->screenPointOf(wide) });
    EXPECT_EQ(E->media()->contount, a);
    EXPECT_EQ(wide->media()->contount, w);
    // Released inside its own frame: the picture stays where it was moved.
    const CGPoint c = host->screenPointOf(E);
    // Read after the first drop, because that drag may have shifted the picture inside its slot.
    // The 15 points are then measured from where it stood.
    const CGPoint moved = E->changeImageView()->showImgView->center();
    drag(c, { CGPointMake(c.x + 15, c.y + 10) });
    EXPECT_EQ(E->media()->contount, a);
    EXPECT_NEAR(E->changeImageView()->showImgView->center().x, moved.x + 15, 0.5);
    // The move has to reach the stored centre too, not just the view.
    EXPECT_NEAR(E->media()->CenterX, moved.x + 15, 0.5);
    // Over slot 2, out of every slot, released outside the element: the drop goes to slot 2.
    const CGPoint outside = CGPointMake(host->screenPointOf(canvas).x + canvas->bounds().size.width / 2 - 6, host->screenPointOf(T).y);
    // The point lies 6 points inside the right edge of the canvas, at the height of slot 2. It is
    // in window coordinates while frame() is in those of the superview, so it is converted before
    // the test.
    ASSERT_FALSE(CGRectContainsPoint(T->frame(), T->superview()->convertPointFromView(outside, window)));
    drag(host->screenPointOf(E), { host->screenPointOf(T), outside });
    EXPECT_EQ(E->media()->contount, b);
    EXPECT_EQ(T->media()->contount, a);
}

TEST_F(PictureEditingTest, TwoNewPicturesAreToldApartByTheirFiles)
{
    const std::string a = writePhoto("a.png", quadrants(240, 200));
    const std::string b = writePhoto("b.png", solidImage(100, 300, argb(255, 0, 0, 220)));
    // Neither has an address yet, so comparing addresses alone would call them the same.
    ASSERT_TRUE(openEditing(Json::array({ picture(20, 40, { { "contount", a }, { "OriginalImage", "http://127.0.0.1:1/x.png" } }),
        picture(160, 40, { { "contount", b }, { "OriginalImage", "http://127.0.0.1:1/y.png" } }) })));
    auto E = pictureAt(0), T = pictureAt(1);
    drag(host->screenPointOf(E), { host->screenPointOf(T) });
    EXPECT_EQ(E->media()->contount, b);
    EXPECT_EQ(T->media()->contount, a);
    // The address travels with its file: the first slot ends with b.png and the y.png address, not
    // with a mix of the two.
    EXPECT_EQ(E->media()->OriginalImage, "http://127.0.0.1:1/y.png");
}

// Outside the mode the tests drag by long press; inside it a plain pan is enough. The selected
// element stays E although its picture changes, so originalImage has to follow, or the next filter
// would draw the old picture into E.
TEST_F(PictureEditingTest, WhileEditingAPanDragsAndSwaps)
{
    const std::string a = writePhoto("a.png", quadrants(240, 200));
    const std::string b = writePhoto("b.png", solidImage(100, 300, argb(255, 0, 0, 220)));
    ASSERT_TRUE(openEditing(Json::array({ picture(20, 40, { { "contount", a }, { "OriginalImage", "http://127.0.0.1:1/a.png" } }),
        picture(160, 40, { { "contount", b }, { "OriginalImage", "http://127.0.0.1:1/b.png" } }) })));
    auto E = pictureAt(0), T = pictureAt(1);
    host->tap(host->screenPointOf(E));
    host->advance(0.3);
    ASSERT_TRUE(editing().isEditing());
    host->pan(host->screenPointOf(E), host->screenPointOf(T), 0.1, 12);
    host->advance(0.1);
    EXPECT_GE(editingEditor->count("pan"), 2u);
    EXPECT_EQ(E->media()->contount, b);
    EXPECT_EQ(T->media()->contount, a);
    // The strip now works from the selected element's new picture.
    EXPECT_EQ(editing().originalImage, E->changeImageView()->changeImage);
}

TEST_F(PictureEditingTest, ChangePhotoUploadsTheNewPictureAndResetsTheStrip)
{
    const std::string a = writePhoto("a.png", quadrants(240, 200));
    const std::string url = servePhoto("a-original.png", quadrants(240, 200));
    ASSERT_TRUE(openEditing(Json::array({ picture(20, 40, { { "contount", a }, { "OriginalImage", url }, { "Uri", url }, { "filterName", "CIPhotoEffectMono" }, { "ID", 0 } }) })));
    auto e = pictureAt(0);
    // kept shares just the ID with the element's media. Its paths are not set here, so finding the
    // new photo in them later shows that the entry in photoArray was updated as well.
    auto kept = std::make_shared<RZPublishMedias>();
    kept->ID = e->media()->ID;
    editing().photoArray.push_back(kept);
    host->tap(host->screenPointOf(e));
    host->advance(0.3);
    ASSERT_TRUE(editing().isEditing());
    EXPECT_EQ(editing().filterChooseView->indexPathsForSelectedItems().at(0).item(), 9) << "\"C0\" preselected";
    // The change-photo button opens the picker (one photo) in a navigation controller.
    editing().btnClick();
    // The present hook has caught the controller instead of showing it.
    ASSERT_EQ(editingEditor->presented.size(), 1u);
    auto nav = std::dynamic_pointer_cast<RZNavigationController>(editingEditor->presented[0]);
    ASSERT_TRUE(nav);
    auto picker = std::dynamic_pointer_cast<PicaAssetsPickerController>(nav->viewControllers().at(0));
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->type, 1);
    EXPECT_EQ(picker->maximumNumberOfSelectionPhoto, 1);
    ASSERT_TRUE(e->media()->countImagePath) << "the element's file is written as the picker opens";

    // The picker delivers one photo to its delegate, which hands it to the element's adjuster.
    const std::string photo = writePhoto("picked.png", solidImage(300, 200, argb(255, 0, 200, 0)));
    auto answer = picker->pickerDelegate();
    ASSERT_TRUE(answer);
    // The test plays the picker: no asset objects, one guid and one file path. The path is enough,
    // as the element reads the new picture from that file.
    answer->PicaAssetsPickerControllerDidFinishWithAssets(picker, {}, { "guid" }, { photo });
    EXPECT_EQ(editingEditor->count("changImageEnd"), 1u);
    EXPECT_EQ(e->media()->filterName, "Original");
    EXPECT_EQ(e->media()->contount, photo);
    EXPECT_EQ(editing().filterChooseView->indexPathsForSelectedItems().at(0).item(), 0) << "back to \"Original\"";
    EXPECT_EQ(kept->originalImagePath, photo) << "a path, never an address";
    EXPECT_EQ(kept->contount, photo);
    // The strip's source, the picture shown and changeImage are one object here. With the old
    // picture left in originalImage, the next filter would bring back the replaced photo.
    EXPECT_EQ(editing().originalImage, e->changeImageView()->showImgView->image());
    EXPECT_EQ(e->changeImageView()->changeImage, editing().originalImage);
    auto file = framedFile(*e->media());
    ASSERT_TRUE(file);
    // The picked photo is plain green, so the centre pixel tells it from the old one. near()
    // allows for the small differences that saving brings.
    EXPECT_TRUE(near(file->CGImage()->pixelAt(file->CGImage()->width() / 2, file->CGImage()->height() / 2), 0, 200, 0));
    // The wait ends when the old address has been replaced. The bytes stored under the new one
    // must be those of the picked file, not of the framed copy.
    ASSERT_TRUE(waitFor([&] { return e->media()->OriginalImage != url; }));
    EXPECT_EQ(server.uploadedObject(*e->media()->OriginalImage), NSData::dataWithContentsOfFile(photo));
    syncAndCompare(framedFiles());
}

TEST_F(PictureEditingTest, APinchHoldsTheCarouselAndShowsTheBorderWhileItRuns)
{
    const std::string a = writePhoto("a.png", quadrants(240, 200));
    ASSERT_TRUE(openEditing(Json::array({ picture(20, 40, { { "contount", a }, { "OriginalImage", "http://127.0.0.1:1/a.png" } }) })));
    auto e = pictureAt(0);
    const CGPoint c = host->screenPointOf(e);
    // The fingers start 30 points apart, 15 on each side of the centre. After six steps of 3 they
    // are 33 from it and 66 apart, a spread of 2.2 times.
    auto fingers = host->touchesDown({ CGPointMake(c.x - 15, c.y), CGPointMake(c.x + 15, c.y) });
    for (int step = 1; step <= 6; ++step) {
        host->touchesMove(fingers, { CGPointMake(c.x - 15 - step * 3, c.y), CGPointMake(c.x + 15 + step * 3, c.y) });
        host->advance(0.01);
    }
    // Checked before the fingers lift, since the hold exists just during the gesture. The border
    // is the canvas's own; the mode opened by a tap uses editing().borderView instead.
    EXPECT_FALSE(carousel->scrollEnabled());
    EXPECT_TRUE(canvas->borderView()->superview());
    EXPECT_TRUE(CGRectEqualToRect(canvas->borderView()->frame(), e->frame()));
    host->touchesUp(fingers);
    host->advance(0.05);
    // Lifting the fingers has to undo both, otherwise the carousel would stay locked after the
    // pinch.
    EXPECT_TRUE(carousel->scrollEnabled());
    EXPECT_FALSE(canvas->borderView()->superview());
}

} // namespace
