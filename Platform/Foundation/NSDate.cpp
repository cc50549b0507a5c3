/*
 * Supplies the current time, time zones, pattern formatting, ISO 8601 text and calendar
 * arithmetic, all over one value: seconds since 1970 as a double. Calendar fields come from
 * shifting that value by the zone's offset and splitting it into a day number and a remainder; the
 * way back subtracts the offset again. Named zones and pattern formatting go through ICU, whereas
 * ISO text and calendar fields use the integer day conversions here. The source of now and the ICU
 * zone cache are process-wide, each behind its own mutex.
 */
#include <Foundation/NSDate.h>

#include <Foundation/Clock.h>
#include <Foundation/Device.h>

#include <unicode/locid.h>
#include <unicode/parsepos.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

// --- NSDate ---------------------------------------------------------------------------------------

namespace {

std::mutex& nowMutex()
{
    static std::mutex m;
    return m;
}

std::function<NSTimeInterval()>& nowSource()
{
    static std::function<NSTimeInterval()> source;
    return source;
}

NSTimeInterval systemNow()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

} // namespace

NSDate NSDate::date()
{
    // The source is copied under the lock and called after it is released, so a source may itself
    // call date() or setNowSource() without deadlock.
    std::function<NSTimeInterval()> source;
    {
        std::lock_guard lock(nowMutex());
        source = nowSource();
    }
    return NSDate { source ? source() : systemNow() };
}

void NSDate::setNowSource(std::function<NSTimeInterval()> source)
{
    std::lock_guard lock(nowMutex());
    nowSource() = std::move(source);
}

void NSDate::setFixedNow(NSTimeInterval t)
{
    setNowSource([t] { return t; });
}

void NSDate::followClock(NSTimeInterval t)
{
    // Only the clock's progress since this call is added. With t = 1000 and the clock at 5, a
    // later reading of 8 gives 1003.
    const double start = currentClock().now();
    setNowSource([t, start] { return t + (currentClock().now() - start); });
}

// An empty function makes date() fall through to systemNow().
void NSDate::useSystemNow() { setNowSource(nullptr); }

// --- Civil dates ----------------------------------------------------------------------------------

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls at the year's end.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the March-based year; (153 * n + 2) / 5 gives the days before month n, with March as
    // 0. For 1 January n is 10, so the result is 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years or 146097 days, and 719468 moves day zero to 1970-01-01. For that date
    // era is 4 and doe is 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// Inverse of daysFromCivil, with the same March-based years and 400-year eras. Day 0 gives doe
// 135080, yoe 369 and doy 306, hence mp 10 and day 1; the last two lines turn that back into
// January 1970.
void civilFromDays(int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

// Rounds towards minus infinity, where C++ division rounds towards zero. floorDiv(-1, 86400) is
// -1, so one second before 1970 falls on the previous day and leaves a remainder of 86399.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

std::mutex& zoneMutex()
{
    static std::mutex m;
    return m;
}

// ICU zones by name, made once.
const icu::TimeZone* icuZone(const std::string& name)
{
    // Covers both the search and the insertion, since any thread may add a zone.
    std::lock_guard lock(zoneMutex());
    static std::map<std::string, std::unique_ptr<icu::TimeZone>> zones;
    auto it = zones.find(name);
    if (it != zones.end())
        return it->second.get();
    std::unique_ptr<icu::TimeZone> tz(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name)));
    // ICU answers an unrecognised name with its "unknown" zone instead of failing. Such names are
    // stored as null, so later lookups also return null without asking ICU again.
    if (!tz || *tz == icu::TimeZone::getUnknown())
        tz.reset();
    // Taken before the move below empties tz. The pointer stays valid because entries are never
    // erased from the map.
    const icu::TimeZone* raw = tz.get();
    zones.emplace(name, std::move(tz));
    return raw;
}

// Builds the name from hours and minutes: 28800 becomes "GMT+0800" and -19800 becomes "GMT-0530".
std::string offsetName(int seconds)
{
    if (seconds == 0)
        return "GMT";
    char buf[16];
    int a = std::abs(seconds);
    std::snprintf(buf, sizeof buf, "GMT%c%02d%02d", seconds < 0 ? '-' : '+', a / 3600, (a % 3600) / 60);
    return buf;
}

