/*
 * Checks date formatting, parsing, time zones, calendar arithmetic and the replaceable current
 * time. Dates are seconds since 1970 in UTC, so most checks set one fixed instant against its
 * wall-clock text or fields in some zone. The current time is pinned to the fixture's manual
 * clock, and the device zone is part of the shared device facts, so results do not depend on the
 * machine's own clock or zone settings until the last test asks for the system time.
 */
#include "support/FolioTest.h"

#include <Foundation/Device.h>
#include <Foundation/NSDate.h>

namespace {

// Pins the current time for each test, which "today" and "yesterday" depend on.
class DateTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        pinNow(); // now is kTestEpoch, moving with the manual clock
    }
};

// Looks up a zone that is expected to exist. An unknown name is reported as a failure and UTC
// stands in, so the test goes on without reading an empty optional.
NSTimeZone zone(const char* name)
{
    auto z = NSTimeZone::timeZoneWithName(name);
    EXPECT_TRUE(z.has_value()) << name;
    return z ? *z : NSTimeZone::UTC();
}

// One row of the formatting table; the instant is in seconds since 1970, and the expected text is
// what a clock in the given zone shows.
struct FormatCase {
    const char* format;
    const char* zone;
    double at;
    const char* expected;
};

constexpr double kJuly = 1435752000;   // 2015-07-01 12:00:00 UTC, a Wednesday
constexpr double kJanuary = 1420113600; // 2015-01-01 12:00:00 UTC, a Thursday

TEST_F(DateTest, FormatsThePatternsTheAppUsesAcrossTimeZones)
{
    // The zones are chosen for their edges. Kiritimati is 14 hours ahead, so noon UTC is already
    // 02:00 on July 2; Kolkata is 5:30 ahead, giving 17:30; New York moves by an hour between
    // January and July. The instant -1 must round down to the last second of 1969.
    const FormatCase cases[] = {
        { "yyyy-MM-dd HH:mm:ss", "UTC", kJuly, "2015-07-01 12:00:00" },
        { "yyyy-MM-dd HH:mm:ss", "Asia/Shanghai", kJuly, "2015-07-01 20:00:00" },
        { "yyyy-MM-dd HH:mm:ss", "GMT-0800", kJuly, "2015-07-01 04:00:00" },
        { "yyyy-MM-dd HH:mm:ss", "America/New_York", kJuly, "2015-07-01 08:00:00" },  // daylight time
        { "yyyy-MM-dd HH:mm:ss", "America/New_York", kJanuary, "2015-01-01 07:00:00" }, // standard time
        { "yyyy-MM-dd", "America/Los_Angeles", kJuly, "2015-07-01" },
        { "yyyy-MM-dd", "Pacific/Kiritimati", kJuly, "2015-07-02" },
        { "MM/dd", "Pacific/Kiritimati", kJuly, "07/02" },
        { "yy/MM/dd", "UTC", kJuly, "15/07/01" },
        { "HH:mm", "Asia/Kolkata", kJuly, "17:30" },
        { "dd", "Asia/Tokyo", kJanuary + 13 * 3600, "02" },
        { "EEE, dd MMM yyyy HH:mm:ss ZZZZ", "GMT", kJuly, "Wed, 01 Jul 2015 12:00:00 GMT" },
        { "EEE, dd MMM yyyy HH:mm:ss ZZZZ", "UTC", kJanuary, "Thu, 01 Jan 2015 12:00:00 GMT" },
        { "EEE, dd MMM yyyy HH:mm:ss ZZZZ", "GMT+08:00", kJuly, "Wed, 01 Jul 2015 20:00:00 GMT+08:00" },
        { "yyyy-MM-dd HH:mm:ss", "UTC", -1, "1969-12-31 23:59:59" },
    };
    for (const auto& c : cases) {
        // The locale is fixed because the EEE and MMM patterns print day and month names.
        NSDateFormatter f(c.format, zone(c.zone), "en_US");
        EXPECT_EQ(f.stringFromDate(NSDate { c.at }), c.expected) << c.format << " in " << c.zone;
    }
}

TEST_F(DateTest, TheDeviceZoneIsConfiguration)
{
    NSDateFormatter f;
    f.setDateFormat("HH:mm");
    EXPECT_EQ(f.stringFromDate(NSDate { kJuly }), "20:00"); // default device zone Asia/Shanghai
    Device::update([](DeviceFacts& d) { d.timeZone = "Europe/London"; });
    // Created after the update, so it takes the new zone. London is on summer time in July, one
    // hour ahead of UTC, hence 13:00.
    NSDateFormatter g("HH:mm", NSTimeZone::systemTimeZone());
    EXPECT_EQ(g.stringFromDate(NSDate { kJuly }), "13:00");
    EXPECT_EQ(NSTimeZone::systemTimeZone().name(), "Europe/London");
    Device::update([](DeviceFacts& d) { d.timeZone = "Not/AZone"; });
    EXPECT_EQ(NSTimeZone::systemTimeZone().name(), "UTC"); // an unknown zone falls back to UTC
}

