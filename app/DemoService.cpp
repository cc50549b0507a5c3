/*
 * Starts the local server and, when its store is empty, fills it with users, drawn pictures, works
 * and follows. The works are made by calling the server's own endpoints with each user's token,
 * while users and pictures are put in directly. A separate work shows one page per element family:
 * its pictures are stored first, then layouts built from the page descriptions, then the pages
 * themselves. The other demo modules run from start() in a fixed order, since they reuse the
 * users, pictures and works made before them.
 */
#include "DemoService.h"
#include "DemoCalls.h"
#include "DemoFeed.h"
#include "DemoDiscover.h"
#include "DemoComments.h"
#include "DemoMessages.h"
#include "DemoTopics.h"
#include "DemoProfile.h"

#include <LayoutCatalogue.h>

#include <CoreGraphics/CGContext.h>
#include <Foundation/Json.h>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

using DemoService::call;
using DemoService::drawPicture;

// The three texts are borrowed pointers and must outlive the object; string literals and the
// static demo account do. `id` and `token` stay empty until start() has registered the user.
struct DemoUser {
    const char* username;
    const char* password;
    const char* nickname;
    int64_t id = 0;
    std::string token;
};

// --- The work of every element family -------------------------------------------------------------

// A landscape: sky bands, a sun and rolling hills; `hue` shifts the colours from photo to photo.
void landscape(const CGContextRef& c, double w, double h, double hue)
{
    // Twelve bands cover the upper 60% of the picture, with t running from 0 at the top to 1 at
    // the last band. Each is one unit taller than its share, so rounding leaves no gap between
    // neighbours.
    for (int band = 0; band < 12; ++band) {
        const double t = band / 11.0;
        CGContextSetRGBFillColor(c, 0.35 + 0.4 * t * hue, 0.55 + 0.3 * t, 0.95 - 0.25 * t * hue, 1);
        CGContextFillRect(c, CGRectMake(0, h * 0.6 * band / 12, w, h * 0.6 / 12 + 1));
    }
    CGContextSetRGBFillColor(c, 1, 0.85, 0.4, 1);
    CGContextFillEllipseInRect(c, CGRectMake(w * (0.15 + 0.5 * hue), h * 0.12, h * 0.14, h * 0.14));
    // Hills are painted from back to front, with base lines at 0.55, 0.67 and 0.79 of the height,
    // so each later one covers the foot of the one before.
    for (int hill = 0; hill < 3; ++hill) {
        const double base = h * (0.55 + 0.12 * hill);
        CGContextSetRGBFillColor(c, 0.2 + 0.1 * hill, 0.45 + 0.12 * hill - 0.1 * hue, 0.25 + 0.05 * hill, 1);
        CGContextMoveToPoint(c, 0, h);
        CGContextAddLineToPoint(c, 0, base);
        // Wider pictures get more humps instead of stretched ones: 640 by 960 gives int(1.11) + 2
        // = 3, and 2000 by 1000 gives int(3.33) + 2 = 5.
        const int humps = int(w / (h * 0.6)) + 2;
        for (int i = 0; i < humps; ++i) {
            const double x0 = w * i / humps, x1 = w * (i + 1) / humps;
            // The sine varies the height between 0.02 and 0.14 of h above the base, so
            // neighbouring humps differ, yet the same hue always draws the same picture.
            const double top = base - h * (0.08 + 0.06 * std::sin(i * 1.7 + hill + hue * 3));
            // Each curve starts and ends on the base line, so the humps join up. Both control
            // points lie at `top`, which the curve only approaches: its peak is three quarters of
            // the way there.
            CGContextAddCurveToPoint(c, x0 + (x1 - x0) * 0.3, top, x0 + (x1 - x0) * 0.7, top, x1, base);
        }
        CGContextAddLineToPoint(c, w, h);
        CGContextClosePath(c);
        CGContextFillPath(c);
    }
}

