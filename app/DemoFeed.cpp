/*
 * Populates the server with users, drawn pictures, two works, and the follows, likes and comments
 * around them. seed() appends eight new users to the members it is given and from then on picks
 * people by their position in that combined list, so the order of both lists decides who does
 * what. Users come first because the calls are signed with their tokens, and the works come before
 * the likes and comments that need their ids.
 */
#include "DemoFeed.h"
#include "DemoCalls.h"

#include <CoreGraphics/CGContext.h>
#include <Foundation/Json.h>

#include <cmath>
#include <functional>

namespace {

using DemoService::call;
using DemoService::drawPicture;

// A face on a coloured ground: the hue tells the users apart.
void avatar(const CGContextRef& c, double size, double hue)
{
    // Three sines about a third of a turn apart (6.28 is a full turn), so the channels peak at
    // different hues. Hue 0 gives about 0.45, 0.88 and 0.01, a green.
    const double r = 0.45 + 0.5 * std::sin(hue * 6.28), g = 0.45 + 0.5 * std::sin(hue * 6.28 + 2.1), b = 0.45 + 0.5 * std::sin(hue * 6.28 + 4.2);
    CGContextSetRGBFillColor(c, r, g, b, 1);
    CGContextFillRect(c, CGRectMake(0, 0, size, size));
    CGContextSetRGBFillColor(c, 1, 0.88, 0.74, 1);
    CGContextFillEllipseInRect(c, CGRectMake(size * 0.28, size * 0.18, size * 0.44, size * 0.44));
    // The shoulders extend to 1.22 of the size and are cut off by the bottom edge.
    CGContextFillEllipseInRect(c, CGRectMake(size * 0.12, size * 0.62, size * 0.76, size * 0.6));
    CGContextSetRGBFillColor(c, 0.15, 0.12, 0.1, 1);
    CGContextFillEllipseInRect(c, CGRectMake(size * 0.4, size * 0.36, size * 0.05, size * 0.05));
    CGContextFillEllipseInRect(c, CGRectMake(size * 0.55, size * 0.36, size * 0.05, size * 0.05));
}

// A seaside at dusk: sky bands, the sun on the horizon, the sea and its glitter.
void seaside(const CGContextRef& c, double w, double h, double t)
{
    // The sky fills the top 55% of the height. `k` runs from 0 at the top to 1 at the horizon,
    // while `t` moves the whole scene from earlier to later in the evening.
    for (int band = 0; band < 16; ++band) {
        const double k = band / 15.0;
        CGContextSetRGBFillColor(c, 0.95 - 0.3 * k * t, 0.55 + 0.2 * k - 0.2 * t, 0.35 + 0.4 * k, 1);
        CGContextFillRect(c, CGRectMake(0, h * 0.55 * band / 16, w, h * 0.55 / 16 + 1));
    }
    CGContextSetRGBFillColor(c, 1, 0.8 - 0.2 * t, 0.3, 1);
    // The sun spans 0.45 to 0.61 of the height, across the horizon at 0.55. The sea has to be
    // painted after it to cover the lower part.
    CGContextFillEllipseInRect(c, CGRectMake(w * (0.3 + 0.3 * t), h * 0.45, h * 0.16, h * 0.16));
    for (int band = 0; band < 10; ++band) {
        const double k = band / 9.0;
        CGContextSetRGBFillColor(c, 0.1 + 0.1 * k, 0.25 + 0.15 * k - 0.1 * t, 0.45 + 0.2 * k, 1);
        CGContextFillRect(c, CGRectMake(0, h * (0.55 + 0.45 * band / 10), w, h * 0.045 + 1));
    }
    CGContextSetRGBFillColor(c, 1, 0.9, 0.6, 0.8);
    // The glitter shifts with `t` by the same 0.3 of the width as the sun, which keeps it
    // underneath. `i % 3` staggers the strokes in three columns.
    for (int i = 0; i < 12; ++i)
        CGContextFillRect(c, CGRectMake(w * (0.32 + 0.3 * t) + (i % 3) * w * 0.04, h * (0.6 + i * 0.03), w * 0.06, 2));
}

} // namespace

