#pragma once
// A catalogue layout: a template page and its slots in order.
#include <ChooseModel/Model/RZModelMedia.h>

struct RZModelLayout {
    int64_t ID = 0;
    std::optional<std::string> Label;
    std::optional<std::string> Description;
    std::optional<std::string> Thumbnail;
    int64_t Sort = 0;
    std::optional<std::string> Category;
    bool AllowCustom = false;
    bool AllowSwitch = false;
    std::optional<std::string> FontRuleType;
    std::vector<std::shared_ptr<RZModelMedia>> Medias;

    static const BNXFieldTable<RZModelLayout>& fieldTable();
};