// The pictures of the demo work, served by the stand-in; returns name -> address.
Json storeElementPictures(orchid::OrchidLocal& server)
{
    Json at = Json::object();
    // The keys "photo-1" to "photo-4" are what elementPages and addElementWork look up. The hue (i
    // - 1) / 3.0 runs 0, 1/3, 2/3, 1, so the four photos differ.
    for (int i = 1; i <= 4; ++i) {
        const std::string name = "demo/elements/photo-" + std::to_string(i) + ".jpg";
        at["photo-" + std::to_string(i)] = server.storePicture(name,
            drawPicture(640, 960, false, [i](const CGContextRef& c) { landscape(c, 640, 960, (i - 1) / 3.0); }), "image/jpeg");
    }
    at["panorama"] = server.storePicture("demo/elements/panorama.jpg",
        drawPicture(2000, 1000, false, [](const CGContextRef& c) { landscape(c, 2000, 1000, 0.4); }), "image/jpeg");
    // The mask: opaque inside a round window, clear outside it.
    at["mask"] = server.storePicture("demo/elements/mask-round.png", drawPicture(300, 300, true, [](const CGContextRef& c) {
        CGContextSetRGBFillColor(c, 1, 1, 1, 1);
        CGContextFillEllipseInRect(c, CGRectMake(10, 10, 280, 280));
    }));
    // A landscape under a 45% black veil, which makes the white play triangle stand out.
    at["video"] = server.storePicture("demo/elements/video.png", drawPicture(640, 360, true, [](const CGContextRef& c) {
        landscape(c, 640, 360, 0.8);
        CGContextSetRGBFillColor(c, 0, 0, 0, 0.45);
        CGContextFillRect(c, CGRectMake(0, 0, 640, 360));
        CGContextSetRGBFillColor(c, 1, 1, 1, 0.9);
        CGContextMoveToPoint(c, 290, 130);
        CGContextAddLineToPoint(c, 370, 180);
        CGContextAddLineToPoint(c, 290, 230);
        CGContextClosePath(c);
        CGContextFillPath(c);
    }));
    // Two circles of 120 and a rectangle between their centres, from x 60 to 340, form a pill; the
    // corners stay clear because the picture has alpha. Three white bars take the place of
    // lettering.
    at["button"] = server.storePicture("demo/elements/signup-button.png", drawPicture(400, 120, true, [](const CGContextRef& c) {
        CGContextSetRGBFillColor(c, 254 / 255.0, 36 / 255.0, 84 / 255.0, 1);
        CGContextFillEllipseInRect(c, CGRectMake(0, 0, 120, 120));
        CGContextFillEllipseInRect(c, CGRectMake(280, 0, 120, 120));
        CGContextFillRect(c, CGRectMake(60, 0, 280, 120));
        CGContextSetRGBFillColor(c, 1, 1, 1, 1);
        for (int i = 0; i < 3; ++i)
            CGContextFillRect(c, CGRectMake(120, 34 + i * 22, 160, 10));
    }));
    // The pages' surface: a dark evening gradient the white texts stand out on.
    at["page"] = server.storePicture("demo/elements/page.jpg", drawPicture(640, 1008, false, [](const CGContextRef& c) {
        // Each band is 1008 / 48 = 21 units high, plus one of overlap against seams.
        for (int band = 0; band < 48; ++band) {
            const double t = band / 47.0;
            CGContextSetRGBFillColor(c, 0.16 + 0.30 * t, 0.14 + 0.08 * t, 0.32 - 0.06 * t, 1);
            CGContextFillRect(c, CGRectMake(0, 1008.0 * band / 48, 640, 1008.0 / 48 + 1));
        }
    }), "image/jpeg");
    // The map element shows the map service's picture of its place.
    at["map"] = server.baseURL() + "/map/static?center=120.155000,30.250000&zoom=16&size=148x156";
    return at;
}

// Builds the fields common to all slots, then copies `more` over them, so a key given in `more`
// replaces the default of the same name, such as "R".
Json slot(int category, double x, double y, double w, double h, Json more = Json::object())
{
    Json s = { { "Category", category }, { "X", x }, { "Y", y }, { "W", w }, { "H", h }, { "R", 0 } };
    for (auto it = more.begin(); it != more.end(); ++it)
        s[it.key()] = it.value();
    return s;
}

