// The page the layout chooser makes from a layout: the photo count and Picker mode it asks for, how
// the picked photos are poured into the slots, and what the editor does to it before inserting.
#include "LayoutFixture.h"

using namespace layouttest;

namespace {

// One row of the count table: the layout as JSON text, and the two numbers the chooser page must
// ask for. The name doubles as the test's name.
struct CountCase {
    const char* name;
    const char* layout;
    int64_t photoCount;
    int64_t pickerType;
};

// GoogleTest finds this overload by argument type and prints the row's name in a failure instead
// of its raw bytes.
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

// The first item alone has a Uri, so a test can tell a kept template item from a newly added one,
// whose Uri reads null.
const char* const kFourItems = R"([{"Category":2,"Uri":"http://p/t1.jpg"},{"Category":2},{"Category":2},{"Category":2}])";

// Splices both strings in as raw text around the items slot, so they bring their own commas:
// before must end with one and after must start with one, unless empty.
std::string multi(const char* before, const char* after)
{
    return std::string(R"({"ID":401,"Medias":[)") + before + R"({"Category":8,"MediaItems":)" + kFourItems + "}" + after + "]}";
}

// The slots are counted in order. A picture slot adds one, and a slot with items sets the total to
// 7, which wipes what came before it. So picture then items gives 1, then 7, while items then
// picture gives 7, then 8. The mode is 0 when nothing is asked for, 1 for picture slots alone and
// 2 once a slot has items.
const CountCase kCounts[] = {
    { "NoPictureAndNoItemsAsksForNothing", R"({"ID":101,"Medias":[{"Category":7},{"Category":1},{"Category":56}]})", 0, 0 },
    { "ThreePictureSlotsAskForExactlyThree", R"({"ID":302,"Medias":[{"Category":2},{"Category":7},{"Category":2},{"Category":2}]})", 3, 1 },
    { "ASlotWithItemsAsksForUpToSeven", R"({"ID":401,"Medias":[{"Category":8,"MediaItems":[{"Category":2},{"Category":2},{"Category":2},{"Category":2}]}]})", 7, 2 },
    { "APictureSlotAfterTheItemsAddsOne", R"({"ID":401,"Medias":[{"Category":8,"MediaItems":[{"Category":2}]},{"Category":2}]})", 8, 2 },
    { "APictureSlotBeforeTheItemsIsForgotten", R"({"ID":401,"Medias":[{"Category":2},{"Category":8,"MediaItems":[{"Category":2}]}]})", 7, 2 },
    { "AMultiPictureSlotWithoutItemsAsksForNothing", R"({"ID":401,"Medias":[{"Category":8}]})", 0, 0 },
};

class ChooserCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(ChooserCounts, CountAndPickerMode)
{
    const CountCase& c = GetParam();
    auto layout = layoutFrom(c.layout);
    auto made = RZLayoutSwitch::chooserPageForLayout(*layout);
    EXPECT_EQ(made.photoCount, c.photoCount);
    EXPECT_EQ(made.pickerType, c.pickerType);
    ASSERT_TRUE(made.page);
    // A page fresh from the chooser carries no ID of its own; chooseModelPage gives it one later.
    EXPECT_EQ(made.page->ID, 0);
    EXPECT_EQ(made.page->LayoutID, layout->ID);
    // Stops the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(made.page->Medias.size(), layout->Medias.size());
    for (size_t i = 0; i < layout->Medias.size(); ++i) {
        const auto& m = *made.page->Medias[i];
        EXPECT_EQ(m.Category, layout->Medias[i]->Category);
        EXPECT_EQ(m.ID, 0);
        EXPECT_EQ(m.Type, 2);
        EXPECT_TRUE(m.needUpdate);
        // The template items come along even though no photo has been poured yet, since the pour
        // reuses them.
        EXPECT_EQ(m.MediaItems.size(), layout->Medias[i]->MediaItems.size());
    }
}

// The row's name becomes part of the test name, so it must be unique in the table and hold no
// spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Layouts, ChooserCounts, ::testing::ValuesIn(kCounts), [](const auto& info) { return std::string(info.param.name); });

// One row of the pour table: photos are in pick order, and rich is what pourChooserPhotos must
// return.
struct PourCase {
    std::string name;
    std::string layout;
    std::vector<std::string> photos;
    bool rich;
    const char* expected; // the page's elements after the pour (keys checked; null: not set)
};

void PrintTo(const PourCase& c, std::ostream* os) { *os << c.name; }

// A picture slot takes one photo and an items slot takes all that are left. With six photos and
// four template items, photos 1 to 4 land in the template items and 5 and 6 get new items of
// Category 2. With fewer photos the spare items are dropped, down to an empty list. The result is
// true whenever the layout has the items slot, even if no photo reached it.
const PourCase kPours[] = {
    { "ThreePhotosFillThePictureSlotsInOrder", R"({"ID":302,"Medias":[{"Category":2},{"Category":7},{"Category":2},{"Category":2}]})",
        { "/c/1.jpg", "/c/2.jpg", "/c/3.jpg" }, false,
        R"([{"originalImagePath":"/c/1.jpg","contount":"/c/1.jpg"},{"originalImagePath":null},
            {"originalImagePath":"/c/2.jpg","contount":"/c/2.jpg"},{"originalImagePath":"/c/3.jpg","contount":"/c/3.jpg"}])" },
    { "TwoPhotosKeepTheFirstTwoTemplateItems", multi("", ""), { "/c/1.jpg", "/c/2.jpg" }, true,
        R"([{"MediaItems":[{"Uri":"http://p/t1.jpg","originalImagePath":"/c/1.jpg","contount":"/c/1.jpg"},
            {"Category":2,"originalImagePath":"/c/2.jpg","contount":"/c/2.jpg"}]}])" },
    { "SixPhotosAddTwoNewPictureItems", multi("", ""), { "/c/1.jpg", "/c/2.jpg", "/c/3.jpg", "/c/4.jpg", "/c/5.jpg", "/c/6.jpg" }, true,
        R"([{"MediaItems":[{"Uri":"http://p/t1.jpg","contount":"/c/1.jpg"},{"contount":"/c/2.jpg"},{"contount":"/c/3.jpg"},
            {"contount":"/c/4.jpg"},{"Category":2,"Uri":null,"contount":"/c/5.jpg"},{"Category":2,"Uri":null,"contount":"/c/6.jpg"}]}])" },
    { "FewerPhotosThanPictureSlotsLeaveTheRestEmpty", multi(R"({"Category":2},{"Category":2},)", R"(,{"Category":2})"), { "/c/1.jpg" }, true,
        R"([{"originalImagePath":"/c/1.jpg","contount":"/c/1.jpg"},{"originalImagePath":null,"contount":null},
            {"MediaItems":[]},{"originalImagePath":null,"contount":null}])" },
    { "TheItemsTakeEveryPhotoBeforeTheSlotsAfterThem", multi(R"({"Category":2},)", R"(,{"Category":2})"), { "/c/1.jpg", "/c/2.jpg", "/c/3.jpg" }, true,
        R"([{"contount":"/c/1.jpg"},{"MediaItems":[{"contount":"/c/2.jpg"},{"contount":"/c/3.jpg"}]},{"originalImagePath":null,"contount":null}])" },
};

