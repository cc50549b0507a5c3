// The layout switch on the model: the carry-over of old elements into the new layout's slots, the
// three ways a switch completes, the picture memory and the multi-picture pool, what the rebuilt
// page queues for deletion, and the template items each new element gets as its own.
#include "LayoutFixture.h"

using namespace layouttest;

namespace {

using Form = RZLayoutSwitchOutcome::Form;

// One row of the carry-over table. Pages, layouts and pool are JSON text that the test body
// parses, so a row is plain pointers and numbers and the table can stay constant data. The
// expected elements stand in the order of the new layout's slots, not in the order of the old
// page.
struct CarryCase {
    const char* name;
    const char* oldPage;
    const char* oldLayout; // "" when the store has no layout for the page
    const char* newLayout;
    const char* pool;      // items already in the multi-picture pool
    // Decides which half of the closing checks runs: with Waiting the work must still hold the old
    // page, otherwise the rebuilt one.
    Form form;
    // Picture slots left for the picker, 0 when the switch completes by itself. Three picture
    // slots and one old picture give 3 - 1 = 2.
    int64_t shortfall;
    const char* expected;  // the rebuilt page's elements (keys checked; null: not set)
    const char* queued;    // the rebuilt page's deletaMediaIds (null: none)
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in a
// failure; without it the struct would be dumped as raw bytes.
void PrintTo(const CarryCase& c, std::ostream* os) { *os << c.name; }

// Slots are matched by Category, not by position. In the first row picture 13 is last on the old
// page yet fills the first slot. Text 11 still has the old template's words, so it takes the new
// template's "新标题"; text 12 differs from the template, so "我自己的话" stays and just its frame comes
// from the layout. In the second row two of the three items fill the two slots as new elements
// with ID 0, and the dropped parent 21 is queued while the IDs of its items are not.
const CarryCase kCarry[] = {
    { "TextsAndPictureIntoPictureTextsAndMask",
        R"({"ID":70001,"LayoutID":3,"Medias":[
            {"ID":11,"Category":7,"Text":"旧标题","X":1,"Y":2,"W":3,"H":4,"mediaHash":"aa"},
            {"ID":12,"Category":7,"Text":"我自己的话","X":5,"Y":6,"W":7,"H":8},
            {"ID":13,"Category":2,"OriginalImage":"http://p/p.jpg","contount":"/c/p.jpg","originalImagePath":"/o/p.jpg","filterName":"C3"}]})",
        R"({"ID":3,"Medias":[{"Category":7,"Text":"旧标题"},{"Category":7,"Text":"旧副标题"},{"Category":2}]})",
        R"({"ID":9,"Medias":[{"Category":2,"X":0,"Y":0,"W":320,"H":300},
            {"Category":7,"Text":"新标题","X":20,"Y":320,"W":280,"H":50,"TextAlignment":1},
            {"Category":7,"Text":"新副标题","X":20,"Y":380,"W":280,"H":40},
            {"Category":57,"Uri":"http://p/mask.png"}]})",
        "[]", Form::AtOnce, 0,
        R"([{"ID":13,"Category":2,"Type":2,"OriginalImage":"http://p/p.jpg","contount":"/c/p.jpg","filterName":"C3","originalImagePath":null,"needUpdate":true,"isLayoutChange":1},
            {"ID":11,"Category":7,"Text":"新标题","X":20,"Y":320,"W":280,"H":50,"TextAlignment":1,"mediaHash":null},
            {"ID":12,"Category":7,"Text":"我自己的话","X":20,"Y":380,"W":280,"H":40},
            {"ID":0,"Category":57,"Uri":null,"Text":null,"OriginalImage":null}])",
        "null" },
    { "MultiPictureIntoTwoPictures",
        R"({"ID":70002,"LayoutID":4,"Medias":[{"ID":21,"Category":8,"MediaItems":[
            {"ID":31,"Category":2,"OriginalImage":"http://p/1.jpg","originalImagePath":"/o/1.jpg","contount":"/c/1.jpg","filterName":"C1"},
            {"ID":32,"Category":2,"OriginalImage":"http://p/2.jpg","originalImagePath":"/o/2.jpg","contount":"/c/2.jpg","filterName":"C2"},
            {"ID":33,"Category":2,"OriginalImage":"http://p/3.jpg","originalImagePath":"/o/3.jpg","contount":"/c/3.jpg"}]}]})",
        "", R"({"ID":10,"Medias":[{"Category":2},{"Category":2}]})", "[]", Form::AtOnce, 0,
        R"([{"ID":0,"Category":2,"OriginalImage":"http://p/1.jpg","originalImagePath":"/o/1.jpg","contount":"/c/1.jpg","filterName":null},
            {"ID":0,"Category":2,"OriginalImage":"http://p/2.jpg","originalImagePath":"/o/2.jpg","contount":"/c/2.jpg","filterName":null}])",
        "[21]" },
    { "MaskSlotNeverTakesAnOldElement",
        R"({"ID":70003,"LayoutID":4,"Medias":[{"ID":41,"Category":57,"Uri":"http://p/m.png"},{"ID":42,"Category":1,"Text":"字"}]})",
        "", R"({"ID":11,"Medias":[{"Category":57},{"Category":1,"Text":"模板字"}]})", "[]", Form::AtOnce, 0,
        R"([{"ID":0,"Category":57,"Uri":null},{"ID":42,"Category":1,"Text":null}])", "[41]" },
    { "PageWithoutElements",
        R"({"ID":70004,"LayoutID":4,"Medias":[]})", "",
        R"({"ID":12,"Medias":[{"Category":7,"Text":"标题"},{"Category":1},{"Category":56}]})", "[]", Form::AtOnce, 0,
        R"([{"ID":0,"Category":7,"Type":2,"needUpdate":true,"isLayoutChange":1},{"ID":0,"Category":1,"Type":2,"needUpdate":true},
            {"ID":0,"Category":56,"Type":2,"needUpdate":true}])",
        "null" },
    { "SingleAndMultiLineTextsKeepTheirIDButNotTheirWords",
        R"({"ID":70005,"LayoutID":4,"Medias":[{"ID":51,"Category":1,"Text":"一行"},{"ID":52,"Category":56,"Text":"多行"}]})",
        R"({"ID":4,"Medias":[{"Category":1,"Text":"一行"},{"Category":56,"Text":"多行"}]})",
        R"({"ID":13,"Medias":[{"Category":56,"Text":"新多行"},{"Category":1,"Text":"新一行"}]})", "[]", Form::AtOnce, 0,
        R"([{"ID":52,"Category":56,"Text":null},{"ID":51,"Category":1,"Text":null}])", "null" },
    { "WithoutTheOldLayoutTemplateWordsStay",
        R"({"ID":70006,"LayoutID":99,"Medias":[{"ID":61,"Category":7,"Text":"旧标题"}]})", "",
        R"({"ID":14,"Medias":[{"Category":7,"Text":"新标题","X":9,"Y":9,"W":90,"H":30}]})", "[]", Form::AtOnce, 0,
        R"([{"ID":61,"Text":"旧标题","X":9,"W":90}])", "null" },
    { "TwoMorePictureSlotsWaitForExactlyTwoPhotos",
        R"({"ID":70007,"LayoutID":4,"Medias":[{"ID":71,"Category":2,"OriginalImage":"http://p/a.jpg"}]})", "",
        R"({"ID":15,"Medias":[{"Category":2},{"Category":2},{"Category":2}]})", "[]", Form::Waiting, 2,
        R"([{"ID":71,"OriginalImage":"http://p/a.jpg"},{"ID":0,"OriginalImage":null},{"ID":0,"OriginalImage":null}])", "null" },
    { "PoolPictureGoesToASlotThatFindsNoOldPicture",
        R"({"ID":70008,"LayoutID":4,"Medias":[{"ID":81,"Category":7,"Text":"字"},
            {"ID":82,"Category":2,"OriginalImage":"http://p/own.jpg","contount":"/c/own.jpg","originalImagePath":"/o/own.jpg"}]})",
        "", R"({"ID":16,"Medias":[{"Category":2},{"Category":2}]})",
        R"([{"Category":2,"OriginalImage":"http://p/pool.jpg","originalImagePath":"/o/pool.jpg","contount":"/c/pool.jpg"}])",
        Form::Waiting, 1,
        R"([{"ID":82,"OriginalImage":"http://p/own.jpg","contount":"/c/own.jpg","originalImagePath":null},
            {"ID":0,"OriginalImage":"http://p/pool.jpg","originalImagePath":"/o/pool.jpg","contount":"/c/pool.jpg"}])",
        "[81]" },
    { "DroppedServiceElementsJoinTheQueuedOnes",
        R"({"ID":70009,"LayoutID":4,"deletaMediaIds":[90,91],"Medias":[{"ID":91,"Category":7,"Text":"a"},
            {"ID":92,"Category":2,"OriginalImage":"http://p/a.jpg"},{"ID":93,"Category":2,"OriginalImage":"http://p/b.jpg"},
            {"ID":0,"Category":1,"Text":"never stored"},{"ID":94,"Category":5,"Uri":"http://p/v.png"}]})",
        "", R"({"ID":17,"Medias":[{"Category":7},{"Category":2}]})", "[]", Form::AtOnce, 0,
        R"([{"ID":91},{"ID":92}])", "[90,93,94]" },
};