// One description serves twice in addElementWork: once for the layout entry and once for the page
// that uses it, so a change to a slot reaches both.
struct ElementPage {
    int64_t layoutId;
    const char* label;
    Json slots; // the layout's slots; the page's media are the same with their content
};

// One page per element family, each on a catalogue layout of its own (IDs 9101 to 9108).
std::vector<ElementPage> elementPages(const Json& pic)
{
    // The form of the sign-up element: two groups of fields the author switches on and off.
    const char* form = R"({"basic":{"Title":"基本信息","description":"报名者必须填写的内容","FieldsItem":[{"姓名":1},{"电话":1},{"微信性别":0}]},)"
                       R"("more":{"Title":"更多信息","description":"可按需要打开","FieldsItem":[{"邮箱":0},{"公司":0},{"职位":0}]}})";
    // Positions are in a 320 by 504 page, which the panorama fills and the 640 by 1008 page
    // picture covers at double size. Every `pic` key read here has to be one storeElementPictures
    // sets. On the second page the mask has the same frame and MediaGroup as the photo; keep them
    // equal when moving either.
    return {
        { 9101, "文字", Json::array({
            slot(1, 20, 40, 280, 40, { { "Text", "元素一览" }, { "MaxLength", 20 }, { "Type", 1 } }),
            slot(7, 40, 120, 240, 70, { { "Text", "每种元素一页" }, { "Size", 30 }, { "Color", "#FE2454" }, { "MaxLength", 20 }, { "Type", 1 } }),
            slot(56, 20, 230, 280, 180, { { "Text", "多行文字:轻点这里,写下这一页想说的话。" }, { "MaxLength", 200 }, { "Type", 1 } }) }) },
        { 9102, "图片与遮罩", Json::array({
            slot(2, 40, 80, 240, 240, { { "Uri", pic["photo-2"] }, { "OriginalImage", pic["photo-2"] }, { "MediaGroup", 1 }, { "Type", 1 } }),
            slot(60, 40, 80, 240, 240, { { "Uri", pic["mask"] }, { "MediaGroup", 1 }, { "SpecialMask", true }, { "Type", 1 } }),
            slot(1, 20, 360, 280, 40, { { "Text", "圆形遮罩里的照片" }, { "MaxLength", 20 }, { "Type", 1 } }) }) },
        { 9103, "多图", Json::array({
            slot(8, 0, 60, 320, 380, { { "Type", 1 }, { "MediaItems", Json::array({
                { { "Category", 2 }, { "Type", 1 }, { "Uri", pic["photo-1"] }, { "OriginalImage", pic["photo-1"] }, { "X", 0 }, { "Y", 0 }, { "W", 320 }, { "H", 380 } },
                { { "Category", 2 }, { "Type", 1 }, { "Uri", pic["photo-3"] }, { "OriginalImage", pic["photo-3"] }, { "X", 0 }, { "Y", 0 }, { "W", 320 }, { "H", 380 } },
                { { "Category", 2 }, { "Type", 1 }, { "Uri", pic["photo-4"] }, { "OriginalImage", pic["photo-4"] }, { "X", 0 }, { "Y", 0 }, { "W", 320 }, { "H", 380 } } }) } }) }) },
        { 9104, "替换图", Json::array({ slot(9, 30, 60, 260, 380, { { "Uri", pic["photo-3"] }, { "Type", 1 } }) }) },
        { 9105, "地图", Json::array({
            slot(3, 80, 140, 160, 150, { { "Uri", pic["map"] }, { "Text", "120.155$30.25$16$中心广场$镜城市解放街1号" }, { "Type", 1 } }) }) },
        { 9106, "视频", Json::array({
            slot(5, 20, 160, 280, 158, { { "Uri", pic["video"] }, { "ActionLink", "http://v.youku.com/v_show/id_XMTI5NzI0ODQ0.html" }, { "Type", 1 } }) }) },
        { 9107, "报名", Json::array({
            slot(11, 60, 200, 200, 60, { { "Uri", pic["button"] }, { "Text", form }, { "selectedItem", 1 }, { "Type", 1 } }),
            slot(6, 100, 420, 120, 36, { { "Text", "下" }, { "ActionLink", "http://127.0.0.1/signup" }, { "Type", 1 } }) }) },
        { 9108, "全景", Json::array({ slot(100, 0, 0, 320, 504, { { "Uri", pic["panorama"] }, { "Type", 1 } }) }) },
    };
}