// "+8", "+08", "+0800", "+08:00", "-5:30" after GMT/UTC; false when not an offset.
bool parseOffset(std::string_view s, int& seconds)
{
    if (s.empty())
        return false;
    int sign = s[0] == '+' ? 1 : (s[0] == '-' ? -1 : 0);
    if (!sign)
        return false;
    s.remove_prefix(1);
    std::string digits;
    int hours = 0, minutes = 0;
    size_t colon = s.find(':');
    auto allDigits = [](std::string_view t) { return !t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos; };
    if (colon != std::string_view::npos) {
        std::string_view h = s.substr(0, colon), m = s.substr(colon + 1);
        if (!allDigits(h) || !allDigits(m) || h.size() > 2 || m.size() != 2)
            return false;
        hours = std::stoi(std::string(h));
        minutes = std::stoi(std::string(m));
    } else {
        // Without a colon, one or two digits are hours and four are hours and minutes. Three
        // digits are refused, as "530" does not show where the hours end.
        if (!allDigits(s) || s.size() > 4 || s.size() == 3)
            return false;
        if (s.size() <= 2) {
            hours = std::stoi(std::string(s));
        } else {
            hours = std::stoi(std::string(s.substr(0, 2)));
            minutes = std::stoi(std::string(s.substr(2)));
        }
    }
    if (hours > 18 || minutes > 59)
        return false;
    // The sign covers the minutes too: "-5:30" gives -(5 * 3600 + 30 * 60) = -19800. The output is
    // written only on success.
    seconds = sign * (hours * 3600 + minutes * 60);
    return true;
}

} // namespace

// --- NSTimeZone -----------------------------------------------------------------------------------

NSTimeZone NSTimeZone::systemTimeZone()
{
    auto zone = timeZoneWithName(Device::current().timeZone);
    // A configured name that cannot be resolved falls back to UTC, so callers always get a usable
    // zone.
    return zone ? *zone : UTC();
}

NSTimeZone NSTimeZone::UTC() { return NSTimeZone("UTC", true, 0); }
NSTimeZone NSTimeZone::GMT() { return NSTimeZone("GMT", true, 0); }
NSTimeZone NSTimeZone::timeZoneForSecondsFromGMT(int seconds) { return NSTimeZone(offsetName(seconds), true, seconds); }

std::optional<NSTimeZone> NSTimeZone::timeZoneWithName(std::string_view name)
{
    if (name == "UTC" || name == "Etc/UTC")
        return UTC();
    if (name == "GMT" || name == "Etc/GMT")
        return GMT();
    for (std::string_view prefix : { std::string_view("GMT"), std::string_view("UTC") }) {
        // Anything else starting with these letters must be an offset and is not looked up in ICU.
        // "UTC+8" gives a zone named "GMT+0800", since the name is rebuilt from the seconds.
        if (name.substr(0, 3) == prefix) {
            int seconds = 0;
            if (parseOffset(name.substr(3), seconds))
                return timeZoneForSecondsFromGMT(seconds);
            return std::nullopt;
        }
    }
    if (name.empty() || !icuZone(std::string(name)))
        return std::nullopt;
    // The zero offset is a placeholder: a zone that is not fixed asks ICU for the offset at each
    // date.
    return NSTimeZone(std::string(name), false, 0);
}

std::optional<NSTimeZone> NSTimeZone::timeZoneWithAbbreviation(std::string_view abbreviation)
{
    if (abbreviation == "UTC")
        return UTC();
    if (abbreviation == "GMT")
        return GMT();
    return std::nullopt;
}

int NSTimeZone::secondsFromGMTForDate(const NSDate& date) const
{
    if (m_fixed)
        return m_offset;
    const icu::TimeZone* tz = icuZone(m_name);
    if (!tz)
        return 0;
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    // ICU works in milliseconds, and false says the given moment is UTC, not local time. For New
    // York in July raw is -18000000 and dst 3600000, which makes -14400 seconds.
    tz->getOffset(date.timeIntervalSince1970 * 1000.0, false, raw, dst, status);
    if (U_FAILURE(status))
        return 0;
    return (raw + dst) / 1000;
}

// --- NSDateFormatter ------------------------------------------------------------------------------

struct NSDateFormatter::Impl {
    std::unique_ptr<icu::SimpleDateFormat> format;
};

NSDateFormatter::NSDateFormatter()
    : m_zone(NSTimeZone::systemTimeZone())
    , m_locale("en_US")
{
}

