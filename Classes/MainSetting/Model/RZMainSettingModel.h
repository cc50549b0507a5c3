#pragma once
// A work's settings: background colour, music, page-turn effect and gesture mode, kept per work.
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>

struct RZMainSettingModel {
    int64_t ID = 0; // the work
    std::optional<std::string> backgroundColor;
    std::optional<std::string> bgm;
    std::optional<std::string> animation;
    std::optional<std::string> mode;
    int64_t colorIndex = 0;
    int64_t animationIndex = 0;
    int64_t bgmIndex = 0;
    int64_t modeIndex = 0;
    std::optional<std::string> customBgm;
    std::optional<std::string> Guid; // not stored

    static const BNXFieldTable<RZMainSettingModel>& fieldTable();
};
