/*
 * Builds the element's field table on first use, then returns that same table.
 */
#include <Edit/Model/RZPublishMedias.h>

const BNXFieldTable<RZPublishMedias>& RZPublishMedias::fieldTable()
{
    static const BNXFieldTable<RZPublishMedias> table = [] {
        BNXFieldTable<RZPublishMedias> t;
        RZRegisterMediaFields(t);
        return t;
    }();
    return table;
}