// Joins the store fixture to the table, so that the test body has the fixture's helpers as well as
// GetParam().
class CarryOver : public LayoutStoreTest, public ::testing::WithParamInterface<CarryCase> {};

TEST_P(CarryOver, RebuildsThePageOnTheNewLayout)
{
    const CarryCase& c = GetParam();
    auto old = pageFrom(c.oldPage);
    // The empty page in front puts the page under test at position 1. With a single page, a switch
    // that wrote to position 0 whatever it was given would pass too.
    makeWork({ pageFrom(R"({"ID":69999,"LayoutID":257,"Medias":[]})"), old });
    // Looks at the first character. A row without an old layout leaves freLayout as it is, so
    // there are no template words to compare with and the element keeps "旧标题" even though the new
    // template offers "新标题".
    if (*c.oldLayout)
        sw.freLayout = layoutFrom(c.oldLayout);
    // Fills the pool by hand, where an earlier switch away from a multi-picture page would have
    // done it. In the pool row the first slot takes the page's own picture 82 and the pool picture
    // lands in the second; the row still expects Waiting with a shortfall of 1.
    for (const auto& item : Json::parse(c.pool))
        sw.richPhotoArray.push_back(NSObjectDictAndModel::modelWithKeyValues<RZPublishMedias>(item, DictScope::Device));
    auto layout = layoutFrom(c.newLayout);

    auto out = sw.switchLayoutWithPage(work, old, layout, 1, recorder, 1);

    EXPECT_EQ(out.form, c.form);
    EXPECT_EQ(out.shortfall, c.shortfall);
    ASSERT_TRUE(sw.switchLayoutPage);
    const auto& rebuilt = *sw.switchLayoutPage;
    // The rebuilt page is the same page to the service: its ID stays and its LayoutID changes to
    // that of the new layout.
    EXPECT_EQ(rebuilt.ID, old->ID);
    EXPECT_EQ(rebuilt.LayoutID, layout->ID);
    expectMedias(rebuilt.Medias, Json::parse(c.expected), c.name);
    // The text "null" stands for an optional that is not set, which differs from an empty list. In
    // the last row the queue starts as [90,91]: 91 finds a slot and leaves it, 93 and 94 find none
    // and join it, and the element with ID 0 is skipped, which gives [90,93,94].
    Json queued = Json::parse(c.queued);
    if (queued.is_null())
        EXPECT_FALSE(rebuilt.deletaMediaIds) << "nothing was dropped";
    else
        EXPECT_EQ(Json(rebuilt.deletaMediaIds.value_or(std::vector<int64_t> {})), queued);
    // Carried and new elements must bear the same marks. The missing Uri matters most in the mask
    // row: old mask 41 has an address, but the mask slot starts without one and 41 is queued for
    // deletion.
    for (const auto& m : rebuilt.Medias) {
        EXPECT_EQ(m->Type, 2);
        EXPECT_TRUE(m->needUpdate);
        EXPECT_EQ(m->isLayoutChange, 1);
        EXPECT_FALSE(m->Uri) << "no new element carries an address";
    }
    // Pages are compared as pointers, so the work must hold the very same page object as before.
    // The rebuilt page waits in switchLayoutPage, and neither callback may have run.
    if (c.form == Form::Waiting) {
        EXPECT_EQ(work.Pages[1], old) << "the work keeps the old page while the picker is open";
        EXPECT_TRUE(recorder->calls.empty());
    } else {
        EXPECT_EQ(work.Pages[1], sw.switchLayoutPage);
        // The whole list is compared, so a missing, repeated or swapped call fails, as does one
        // made with another position.
        EXPECT_EQ(recorder->calls, (std::vector<std::string> { "reload 1", "finish 1" }));
        EXPECT_TRUE(out.stored);
    }
}

