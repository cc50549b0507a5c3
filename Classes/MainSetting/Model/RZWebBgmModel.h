#pragma once
// One result of the online music search ("Title", "Url"); selectIndex marks the result being
// listened to: its row + 100 while it plays, else 0 (so row 0 is never marked by the default).
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>

struct RZWebBgmModel {
    std::optional<std::string> Url;
    std::optional<std::string> Title;
    int64_t selectIndex = 0; // kept on the device only

    static const BNXFieldTable<RZWebBgmModel>& fieldTable();
};
