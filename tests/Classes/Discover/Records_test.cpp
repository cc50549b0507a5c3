// The discover records read from service dictionaries, the topic title's reading, the topic page
// parameters, the topic cell's fonts, and the stand-in keeping its seeded discover lists.
#include "DiscoverFixture.h"

#include <HotWork/View/RZHotWorkTopicCell.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>

namespace {

// The raw literal mixes four readable entries with one bare string, so five elements go in and
// four banners come out. The order is kept, which lets the checks below use fixed indices.
TEST(DiscoverRecords, BannersReadEveryFieldAndANestedWork)
{
    auto list = NSObjectDictAndModel::modelArrayWithDictArray<RZBanner>(Json::parse(R"([
        {"Thumbnail": "http://x/b0.jpg", "Url": "http://x/page", "Type": 0},
        {"Thumbnail": "http://x/b1.jpg", "Url": "http://x/Banner/Work", "Type": 1, "WorkId": 77},
        {"Thumbnail": "http://x/b2.jpg", "Type": 2, "Work": {"ID": 9, "MID": 9, "Title": "作品", "ThumbnailUrl": "http://x/c.jpg", "Url": "http://x/9"}},
        {"Type": 5, "Url": null},
        "not a banner"
    ])"));
    // Asserted before the dereference below, because the array call hands back something that can
    // be empty.
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 4u) << "entries that are not dictionaries are skipped";
    const auto& b = *list;
    EXPECT_EQ(b[0]->Type, RZBannerTypePage);
    EXPECT_EQ(b[0]->Url.value_or(""), "http://x/page");
    EXPECT_EQ(b[1]->Type, RZBannerTypeTemplate);
    EXPECT_EQ(b[1]->WorkId, 77);
    EXPECT_EQ(b[2]->Type, RZBannerTypeWork);
    ASSERT_TRUE(b[2]->Work);
    EXPECT_EQ(b[2]->Work->ID, 9);
    // The keys and the fields differ in name here: "ThumbnailUrl" lands in Thumbnail and "Url" in
    // Uri. The nested work is read by the same call that reads its banner.
    EXPECT_EQ(b[2]->Work->Thumbnail.value_or(""), "http://x/c.jpg");
    EXPECT_EQ(b[2]->Work->Uri.value_or(""), "http://x/9");
    EXPECT_FALSE(b[3]->Url) << "null leaves the field empty";
    EXPECT_FALSE(b[3]->Thumbnail);
    // Each of the first three banners has a target of its own: a Url, a WorkId or a nested Work.
    // The fourth has Type 5 and a null Url, so opensSomething() is false for it.
    struct {
        size_t i;
        bool opens;
    } cases[] = { { 0, true }, { 1, true }, { 2, true }, { 3, false } };
    for (const auto& c : cases)
        EXPECT_EQ(b[c.i]->opensSomething(), c.opens) << "banner " << c.i;
}

TEST(DiscoverRecords, ATopicsTitleReadsWrappedWhileTheDictionaryKeepsItBare)
{
    Json sent = Json::parse(R"({"Id": 3, "Title": "春游", "ThumbnailUrl": "http://x/t.jpg", "Width": 148, "Height": 60.5, "Description": "三月", "FeelingUrl": null})");
    auto topic = NSObjectDictAndModel::modelWithKeyValues<RZHotworkTopic>(sent);
    ASSERT_TRUE(topic);
    EXPECT_EQ(topic->Title().value_or(""), "#春游#");
    // The hashes are added on reading. The _Title field keeps the bare text, so Title() and _Title
    // differ for the same record.
    EXPECT_EQ(topic->_Title.value_or(""), "春游");
    EXPECT_EQ(sent["Title"], "春游");
    EXPECT_DOUBLE_EQ(topic->Height, 60.5);
    // The dictionary is built from the bare text and not from Title(), so a record written out and
    // read again does not pick up hashes on the way.
    EXPECT_EQ(NSObjectDictAndModel::toDictionary(*topic)["Title"], "春游") << "stored as sent";
    topic->setTitle(std::string("读书"));
    EXPECT_EQ(topic->Title().value_or(""), "#读书#");
    RZHotworkTopic untitled;
    EXPECT_FALSE(untitled.Title()) << "no title reads as none, never \"##\"";
}

TEST(DiscoverRecords, TopicPageParametersCarryTheIdAsANumberAndTheRecord)
{
    RZHotworkTopic topic;
    topic.Id = 42;
    topic.setTitle(std::string("美食"));
    topic.Description = "好吃的";
    auto prame = RZHotworkTopic::topicPagePrame(topic, "http://x/main/dataflow/topicWorks");
    // The vector comparison also fixes the order of the keys, not just which ones are there.
    EXPECT_EQ(prame->allKeys(), (std::vector<std::string> { "ApiUrl", "TopicId", "Topic" }));
    // The type is checked apart from the value, since get<int64_t>() would also convert a
    // floating-point number and hide the difference.
    EXPECT_TRUE(prame->objectForKey("TopicId")->is_number_integer());
    EXPECT_EQ(prame->objectForKey("TopicId")->get<int64_t>(), 42);
    // A round trip: the record goes into the parameters with its bare title and is read back as a
    // topic that again wraps it once.
    auto back = RZHotworkTopic::topicInPrame(*prame);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Id, 42);
    EXPECT_EQ(back->Title().value_or(""), "#美食#");
    EXPECT_EQ(back->Description.value_or(""), "好吃的");
    EXPECT_FALSE(RZHotworkTopic::topicInPrame(*LXMutableDictionary::dictionary()));
}