// The row's name becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Examples, CarryOver, ::testing::ValuesIn(kCarry), [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayoutStoreTest, ChoosingTheLayoutThePageHasChangesNothingAndOpensNothing)
{
    auto page = pageFrom(R"({"ID":70010,"LayoutID":201,"Medias":[{"ID":1,"Category":2}]})");
    makeWork({ page });
    // The layout has two picture slots and the page one picture, so a switch that went ahead would
    // be one photo short and would leave a rebuilt page behind. The equal ID 201 has to stop it
    // before that.
    auto out = sw.switchLayoutWithPage(work, page, layoutFrom(R"({"ID":201,"Medias":[{"Category":2},{"Category":2}]})"), 0, recorder);
    EXPECT_EQ(out.form, Form::None);
    EXPECT_FALSE(sw.switchLayoutPage);
    EXPECT_EQ(work.Pages[0], page);
    EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(LayoutStoreTest, CompletingReplacesThePageReloadsItClearsHashesAndStoresTheWork)
{
    // Both the element and its item start with a hash, so the checks below can tell how deep the
    // clearing goes.
    auto page = pageFrom(R"({"ID":70011,"LayoutID":4,"Guid":"page-guid","Medias":[
        {"ID":5,"Category":8,"mediaHash":"old","MediaItems":[{"ID":6,"Category":2,"OriginalImage":"http://p/i.jpg","mediaHash":"item"}]}]})");
    makeWork({ page });
    auto layout = layoutFrom(R"({"ID":401,"Medias":[{"Category":8,"MediaItems":[{"Category":2}]},{"Category":7}]})");

    auto out = sw.switchLayoutWithPage(work, page, layout, 0, recorder);

    ASSERT_EQ(out.form, Form::AtOnce);
    // The recorder keeps the page it saw at the reload. It must be the rebuilt one, so the
    // replacement has to come before the reload call.
    EXPECT_EQ(recorder->pageAtReload, sw.switchLayoutPage) << "the carousel item is rebuilt on the new page";
    EXPECT_TRUE(sw.precentRichImageVC);
    EXPECT_EQ(sw.pageImageCount, 0);
    const auto& rebuilt = *work.Pages[0];
    EXPECT_EQ(rebuilt.Guid, "page-guid") << "the page keeps its identity";
    ASSERT_EQ(rebuilt.Medias.size(), 2u);
    EXPECT_FALSE(rebuilt.Medias[0]->mediaHash) << "the sync posts every element of the rebuilt page";
    ASSERT_EQ(rebuilt.Medias[0]->MediaItems.size(), 1u);
    // The layout-change mark goes down to the items, while the clearing of hashes stops at the
    // elements.
    EXPECT_EQ(rebuilt.Medias[0]->MediaItems[0]->isLayoutChange, 1);
    EXPECT_EQ(rebuilt.Medias[0]->MediaItems[0]->mediaHash, "item") << "items keep theirs";

    // Reads the work back from the database instead of trusting the object in memory: the switch
    // itself must have saved it, with 401 in place of 4.
    auto stored = RZSqliteTool::searchPublishWithID(work.ID);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->Pages.size(), 1u);
    EXPECT_EQ(stored->Pages[0]->LayoutID, 401);
    EXPECT_EQ(stored->Pages[0]->Medias.size(), 2u);
}

