// The social service: the feed of followed users, comments and likes, follows, user summaries.
#include "Service.h"

#include <algorithm>

namespace orchid {

namespace {

using T = Store::Table;

// The work's author hears of a like (1), comment (2) or reply (3) by someone else through the
// message service: one interaction message waits for them.
void queueInteraction(OrchidLocal::Impl& s, const Json& work, int64_t relate, int64_t who, int64_t type, const std::string& content, const Json& createAt)
{
    // A work without a UserId gives 0 and has nobody to tell.
    const int64_t author = toInt(work.value("UserId", Json(0)));
    if (author == 0 || author == who)
        return;
    Json msg = Json::object();
    // Name and picture are copied in now, so a message still waiting keeps showing them as they
    // were at the time of the like or comment.
    msg["Commenter"] = Json { { "Id", who }, { "Nickname", s.userSummary(who).value("Nickname", "") }, { "HeadPhoto", s.userSummary(who).value("HeadPhoto", Json(nullptr)) } };
    msg["Comment"] = Json { { "Content", content }, { "Type", type }, { "CreateAt", createAt } };
    msg["Work"] = Json { { "Id", relate }, { "Title", work.value("Name", "") }, { "Thumbnail", work.value("Thumbnail", "") } };
    // Messages queue per author in order of arrival, and the touched key is the author's id, not
    // one of the message.
    s.pendingMessages[author].push_back(msg);
    s.touch(T::Messages, std::to_string(author));
}

// A like (type 1), a comment (2) or a reply (3) on a work.
Answer addComment(Call& c)
{
    auto& s = c.s;
    int64_t relate = intParam(c.p, "relateId");
    int64_t type = intParam(c.p, "type");
    // Looked up before anything is stored, so a like or comment on an unknown work leaves no
    // trace.
    Json* work = s.findWork(relate);
    if (!work)
        return noSuchWork();
    if (type == 1) {
        // A second like of the same work changes nothing and tells nobody.
        if (s.likes.insert({ relate, c.me }).second) {
            // Same order as in the likes set: the work's id, then the user's.
            s.touchLike(relate, c.me);
            queueInteraction(s, *work, relate, c.me, 1, "", timeText(nowSeconds()));
        }
        return answer();
    }
    std::string content = c.p.value("content", "");
    if (content.empty())
        return answer(nullptr, 400, "评论内容不能为空");
    Json comment = Json::object();
    comment["Id"] = s.ids.nextCommentId++;
    comment["RelateId"] = relate;
    // The stored type follows from the presence of replyId, not from the type sent: a call with
    // type 2 and a replyId is kept as 3, and the author's message carries that 3 too.
    comment["Type"] = c.p.contains("replyId") ? 3 : 2;
    comment["Content"] = content;
    // A snapshot of the commenter for display. deleteComment checks ownership by the separate
    // UserId.
    comment["User"] = s.userSummary(c.me);
    comment["UserId"] = c.me;
    comment["ReplyId"] = intParam(c.p, "replyId");
    comment["ReplyUserId"] = intParam(c.p, "replyUserId");
    comment["CreateAt"] = timeText(nowSeconds());
    s.comments.push_back(comment);
    s.touch(T::Comments, std::to_string(comment["Id"].get<int64_t>()));
    queueInteraction(s, *work, relate, c.me, comment["Type"].get<int64_t>(), content, comment["CreateAt"]);
    return answer(comment);
}

// relateId carries several ids as text, and each id that idList yields gives one entry. c.me is
// passed along so that the totals can be worked out for the caller.
Answer totalList(Call& c)
{
    Json list = Json::array();
    for (int64_t id : idList(c.p.value("relateId", "")))
        list.push_back(c.s.totals(id, c.me));
    return answer(list);
}

// A comment goes only when both its id and its writer match. Someone else's comment therefore gets
// the same 404 as one that does not exist.
Answer deleteComment(Call& c)
{
    int64_t id = intParam(c.p, "Id");
    Json kept = Json::array();
    bool removed = false;
    // The comments to keep are copied to a new array, which avoids erasing from the array the loop
    // is walking.
    for (const auto& comment : c.s.comments) {
        if (toInt(comment["Id"]) == id && toInt(comment["UserId"]) == c.me) {
            removed = true;
            continue;
        }
        kept.push_back(comment);
    }
    c.s.comments = kept;
    if (!removed)
        return answer(nullptr, 404, "评论不存在");
    c.s.touch(T::Comments, std::to_string(id));
    return answer();
}

// Carries out both follow and unfollow. The ids may come under either spelling of the parameter
// and need not be a string: a JSON number 42 is dumped to the text 42 before idList splits it.
Answer changeFollows(Call& c, bool add)
{
    Json ids = c.p.contains("userid") ? c.p["userid"] : c.p.value("userId", Json(""));
    int changedCount = 0;
    for (int64_t other : idList(ids.is_string() ? ids.get<std::string>() : ids.dump())) {
        // Zero, the caller and unknown users are passed over without failing the rest of the list.
        if (other != 0 && other != c.me && c.s.users.contains(std::to_string(other))) {
            if (add)
                c.s.follows.insert({ c.me, other });
            else
                c.s.follows.erase({ c.me, other });
            c.s.touchFollow(c.me, other);
            // Counts valid targets, not real changes, so following someone twice still succeeds.
            // The 404 comes only when no id in the list was usable.
            ++changedCount;
        }
    }
    return changedCount ? answer() : answer(nullptr, 404, "用户不存在");
}
Answer follow(Call& c) { return changeFollows(c, true); }
Answer unfollow(Call& c) { return changeFollows(c, false); }

Answer followTotal(Call& c) { return answer(c.s.followTotals(c.me)); }

// Without a userId the caller is described. If that leaves 0, there is no user to describe and the
// answer asks for a sign-in. Type is the relation seen from the caller towards the other user.
Answer userSummary(Call& c)
{
    int64_t who = c.p.contains("userId") ? toInt(c.p["userId"]) : c.me;
    if (who == 0)
        return signInFirst();
    Json user = c.s.userSummary(who);
    if (user.is_null())
        return answer(nullptr, 404, "用户不存在");
    Json d = Json::object();
    d["User"] = user;
    d["Total"] = c.s.followTotals(who);
    d["Type"] = c.s.relation(c.me, who);
    return answer(d);
}

} // namespace

// The adding, deleting and following handlers rely on c.me being a real user, so they need the
// user access. Loosening one to signedCall would take that guarantee away.
const RouteTable& socialRoutes()
{
    constexpr Access signedCall = Access::Signed, user = Access::SignedIn;
    static const RouteTable routes {
        { nullptr, "/api/dynamic/latest", feedLatest, user },
        { nullptr, "/api/comment/add", addComment, user },
        { nullptr, "/api/comment/like", feedLikers, signedCall },
        { nullptr, "/api/total/list", totalList, signedCall },
        { nullptr, "/api/comment/index", commentPage, signedCall },
        { nullptr, "/api/comment", commentPage, signedCall },
        { nullptr, "/api/comment/delete", deleteComment, user },
        { nullptr, "/api/follower/index", feedFollowers, signedCall },
        { nullptr, "/api/following", feedFollowing, signedCall },
        { nullptr, "/api/follow/add", follow, user },
        { nullptr, "/api/follow/cancel", unfollow, user },
        { nullptr, "/api/follow/total", followTotal, user },
        { nullptr, "/api/user/summary", userSummary, signedCall },
    };
    return routes;
}

} // namespace orchid
