#pragma once
// One comment on a work: its author, text, identifier, creation time and the user it answers.
// The styled texts and measured heights of the comment views are derived by those views' code.
#include <Main/Model/RZUser.h>

struct RZComment {
    std::shared_ptr<RZUser> User;
    std::optional<std::string> Content;
    std::optional<std::string> Id;
    std::optional<std::string> CreateAt;
    std::shared_ptr<RZUser> ReplyUser;

    double textHeight = 0;      // measured height of the plain comment text; 0 not measured yet
    double replyTextHeight = 0;

    static const BNXFieldTable<RZComment>& fieldTable();
};
