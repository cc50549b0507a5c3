/*
 * Builds a slot's key table once, letting RZRegisterMediaFields() fill it before MaxLength is
 * added.
 */
#include <ChooseModel/Model/RZModelMedia.h>

const BNXFieldTable<RZModelMedia>& RZModelMedia::fieldTable()
{
    static const BNXFieldTable<RZModelMedia> table = [] {
        BNXFieldTable<RZModelMedia> t;
        RZRegisterMediaFields(t);
        t.field("MaxLength", &RZModelMedia::MaxLength);
        return t;
    }();
    return table;
}