TEST_F(LayoutStoreTest, DroppedPicturesComeBackFromThePictureMemoryWithoutThePicker)
{
    auto page = pageFrom(R"({"ID":70012,"LayoutID":4,"Medias":[
        {"ID":1,"Category":2,"OriginalImage":"http://p/1.jpg","originalImagePath":"/o/1.jpg","contount":"/c/1.jpg","filterName":"C1"},
        {"ID":2,"Category":2,"OriginalImage":"http://p/2.jpg","originalImagePath":"/o/2.jpg","contount":"/c/2.jpg","filterName":"C2"},
        {"ID":3,"Category":2,"OriginalImage":"http://p/3.jpg","originalImagePath":"/o/3.jpg","contount":"/c/3.jpg","filterName":"C3"}]})");
    makeWork({ page });
    // One slot for three pictures: picture 1 is carried over, 2 and 3 are dropped. The memory
    // holds all three afterwards, the carried one included.
    ASSERT_EQ(sw.switchLayoutWithPage(work, page, layoutFrom(R"({"ID":257,"Medias":[{"Category":2}]})"), 0, recorder).form, Form::AtOnce);
    ASSERT_EQ(sw.photoArray.size(), 3u);
    EXPECT_EQ(work.Pages[0]->deletaMediaIds.value_or(std::vector<int64_t> {}), (std::vector<int64_t> { 2, 3 }));

    // The page is taken from the work again because the first switch replaced it; the local page
    // is the old object by now.
    auto out = sw.switchLayoutWithPage(work, work.Pages[0], layoutFrom(R"({"ID":302,"Medias":[{"Category":2},{"Category":56},{"Category":2},{"Category":2}]})"), 0, recorder);

    EXPECT_EQ(out.form, Form::FromMemory);
    // Slot 0 takes picture 1 from the page, which leaves two slots for the memory. It passes over
    // picture 1, already in use, and gives 2 and 3 in order, filters included. They come back with
    // ID 0, as new elements, because their old IDs are still queued for deletion.
    expectMedias(work.Pages[0]->Medias, Json::parse(R"([
        {"ID":1,"OriginalImage":"http://p/1.jpg","filterName":"C1"},
        {"Category":56},
        {"ID":0,"OriginalImage":"http://p/2.jpg","originalImagePath":"/o/2.jpg","contount":"/c/2.jpg","filterName":"C2"},
        {"ID":0,"OriginalImage":"http://p/3.jpg","originalImagePath":"/o/3.jpg","contount":"/c/3.jpg","filterName":"C3"}])"),
        "refilled");
    EXPECT_EQ(work.Pages[0]->deletaMediaIds.value_or(std::vector<int64_t> {}), (std::vector<int64_t> { 2, 3 }))
        << "the earlier drops stay queued until a sync sends them";
}