// The element layouts join the catalogue of the freshly seeded store, then the demo account gets a
// draft with one page on each.
void addElementWork(orchid::OrchidLocal& server, const DemoUser& owner)
{
    const Json pic = storeElementPictures(server);
    const auto pages = elementPages(pic);
    // The seeded catalogue as the store keeps it (picture paths below the stand-in), and these.
    Json layouts = orchid::catalogueLayouts();
    // The new layouts get sort values 100 to 107, in the order of the pages.
    int sort = 100;
    for (const auto& p : pages) {
        Json slots = Json::array();
        for (const auto& s : p.slots) {
            // The layout keeps the look; the content is the page's.
            Json kept = s;
            kept.erase("MediaItems");
            kept.erase("OriginalImage");
            slots.push_back(kept);
        }
        layouts.push_back({ { "ID", p.layoutId }, { "Label", p.label }, { "Description", std::string("元素:") + p.label }, { "Thumbnail", pic["page"] },
            { "Sort", sort++ }, { "Category", "元素" }, { "AllowCustom", false }, { "AllowSwitch", 1 }, { "FontRuleType", "Title" }, { "Medias", slots } });
    }
    // Set before any page is made, so the LayoutID each page names is already in the catalogue.
    server.setLayouts(layouts);
    Json made = call(server, "POST", "/main/WorkV2/Create", owner.token,
        { { "files", Json::array() }, { "themeId", 1 }, { "bgMusic", "" }, { "Title", "元素一览" }, { "Desc", "每种元素一页" } });
    // A failed call may have no "data"; an empty object then stands in and the id becomes 0, which
    // ends the function with the layouts added but no work.
    const int64_t workId = JSON::integerOr(JSON::dictionary(made, "data") ? *JSON::dictionary(made, "data") : Json(), "ID", 0);
    if (workId <= 0)
        return;
    int64_t position = 0;
    for (const auto& p : pages) {
        Json medias = Json::array();
        int n = 0;
        for (const auto& s : p.slots) {
            Json m = s;
            // The length limit belongs to the layout only. The media keep their content and get a
            // Guid from layout id and index, which restarts on each page: the mask becomes
            // "demo-element-9102-1".
            m.erase("MaxLength");
            m["Guid"] = "demo-element-" + std::to_string(p.layoutId) + "-" + std::to_string(n++);
            medias.push_back(m);
        }
        Json page = { { "ID", 0 }, { "Guid", "demo-element-page-" + std::to_string(p.layoutId) }, { "LayoutID", p.layoutId }, { "Medias", medias } };
        // The page goes in with ID 0, and `preid` is the position of the page before it: -1 for
        // the first, 0 for the second, up to 6 for the eighth. The calls must therefore run in
        // page order.
        call(server, "POST", "/main/WorkV2/UptPage", owner.token, { { "workId", workId }, { "viewModel", page }, { "preid", position - 1 }, { "editorVer", 0 } });
        ++position;
    }
    // Sets the cover once the pages are in. No publish call follows, so the work stays a draft.
    call(server, "POST", "/main/WorkV2/Setting", owner.token,
        { { "Id", workId }, { "Title", "元素一览" }, { "Description", "每种元素一页" }, { "Thumbnail", pic["photo-1"] } });
}

} // namespace

