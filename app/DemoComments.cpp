/*
 * Finds users and published works by name in a snapshot of the server's state and adds comments to
 * the works found. A name that is not found gives id 0, and the comments that depend on it are
 * left out, so partial demo data is enough to run this.
 */
#include "DemoComments.h"

#include <Foundation/Json.h>

#include <cstdlib>
#include <string>

namespace DemoComments {

namespace {

// `users` is an object keyed by the id as text, so a match under "12" returns 12. The first match
// wins.
int64_t userNamed(const Json& users, const std::string& nickname)
{
    for (auto it = users.begin(); it != users.end(); ++it)
        if (it->value("Nickname", "") == nickname)
            return std::strtoll(it.key().c_str(), nullptr, 10);
    return 0;
}

int64_t publishedWork(const Json& works, const std::string& title)
{
    for (const auto& w : works)
        if (w.value("Name", "") == title && w.value("Status", "") == "Published")
            return JSON::integerOr(w, "ID", 0);
    return 0;
}

} // namespace

void seed(orchid::OrchidLocal& server)
{
    const Json state = server.state();
    const Json users = state.value("users", Json::object());
    const Json works = state.value("works", Json::array());
    const int64_t ming = userNamed(users, "小明"), lan = userNamed(users, "兰兰"), folio = userNamed(users, "Folio");
    const int64_t lake = publishedWork(works, "春天的西湖"), cat = publishedWork(works, "我家的猫");
    if (lake > 0 && ming > 0 && lan > 0) {
        // The new comment's id is kept because the next comment is added as an answer to it.
        const int64_t first = server.addComment(lake, lan, "湖边的柳树真好看，下次也想去。", "2015-06-30T09:12:00");
        server.addComment(lake, ming, "三月底去最好，人也不多。", "2015-06-30T10:05:00", first);
        if (folio > 0)
            server.addComment(lake, folio, "第三张的光线很棒!", "2015-07-01T00:40:00");
    }
    if (cat > 0 && ming > 0)
        server.addComment(cat, ming, "胖橘!", "2015-06-29T13:00:00");
}

} // namespace DemoComments
