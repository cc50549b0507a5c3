#include <Relationship/Model/RZComment.h>

const BNXFieldTable<RZComment>& RZComment::fieldTable()
{
    static const auto table = BNXFieldTable<RZComment>()
                                  .field("User", &RZComment::User)
                                  .field("Content", &RZComment::Content)
                                  .field("Id", &RZComment::Id)
                                  .field("CreateAt", &RZComment::CreateAt)
                                  .field("ReplyUser", &RZComment::ReplyUser);
    return table;
}