TEST_F(LayoutStoreTest, ThePickerAnswerFillsTheWaitingPageAndCancellingLeavesTheOldOne)
{
    auto page = pageFrom(R"({"ID":70013,"LayoutID":4,"Medias":[{"ID":1,"Category":2,"OriginalImage":"http://p/1.jpg"},{"ID":2,"Category":7,"Text":"t"}]})");
    makeWork({ page });
    auto layout = layoutFrom(R"({"ID":402,"Medias":[{"Category":2},{"Category":7},{"Category":2},{"Category":2}]})");
    auto out = sw.switchLayoutWithPage(work, page, layout, 0, recorder);
    // Three picture slots less the one picture on the page leave two to ask for.
    ASSERT_EQ(out.form, Form::Waiting);
    EXPECT_EQ(out.shortfall, 2);

    // A cancelled picker: the work still holds the old page, and on disk too.
    EXPECT_EQ(work.Pages[0], page);
    // The rebuilt page must not reach the database while the picker is open, or a cancel would
    // leave the new layout on disk.
    EXPECT_EQ(RZSqliteTool::searchPublishWithID(work.ID)->Pages[0]->LayoutID, 4);

    // The picker answers in Picker mode 1.
    auto done = sw.completeWithImagePaths(work, { "/c/new1.jpg", "/c/new2.jpg" }, 0, recorder);
    EXPECT_EQ(done.form, Form::Picked);
    EXPECT_EQ(done.position, 0);
    // The paths go to the empty picture slots in order, new1 to the third slot and new2 to the
    // fourth, each written to both path fields. The carried picture in the first slot is left
    // alone.
    expectMedias(work.Pages[0]->Medias, Json::parse(R"([
        {"ID":1,"OriginalImage":"http://p/1.jpg","originalImagePath":null},
        {"ID":2,"Category":7},
        {"ID":0,"originalImagePath":"/c/new1.jpg","contount":"/c/new1.jpg"},
        {"ID":0,"originalImagePath":"/c/new2.jpg","contount":"/c/new2.jpg"}])"),
        "picked");
    EXPECT_EQ(RZSqliteTool::searchPublishWithID(work.ID)->Pages[0]->LayoutID, 402);
    // The list covers both steps, so the waiting switch added nothing and the completion reloaded
    // and finished once.
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "reload 0", "finish 0" }));
}

