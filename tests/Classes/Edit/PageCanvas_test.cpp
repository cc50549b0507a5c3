// The page build, element commits, the chrome's buttons and numbers, and the relays to the editor.
#include "CanvasTestSupport.h"

#include <Database/SQLiteDatabase.h>
#include <Main/Model/RZTopic.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>

using namespace canvas_test;

namespace {

// Every test gets its own RecordingEditor, so call lists and save counts start from empty. The
// editor is held here as a shared_ptr and outlives the canvases a test makes with it.
class PageCanvasTest : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        editor = std::make_shared<RecordingEditor>();
    }
    // A catalogue layout of the given slots, stored in the catalogue database.
    void storeLayout(int64_t id, const Json& slots, bool allowCustom = false, const char* rule = "Title")
    {
        // The ID given here is the key a page's LayoutID is looked up by: storeLayout(7, ...)
        // serves pages with "LayoutID":7. A test that names an ID it never stored gets the rebuilt
        // layout instead.
        Json layout = { { "ID", id }, { "Label", "L" }, { "Thumbnail", "" }, { "AllowCustom", allowCustom }, { "FontRuleType", rule },
            { "Medias", slots } };
        // A failing ASSERT returns from this helper only, not from the calling test, which then
        // goes on without the layout.
        ASSERT_TRUE(RZSqliteTool::saveLayouts(layout));
    }
    std::shared_ptr<RecordingEditor> editor;
};

// Two slots meet two saved media, so the counts agree and the catalogue layout is used. Each media
// is merged into the slot at the same position, and the results become the page's new list.
TEST_F(PageCanvasTest, CatalogueLayoutPairsSlotsAndMediaByPosition)
{
    storeLayout(7, Json::parse(R"([
        {"Category":2,"X":0,"Y":0,"W":320,"H":300,"Alpha":0.5,"MediaGroup":1},
        {"Category":1,"Text":"标题","X":20,"Y":380,"W":280,"H":40,"Size":18,"MaxLength":20,"Type":1}])"), true);
    // The saved categories are the reverse of the slots', so pairing by category would move the
    // address to the text slot and fail below. Size 99 and Alpha 1 are values the layout must
    // override, and AllowCustom is false here but true in the layout.
    auto page = pageFrom(Json::parse(R"({"LayoutID":7,"AllowCustom":false,"Medias":[
        {"ID":31,"Category":1,"Type":2,"Uri":"http://p/1.jpg","Size":99,"Alpha":1},
        {"ID":0,"Category":2,"Text":"我的标题","X":0,"Y":0,"W":0,"H":0,"R":0}]})"));
    auto canvas = makeCanvas(canvasFrame(), editor, 2, page);

    EXPECT_TRUE(page->AllowCustom); // the layout's
    ASSERT_EQ(page->Medias.size(), 2u);
    ASSERT_EQ(canvas->editViews.size(), 2u);
    // Kinds follow the layout's slots, whatever the saved media said.
    EXPECT_EQ(page->Medias[0]->Category, 2);
    EXPECT_EQ(page->Medias[1]->Category, 1);
    EXPECT_EQ(page->Medias[0]->Uri, "http://p/1.jpg");
    EXPECT_EQ(page->Medias[0]->Alpha, 0.5); // layout-only value
    // A saved ID other than 0 wins over the slot's. The second media has ID 0 and its slot has
    // none, so that one stays 0.
    EXPECT_EQ(page->Medias[0]->ID, 31);
    EXPECT_EQ(page->Medias[1]->Text, "我的标题");
    EXPECT_EQ(page->Medias[1]->Size, 18);
    EXPECT_EQ(page->Medias[1]->X, 20); // all-zero geometry keeps the slot's
    EXPECT_EQ(page->Medias[1]->ID, 0);
    // The comparison of media is by pointer: element and page share one object, so an edit made
    // through the element is already visible in the page before any commit.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(canvas->editViews[i]->index, int64_t(i));
        EXPECT_EQ(canvas->editViews[i]->media(), page->Medias[i]);
        EXPECT_EQ(canvas->editViews[i]->superview(), canvas->contentView);
        EXPECT_FALSE(canvas->editViews[i]->delegate.expired());
    }
    // Only the slot of category 2 counts as a picture. The text element is in editViews but not in
    // this list.
    EXPECT_EQ(canvas->imageItems.size(), 1u);
    EXPECT_EQ(canvas->layout->ID, 7);
    EXPECT_EQ(&canvas->medias(), &page->Medias); // one list
    // The build as a whole saves once, not once per element.
    EXPECT_EQ(editor->calls, std::vector<std::string> { "save:2" });
    // The single-line text is two points taller than its slot.
    EXPECT_NEAR(canvas->editViews[1]->frame().size.height, 40 * canvas->editViews[1]->prectent + 2, 1e-9);
}