TEST_F(DateTest, SecondsFromGMTFollowDaylightSaving)
{
    EXPECT_EQ(zone("Asia/Shanghai").secondsFromGMTForDate(NSDate { kJuly }), 28800);
    // New York is at -5 hours in winter and -4 in summer, so an offset is only right for a given
    // date.
    EXPECT_EQ(zone("America/New_York").secondsFromGMTForDate(NSDate { kJanuary }), -18000);
    EXPECT_EQ(zone("America/New_York").secondsFromGMTForDate(NSDate { kJuly }), -14400);
    // 19800 seconds are 5.5 hours, and the generated name writes that as +0530.
    EXPECT_EQ(NSTimeZone::timeZoneForSecondsFromGMT(19800).secondsFromGMT(), 19800);
    EXPECT_EQ(NSTimeZone::timeZoneForSecondsFromGMT(19800).name(), "GMT+0530");
    EXPECT_EQ(zone("UTC+8").secondsFromGMTForDate(NSDate {}), 28800);
    // The sign covers the minutes too: -(3 * 3600 + 30 * 60) = -12600.
    EXPECT_EQ(zone("GMT-03:30").secondsFromGMTForDate(NSDate {}), -12600);
    for (const char* bad : { "", "Mars/Olympus", "GMT+99", "GMT+8x" })
        EXPECT_FALSE(NSTimeZone::timeZoneWithName(bad).has_value()) << bad;
}

TEST_F(DateTest, ParsesStrictlyByPattern)
{
    NSDateFormatter f("yyyy-MM-dd HH:mm:ss", zone("Asia/Shanghai"));
    EXPECT_EQ(f.dateFromString("2015-07-01 20:00:00"), NSDate { kJuly });
    // The whole text has to match the whole pattern: an extra character at the end fails just as a
    // missing time does.
    for (const char* bad : { "", "garbage", "2015-13-01 00:00:00", "2015-07-01 20:00:00x", "2015-07-01" })
        EXPECT_FALSE(f.dateFromString(bad).has_value()) << bad;
    NSDateFormatter day("yyyy-MM-dd", NSTimeZone::UTC());
    // Without a time in the pattern the result is midnight in the formatter's zone, 43200 seconds
    // before kJuly.
    EXPECT_EQ(day.dateFromString("2015-07-01"), NSDate { 1435708800 });
    NSDateFormatter header("EEE, dd MMM yyyy HH:mm:ss ZZZZ", NSTimeZone::GMT());
    // The offset in the text wins over the formatter's GMT: 20:00 at +08:00 is 12:00 UTC.
    EXPECT_EQ(header.dateFromString("Wed, 01 Jul 2015 20:00:00 GMT+08:00"), NSDate { kJuly });
}

TEST_F(DateTest, Iso8601Forms)
{
    const std::pair<const char*, double> good[] = {
        { "2015-07-01T12:00:00Z", kJuly },
        { "2015-07-01T20:00:00+08:00", kJuly },
        { "2015-07-01T20:00:00.500+0800", kJuly + 0.5 },
        { "2015-07-01T07:00:00-05", kJuly },
        { "2015-07-01 12:00:00", kJuly },             // no zone: UTC unless told
        { "20150701T120000Z", kJuly },
        { "2015-07-01T12:00Z", kJuly },
        { "2015-07-01", 1435708800 },
    };
    for (const auto& [text, t] : good) {
        auto d = NSISO8601::dateFromString(text);
        ASSERT_TRUE(d.has_value()) << text;
        EXPECT_DOUBLE_EQ(d->timeIntervalSince1970, t) << text;
    }
    // The zone passed in applies because the text names none; 20:00 in Shanghai is noon UTC.
    EXPECT_EQ(NSISO8601::dateFromString("2015-07-01T20:00:00", zone("Asia/Shanghai")), NSDate { kJuly });
    // Fields are checked against the calendar, not just for digits: 2015 has no February 29. An
    // offset of 25 hours, a minute of 60, trailing text and unpadded fields are refused as well.
    for (const char* bad : { "", "abc", "2015-02-29T00:00:00Z", "2015-07-01T12:00:00+25:00", "2015-07-01T12:60:00Z", "2015-07-01T12:00:00Zjunk", "2015-7-1" })
        EXPECT_FALSE(NSISO8601::dateFromString(bad).has_value()) << bad;
    // A double cannot hold this fraction exactly, so the milliseconds have to be rounded; cutting
    // off a value slightly below .123 would print .122.
    EXPECT_EQ(NSISO8601::stringFromDate(NSDate { kJuly + 0.123 }), "2015-07-01T12:00:00.123Z");
    EXPECT_EQ(NSISO8601::stringFromDate(NSDate { kJuly }, false), "2015-07-01T12:00:00Z");
}

