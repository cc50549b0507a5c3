#pragma once
// A work: its settings and its pages in order. The editor owns the one it edits and writes it whole
// to the store after every structural edit.
#include <Edit/Model/RZPublishPageModel.h>

struct RZPublishModel {
    int64_t ID = 0;
    std::optional<std::string> Guid;
    std::optional<std::string> Name;
    std::optional<std::string> Thumbnail;
    std::optional<std::string> BackgroundColor;
    std::optional<std::string> BackgroundMusic;
    std::optional<std::string> Switch;   // page-turn effect key
    std::optional<std::string> Mode;     // page-turn gesture key
    int64_t ThemeId = 0;
    bool IsModel = false;
    bool PraiseEnable = false;
    std::vector<std::shared_ptr<RZPublishPageModel>> Pages;

    // Device only (stored, never sent): the order of `Pages` may differ from the service's. Set by
    // every sorter move; cleared only by a successful page-order request built from `Pages`.
    bool orderDirty = false;

    bool needPublish = false; // memory only: never stored, never sent

    static const BNXFieldTable<RZPublishModel>& fieldTable();
};