TEST_F(LayoutStoreTest, NewMultiPictureElementsGetTheirOwnCopyOfTheTemplateItems)
{
    // Two single pictures for a layout whose one element has three picture items: they become the
    // first two items, and 3 - 2 = 1 photo is missing.
    auto first = pageFrom(R"({"ID":70014,"LayoutID":4,"Medias":[
        {"ID":1,"Category":2,"OriginalImage":"http://p/1.jpg","contount":"/c/1.jpg"},
        {"ID":2,"Category":2,"OriginalImage":"http://p/2.jpg","contount":"/c/2.jpg"}]})");
    auto second = pageFrom(R"({"ID":70016,"LayoutID":4,"Medias":[{"ID":3,"Category":7,"Text":"t"}]})");
    makeWork({ first, second });
    // One layout record, as the editor's strip keeps it for its life.
    auto layout = layoutFrom(R"({"ID":401,"Medias":[{"Category":8,"MediaItems":[{"Category":2},{"Category":2},{"Category":2}]}]})");

    auto out = sw.switchLayoutWithPage(work, first, layout, 0, recorder);
    ASSERT_EQ(out.form, Form::Waiting);
    EXPECT_EQ(out.shortfall, 1);
    ASSERT_EQ(sw.completeWithImagePaths(work, { "/c/3.jpg" }, 0, recorder).form, Form::Picked);
    expectMedias(work.Pages[0]->Medias[0]->MediaItems, Json::parse(R"([
        {"ID":0,"OriginalImage":"http://p/1.jpg","contount":"/c/1.jpg","isLayoutChange":1},
        {"ID":0,"OriginalImage":"http://p/2.jpg","contount":"/c/2.jpg"},
        {"originalImagePath":"/c/3.jpg","contount":"/c/3.jpg"}])"),
        "first page");
    // The service then stores the items under IDs of its own.
    work.Pages[0]->Medias[0]->MediaItems[0]->ID = 900123;

    // By now the page's items have pictures, layout marks and the ID 900123. If the page shared
    // its items with the layout record, these would show up here and in the next page built from
    // it.
    for (const auto& item : layout->Medias[0]->MediaItems) {
        EXPECT_EQ(item->ID, 0);
        EXPECT_FALSE(item->OriginalImage) << "nothing written into a page reaches the layout record";
        EXPECT_FALSE(item->contount);
        EXPECT_EQ(item->isLayoutChange, 0);
    }
    EXPECT_NE(work.Pages[0]->Medias[0]->MediaItems[0], layout->Medias[0]->MediaItems[0]);

    // Forgets the first page's pictures, so that they cannot fill slots on the second page and
    // hide what the template items hold.
    sw.clearPictureMemory();
    auto later = sw.switchLayoutWithPage(work, second, layout, 1, recorder);
    ASSERT_EQ(later.form, Form::Waiting);
    EXPECT_EQ(later.shortfall, 3) << "a later switch on the same layout starts from empty items";
    // Looks at the waiting page in switchLayoutPage, since the work still holds the old one at
    // this point.
    for (const auto& item : sw.switchLayoutPage->Medias[0]->MediaItems) {
        EXPECT_EQ(item->ID, 0);
        EXPECT_FALSE(item->OriginalImage);
    }
}

