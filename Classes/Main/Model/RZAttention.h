#pragma once
// One row of a following list.
#include <Main/Model/RZUser.h>

struct RZAttention {
    std::shared_ptr<RZUser> User;
    int64_t Type = 0;              // follow relation code; -1 for the entry the player adds after a like
    std::optional<std::string> Id; // paging cursor: the next page asks for the rows after the last Id

    static const BNXFieldTable<RZAttention>& fieldTable();
};
