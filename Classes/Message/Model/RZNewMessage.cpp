#include <Message/Model/RZNewMessage.h>

const BNXFieldTable<RZMessageCommenter>& RZMessageCommenter::fieldTable()
{
    static const auto table = BNXFieldTable<RZMessageCommenter>()
                                  .field("Id", &RZMessageCommenter::Id)
                                  .field("Nickname", &RZMessageCommenter::Nickname)
                                  .field("HeadPhoto", &RZMessageCommenter::HeadPhoto);
    return table;
}

const BNXFieldTable<RZMessageWork>& RZMessageWork::fieldTable()
{
    static const auto table = BNXFieldTable<RZMessageWork>()
                                  .field("Id", &RZMessageWork::Id)
                                  .field("Title", &RZMessageWork::Title)
                                  .field("Thumbnail", &RZMessageWork::Thumbnail);
    return table;
}

const BNXFieldTable<RZMessageComment>& RZMessageComment::fieldTable()
{
    static const auto table = BNXFieldTable<RZMessageComment>()
                                  .field("Content", &RZMessageComment::Content)
                                  .field("Type", &RZMessageComment::Type)
                                  .field("CreateAt", &RZMessageComment::CreateAt)
                                  .field("SelfCeateAt", &RZMessageComment::SelfCeateAt)
                                  .field("contentHeight", &RZMessageComment::contentHeight);
    return table;
}

const BNXFieldTable<RZNewMessage>& RZNewMessage::fieldTable()
{
    static const auto table = BNXFieldTable<RZNewMessage>()
                                  .field("Commenter", &RZNewMessage::Commenter)
                                  .field("Comment", &RZNewMessage::Comment)
                                  .field("Work", &RZNewMessage::Work)
                                  .field("readed", &RZNewMessage::readed)
                                  .field("selfId", &RZNewMessage::selfId);
    return table;
}
