// Topics, events, recommended people and search: the main service's lists that the topic page,
// the all-topics grid, the event-topic picker, the recommended people and search read.
#include "Service.h"

#include <Foundation/Digest.h>

#include <algorithm>

namespace orchid {

namespace {

using T = Store::Table;

constexpr size_t kRecommendBatch = 5;
constexpr size_t kRecommendWorks = 6;
constexpr size_t kSearchWorksPage = 20;
constexpr size_t kSearchUsersPage = 10;

bool published(const Json& w) { return w.value("Status", "") == "Published" && w.value("Visibility", 1) == 1; }

// A cursor the app cannot read anything into: a digest of the user's ID.
std::string recommendCursor(int64_t id) { return "r" + Digest::md5Hex("recommend/" + std::to_string(id)).substr(0, 12); }

bool contains(const std::string& text, const std::string& key) { return key.empty() || text.find(key) != std::string::npos; }

} // namespace

// The active topics are the discover topics, as seeded.
Answer activeTopics(Call& c) { return answer(c.s.discoverTopics); }

Answer workEvents(Call& c) { return answer(c.s.events); }

// Everybody but the caller and the people the caller follows, in ID order; batches of five after the
// person whose cursor is "lastId". An unknown cursor, "0" and "1" (the flag the recommended follows
// send) start from the first batch; after the last person the list starts over.
Answer recommendFollows(Call& c)
{
    std::vector<int64_t> people;
    for (auto it = c.s.users.begin(); it != c.s.users.end(); ++it) {
        const int64_t id = toInt(Json(it.key()));
        if (id != c.me && !c.s.follows.count({ c.me, id }))
            people.push_back(id);
    }
    std::sort(people.begin(), people.end());
    size_t start = 0;
    const Json* last = c.p.is_object() && c.p.contains("lastId") ? &c.p["lastId"] : nullptr;
    if (last && last->is_string())
        for (size_t i = 0; i < people.size(); ++i)
            if (recommendCursor(people[i]) == last->get<std::string>()) {
                start = i + 1 < people.size() ? i + 1 : 0;
                break;
            }
    Json list = Json::array();
    for (size_t n = 0; n < kRecommendBatch && n < people.size(); ++n) {
        const int64_t id = people[(start + n) % people.size()];
        if (n > 0 && (start + n) % people.size() == start)
            break;
        Json user = c.s.userSummary(id);
        user["Type"] = c.s.relation(c.me, id);
        list.push_back(Json { { "User", user },
            { "Works", c.s.pagedWorks([&](const Json& w) { return w.value("UserId", int64_t(0)) == id && published(w); }, 0, kRecommendWorks) },
            { "RID", recommendCursor(id) }, { "isFollow", c.s.follows.count({ c.me, id }) > 0 } });
    }
    return answer(list);
}

// Works whose title holds "key" (twenty a page, newest first) and users whose nickname holds it (ten
// a page). "page" counts from 1; "type" 0 answers both lists' first pages ({"Works", "Users"}), 1 a
// page of users, 2 a page of works.
Answer searchWorks(Call& c)
{
    const std::string key = c.p.is_object() && c.p.contains("key") && c.p["key"].is_string() ? c.p["key"].get<std::string>() : std::string();
    const int64_t type = intParam(c.p, "type");
    const int64_t page = std::max<int64_t>(1, intParam(c.p, "page", 1));
    std::vector<const Json*> found;
    for (const auto& w : c.s.works)
        if (published(w) && contains(w.value("Name", ""), key))
            found.push_back(&w);
    std::sort(found.begin(), found.end(), [](const Json* a, const Json* b) { return (*a)["ID"].get<int64_t>() > (*b)["ID"].get<int64_t>(); });
    auto worksPage = [&](int64_t p) {
        Json list = Json::array();
        for (size_t i = size_t(p - 1) * kSearchWorksPage; i < found.size() && list.size() < kSearchWorksPage; ++i)
            list.push_back(c.s.workEntry(*found[i]));
        return list;
    };
    std::vector<int64_t> people;
    for (auto it = c.s.users.begin(); it != c.s.users.end(); ++it)
        if (contains((*it).value("Nickname", ""), key))
            people.push_back(toInt(Json(it.key())));
    std::sort(people.begin(), people.end());
    auto usersPage = [&](int64_t p) {
        Json list = Json::array();
        for (size_t i = size_t(p - 1) * kSearchUsersPage; i < people.size() && list.size() < kSearchUsersPage; ++i) {
            Json u = c.s.userSummary(people[i]);
            u["Type"] = c.s.relation(c.me, people[i]);
            list.push_back(u);
        }
        return list;
    };
    if (type == 0)
        return answer(Json { { "Works", worksPage(page) }, { "Users", usersPage(1) } });
    return answer(type == 1 ? usersPage(page) : worksPage(page));
}

std::string eventsRowText(const OrchidLocal::Impl& s) { return Json { { "Events", s.events } }.dump(); }

void loadEventsRow(OrchidLocal::Impl& s, const Json& row) { s.events = row.value("Events", Json::array()); }

// --- Seeding ---

int64_t OrchidLocal::addTopic(Json topic)
{
    std::lock_guard lock(m->mutex);
    int64_t id = 1;
    for (const auto& t : m->discoverTopics)
        id = std::max(id, toInt(t.value("Id", Json(0))) + 1);
    topic["Id"] = id;
    m->discoverTopics.push_back(std::move(topic));
    m->touch(T::Settings, "discover");
    return m->commit() ? id : 0;
}

int64_t OrchidLocal::addWorkEvent(Json event)
{
    std::lock_guard lock(m->mutex);
    int64_t id = 1;
    for (const auto& e : m->events)
        id = std::max(id, toInt(e.value("Id", Json(0))) + 1);
    event["Id"] = id;
    m->events.push_back(std::move(event));
    m->touch(T::Settings, "events");
    return m->commit() ? id : 0;
}

bool OrchidLocal::setUserProfile(int64_t userId, std::optional<std::string> headPhoto, std::optional<std::string> introduction)
{
    std::lock_guard lock(m->mutex);
    auto it = m->users.find(std::to_string(userId));
    if (it == m->users.end())
        return false;
    if (headPhoto)
        (*it)["HeadPhoto"] = *headPhoto;
    if (introduction)
        (*it)["Introduction"] = *introduction;
    m->touch(T::Users, std::to_string(userId));
    return m->commit();
}

std::string OrchidLocal::recommendCursorOf(int64_t userId) { return recommendCursor(userId); }

} // namespace orchid
