/*
 * Draws pictures in code, stores them on the server, and sets up topics, works, avatars and
 * banners that refer to them by URL. The drawing helpers derive colours and shapes from an index
 * instead of random numbers, so a repeated run draws the same pictures. The order in seed()
 * matters: works are filed under the topics, and the banners come last because they need the ids
 * of works already made.
 */
#include "DemoDiscover.h"
#include "DemoCalls.h"

#include <CoreGraphics/CGContext.h>
#include <Foundation/Json.h>
#include <UIKit/NSAttributedString.h>
#include <UIKit/NSStringDrawing.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using DemoService::call;
using DemoService::drawPicture;

struct Palette {
    double r, g, b;
};
const Palette kPalettes[] = {
    { 0.96, 0.55, 0.45 }, { 0.40, 0.70, 0.90 }, { 0.55, 0.80, 0.50 }, { 0.95, 0.78, 0.35 },
    { 0.70, 0.55, 0.90 }, { 0.35, 0.75, 0.75 }, { 0.92, 0.45, 0.65 }, { 0.60, 0.60, 0.65 },
};

// Soft vertical bands from a light tint of the colour down to the colour itself.
void bands(const CGContextRef& c, double w, double h, Palette p)
{
    // `t` runs from 0 at the top to 1 at the bottom, and the tint is 60% of the way to white at
    // the top. A channel of 0.40 starts at 0.40 + 0.60 * 0.6 = 0.76 and ends at 0.40.
    for (int i = 0; i < 16; ++i) {
        const double t = i / 15.0;
        CGContextSetRGBFillColor(c, p.r + (1 - p.r) * 0.6 * (1 - t), p.g + (1 - p.g) * 0.6 * (1 - t), p.b + (1 - p.b) * 0.6 * (1 - t), 1);
        // The extra point of height overlaps the next band, so rounding leaves no gap between
        // them.
        CGContextFillRect(c, CGRectMake(0, h * i / 16, w, h / 16 + 1));
    }
}

// A cover: bands, a round sun and two hills, or circles of confetti, by `kind`.
void cover(const CGContextRef& c, double w, double h, int kind)
{
    // `kind` must not be negative, as the remainder would then index before the table. Kinds 0 and
    // 8 share a palette.
    const Palette p = kPalettes[kind % 8];
    bands(c, w, h, p);
    // Even kinds give the landscape and odd ones the confetti. The topics pass 1, 3, 5 and 7, so
    // they get confetti throughout, while the works pass 0 to 14 and alternate.
    if (kind % 2 == 0) {
        CGContextSetRGBFillColor(c, 1, 0.95, 0.75, 0.9);
        // Both sides come from the width, which keeps the sun round when the picture is not
        // square.
        CGContextFillEllipseInRect(c, CGRectMake(w * 0.55, h * 0.15, w * 0.25, w * 0.25));
        // The second hill starts further right and lower, and is painted over the first. Both
        // reach below the bottom edge, so only their tops show.
        for (int hill = 0; hill < 2; ++hill) {
            CGContextSetRGBFillColor(c, p.r * 0.5 + 0.1 * hill, p.g * 0.6 + 0.15 * hill, p.b * 0.5, 1);
            CGContextFillEllipseInRect(c, CGRectMake(-w * 0.3 + hill * w * 0.5, h * (0.62 + 0.08 * hill), w * 1.1, h * 0.7));
        }
    } else {
        for (int i = 0; i < 14; ++i) {
            // fmod folds the scattered positions back into the picture. For kind 1 and i 0 at 296
            // x 120, x is 37 * 7.3 = 270.1 and y is 328.6 less twice 120, or 88.6.
            const double x = std::fmod(37.0 * (i + kind) * 7.3, w), y = std::fmod(53.0 * (i + 2 * kind) * 3.1, h);
            // Radii range from 10 to 37; kind 1 and i 0 give 13.
            const double r = 10 + (i * 7 + kind * 3) % 28;
            CGContextSetRGBFillColor(c, 1, 1, 1, 0.25 + 0.05 * (i % 4));
            CGContextFillEllipseInRect(c, CGRectMake(x - r, y - r, 2 * r, 2 * r));
        }
    }
}

// A banner: bands, a ribbon of circles and its headline in white.
void banner(const CGContextRef& c, double w, double h, int kind, const std::string& headline, const std::string& line)
{
    // The step of 3 gives banners 0, 1 and 2 the palettes 0, 3 and 6.
    const Palette p = kPalettes[(kind * 3) % 8];
    bands(c, w, h, p);
    for (int i = 0; i < 9; ++i) {
        const double r = h * (0.18 + 0.04 * (i % 3));
        CGContextSetRGBFillColor(c, 1, 1, 1, 0.18);
        // sin(i) takes radians, so the centres wave between 0.05 and 0.55 of the height. At a
        // width of 640 they run from x 352 to 659, the last one past the right edge.
        CGContextFillEllipseInRect(c, CGRectMake(w * 0.55 + i * w * 0.06 - r, h * (0.3 + 0.25 * std::sin(i)) - r, 2 * r, 2 * r));
    }
    // Type sizes follow the height: a banner 200 high gets 48 for the headline and 22 for the line
    // below.
    NSAttributes big { { NSFontAttributeName, UIFont::fontWithName("FZLanTingHei-L-GBK", h * 0.24) }, { NSForegroundColorAttributeName, UIColor::whiteColor() } };
    NSAttributes small { { NSFontAttributeName, UIFont::fontWithName("FZLanTingHei-L-GBK", h * 0.11) }, { NSForegroundColorAttributeName, UIColor::colorWithWhite(1, 0.9) } };
    NSStringDrawing::drawAtPoint(headline, CGPointMake(w * 0.07, h * 0.26), big);
    NSStringDrawing::drawAtPoint(line, CGPointMake(w * 0.07, h * 0.60), small);
}