TEST_F(LayoutStoreTest, ThePoolFilledOnOnePageGivesAPictureToAnotherPage)
{
    auto rich = pageFrom(R"({"ID":70017,"LayoutID":401,"Medias":[{"ID":1,"Category":8,"MediaItems":[
        {"ID":2,"Category":2,"OriginalImage":"http://p/i1.jpg","contount":"/c/i1.jpg"},
        {"ID":3,"Category":2,"OriginalImage":"http://p/i2.jpg","contount":"/c/i2.jpg"}]}]})");
    auto text = pageFrom(R"({"ID":70018,"LayoutID":102,"Medias":[{"ID":4,"Category":7,"Text":"t"}]})");
    makeWork({ rich, text });
    // The text-only layout has no place for the multi-picture element, and its two items go into
    // the pool as it is dropped.
    ASSERT_EQ(sw.switchLayoutWithPage(work, rich, layoutFrom(R"({"ID":101,"Medias":[{"Category":7}]})"), 0, recorder).form, Form::AtOnce);
    ASSERT_EQ(sw.richPhotoArray.size(), 2u);

    auto out = sw.switchLayoutWithPage(work, text, layoutFrom(R"({"ID":201,"Medias":[{"Category":2},{"Category":7}]})"), 1, recorder);

    EXPECT_EQ(out.form, Form::FromMemory);
    // The second page has no picture of its own, so its picture slot takes the first pool item, as
    // a new element with ID 0. Text 4 finds a text slot and keeps its ID.
    expectMedias(work.Pages[1]->Medias, Json::parse(R"([{"ID":0,"OriginalImage":"http://p/i1.jpg","contount":"/c/i1.jpg"},{"ID":4}])"), "second page");
    EXPECT_EQ(sw.richPhotoArray.size(), 2u) << "the pool is never emptied";
}

TEST_F(LayoutStoreTest, SwitchingTheCurrentPageLooksUpItsOldLayout)
{
    // The old layout has to be in the store, because switchCurrentPage finds it through the page's
    // LayoutID. The table test above sets freLayout by hand instead.
    ASSERT_TRUE(RZSqliteTool::saveLayouts(Json::parse(R"({"ID":3,"Sort":1,"Category":"单图","AllowSwitch":1,
        "Medias":[{"Category":7,"Text":"旧模板"}]})")));
    auto page = pageFrom(R"({"ID":70019,"LayoutID":3,"Medias":[{"ID":1,"Category":7,"Text":"旧模板"}]})");
    makeWork({ page });
    auto layout = layoutFrom(R"({"ID":101,"Medias":[{"Category":7,"Text":"新模板"}]})");

    // The work has one page, so position 5 is out of range and must give None rather than a read
    // past the end.
    EXPECT_EQ(sw.switchCurrentPage(work, 5, layout, recorder).form, Form::None) << "no page there";
    auto out = sw.switchCurrentPage(work, 0, layout, recorder);

    ASSERT_EQ(out.form, Form::AtOnce);
    ASSERT_TRUE(sw.freLayout);
    // The layout looked up must be the one the page had before the switch, 3 and not 101; its
    // words are what the page's text is compared with.
    EXPECT_EQ(sw.freLayout->ID, 3);
    EXPECT_EQ(work.Pages[0]->Medias[0]->Text, "新模板") << "the old template's words give way to the new template's";
    EXPECT_EQ(sw.switchCurrentPage(work, 0, layout, recorder).form, Form::None) << "the page now has that layout";
}

} // namespace
