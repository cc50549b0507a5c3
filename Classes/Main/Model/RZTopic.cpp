/*
 * Maps theme dictionary keys to RZTopic members under the same names; the static table is built on
 * the first call and the same reference returned afterwards.
 */
#include <Main/Model/RZTopic.h>

const BNXFieldTable<RZTopic>& RZTopic::fieldTable()
{
    static const auto table = BNXFieldTable<RZTopic>()
                                  .field("ThemeName", &RZTopic::ThemeName)
                                  .field("SerialNumber", &RZTopic::SerialNumber)
                                  .field("BgMusic", &RZTopic::BgMusic)
                                  .field("Rule", &RZTopic::Rule)
                                  .field("Thumbnail", &RZTopic::Thumbnail);
    return table;
}
