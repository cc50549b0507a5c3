#pragma once
// A work's counters, one per dictionary of the counters batch.
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>

struct RZTotal {
    int64_t Visit = 0;
    int64_t Share = 0;
    int64_t Text = 0; // comments
    int64_t Like = 0;
    bool IsLike = false;

    // "<likes>赞 · <comments>评论" when both are non-zero, "<likes>赞" with likes only, else "".
    std::string vandsText() const;
    // "<visits>/<shares>".
    std::string gandlText() const;

    static const BNXFieldTable<RZTotal>& fieldTable();
};