// Both pages end in the same place by different ways: layout 1 exists but has two slots for one
// media, and layout 999 is not stored. In either case the slots are made from the page's own
// media, so no media is dropped and no empty slot is added.
TEST_F(PageCanvasTest, ADifferentCountOrAMissingLayoutRebuildsFromThePage)
{
    storeLayout(1, Json::parse(R"([{"Category":2,"X":0,"Y":0,"W":320,"H":504},{"Category":1,"X":20,"Y":380,"W":280,"H":40,"MaxLength":20}])"));
    const char* pages[] = {
        R"({"LayoutID":1,"AllowCustom":true,"Medias":[{"Category":1,"Text":"只有一条","X":10,"Y":10,"W":100,"H":30,"Alpha":0.7,"BorderRadius":3}]})",
        R"({"LayoutID":999,"AllowCustom":true,"Medias":[{"Category":1,"Text":"只有一条","X":10,"Y":10,"W":100,"H":30,"Alpha":0.7,"BorderRadius":3}]})",
    };
    for (const char* text : pages) {
        auto page = pageFrom(Json::parse(text));
        auto canvas = makeCanvas(canvasFrame(), editor, 0, page);
        ASSERT_EQ(page->Medias.size(), 1u) << text;
        EXPECT_EQ(page->Medias[0]->Category, 1);
        EXPECT_EQ(page->Medias[0]->Text, "只有一条");
        // A limit of 200 is the sign of a rebuilt slot. The text slot stored in layout 1 has 20,
        // so 20 here would mean the catalogue layout was used after all.
        EXPECT_EQ(canvas->layout->Medias[0]->MaxLength, 200);
        EXPECT_FALSE(canvas->layout->Thumbnail);
        // Layout 1 was stored with AllowCustom false, so true shows that the page keeps its own
        // value when the layout is rebuilt.
        EXPECT_TRUE(page->AllowCustom);
        // Nothing of the element's look is lost by the rebuild.
        EXPECT_EQ(page->Medias[0]->Alpha, 0.7);
        EXPECT_EQ(page->Medias[0]->BorderRadius, 3);
        EXPECT_TRUE(canvas->contentView->image()) << "folio.jpg shows";
    }
}

