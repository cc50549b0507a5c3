// The comment record's derived values: the relative time read from the service's UTC moment in the
// device's calendar, the styled texts and their colour spans, and the heights the row and the home
// feed rely on.
#include "support/FolioTest.h"

#include <Foundation/Device.h>
#include <Foundation/NSDate.h>
#include <Foundation/NSString.h>
#include <Main/Category/NSDateQX.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Relationship/Model/RZComment.h>
#include <UIKit/NSAttributedString.h>
#include <UIKit/NSStringDrawing.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIScreen.h>

#include <cfloat>

namespace {

// The moment of a local wall-clock time in `zone`.
double localMoment(const std::string& zone, int y, int mo, int d, int h, int mi)
{
    // The zone goes to the calendar itself, so the result does not depend on the device's own time
    // zone. For example, 2015-08-03 20:00 in Asia/Shanghai is 12:00 UTC on the same day.
    NSDateComponents c;
    c.year = y;
    c.month = mo;
    c.day = d;
    c.hour = h;
    c.minute = mi;
    return NSCalendar(*NSTimeZone::timeZoneWithName(zone)).dateFromComponents(c).timeIntervalSince1970;
}

// Sets only the creation text. Each call gives a new record, which matters because SelfCreatat
// rewrites CreateAt in place.
std::shared_ptr<RZComment> commentAt(const std::string& createAt)
{
    auto c = std::make_shared<RZComment>();
    c->CreateAt = createAt;
    return c;
}

struct TimeCase {
    const char* zone;
    const char* createAt;
    const char* shown;
};

class CommentRecord : public FolioTest { };

// Now is 2015-08-03 20:00 on the device's clock in each zone; CreateAt is the service's UTC text.
TEST_F(CommentRecord, RelativeTimeReadsTheServiceMomentInTheDevicesCalendar)
{
    // In Shanghai, eight hours ahead of UTC, now is 12:00 UTC. 11:58 is two minutes back and 11:59
    // already counts as just now. The day is judged by the local calendar, not by elapsed hours:
    // 15:00 UTC on 2 August is 23:00 local, so 21 hours back reads as yesterday. In Bogota, five
    // hours behind, now is 01:00 UTC on 4 August, so 03:00 UTC on 1 August falls on 31 July.
    const TimeCase cases[] = {
        { "Asia/Shanghai", "2015-08-03T11:00:00", "1小时前" },
        { "Asia/Shanghai", "2015-08-03T11:58:00", "2分钟前" },
        { "Asia/Shanghai", "2015-08-03T11:59:00", "刚刚" },
        // Made at 01:00 local time today: not yesterday.
        { "Asia/Shanghai", "2015-08-02T17:00:00", "19小时前" },
        { "Asia/Shanghai", "2015-08-02T15:00:00", "昨天" },
        { "Asia/Shanghai", "2015-08-01T09:00:00", "08/01" },
        { "Asia/Shanghai", "2014-12-31T09:00:00", "14/12/31" },
        // Ahead of the device's clock, today.
        { "Asia/Shanghai", "2015-08-03T12:30:00", "刚刚" },
        { "UTC", "2015-08-03T19:00:00", "1小时前" },
        { "UTC", "2015-08-03T00:30:00", "19小时前" },
        { "UTC", "2015-08-02T23:59:00", "昨天" },
        { "UTC", "2015-08-01T09:00:00", "08/01" },
        { "UTC", "2014-12-31T23:00:00", "14/12/31" },
        { "America/Bogota", "2015-08-04T00:00:00", "1小时前" },
        { "America/Bogota", "2015-08-03T05:30:00", "19小时前" },
        { "America/Bogota", "2015-08-03T04:00:00", "昨天" },
        { "America/Bogota", "2015-08-01T03:00:00", "07/31" },
        { "America/Bogota", "2015-01-01T03:00:00", "14/12/31" },
    };
    for (const auto& c : cases) {
        // The device's zone must be set before SelfCreatat runs, since that zone decides which
        // local day a moment falls on.
        Device::update([&](DeviceFacts& d) { d.timeZone = c.zone; });
        const NSDate now { localMoment(c.zone, 2015, 8, 3, 20, 0) };
        EXPECT_EQ(commentAt(c.createAt)->SelfCreatat(now), c.shown) << c.zone << " " << c.createAt;
    }
}

TEST_F(CommentRecord, TheSeparatorBecomesABlankOnceAndUnreadableTextsShowAsTheyStand)
{
    // This is 12:00 UTC, so the text for 11:00 lies one hour back.
    const NSDate now { localMoment("Asia/Shanghai", 2015, 8, 3, 20, 0) };
    auto c = commentAt("2015-08-03T11:00:00");
    // The first call replaces the character at index 10 of CreateAt with a blank. The second finds
    // the blank already there and gives the same answer, so repeated reads are stable.
    EXPECT_EQ(c->SelfCreatat(now), "1小时前");
    EXPECT_EQ(c->CreateAt, "2015-08-03 11:00:00");
    EXPECT_EQ(c->SelfCreatat(now), "1小时前");
    EXPECT_EQ(c->CreateAt, "2015-08-03 11:00:00");

    // The replacement goes by position, not by looking for a T: index 10 here is the c of "lunch".
    // The result cannot be read as a time, so it is shown as it now stands.
    auto lunch = commentAt("before lunch");
    EXPECT_EQ(lunch->SelfCreatat(now), "before lun h");
    EXPECT_EQ(lunch->CreateAt, "before lun h");

    // Too short to hold a separator: not rewritten, shown as written.
    for (const char* shortText : { "2015-08-03", "昨天", "" }) {
        // "2015-08-03" has ten characters, indices 0 to 9, so there is nothing at index 10 to
        // replace.
        auto s = commentAt(shortText);
        EXPECT_EQ(s->SelfCreatat(now), shortText);
        EXPECT_EQ(s->CreateAt, shortText);
    }
    // A record without any CreateAt gives an empty text.
    EXPECT_EQ(RZComment().SelfCreatat(now), "");
    // The time follows the clock: never kept.
    auto later = commentAt("2015-08-03T11:59:00");
    // One minute before now reads as just now. With the clock 600 seconds later, the same record
    // is eleven minutes old.
    EXPECT_EQ(later->SelfCreatat(now), "刚刚");
    EXPECT_EQ(later->SelfCreatat(now.dateByAddingTimeInterval(600)), "11分钟前");
}

TEST_F(CommentRecord, ACommentMadeOnTheDeviceCarriesTheServicesUTCForm)
{
    for (const char* zone : { "Asia/Shanghai", "UTC", "America/Bogota" }) {
        Device::update([&](DeviceFacts& d) { d.timeZone = zone; });
        const NSDate now { localMoment("UTC", 2015, 8, 3, 12, 5) };
        // The exact text matters for Shanghai: a local 20:05 read as UTC would lie ahead of the
        // clock and still show as just now. In Bogota a local 07:05 would show as five hours ago.
        EXPECT_EQ(NSDateQX::serviceTimestampText(now), "2015-08-03T12:05:00") << zone;
        auto made = commentAt(NSDateQX::serviceTimestampText(now));
        EXPECT_EQ(made->SelfCreatat(now), "刚刚") << zone;
    }
}

TEST_F(CommentRecord, TheLocalOffsetShift)
{
    // The function returns a different moment, shifted by the device zone's offset from UTC: 28800
    // seconds later for Shanghai, 18000 earlier for Bogota.
    const NSDate moment { localMoment("UTC", 2015, 8, 3, 12, 0) };
    Device::update([](DeviceFacts& d) { d.timeZone = "Asia/Shanghai"; });
    EXPECT_EQ(RZComment::getNowDateFromatAnDate(moment).timeIntervalSince1970, moment.timeIntervalSince1970 + 8 * 3600);
    Device::update([](DeviceFacts& d) { d.timeZone = "America/Bogota"; });
    EXPECT_EQ(RZComment::getNowDateFromatAnDate(moment).timeIntervalSince1970, moment.timeIntervalSince1970 - 5 * 3600);
}

// The colour at each UTF-16 index of a text, as 0xAARRGGBB (0 without one).
uint32_t colourAt(const NSAttributedString& text, size_t index)
{
    auto colour = NSAttributesColor(text.attributesAtIndex(index), NSForegroundColorAttributeName);
    if (!colour)
        return 0;
    CGFloat r, g, b, a;
    colour->getRed(&r, &g, &b, &a);
    // Rounds instead of truncating, because a component such as 36/255 times 255 can land just
    // below 36. An alpha of 0.8 gives 204, which is 0xCC.
    auto byte = [](CGFloat v) { return uint32_t(std::lround(v * 255)); };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

constexpr uint32_t kNickname = 0xCCFE2454; // 254, 36, 84 at 0.8
constexpr uint32_t kDark = 0xFF191A1B;     // 25, 26, 27

TEST_F(CommentRecord, TheFeedTextColoursTheNicknameAndTheRestDark)
{
    // The numeric Id of the JSON arrives as the text "7", and the nested lower-case "nickname"
    // fills the user's Nickname.
    auto c = NSObjectDictAndModel::modelWithKeyValues<RZComment>(Json { { "User", { { "nickname", "小明" } } }, { "Content", "好看" }, { "Id", 7 } });
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Id, "7");
    auto text = c->commentText();
    EXPECT_EQ(text->string(), "小明: 好看");
    for (size_t i = 0; i < text->length(); ++i) {
        // The nickname takes two UTF-16 units, indices 0 and 1. The colon, the blank and the
        // content after it are dark.
        EXPECT_EQ(colourAt(*text, i), i < 2 ? kNickname : kDark) << i;
        auto font = NSAttributesFont(text->attributesAtIndex(i));
        ASSERT_TRUE(font);
        EXPECT_EQ(font->pointSize(), 11);
        EXPECT_EQ(NSAttributesParagraphStyle(text->attributesAtIndex(i))->lineSpacing, 5);
    }
    // Built once: the same object, not rebuilt by a later change of the content.
    c->Content = "别的";
    EXPECT_EQ(c->commentText(), text);
    // The plain content text is an object of its own, not the one the feed shows.
    EXPECT_NE(c->comText(), text);
}

TEST_F(CommentRecord, TheReplyTextColoursEachPartWhereItStands)
{
    struct Case {
        std::optional<std::string> nickname;
        const char* shown;
    };
    // The nickname 复 also occurs in the prefix at index 1, so a span placed by searching for its
    // first occurrence would colour the wrong character. A missing and an empty nickname both show
    // as 佚名.
    for (const Case& k : { Case { "复", "回复 复: 好看" }, Case { std::nullopt, "回复 佚名: 好看" }, Case { "", "回复 佚名: 好看" } }) {
        RZComment c;
        c.Content = "好看";
        c.ReplyUser = std::make_shared<RZUser>();
        c.ReplyUser->Nickname = k.nickname;
        auto text = c.replyText();
        ASSERT_EQ(text->string(), k.shown);
        // Counts back from the end: the first text has 8 units and its tail 4, so the name covers
        // index 3 alone. With 佚名 it covers 3 and 4.
        const size_t nameEnd = NSString::length(text->string()) - NSString::length(": 好看");
        for (size_t i = 0; i < text->length(); ++i) {
            EXPECT_EQ(colourAt(*text, i), i >= 3 && i < nameEnd ? kNickname : kDark) << k.shown << " at " << i;
            EXPECT_EQ(NSAttributesFont(text->attributesAtIndex(i))->pointSize(), 13);
            EXPECT_EQ(NSAttributesParagraphStyle(text->attributesAtIndex(i))->lineSpacing, 2);
        }
    }
}

TEST_F(CommentRecord, AMissingContentGivesEmptyTexts)
{
    RZComment c;
    c.User = std::make_shared<RZUser>();
    EXPECT_EQ(c.comText()->string(), "");
    EXPECT_EQ(c.commentText()->string(), "佚名: ");
    c.ReplyUser = std::make_shared<RZUser>();
    EXPECT_EQ(c.replyText()->string(), "回复 佚名: ");
    // An empty text measures 0, which counts as not measured.
    EXPECT_EQ(c.textHeight(), 0);
}

TEST_F(CommentRecord, HeightsAreMeasuredInTheRowsTextColumnAndAStoredHeightWins)
{
    for (double width : { 320.0, 375.0 }) {
        // The measuring width follows the screen, so the screen is set before anything is
        // measured: 253 points at 320 and 308 at 375.
        UIScreen::configure(CGSizeMake(width, width == 320 ? 568 : 667), 2);
        EXPECT_EQ(RZComment::measuringWidth(), width - 67);
        RZComment c;
        c.Content = std::string(60, 'w') + " 很长的一段评论，要折成几行才能放得下，看看高度对不对。";
        auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", 13);
        auto style = NSParagraphStyle::defaultParagraphStyle();
        style->alignment = NSTextAlignmentLeft;
        style->lineSpacing = 2;
        // The height is practically unbounded, so only the width limits the text.
        const CGRect expected = NSStringDrawing::boundingRectWithSize(*c.Content, CGSizeMake(width - 67, double(FLT_MAX)), 35,
            { { NSFontAttributeName, font }, { NSParagraphStyleAttributeName, style } });
        EXPECT_EQ(c.textHeight(), expected.size.height) << width;
        // Makes sure the text really wraps. A single line would measure alike at both widths and
        // prove little.
        EXPECT_GT(c.textHeight(), 2 * font->lineHeight()) << "several lines at " << width;

        c.ReplyUser = std::make_shared<RZUser>();
        c.ReplyUser->Nickname = "小红";
        // The reply is measured over its whole text, prefix and name included, with the same font,
        // style and width as the plain content.
        const CGRect reply = NSStringDrawing::boundingRectWithSize(c.replyText()->string(), CGSizeMake(width - 67, double(FLT_MAX)), 35,
            { { NSFontAttributeName, font }, { NSParagraphStyleAttributeName, style } });
        EXPECT_EQ(c.replyTextHeight(), reply.size.height);
    }
    // The screen's configuration is shared by the whole process, so it is put back for the tests
    // that follow.
    UIScreen::resetToDefault();

    RZComment stored;
    stored.Content = "好看";
    // A height that was set is returned as given, without measuring the content.
    stored.setTextHeight(42.5);
    EXPECT_EQ(stored.textHeight(), 42.5);
    stored.setReplyTextHeight(17);
    EXPECT_EQ(stored.replyTextHeight(), 17);
}

} // namespace