// One row of the size table: a cell size and the font name and point size expected for it.
struct FontCase {
    CGSize cell;
    const char* font; // nullptr: the bold system font
    CGFloat size;
};

class TopicCellFonts : public DiscoverFixture, public ::testing::WithParamInterface<FontCase> {};

TEST_P(TopicCellFonts, FollowTheCellsSize)
{
    const FontCase& c = GetParam();
    auto cell = RZHotWorkTopicCell::create(CGRectMake(0, 0, c.cell.width, c.cell.height));
    cell->setTitle(std::string("#春游#"));
    // Layout has to run before the frame is compared with the content view's bounds at the end.
    cell->layoutIfNeeded();
    auto font = cell->titleLabel->font();
    ASSERT_TRUE(font);
    EXPECT_DOUBLE_EQ(font->pointSize(), c.size);
    // The system font's name is not written down. The expected name is taken from
    // boldSystemFontOfSize at the same size.
    if (c.font)
        EXPECT_EQ(font->fontName(), c.font);
    else
        EXPECT_EQ(font->fontName(), UIFont::boldSystemFontOfSize(c.size)->fontName());
    EXPECT_EQ(cell->titleLabel->text().value_or(""), "#春游#");
    EXPECT_EQ(cell->title.value_or(""), "#春游#");
    EXPECT_EQ(cell->titleLabel->frame(), cell->contentView()->bounds());
}

// The rows pin the boundaries. Width decides first: 150 x 150 gets the named font at 25, while 149
// x 150 falls back to bold 17. Among the narrow cells height decides: 160 gives 20, but 150 and
// 100 give 17.
INSTANTIATE_TEST_SUITE_P(Sizes, TopicCellFonts,
    ::testing::Values(FontCase { { 140, 160 }, nullptr, 20 }, FontCase { { 140, 100 }, nullptr, 17 },
        FontCase { { 300, 122 }, "FZLanTingHei-L-GBK", 25 }, FontCase { { 150, 150 }, "FZLanTingHei-L-GBK", 25 },
        FontCase { { 149, 150 }, nullptr, 17 }));

TEST_F(DiscoverFixture, ATopicCellLoadsItsCoverAndAFailedLoadLeavesItEmpty)
{
    showContent();
    auto cell = RZHotWorkTopicCell::create(CGRectMake(0, 0, 300, 122));
    screen->view()->addSubview(cell);
    cell->setImgUrl(picture("t.png", 0xFF4080C0, 300, 122));
    // The first cover must have arrived before the missing one is asked for; otherwise the empty
    // image at the end would prove nothing.
    ASSERT_TRUE(runUntil([&] { return cell->imageView->image() != nullptr; }));
    cell->setImgUrl(server.baseURL() + "/img/missing.png");
    settleAnswers(0.5);
    host->advance(0.1);
    EXPECT_FALSE(cell->imageView->image());
}

TEST_F(DiscoverFixture, TheStandInKeepsItsSeededBannersAndTopicsAcrossARestart)
{
    const std::string dir = (tempDir / "kept-stand-in").string();
    {
        // The inner block destroys the first server before a second one opens the same folder, so
        // the lists can only come from what was stored there.
        orchid::OrchidLocal kept(dir);
        ASSERT_GT(kept.start(), 0);
        kept.setDiscoverBanners(Json::array({ Json { { "Type", 0 }, { "Url", "http://x/p" }, { "Thumbnail", "http://x/b.jpg" } } }));
        kept.setDiscoverTopics(Json::array({ Json { { "Id", 5 }, { "Title", "旅行" } } }));
        kept.stop();
    }
    orchid::OrchidLocal again(dir);
    // Twenty years of 365 days in seconds, 630720000, which still fits a 32-bit int.
    again.setDateTolerance(20 * 365 * 86400);
    ASSERT_GT(again.start(), 0);
    EXPECT_FALSE(again.storeWasEmpty());
    // From here requests go to the restarted server instead of the fixture's own.
    RZServiceConfig::overrideConfiguration(again.serviceConfiguration());
    Json seen;
    bool done = false;
    // Both callbacks set done, so a refused request ends the wait too. In that case seen stays
    // null, and the check for "data" fails and prints it.
    RZNetWorkTool::rzGetWithURL(RZServiceConfig::mainBase() + "/dataflow/hot", Json::object(), [&](const Json& a) { seen = a; done = true; },
        [&](const RZFailure&) { done = true; });
    ASSERT_TRUE(runUntil([&] { return done; }));
    // The answer is already copied into seen, so the fixture's server can be configured again and
    // the second one stopped before the checks.
    RZServiceConfig::overrideConfiguration(server.serviceConfiguration());
    again.stop();
    ASSERT_TRUE(seen.contains("data")) << seen.dump();
    EXPECT_EQ(seen["data"]["banners"].size(), 1u);
    EXPECT_EQ(seen["data"]["banners"][0].value("Url", ""), "http://x/p");
    EXPECT_EQ(seen["data"]["topic"][0].value("Title", ""), "旅行");
}

} // namespace