// Takes the parameter interface by itself, because TestWithParam would add a second Test base next
// to the one FolioTest brings.
class ChooserPours : public FolioTest, public ::testing::WithParamInterface<PourCase> {};

TEST_P(ChooserPours, PhotosGoIntoTheSlotsInPickOrder)
{
    const PourCase& c = GetParam();
    auto layout = layoutFrom(c.layout);
    auto made = RZLayoutSwitch::chooserPageForLayout(*layout);
    // The pour changes the page in place, so it has to run before the elements are compared.
    EXPECT_EQ(RZLayoutSwitch::pourChooserPhotos(*made.page, c.photos), c.rich);
    expectMedias(made.page->Medias, Json::parse(c.expected), c.name);
    // The layout's own template items are untouched: the page got copies.
    for (const auto& slot : layout->Medias)
        for (const auto& item : slot->MediaItems) {
            EXPECT_FALSE(item->contount);
            EXPECT_FALSE(item->originalImagePath);
        }
}

INSTANTIATE_TEST_SUITE_P(Photos, ChooserPours, ::testing::ValuesIn(kPours), [](const auto& info) { return info.param.name; });

TEST_F(LayoutStoreTest, AChooserPageGetsTheWorksProvisionalIDAndPostsEveryElement)
{
    // Of the stored IDs 70001, 0 and -5 the largest decides: the new page is expected at 70003,
    // two above it. The empty work further down gives 2 in the same way.
    makeWork({ pageFrom(R"({"ID":70001,"LayoutID":257,"Medias":[]})"), pageFrom(R"({"ID":0,"LayoutID":257,"Medias":[]})"),
        pageFrom(R"({"ID":-5,"LayoutID":257,"Medias":[]})") });
    auto made = RZLayoutSwitch::chooserPageForLayout(*layoutFrom(multi("", R"(,{"Category":7})")));
    // Plants a hash on every element, including the one that gets no photo, to show that choosing
    // the page clears them all.
    for (const auto& m : made.page->Medias)
        m->mediaHash = "stale";
    bool rich = RZLayoutSwitch::pourChooserPhotos(*made.page, { "/c/1.jpg" });

    sw.chooseModelPage(work, *made.page, rich);

    EXPECT_EQ(made.page->ID, 70003);
    EXPECT_TRUE(sw.precentRichImageVC);
    for (const auto& m : made.page->Medias)
        EXPECT_FALSE(m->mediaHash);

    auto other = RZLayoutSwitch::chooserPageForLayout(*layoutFrom(R"({"ID":101,"Medias":[{"Category":7}]})")).page;
    // The assigner runs on the page itself, and its ID wins over the provisional one.
    sw.chooseModelPage(work, *other, false, [](RZPublishPageModel& p) { p.ID = 424242; });
    EXPECT_EQ(other->ID, 424242) << "the ID the page sync hands out, when the editor passes its assigner";

    RZPublishModel fresh;
    EXPECT_EQ(RZLayoutSwitch::getPageIdWith(fresh), 2) << "a work with no stored page";
    // The same switch object was set to true by the first call, so this shows that the flag
    // follows the latest call and does not stick.
    sw.chooseModelPage(fresh, *RZLayoutSwitch::chooserPageForLayout(*layoutFrom(R"({"ID":101,"Medias":[{"Category":7}]})")).page, false);
    EXPECT_FALSE(sw.precentRichImageVC);
}

} // namespace
