/*
 * Lists the keys of a recommended person's record with their members, nested user and works
 * included, in a table built on first use.
 */
#include <HotWork/Model/RZHotworkFamous.h>

const BNXFieldTable<RZHotworkFamous>& RZHotworkFamous::fieldTable()
{
    static const auto table = BNXFieldTable<RZHotworkFamous>()
                                  .field("User", &RZHotworkFamous::User)
                                  .field("Works", &RZHotworkFamous::Works)
                                  .field("RID", &RZHotworkFamous::RID)
                                  .field("isFollow", &RZHotworkFamous::isFollow);
    return table;
}
