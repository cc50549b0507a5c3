/*
 * Makes sure three topics exist, then adds six people with avatars and published works, files
 * those works and three older ones under the topics, and adds two events. Topic ids are settled
 * first because everything filed later refers to them through an index into the `topics` array.
 * Pictures are drawn in code and stored on the server, and works are made through its calls with
 * each person's token. The older works are found by title, so they must be published before this
 * runs.
 */
#include "DemoTopics.h"
#include "DemoCalls.h"

#include <CoreGraphics/CGContext.h>
#include <Foundation/Json.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using DemoService::call;
using DemoService::drawPicture;

// Components run from 0 to 1, as the CoreGraphics fill colours take them.
struct Colour {
    double r, g, b;
};

// A scene of soft bands under a disc, in the given colours: covers and topic pictures.
std::string scene(double w, double h, Colour sky, Colour ground, Colour disc)
{
    return drawPicture(w, h, false, [&](const CGContextRef& c) {
        for (int band = 0; band < 10; ++band) {
            // Blends from pure sky at the top band (t = 0) to pure ground at the last (t = 1).
            const double t = band / 9.0;
            CGContextSetRGBFillColor(c, sky.r + (ground.r - sky.r) * t, sky.g + (ground.g - sky.g) * t, sky.b + (ground.b - sky.b) * t, 1);
            CGContextFillRect(c, CGRectMake(0, h * band / 10, w, h / 10 + 1));
        }
        CGContextSetRGBFillColor(c, disc.r, disc.g, disc.b, 1);
        CGContextFillEllipseInRect(c, CGRectMake(w * 0.62, h * 0.18, h * 0.3, h * 0.3));
        // The ground colour at 70% keeps the hill visible against the lowest bands, which have
        // nearly the same colour.
        CGContextSetRGBFillColor(c, ground.r * 0.7, ground.g * 0.7, ground.b * 0.7, 1);
        CGContextMoveToPoint(c, 0, h);
        CGContextAddLineToPoint(c, 0, h * 0.72);
        CGContextAddCurveToPoint(c, w * 0.3, h * 0.58, w * 0.6, h * 0.86, w, h * 0.66);
        CGContextAddLineToPoint(c, w, h);
        CGContextClosePath(c);
        CGContextFillPath(c);
    });
}

// An avatar: a head and shoulders in white on a coloured disc.
std::string avatar(Colour back)
{
    // The lower ellipse reaches y = 140 on a picture 120 high, so the edge cuts it off and only
    // the shoulders show.
    return drawPicture(120, 120, true, [&](const CGContextRef& c) {
        CGContextSetRGBFillColor(c, back.r, back.g, back.b, 1);
        CGContextFillRect(c, CGRectMake(0, 0, 120, 120));
        CGContextSetRGBFillColor(c, 1, 1, 1, 0.9);
        CGContextFillEllipseInRect(c, CGRectMake(40, 24, 40, 40));
        CGContextFillEllipseInRect(c, CGRectMake(22, 70, 76, 70));
    });
}

// Only published works count, so a draft with the same title is passed over. Returns 0 when none
// is found, which the caller takes as nothing to file.
int64_t workNamed(const Json& works, const std::string& name)
{
    for (const auto& w : works)
        if (w.value("Name", "") == name && w.value("Status", "") == "Published")
            return w.value("ID", int64_t(0));
    return 0;
}

} // namespace