// The row exists and its slot count would match the page, so only the unreadable JSON can lead to
// the rebuild.
TEST_F(PageCanvasTest, ABrokenLayoutRowGivesTheRebuiltLayout)
{
    auto db = RZSqliteTool::catalogueDatabase();
    ASSERT_TRUE(db);
    storeLayout(5, Json::parse(R"([{"Category":2,"X":0,"Y":0,"W":320,"H":504}])"));
    // Overwrites the stored layout with JSON cut off inside a string, which no parser can
    // complete. It goes straight to the table because saveLayouts takes a parsed value and could
    // not store this text.
    ASSERT_TRUE(db->executeUpdate("update t_layouts set layout = ? where layoutid = ?", { sqlText("{\"ID\":5,\"Medias\":[{\"Cat"), sqlInt(5) }));
    auto page = pageFrom(Json::parse(R"({"LayoutID":5,"Medias":[{"Category":2,"Uri":"http://p/a.jpg","X":0,"Y":0,"W":320,"H":504}]})"));
    auto canvas = makeCanvas(canvasFrame(), editor, 0, page);
    ASSERT_EQ(page->Medias.size(), 1u);
    EXPECT_EQ(page->Medias[0]->Uri, "http://p/a.jpg");
    EXPECT_EQ(canvas->layout->Medias.size(), 1u);
    // The stored slot set no MaxLength, so 200 can only come from the rebuild.
    EXPECT_EQ(canvas->layout->Medias[0]->MaxLength, 200);
    EXPECT_EQ(editor->count("save"), 1u);
}

// A category without an element kind must survive opening and saving the page. Its media stays in
// the list untouched, and editViews gets a null at that place, so an index means the same thing in
// both lists.
TEST_F(PageCanvasTest, UnknownCategoriesPassThroughAtTheirPlace)
{
    // Only places 1 and 5 have categories an element can be made for (2 and 1). Places 0, 2, 3 and
    // 4 are the ones to pass through.
    auto page = pageFrom(Json::parse(R"({"LayoutID":0,"Medias":[
        {"ID":1,"Category":4,"Uri":"keep-4","X":1,"Y":1,"W":1,"H":1},
        {"ID":2,"Category":2,"Uri":"http://p/a.jpg","X":0,"Y":0,"W":320,"H":300},
        {"ID":3,"Category":10,"Text":"keep-10"},
        {"ID":4,"Category":59},
        {"ID":5,"Category":1234,"Text":"future"},
        {"ID":6,"Category":1,"Text":"标题","X":20,"Y":380,"W":280,"H":40}]})"));
    // Copies the pointers, not the media. The build swaps in merged objects for the kinds it
    // knows, so pointer equality afterwards shows which entries it left alone.
    std::vector<std::shared_ptr<RZPublishMedias>> before = page->Medias;
    auto canvas = makeCanvas(canvasFrame(), editor, 0, page);
    ASSERT_EQ(page->Medias.size(), 6u);
    // One save, made when all six entries were in the list. An earlier save would have recorded a
    // shorter page.
    ASSERT_EQ(editor->savedCounts, std::vector<size_t> { 6 });
    for (size_t i : { 0u, 2u, 3u, 4u }) {
        EXPECT_EQ(page->Medias[i], before[i]) << "kept as it was: " << i;
        EXPECT_EQ(canvas->editViews[i], nullptr);
    }
    EXPECT_EQ(page->Medias[2]->Text, "keep-10");
    ASSERT_TRUE(canvas->editViews[1]);
    ASSERT_TRUE(canvas->editViews[5]);
    EXPECT_EQ(canvas->editViews[1]->index, 1);
    EXPECT_EQ(canvas->editViews[5]->index, 5);
    EXPECT_EQ(canvas->editViews[5]->media(), page->Medias[5]);
    // The null entries add no view: six places in editViews, two subviews.
    EXPECT_EQ(canvas->contentView->subviews().size(), 2u);

    // A commit of the last element replaces exactly its own place.
    auto edited = canvas->editViews[5]->media();
    edited->Text = "改过的标题";
    // The commit travels with the element's index, 5. Had the elements been numbered without the
    // gaps, it would be 1 and would overwrite the picture.
    canvas->editViews[5]->commitMedia();
    EXPECT_EQ(page->Medias[5]->Text, "改过的标题");
    EXPECT_EQ(page->Medias[0], before[0]);
    EXPECT_EQ(page->Medias[4]->Text, "future");
    EXPECT_EQ(editor->savedCounts.back(), 6u);
}

// An empty list and a null page are different cases. The empty one is still built and saved,
// though its layout offers a slot, while the null one ends before the save.
TEST_F(PageCanvasTest, NoMediaMakesNoElementAndAPageOfNoneStopsTheBuild)
{
    storeLayout(3, Json::parse(R"([{"Category":2,"X":0,"Y":0,"W":320,"H":504}])"));
    auto page = pageFrom(Json::parse(R"({"LayoutID":3,"Medias":[]})"));
    auto canvas = makeCanvas(canvasFrame(), editor, 0, page);
    EXPECT_TRUE(canvas->editViews.empty());
    EXPECT_TRUE(page->Medias.empty());
    EXPECT_EQ(editor->count("save"), 1u);

    // The count stays at the 1 left by the first canvas, so the null page added no save of its
    // own.
    auto empty = makeCanvas(canvasFrame(), editor, 0, nullptr);
    EXPECT_FALSE(empty->oldPage);
    EXPECT_EQ(editor->count("save"), 1u);
}

// One page with every kind of list the canvas keeps: pictures, texts, special masks and
// multi-picture elements. Masks find their picture through an equal MediaGroup, not through their
// position.
TEST_F(PageCanvasTest, ListsMasksAndTheTheme)
{
    // SerialNumber 4 is what the last argument of makeCanvas selects below. The argument before
    // it, 77, comes back as the workID of the elements.
    ASSERT_TRUE(RZSqliteTool::saveTopics(Json::parse(R"([{"ThemeName":"简约","SerialNumber":4,"Rule":{}}])")));
    // Group 1 has two special masks, one flagged with true and one with the number 1, and both
    // forms must count. Group 2 has a mask without the flag, placed before its picture.
    auto page = pageFrom(Json::parse(R"({"LayoutID":0,"Medias":[
        {"Category":2,"MediaGroup":1,"X":0,"Y":0,"W":100,"H":100},
        {"Category":57,"MediaGroup":1,"SpecialMask":true,"Uri":"mask-a","X":0,"Y":0,"W":100,"H":100},
        {"Category":60,"MediaGroup":1,"SpecialMask":1,"Uri":"mask-b","X":0,"Y":0,"W":100,"H":100},
        {"Category":57,"MediaGroup":2,"Uri":"mask-c","X":0,"Y":0,"W":100,"H":100},
        {"Category":2,"MediaGroup":2,"X":0,"Y":0,"W":100,"H":100},
        {"Category":7,"Text":"文字","X":0,"Y":0,"W":100,"H":40},
        {"Category":58,"Text":"文字","X":0,"Y":0,"W":100,"H":40},
        {"Category":8,"X":0,"Y":100,"W":320,"H":200},
        {"Category":8,"X":0,"Y":300,"W":320,"H":100}]})"));
    auto canvas = makeCanvas(canvasFrame(), editor, 0, page, 77, 4);
    EXPECT_EQ(canvas->imageItems.size(), 2u);
    EXPECT_EQ(canvas->textItems.size(), 2u);
    EXPECT_EQ(canvas->maskArray.size(), 2u); // only special masks
    EXPECT_EQ(canvas->maskUrlOf(*canvas->imageItems[0]), "mask-b"); // the later one wins
    EXPECT_FALSE(canvas->maskUrlOf(*canvas->imageItems[1])); // a plain mask never attaches
    // Masks have no delegate and take no touches.
    EXPECT_TRUE(canvas->editViews[1]->delegate.expired());
    EXPECT_FALSE(canvas->editViews[1]->isUserInteractionEnabled());
    EXPECT_EQ(canvas->theme()->ThemeName, "简约");
    EXPECT_EQ(canvas->textItems[0]->theme, canvas->theme());
    EXPECT_EQ(canvas->imageItems[0]->workID, 77);
    // With two multi-picture elements, at places 7 and 8, the weak richImageView points to the
    // later one.
    EXPECT_EQ(canvas->richImageView.lock(), canvas->editViews[8]);
    // Each multi-picture element has its own arrow pair, centred on it.
    ASSERT_EQ(canvas->arrowButtons().size(), 4u);
    // Arrows are stored in pairs in element order: 0 and 1 belong to place 7, 2 and 3 to place 8.
    // Code that finds an element from an arrow relies on that order.
    for (size_t i = 0; i < 4; ++i) {
        auto element = canvas->elementForArrow(canvas->arrowButtons()[i]);
        EXPECT_EQ(element, canvas->editViews[i < 2 ? 7 : 8]);
        const CGRect ef = element->frame();
        EXPECT_NEAR(canvas->arrowButtons()[i]->center().y, ef.origin.y + ef.size.height / 2, 1e-9);
        EXPECT_EQ(canvas->arrowButtons()[i]->superview(), canvas);
    }
    // The second arrow of a pair is the right one; its left edge lies 26 points in from the
    // canvas's right edge.
    EXPECT_EQ(canvas->arrowButtons()[1]->frame().origin.x, canvas->bounds().size.width - 26);

    // No topic 999 is stored. The canvas then answers with a theme that has no name, never null,
    // and repeated calls return the same object, so elements can compare and share it.
    auto themeless = makeCanvas(canvasFrame(), editor, 0, pageFrom(Json::parse(R"({"Medias":[]})")), 1, 999);
    ASSERT_TRUE(themeless->theme());
    EXPECT_EQ(themeless->theme(), themeless->theme());
    EXPECT_FALSE(themeless->theme()->ThemeName);
}