NSDateFormatter::NSDateFormatter(std::string format, NSTimeZone zone, std::string locale)
    : m_format(std::move(format))
    , m_zone(std::move(zone))
    , m_locale(std::move(locale))
{
}

NSDateFormatter::~NSDateFormatter() { dropImpl(); }

// The ICU formatter is not copied: m_impl starts as null and the copy builds its own on first use.
// Sharing the pointer would delete it twice.
NSDateFormatter::NSDateFormatter(const NSDateFormatter& o)
    : m_format(o.m_format)
    , m_zone(o.m_zone)
    , m_locale(o.m_locale)
{
}

NSDateFormatter& NSDateFormatter::operator=(const NSDateFormatter& o)
{
    if (this != &o) {
        dropImpl();
        m_format = o.m_format;
        m_zone = o.m_zone;
        m_locale = o.m_locale;
    }
    return *this;
}

// Must run whenever the format, zone or locale changes, because the built formatter has all three
// baked in.
void NSDateFormatter::dropImpl()
{
    delete m_impl;
    m_impl = nullptr;
}

void NSDateFormatter::setDateFormat(std::string format)
{
    dropImpl();
    m_format = std::move(format);
}

void NSDateFormatter::setTimeZone(NSTimeZone zone)
{
    dropImpl();
    m_zone = std::move(zone);
}

void NSDateFormatter::setLocale(std::string locale)
{
    dropImpl();
    m_locale = std::move(locale);
}

namespace {
// Returns a zone the caller owns, because adoptTimeZone takes ownership; a cached zone is
// therefore cloned.
std::unique_ptr<icu::TimeZone> icuZoneFor(const NSTimeZone& zone, const NSDate& at)
{
    if (!zone.isFixed()) {
        if (const icu::TimeZone* tz = icuZone(zone.name()))
            return std::unique_ptr<icu::TimeZone>(tz->clone());
    }
    // UTC is handled by name, since the zero-offset branch below would turn it into GMT.
    if (zone.name() == "UTC")
        return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone("UTC"));
    int offset = zone.secondsFromGMTForDate(at);
    if (offset == 0)
        return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone("GMT"));
    char id[24];
    int a = std::abs(offset);
    std::snprintf(id, sizeof id, "GMT%c%02d:%02d", offset < 0 ? '-' : '+', a / 3600, (a % 3600) / 60);
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(id));
}
} // namespace

// Builds the ICU formatter on first use and keeps it for later calls. This const method therefore
// writes to m_impl, so threads must not share one formatter. If ICU rejects the settings the
// result is empty text, and the next call tries again.
std::string NSDateFormatter::stringFromDate(const NSDate& date) const
{
    if (!m_impl) {
        UErrorCode status = U_ZERO_ERROR;
        auto fmt = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(m_format), icu::Locale(m_locale.c_str()), status);
        if (U_FAILURE(status))
            return {};
        fmt->adoptTimeZone(icuZoneFor(m_zone, date).release());
        // Matters for parsing through the same object: a field out of range, such as day 32, is
        // refused instead of rolling over.
        fmt->setLenient(false);
        m_impl = new Impl { std::move(fmt) };
    }
    icu::UnicodeString out;
    m_impl->format->format(date.timeIntervalSince1970 * 1000.0, out);
    std::string text;
    out.toUTF8String(text);
    return text;
}

std::optional<NSDate> NSDateFormatter::dateFromString(std::string_view text) const
{
    if (!m_impl) {
        (void)stringFromDate(NSDate {}); // builds the ICU formatter
        if (!m_impl)
            return std::nullopt;
    }
    icu::UnicodeString input = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::ParsePosition pos(0);
    UDate d = m_impl->format->parse(input, pos);
    // ICU may stop before the end of the text, so the position must have reached it. With
    // "yyyy-MM-dd", "2015-07-05x" stops at 10 of 11 and is refused.
    if (pos.getErrorIndex() >= 0 || pos.getIndex() != input.length() || input.isEmpty())
        return std::nullopt;
    return NSDate { d / 1000.0 };
}

// --- ISO 8601 -------------------------------------------------------------------------------------

