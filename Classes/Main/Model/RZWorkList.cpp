/*
 * Works out the date label of a work row in two parts, day and month, from the time text the
 * service sent, and maps the row's keys. Both parts parse CreateAt again on each call and should
 * be given the same now, or a row drawn around midnight could mix two days.
 */
#include <Main/Model/RZWorkList.h>

#include <Main/Category/NSDateQX.h>

std::string RZWorkList::day(const NSDate& now)
{
    // Cleared before the early return, so a row whose time cannot be read does not keep the flag
    // of an earlier call.
    isDay = false;
    auto date = CreateAt ? NSDateQX::dateFromServiceText(*CreateAt) : std::nullopt;
    if (!date)
        return {};
    if (NSDateQX::isToday(*date, now)) {
        isDay = true;
        return "今天";
    }
    if (NSDateQX::isYesterday(*date, now)) {
        isDay = true;
        return "昨天";
    }
    // Two digits of the day of the month in the device's zone ("dd"); the calendar gives it without
    // building a date formatter for every row.
    const int dayOfMonth = NSCalendar::currentCalendar().components(*date).day;
    // The 7th gives '0' + 0 and '0' + 7, so "07"; the 23rd gives "23".
    return { char('0' + dayOfMonth / 10 % 10), char('0' + dayOfMonth % 10) };
}

std::string RZWorkList::month(const NSDate& now) const
{
    auto date = CreateAt ? NSDateQX::dateFromServiceText(*CreateAt) : std::nullopt;
    // The same tests as in day(): where that returns a word, the month stays empty. A change to
    // one must be made in the other.
    if (!date || NSDateQX::isToday(*date, now) || NSDateQX::isYesterday(*date, now))
        return {};
    return std::to_string(NSCalendar::currentCalendar().components(*date).month) + "月";
}

const BNXFieldTable<RZWorkList>& RZWorkList::fieldTable()
{
    // The renamed members prefer the service's key and fall back to their own name.
    static const auto table = BNXFieldTable<RZWorkList>()
                                  .field("ID", &RZWorkList::ID)
                                  .field("MID", &RZWorkList::MID)
                                  .field("Guid", &RZWorkList::Guid)
                                  .field("Uri", &RZWorkList::Uri)
                                  .field("Public", &RZWorkList::Public)
                                  .field("ThemeId", &RZWorkList::ThemeId)
                                  .field("Title", &RZWorkList::Title)
                                  .field("Description", &RZWorkList::Description)
                                  .field("Thumbnail", &RZWorkList::Thumbnail)
                                  .field("thumbImage", &RZWorkList::thumbImage)
                                  .field("CreateAt", &RZWorkList::CreateAt)
                                  .field("creatat", &RZWorkList::creatat)
                                  .field("PraiseEnable", &RZWorkList::PraiseEnable)
                                  .field("EditorVer", &RZWorkList::EditorVer)
                                  .field("User", &RZWorkList::User)
                                  .field("Total", &RZWorkList::Total)
                                  .field("likes", &RZWorkList::likes)
                                  .rename("Uri", "Url")
                                  .rename("Thumbnail", "ThumbnailUrl")
                                  .deviceOnly("thumbImage");
    return table;
}