TEST_F(PageCanvasTest, CommitsReplaceTheirPlaceOnly)
{
    auto page = pageFrom(Json::parse(R"({"Medias":[{"Category":2,"X":0,"Y":0,"W":10,"H":10},{"Category":1,"Text":"a","X":0,"Y":0,"W":10,"H":10}]})"));
    // Built by hand to show the order makeCanvas hides: the delegate must be set before
    // setOldPage, because setOldPage runs the build and the build's save goes to the delegate.
    auto canvas = RZEditMainView::initWithFrame(canvasFrame());
    canvas->delegate = editor;
    // An element that belongs to no page. Its media gives the commits below an object that is not
    // already in the list.
    auto probe = RZEditBasicView::initWithFrame();
    probe->media()->Text = "other";
    canvas->setOldPage(page);
    // The first save is the build's, the second this commit's, which makes 2. Both times the page
    // holds two media, so a commit replaces and does not append.
    canvas->changePublishMedia(page->Medias[1], 1); // after the build: applied and saved
    EXPECT_EQ(editor->count("save"), 2u);
    EXPECT_EQ(editor->savedCounts, (std::vector<size_t> { 2, 2 }));

    // A commit for a place the page does not have changes nothing.
    canvas->changePublishMedia(probe->media(), 7);
    // Both ends are checked: 7 lies past the two media and -1 before them.
    canvas->changePublishMedia(probe->media(), -1);
    EXPECT_EQ(editor->count("save"), 2u);
    EXPECT_EQ(page->Medias.size(), 2u);

    // The extra true marks the page as customised. Place 0 now holds the probe's media object
    // itself, not a copy.
    canvas->changePublishMedia(probe->media(), 0, true);
    EXPECT_TRUE(page->CustomEnable);
    EXPECT_EQ(page->Medias[0], probe->media());
    EXPECT_EQ(editor->count("save"), 3u);
}

