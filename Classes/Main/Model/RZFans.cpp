/*
 * Lists the keys an RZFans row is read by; the table is built on the first call.
 */
#include <Main/Model/RZFans.h>

const BNXFieldTable<RZFans>& RZFans::fieldTable()
{
    static const auto table = BNXFieldTable<RZFans>()
                                  .field("User", &RZFans::User)
                                  .field("Type", &RZFans::Type)
                                  .field("Id", &RZFans::Id);
    return table;
}