std::string avatar(int kind)
{
    return drawPicture(160, 160, false, [kind](const CGContextRef& c) {
        // 5 and 8 have no common factor, so eight consecutive kinds go through all eight palettes
        // before one repeats.
        const Palette p = kPalettes[(kind * 5 + 1) % 8];
        bands(c, 160, 160, p);
        CGContextSetRGBFillColor(c, 1, 0.93, 0.85, 1);
        CGContextFillEllipseInRect(c, CGRectMake(50, 30, 60, 60));
        CGContextSetRGBFillColor(c, p.r * 0.6, p.g * 0.6, p.b * 0.6, 1);
        // The shoulders reach down to y 200 and are cut off by the 160-point picture.
        CGContextFillEllipseInRect(c, CGRectMake(25, 100, 110, 100));
    });
}

} // namespace

namespace DemoDiscover {

void seed(orchid::OrchidLocal& server, const std::vector<int64_t>& authors)
{
    // Also protects the remainder by authors.size() further down from dividing by zero.
    if (authors.empty())
        return;
    const std::string img = server.baseURL() + "/img/";
    struct Topic {
        int64_t id;
        const char* title;
        const char* description;
    } topics[] = {
        { 101, "春游", "春天里出去走走" },
        { 102, "美食", "好吃的都在这里" },
        { 103, "萌宠", "家里的小可爱" },
        { 104, "旅行", "路上的风景" },
    };
    Json topicList = Json::array();
    for (int i = 0; i < 4; ++i) {
        const std::string name = "demo/topic-" + std::to_string(i + 1) + ".jpg";
        // Drawn at 296 x 120, twice the 148 x 60 that the topic entry declares.
        server.storePicture(name, drawPicture(296, 120, false, [i](const CGContextRef& c) { cover(c, 296, 120, i * 2 + 1); }), "image/jpeg");
        topicList.push_back(Json { { "Id", topics[i].id }, { "Title", topics[i].title }, { "ThumbnailUrl", img + name }, { "Width", 148 },
            { "Height", 60 }, { "Description", topics[i].description }, { "FeelingUrl", nullptr } });
    }
    server.setDiscoverTopics(topicList);

    // Works filed under the topics, by the authors in turn, each with a cover of its own.
    static const char* titles[] = { "湖边的柳树", "樱花大道", "山顶看日出", "外婆的红烧肉", "周末的蛋糕", "一碗热汤面", "小橘睡午觉", "狗狗学握手",
        "两只兔子", "海边的小镇", "古城的夜", "雪山下的湖", "绿皮火车", "草原上的云", "老街的早晨" };
    std::vector<int64_t> made;
    for (int i = 0; i < 15; ++i) {
        const int64_t author = authors[static_cast<size_t>(i) % authors.size()];
        const std::string token = server.issueToken(author);
        const std::string name = "demo/cover-" + std::to_string(i + 1) + ".jpg";
        server.storePicture(name, drawPicture(320, 320, false, [i](const CGContextRef& c) { cover(c, 320, 320, i); }), "image/jpeg");
        Json created = call(server, "POST", "/main/WorkV2/Create", token,
            { { "files", Json::array({ img + name }) }, { "themeId", 1 }, { "bgMusic", "" }, { "Title", titles[i] }, { "Desc", "" } });
        const Json* data = JSON::dictionary(created, "data");
        // Without a usable id the work is skipped, so `made` can end up shorter than the list of
        // titles.
        const int64_t id = data ? JSON::integerOr(*data, "ID", 0) : 0;
        if (id <= 0)
            continue;
        call(server, "POST", "/main/WorkV2/Publish", token, { { "workId", id } });
        // Three works go to each of the first three topics. Works 12 to 14 would give index 4,
        // which min() holds at 3, so the last topic gets six.
        server.setWorkTopic(id, topics[std::min(i / 3, 3)].id);
        made.push_back(id);
    }

    // Avatars for the people strip.
    for (size_t k = 0; k < authors.size(); ++k) {
        const std::string name = "demo/avatar-" + std::to_string(k + 1) + ".jpg";
        server.storePicture(name, avatar(static_cast<int>(k)), "image/jpeg");
        call(server, "POST", "/signin/api/User/Personalize", server.issueToken(authors[k]), { { "HeadPhoto", img + name } });
    }

    // The banners: the page of a work, a template, a work to play.
    if (made.size() >= 3) {
        struct Banner {
            int type;
            const char* headline;
            const char* line;
        } banners[] = {
            { 0, "春日出游季", "看看大家的春天" },
            { 1, "用模板做一本相册", "一键复制, 换上你的照片" },
            { 2, "本周精选", "山顶看日出" },
        };
        Json list = Json::array();
        for (int i = 0; i < 3; ++i) {
            const std::string name = "demo/banner-" + std::to_string(i + 1) + ".jpg";
            server.storePicture(name, drawPicture(640, 200, false, [&, i](const CGContextRef& c) { banner(c, 640, 200, i, banners[i].headline, banners[i].line); }),
                "image/jpeg");
            Json b { { "Thumbnail", img + name }, { "Type", banners[i].type } };
            // The type decides the fields: 0 carries only a Url, 2 only a WorkId, and 1 carries
            // both.
            if (banners[i].type == 0)
                b["Url"] = server.baseURL() + "/main/" + std::to_string(made[0]);
            if (banners[i].type == 1) {
                b["Url"] = server.baseURL() + "/main/Banner/Work";
                b["WorkId"] = made[1];
            }
            if (banners[i].type == 2)
                b["WorkId"] = made[2];
            list.push_back(b);
        }
        server.setDiscoverBanners(list);
    }
}

} // namespace DemoDiscover
