#pragma once
// One interaction message (a like, comment or reply) as the message service sends it and the store
// keeps it. The display texts and heights are derived by the messages screen.
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>

struct RZMessageCommenter {
    int64_t Id = 0;
    std::optional<std::string> Nickname;
    std::optional<std::string> HeadPhoto;
    static const BNXFieldTable<RZMessageCommenter>& fieldTable();
};

struct RZMessageWork {
    int64_t Id = 0;
    std::optional<std::string> Title;
    std::optional<std::string> Thumbnail;
    static const BNXFieldTable<RZMessageWork>& fieldTable();
};

struct RZMessageComment {
    std::optional<std::string> Content;
    int64_t Type = 0; // 1 like, 2 comment, 3 reply
    std::optional<std::string> CreateAt;
    std::optional<std::string> SelfCeateAt;
    double contentHeight = 0;
    static const BNXFieldTable<RZMessageComment>& fieldTable();
};

struct RZNewMessage {
    std::shared_ptr<RZMessageCommenter> Commenter;
    std::shared_ptr<RZMessageComment> Comment;
    std::shared_ptr<RZMessageWork> Work;
    bool readed = false;
    std::optional<std::string> selfId; // the message's row key in the store
    static const BNXFieldTable<RZNewMessage>& fieldTable();
};
