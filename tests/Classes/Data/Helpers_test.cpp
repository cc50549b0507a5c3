/*
 * Checks the small data helpers: relative and calendar dates, service date parsing, JSON text,
 * count texts, device strings, GUIDs and the special-character test. Expected instants are built
 * from Shanghai wall-clock times, and the fixture sets the device to the same zone, so the zone of
 * the machine running the tests does not matter. Date helpers that accept a `now` get one; where
 * the model reads the clock itself, the test fixes the clock, and the fixture restores it.
 */
#include "support/FolioTest.h"

#include <Foundation/Device.h>
#include <Foundation/NSDate.h>
#include <Main/Category/NSDateQX.h>
#include <Main/Category/NSObjectCategory.h>
#include <Main/Category/NSObjectGuid.h>
#include <Main/Model/RZFollowWork.h>
#include <Main/Model/RZWorkList.h>

#include <set>

namespace {

// Seconds since 1970 of a wall-clock time in Shanghai (UTC+8, no daylight saving).
double shanghai(int y, int mo, int d, int h, int mi, int s = 0)
{
    NSDateComponents c;
    c.year = y, c.month = mo, c.day = d, c.hour = h, c.minute = mi, c.second = s;
    // The calendar gets its zone by name, so expected values do not lean on the device zone that
    // the tested code uses.
    return NSCalendar(*NSTimeZone::timeZoneWithName("Asia/Shanghai")).dateFromComponents(c).timeIntervalSince1970;
}

} // namespace

// Sets the zone for each test, because the expected texts turn on where midnight falls, and undoes
// device and clock changes afterwards so that they cannot reach the next test.
class HelpersTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        Device::update([](DeviceFacts& d) { d.timeZone = "Asia/Shanghai"; });
    }
    void TearDown() override
    {
        Device::reset();
        NSDate::useSystemNow();
        FolioTest::TearDown();
    }
};

TEST_F(HelpersTest, RelativeTimeAtTheBoundaries)
{
    // Now: 2015-07-05 12:00 in Shanghai.
    const NSDate now { shanghai(2015, 7, 5, 12, 0) };
    struct Case {
        double at;
        const char* text;
    };
    // Minutes and hours are cut, not rounded: 119 s is 1 minute and still reads 刚刚, 3599 s gives
    // 59分钟前. 昨天 follows the calendar day, not 24 hours: 23:59:59 is only 12 h 1 s back. Older
    // dates show month/day, with a two-digit year in front once the year differs.
    const Case cases[] = {
        { shanghai(2015, 7, 5, 12, 0), "刚刚" },
        { shanghai(2015, 7, 5, 11, 58, 1), "刚刚" },    // 1 min 59 s
        { shanghai(2015, 7, 5, 11, 58), "2分钟前" },
        { shanghai(2015, 7, 5, 11, 0, 1), "59分钟前" },
        { shanghai(2015, 7, 5, 11, 0), "1小时前" },
        { shanghai(2015, 7, 5, 0, 0), "12小时前" },      // start of today
        { shanghai(2015, 7, 4, 23, 59, 59), "昨天" },    // one second before midnight
        { shanghai(2015, 7, 4, 0, 0), "昨天" },
        { shanghai(2015, 7, 3, 23, 59), "07/03" },
        { shanghai(2015, 1, 1, 0, 0), "01/01" },
        { shanghai(2014, 12, 31, 23, 59), "14/12/31" },
        { shanghai(2015, 7, 5, 12, 30), "刚刚" },        // slightly ahead of the clock
    };
    for (const auto& c : cases)
        EXPECT_EQ(NSDateQX::relativeTimeText(NSDate { c.at }, now), c.text) << c.text;
}

