/*
 * Creates five works for one account through the server's own calls, using the token it is given.
 * Each work is created first, because its id is needed by every later step: publishing,
 * visibility, age and the legacy mark. A work whose creation yields no id is skipped, and the rest
 * still go ahead.
 */
#include "DemoProfile.h"
#include "DemoCalls.h"

#include <Foundation/Json.h>

namespace {

using DemoService::call;

constexpr int64_t kDay = 24 * 3600;

} // namespace

namespace DemoProfile {

void seed(orchid::OrchidLocal& server, int64_t userId, const std::string& token)
{
    (void)userId;
    // The file names below are pictures DemoService::start has already stored, so nothing is drawn
    // here.
    const std::string img = server.baseURL() + "/img/demo/";
    struct Work {
        const char* title;
        const char* description;
        const char* pictures[2];
        int64_t visibility; // 0: a draft
        // 0 leaves the work's age alone; 3 * kDay + 3600, for example, is 262800 seconds, an hour
        // more than three days.
        int64_t age;        // seconds before now
        bool legacy;
    } works[] = {
        { "去年的旅行", "第一版做的", { "trip-2.jpg", nullptr }, 2, 12 * kDay, true },
        { "带密码的相册", "密码 1234", { "cat-1.jpg", "cat-2.jpg" }, 4, 3 * kDay, false },
        { "朋友们的聚会", "只给朋友看", { "breakfast.jpg", nullptr }, 3, 3 * kDay + 3600, false },
        { "只给自己看", "私人的", { "spring-2.jpg", "spring-3.jpg" }, 2, kDay, false },
        { "周末计划", "还没写完", { "spring-1.jpg", nullptr }, 0, 0, false },
    };
    for (const auto& w : works) {
        Json files = Json::array();
        for (const char* p : w.pictures)
            if (p)
                files.push_back(img + p);
        Json made = call(server, "POST", "/main/WorkV2/Create", token,
            { { "files", files }, { "themeId", 1 }, { "bgMusic", "" }, { "Title", w.title }, { "Desc", w.description } });
        const Json* data = JSON::dictionary(made, "data");
        const int64_t id = data ? JSON::integerOr(*data, "ID", 0) : 0;
        if (id <= 0)
            continue;
        // A draft skips both calls. The others are published first and then given their
        // visibility, with a password sent only for value 4.
        if (w.visibility > 0) {
            call(server, "POST", "/main/WorkV2/Publish", token, { { "workId", id } });
            Json visibility { { "workId", id }, { "Visibility", w.visibility } };
            if (w.visibility == 4)
                visibility["accessPwd"] = "1234";
            call(server, "POST", "/main/WorkV2/VisibilityWork", token, visibility);
        }
        if (w.age > 0)
            (void)server.setWorkAge(id, w.age); // a younger work only moves the day column
        if (w.legacy)
            (void)server.setWorkLegacy(id, true); // without the mark the work opens like the others
    }
}

} // namespace DemoProfile
