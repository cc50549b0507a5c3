// The following feed, the likers and follow lists, paged ten rows after a cursor, and the template
// banner's copy of a work. Feed items carry their preview pictures, their likers (newest first) and
// their latest three comments.
#include "Service.h"

#include <algorithm>

namespace orchid {

namespace {

using T = Store::Table;
constexpr size_t kPageSize = 10;

// The picture a page shows first: a picture element's, else a multi-picture element's first.
std::optional<std::string> pagePicture(const Json& page)
{
    if (!page.contains("Medias") || !page["Medias"].is_array())
        return std::nullopt;
    for (const auto& m : page["Medias"]) {
        const int64_t category = toInt(m.value("Category", Json(0)));
        if ((category == 2 || category == 9) && m.contains("Uri") && m["Uri"].is_string() && !m["Uri"].get<std::string>().empty())
            return m["Uri"].get<std::string>();
        if (category == 8 && m.contains("MediaItems") && m["MediaItems"].is_array())
            for (const auto& item : m["MediaItems"])
                if (item.contains("Uri") && item["Uri"].is_string() && !item["Uri"].get<std::string>().empty())
                    return item["Uri"].get<std::string>();
    }
    return std::nullopt;
}

// Up to three page pictures joined by ","; null for a work without pictures.
Json previewPictures(const Json& work)
{
    std::string joined;
    int n = 0;
    if (work.contains("Pages") && work["Pages"].is_array())
        for (const auto& page : work["Pages"]) {
            if (n == 3)
                break;
            if (auto picture = pagePicture(page)) {
                joined += (n ? "," : "") + *picture;
                ++n;
            }
        }
    return n ? Json(joined) : Json(nullptr);
}

// The users who like `workId`, newest first. The order is kept on the work ("LikeOrder"); likes
// the order does not know yet (made since it was last read) come first.
std::vector<int64_t> likersNewestFirst(OrchidLocal::Impl& s, int64_t workId)
{
    Json* work = s.findWork(workId);
    std::vector<int64_t> known;
    if (work && work->contains("LikeOrder") && (*work)["LikeOrder"].is_array())
        for (const auto& id : (*work)["LikeOrder"])
            known.push_back(toInt(id));
    std::vector<int64_t> fresh, kept;
    for (const auto& [w, u] : s.likes)
        if (w == workId && std::find(known.begin(), known.end(), u) == known.end())
            fresh.push_back(u);
    std::sort(fresh.rbegin(), fresh.rend());
    for (int64_t u : known)
        if (s.likes.count({ workId, u }))
            kept.push_back(u);
    fresh.insert(fresh.end(), kept.begin(), kept.end());
    if (work && fresh != known) {
        (*work)["LikeOrder"] = fresh;
        s.touch(T::Works, std::to_string(workId));
    }
    return fresh;
}

Json feedLikeRow(OrchidLocal::Impl& s, int64_t viewer, int64_t user)
{
    return Json { { "User", s.userSummary(user) }, { "Type", s.relation(viewer, user) }, { "Id", std::to_string(user) } };
}

} // namespace

Answer feedLatest(Call& c)
{
    int64_t last = intParam(c.p, "lastId");
    std::vector<const Json*> found;
    for (const auto& w : c.s.works) {
        int64_t author = toInt(w.value("UserId", Json(0)));
        if (w.value("Status", "") == "Published" && (c.s.follows.count({ c.me, author }) || author == c.me) && (last <= 0 || w.value("FeedId", int64_t(0)) < last))
            found.push_back(&w);
    }
    std::sort(found.begin(), found.end(), [](const Json* x, const Json* y) { return x->value("FeedId", int64_t(0)) > y->value("FeedId", int64_t(0)); });
    Json list = Json::array();
    for (size_t i = 0; i < found.size() && i < kPageSize; ++i) {
        const Json& w = *found[i];
        Json item = c.s.feedItem(w);
        const int64_t id = item["RelateId"].get<int64_t>();
        item["Total"] = c.s.totals(id, c.me);
        item["PreviewImgUrl"] = previewPictures(w);
        Json likes = Json::array();
        for (int64_t u : likersNewestFirst(c.s, id))
            likes.push_back(feedLikeRow(c.s, c.me, u));
        item["Likes"] = likes;
        Json comments = Json::array();
        for (auto it = c.s.comments.rbegin(); it != c.s.comments.rend() && comments.size() < 3; ++it)
            if (toInt((*it)["RelateId"]) == id && toInt(it->value("Type", Json(2))) != 1)
                comments.push_back(Json { { "Id", std::to_string(toInt((*it)["Id"])) }, { "User", (*it).value("User", Json(nullptr)) },
                    { "Content", (*it).value("Content", "") }, { "CreateAt", (*it).value("CreateAt", "") } });
        item["Comments"] = comments;
        list.push_back(item);
    }
    return answer(list);
}

// "lastid" (or "lastId"): the rows after the one with that Id; an Id the list does not hold has
// nothing after it.
Answer feedLikers(Call& c)
{
    const int64_t relate = intParam(c.p, "relateId");
    std::optional<std::string> cursor;
    for (const char* key : { "lastid", "lastId" })
        if (c.p.contains(key))
            cursor = c.p[key].is_string() ? c.p[key].get<std::string>() : c.p[key].dump();
    const auto likers = likersNewestFirst(c.s, relate);
    size_t start = 0;
    if (cursor) {
        auto at = std::find_if(likers.begin(), likers.end(), [&](int64_t u) { return std::to_string(u) == *cursor; });
        start = at == likers.end() ? likers.size() : size_t(at - likers.begin()) + 1;
    }
    Json list = Json::array();
    for (size_t i = start; i < likers.size() && list.size() < kPageSize; ++i)
        list.push_back(feedLikeRow(c.s, c.me, likers[i]));
    return answer(list);
}

// Who follows a user (followers) or whom a user follows, by user id, ten after "lastId".
Answer feedFollowList(Call& c, bool followers)
{
    const int64_t who = intParam(c.p, "userId", c.me);
    const int64_t last = intParam(c.p, "lastId");
    Json list = Json::array();
    for (const auto& [from, to] : c.s.follows) {
        const int64_t other = followers ? (to == who ? from : 0) : (from == who ? to : 0);
        if (other == 0 || (last > 0 && other <= last))
            continue;
        list.push_back(feedLikeRow(c.s, c.me, other));
        if (list.size() == kPageSize)
            break;
    }
    return answer(list);
}
Answer feedFollowers(Call& c) { return feedFollowList(c, true); }
Answer feedFollowing(Call& c) { return feedFollowList(c, false); }

// A template banner's address: the template ("workid") copied into a new draft of the caller,
// answered whole as "/WorkV2/WorkData" answers a work.
Answer bannerTemplateWork(Call& c)
{
    Json* source = c.s.findWork(intParam(c.p, "workid"));
    if (!source)
        return noSuchWork();
    auto& ids = c.s.ids;
    const int64_t id = ids.nextWorkId++;
    Json w = *source;
    w["ID"] = id;
    w["Id"] = id;
    w["Guid"] = "work-" + std::to_string(id);
    w["UserId"] = c.me;
    w["Status"] = "Draft";
    w["Visibility"] = 1;
    w["EditorVer"] = 0;
    w["IsModel"] = false;
    w["CreateAt"] = timeText(nowSeconds());
    w["FeedId"] = ids.nextFeedId++;
    for (const char* k : { "Visits", "Shares", "Password", "LikeOrder", "TopicId" })
        w.erase(k);
    if (w.contains("Pages") && w["Pages"].is_array())
        for (auto& page : w["Pages"]) {
            page["ID"] = ids.nextPageId++;
            if (page.contains("Medias") && page["Medias"].is_array())
                for (auto& m : page["Medias"])
                    m["ID"] = ids.nextMediaId++;
        }
    c.s.works[std::to_string(id)] = w;
    c.s.touch(T::Works, std::to_string(id));
    Json out = w;
    for (const char* k : { "UserId", "Status", "Visibility", "Visits", "Shares", "FeedId", "Password", "Description", "EditorVer", "CreateAt" })
        out.erase(k);
    return answer(out);
}

} // namespace orchid
