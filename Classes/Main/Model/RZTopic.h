#pragma once
// A quick-create theme from the catalogue.
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>

struct RZTopic {
    std::optional<std::string> ThemeName;
    int64_t SerialNumber = 0;
    std::optional<std::string> BgMusic;
    Json Rule;                        // Rule["FontFamilyRules"] maps font rule keys to fonts
    std::optional<std::string> Thumbnail;

    static const BNXFieldTable<RZTopic>& fieldTable();
};
