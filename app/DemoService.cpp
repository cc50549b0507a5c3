#include "DemoService.h"

#include <Foundation/Json.h>
#include <Main/Tools/RZNetWorkTool.h>

#include <httplib.h>

#include <cstdio>

namespace {

struct DemoUser {
    const char* username;
    const char* password;
    const char* nickname;
    int64_t id = 0;
    std::string token;
};

// A signed call as the app makes it, straight to the stand-in.
Json call(orchid::OrchidLocal& server, const std::string& method, const std::string& target, const std::string& token, const Json& body)
{
    httplib::Client client("127.0.0.1", server.port());
    client.set_connection_timeout(5);
    const std::string bodyText = body.is_null() ? std::string() : JSON::write(body);
    const std::string date = RZNetWorkTool::httpDate();
    httplib::Headers headers {
        { "Date", date },
        { "Authorization", RZNetWorkTool::authorization(method, server.baseURL() + target, date, token, bodyText) },
    };
    auto res = method == "GET" ? client.Get(target, headers) : client.Post(target, headers, bodyText, "application/json; charset=utf-8");
    if (!res)
        return nullptr;
    return JSON::parse(res->body).value_or(Json());
}

} // namespace

namespace DemoService {

const Account& demoAccount()
{
    static const Account account;
    return account;
}

bool start(orchid::OrchidLocal& server)
{
    if (server.start(0) < 0)
        return false;
    // A kept store already holds what its users made; demo data goes into an empty one only.
    if (!server.storeWasEmpty())
        return true;
    DemoUser users[] = {
        { demoAccount().username.c_str(), demoAccount().password.c_str(), "Folio" },
        { "xiaoming", "xiaoming123", "小明" },
        { "lanlan", "lanlan123", "兰兰" },
    };
    for (auto& u : users) {
        u.id = server.addUser(u.username, u.password, u.nickname);
        u.token = server.issueToken(u.id);
    }
    const std::string img = server.baseURL() + "/img/demo/";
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
    for (const auto& w : works) {
        Json files = Json::array();
        for (const char* p : w.pictures)
            if (p)
                files.push_back(img + p);
        Json made = call(server, "POST", "/main/WorkV2/Create", users[w.user].token,
            { { "files", files }, { "themeId", w.theme }, { "bgMusic", "" }, { "Title", w.title }, { "Desc", w.description } });
        int64_t id = JSON::integerOr(JSON::dictionary(made, "data") ? *JSON::dictionary(made, "data") : Json(), "ID", 0);
        if (id > 0 && w.publish)
            call(server, "POST", "/main/WorkV2/Publish", users[w.user].token, { { "workId", id } });
    }
    // The demo account follows the other two, and one of them liked its draft's sibling.
    for (int other : { 1, 2 })
        call(server, "POST", "/social/API/follow/add", users[0].token, { { "userid", users[other].id } });
    server.queueMessages(users[0].id, Json::array({
        { { "Commenter", { { "Id", users[1].id }, { "Nickname", "小明" }, { "HeadPhoto", nullptr } } },
            { "Comment", { { "Content", "拍得真好!" }, { "Type", 2 }, { "CreateAt", "2015-07-01T11:30:00" } } },
            { "Work", { { "Id", 1 }, { "Title", "春天的西湖" }, { "Thumbnail", img + "spring-1.jpg" } } } },
    }));
    return true;
}

} // namespace DemoService
