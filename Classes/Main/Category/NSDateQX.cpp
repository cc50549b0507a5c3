/*
 * Turns service times into moments, and moments into the short texts that lists show. A JSON value
 * or a text goes through dateFromServiceValue and dateFromServiceText, which choose between
 * milliseconds and ISO 8601 by the shape of the input. relativeTimeText then picks its wording by
 * testing the year, the day and the elapsed time, in that order. Dates are written through
 * formatter, whose cache is the one piece of state kept here.
 */
#include <Main/Category/NSDateQX.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <map>
#include <utility>

namespace NSDateQX {

namespace {

// Lists word a time for every row, and a date formatter is dear to build; one per pattern and zone
// is kept for each thread (the device's zone can change, so the zone is part of the key).
const NSDateFormatter& formatter(const char* pattern, const NSTimeZone& zone)
{
    // Each thread has its own map, so no lock is needed. The returned reference stays good while
    // the thread lives, since std::map does not move its nodes and nothing is erased.
    thread_local std::map<std::pair<std::string, std::string>, NSDateFormatter> kept;
    auto key = std::make_pair(std::string(pattern), zone.name());
    auto it = kept.find(key);
    if (it == kept.end())
        it = kept.emplace(std::move(key), NSDateFormatter(pattern, zone)).first;
    return it->second;
}

} // namespace

bool isThisYear(const NSDate& date, const NSDate& now)
{
    const NSCalendar cal = NSCalendar::currentCalendar();
    return cal.components(date).year == cal.components(now).year;
}

bool isToday(const NSDate& date, const NSDate& now)
{
    const NSCalendar cal = NSCalendar::currentCalendar();
    const NSDateComponents a = cal.components(date), b = cal.components(now);
    // All three fields count: the day number alone would also match 5 June with 5 July.
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

bool isYesterday(const NSDate& date, const NSDate& now)
{
    return NSCalendar::currentCalendar().daysBetween(date, now) == 1;
}

NSDateComponents deltaWithNow(const NSDate& date, const NSDate& now)
{
    return NSCalendar::intervalComponents(date, now);
}

namespace {

bool allDigits(std::string_view s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::optional<NSDate> fromMilliseconds(std::string_view digits)
{
    int64_t ms = 0;
    bool negative = !digits.empty() && digits[0] == '-';
    if (negative)
        digits.remove_prefix(1);
    // Sixteen digits fit int64_t with room to spare, so from_chars cannot overflow and its result
    // needs no test. A lone "-" leaves no digits and gives nullopt.
    if (!allDigits(digits) || digits.size() > 16)
        return std::nullopt;
    std::from_chars(digits.data(), digits.data() + digits.size(), ms);
    return NSDate::dateWithTimeIntervalSince1970((negative ? -ms : ms) / 1000.0);
}

} // namespace

std::optional<NSDate> dateFromServiceText(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    // "/Date(1436084400000)/" or "/Date(1436084400000+0800)/": the count is UTC; the offset only
    // says where it was written.
    constexpr std::string_view open = "/Date(";
    if (text.substr(0, open.size()) == open) {
        std::string_view inner = text.substr(open.size());
        size_t close = inner.find(')');
        if (close == std::string_view::npos)
            return std::nullopt;
        inner = inner.substr(0, close);
        // Starting at 1 lets a leading "-" through to fromMilliseconds. The scan stops at the
        // offset's sign, so "1436084400000+0800" yields "1436084400000"; an empty "/Date()/" ends
        // as nullopt.
        size_t end = 1;
        while (end < inner.size() && std::isdigit(static_cast<unsigned char>(inner[end])))
            ++end;
        return fromMilliseconds(inner.substr(0, end));
    }
    // Counts are tested before ISO texts, so "20150705" is read as that many milliseconds, not as
    // a day. The empty text has already been turned away, which makes text[0] valid.
    if (allDigits(text) || (text[0] == '-' && allDigits(text.substr(1))))
        return fromMilliseconds(text);
    return NSISO8601::dateFromString(text, NSTimeZone::UTC());
}

std::optional<NSDate> dateFromServiceValue(const Json& value)
{
    if (value.is_number_integer() || value.is_number_unsigned())
        return NSDate::dateWithTimeIntervalSince1970(value.get<int64_t>() / 1000.0);
    if (value.is_number_float())
        return NSDate::dateWithTimeIntervalSince1970(value.get<double>() / 1000.0);
    if (value.is_string())
        return dateFromServiceText(value.get_ref<const std::string&>());
    return std::nullopt;
}

std::string relativeTimeText(const NSDate& date, const NSDate& now)
{
    const NSTimeZone zone = NSTimeZone::systemTimeZone();
    // The year is tested first, so 31 December seen on 1 January reads "yy/MM/dd" and not "昨天".
    if (!isThisYear(date, now))
        return formatter("yy/MM/dd", zone).stringFromDate(date);
    if (!isToday(date, now)) {
        if (isYesterday(date, now))
            return "昨天";
        return formatter("MM/dd", zone).stringFromDate(date);
    }
    const NSDateComponents delta = deltaWithNow(date, now);
    char buf[32];
    if (delta.hour >= 1) {
        std::snprintf(buf, sizeof buf, "%li小时前", static_cast<long>(delta.hour));
        return buf;
    }
    // A moment later today has a negative interval, fails the hour test above and also reads "刚刚".
    if (delta.minute < 2)
        return "刚刚";
    std::snprintf(buf, sizeof buf, "%li分钟前", static_cast<long>(delta.minute));
    return buf;
}

std::string relativeTimeTextOfServiceText(std::string_view text, const NSDate& now)
{
    if (auto date = dateFromServiceText(text))
        return relativeTimeText(*date, now);
    return std::string(text);
}

std::string countText(int64_t count)
{
    // Negative counts are written plainly too. Rounding happens in the format, so 99999 gives
    // "10.0万".
    if (count < 10000)
        return std::to_string(count);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.1f万", static_cast<double>(static_cast<float>(count) / 10000.0f));
    return buf;
}

std::string localTimestampText(const NSDate& now)
{
    return formatter("yyyy-MM-dd HH:mm:ss", NSTimeZone::systemTimeZone()).stringFromDate(now);
}

std::string serviceTimestampText(const NSDate& now)
{
    // The quotes make T a literal letter in the pattern. The text has whole seconds and no offset,
    // which dateFromServiceText takes as UTC.
    return formatter("yyyy-MM-dd'T'HH:mm:ss", NSTimeZone::UTC()).stringFromDate(now);
}

} // namespace NSDateQX
