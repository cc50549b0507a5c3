// The account side of signing in: the profile save of the sign-in service with the service's own
// nickname rules, and the social web APIs the sign-in chains call (open calls, each side's own
// answers, no envelope):
//
//   POST <signin>/api/User/Personalize   {"Nickname", "Introduction", "HeadPhoto", "Sex"}
//        400  a nickname with anything but CJK letters, "_", Latin letters and digits
//        1004 a nickname another user holds
//        1005 a second change of the nickname within seven days
//        200  saved; the user is no longer new (IsNewUser, UsernameModificationRequired off)
//   GET  <wechat>/sns/oauth2/access_token?appid=&secret=&code=&grant_type=authorization_code
//        -> "access_token", "openid", "expires_in", "scope"; a bad form or code -> "errcode"
//   GET  <wechat>/sns/userinfo?access_token=&openid=   -> the WeChat profile; else "errcode"
//   GET  <weibo>/2/users/show.json?access_token=&uid=&source=   -> the Weibo user; else HTTP 400
//
// WeChat codes are issued to tests and the host by OrchidLocal::weChatCode (the WeChat app's part)
// and are good once; Weibo tokens come from "/oauth2/access_token" or OrchidLocal::weiboToken.
#include "Service.h"

#include <Foundation/Digest.h>
#include <Foundation/NSRegularExpression.h>

#include <algorithm>
#include <atomic>
#include <string>

namespace orchid {

namespace {

using T = Store::Table;

constexpr int64_t kWeek = 7 * 86400;

std::string param(const Call& c, const char* key)
{
    auto it = c.p.find(key);
    if (it == c.p.end())
        return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// The service's nickname rule: letters of the CJK block U+4E00-U+9FA5, "_", Latin letters, digits.
bool nicknameAllowed(const std::string& nickname)
{
    static const auto rule = NSRegularExpression::regularExpressionWithPattern("^[\\x{4e00}-\\x{9fa5}_a-zA-Z0-9]+$");
    return rule && rule->numberOfMatchesInString(nickname) == 1;
}

Answer personalize(Call& c)
{
    const std::string key = std::to_string(c.me);
    Json& user = c.s.users[key];
    const std::string current = user.value("Nickname", "");
    std::optional<std::string> nickname;
    if (c.p.contains("Nickname")) {
        if (!c.p["Nickname"].is_string())
            return answer(nullptr, 400, "昵称格式不对");
        nickname = c.p["Nickname"].get<std::string>();
        if (!nicknameAllowed(*nickname))
            return answer(nullptr, 400, "昵称不能有特殊字符");
        for (auto it = c.s.users.begin(); it != c.s.users.end(); ++it)
            if (it.key() != key && (*it).value("Nickname", "") == *nickname)
                return answer(nullptr, 1004, "昵称被占用");
        if (*nickname != current) {
            const int64_t changed = user.value("NicknameChangedAt", int64_t(0));
            if (changed > 0 && nowSeconds() - changed < kWeek)
                return answer(nullptr, 1005, "每周只能更换一次昵称");
        }
    }
    if (nickname && *nickname != current) {
        user["Nickname"] = *nickname;
        user["NicknameChangedAt"] = nowSeconds();
    }
    for (const char* k : { "Introduction", "HeadPhoto" })
        if (c.p.contains(k) && (c.p[k].is_string() || c.p[k].is_null()))
            user[k] = c.p[k];
    // The app sends the sex as text ("1", "2"); it is kept as the number the summary answers.
    if (c.p.contains("Sex")) {
        const int64_t sex = toInt(c.p["Sex"], -1);
        if (sex != 1 && sex != 2)
            return answer(nullptr, 400, "性别不对");
        user["Sex"] = sex;
    }
    user["IsNewUser"] = false;
    user["UsernameModificationRequired"] = false;
    c.s.touch(T::Users, key);
    return answer(c.s.userSummary(c.me));
}

Answer weChatError(int code, const std::string& message)
{
    Answer a;
    a.json = Json { { "errcode", code }, { "errmsg", message } };
    return a;
}

bool hexText(const std::string& s, size_t length)
{
    return s.size() == length && std::all_of(s.begin(), s.end(), [](char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'); });
}

Answer weChatToken(Call& c)
{
    const std::string appid = param(c, "appid"), secret = param(c, "secret"), code = param(c, "code");
    if (appid.size() != 18 || appid.rfind("wx", 0) != 0 || !hexText(appid.substr(2), 16))
        return weChatError(40013, "invalid appid");
    if (!hexText(secret, 32))
        return weChatError(40125, "invalid appsecret");
    if (param(c, "grant_type") != "authorization_code")
        return weChatError(40002, "invalid grant_type");
    Json& codes = c.s.wechat["codes"];
    auto it = codes.find(code);
    if (code.empty() || it == codes.end())
        return weChatError(40029, "invalid code");
    const Json person = *it;
    codes.erase(it);
    const std::string token = "wx" + Digest::md5Hex(code + "/" + NSUUID::lowercaseUUIDString()).substr(0, 30);
    c.s.wechat["tokens"][token] = person;
    Answer a;
    a.json = Json { { "access_token", token }, { "expires_in", 7200 }, { "refresh_token", "r" + token.substr(2) },
        { "openid", person["openid"] }, { "scope", "snsapi_userinfo" } };
    return a;
}

Answer weChatUser(Call& c)
{
    const Json& tokens = c.s.wechat["tokens"];
    auto it = tokens.find(param(c, "access_token"));
    if (it == tokens.end())
        return weChatError(40001, "invalid credential, access_token is invalid");
    if ((*it)["openid"] != param(c, "openid"))
        return weChatError(40003, "invalid openid");
    Answer a;
    a.json = Json { { "openid", (*it)["openid"] }, { "nickname", (*it)["nickname"] }, { "sex", 1 }, { "province", "" }, { "city", "" },
        { "country", "CN" }, { "headimgurl", (*it)["headimgurl"] }, { "privilege", Json::array() } };
    return a;
}

} // namespace

Answer personalizeProfile(Call& c) { return personalize(c); }

Answer weiboUsersShow(Call& c)
{
    const Json& tokens = c.s.weibo["tokens"];
    auto known = tokens.find(param(c, "access_token"));
    if (known == tokens.end()) {
        Answer a;
        a.status = 400;
        a.json = Json { { "error", "invalid_access_token" }, { "error_code", 21332 }, { "request", "/2/users/show.json" } };
        return a;
    }
    const std::string uid = (*known).value("uid", "");
    if (param(c, "uid") != uid) {
        Answer a;
        a.status = 400;
        a.json = Json { { "error", "uid does not match the token" }, { "error_code", 21335 }, { "request", "/2/users/show.json" } };
        return a;
    }
    Answer a;
    a.json = Json { { "id", std::stoll(uid) }, { "idstr", uid }, { "screen_name", (*known).value("name", "微博用户" + uid.substr(uid.size() - 4)) },
        { "name", (*known).value("name", "微博用户" + uid.substr(uid.size() - 4)) }, { "avatar_hd", (*known).value("avatar_hd", "") },
        { "gender", "m" } };
    return a;
}

const RouteTable& weChatRoutes()
{
    static const RouteTable routes {
        { "GET", "/sns/oauth2/access_token", weChatToken, Access::Open },
        { "GET", "/sns/userinfo", weChatUser, Access::Open },
    };
    return routes;
}

} // namespace orchid