namespace DemoTopics {

void seed(orchid::OrchidLocal& server)
{
    const std::string img = "demo/topics/";
    // The topics the discover page shows are the active topics; ours join them only when missing.
    Json active = call(server, "GET", "/main/dataflow/ActiveTopics", std::string(), nullptr);
    // Points into `active`, which must live as long as the loop below. Without a "data" array it
    // is null, and all three topics are added.
    const Json* seeded = JSON::array(active, "data");
    struct Topic {
        const char* title;
        const char* description;
        const char* picture;
        Colour sky, ground, disc;
        int64_t id = 0;
    } topics[] = {
        { "春游", "踏青、赏花，记录春天的颜色", "spring.jpg", { 0.55, 0.8, 0.95 }, { 0.45, 0.75, 0.35 }, { 1, 0.85, 0.45 } },
        { "萌宠", "家里的小可爱们", "pets.jpg", { 0.98, 0.82, 0.62 }, { 0.85, 0.55, 0.35 }, { 1, 0.95, 0.8 } },
        { "美食", "一日三餐，认真吃饭", "food.jpg", { 0.95, 0.6, 0.45 }, { 0.7, 0.3, 0.25 }, { 1, 0.9, 0.6 } },
    };
    for (auto& t : topics) {
        if (seeded)
            for (const auto& known : *seeded)
                if (known.value("Title", "") == t.title)
                    t.id = known.value("Id", int64_t(0));
        // A topic found by title keeps its existing id and picture; drawing and adding happen only
        // for those still at 0.
        if (t.id > 0)
            continue;
        const std::string url = server.storePicture(img + t.picture, scene(600, 233, t.sky, t.ground, t.disc), "image/jpeg");
        t.id = server.addTopic({ { "Title", t.title }, { "ThumbnailUrl", url }, { "Description", t.description }, { "Width", 600 }, { "Height", 233 } });
    }

    // More people, each with works of their own under the topics.
    struct Person {
        const char* username;
        const char* nickname;
        const char* introduction;
        Colour colour;
        // Index into `topics`, whose order must therefore not change without changing these
        // numbers.
        int topic;
        std::vector<const char*> works;
    } people[] = {
        { "ajie", "摄影师阿杰", "用镜头记录城市的早晨", { 0.25, 0.45, 0.8 }, 0, { "春天的花市", "樱花大道", "湖边的柳树" } },
        { "xiaoyu", "小雨", "喜欢猫，也喜欢下雨天", { 0.85, 0.45, 0.55 }, 1, { "窗台上的猫", "雨天的橘猫" } },
        { "laochen", "老陈的厨房", "三十年家常菜", { 0.9, 0.55, 0.2 }, 2, { "红烧肉", "周日的饺子", "一碗面" } },
        { "tiantian", "甜甜", "烘焙新手", { 0.95, 0.7, 0.3 }, 2, { "第一个蛋糕" } },
        { "dabai", "大白", "狗狗的日常", { 0.4, 0.7, 0.6 }, 1, { "公园里的大白", "大白洗澡" } },
        { "linlin", "林林", "周末去看山", { 0.35, 0.65, 0.4 }, 0, { "春天的山路", "油菜花田" } },
    };
    int drawn = 0;
    for (const auto& p : people) {
        const int64_t id = server.addUser(p.username, std::string(p.username) + "123", p.nickname);
        const std::string token = server.issueToken(id);
        server.setUserProfile(id, server.storePicture(img + p.username + ".png", avatar(p.colour), "image/png"), std::string(p.introduction));
        for (const char* title : p.works) {
            // The hue uses the count before it is raised and the file name below the count after:
            // the first work gets hue 0 and "work-1.jpg", the eighth hue 0 again but its own
            // "work-8.jpg".
            const double hue = (drawn++ % 7) / 6.0;
            const Topic& t = topics[p.topic];
            // The cover takes the topic's colours, with red scaled from 0.8 to 1 and blue from 1
            // down to 0.8 as the hue grows, so works under one topic look related but not
            // identical.
            const std::string cover = server.storePicture(img + "work-" + std::to_string(drawn) + ".jpg",
                scene(320, 320, { t.sky.r * (0.8 + 0.2 * hue), t.sky.g, t.sky.b * (1 - 0.2 * hue) }, t.ground, t.disc), "image/jpeg");
            Json made = call(server, "POST", "/main/WorkV2/Create", token,
                { { "files", Json::array({ cover }) }, { "themeId", 1 }, { "bgMusic", "" }, { "Title", title }, { "Desc", p.introduction } });
            const int64_t work = JSON::integerOr(JSON::dictionary(made, "data") ? *JSON::dictionary(made, "data") : Json(), "ID", 0);
            // A work that could not be made is left out, and the person's next one is still tried.
            if (work <= 0)
                continue;
            call(server, "POST", "/main/WorkV2/Publish", token, { { "workId", work } });
            server.setWorkTopic(work, t.id);
        }
    }
    // The demo users' own published works join the topics too.
    const Json works = server.state()["works"];
    const std::pair<const char*, int> filed[] = { { "春天的西湖", 0 }, { "我家的猫", 1 }, { "周末的早餐", 2 } };
    for (const auto& [name, topic] : filed)
        if (const int64_t id = workNamed(works, name))
            server.setWorkTopic(id, topics[topic].id);

    // Two events for the share page's picker: 2015-06-30 23:41 UTC and 2015-06-28 10:00 UTC.
    server.addWorkEvent({ { "Status", 1 }, { "Title", "毕业季" }, { "EventWorkRule", "#毕业季#" }, { "Summary", "晒出你的毕业照，和同学们一起留下这个夏天" },
        { "StartTime", "/Date(1435707660000)/" }, { "Duration", "30" }, { "EndTime", "/Date(1438300000000)/" } });
    // Here the times are plain ISO text, while the event above gives them as milliseconds since
    // 1970 inside /Date(...)/, so readers of events meet both forms.
    server.addWorkEvent({ { "Status", 1 }, { "Title", "夏日旅行" }, { "EventWorkRule", "#夏日旅行#" }, { "Summary", "去海边，去山里，去你想去的地方" },
        { "StartTime", "2015-06-28T10:00:00" }, { "Duration", "60" }, { "EndTime", "2015-08-28T10:00:00" } });
}

} // namespace DemoTopics
