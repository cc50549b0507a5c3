/*
 * Gives the server three notices, then a like, three comments (one a reply) and three queued
 * messages telling the demo account about them. Users and the work are looked up by nickname and
 * title in a snapshot of the server's state, so they must exist beforehand. The ids found there go
 * into both the stored entries and the messages, which keeps the two sides in step.
 */
#include "DemoMessages.h"

#include <Foundation/Json.h>

#include <cstdlib>
#include <string>

namespace DemoMessages {

namespace {

// The users object is keyed by id as decimal text, so the key is parsed to get the number. Returns
// 0 when nobody has the nickname, and `summary` is then left untouched.
int64_t userNamed(const Json& users, const std::string& nickname, Json* summary = nullptr)
{
    for (auto it = users.begin(); it != users.end(); ++it)
        if (it->value("Nickname", "") == nickname) {
            if (summary)
                *summary = *it;
            return std::strtoll(it.key().c_str(), nullptr, 10);
        }
    return 0;
}

// The result points into `works`, so the caller must keep that array alive and unchanged while
// using it. Null means no work has both this title and this owner.
const Json* workTitled(const Json& works, int64_t owner, const std::string& title)
{
    for (const auto& w : works)
        if (w.value("Name", "") == title && JSON::integerOr(w, "UserId", 0) == owner)
            return &w;
    return nullptr;
}

Json message(int64_t who, const Json& user, int64_t type, const std::string& content, const std::string& createAt, const Json& work)
{
    return { { "Commenter", { { "Id", who }, { "Nickname", user.value("Nickname", "") }, { "HeadPhoto", user.value("HeadPhoto", Json(nullptr)) } } },
        { "Comment", { { "Content", content }, { "Type", type }, { "CreateAt", createAt } } },
        { "Work", { { "Id", JSON::integerOr(work, "ID", 0) }, { "Title", work.value("Name", "") }, { "Thumbnail", work.value("Thumbnail", "") } } } };
}

} // namespace

void seed(orchid::OrchidLocal& server)
{
    // Notices, oldest first (the list is answered after the stored "lastId").
    server.addNotice({ { "ID", 1 }, { "Title", "欢迎" }, { "Content", "欢迎来到Folio！把照片做成会动的作品，分享给朋友们。" }, { "Thumbnail", "" }, { "Url", "" } });
    server.addNotice({ { "ID", 2 }, { "Title", "新功能" },
        { "Content", "作品现在可以只给自己或好友看了：在作品的更多菜单里选择“隐私”，还可以为作品设置密码。" }, { "Thumbnail", "" }, { "Url", "" } });
    server.addNotice({ { "ID", 3 }, { "Title", "维护" },
        { "Content", "系统将于7月3日凌晨2点至4点进行例行维护，届时作品的发布、评论与点赞会暂停，给您带来的不便敬请谅解。" }, { "Thumbnail", nullptr }, { "Url", "" } });

    const Json state = server.state();
    const Json users = state.value("users", Json::object());
    const Json works = state.value("works", Json::array());
    Json ming, lan;
    const int64_t folio = userNamed(users, "Folio"), mingId = userNamed(users, "小明", &ming), lanId = userNamed(users, "兰兰", &lan);
    const Json* trip = workTitled(works, folio, "第一次旅行");
    // The notices above are already added when this returns early; only the like, comments and
    // messages depend on the lookups.
    if (!trip || mingId == 0 || lanId == 0)
        return;
    const int64_t tripId = JSON::integerOr(*trip, "ID", 0);
    // What the messages stand for, as the stand-in keeps them (times in UTC; the demo's "now" is
    // 2015-07-01 01:41 UTC).
    server.addLike(tripId, mingId);
    server.addComment(tripId, lanId, "拍得真好!", "2015-07-01T01:40:30");
    // This comment's id is kept because the next call passes it on, which makes that comment a
    // reply to this one.
    const int64_t own = server.addComment(tripId, folio, "第一次去，拍了好多。", "2015-06-30T05:00:00");
    server.addComment(tripId, mingId, "下次带上我", "2015-06-30T06:20:00", own);
    // Type 1 is the like, with empty content, 2 the comment and 3 the reply; texts and times
    // repeat those stored above.
    server.queueMessages(folio, Json::array({
        message(mingId, ming, 3, "下次带上我", "2015-06-30T06:20:00.000", *trip),
        message(mingId, ming, 1, "", "2015-07-01T01:39:00.000", *trip),
        message(lanId, lan, 2, "拍得真好!", "2015-07-01T01:40:30.000", *trip),
    }));
}

} // namespace DemoMessages
