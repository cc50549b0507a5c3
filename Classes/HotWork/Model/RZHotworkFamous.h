#pragma once
// One recommended person: the user, that user's works and the paging cursor of the recommended list.
#include <Main/Model/RZUser.h>
#include <Main/Model/RZWorkList.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct RZHotworkFamous {
    std::shared_ptr<RZUser> User;
    std::vector<std::shared_ptr<RZWorkList>> Works;
    // The cursor: the next batch is asked for with "lastId" = the RID of the last person shown.
    // The service sends an opaque text; a person without one gives no cursor.
    std::optional<std::string> RID;
    bool isFollow = false; // as sent; the button follows User->Type

    static const BNXFieldTable<RZHotworkFamous>& fieldTable();
};