// Two canvases can be open on one page, as when it is rebuilt while an old element still has work
// to finish. A late commit from the old canvas must not overwrite the newer media.
TEST_F(PageCanvasTest, AStaleCanvasPutsNothingBackIntoItsPage)
{
    auto page = pageFrom(Json::parse(R"({"Medias":[{"Category":1,"Text":"一","X":0,"Y":0,"W":10,"H":10}]})"));
    auto first = makeCanvas(canvasFrame(), editor, 0, page);
    auto oldElement = first->editViews[0];
    // This build puts new media objects into the same page, so the objects the first canvas's
    // elements hold are no longer in the list.
    auto second = makeCanvas(canvasFrame(), editor, 0, page); // the page rebuilt
    EXPECT_FALSE(first->showsItsPage());
    EXPECT_TRUE(second->showsItsPage());
    auto current = page->Medias[0];
    EXPECT_NE(current, oldElement->media());
    // Counted after both builds, so any increase could only come from the stale commit.
    const size_t saves = editor->count("save");
    oldElement->media()->Text = "旧的";
    oldElement->commitMedia();
    EXPECT_EQ(page->Medias[0], current);
    EXPECT_EQ(page->Medias[0]->Text, "一");
    EXPECT_EQ(editor->count("save"), saves);
}

