#pragma once
// The Home tab on the headless host against the stand-in: users, works with real drawn pictures,
// follows, likes and comments made through the service as their owners would, and helpers to reach
// the Home tab's screens.
#include "Classes/AppShell/AppFixture.h"

#include <CoreGraphics/CGContext.h>
#include <CoreGraphics/CGImage.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <Refresh/RefreshControl.h>
#include <Relationship/Controller/RZGoodViewController.h>
#include <Relationship/Controller/RZHomePageController.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIScrollView.h>

#include <httplib.h>

class HomeFixture : public AppFixture {
protected:
    struct Person {
        int64_t id = 0;
        std::string token;
    };

    // A signed call as the app makes it, straight to the stand-in.
    Json call(const std::string& method, const std::string& target, const std::string& token, const Json& body = nullptr)
    {
        httplib::Client client("127.0.0.1", server.port());
        const std::string bodyText = body.is_null() ? std::string() : JSON::write(body);
        const std::string date = RZNetWorkTool::httpDate();
        httplib::Headers headers { { "Date", date }, { "Authorization", RZNetWorkTool::authorization(method, server.baseURL() + target, date, token, bodyText) } };
        auto res = method == "GET" ? client.Get(target, headers) : client.Post(target, headers, bodyText, "application/json; charset=utf-8");
        return res ? JSON::parse(res->body).value_or(Json()) : Json();
    }
    Person person(const std::string& name, const std::string& nickname, const std::optional<std::string>& avatar = std::nullopt)
    {
        Person p;
        p.id = server.addUser(name, name + "123", nickname);
        p.token = server.issueToken(p.id);
        if (avatar)
            call("POST", "/signin/api/User/Personalize", p.token, { { "HeadPhoto", *avatar } });
        return p;
    }
    // A JPEG of one colour, served by the stand-in; returns its address.
    std::string picture(const std::string& name, double r, double g, double b)
    {
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(64, 64), true, 1);
        auto c = UIGraphicsGetCurrentContext();
        CGContextSetRGBFillColor(c, r, g, b, 1);
        CGContextFillRect(c, CGRectMake(0, 0, 64, 64));
        auto image = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        return server.storePicture("test/" + name, UIImageJPEGRepresentation(image, 0.95).value_or(""), "image/jpeg");
    }
    // A published work of `owner` with one page per picture; `cover` for a work without pictures.
    int64_t publish(const Person& owner, const std::string& title, const std::vector<std::string>& files, const std::optional<std::string>& cover = std::nullopt)
    {
        Json made = call("POST", "/main/WorkV2/Create", owner.token, { { "files", files }, { "themeId", 1 }, { "bgMusic", "" }, { "Title", title }, { "Desc", "" } });
        const Json* data = JSON::dictionary(made, "data");
        const int64_t id = data ? JSON::integerOr(*data, "ID", 0) : 0;
        if (cover)
            call("POST", "/main/WorkV2/Setting", owner.token, { { "Id", id }, { "Title", title }, { "Thumbnail", *cover } });
        call("POST", "/main/WorkV2/Publish", owner.token, { { "workId", id } });
        return id;
    }
    void follow(const Person& who, int64_t other) { call("POST", "/social/API/follow/add", who.token, { { "userid", other } }); }
    void like(const Person& who, int64_t work) { call("POST", "/social/API/comment/add", who.token, { { "relateId", work }, { "type", 1 } }); }
    void comment(const Person& who, int64_t work, const std::string& text)
    {
        call("POST", "/social/API/comment/add", who.token, { { "relateId", work }, { "type", 2 }, { "content", text } });
    }

    std::shared_ptr<RZHomePageController> home() const
    {
        auto tab = tabBar();
        return tab ? std::dynamic_pointer_cast<RZHomePageController>(tab->controllers()[0]->selfRootController()) : nullptr;
    }
    // The app launched to its tab bar, the Home tab shown and its first loads answered.
    std::shared_ptr<RZHomePageController> openHome()
    {
        launchToTabBar();
        advance(1);
        auto h = home();
        if (h)
            settle([&] { return !h->feedHeader()->isRefreshing(); });
        advance(1);
        return h;
    }
    // Waits for the pictures of the visible rows (image client, real time), then lets them show.
    void settlePictures(double seconds = 1.5)
    {
        runUntil([] { return false; }, seconds);
        advance(0.5);
    }

    static uint32_t rgbOf(uint32_t p) { return p & 0xFFFFFF; }
    static bool near(uint32_t p, int r, int g, int b, int tolerance = 24)
    {
        auto d = [&](int shift, int v) { return std::abs(int((p >> shift) & 0xFF) - v) <= tolerance; };
        return d(16, r) && d(8, g) && d(0, b);
    }
};
