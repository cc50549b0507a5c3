#pragma once
// Wall-clock dates: seconds since 1970-01-01 00:00 UTC. "Now" comes from an injectable source so
// tests can pin it; it is separate from the run loop's monotonic Clock (Foundation/Clock.h), but a
// test can make it follow that clock (NSDate::followClock) so both move together under advance().
#include <functional>
#include <optional>
#include <string>
#include <string_view>

using NSTimeInterval = double;

struct NSDate {
    NSTimeInterval timeIntervalSince1970 = 0;

    // The current moment from the injected source (the system's wall clock by default).
    static NSDate date();
    static NSDate dateWithTimeIntervalSince1970(NSTimeInterval t) { return NSDate { t }; }
    static NSDate distantPast() { return NSDate { -62135769600.0 }; }
    static NSDate distantFuture() { return NSDate { 64092211200.0 }; }

    NSTimeInterval timeIntervalSinceDate(const NSDate& other) const { return timeIntervalSince1970 - other.timeIntervalSince1970; }
    NSTimeInterval timeIntervalSinceNow() const { return timeIntervalSince1970 - date().timeIntervalSince1970; }
    NSDate dateByAddingTimeInterval(NSTimeInterval t) const { return NSDate { timeIntervalSince1970 + t }; }
    auto operator<=>(const NSDate&) const = default;

    // --- The source of "now" ---
    // Replaces the source of now (nullptr restores the system clock).
    static void setNowSource(std::function<NSTimeInterval()> source);
    // Now is `t` until changed.
    static void setFixedNow(NSTimeInterval t);
    // Now is `t` at this moment and moves with currentClock() from here on (tests: advance() moves it).
    static void followClock(NSTimeInterval t);
    static void useSystemNow();
};

// A time zone: the device's (configuration, see Foundation/Device.h), UTC/GMT, a fixed offset or a
// named IANA zone ("Asia/Shanghai") with its daylight-saving rules.
class NSTimeZone {
public:
    // The device's zone as configured (DeviceFacts::timeZone), read at each call.
    static NSTimeZone systemTimeZone();
    static NSTimeZone localTimeZone() { return systemTimeZone(); }
    static NSTimeZone defaultTimeZone() { return systemTimeZone(); }
    static NSTimeZone UTC();
    static NSTimeZone GMT();
    // A fixed offset east of Greenwich, named "GMT+0800" style.
    static NSTimeZone timeZoneForSecondsFromGMT(int seconds);
    // "UTC", "GMT", "GMT+8", "GMT+08:00", "UTC-0530" or an IANA name; nullopt when unknown.
    static std::optional<NSTimeZone> timeZoneWithName(std::string_view name);
    // "GMT", "UTC", "PST"-style abbreviations of fixed zones are not supported; "GMT"/"UTC" are.
    static std::optional<NSTimeZone> timeZoneWithAbbreviation(std::string_view abbreviation);

    // Offset from GMT in seconds at `date` (daylight saving included).
    int secondsFromGMTForDate(const NSDate& date) const;
    int secondsFromGMT() const { return secondsFromGMTForDate(NSDate::date()); }
    const std::string& name() const { return m_name; }
    bool isFixed() const { return m_fixed; }
    bool operator==(const NSTimeZone& o) const { return m_name == o.m_name; }

private:
    NSTimeZone(std::string name, bool fixed, int offset) : m_name(std::move(name)), m_fixed(fixed), m_offset(offset) {}
    std::string m_name;
    bool m_fixed = true;
    int m_offset = 0;
};

// Formats and parses dates with Unicode (ICU) patterns, as the platform does: "yyyy-MM-dd HH:mm:ss",
// "yyyy-MM-dd", "yy/MM/dd", "MM/dd", "HH:mm", "dd", "EEE, dd MMM yyyy HH:mm:ss ZZZZ"
// ("Sun, 05 Jul 2015 08:30:00 GMT"). Not shareable between threads while in use.
class NSDateFormatter {
public:
    NSDateFormatter();
    explicit NSDateFormatter(std::string format, NSTimeZone zone = NSTimeZone::systemTimeZone(), std::string locale = "en_US");
    ~NSDateFormatter();
    NSDateFormatter(const NSDateFormatter&);
    NSDateFormatter& operator=(const NSDateFormatter&);

    void setDateFormat(std::string format);
    const std::string& dateFormat() const { return m_format; }
    void setTimeZone(NSTimeZone zone);
    const NSTimeZone& timeZone() const { return m_zone; }
    // A locale identifier ("en_US", "zh_CN"); decides month and weekday names.
    void setLocale(std::string locale);
    const std::string& locale() const { return m_locale; }

    std::string stringFromDate(const NSDate& date) const;
    // Strict parse of the whole text by the pattern; nullopt when it does not match.
    std::optional<NSDate> dateFromString(std::string_view text) const;

private:
    struct Impl;
    mutable Impl* m_impl = nullptr; // built on first use, rebuilt when a setting changes
    void dropImpl();
    std::string m_format;
    NSTimeZone m_zone;
    std::string m_locale;
};

// ISO 8601 texts: "2015-07-05T08:30:00Z", "2015-07-05T08:30:00.123+08:00", "2015-07-05 08:30:00",
// "20150705T083000Z", "2015-07-05". A text without a zone is read in `zoneIfMissing` (UTC unless
// given).
namespace NSISO8601 {
std::optional<NSDate> dateFromString(std::string_view text, std::optional<NSTimeZone> zoneIfMissing = std::nullopt);
// "2015-07-05T08:30:00.123Z" (UTC, milliseconds).
std::string stringFromDate(const NSDate& date, bool milliseconds = true);
} // namespace NSISO8601

// Gregorian calendar fields of a date in a zone.
struct NSDateComponents {
    int year = 0, month = 0, day = 0;        // month 1-12, day 1-31
    int hour = 0, minute = 0, second = 0;
    double nanosecond = 0;
    int weekday = 0;                         // 1 = Sunday ... 7 = Saturday, as the platform counts
};

class NSCalendar {
public:
    // The Gregorian calendar in the device's zone.
    static NSCalendar currentCalendar();
    explicit NSCalendar(NSTimeZone zone) : m_zone(std::move(zone)) {}

    NSDateComponents components(const NSDate& date) const;
    // The moment of the given fields (missing fields as zero; out-of-range fields roll over).
    NSDate dateFromComponents(const NSDateComponents& components) const;
    NSDate startOfDayForDate(const NSDate& date) const;
    // Calendar days from the start of `from`'s day to the start of `to`'s day (negative backwards).
    long daysBetween(const NSDate& from, const NSDate& to) const;
    bool isDateInToday(const NSDate& date) const;
    bool isDateInYesterday(const NSDate& date) const;
    // Whole hours, then minutes and seconds below them, of the interval `to - from` (all negative when
    // `to` is before `from`).
    static NSDateComponents intervalComponents(const NSDate& from, const NSDate& to);

    const NSTimeZone& timeZone() const { return m_zone; }

private:
    NSTimeZone m_zone;
};