// The label shows the index plus one, padded to two digits: 0 gives "01", 9 gives "10", and 99
// gives "100" without being cut.
TEST_F(PageCanvasTest, PageNumbersAndButtons)
{
    struct Case {
        int64_t index;
        const char* text;
    } cases[] = { { 0, "01" }, { 8, "09" }, { 9, "10" }, { 99, "100" } };
    auto canvas = RZEditMainView::initWithFrame(canvasFrame());
    for (const auto& c : cases) {
        canvas->setIndex(c.index);
        EXPECT_EQ(canvas->pageBtn->text(), c.text);
    }
    EXPECT_EQ(canvas->changeBtn->alpha(), 0);
    EXPECT_EQ(canvas->addBtn->alpha(), 0);
    // Shown and hidden again before any time passes. After a full second both buttons must still
    // be invisible, so a show that was already started cannot win over the later hide.
    canvas->setShowBottomView(true);
    canvas->setShowBottomView(false);
    advance(1);
    EXPECT_EQ(canvas->changeBtn->alpha(), 0);
    EXPECT_EQ(canvas->addBtn->alpha(), 0);
    canvas->setShowBottomView(true);
    advance(0.6);
    EXPECT_EQ(canvas->changeBtn->alpha(), 1);
    EXPECT_EQ(canvas->addBtn->alpha(), 1);
    // The two buttons lie below the page surface, the press mask above everything made with it.
    auto& subs = canvas->subviews();
    // Position in the subview list is drawing order: a higher number is nearer the viewer.
    auto at = [&](const std::shared_ptr<UIView>& v) { return std::find(subs.begin(), subs.end(), v) - subs.begin(); };
    EXPECT_LT(at(canvas->changeBtn), at(canvas->backView));
    EXPECT_LT(at(canvas->addBtn), at(canvas->backView));
    EXPECT_GT(at(canvas->btnMask), at(canvas->backView));
    // The press mask lies over the button it marks, so it has to let touches through or that
    // button could not be pressed again.
    EXPECT_FALSE(canvas->btnMask->isUserInteractionEnabled());
}

// A screen size and the button height and width expected on it.
struct ButtonCase {
    double sw, sh;
    double height, width;
};

// At 320 x 568 the height is 40 * 0.793 = 31.72 and the width (253.76 - 2) / 2 = 125.88. The
// 480-point screen uses 48 in place of 40 and also shrinks the width by 480 / 568, giving about
// 32.17 by 106.22.
TEST_F(PageCanvasTest, ButtonSizesOnShortAndOtherScreens)
{
    const ButtonCase cases[] = {
        { 320, 480, (480 * 48 / 568.0) * 0.793, (320 * 0.793 * 480 / 568 - 2) / 2 },
        { 320, 568, (568 * 40 / 568.0) * 0.793, (320 * 0.793 - 2) / 2 },
        { 375, 667, (667 * 40 / 568.0) * 0.793, (375 * 0.793 - 2) / 2 },
    };
    for (const auto& c : cases) {
        // The sizes follow the screen, so it must be configured before the frame is taken and the
        // canvas made.
        UIScreen::configure(CGSizeMake(c.sw, c.sh), 2);
        const CGRect frame = canvasFrame();
        auto canvas = RZEditMainView::initWithFrame(frame);
        EXPECT_NEAR(canvas->changeBtn->frame().size.height, c.height, 1e-9) << c.sh;
        EXPECT_NEAR(canvas->changeBtn->frame().size.width, c.width, 1e-9) << c.sh;
        EXPECT_NEAR(canvas->changeBtn->frame().origin.y, frame.size.height - c.height, 1e-9);
        // Two buttons and the 2-point gap fill the width: 125.88 * 2 + 2 = 253.76 on a 320-point
        // screen.
        EXPECT_NEAR(canvas->addBtn->frame().origin.x, c.width + 2, 1e-9);
        EXPECT_NEAR(canvas->backView->frame().size.height, c.sh * 0.793, 1e-9);
        EXPECT_NEAR(canvas->btnMask->frame().size.width, c.width + 12, 1e-9);
        EXPECT_NEAR(canvas->pageBtn->frame().origin.x, frame.size.width - 20, 1e-9);
        EXPECT_NEAR(canvas->pageBtn->frame().origin.y, c.sh * 0.793 - 20, 1e-9);
    }
}

TEST_F(PageCanvasTest, ButtonActionsRunSuperClickAndMoveThePressMask)
{
    auto page = pageFrom(Json::parse(R"({"Medias":[]})"));
    auto canvas = makeCanvas(canvasFrame(), editor, 3, page);
    // Drops the save recorded by the build, so the lists below hold only what the press causes.
    editor->calls.clear();
    canvas->changeBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // The page is selected before the action itself is relayed, so the editor already has page 3
    // current when it is asked to change the layout.
    EXPECT_EQ(editor->calls, (std::vector<std::string> { "select:3", "changeLayout:3" }));
    EXPECT_EQ(canvas->btnMask->alpha(), 1);
    EXPECT_EQ(canvas->btnMask->center().x, canvas->changeBtn->center().x);
    editor->calls.clear();
    canvas->addBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(editor->calls, (std::vector<std::string> { "select:3", "addPage:3" }));
    // There is one press mask for both buttons. Each press moves it and gives it the picture of
    // the button pressed.
    EXPECT_EQ(canvas->btnMask->center().x, canvas->addBtn->center().x);
    EXPECT_EQ(canvas->btnMask->imageForState(UIControlStateNormal), canvas->addBtn->imageForState(UIControlStateNormal));

    // An editor that answers nothing: the press mask still shows.
    struct Silent : EditMainViewDelegate {};
    // Silent overrides nothing, so each call ends in the default body of the delegate interface.
    auto silent = std::make_shared<Silent>();
    canvas->delegate = silent;
    // The earlier presses left the mask at 1, so it is hidden first; otherwise the check below
    // would prove nothing.
    canvas->btnMask->setAlpha(0);
    canvas->changeBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(canvas->btnMask->alpha(), 1);
}

