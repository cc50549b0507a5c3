/*
 * Pairs each key of a banner record with the member that holds it, in one table built on the first
 * call and shared afterwards.
 */
#include <HotWork/Model/RZBanner.h>

const BNXFieldTable<RZBanner>& RZBanner::fieldTable()
{
    static const auto table = BNXFieldTable<RZBanner>()
                                  .field("Thumbnail", &RZBanner::Thumbnail)
                                  .field("Url", &RZBanner::Url)
                                  .field("Type", &RZBanner::Type)
                                  .field("WorkId", &RZBanner::WorkId)
                                  .field("Work", &RZBanner::Work);
    return table;
}
