#include <HotWork/Model/RZHotworkTopic.h>

const BNXFieldTable<RZHotworkTopic>& RZHotworkTopic::fieldTable()
{
    static const auto table = BNXFieldTable<RZHotworkTopic>()
                                  .field("Id", &RZHotworkTopic::Id)
                                  .field("_Title", &RZHotworkTopic::_Title)
                                  .field("ThumbnailUrl", &RZHotworkTopic::ThumbnailUrl)
                                  .field("Width", &RZHotworkTopic::Width)
                                  .field("Height", &RZHotworkTopic::Height)
                                  .field("Description", &RZHotworkTopic::Description)
                                  .field("FeelingUrl", &RZHotworkTopic::FeelingUrl);
    return table;
}