namespace NSISO8601 {

// Walks the text once with index i, accepting the extended and the compact form. Fields are
// checked for range only after the whole text has been consumed.
std::optional<NSDate> dateFromString(std::string_view s, std::optional<NSTimeZone> zoneIfMissing)
{
    size_t i = 0;
    // Reads exactly n digits, and moves i only on success.
    auto digits = [&](size_t n, int& out) {
        if (i + n > s.size())
            return false;
        int v = 0;
        for (size_t k = 0; k < n; ++k) {
            char c = s[i + k];
            if (c < '0' || c > '9')
                return false;
            v = v * 10 + (c - '0');
        }
        out = v;
        i += n;
        return true;
    };
    auto accept = [&](char c) {
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    double fraction = 0;
    if (!digits(4, year))
        return std::nullopt;
    // A dash after the year makes the one after the month compulsory, so "2015-0705" is refused.
    bool extended = accept('-');
    if (!digits(2, month) || (extended && !accept('-')) || !digits(2, day))
        return std::nullopt;
    bool hasTime = false;
    if (i < s.size() && (s[i] == 'T' || s[i] == 't' || s[i] == ' ')) {
        ++i;
        hasTime = true;
        if (!digits(2, hour))
            return std::nullopt;
        bool colon = accept(':');
        if (!digits(2, minute))
            return std::nullopt;
        // Seconds follow a second colon if the first was present, or directly as digits if not.
        // Otherwise they stay zero and the rest is left for the zone, as in "0830+08".
        if ((colon && accept(':')) || (!colon && i < s.size() && s[i] >= '0' && s[i] <= '9')) {
            if (!digits(2, second))
                return std::nullopt;
            if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
                ++i;
                double scale = 0.1;
                size_t start = i;
                while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
                    fraction += (s[i] - '0') * scale;
                    scale /= 10;
                    ++i;
                }
                if (i == start)
                    return std::nullopt;
            }
        }
    }
    // Kept optional to tell an explicit zero offset such as "Z" from a text without a zone.
    std::optional<int> offset;
    if (hasTime && i < s.size()) {
        if (s[i] == 'Z' || s[i] == 'z') {
            offset = 0;
            ++i;
        } else {
            int seconds = 0;
            if (!parseOffset(s.substr(i), seconds))
                return std::nullopt;
            offset = seconds;
            i = s.size();
        }
    }
    // Also refuses a date followed directly by a zone, such as "2015-07-05Z", because zones are
    // read only after a time.
    if (i != s.size())
        return std::nullopt;
    // The month must be checked before it indexes monthDays. Hour 24 and second 60 are let through
    // and roll over in the sum below, so 24:00 becomes midnight of the next day.
    if (month < 1 || month > 12 || day < 1 || hour > 24 || minute > 59 || second > 60)
        return std::nullopt;
    static constexpr int monthDays[] = { 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > monthDays[month - 1] || (month == 2 && day == 29 && !leap))
        return std::nullopt;
    double local = static_cast<double>(daysFromCivil(year, month, day)) * 86400 + hour * 3600 + minute * 60 + second + fraction;
    if (offset)
        return NSDate { local - *offset };
    NSTimeZone zone = zoneIfMissing ? *zoneIfMissing : NSTimeZone::UTC();
    // The offset depends on the moment being sought, so the local time is first treated as UTC to
    // get an estimate, which then gives the final offset. For New York at 03:30 on 8 March 2015,
    // the first pass uses -5 h and gives 08:30 UTC; there the offset is -4 h, so the second gives
    // 07:30 UTC.
    double t = local - zone.secondsFromGMTForDate(NSDate { local });
    t = local - zone.secondsFromGMTForDate(NSDate { t });
    return NSDate { t };
}

std::string stringFromDate(const NSDate& date, bool milliseconds)
{
    double t = date.timeIntervalSince1970;
    // Rounding to whole milliseconds comes before the split, so 0.9996 carries into the next
    // second instead of printing 1000 ms. This holds for the form without milliseconds too.
    int64_t ms = static_cast<int64_t>(std::floor(t * 1000.0 + 0.5));
    // Floor division keeps the parts non-negative before 1970: -1 ms gives second -1 and 999 ms,
    // printed as 1969-12-31T23:59:59.999Z.
    int64_t secs = floorDiv(ms, 1000);
    int msPart = static_cast<int>(ms - secs * 1000);
    int64_t days = floorDiv(secs, 86400);
    int64_t rem = secs - days * 86400;
    int y, m, d;
    civilFromDays(days, y, m, d);
    char buf[40];
    if (milliseconds)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", y, m, d, static_cast<int>(rem / 3600), static_cast<int>(rem % 3600 / 60), static_cast<int>(rem % 60), msPart);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", y, m, d, static_cast<int>(rem / 3600), static_cast<int>(rem % 3600 / 60), static_cast<int>(rem % 60));
    return buf;
}

} // namespace NSISO8601

