// The records of the topic screens and the measures they lay out by: the event topic's start time in
// normal form and as a relative time (true instants, in Shanghai and in UTC), the summary's height,
// the topic's wrapped title, the follow codes, and the sizes of cards, tiles and headers.
#include "support/FolioTest.h"

#include <Foundation/Device.h>
#include <Foundation/NSDate.h>
#include <HotWork/Controller/RZMoreTopicController.h>
#include <HotWork/Controller/RZSearchController.h>
#include <HotWork/Controller/RZTopicController.h>
#include <HotWork/Model/RZHotworkFamous.h>
#include <HotWork/Model/RZHotworkTopic.h>
#include <HotWork/View/RZHotworkFamousCell.h>
#include <HotWork/View/RZSearchHeader.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Relationship/Model/RZFolioTopic.h>
#include <Relationship/Model/RZFollowRelation.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIScreen.h>

#include <cmath>

namespace {

// Checks records and measures directly, without a server or a shown screen. event() sends a start
// time through the same JSON mapping that fills the model from an answer, so the conversion on the
// way in is tested with the getters. isoUTC() and wrapped() write one instant in different forms,
// which lets a test demand the same text for each. Screen sizes are set for the whole process, so
// TearDown puts the default back before the base fixture finishes.
class TopicRecordsTest : public FolioTest {
protected:
    void TearDown() override
    {
        UIScreen::resetToDefault();
        FolioTest::TearDown();
    }
    static RZFolioTopic event(const std::string& start)
    {
        // The mapping hands back a pointer; the record is copied out of it so that each test owns
        // a value it can change.
        return *NSObjectDictAndModel::modelWithKeyValues<RZFolioTopic>(Json { { "StartTime", start }, { "EventWorkRule", "#毕业季#" } });
    }
    // The UTC wall-clock text of `t` seconds since 1970, ISO with "T" (or a blank).
    static std::string isoUTC(double t, char sep = 'T')
    {
        // The quotes make the separator literal text. Without them "T" would be read as part of
        // the pattern.
        NSDateFormatter f(std::string("yyyy-MM-dd'") + sep + "'HH:mm:ss", NSTimeZone::UTC());
        return f.stringFromDate(NSDate::dateWithTimeIntervalSince1970(t));
    }
    static std::string wrapped(double t) { return "/Date(" + std::to_string(int64_t(t * 1000)) + ")/"; }
};

TEST_F(TopicRecordsTest, StartTimeReadsBackInNormalForm)
{
    // The "/Date(…)/" wrapper goes but an offset inside it stays, a "T" becomes a blank, and a
    // text too short to be a full time passes through unchanged.
    struct Case {
        const char* sent;
        std::optional<std::string> normal;
    } cases[] = {
        { "/Date(1436084400000)/", "1436084400000" },
        { "/Date(1436084400000+0800)/", "1436084400000+0800" },
        { "2015-07-05T08:30:00", "2015-07-05 08:30:00" },
        { "2015-07-05 08:30:00", "2015-07-05 08:30:00" },
        { "2015-07", "2015-07" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(event(c.sent).StartTime(), c.normal) << c.sent;
    EXPECT_EQ(RZFolioTopic().StartTime(), std::nullopt);
}

TEST_F(TopicRecordsTest, StartTimesAreTrueInstantsInEveryZone)
{
    pinNow(); // 2015-07-01 12:00:00 UTC, 20:00 in Shanghai
    const double now = kTestEpoch;
    // Older times turn into dates, with the year only when it differs: 30 days before 1 July 2015
    // is 06/01, and 400 days before it is 27 May 2014, shown as 14/05/27.
    struct Case {
        double ago;
        const char* text;
    } cases[] = {
        { 90, "刚刚" },
        { 5 * 60, "5分钟前" },
        { 3 * 3600, "3小时前" },
        { 30 * 24 * 3600, "06/01" },
        { 400 * 24 * 3600, "14/05/27" },
    };
    // Two zones expose a text read as local time. In Shanghai the case of 90 seconds would then
    // come out about eight hours old and no longer read "刚刚".
    for (const char* zone : { "Asia/Shanghai", "UTC" }) {
        Device::update([zone](DeviceFacts& d) { d.timeZone = zone; });
        for (const auto& c : cases) {
            const double t = now - c.ago;
            // The same instant in four spellings: wrapped milliseconds, bare milliseconds, and the
            // UTC text with "T" and with a blank.
            for (const std::string& sent : { wrapped(t), std::to_string(int64_t(t * 1000)), isoUTC(t), isoUTC(t, ' ') })
                EXPECT_EQ(event(sent).creatat(), c.text) << zone << " " << sent;
        }
    }
    // 00:30 today in Shanghai is 16:30 UTC yesterday: nineteen and a half hours ago, still today there.
    Device::update([](DeviceFacts& d) { d.timeZone = "Asia/Shanghai"; });
    // From 16:30 to noon the next day is 19.5 hours, and the half hour is dropped.
    EXPECT_EQ(event("2015-06-30T16:30:00").creatat(), "19小时前");
    EXPECT_EQ(event(wrapped(now - 19.5 * 3600)).creatat(), "19小时前");
    Device::update([](DeviceFacts& d) { d.timeZone = "UTC"; });
    // The instant is the same, but in UTC it falls on 30 June. The day is judged in the device's
    // zone, so the text changes to "昨天".
    EXPECT_EQ(event("2015-06-30T16:30:00").creatat(), "昨天");
}

TEST_F(TopicRecordsTest, NoStartTimeOrAShortTextHasNoTimeText)
{
    EXPECT_EQ(RZFolioTopic().creatat(), std::nullopt);
    // A bare year and month is kept as the start time but is too short to give a time text.
    EXPECT_EQ(event("2015-07").creatat(), std::nullopt);
    // A text long enough but no time comes back as it is.
    EXPECT_EQ(event("not a time at all").creatat(), "not a time at all");
}

TEST_F(TopicRecordsTest, SummaryHeightIsMeasuredOnceAndNoneForNoSummary)
{
    // The screen is fixed first because the summary wraps to a width taken from it.
    UIScreen::configure({ 320, 568 }, 2);
    RZFolioTopic none = event("2015-07-05T08:30:00");
    EXPECT_EQ(none.textHeight(), 0);
    RZFolioTopic one = event("2015-07-05T08:30:00");
    one.Summary = "晒晒毕业照";
    // The copy has to be made before textHeight() is called on the first record. A measured height
    // is kept in the record and could be copied along with it.
    RZFolioTopic three = one;
    three.Summary = std::string(60, 'x') + " " + std::string(60, 'y') + " " + std::string(60, 'z');
    const double h1 = one.textHeight(), h3 = three.textHeight();
    EXPECT_GT(h1, 12);
    EXPECT_LT(h1, 25);
    // Three words of 60 letters cannot share a line at this width, so at least three lines are
    // expected; the factor 2.5 leaves room for line spacing.
    EXPECT_GT(h3, 2.5 * h1);
    // Kept: a changed summary does not change the measured height.
    one.Summary = three.Summary;
    EXPECT_EQ(one.textHeight(), h1);
}

TEST_F(TopicRecordsTest, TopicTitleIsWrappedAndTheAnswerKeepsItAsSent)
{
    const Json sent = { { "Id", 7 }, { "Title", "春天" }, { "ThumbnailUrl", "http://p/s.jpg" }, { "Description", "踏青" } };
    auto topic = NSObjectDictAndModel::modelWithKeyValues<RZHotworkTopic>(sent);
    ASSERT_TRUE(topic);
    EXPECT_EQ(topic->Id, 7);
    // The marks are added when the title is read. The stored title stays bare, so turning the
    // record back into a dictionary gives "春天" and a round trip does not wrap it twice.
    EXPECT_EQ(topic->Title(), "#春天#");
    EXPECT_EQ(sent["Title"], "春天");
    EXPECT_EQ(NSObjectDictAndModel::toDictionary(*topic)["Title"], "春天");
    auto prame = RZTopicPrame::forTopic(topic);
    EXPECT_EQ(prame->TopicId, 7);
    // The page's parameters point to the same topic object and not to a copy.
    EXPECT_EQ(prame->Topic, topic);
    EXPECT_NE(prame->ApiUrl.find("/dataflow/topicWorks"), std::string::npos);
}

TEST_F(TopicRecordsTest, RecommendedPersonReadsItsUserWorksAndCursor)
{
    auto famous = NSObjectDictAndModel::modelWithKeyValues<RZHotworkFamous>(Json::parse(R"({"User":{"Id":57,"nickname":"兰兰","Type":2},
        "Works":[{"ID":1,"ThumbnailUrl":"http://p/1.jpg"},{"ID":2}],"RID":"r9","isFollow":false})"));
    ASSERT_TRUE(famous && famous->User);
    EXPECT_EQ(famous->User->Id, 57);
    EXPECT_EQ(famous->User->Type, 2);
    ASSERT_EQ(famous->Works.size(), 2u);
    // The answer's ThumbnailUrl key lands in the field called Thumbnail, so the mapping has to
    // rename it.
    EXPECT_EQ(famous->Works[0]->Thumbnail, "http://p/1.jpg");
    EXPECT_EQ(famous->RID, "r9");
    auto noCursor = NSObjectDictAndModel::modelWithKeyValues<RZHotworkFamous>(Json::parse(R"({"User":{"Id":3}})"));
    // A missing cursor stays without a value, which is how the list knows to send none.
    EXPECT_EQ(noCursor->RID, std::nullopt);
}

// A recommended person's button turns by the one follow rule of every follow button.
TEST_F(TopicRecordsTest, FollowCodeAfterASuccess)
{
    // Codes change in pairs, 0 with 1 and 2 with 3, so a second success brings the first code
    // back. Codes outside the pairs, such as -1 and 5, go to 1.
    struct Case {
        int64_t before, after;
    } cases[] = { { 0, 1 }, { 1, 0 }, { 2, 3 }, { 3, 2 }, { -1, 1 }, { 5, 1 } };
    for (const auto& c : cases)
        EXPECT_EQ(RZFollowRelation::codeAfterChange(c.before), c.after) << c.before;
}

TEST_F(TopicRecordsTest, GeometryFollowsTheScreenWidth)
{
    struct Case {
        const char* name;
        CGFloat width;
        // Kept as a function so that the measure is taken after the loop has set the case's width;
        // a plain number would be worked out while the table is built.
        std::function<double()> measure;
        double expected;
    } cases[] = {
        { "search header at 320", 320, [] { return RZSearchHeader::height(); }, 143 },
        { "search avatar at 320", 320, [] { return RZSearchHeader::avatarSide(); }, 36 },
        { "search tile at 320", 320, [] { return RZSearchController::tileSide(); }, 98 },
        { "topic card width at 375", 375, [] { return RZMoreTopicController::cardSize().width; }, 351.5625 },
        { "topic card height at 375", 375, [] { return RZMoreTopicController::cardSize().height; }, 142.96875 },
        { "topic card at 320", 320, [] { return RZMoreTopicController::cardSize().width; }, 300 },
        { "topic page tile at 320", 320, [] { return RZTopicController::tileSize().width; }, 159 },
        { "topic page header at 320", 320, [] { return RZTopicController::headerSize().height; }, 320 * 116.5 / 300 },
    };
    for (const auto& c : cases) {
        UIScreen::configure({ c.width, 667 }, 2);
        // Worked examples: the card at 375 is 300 × 375 / 320 = 351.5625 wide, and the page tile
        // at 320 is (320 - 2) / 2 = 159.
        EXPECT_NEAR(c.measure(), c.expected, 1e-9) << c.name;
    }
}

TEST_F(TopicRecordsTest, RecommendedCellThumbnailsEndOnTheCellsBottom)
{
    UIScreen::configure({ 375, 667 }, 2);
    auto cell = RZHotworkFamousCell::create(CGRectMake(0, 0, 375, 125 * 375.0 / 320));
    ASSERT_EQ(cell->imageViews().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const CGRect f = cell->imageViews()[i]->frame();
        // The side is (375 - 2 × 10 - 4 × 3) / 4 = 85.75, with four gaps of 3 taken off although
        // only three lie between the tiles.
        EXPECT_DOUBLE_EQ(f.size.width, 85.75);
        EXPECT_DOUBLE_EQ(f.size.height, 85.75);
        // The cell is 125 × 375 / 320 = 146.484375 high; less the side of 85.75 this leaves
        // 60.734375, so the tiles end exactly on its bottom edge.
        EXPECT_DOUBLE_EQ(f.origin.y, 60.734375);
        EXPECT_DOUBLE_EQ(f.origin.x, double(i) * (85.75 + 3) + 10);
        // A new cell has no works yet, so its thumbnails start hidden.
        EXPECT_TRUE(cell->imageViews()[i]->isHidden());
    }
}

} // namespace
