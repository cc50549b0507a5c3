// The discover answer: "/dataflow/hot" lists the published public works newest first, a page at a
// time after the "lastId" cursor (a work's MID), and on its first page the header lists: the seeded
// banners and topics and, as "vips", the avatar links of up to six recommended users (the default
// avatar of the image host for users without one). A next page carries works only.
#include "Service.h"

namespace orchid {

namespace {
constexpr size_t kDiscoverPage = 12;
constexpr size_t kVips = 6;

// The avatar link of a user, as the people strip loads it.
std::string avatarLink(const OrchidLocal::Impl& s, const Json& user)
{
    if (user.contains("HeadPhoto") && user["HeadPhoto"].is_string() && !user["HeadPhoto"].get<std::string>().empty())
        return user["HeadPhoto"].get<std::string>();
    return s.base() + "/img/head_pic.png";
}

void changeDiscover(OrchidLocal::Impl& s, const std::function<void()>& change)
{
    std::lock_guard lock(s.mutex);
    change();
    s.touch(Store::Table::Settings, "discover");
    s.commit();
}
} // namespace

Answer discoverHot(Call& c)
{
    const int64_t last = intParam(c.p, "lastId");
    Json d = Json::object();
    d["works"] = c.s.pagedWorks([](const Json& w) { return w.value("Status", "") == "Published" && w.value("Visibility", 1) == 1; }, last, kDiscoverPage);
    Json banners = Json::array(), topics = Json::array(), vips = Json::array();
    if (last <= 0) {
        for (Json banner : c.s.discoverBanners) {
            if (toInt(banner.value("Type", Json(0))) == 2) {
                if (const Json* work = c.s.findWork(toInt(banner.value("WorkId", Json(0)))))
                    banner["Work"] = c.s.workEntry(*work);
            }
            banners.push_back(std::move(banner));
        }
        topics = c.s.discoverTopics;
        for (auto it = c.s.users.begin(); it != c.s.users.end() && vips.size() < kVips; ++it)
            if (toInt(Json(it.key())) != c.me)
                vips.push_back(avatarLink(c.s, *it));
    }
    d["banners"] = banners;
    d["topic"] = topics;
    d["vips"] = vips;
    return answer(d);
}

void OrchidLocal::setDiscoverBanners(Json list)
{
    changeDiscover(*m, [&] { m->discoverBanners = list.is_array() ? std::move(list) : Json::array(); });
}

void OrchidLocal::setDiscoverTopics(Json list)
{
    changeDiscover(*m, [&] { m->discoverTopics = list.is_array() ? std::move(list) : Json::array(); });
}

bool OrchidLocal::setWorkTopic(int64_t workId, int64_t topicId)
{
    std::lock_guard lock(m->mutex);
    Json* work = m->findWork(workId);
    if (!work)
        return false;
    (*work)["TopicId"] = topicId;
    m->touch(Store::Table::Works, std::to_string(workId));
    return m->commit();
}

} // namespace orchid