TEST_F(HelpersTest, ServiceTimesAreReadAsUTCWithoutOffset)
{
    const double expected = shanghai(2015, 7, 5, 16, 30); // 08:30 UTC
    // Six spellings of one instant. Text without an offset is UTC and a written +08:00 is applied
    // (16:30 - 8 h = 08:30), but the +0800 inside /Date()/ shifts nothing, since the milliseconds
    // already count from 1970 in UTC.
    const char* forms[] = { "2015-07-05 08:30:00", "2015-07-05T08:30:00", "2015-07-05T16:30:00+08:00", "/Date(1436085000000)/",
        "/Date(1436085000000+0800)/", "1436085000000" };
    for (const char* f : forms) {
        auto d = NSDateQX::dateFromServiceText(f);
        ASSERT_TRUE(d) << f;
        EXPECT_DOUBLE_EQ(d->timeIntervalSince1970, expected) << f;
    }
    for (const char* bad : { "", "soon", "/Date(abc)/", "2015-13-45 99:99:99", "/Date(12" })
        EXPECT_FALSE(NSDateQX::dateFromServiceText(bad)) << bad;
    EXPECT_TRUE(NSDateQX::dateFromServiceValue(Json(1436085000000LL)));

    // Near midnight: 16:30 UTC on the 4th is 00:30 on the 5th in Shanghai: today, not yesterday.
    const NSDate now { shanghai(2015, 7, 5, 2, 0) };
    EXPECT_EQ(NSDateQX::relativeTimeTextOfServiceText("2015-07-04 16:30:00", now), "1小时前");
    // Text that cannot be parsed is handed back unchanged instead of becoming empty.
    EXPECT_EQ(NSDateQX::relativeTimeTextOfServiceText("not a time", now), "not a time");
}

TEST_F(HelpersTest, FeedAndListDates)
{
    // CreateAt() and day() take no time argument, so the clock itself has to stand still here.
    NSDate::setFixedNow(shanghai(2015, 7, 5, 12, 0));
    RZFollowWork item;
    item._CreateAt = "2015-07-05 03:50:00"; // 11:50 local
    EXPECT_EQ(item.CreateAt(), "10分钟前");
    EXPECT_EQ(item._CreateAt, "2015-07-05 03:50:00"); // reading does not rewrite the stored text
    item._CreateAt = "short";
    EXPECT_EQ(item.CreateAt(), "short");

    RZWorkList entry;
    struct Case {
        const char* createAt;
        const char* day;
        const char* month;
        bool isDay;
    };
    const Case cases[] = {
        { "2015-07-05 01:00:00", "今天", "", true },
        { "2015-07-04 01:00:00", "昨天", "", true },
        { "2015-07-03 15:59:59", "03", "7月", false }, // 23:59:59 local on the 3rd
        { "1420070400000", "01", "1月", false },        // milliseconds: 2015-01-01 08:00 local
        { "2015-06-01T00:00:00", "01", "6月", false },
        { "garbage", "", "", false },
    };
    for (const auto& c : cases) {
        entry.CreateAt = c.createAt;
        // Starting from the opposite value proves that day() writes isDay itself, to false as well
        // as to true. isDay is therefore meaningful only after day() has run.
        entry.isDay = !c.isDay;
        EXPECT_EQ(entry.day(), c.day) << c.createAt;
        EXPECT_EQ(entry.isDay, c.isDay) << c.createAt;
        EXPECT_EQ(entry.month(), c.month) << c.createAt;
    }
}

TEST_F(HelpersTest, CalendarTests)
{
    const NSDate now { shanghai(2015, 1, 1, 0, 30) };
    EXPECT_TRUE(NSDateQX::isToday(NSDate { shanghai(2015, 1, 1, 0, 0) }, now));
    EXPECT_TRUE(NSDateQX::isYesterday(NSDate { shanghai(2014, 12, 31, 23, 59) }, now));
    EXPECT_FALSE(NSDateQX::isThisYear(NSDate { shanghai(2014, 12, 31, 23, 59) }, now));
    // Only 24 h 31 min back, yet two calendar days before `now`, so it is not yesterday.
    EXPECT_FALSE(NSDateQX::isYesterday(NSDate { shanghai(2014, 12, 30, 23, 59) }, now));
    // The difference is now minus date: 00:30:00 less 22:15:10 of the evening before is 2 h 14 min
    // 50 s. A date ahead of now gives negative hours.
    const auto delta = NSDateQX::deltaWithNow(NSDate { shanghai(2014, 12, 31, 22, 15, 10) }, now);
    EXPECT_EQ(delta.hour, 2);
    EXPECT_EQ(delta.minute, 14);
    EXPECT_EQ(delta.second, 50);
    EXPECT_LT(NSDateQX::deltaWithNow(NSDate { shanghai(2015, 1, 1, 1, 30) }, now).hour, 0);
}

