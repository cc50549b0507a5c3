/*
 * Pairs name strings with member pointers in one table, built on the first call and shared
 * afterwards.
 */
#include <Main/Model/RZAttention.h>

const BNXFieldTable<RZAttention>& RZAttention::fieldTable()
{
    static const auto table = BNXFieldTable<RZAttention>()
                                  .field("User", &RZAttention::User)
                                  .field("Type", &RZAttention::Type)
                                  .field("Id", &RZAttention::Id);
    return table;
}