// Elements know only their delegate. It passes their requests on to the editor and adds what they
// cannot know: which canvas they are on and which page that is.
TEST_F(PageCanvasTest, RelaysAddTheCanvasAndThePagePosition)
{
    auto page = pageFrom(Json::parse(R"({"Medias":[{"Category":7,"Text":"文字","X":0,"Y":0,"W":100,"H":40}]})"));
    auto canvas = makeCanvas(canvasFrame(), editor, 4, page);
    auto element = canvas->editViews[0];
    auto d = element->delegate.lock();
    ASSERT_TRUE(d);
    editor->calls.clear();
    auto surface = UIView::create();
    d->precentImagePickerVcFromView(element);
    // The width 159 returns in the record as "cropper:159", which shows that the rectangle arrives
    // unchanged.
    d->precentImageCroperVcFromView(element, CGRectMake(0, 0, 159, 159), nullptr);
    d->precentRichImageEditerVcFromView(element, { std::make_shared<RZPublishMedias>() });
    d->precentVC(nullptr);
    d->changImageEnd();
    d->changeImageViewDelegateTap(surface, element, nullptr);
    d->changeImageViewDelegateLongPress(surface, element, nullptr);
    d->changeImageViewDelegatePinch(surface, element, nullptr);
    d->changeImageViewDelegateRotation(surface, element, nullptr);
    d->changeImageViewDelegatePan(surface, nullptr);
    d->textTap();
    d->basicView(element, nullptr);
    d->basicViewEndSettingWith(element, nullptr);
    // The element gives its media index, 0, and the canvas adds the page index, 4, so the editor
    // records "reload:0,4".
    d->basicViewReloadPageWithMediaIndex(element, 0);
    d->basicViewDeleteWithMediaIndex(element, 0);
    // Upload notices stop at the canvas.
    d->editBasicView(element, element->media());
    d->editBasicViewDidUploadedWith(element, element->media());
    d->editBasicViewUploadFailWith(element, element->media(), "failed");
    d->precentTextToImageVcFromView(element, element->frame(), nullptr, 20, 31, std::string("文字"), "guid", 1, {}, nullptr,
        std::string("#FF0000"), std::string("F"), element->media(), 0, 7, std::string("Title"), Json::object());
    // The list is compared as a whole, so order and absence count too: the three upload notices
    // sent above must leave no entry.
    EXPECT_EQ(editor->calls, (std::vector<std::string> { "picker", "cropper:159", "richEditor:1", "present", "changImageEnd", "tap",
                                  "longPress", "pinch", "rotation", "pan", "textTap", "stylePanel", "endSetting", "reload:0,4",
                                  "delete:0,4", "textPanel" }));
    EXPECT_EQ(editor->lastCanvas, canvas);
    EXPECT_EQ(editor->lastMaxlength, 20);
    EXPECT_EQ(editor->lastMediaID, 31);
    EXPECT_EQ(editor->lastText, "文字");
    EXPECT_EQ(editor->lastTextMedia, element->media());
    EXPECT_EQ(page->Medias.size(), 1u); // the delete relay removes nothing itself

    // After the editor moved the page, relays carry the new position.
    canvas->setIndex(6);
    // The page index is read when the relay runs, not stored at build time. An index kept from the
    // build would still say 4 and delete the wrong page.
    d->basicViewDeleteWithMediaIndex(element, 0);
    EXPECT_EQ(editor->calls.back(), "delete:0,6");
}

} // namespace
