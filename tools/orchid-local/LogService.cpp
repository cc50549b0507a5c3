// The log service: the client's log records, sent as the gzip of a JSON list.
#include "Service.h"

namespace orchid {

namespace {

Answer uploadLog(Call& c)
{
    auto plain = gunzipBody(c.r.body, 16u << 20);
    auto records = plain ? JSON::parse(*plain) : std::nullopt;
    if (!records || !records->is_array())
        return answer(nullptr, 400, "日志格式错误");
    for (const auto& rec : *records) {
        c.s.logs.push_back(rec);
        c.s.touch(Store::Table::Logs, std::to_string(c.s.logs.size() - 1));
    }
    return answer(Json { { "Received", records->size() } });
}

} // namespace

const RouteTable& logRoutes()
{
    static const RouteTable routes {
        { nullptr, "/api/log/upload", uploadLog, Access::Signed },
    };
    return routes;
}

} // namespace orchid
