// The sign-in service: signing in (an account or a social profile), the profile, the password,
// signing out.
#include "Service.h"

#include <Foundation/Digest.h>

namespace orchid {

namespace {

using T = Store::Table;

// Both kinds of sign-in come down to a user id, and the shared tail turns that id into a token. In
// either branch an id still at 0 after the scan means no match, so 0 must never be the key of a
// real user.
Answer signIn(Call& c)
{
    auto& s = c.s;
    const Json& p = c.p;
    int64_t id = 0;
    bool isNew = false;
    if (p.contains("Folio") && p["Folio"].is_object()) {
        std::string name = p["Folio"].value("Username", "");
        std::string password = p["Folio"].value("Password", "");
        for (auto it = s.users.begin(); it != s.users.end(); ++it)
            if ((*it).value("Username", "") == name) {
                if ((*it).value("Password", "") != password)
                    return answer(nullptr, 401, "密码错误");
                id = toInt(Json(it.key()));
            }
        if (id == 0)
            return answer(nullptr, 1002, "用户不存在");
    } else if ((p.contains("Wechat") && p["Wechat"].is_object()) || (p.contains("Weibo") && p["Weibo"].is_object())) {
        bool wechat = p.contains("Wechat");
        const Json& profile = wechat ? p["Wechat"] : p["Weibo"];
        // The prefix keeps the two providers' ids apart. dump() leaves JSON quotes on a string, so
        // an openid of abc is stored as wx:"abc" with the quotes, while an idstr of 42 gives
        // wb:42. Stored records are compared with this exact text, so a change of format would
        // make known users look new.
        std::string social = (wechat ? "wx:" : "wb:") + (profile.contains("openid") ? profile["openid"].dump() : profile.value("idstr", profile.contains("id") ? profile["id"].dump() : ""));
        for (auto it = s.users.begin(); it != s.users.end(); ++it)
            if ((*it).value("Social", "") == social)
                id = toInt(Json(it.key()));
        if (id == 0) {
            id = s.ids.nextUserId++;
            // A new social user completes the profile (and chooses a nickname of its own) first.
            s.users[std::to_string(id)] = Json { { "Social", social }, { "Nickname", profile.value("nickname", profile.value("screen_name", "")) },
                { "IsNewUser", true }, { "UsernameModificationRequired", true } };
            s.touch(T::Users, std::to_string(id));
            isNew = true;
        }
    } else {
        return answer(nullptr, 400, "参数错误");
    }
    // The random UUID makes two sign-ins of one user within the same second give different tokens.
    std::string token = Digest::md5Hex(std::to_string(id) + "/" + std::to_string(s.ids.nextUserId) + "/" + std::to_string(nowSeconds()) + NSUUID::lowercaseUUIDString());
    // Other tokens of the same user stay in the map, so one account can be signed in on several
    // devices.
    s.tokens[token] = id;
    s.touch(T::Tokens, token);
    Json d = Json::object();
    d["Token"] = token;
    // New until the first profile save (a seeded account may be new too).
    const Json& user = s.users[std::to_string(id)];
    // A record without these flags counts as an established user, since both default to false.
    d["IsNewUser"] = isNew || user.value("IsNewUser", false);
    d["UsernameModificationRequired"] = isNew || user.value("UsernameModificationRequired", false);
    d["User"] = s.userSummary(id);
    return answer(d);
}

// The length is counted in bytes: two Chinese characters take six bytes in UTF-8 and pass. A
// missing NewPassword reads as empty and gets the 400.
Answer changePassword(Call& c)
{
    std::string password = c.p.value("NewPassword", "");
    if (password.size() < 6)
        return answer(nullptr, 400, "密码太短");
    c.s.users[std::to_string(c.me)]["Password"] = password;
    c.s.touch(T::Users, std::to_string(c.me));
    return answer();
}

// Ends only the sign-in whose token came with this call; the user's other tokens go on working.
Answer signOut(Call& c)
{
    c.s.tokens.erase(c.r.token);
    c.s.touch(T::Tokens, c.r.token);
    return answer();
}

} // namespace

// The login route is open because its caller has no token yet. The others act on c.me or on the
// call's token and so ask for a signed-in user.
const RouteTable& signInRoutes()
{
    constexpr Access user = Access::SignedIn;
    static const RouteTable routes {
        { nullptr, "/api/user/login", signIn, Access::Open },
        { nullptr, "/api/user/personalize", personalizeProfile, user },
        { nullptr, "/api/user/changepassword", changePassword, user },
        { nullptr, "/api/user/logout", signOut, user },
    };
    return routes;
}

} // namespace orchid
