#pragma once
// One topic of the discover answer's "topic" list and of the list of active topics. `Title()` reads
// the stored title wrapped in "#" on both sides; every screen shows topics through that reading.
//
// The topic page parameters {"ApiUrl", "TopicId", "Topic"} that open a topic's page are a parameter
// dictionary: "ApiUrl" the list's address, "TopicId" the topic's `Id` as a number and "Topic" the
// record's dictionary (stored values: the title unwrapped), read back by `topicInPrame`.
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>

#include <memory>
#include <optional>
#include <string>

class LXMutableDictionary;

struct RZHotworkTopic {
    int64_t Id = 0;
    std::optional<std::string> _Title; // stored as sent (key "Title")
    std::optional<std::string> ThumbnailUrl;
    double Width = 0;
    double Height = 0;
    std::optional<std::string> Description;
    std::optional<std::string> FeelingUrl;

    // "#" + title + "#"; none for a topic sent without a title (no "##" on screen).
    std::optional<std::string> Title() const;
    void setTitle(std::optional<std::string> title) { _Title = std::move(title); }

    // The topic page parameters for this topic, listing works from `apiUrl`.
    static std::shared_ptr<LXMutableDictionary> topicPagePrame(const RZHotworkTopic& topic, const std::string& apiUrl);
    // The topic record the parameters carry under "Topic", or none.
    static std::shared_ptr<RZHotworkTopic> topicInPrame(const LXMutableDictionary& prame);

    static const BNXFieldTable<RZHotworkTopic>& fieldTable();
};
