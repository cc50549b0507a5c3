// The message service: the interaction messages waiting for a user, each answered once.
#include "Service.h"

namespace orchid {

namespace {

Answer waitingMessages(Call& c)
{
    Json body = Json::array();
    auto it = c.s.pendingMessages.find(c.me);
    if (it != c.s.pendingMessages.end()) {
        body = it->second;
        c.s.pendingMessages.erase(it);
        c.s.touch(Store::Table::Messages, std::to_string(c.me));
    }
    return answer(Json { { "msgType", 1 }, { "msgBody", body } });
}

} // namespace

const RouteTable& messageRoutes()
{
    static const RouteTable routes {
        { nullptr, "/api/comment", waitingMessages, Access::SignedIn },
    };
    return routes;
}

} // namespace orchid
