/*
 * Turns a topic into the parameters that open its page and back into a record; the title stays
 * bare in storage and gains its "#" marks only when read through Title().
 */
#include <HotWork/Model/RZHotworkTopic.h>

#include <Main/Libs/LXFoundation/LXMutableDictionary.h>

std::optional<std::string> RZHotworkTopic::Title() const
{
    if (!_Title)
        return std::nullopt;
    return "#" + *_Title + "#";
}

std::shared_ptr<LXMutableDictionary> RZHotworkTopic::topicPagePrame(const RZHotworkTopic& topic, const std::string& apiUrl)
{
    auto prame = LXMutableDictionary::dictionary();
    prame->setObject(Json(apiUrl), "ApiUrl");
    prame->setObject(Json(topic.Id), "TopicId");
    // The stored title goes in, so "music" comes back as "music" and reads as "#music#"; a wrapped
    // title put in here would later read as "##music##".
    prame->setObject(NSObjectDictAndModel::toDictionary(topic, DictScope::Service), "Topic");
    return prame;
}

std::shared_ptr<RZHotworkTopic> RZHotworkTopic::topicInPrame(const LXMutableDictionary& prame)
{
    const Json* topic = prame.objectForKey("Topic");
    // Parameters that carry no topic record give null, so a caller has to check the result.
    if (!topic)
        return nullptr;
    return NSObjectDictAndModel::modelWithKeyValues<RZHotworkTopic>(*topic);
}

const BNXFieldTable<RZHotworkTopic>& RZHotworkTopic::fieldTable()
{
    static const auto table = BNXFieldTable<RZHotworkTopic>()
                                  .field("Id", &RZHotworkTopic::Id)
                                  .field("_Title", &RZHotworkTopic::_Title)
                                  .field("ThumbnailUrl", &RZHotworkTopic::ThumbnailUrl)
                                  .field("Width", &RZHotworkTopic::Width)
                                  .field("Height", &RZHotworkTopic::Height)
                                  .field("Description", &RZHotworkTopic::Description)
                                  .field("FeelingUrl", &RZHotworkTopic::FeelingUrl);
    return table;
}
