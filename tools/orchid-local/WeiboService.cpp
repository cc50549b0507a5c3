// Weibo's web side, as the app's web sign-in and upload reach it (open calls, Weibo's own answers,
// no envelope):
//
//   GET  <weibo>/oauth2/authorize?client_id=&redirect_uri=   a sign-in page whose link goes to the
//                                                            redirect address with a fresh "code"
//   POST <weibo>/oauth2/access_token   form: client_id, client_secret, grant_type, code, redirect_uri
//                                      -> "access_token", "uid", "remind_in", "expires_in";
//                                         a bad form or code -> HTTP 400 with "error_code"
//   POST <weibo>/2/statuses/upload.json   multipart: access_token, status, pic
//                                      -> the new status; an unknown token -> HTTP 400, "error_code"
//   GET  <weibo>/2/users/show.json      the user of a token (AccountService.cpp)
//
// A code is good once, for the redirect address it was issued with. Tokens and posts are kept in
// memory (state()["weibo"]).
#include "Service.h"

#include <Foundation/Digest.h>
#include <Foundation/NSURL.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <string>

namespace orchid {

namespace {

// Looks the key up in the call's parameters and gives an empty string when it is absent, so
// callers test only for empty. A value that is not a string comes back as its JSON text, for
// example the number 42 as "42".
std::string param(const Call& c, const char* key)
{
    auto it = c.p.find(key);
    if (it == c.p.end())
        return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// The length must match exactly, and it is compared first, so a string of another size is refused
// before its characters are looked at.
bool allOf(const std::string& s, size_t length, bool (*ok)(char))
{
    return s.size() == length && std::all_of(s.begin(), s.end(), ok);
}

// Builds the refusal that the handlers here share: the HTTP status is 400 each time, and the code
// that tells the cases apart travels in the body as "error_code".
Answer weiboError(int code, const std::string& error, const std::string& description)
{
    Answer a;
    a.status = 400;
    a.json = Json { { "error", error }, { "error_code", code }, { "request", "" }, { "error_description", description } };
    return a;
}

// Works in one pass over the input, so the "&" of an entity just written is not escaped again.
std::string htmlEscape(const std::string& s)
{
    std::string out;
    for (char ch : s) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += ch;
        }
    }
    return out;
}

// The time alone would repeat within a second; the counter, atomic so that concurrent calls draw
// different numbers, keeps the hashed text different for each call in a run.
std::string fresh(const std::string& what)
{
    static std::atomic<uint64_t> counter { 0 };
    return Digest::md5Hex(what + std::to_string(nowSeconds()) + "/" + std::to_string(++counter));
}

Answer authorize(Call& c)
{
    const std::string client = param(c, "client_id"), redirect = param(c, "redirect_uri");
    if (client.empty() || redirect.empty())
        return weiboError(21323, "invalid_request", "client_id and redirect_uri are required");
    const std::string code = fresh("code" + client);
    // The code is stored with the client and redirect address it was issued for, which accessToken
    // compares when the code comes back.
    c.s.weibo["codes"][code] = Json { { "client_id", client }, { "redirect_uri", redirect } };
    // An address that already has a query gets "&", otherwise "?": "cb?x=1" becomes
    // "cb?x=1&code=..." and "cb" becomes "cb?code=...". The link is still raw here and is
    // HTML-escaped where it enters the href.
    const std::string link = redirect + (redirect.find('?') == std::string::npos ? "?" : "&") + "code=" + NSURLQuery::percentEscape(code);
    Answer a = plainStatus(200,
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>微博登录</title></head><body>"
        "<h1>微博</h1><p>授权 Folio 访问你的微博帐号</p>"
        "<a id=\"authorize\" href=\"" + htmlEscape(link) + "\">授权</a></body></html>",
        "text/html; charset=utf-8");
    return a;
}

// Checks the form before it touches the code, so a malformed client, secret or grant type leaves
// the code usable for another try.
Answer accessToken(Call& c)
{
    const std::string client = param(c, "client_id"), secret = param(c, "client_secret"), grant = param(c, "grant_type"),
                      code = param(c, "code"), redirect = param(c, "redirect_uri");
    if (!allOf(client, 10, [](char ch) { return ch >= '0' && ch <= '9'; }))
        return weiboError(21301, "invalid_client", "client_id must be the app key");
    if (!allOf(secret, 32, [](char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'); }))
        return weiboError(21301, "invalid_client", "client_secret is wrong");
    if (grant != "authorization_code")
        return weiboError(21325, "unsupported_grant_type", "grant_type must be authorization_code");
    Json& codes = c.s.weibo["codes"];
    auto it = codes.find(code);
    if (code.empty() || it == codes.end())
        return weiboError(21325, "invalid_grant", "the code is unknown or used");
    // Copied, not referenced, because the erase below destroys the stored entry. Erasing before
    // the comparison means that a mismatched client or redirect address spends the code too.
    const Json issued = *it;
    codes.erase(it);
    if (issued.value("client_id", "") != client || issued.value("redirect_uri", "") != redirect)
        return weiboError(21325, "invalid_grant", "redirect_uri does not match");
    const std::string token = "2.00" + fresh("token" + code).substr(0, 28);
    // Counts the tokens before the new one is added: the first sign-in gets 5500000000, the second
    // 5500000001. Storing the token first would shift every uid by one.
    const std::string uid = std::to_string(5500000000LL + int64_t(c.s.weibo["tokens"].size()));
    c.s.weibo["tokens"][token] = Json { { "uid", uid }, { "client_id", client } };
    Answer a;
    a.json = Json { { "access_token", token }, { "remind_in", "157679999" }, { "expires_in", 157679999 }, { "uid", uid } };
    return a;
}

Answer upload(Call& c)
{
    // A multipart part wins over a parameter of the same name, even when the part is empty; the
    // parameter is read only if there is no such part.
    auto field = [&](const char* name) -> std::string {
        if (const BodyPart* p = c.part(name))
            return p->content;
        return param(c, name);
    };
    const std::string token = field("access_token"), status = field("status");
    const Json& tokens = c.s.weibo["tokens"];
    auto known = tokens.find(token);
    // Checks run in the order token, picture, text, and the first failure answers, so a post
    // lacking both picture and text reports the picture.
    if (token.empty() || known == tokens.end())
        return weiboError(21332, "invalid_access_token", "the token is unknown or expired");
    const BodyPart* pic = c.part("pic");
    if (!pic || pic->content.empty())
        return weiboError(20017, "pic_required", "a picture is required");
    if (status.empty())
        return weiboError(10016, "miss_required_parameter", "status is required");
    // Numbered from the posts already held, so the first is 4000000000000001. This relies on posts
    // only being appended.
    const int64_t id = 4000000000000000LL + int64_t(c.s.weibo["posts"].size()) + 1;
    // Of the picture only its size, type and name are kept, not its bytes.
    Json post = Json { { "id", id }, { "idstr", std::to_string(id) }, { "text", status }, { "uid", (*known)["uid"] },
        { "pic_bytes", pic->content.size() }, { "pic_type", pic->contentType }, { "pic_name", pic->fileName } };
    c.s.weibo["posts"].push_back(post);
    Answer a;
    a.json = Json { { "id", id }, { "idstr", std::to_string(id) }, { "text", status }, { "user", Json { { "idstr", (*known)["uid"] } } } };
    return a;
}

} // namespace

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. The routes are open, so upload has to look up the access token itself.
const RouteTable& weiboRoutes()
{
    static const RouteTable routes {
        { "GET", "/oauth2/authorize", authorize, Access::Open },
        { "POST", "/oauth2/access_token", accessToken, Access::Open },
        { "POST", "/2/statuses/upload.json", upload, Access::Open },
        { "GET", "/2/users/show.json", weiboUsersShow, Access::Open },
    };
    return routes;
}

} // namespace orchid
