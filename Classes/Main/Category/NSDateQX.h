#pragma once
// Date helpers (calendar tests in the device's zone), the reading of service time texts, and the
// relative time and count texts the lists show.
#include <Foundation/Json.h>
#include <Foundation/NSDate.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace NSDateQX {

// Calendar tests against `now` (NSDate::date() by default), in the current calendar.
bool isThisYear(const NSDate& date, const NSDate& now = NSDate::date());
bool isToday(const NSDate& date, const NSDate& now = NSDate::date());
// Exactly one calendar day between the start of the date's day and the start of today.
bool isYesterday(const NSDate& date, const NSDate& now = NSDate::date());
// Hours, minutes and seconds of the interval from the date to now (negative when it lies ahead).
NSDateComponents deltaWithNow(const NSDate& date, const NSDate& now = NSDate::date());

// A service time: a wrapped millisecond count ("/Date(1436084400000)/", "/Date(1436084400000+0800)/"),
// a bare millisecond count, or an ISO text ("2015-07-05T08:30:00", "2015-07-05 08:30:00",
// "2015-07-05T08:30:00.123+08:00"). A text without an offset is the service's wall-clock time in
// UTC. nullopt for anything else.
std::optional<NSDate> dateFromServiceText(std::string_view text);
std::optional<NSDate> dateFromServiceValue(const Json& value);

// The relative time text of a moment: "刚刚" under two minutes, "<n>分钟前" under an hour,
// "<n>小时前" later today, "昨天", "MM/dd" earlier this year, "yy/MM/dd" before.
std::string relativeTimeText(const NSDate& date, const NSDate& now = NSDate::date());
// The same for a service time text; a text that cannot be read is returned unchanged.
std::string relativeTimeTextOfServiceText(std::string_view text, const NSDate& now = NSDate::date());

// Counts of 10000 and more as "<count / 10000 with one decimal>万" (10500 -> "1.0万"), others plainly.
std::string countText(int64_t count);

// The current local time as "yyyy-MM-dd HH:mm:ss" in the device's zone.
std::string localTimestampText(const NSDate& now = NSDate::date());
// A moment as the service writes it ("yyyy-MM-ddTHH:mm:ss", UTC): what a record the app makes itself
// (a posted comment, a quick-created work) stores where a service time goes, so
// `dateFromServiceText` reads the same moment back.
std::string serviceTimestampText(const NSDate& now = NSDate::date());

} // namespace NSDateQX
