// The comment pages of the social service and the comments tests and the demo seed: every comment
// of a work, newest first, 20 a page after "lastId"; an answer carries the user it answers as
// "ReplyUser", so a reloaded list still shows it as an answer.
#include "Service.h"

namespace orchid {

namespace {

constexpr size_t kCommentPage = 20;

Json shownComment(const OrchidLocal::Impl& s, const Json& stored)
{
    Json shown = stored;
    const int64_t answered = toInt(stored.value("ReplyUserId", Json(0)));
    if (answered > 0 && !s.userSummary(answered).is_null())
        shown["ReplyUser"] = s.userSummary(answered);
    // The author as the service knows them now (a renamed author shows the new name).
    const int64_t author = toInt(stored.value("UserId", Json(0)));
    if (author > 0 && !s.userSummary(author).is_null())
        shown["User"] = s.userSummary(author);
    return shown;
}

} // namespace

Answer commentPage(Call& c)
{
    const int64_t relate = intParam(c.p, "relateId");
    const int64_t last = intParam(c.p, "lastId");
    Json list = Json::array();
    for (auto it = c.s.comments.rbegin(); it != c.s.comments.rend() && list.size() < kCommentPage; ++it)
        if (toInt((*it)["RelateId"]) == relate && toInt((*it)["Type"]) != 1 && (last <= 0 || toInt((*it)["Id"]) < last))
            list.push_back(shownComment(c.s, *it));
    return answer(list);
}

int64_t OrchidLocal::addComment(int64_t workId, int64_t userId, const std::string& content, const std::string& createAt, int64_t replyTo)
{
    std::lock_guard lock(m->mutex);
    if (!m->findWork(workId) || m->userSummary(userId).is_null())
        return 0;
    int64_t answeredUser = 0;
    if (replyTo > 0) {
        for (const auto& stored : m->comments)
            if (toInt(stored["Id"]) == replyTo)
                answeredUser = toInt(stored["UserId"]);
        if (answeredUser == 0)
            return 0;
    }
    Json comment = Json::object();
    const int64_t id = m->ids.nextCommentId++;
    comment["Id"] = id;
    comment["RelateId"] = workId;
    comment["Type"] = replyTo > 0 ? 3 : 2;
    comment["Content"] = content;
    comment["User"] = m->userSummary(userId);
    comment["UserId"] = userId;
    comment["ReplyId"] = replyTo;
    comment["ReplyUserId"] = answeredUser;
    comment["CreateAt"] = createAt.empty() ? timeText(nowSeconds()) : createAt;
    m->comments.push_back(comment);
    m->touch(Store::Table::Comments, std::to_string(id));
    return m->commit() ? id : 0;
}

bool OrchidLocal::addLike(int64_t workId, int64_t userId)
{
    std::lock_guard lock(m->mutex);
    if (!m->findWork(workId) || m->userSummary(userId).is_null())
        return false;
    if (m->likes.insert({ workId, userId }).second)
        m->touchLike(workId, userId);
    return m->commit();
}

} // namespace orchid
