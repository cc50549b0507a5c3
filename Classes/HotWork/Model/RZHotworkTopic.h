#pragma once
// One topic of the discover content and of the active topics list. The title is kept as sent and
// reads back wrapped in "#" on both sides.
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>

#include <cstdint>
#include <optional>
#include <string>

struct RZHotworkTopic {
    int64_t Id = 0;                          // sent to the topic page as "TopicId"
    std::optional<std::string> _Title;       // key "Title": as sent; Title() wraps it
    std::optional<std::string> ThumbnailUrl; // cover picture
    double Width = 0;
    double Height = 0;
    std::optional<std::string> Description;
    std::optional<std::string> FeelingUrl;

    // "#" + the stored title + "#"; a topic without a title reads "##".
    std::string Title() const { return "#" + _Title.value_or("") + "#"; }

    static const BNXFieldTable<RZHotworkTopic>& fieldTable();
};