// --- NSCalendar -----------------------------------------------------------------------------------

NSCalendar NSCalendar::currentCalendar() { return NSCalendar(NSTimeZone::systemTimeZone()); }

NSDateComponents NSCalendar::components(const NSDate& date) const
{
    const double local = date.timeIntervalSince1970 + m_zone.secondsFromGMTForDate(date);
    // Floor, not truncation, so the fraction and the nanoseconds stay non-negative for dates
    // before 1970.
    const double whole = std::floor(local);
    const int64_t secs = static_cast<int64_t>(whole);
    const int64_t days = floorDiv(secs, 86400);
    const int64_t rem = secs - days * 86400;
    NSDateComponents c;
    civilFromDays(days, c.year, c.month, c.day);
    c.hour = static_cast<int>(rem / 3600);
    c.minute = static_cast<int>(rem % 3600 / 60);
    c.second = static_cast<int>(rem % 60);
    c.nanosecond = (local - whole) * 1e9;
    // Day 0 was a Thursday: (0 + 4) % 7 + 1 = 5. The extra + 7 and % 7 keep the result in 1 to 7
    // for negative days.
    c.weekday = static_cast<int>(((days + 4) % 7 + 7) % 7) + 1;
    return c;
}

NSDate NSCalendar::dateFromComponents(const NSDateComponents& c) const
{
    int64_t month0 = c.month - 1;
    // Carries months outside 1 to 12 into the year. Month 14 of 2015 becomes February 2016, and
    // month 0 becomes December 2014.
    int64_t year = c.year + floorDiv(month0, 12);
    month0 -= floorDiv(month0, 12) * 12;
    // Only the first of the month goes through the day conversion; the day and time fields are
    // added on top, so day 0 is the last day of the previous month.
    const double local = static_cast<double>(daysFromCivil(year, month0 + 1, 1) + (c.day - 1)) * 86400 + c.hour * 3600.0 + c.minute * 60.0 + c.second + c.nanosecond / 1e9;
    // Two passes, as in the ISO parser: the first offset is an estimate, the second is taken at
    // the resulting moment.
    double t = local - m_zone.secondsFromGMTForDate(NSDate { local });
    t = local - m_zone.secondsFromGMTForDate(NSDate { t });
    return NSDate { t };
}

// Goes through the local fields instead of subtracting the seconds elapsed, because the offset at
// midnight can differ from the one at the given time.
NSDate NSCalendar::startOfDayForDate(const NSDate& date) const
{
    NSDateComponents c = components(date);
    c.hour = c.minute = c.second = 0;
    c.nanosecond = 0;
    return dateFromComponents(c);
}

long NSCalendar::daysBetween(const NSDate& from, const NSDate& to) const
{
    // Counts calendar dates, not spans of 24 hours, so 23:59 to 00:01 the next day is 1, and days
    // of 23 or 25 hours do not matter.
    auto dayNumber = [&](const NSDate& d) {
        NSDateComponents c = components(d);
        return daysFromCivil(c.year, c.month, c.day);
    };
    return static_cast<long>(dayNumber(to) - dayNumber(from));
}

bool NSCalendar::isDateInToday(const NSDate& date) const { return daysBetween(date, NSDate::date()) == 0; }
// The difference runs from the date to now, so yesterday is +1 and tomorrow -1.
bool NSCalendar::isDateInYesterday(const NSDate& date) const { return daysBetween(date, NSDate::date()) == 1; }

NSDateComponents NSCalendar::intervalComponents(const NSDate& from, const NSDate& to)
{
    double total = to.timeIntervalSince1970 - from.timeIntervalSince1970;
    NSDateComponents c;
    // Truncation towards zero gives every part the sign of the interval: -3725 s becomes -1 h, -2
    // min and -5 s. Hours are not carried into days, and fractions of a second are dropped.
    double h = std::trunc(total / 3600);
    double rest = total - h * 3600;
    double m = std::trunc(rest / 60);
    double s = std::trunc(rest - m * 60);
    c.hour = static_cast<int>(h);
    c.minute = static_cast<int>(m);
    c.second = static_cast<int>(s);
    return c;
}
