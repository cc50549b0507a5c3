/*
 * Turns the stored strings of a feed item into what the feed shows: a relative time, a page
 * address and a list of preview pictures. The stored members stay as they were received, so each
 * call works the result out again.
 */
#include <Main/Model/RZFollowWork.h>

#include <Main/Category/NSDateQX.h>

std::optional<std::string> RZFollowWork::CreateAt(const NSDate& now) const
{
    if (!_CreateAt)
        return std::nullopt;
    return NSDateQX::relativeTimeTextOfServiceText(*_CreateAt, now);
}

std::string RZFollowWork::url(const std::string& mainServiceBase) const
{
    return mainServiceBase + "/" + std::to_string(RelateId);
}

std::vector<std::string> RZFollowWork::thumArray() const
{
    // A nil text gives an empty list, but an empty text gives one empty entry. "a,b" is cut at
    // index 1 into "a", then start becomes 2 and the rest, "b", ends the loop. Empty pieces are
    // kept, so "a,,b" gives three entries and positions still match the text.
    std::vector<std::string> out;
    if (!PreviewImgUrl)
        return out;
    const std::string& s = *PreviewImgUrl;
    size_t start = 0;
    while (true) {
        size_t comma = s.find(',', start);
        out.push_back(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return out;
}

const BNXFieldTable<RZFollowWork>& RZFollowWork::fieldTable()
{
    static const auto table = BNXFieldTable<RZFollowWork>()
                                  .field("User", &RZFollowWork::User)
                                  .field("Total", &RZFollowWork::Total)
                                  .field("Id", &RZFollowWork::Id)
                                  .field("ThumbnailUrl", &RZFollowWork::ThumbnailUrl)
                                  .field("_CreateAt", &RZFollowWork::_CreateAt)
                                  .field("RelateId", &RZFollowWork::RelateId)
                                  .field("Title", &RZFollowWork::Title)
                                  .field("Description", &RZFollowWork::Description)
                                  .field("PreviewImgUrl", &RZFollowWork::PreviewImgUrl)
                                  .field("Likes", &RZFollowWork::Likes)
                                  .field("Comments", &RZFollowWork::Comments);
    return table;
}
