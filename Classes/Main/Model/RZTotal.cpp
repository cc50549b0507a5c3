/*
 * Formats a work's counters as two short texts and maps the counters' keys.
 */
#include <Main/Model/RZTotal.h>

std::string RZTotal::vandsText() const
{
    // Like 12 with Text 3 gives "12赞 · 3评论" and Like 12 with Text 0 gives "12赞"; with Like 0 the
    // text is empty whatever Text holds.
    if (Like != 0 && Text != 0)
        return std::to_string(Like) + "赞 · " + std::to_string(Text) + "评论";
    if (Like != 0)
        return std::to_string(Like) + "赞";
    return {};
}

std::string RZTotal::gandlText() const { return std::to_string(Visit) + "/" + std::to_string(Share); }

const BNXFieldTable<RZTotal>& RZTotal::fieldTable()
{
    static const auto table = BNXFieldTable<RZTotal>()
                                  .field("Visit", &RZTotal::Visit)
                                  .field("Share", &RZTotal::Share)
                                  .field("Text", &RZTotal::Text)
                                  .field("Like", &RZTotal::Like)
                                  .field("IsLike", &RZTotal::IsLike);
    return table;
}
