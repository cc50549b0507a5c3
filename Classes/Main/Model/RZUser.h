#pragma once
// A community user. The services name the same user ID "ID" in some answers and "id" in others.
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>

struct RZUser {
    int64_t ID = 0;
    int64_t Id = 0;                          // key "id", then "Id"
    std::optional<std::string> HeadPhoto;    // key "headPhoto", then "HeadPhoto"
    std::optional<std::string> Nickname;     // key "nickname", then "Nickname"
    std::optional<std::string> Introduction; // key "introduction", then "Introduction"
    int64_t Type = 0;                        // follow relation: -1 self, 0 none, 1 I follow, 2 follows me, 3 mutual
    std::optional<std::string> UserAvatar;
    std::optional<std::string> Name;
    int64_t sex = 0;                         // 1 male, 2 female

    static const BNXFieldTable<RZUser>& fieldTable();
};