namespace DemoService {

// The account is a function static, so the reference and the c_str() pointers start() takes from
// it stay valid until the program ends.
const Account& demoAccount()
{
    static const Account account;
    return account;
}

// Returns true both for a kept store, which is left as it is, and after filling an empty one.
// Results of the single seeding steps are not reported, so true means only that the server is
// listening.
bool start(orchid::OrchidLocal& server)
{
    if (server.start(0) < 0)
        return false;
    // A kept store already holds what its users made; demo data goes into an empty one only.
    if (!server.storeWasEmpty())
        return true;
    // The order matters: works name their author by index here, and index 0 is passed on as the
    // demo account.
    DemoUser users[] = {
        { demoAccount().username.c_str(), demoAccount().password.c_str(), "Folio" },
        { "xiaoming", "xiaoming123", "小明" },
        { "lanlan", "lanlan123", "兰兰" },
    };
    // Ids and tokens come before everything else, as each call made for a user below needs them.
    for (auto& u : users) {
        u.id = server.addUser(u.username, u.password, u.nickname);
        u.token = server.issueToken(u.id);
    }
    const std::string img = server.baseURL() + "/img/demo/";
    // `user` is an index into `users`, and unused picture places are null, which the loops skip.
    struct DemoWork {
        int user;
        const char* title;
        const char* description;
        int theme;
        bool publish;
        const char* pictures[3];
    } works[] = {
        { 1, "春天的西湖", "三月的一个周末", 1, true, { "spring-1.jpg", "spring-2.jpg", "spring-3.jpg" } },
        { 2, "我家的猫", "橘猫一只", 2, true, { "cat-1.jpg", "cat-2.jpg", nullptr } },
        { 1, "周末的早餐", "", 1, true, { "breakfast.jpg", nullptr, nullptr } },
        { 0, "第一次旅行", "草稿", 1, false, { "trip-1.jpg", "trip-2.jpg", nullptr } },
    };
    // Every photo of the demo works is a real picture the stand-in serves, as an uploaded photo is.
    int drawn = 0;
    for (const auto& w : works)
        for (const char* p : w.pictures)
            if (p) {
                // Counts across all works, so the eight photos get the hues 0, 1/7 and so on up to
                // 1, and no two look alike.
                const double hue = (drawn++ % 8) / 7.0;
                server.storePicture(std::string("demo/") + p, drawPicture(640, 960, false, [hue](const CGContextRef& c) { landscape(c, 640, 960, hue); }),
                    "image/jpeg");
            }
    // Runs after the pictures are stored: "demo/" plus the file name there matches the /img/demo/
    // address handed to Create here.
    for (const auto& w : works) {
        Json files = Json::array();
        for (const char* p : w.pictures)
            if (p)
                files.push_back(img + p);
        Json made = call(server, "POST", "/main/WorkV2/Create", users[w.user].token,
            { { "files", files }, { "themeId", w.theme }, { "bgMusic", "" }, { "Title", w.title }, { "Desc", w.description } });
        int64_t id = JSON::integerOr(JSON::dictionary(made, "data") ? *JSON::dictionary(made, "data") : Json(), "ID", 0);
        // Works not marked for publishing remain drafts; DemoMessages later finds this account's
        // draft by its title.
        if (id > 0 && w.publish)
            call(server, "POST", "/main/WorkV2/Publish", users[w.user].token, { { "workId", id } });
    }
    // DemoProfile reuses the pictures stored above, and DemoTopics files three of the works
    // published above by title, so both come after those loops.
    addElementWork(server, users[0]);
    DemoProfile::seed(server, users[0].id, users[0].token);
    DemoDiscover::seed(server, { users[1].id, users[2].id });
    DemoComments::seed(server);
    DemoTopics::seed(server);
    // The demo account follows the other two, and one of them liked its draft's sibling.
    for (int other : { 1, 2 })
        call(server, "POST", "/social/API/follow/add", users[0].token, { { "userid", users[other].id } });
    // The demo account must be the first member, as DemoFeed::seed expects.
    DemoFeed::seed(server, { { users[0].id, users[0].token }, { users[1].id, users[1].token }, { users[2].id, users[2].token } });
    DemoMessages::seed(server);
    return true;
}

} // namespace DemoService