namespace DemoFeed {

void seed(orchid::OrchidLocal& server, const std::vector<Member>& members)
{
    // The fixed positions below count on the given members coming first: with three of them,
    // position 3 is the first new user and the list has eleven entries.
    if (members.size() < 3)
        return;
    const std::string img = server.baseURL() + "/img/demo/";
    struct NewUser {
        const char* username;
        const char* nickname;
    } more[] = {
        { "ajie", "阿杰" }, { "xiaoyu", "小雨" }, { "momo", "默默" }, { "dabai", "大白" },
        { "qiqi", "琪琪" }, { "tiantian", "甜甜" }, { "xiaohei", "小黑" }, { "lulu", "露露" },
    };
    std::vector<Member> all = members;
    for (const auto& u : more) {
        const int64_t id = server.addUser(u.username, std::string(u.username) + "123", u.nickname);
        all.push_back({ id, server.issueToken(id) });
    }
    // Everyone gets a drawn avatar.
    for (size_t i = 0; i < all.size(); ++i) {
        const std::string name = "user-" + std::to_string(i + 1) + ".jpg";
        // Dividing by the count keeps the hue below 1, which would repeat the colour of hue 0.
        // With eleven users the step is 1/11.
        const double hue = double(i) / double(all.size());
        server.storePicture("demo/" + name, drawPicture(160, 160, false, [hue](const CGContextRef& c) { avatar(c, 160, hue); }), "image/jpeg");
        call(server, "POST", "/signin/api/User/Personalize", all[i].token, { { "HeadPhoto", img + name } });
    }
    // The four pictures take `t` as 0, 1/3, 2/3 and 1, from early to late dusk.
    for (int i = 1; i <= 4; ++i)
        server.storePicture("demo/feed-" + std::to_string(i) + ".jpg",
            drawPicture(640, 960, false, [i](const CGContextRef& c) { seaside(c, 640, 960, (i - 1) / 3.0); }), "image/jpeg");

    // References into `all` stay valid because the vector no longer grows after this point.
    const Member& me = all[0];
    const Member& ajie = all[3];
    const Member& xiaoyu = all[4];
    // A work of three pages with pictures, and one without pictures (its cover set by hand).
    auto publish = [&](const Member& who, const char* title, const Json& files, const char* cover) {
        Json made = call(server, "POST", "/main/WorkV2/Create", who.token,
            { { "files", files }, { "themeId", 1 }, { "bgMusic", "" }, { "Title", title }, { "Desc", "" } });
        const int64_t id = JSON::integerOr(JSON::dictionary(made, "data") ? *JSON::dictionary(made, "data") : Json(), "ID", 0);
        // The cast keeps both return statements of the lambda at one type, which its deduced
        // return type requires. A result of 0 means that the work was not made.
        if (id <= 0)
            return int64_t(0);
        // The cover is set between creation and publishing, and the title is sent along with it.
        if (cover)
            call(server, "POST", "/main/WorkV2/Setting", who.token, { { "Id", id }, { "Title", title }, { "Thumbnail", img + cover } });
        call(server, "POST", "/main/WorkV2/Publish", who.token, { { "workId", id } });
        return id;
    };
    const int64_t sunset = publish(ajie, "海边的日落", Json::array({ img + "feed-1.jpg", img + "feed-2.jpg", img + "feed-3.jpg" }), nullptr);
    const int64_t words = publish(xiaoyu, "写给夏天的一句话", Json::array(), "feed-4.jpg");

    // The demo account follows two more; four others follow it (xiaoming back: mutual).
    for (const Member* other : { &ajie, &xiaoyu })
        call(server, "POST", "/social/API/follow/add", me.token, { { "userid", other->id } });
    // With three given members, position 1 is one of them and 5 to 7 are new users.
    for (size_t i : { size_t(1), size_t(5), size_t(6), size_t(7) })
        call(server, "POST", "/social/API/follow/add", all[i].token, { { "userid", me.id } });

    // Likes: the sunset by everyone but the demo account (more than a row's seven avatars), the
    // short work by three. Comments on the sunset.
    for (size_t i = 1; i < all.size(); ++i)
        call(server, "POST", "/social/API/comment/add", all[i].token, { { "relateId", sunset }, { "type", 1 } });
    // Likes and comments go through the same call: type 1 is a like, and type 2 a comment with its
    // content.
    for (size_t i : { size_t(2), size_t(5), size_t(8) })
        call(server, "POST", "/social/API/comment/add", all[i].token, { { "relateId", words }, { "type", 1 } });
    // The first column is the commenter's position in `all`, written as text so that both columns
    // fit one array type; stoi turns it back into a number.
    const char* remarks[][2] = { { "1", "太美了,这是哪里?" }, { "5", "下次一起去看日落" }, { "2", "颜色好温柔" } };
    for (const auto& r : remarks)
        call(server, "POST", "/social/API/comment/add", all[size_t(std::stoi(r[0]))].token, { { "relateId", sunset }, { "type", 2 }, { "content", r[1] } });
}

} // namespace DemoFeed