TEST_F(DateTest, CalendarComponentsAndDayDifferencesDependOnTheZone)
{
    NSCalendar shanghai(zone("Asia/Shanghai"));
    NSDateComponents c = shanghai.components(NSDate { kJuly });
    EXPECT_EQ(c.year, 2015);
    EXPECT_EQ(c.month, 7);
    EXPECT_EQ(c.day, 1);
    EXPECT_EQ(c.hour, 20);
    EXPECT_EQ(c.weekday, 4); // Wednesday, Sunday = 1
    // 2015-07-01 01:00 in Shanghai is still June 30 in UTC.
    const NSDate earlyMorning { kJuly - 19 * 3600 };
    NSCalendar utc(NSTimeZone::UTC());
    // Days are counted by calendar date, not by 24 hours. The same 19-hour gap lies within July 1
    // in Shanghai but crosses midnight in UTC, giving 0 and 1.
    EXPECT_EQ(shanghai.daysBetween(earlyMorning, NSDate { kJuly }), 0);
    EXPECT_EQ(utc.daysBetween(earlyMorning, NSDate { kJuly }), 1);
    EXPECT_EQ(utc.daysBetween(NSDate { kJuly }, earlyMorning), -1);
    EXPECT_TRUE(shanghai.isDateInToday(earlyMorning));      // now is kTestEpoch == kJuly
    EXPECT_TRUE(utc.isDateInYesterday(earlyMorning));
    // kJuly is 20:00 in Shanghai, so its day began 20 hours earlier.
    EXPECT_EQ(shanghai.startOfDayForDate(NSDate { kJuly }), NSDate { kJuly - 20 * 3600 });
    // Month 13 is not an error here: it carries over into January of the next year. The strict
    // parser above refuses the same month.
    NSDateComponents rolled { 2015, 13, 1 };
    EXPECT_EQ(utc.dateFromComponents(rolled), NSDate { 1451606400 }); // 2016-01-01
    auto back = utc.components(utc.dateFromComponents(NSDateComponents { 2016, 2, 29, 23, 59, 58 }));
    EXPECT_EQ(std::make_tuple(back.year, back.month, back.day, back.hour, back.minute, back.second), std::make_tuple(2016, 2, 29, 23, 59, 58));
    // The interval is 7507.9 seconds: 2 hours, 5 minutes and 7 seconds, with the fraction dropped.
    auto delta = NSCalendar::intervalComponents(NSDate { 0 }, NSDate { 2 * 3600 + 5 * 60 + 7.9 });
    EXPECT_EQ(std::make_tuple(delta.hour, delta.minute, delta.second), std::make_tuple(2, 5, 7));
    // -3700 seconds split into -1 hour, -1 minute and -40 seconds; each part carries the sign.
    auto negative = NSCalendar::intervalComponents(NSDate { 3700 }, NSDate { 0 });
    EXPECT_EQ(std::make_tuple(negative.hour, negative.minute, negative.second), std::make_tuple(-1, -1, -40));
}

TEST_F(DateTest, NowIsInjectableAndFollowsTheManualClockWhenPinned)
{
    EXPECT_DOUBLE_EQ(NSDate::date().timeIntervalSince1970, kTestEpoch);
    advance(90);
    EXPECT_DOUBLE_EQ(NSDate::date().timeIntervalSince1970, kTestEpoch + 90);
    // A fixed time cuts the link to the manual clock, so the advance that follows changes nothing.
    NSDate::setFixedNow(100);
    advance(5);
    EXPECT_DOUBLE_EQ(NSDate::date().timeIntervalSince1970, 100);
    // Measured from the fixed now: 160 - 100 = 60.
    EXPECT_DOUBLE_EQ(NSDate { 160 }.timeIntervalSinceNow(), 60);
    NSDate::useSystemNow();
    EXPECT_GT(NSDate::date().timeIntervalSince1970, 1.7e9); // the system's wall clock again
}

} // namespace
