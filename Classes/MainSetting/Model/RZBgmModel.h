#pragma once
// One music entry: from the service (customBgm "网络"), built in, or the user's own (a GUID key).
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>

struct RZBgmModel {
    std::optional<std::string> Category;
    int64_t Id = 0;
    std::optional<std::string> Name;
    std::optional<std::string> _Url;      // key "Url"; Url() gives it without spaces
    std::optional<std::string> customBgm; // "网络" for service entries, else the entry's own key

    std::optional<std::string> Url() const;
    // The dictionary form (the store's JSON text): every field, "Url" as Url() reads it.
    Json dictionary() const;

    static const BNXFieldTable<RZBgmModel>& fieldTable();
};