TEST_F(HelpersTest, CountTexts)
{
    // From 10000 on the number is divided by 10000 and cut to one decimal: 10500 is 1.05 and shows
    // 1.0万, not 1.1万.
    const std::pair<int64_t, const char*> cases[] = { { 0, "0" }, { 9999, "9999" }, { 10000, "1.0万" }, { 10500, "1.0万" }, { 15000, "1.5万" }, { 123456, "12.3万" } };
    for (const auto& [n, text] : cases)
        EXPECT_EQ(NSDateQX::countText(n), text) << n;
}

TEST_F(HelpersTest, JsonWriters)
{
    const Json d = JSON::parse(R"({"b":{"z":1,"a":[{"y":2,"x":"s/t"}]},"a":"true","c":true})").value();
    // The plain writer keeps the keys in the order they were parsed and writes a slash as \/.
    EXPECT_EQ(NSObjectCategory::jsonStringWithDictionary(d), R"({"b":{"z":1,"a":[{"y":2,"x":"s\/t"}]},"a":"true","c":true})");
    // Sorted at every level; the text "true" keeps its quotes, so it differs from the flag true.
    EXPECT_EQ(NSObjectCategory::jsonStringWithCompareDictionary(d), R"({"a":"true","b":{"a":[{"x":"s\/t","y":2}],"z":1},"c":true})");
    // Same content as d with its keys in another order, so the compare form must come out
    // identical.
    const Json other = JSON::parse(R"({"c":true,"a":"true","b":{"a":[{"x":"s/t","y":2}],"z":1}})").value();
    EXPECT_EQ(NSObjectCategory::jsonStringWithCompareDictionary(d), NSObjectCategory::jsonStringWithCompareDictionary(other));
    EXPECT_EQ(NSObjectCategory::jsonStringWithCompareDictionary(Json::array()), std::nullopt);
}

TEST_F(HelpersTest, DeviceUserAgentAndGuid)
{
    Device::update([](DeviceFacts& d) {
        d.model = "iPhone7,1";
        d.systemVersion = "8.4";
        d.networkType = "4G";
    });
    EXPECT_EQ(NSObjectCategory::getDevice(), "iPhone7,1");
    const std::string ua = NSObjectCategory::getUserAgent();
    // rfind with position 0 matches only at the start; the rest, after Folio/, is left open.
    EXPECT_EQ(ua.rfind("Mozilla/5.0 (iPhone7,1; OS 8.4 like Mac OS X) AppleWebKit/600.1.4 (KHTML, like Gecko) Mobile/12F70 Folio/", 0), 0u) << ua;
    EXPECT_NE(ua.find(" NetType/4G"), std::string::npos);

    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string g = NSObjectGuid::guid();
        EXPECT_EQ(g.size(), 36u);
        EXPECT_EQ(std::count(g.begin(), g.end(), '-'), 4);
        // isupper needs a value in unsigned char range, hence the parameter type.
        EXPECT_TRUE(std::none_of(g.begin(), g.end(), [](unsigned char c) { return std::isupper(c); }));
        seen.insert(g);
    }
    EXPECT_EQ(seen.size(), 50u);
    NSObjectCategory::logErrorwith(std::string("failure"), "place", 3); // records nothing, must compile and do nothing
}

TEST_F(HelpersTest, SpecialCharacterCheck)
{
    // Letters, digits, underscore, Chinese characters and ➊➋➌ pass. 龥 is U+9FA5, while 〇 is
    // U+3007, outside the main block of Chinese characters, and counts as special. So do accented
    // letters and the byte \xff, which is not valid UTF-8.
    const std::pair<const char*, bool> cases[] = {
        { "", false }, { "➋", false }, { "➊➋➌", false }, { "abc_09", false }, { "中文名字", false }, { "龥", false },
        { "a b", true }, { "名字!", true }, { "😀", true }, { "é", true }, { "➊x", true }, { "\xff", true }, { "〇", true },
    };
    for (const auto& [text, special] : cases)
        EXPECT_EQ(NSObjectCategory::stringContainsSpecial(text), special) << text;
}
