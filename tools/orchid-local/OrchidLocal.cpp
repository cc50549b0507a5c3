#include "OrchidLocal.h"

#include <Foundation/Digest.h>
#include <Foundation/Gzip.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

namespace orchid {

namespace {

// The secrets only the service knows: the clients get signed, time-limited grants made with them.
const char* const kUpYunFormSecret = "orchid-local-upyun-form-secret";
const char* const kGrantSecret = "orchid-local-grant-secret";
const char* const kHeadPicturePNG = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool endsWithIgnoringCase(const std::string& text, const std::string& suffix)
{
    if (suffix.size() > text.size())
        return false;
    return lower(text.substr(text.size() - suffix.size())) == lower(suffix);
}

int64_t nowSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

std::string timeText(int64_t t)
{
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm {};
    gmtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    return buf;
}

std::optional<int64_t> parseHTTPDate(const std::string& text)
{
    std::tm tm {};
    const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S", &tm);
    if (!end)
        return std::nullopt;
    std::string rest = end;
    while (!rest.empty() && rest.front() == ' ')
        rest.erase(rest.begin());
    if (rest != "GMT" && rest != "UTC" && rest != "+0000" && rest != "GMT+00:00")
        return std::nullopt;
    return static_cast<int64_t>(timegm(&tm));
}

int64_t toInt(const Json& v, int64_t fallback = 0)
{
    if (v.is_number_integer())
        return v.get<int64_t>();
    if (v.is_number())
        return static_cast<int64_t>(v.get<double>());
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        char* end = nullptr;
        long long n = std::strtoll(s.c_str(), &end, 10);
        if (end != s.c_str())
            return n;
    }
    return fallback;
}

Json envelope(Json data = nullptr, int code = 200, const std::string& message = "ok")
{
    Json a = Json::object();
    a["code"] = code;
    a["message"] = message;
    a["data"] = std::move(data);
    return a;
}

struct Answer {
    int status = 200;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
    Json json;              // envelope answers: written into `body` at the end
    bool isJson = true;
};

// An answer in the service's envelope (HTTP 200 whatever the code says).
Answer answer(Json data = nullptr, int code = 200, const std::string& message = "ok")
{
    Answer a;
    a.json = envelope(std::move(data), code, message);
    return a;
}

// What the service says to a call that needs a signed-in user.
Answer signInFirst() { return answer(nullptr, 401, "请先登录"); }

Answer noSuchWork() { return answer(nullptr, 404, "作品不存在"); }

// A route the stand-in does not serve: HTTP 404 and a bare message ("no such endpoint").
Answer notServed(const std::string& what)
{
    Answer a;
    a.status = 404;
    a.json = Json { { "message", "no such " + what } };
    return a;
}

// An upload provider's refusal, in the provider's own JSON rather than the envelope.
Answer providerRefusal(int status, int code, const std::string& message)
{
    Answer a;
    a.status = status;
    a.json = Json { { "code", code }, { "message", message } };
    return a;
}

// An integer parameter, sent as a number or as text.
int64_t intParam(const Json& params, const char* key, int64_t fallback = 0)
{
    return toInt(params.value(key, Json(fallback)));
}

// Ids sent as one text, "1,2,3".
std::vector<int64_t> idList(const std::string& text)
{
    std::vector<int64_t> ids;
    size_t start = 0;
    while (start < text.size()) {
        size_t comma = text.find(',', start);
        ids.push_back(toInt(Json(text.substr(start, comma - start))));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return ids;
}

} // namespace

std::optional<std::string> SeenRequest::param(const std::string& key) const
{
    for (const auto& [k, v] : query)
        if (k == key)
            return v;
    if (json.is_object()) {
        auto it = json.find(key);
        if (it != json.end())
            return it->is_string() ? it->get<std::string>() : it->dump();
    }
    return std::nullopt;
}

std::optional<std::string> SeenRequest::header(const std::string& name) const
{
    auto it = headers.find(lower(name));
    if (it == headers.end())
        return std::nullopt;
    return it->second;
}

std::string signatureText(const std::string& method, const std::string& url, const std::string& date,
    const std::string& token, const std::string& body)
{
    return lower(method) + "&" + lower(url) + "&" + lower(date) + "&" + lower(token) + "&" + Digest::md5Hex(body);
}

std::optional<std::pair<std::string, std::string>> splitAuthorization(const std::string& authorization)
{
    const std::string prefix = "_token ";
    if (authorization.rfind(prefix, 0) != 0 || authorization.size() < prefix.size() + 32)
        return std::nullopt;
    std::string rest = authorization.substr(prefix.size());
    std::string digest = rest.substr(rest.size() - 32);
    if (!std::all_of(digest.begin(), digest.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return std::nullopt;
    return std::make_pair(rest.substr(0, rest.size() - 32), lower(digest));
}

struct OrchidLocal::Impl {
    httplib::Server server;
    std::thread thread;
    int port = -1;
    std::atomic<bool> stopping { false };

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::condition_variable stopWake;

    struct FaultRule {
        std::string route;
        Fault fault;
        int times = 1;
    };
    std::deque<FaultRule> faults;
    std::vector<SeenRequest> seen;

    int dateTolerance = 900;
    int keepAliveSeconds = 1;
    int64_t nextUserId = 1000;
    int64_t nextWorkId = 5000;
    int64_t nextPageId = 70000;
    int64_t nextMediaId = 900000;
    int64_t nextCommentId = 300;
    int64_t nextFeedId = 1;

    Json users = Json::object();        // id -> user
    std::map<std::string, int64_t> tokens;
    Json works = Json::object();        // id -> work
    Json medias = Json::object();       // guid -> media record
    std::map<std::string, int64_t> mediaOwners; // guid -> the user who stored it
    std::set<std::pair<int64_t, int64_t>> follows; // (follower, followed)
    Json comments = Json::array();
    std::set<std::pair<int64_t, int64_t>> likes;   // (work, user)
    Json notices = Json::array();
    std::map<int64_t, Json> pendingMessages;
    Json logs = Json::array();
    Json feedback = Json::array();
    Json integra = Json::object();
    std::map<std::string, std::pair<std::string, std::string>> uploads; // public path -> (bytes, type)

    int64_t layoutVersion = 1, themeVersion = 1, musicVersion = 1;
    Json layouts = Json::array();
    Json themes = Json::array();
    Json musics = Json::array();
    Json messageBox = nullptr;
    Json forceUpdate = nullptr;
    std::string provider = "qcloud";
    int providerValidity = 1800;

    Impl();
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port); }
    void handle(const httplib::Request& req, httplib::Response& res);
    std::optional<Fault> takeFault(const SeenRequest& r);
    bool waitOrStop(int ms);

    // Service side.
    Answer route(SeenRequest& r, const Json& params, const httplib::Request& req);
    Answer mainService(SeenRequest& r, const std::string& route, const Json& p);
    Answer socialService(SeenRequest& r, const std::string& route, const Json& p);
    Answer accountService(SeenRequest& r, const std::string& route, const Json& p);
    Answer messageService(SeenRequest& r, const std::string& route, const Json& p);
    Answer logService(SeenRequest& r, const std::string& route, const Json& p);
    Answer providerService(SeenRequest& r, const httplib::Request& req);
    Answer imageService(SeenRequest& r);

    Json userSummary(int64_t id) const;
    Json workEntry(const Json& work) const;
    Json feedItem(const Json& work) const;
    Json totals(int64_t workId, int64_t viewer) const;
    int relation(int64_t viewer, int64_t other) const;
    Json followTotals(int64_t user) const;
    Json pagedWorks(std::function<bool(const Json&)> filter, int64_t lastId, size_t size = 10) const;
    std::string storeUpload(const std::string& publicPath, std::string bytes, std::string type);
    std::string grant(const std::string& scope, int64_t expiry) const;
    bool checkGrant(const std::string& scope, const std::string& grantText) const;
};

OrchidLocal::Impl::Impl()
{
    // A small catalogue so a fresh app has something to sync.
    layouts = Json::parse(R"([
        {"ID":1,"Label":"封面","Description":"单图封面","Thumbnail":"","Sort":1,"Category":"封面","AllowCustom":false,"AllowSwitch":1,"FontRuleType":"Title",
         "Medias":[{"Category":2,"X":0,"Y":0,"W":320,"H":504,"R":0},{"Category":1,"Text":"标题","X":20,"Y":380,"W":280,"H":40,"R":0,"MaxLength":20}]},
        {"ID":2,"Label":"图文","Description":"上图下文","Thumbnail":"","Sort":2,"Category":"图文","AllowCustom":true,"AllowSwitch":1,"FontRuleType":"TitleContent",
         "Medias":[{"Category":2,"X":0,"Y":0,"W":320,"H":300,"R":0},{"Category":56,"Text":"正文","X":20,"Y":320,"W":280,"H":160,"R":0,"MaxLength":200}]}
    ])");
    themes = Json::parse(R"([
        {"ThemeName":"简约","SerialNumber":1,"BgMusic":"","Thumbnail":"","Rule":{"FontFamilyRules":{"Title":{"Title":"FZLanTingHei-L-GBK"},"TitleContent":{"Title":"FZLanTingHei-L-GBK","Content":"FZLanTingHei-L-GBK"}}}},
        {"ThemeName":"复古","SerialNumber":2,"BgMusic":"","Thumbnail":"","Rule":{"FontFamilyRules":{"Title":{"Title":"FZLanTingHei-L-GBK"}}}}
    ])");
    musics = Json::parse(R"([
        {"Id":1,"Name":"清晨","Url":"/music/morning.mp3","Category":"轻音乐"},
        {"Id":2,"Name":"海浪","Url":"/music/waves.mp3","Category":"自然"}
    ])");
}

bool OrchidLocal::Impl::waitOrStop(int ms)
{
    std::unique_lock lock(mutex);
    return !stopWake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping.load(); });
}

std::optional<Fault> OrchidLocal::Impl::takeFault(const SeenRequest& r)
{
    std::lock_guard lock(mutex);
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if (endsWithIgnoringCase(r.route, it->route) || endsWithIgnoringCase(r.path, it->route)) {
            Fault f = it->fault;
            if (--it->times <= 0)
                faults.erase(it);
            return f;
        }
    }
    return std::nullopt;
}

// Grants travel in headers and query strings: hex only, nothing that needs escaping.
std::string OrchidLocal::Impl::grant(const std::string& scope, int64_t expiry) const
{
    std::string payload = scope + "|" + std::to_string(expiry);
    return Digest::hex(payload) + "." + Digest::hmacSHA256Hex(kGrantSecret, payload);
}

bool OrchidLocal::Impl::checkGrant(const std::string& scope, const std::string& grantText) const
{
    auto dot = grantText.find('.');
    if (dot == std::string::npos)
        return false;
    std::string hexText = grantText.substr(0, dot);
    if (hexText.size() % 2)
        return false;
    std::optional<std::string> payload = std::string();
    for (size_t i = 0; i < hexText.size(); i += 2) {
        char* end = nullptr;
        std::string pair = hexText.substr(i, 2);
        long v = std::strtol(pair.c_str(), &end, 16);
        if (!end || *end)
            return false;
        payload->push_back(static_cast<char>(v));
    }
    if (Digest::hmacSHA256Hex(kGrantSecret, *payload) != grantText.substr(dot + 1))
        return false;
    auto bar = payload->rfind('|');
    if (bar == std::string::npos || payload->substr(0, bar) != scope)
        return false;
    return toInt(Json(payload->substr(bar + 1))) >= nowSeconds();
}

std::string OrchidLocal::Impl::storeUpload(const std::string& publicPath, std::string bytes, std::string type)
{
    uploads[publicPath] = { std::move(bytes), std::move(type) };
    return base() + publicPath;
}

void OrchidLocal::Impl::handle(const httplib::Request& req, httplib::Response& res)
{
    if (req.path == "/__ready") {
        res.status = 204;
        return;
    }
    SeenRequest r;
    r.method = req.method;
    r.path = req.path;
    r.target = req.target;
    r.url = base() + req.target;
    for (const auto& [k, v] : req.params)
        r.query.emplace_back(k, v);
    // httplib keeps params in a multimap ordered by key; restore the order they were sent in.
    {
        auto q = req.target.find('?');
        if (q != std::string::npos) {
            std::vector<std::pair<std::string, std::string>> ordered;
            std::string query = req.target.substr(q + 1);
            size_t start = 0;
            while (start <= query.size()) {
                size_t amp = query.find('&', start);
                std::string item = query.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
                if (!item.empty()) {
                    auto eq = item.find('=');
                    std::string k = httplib::detail::decode_url(item.substr(0, eq), true);
                    std::string v = eq == std::string::npos ? "" : httplib::detail::decode_url(item.substr(eq + 1), true);
                    ordered.emplace_back(k, v);
                }
                if (amp == std::string::npos)
                    break;
                start = amp + 1;
            }
            r.query = std::move(ordered);
        }
    }
    for (const auto& [k, v] : req.headers)
        r.headers[lower(k)] = v;
    r.body = req.body;
    for (const auto& [name, file] : req.files)
        r.parts.push_back({ name, file.filename, file.content_type, file.content });

    // The first path component names the service.
    {
        std::string p = req.path;
        size_t slash = p.find('/', 1);
        r.service = p.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
        r.route = slash == std::string::npos ? "/" : p.substr(slash);
    }

    std::string bodyText = req.body;
    if (auto enc = r.header("content-encoding"); enc && lower(*enc) == "gzip") {
        if (auto plain = Gzip::decompress(req.body))
            bodyText = *plain;
        else
            bodyText.clear();
    }
    if (!bodyText.empty() && !req.is_multipart_form_data()) {
        if (auto j = JSON::parse(bodyText))
            r.json = *j;
    }

    // Parameters: the query for GET, the JSON or form body for POST.
    Json params = Json::object();
    for (const auto& [k, v] : r.query)
        if (k != "device" && k != "version" && k != "nettp")
            params[k] = v;
    if (r.json.is_object())
        for (auto it = r.json.begin(); it != r.json.end(); ++it)
            params[it.key()] = it.value();
    else if (auto ct = r.header("content-type"); ct && ct->find("x-www-form-urlencoded") != std::string::npos) {
        httplib::Params form;
        httplib::detail::parse_query_text(req.body, form);
        for (const auto& [k, v] : form)
            params[k] = v;
    }

    // Signed requests: the service recomputes the signature over exactly what it received.
    auto date = r.header("date");
    auto authorization = r.header("authorization");
    if (date && authorization && authorization->rfind("_token ", 0) == 0) {
        r.signedRequest = true;
        if (auto parts = splitAuthorization(*authorization)) {
            r.token = parts->first;
            std::string expected = Digest::md5Hex(signatureText(r.method, r.url, *date, r.token, req.body));
            auto when = parseHTTPDate(*date);
            r.signatureValid = expected == parts->second && when && std::llabs(*when - nowSeconds()) <= dateTolerance;
        }
        std::lock_guard lock(mutex);
        auto it = tokens.find(r.token);
        if (it != tokens.end())
            r.userId = it->second;
    }

    std::optional<Fault> fault = takeFault(r);
    Answer answer;
    if (fault && fault->kind == Fault::Kind::Delay)
        waitOrStop(fault->value);
    if (fault && fault->kind == Fault::Kind::AnswerCode) {
        answer.json = envelope(nullptr, fault->value, fault->value == 401 || fault->value == 302 ? "登录过期" : "服务出错");
    } else if (fault && fault->kind == Fault::Kind::Body) {
        answer.isJson = false;
        answer.body = fault->text;
    } else if (fault && fault->kind == Fault::Kind::HttpStatus) {
        answer.status = fault->value;
        answer.json = Json { { "message", "HTTP " + std::to_string(fault->value) } };
    } else {
        answer = route(r, params, req);
    }
    if (fault && fault->kind == Fault::Kind::ShortList && answer.isJson && answer.json.is_object()) {
        Json& data = answer.json["data"];
        if (data.is_array() && data.size() > static_cast<size_t>(fault->value))
            data.erase(data.begin() + fault->value, data.end());
    }
    if (answer.isJson) {
        if (answer.json.is_object() && answer.json.contains("code") && answer.json["code"].is_number())
            r.answerCode = answer.json["code"].get<int>();
        answer.body = answer.json.dump();
    }
    if (fault && fault->kind == Fault::Kind::Malformed) {
        answer.body = "<html>502 Bad Gateway</html>{code:";
        answer.contentType = "text/html";
    }
    if (fault && fault->kind == Fault::Kind::Truncated)
        answer.body = answer.body.substr(0, answer.body.size() / 2);

    res.status = answer.status;
    if (fault && fault->kind == Fault::Kind::Drop) {
        // Promise more than is sent, then give up: the client sees the connection end mid-answer.
        auto body = std::make_shared<std::string>(answer.body.substr(0, answer.body.size() / 3));
        size_t promised = answer.body.size() + 64;
        res.set_content_provider(promised, answer.contentType, [body](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset == 0 && !body->empty())
                sink.write(body->data(), body->size());
            return false;
        });
    } else {
        res.set_content(answer.body, answer.contentType);
    }

    {
        std::lock_guard lock(mutex);
        seen.push_back(std::move(r));
    }
    changed.notify_all();
}

Answer OrchidLocal::Impl::route(SeenRequest& r, const Json& params, const httplib::Request& req)
{
    const std::string& s = r.service;
    if (s == "upyun" || s == "qcloud" || s == "blob")
        return providerService(r, req);
    if (s == "img" || s == "music" || s == "static")
        return imageService(r);

    // Every call of these services except the sign-in and the form data list is signed.
    bool unsignedAllowed = (s == "signin" && lower(r.route) == "/api/user/login") || (s == "main" && lower(r.route) == "/integra/getdatas");
    if (!unsignedAllowed) {
        if (!r.signedRequest)
            return answer(nullptr, 403, "missing signature");
        if (!r.signatureValid)
            return answer(nullptr, 403, "invalid signature");
        if (!r.token.empty() && r.userId == 0)
            return answer(nullptr, 401, "登录过期");
    }
    std::lock_guard lock(mutex);
    std::string route = lower(r.route);
    if (s == "main")
        return mainService(r, route, params);
    if (s == "social")
        return socialService(r, route, params);
    if (s == "signin")
        return accountService(r, route, params);
    if (s == "message")
        return messageService(r, route, params);
    if (s == "log")
        return logService(r, route, params);
    return notServed("service");
}

Json OrchidLocal::Impl::userSummary(int64_t id) const
{
    auto it = users.find(std::to_string(id));
    if (it == users.end())
        return nullptr;
    const Json& u = *it;
    Json out = Json::object();
    out["Id"] = id;
    out["ID"] = id;
    out["Nickname"] = u.value("Nickname", "");
    out["HeadPhoto"] = u.contains("HeadPhoto") ? u["HeadPhoto"] : Json(nullptr);
    out["Introduction"] = u.contains("Introduction") ? u["Introduction"] : Json(nullptr);
    out["Sex"] = u.value("Sex", 0);
    return out;
}

int OrchidLocal::Impl::relation(int64_t viewer, int64_t other) const
{
    if (viewer == other)
        return -1;
    bool iFollow = follows.count({ viewer, other }) > 0;
    bool followsMe = follows.count({ other, viewer }) > 0;
    return iFollow && followsMe ? 3 : iFollow ? 1 : followsMe ? 2 : 0;
}

// How many follow `user` and how many `user` follows.
Json OrchidLocal::Impl::followTotals(int64_t user) const
{
    int64_t followers = 0, following = 0;
    for (const auto& [from, to] : follows) {
        followers += to == user;
        following += from == user;
    }
    return Json { { "Follower", followers }, { "Following", following } };
}

Json OrchidLocal::Impl::totals(int64_t workId, int64_t viewer) const
{
    Json t = Json::object();
    auto it = works.find(std::to_string(workId));
    int64_t visits = 0, shares = 0;
    if (it != works.end()) {
        visits = it->value("Visits", 0);
        shares = it->value("Shares", 0);
    }
    int64_t likeCount = 0;
    for (const auto& [w, u] : likes)
        if (w == workId)
            ++likeCount;
    int64_t commentCount = 0;
    for (const auto& c : comments)
        if (c.value("RelateId", int64_t(0)) == workId && c.value("Type", 0) != 1)
            ++commentCount;
    t["Visit"] = visits;
    t["Share"] = shares;
    t["Text"] = commentCount;
    t["Like"] = likeCount;
    t["IsLike"] = likes.count({ workId, viewer }) > 0;
    return t;
}

Json OrchidLocal::Impl::workEntry(const Json& w) const
{
    Json e = Json::object();
    e["ID"] = w["ID"];
    e["MID"] = w["ID"];
    e["Guid"] = w.value("Guid", "");
    e["Url"] = base() + "/main/" + std::to_string(w["ID"].get<int64_t>());
    e["Public"] = w.value("Visibility", 1);
    e["ThemeId"] = w.value("ThemeId", 0);
    e["Title"] = w.value("Name", "");
    e["Description"] = w.value("Description", "");
    e["ThumbnailUrl"] = w.value("Thumbnail", "");
    e["CreateAt"] = w.value("CreateAt", "");
    e["PraiseEnable"] = w.value("PraiseEnable", true);
    e["EditorVer"] = w.value("EditorVer", 0);
    e["User"] = userSummary(w.value("UserId", int64_t(0)));
    return e;
}

Json OrchidLocal::Impl::feedItem(const Json& w) const
{
    Json f = Json::object();
    int64_t id = w["ID"].get<int64_t>();
    f["User"] = userSummary(w.value("UserId", int64_t(0)));
    f["Total"] = totals(id, 0);
    f["Id"] = std::to_string(w.value("FeedId", id));
    f["ThumbnailUrl"] = w.value("Thumbnail", "");
    f["CreateAt"] = w.value("CreateAt", "");
    f["RelateId"] = id;
    f["Title"] = w.value("Name", "");
    f["Description"] = w.value("Description", "");
    f["PreviewImgUrl"] = nullptr;
    f["Likes"] = Json::array();
    f["Comments"] = Json::array();
    return f;
}

Json OrchidLocal::Impl::pagedWorks(std::function<bool(const Json&)> filter, int64_t lastId, size_t size) const
{
    std::vector<const Json*> found;
    for (const auto& w : works)
        if (filter(w) && (lastId <= 0 || w["ID"].get<int64_t>() < lastId))
            found.push_back(&w);
    std::sort(found.begin(), found.end(), [](const Json* a, const Json* b) { return (*a)["ID"].get<int64_t>() > (*b)["ID"].get<int64_t>(); });
    Json list = Json::array();
    for (size_t i = 0; i < found.size() && i < size; ++i)
        list.push_back(workEntry(*found[i]));
    return list;
}

Answer OrchidLocal::Impl::mainService(SeenRequest& r, const std::string& route, const Json& p)
{
    Answer a;
    int64_t me = r.userId;
    // The work whose id parameter `key` names, or nullptr.
    auto workFor = [&](const char* key) -> Json* {
        auto it = works.find(std::to_string(intParam(p, key)));
        return it == works.end() ? nullptr : &*it;
    };
    // The same, but only when the caller owns it: someone else's work is answered as missing, so
    // a caller learns nothing of works that are not theirs.
    auto ownWork = [&](const char* key) -> Json* {
        Json* w = workFor(key);
        return w && toInt((*w)["UserId"]) == me ? w : nullptr;
    };

    if (route == "/boot/start") {
        Json d = Json::object();
        d["LayoutVersion"] = layoutVersion;
        d["ThemeVersion"] = themeVersion;
        d["MusicVersion"] = musicVersion;
        d["ForceUpdate"] = forceUpdate;
        d["MessageBox"] = messageBox;
        a.json = envelope(d);
    } else if (route == "/layout/getlist") {
        int64_t count = intParam(p, "count");
        Json list = Json::array();
        for (const auto& l : layouts)
            if (count <= 0 || list.size() < static_cast<size_t>(count))
                list.push_back(l);
        a.json = envelope(list);
    } else if (route == "/theme/themes") {
        a.json = envelope(themes);
    } else if (route == "/media/musics") {
        Json list = Json::array();
        for (auto m : musics) {
            if (m.contains("Url") && m["Url"].is_string() && m["Url"].get<std::string>().rfind("/", 0) == 0)
                m["Url"] = base() + m["Url"].get<std::string>();
            list.push_back(m);
        }
        a.json = envelope(list);
    } else if (route == "/media/search") {
        std::string key = p.value("key", "");
        Json list = Json::array();
        for (const auto& m : musics)
            if (key.empty() || m.value("Name", "").find(key) != std::string::npos)
                list.push_back(Json { { "Title", m.value("Name", "") }, { "Url", base() + m.value("Url", "") } });
        a.json = envelope(list);
    } else if (route == "/media/signup" || route == "/media/media") {
        if (me == 0)
            return signInFirst();
        std::string guid = p.value("Guid", "");
        if (guid.empty()) {
            return answer(nullptr, 400, "缺少Guid");
        }
        // A work's element belongs to whoever first stored it; another user cannot overwrite it.
        auto owner = mediaOwners.find(guid);
        if (owner != mediaOwners.end() && owner->second != me)
            return noSuchWork();
        mediaOwners[guid] = me;
        Json rec = p;
        rec["Kind"] = route == "/media/signup" ? "SignUp" : "Media";
        if (!medias.contains(guid))
            rec["StoredID"] = nextMediaId++;
        else
            rec["StoredID"] = medias[guid]["StoredID"];
        medias[guid] = rec;
        a.json = envelope(Json { { "ID", rec["StoredID"] }, { "Guid", guid } });
    } else if (route == "/workv2/create") {
        if (me == 0)
            return signInFirst();
        int64_t id = nextWorkId++;
        Json w = Json::object();
        w["ID"] = id;
        w["Id"] = id;
        w["Guid"] = "work-" + std::to_string(id);
        w["Name"] = p.value("Title", "");
        w["Description"] = p.value("Desc", "");
        w["ThemeId"] = intParam(p, "themeId");
        w["BackgroundMusic"] = p.value("bgMusic", "");
        w["BackgroundColor"] = "#FFFFFF";
        w["Switch"] = "push";
        w["Mode"] = "push";
        w["IsModel"] = false;
        w["PraiseEnable"] = true;
        w["UserId"] = me;
        w["Status"] = "Draft";
        w["Visibility"] = 1;
        w["EditorVer"] = 0;
        w["CreateAt"] = timeText(nowSeconds());
        w["FeedId"] = nextFeedId++;
        Json pages = Json::array();
        if (p.contains("files") && p["files"].is_array()) {
            for (const auto& file : p["files"]) {
                Json page = Json::object();
                page["ID"] = nextPageId++;
                page["LayoutID"] = 1;
                Json m = Json::object();
                m["ID"] = nextMediaId++;
                m["Category"] = 2;
                m["Type"] = 1;
                m["Uri"] = file;
                m["X"] = 0; m["Y"] = 0; m["W"] = 320; m["H"] = 504; m["R"] = 0;
                page["Medias"] = Json::array({ m });
                pages.push_back(page);
            }
        }
        w["Thumbnail"] = pages.empty() ? Json("") : pages[0]["Medias"][0]["Uri"];
        w["Pages"] = pages;
        works[std::to_string(id)] = w;
        a.json = envelope(w);
    } else if (route == "/workv2/uptpage") {
        if (me == 0)
            return signInFirst();
        Json* w = ownWork("workId");
        if (!w)
            return noSuchWork();
        if (!p.contains("viewModel") || !p["viewModel"].is_object()) {
            return answer(nullptr, 400, "缺少viewModel");
        }
        Json page = p["viewModel"];
        int64_t pageId = toInt(page.value("ID", Json(0)));
        Json& pages = (*w)["Pages"];
        if (!page.contains("Medias") || !page["Medias"].is_array())
            page["Medias"] = Json::array();
        for (auto& m : page["Medias"]) {
            if (toInt(m.value("ID", Json(0))) == 0)
                m["ID"] = nextMediaId++;
            if (m.contains("MediaItems") && m["MediaItems"].is_array())
                for (auto& item : m["MediaItems"])
                    if (toInt(item.value("ID", Json(0))) == 0)
                        item["ID"] = nextMediaId++;
        }
        auto existing = std::find_if(pages.begin(), pages.end(), [&](const Json& pg) { return pageId != 0 && toInt(pg["ID"]) == pageId; });
        if (existing != pages.end()) {
            // Medias not posted again stay as they were; posted ones replace theirs by ID.
            Json merged = (*existing)["Medias"];
            for (const auto& m : page["Medias"]) {
                auto same = std::find_if(merged.begin(), merged.end(), [&](const Json& x) { return toInt(x["ID"]) == toInt(m["ID"]); });
                if (same != merged.end())
                    *same = m;
                else
                    merged.push_back(m);
            }
            Json stored = page;
            stored["Medias"] = merged;
            *existing = stored;
            Json answerPage = page;
            a.json = envelope(answerPage);
        } else {
            page["ID"] = nextPageId++;
            int64_t preid = intParam(p, "preid", -1);
            size_t at = preid < 0 ? 0 : std::min<size_t>(static_cast<size_t>(preid) + 1, pages.size());
            pages.insert(pages.begin() + static_cast<std::ptrdiff_t>(at), page);
            a.json = envelope(page);
        }
        (*w)["EditorVer"] = toInt(p.value("editorVer", (*w)["EditorVer"]));
    } else if (route == "/workv2/removemedias") {
        if (me == 0)
            return signInFirst();
        Json* w = ownWork("workId");
        if (!w)
            return noSuchWork();
        std::set<int64_t> ids;
        if (p.contains("mediaIds") && p["mediaIds"].is_array())
            for (const auto& id : p["mediaIds"])
                ids.insert(toInt(id));
        for (auto& pg : (*w)["Pages"])
            if (toInt(pg["ID"]) == intParam(p, "pageId")) {
                Json kept = Json::array();
                for (const auto& m : pg["Medias"])
                    if (!ids.count(toInt(m["ID"])))
                        kept.push_back(m);
                pg["Medias"] = kept;
            }
        a.json = envelope();
    } else if (route == "/workv2/publish") {
        if (me == 0)
            return signInFirst();
        Json* w = ownWork("workId");
        if (!w)
            return noSuchWork();
        (*w)["Status"] = "Published";
        a.json = envelope(workEntry(*w));
    } else if (route == "/workv2/delpage" || route == "/work/delpage") {
        if (me == 0)
            return signInFirst();
        Json* w = ownWork("workId");
        if (!w)
            return noSuchWork();
        Json kept = Json::array();
        for (const auto& pg : (*w)["Pages"])
            if (toInt(pg["ID"]) != intParam(p, "pid"))
                kept.push_back(pg);
        (*w)["Pages"] = kept;
        if (p.contains("editorVer"))
            (*w)["EditorVer"] = toInt(p["editorVer"]);
        a.json = envelope();
    } else if (route == "/workv2/sortpage") {
        if (me == 0)
            return signInFirst();
        Json* w = ownWork("workId");
        if (!w)
            return noSuchWork();
        std::vector<int64_t> order;
        if (p.contains("pids") && p["pids"].is_array())
            for (const auto& id : p["pids"])
                order.push_back(toInt(id));
        else if (p.contains("pids") && p["pids"].is_string())
            order = idList(p["pids"].get<std::string>());
        Json sorted = Json::array();
        Json& pages = (*w)["Pages"];
        for (int64_t id : order)
            for (const auto& pg : pages)
                if (toInt(pg["ID"]) == id)
                    sorted.push_back(pg);
        for (const auto& pg : pages)
            if (std::find(order.begin(), order.end(), toInt(pg["ID"])) == order.end())
                sorted.push_back(pg);
        pages = sorted;
        a.json = envelope();
    } else if (route == "/workv2/uptbgmusic") {
        if (me == 0)
            return signInFirst();
        Json* w = ownWork("workId");
        if (!w)
            return noSuchWork();
        (*w)["BackgroundMusic"] = p.value("musicUrl", "");
        (*w)["EditorVer"] = intParam(p, "editorVer");
        a.json = envelope();
    } else if (route == "/workv2/seteffect") {
        if (me == 0)
            return signInFirst();
        Json* w = ownWork("workId");
        if (!w)
            return noSuchWork();
        for (auto& pg : (*w)["Pages"])
            if (toInt(pg["ID"]) == intParam(p, "pageId"))
                pg["PageAnimation"] = intParam(p, "pageAnimation");
        a.json = envelope();
    } else if (route == "/workv2/workdata") {
        Json* w = workFor("workId");
        if (!w)
            return noSuchWork();
        Json out = *w;
        for (const char* k : { "UserId", "Status", "Visibility", "Visits", "Shares", "FeedId", "Password", "Description", "EditorVer", "CreateAt" })
            out.erase(k);
        a.json = envelope(out);
    } else if (route == "/workv2/setting") {
        if (me == 0)
            return signInFirst();
        Json* w = ownWork("Id");
        if (!w)
            return noSuchWork();
        if (p.contains("Title")) (*w)["Name"] = p["Title"];
        if (p.contains("Description")) (*w)["Description"] = p["Description"];
        if (p.contains("Thumbnail")) (*w)["Thumbnail"] = p["Thumbnail"];
        if (intParam(p, "WorkVisibility") != 0)
            (*w)["Visibility"] = toInt(p["WorkVisibility"]);
        a.json = envelope();
    } else if (route == "/workv2/visibilitywork") {
        if (me == 0)
            return signInFirst();
        Json* w = ownWork("workId");
        if (!w)
            return noSuchWork();
        int64_t v = intParam(p, "Visibility");
        if (v < 1 || v > 4 || (v == 4 && p.value("accessPwd", "").empty())) {
            return answer(nullptr, 400, "参数错误");
        }
        (*w)["Visibility"] = v;
        if (v == 4)
            (*w)["Password"] = p["accessPwd"];
        a.json = envelope();
    } else if (route == "/work/publish") {
        if (me == 0)
            return signInFirst();
        Json* w = ownWork("ID");
        if (!w)
            return noSuchWork();
        // The owner is the service's to keep: a posted "UserId" would hand the work to another.
        for (auto it = p.begin(); it != p.end(); ++it)
            if (it.key() != "UserId")
                (*w)[it.key()] = it.value();
        (*w)["Status"] = "Published";
        a.json = envelope(workEntry(*w));
    } else if (route == "/work/share") {
        if (Json* w = workFor("Id"))
            (*w)["Shares"] = w->value("Shares", 0) + 1;
        a.json = envelope();
    } else if (route == "/workv2/mylist") {
        if (me == 0)
            return signInFirst();
        std::string status = p.value("status", "Published");
        int64_t last = toInt(p.contains("lastId") ? p["lastId"] : p.value("lastid", Json(0)));
        a.json = envelope(pagedWorks([&](const Json& w) { return w["UserId"].get<int64_t>() == me && w.value("Status", "") == status; }, last));
    } else if (route == "/workv2/list") {
        int64_t uid = intParam(p, "uid");
        int64_t last = intParam(p, "lastid");
        a.json = envelope(pagedWorks([&](const Json& w) { return w["UserId"].get<int64_t>() == uid && w.value("Status", "") == "Published" && w.value("Visibility", 1) != 2; }, last));
    } else if (route == "/workv2/recycle" || route == "/workv2/delete") {
        if (me == 0)
            return signInFirst();
        Json* w = ownWork("workid");
        if (!w)
            return noSuchWork();
        if (route == "/workv2/recycle")
            (*w)["Status"] = "Draft";
        else
            works.erase(std::to_string(toInt(p["workid"])));
        a.json = envelope();
    } else if (route == "/sysnotice/list") {
        int64_t last = intParam(p, "lastId");
        Json list = Json::array();
        for (const auto& n : notices)
            if (toInt(n.value("ID", Json(0))) > last)
                list.push_back(n);
        a.json = envelope(list);
    } else if (route == "/feedback/feedback") {
        feedback.push_back(p);
        a.json = envelope();
    } else if (route == "/dataflow/hot") {
        int64_t last = intParam(p, "lastId");
        Json d = Json::object();
        d["works"] = pagedWorks([](const Json& w) { return w.value("Status", "") == "Published" && w.value("Visibility", 1) == 1; }, last);
        Json vips = Json::array();
        for (auto it = users.begin(); it != users.end() && vips.size() < 6; ++it)
            vips.push_back(userSummary(toInt(Json(it.key()))));
        d["vips"] = last > 0 ? Json::array() : vips;
        d["banners"] = Json::array();
        d["topic"] = Json::array();
        a.json = envelope(d);
    } else if (route == "/dataflow/topicworks") {
        int64_t last = intParam(p, "lastid");
        int64_t topic = intParam(p, "id");
        a.json = envelope(pagedWorks([&](const Json& w) { return w.value("Status", "") == "Published" && w.value("TopicId", int64_t(0)) == topic; }, last));
    } else if (route == "/dataflow/activetopics" || route == "/hotworks/getworkevents") {
        a.json = envelope(Json::array());
    } else if (route == "/dataflow/recommendfollows") {
        Json list = Json::array();
        for (auto it = users.begin(); it != users.end(); ++it) {
            int64_t id = toInt(Json(it.key()));
            if (id == me || follows.count({ me, id }))
                continue;
            Json row = Json::object();
            row["RID"] = id;
            row["User"] = userSummary(id);
            row["Works"] = pagedWorks([&](const Json& w) { return w["UserId"].get<int64_t>() == id && w.value("Status", "") == "Published"; }, 0, 3);
            list.push_back(row);
        }
        a.json = envelope(list);
    } else if (route == "/workv2/search") {
        std::string key = p.value("key", "");
        int64_t type = intParam(p, "type");
        Json worksFound = pagedWorks([&](const Json& w) { return w.value("Status", "") == "Published" && w.value("Name", "").find(key) != std::string::npos; }, 0, 20);
        Json usersFound = Json::array();
        for (auto it = users.begin(); it != users.end(); ++it)
            if ((*it).value("Nickname", "").find(key) != std::string::npos) {
                Json u = userSummary(toInt(Json(it.key())));
                u["Type"] = relation(me, toInt(Json(it.key())));
                usersFound.push_back(u);
            }
        if (type == 0)
            a.json = envelope(Json { { "Works", worksFound }, { "Users", usersFound } });
        else
            a.json = envelope(type == 1 ? usersFound : worksFound);
    } else if (route == "/banner/work") {
        Json* w = workFor("workid");
        if (!w)
            return noSuchWork();
        a.json = envelope(workEntry(*w));
    } else if (route == "/integra/getdatas") {
        std::string guid = p.value("guid", "");
        Json items = integra.contains(guid) ? integra[guid] : Json::array();
        a.json = envelope(Json(items.dump()));
    } else if (route == "/upload/provider") {
        if (me == 0)
            return signInFirst();
        int64_t expiry = nowSeconds() + providerValidity;
        Json d = Json::object();
        d["Provider"] = provider;
        d["ExpiresIn"] = providerValidity;
        Json policy = Json::object();
        policy["bucket"] = "folio";
        policy["expiration"] = expiry;
        policy["save-key"] = "/{year}/{mon}/{day}/{filemd5}{.suffix}";
        std::string policyText = Digest::base64Encode(policy.dump());
        d["UpYun"] = Json { { "Url", base() + "/upyun/folio" }, { "Policy", policyText },
            { "Signature", Digest::md5Hex(policyText + "&" + kUpYunFormSecret) }, { "Host", base() + "/img/upyun" } };
        d["QCloud"] = Json { { "Url", base() + "/qcloud/photos/v2/10001/folio/0" }, { "Sign", grant("qcloud:10001/folio", expiry) } };
        d["Blob"] = Json { { "Url", base() + "/blob/folio" }, { "Sas", "se=" + std::to_string(expiry) + "&sp=cw&sig=" + grant("blob:folio", expiry) } };
        a.json = envelope(d);
    } else {
        return notServed("endpoint");
    }
    return a;
}

Answer OrchidLocal::Impl::socialService(SeenRequest& r, const std::string& route, const Json& p)
{
    Answer a;
    int64_t me = r.userId;
    if (route == "/api/dynamic/latest") {
        if (me == 0)
            return signInFirst();
        int64_t last = intParam(p, "lastId");
        std::vector<const Json*> found;
        for (const auto& w : works) {
            int64_t author = w["UserId"].get<int64_t>();
            if (w.value("Status", "") == "Published" && (follows.count({ me, author }) || author == me) && (last <= 0 || w.value("FeedId", int64_t(0)) < last))
                found.push_back(&w);
        }
        std::sort(found.begin(), found.end(), [](const Json* x, const Json* y) { return x->value("FeedId", int64_t(0)) > y->value("FeedId", int64_t(0)); });
        Json list = Json::array();
        for (size_t i = 0; i < found.size() && i < 10; ++i) {
            Json item = feedItem(*found[i]);
            item["Total"] = totals(item["RelateId"].get<int64_t>(), me);
            list.push_back(item);
        }
        a.json = envelope(list);
    } else if (route == "/api/comment/add") {
        if (me == 0)
            return signInFirst();
        int64_t relate = intParam(p, "relateId");
        int64_t type = intParam(p, "type");
        if (!works.contains(std::to_string(relate)))
            return noSuchWork();
        if (type == 1) {
            likes.insert({ relate, me });
        } else {
            std::string content = p.value("content", "");
            if (content.empty()) {
                return answer(nullptr, 400, "评论内容不能为空");
            }
            Json c = Json::object();
            c["Id"] = nextCommentId++;
            c["RelateId"] = relate;
            c["Type"] = p.contains("replyId") ? 3 : 2;
            c["Content"] = content;
            c["User"] = userSummary(me);
            c["UserId"] = me;
            c["ReplyId"] = intParam(p, "replyId");
            c["ReplyUserId"] = intParam(p, "replyUserId");
            c["CreateAt"] = timeText(nowSeconds());
            comments.push_back(c);
            // The author hears of it through the message service.
            int64_t author = works[std::to_string(relate)]["UserId"].get<int64_t>();
            if (author != me) {
                Json msg = Json::object();
                msg["Commenter"] = Json { { "Id", me }, { "Nickname", userSummary(me).value("Nickname", "") }, { "HeadPhoto", nullptr } };
                msg["Comment"] = Json { { "Content", content }, { "Type", c["Type"] }, { "CreateAt", c["CreateAt"] } };
                msg["Work"] = Json { { "Id", relate }, { "Title", works[std::to_string(relate)].value("Name", "") }, { "Thumbnail", works[std::to_string(relate)].value("Thumbnail", "") } };
                pendingMessages[author].push_back(msg);
            }
            a.json = envelope(c);
            return a;
        }
        a.json = envelope();
    } else if (route == "/api/comment/like") {
        int64_t relate = intParam(p, "relateId");
        Json list = Json::array();
        for (const auto& [w, u] : likes)
            if (w == relate)
                list.push_back(Json { { "User", userSummary(u) }, { "Type", relation(me, u) }, { "Id", std::to_string(u) } });
        a.json = envelope(list);
    } else if (route == "/api/total/list") {
        Json list = Json::array();
        for (int64_t id : idList(p.value("relateId", "")))
            list.push_back(totals(id, me));
        a.json = envelope(list);
    } else if (route == "/api/comment/index" || route == "/api/comment") {
        int64_t relate = intParam(p, "relateId");
        int64_t last = intParam(p, "lastId");
        Json list = Json::array();
        for (auto it = comments.rbegin(); it != comments.rend(); ++it)
            if (toInt((*it)["RelateId"]) == relate && (last <= 0 || toInt((*it)["Id"]) < last) && list.size() < 20)
                list.push_back(*it);
        a.json = envelope(list);
    } else if (route == "/api/comment/delete") {
        if (me == 0)
            return signInFirst();
        int64_t id = intParam(p, "Id");
        Json kept = Json::array();
        bool removed = false;
        for (const auto& c : comments) {
            if (toInt(c["Id"]) == id && toInt(c["UserId"]) == me) {
                removed = true;
                continue;
            }
            kept.push_back(c);
        }
        comments = kept;
        a.json = removed ? envelope() : envelope(nullptr, 404, "评论不存在");
    } else if (route == "/api/follower/index" || route == "/api/following") {
        int64_t who = intParam(p, "userId", me);
        bool followers = route == "/api/follower/index";
        int64_t last = intParam(p, "lastId");
        Json list = Json::array();
        for (const auto& [from, to] : follows) {
            int64_t other = followers ? (to == who ? from : 0) : (from == who ? to : 0);
            if (other == 0 || (last > 0 && other <= last))
                continue;
            list.push_back(Json { { "User", userSummary(other) }, { "Type", relation(me, other) }, { "Id", std::to_string(other) } });
        }
        a.json = envelope(list);
    } else if (route == "/api/follow/add" || route == "/api/follow/cancel") {
        if (me == 0)
            return signInFirst();
        Json ids = p.contains("userid") ? p["userid"] : p.value("userId", Json(""));
        int changedCount = 0;
        for (int64_t other : idList(ids.is_string() ? ids.get<std::string>() : ids.dump())) {
            if (other != 0 && other != me && users.contains(std::to_string(other))) {
                if (route == "/api/follow/add")
                    follows.insert({ me, other });
                else
                    follows.erase({ me, other });
                ++changedCount;
            }
        }
        a.json = changedCount ? envelope() : envelope(nullptr, 404, "用户不存在");
    } else if (route == "/api/follow/total") {
        if (me == 0)
            return signInFirst();
        a.json = envelope(followTotals(me));
    } else if (route == "/api/user/summary") {
        int64_t who = p.contains("userId") ? toInt(p["userId"]) : me;
        if (who == 0)
            return signInFirst();
        Json user = userSummary(who);
        if (user.is_null()) {
            return answer(nullptr, 404, "用户不存在");
        }
        Json d = Json::object();
        d["User"] = user;
        d["Total"] = followTotals(who);
        d["Type"] = relation(me, who);
        a.json = envelope(d);
    } else {
        return notServed("endpoint");
    }
    return a;
}

Answer OrchidLocal::Impl::accountService(SeenRequest& r, const std::string& route, const Json& p)
{
    Answer a;
    int64_t me = r.userId;
    if (route == "/api/user/login") {
        int64_t id = 0;
        bool isNew = false;
        if (p.contains("Folio") && p["Folio"].is_object()) {
            std::string name = p["Folio"].value("Username", "");
            std::string password = p["Folio"].value("Password", "");
            for (auto it = users.begin(); it != users.end(); ++it)
                if ((*it).value("Username", "") == name) {
                    if ((*it).value("Password", "") != password) {
                        return answer(nullptr, 401, "密码错误");
                    }
                    id = toInt(Json(it.key()));
                }
            if (id == 0) {
                return answer(nullptr, 1002, "用户不存在");
            }
        } else if ((p.contains("Wechat") && p["Wechat"].is_object()) || (p.contains("Weibo") && p["Weibo"].is_object())) {
            bool wechat = p.contains("Wechat");
            const Json& profile = wechat ? p["Wechat"] : p["Weibo"];
            std::string social = (wechat ? "wx:" : "wb:") + (profile.contains("openid") ? profile["openid"].dump() : profile.value("idstr", profile.contains("id") ? profile["id"].dump() : ""));
            for (auto it = users.begin(); it != users.end(); ++it)
                if ((*it).value("Social", "") == social)
                    id = toInt(Json(it.key()));
            if (id == 0) {
                id = nextUserId++;
                users[std::to_string(id)] = Json { { "Social", social }, { "Nickname", profile.value("nickname", profile.value("screen_name", "")) } };
                isNew = true;
            }
        } else {
            return answer(nullptr, 400, "参数错误");
        }
        std::string token = Digest::md5Hex(std::to_string(id) + "/" + std::to_string(nextUserId) + "/" + std::to_string(nowSeconds()) + NSUUID::lowercaseUUIDString());
        tokens[token] = id;
        Json d = Json::object();
        d["Token"] = token;
        d["IsNewUser"] = isNew;
        d["UsernameModificationRequired"] = isNew;
        d["User"] = userSummary(id);
        a.json = envelope(d);
        return a;
    }
    if (me == 0)
        return signInFirst();
    Json& user = users[std::to_string(me)];
    if (route == "/api/user/personalize") {
        for (const char* k : { "Nickname", "Introduction", "HeadPhoto", "Sex" })
            if (p.contains(k))
                user[k] = p[k];
        a.json = envelope(userSummary(me));
    } else if (route == "/api/user/changepassword") {
        std::string password = p.value("NewPassword", "");
        if (password.size() < 6) {
            return answer(nullptr, 400, "密码太短");
        }
        user["Password"] = password;
        a.json = envelope();
    } else if (route == "/api/user/logout") {
        tokens.erase(r.token);
        a.json = envelope();
    } else {
        return notServed("endpoint");
    }
    return a;
}

Answer OrchidLocal::Impl::messageService(SeenRequest& r, const std::string& route, const Json&)
{
    Answer a;
    if (route != "/api/comment") {
        return notServed("endpoint");
    }
    if (r.userId == 0)
        return signInFirst();
    Json body = Json::array();
    auto it = pendingMessages.find(r.userId);
    if (it != pendingMessages.end()) {
        body = it->second;
        pendingMessages.erase(it);
    }
    a.json = envelope(Json { { "msgType", 1 }, { "msgBody", body } });
    return a;
}

Answer OrchidLocal::Impl::logService(SeenRequest& r, const std::string& route, const Json&)
{
    Answer a;
    if (route != "/api/log/upload") {
        return notServed("endpoint");
    }
    // The body is the gzip of a JSON list of records.
    auto plain = Gzip::decompress(r.body, 16u << 20);
    auto records = plain ? JSON::parse(*plain) : std::nullopt;
    if (!records || !records->is_array()) {
        return answer(nullptr, 400, "日志格式错误");
    }
    for (const auto& rec : *records)
        logs.push_back(rec);
    a.json = envelope(Json { { "Received", records->size() } });
    return a;
}

Answer OrchidLocal::Impl::providerService(SeenRequest& r, const httplib::Request& req)
{
    Answer a;
    std::lock_guard lock(mutex);
    if (r.service == "upyun" && r.method == "POST") {
        // UpYun form API: policy + signature (made by the service with its form secret) + file.
        std::string policy = req.has_file("policy") ? req.get_file_value("policy").content : "";
        std::string signature = req.has_file("signature") ? req.get_file_value("signature").content : "";
        if (Digest::md5Hex(policy + "&" + kUpYunFormSecret) != signature) {
            return providerRefusal(403, 401, "Signature error");
        }
        auto decoded = Digest::base64Decode(policy);
        auto policyJson = decoded ? JSON::parse(*decoded) : std::nullopt;
        if (!policyJson || toInt(policyJson->value("expiration", Json(0))) < nowSeconds()) {
            return providerRefusal(403, 403, "Policy expired");
        }
        if (!req.has_file("file") || req.get_file_value("file").content.empty()) {
            return providerRefusal(400, 400, "File required");
        }
        const auto& file = req.get_file_value("file");
        std::string suffix = file.filename.find('.') != std::string::npos ? file.filename.substr(file.filename.rfind('.')) : ".jpg";
        std::time_t tt = std::time(nullptr);
        std::tm tm {};
        gmtime_r(&tt, &tm);
        char day[32];
        std::strftime(day, sizeof day, "/%Y/%m/%d/", &tm);
        std::string key = day + Digest::md5Hex(file.content) + suffix;
        storeUpload("/img/upyun" + key, file.content, file.content_type.empty() ? "image/jpeg" : file.content_type);
        a.json = Json { { "code", 200 }, { "message", "ok" }, { "url", key } };
        return a;
    }
    if (r.service == "qcloud" && r.method == "POST") {
        // Photo upload: POST <Url>/<fileid>, Authorization = the service's time-limited sign.
        std::string prefix = "/photos/v2/10001/folio/0/";
        if (r.route.rfind(prefix, 0) != 0 || r.route.size() == prefix.size()) {
            return providerRefusal(404, -1, "bad path");
        }
        std::string fileid = r.route.substr(prefix.size());
        if (!checkGrant("qcloud:10001/folio", r.header("authorization").value_or(""))) {
            return providerRefusal(401, -96, "check sign fail");
        }
        if (!req.has_file("FileContent") || req.get_file_value("FileContent").content.empty()) {
            return providerRefusal(400, -5, "FileContent required");
        }
        std::string url = storeUpload("/img/qcloud/" + fileid, req.get_file_value("FileContent").content, "image/jpeg");
        a.json = Json { { "code", 0 }, { "message", "SUCCESS" }, { "data", Json { { "fileid", fileid }, { "url", url }, { "download_url", url } } } };
        return a;
    }
    if (r.service == "blob") {
        std::string prefix = "/folio/";
        if (r.route.rfind(prefix, 0) != 0 || r.route.size() == prefix.size()) {
            a.status = 404;
            a.isJson = false;
            return a;
        }
        std::string publicPath = "/blob" + r.route;
        if (r.method == "GET") {
            auto it = uploads.find(publicPath);
            a.isJson = false;
            if (it == uploads.end()) {
                a.status = 404;
                return a;
            }
            a.body = it->second.first;
            a.contentType = it->second.second;
            return a;
        }
        if (r.method == "PUT") {
            std::string se, sig;
            for (const auto& [k, v] : r.query) {
                if (k == "se") se = v;
                if (k == "sig") sig = v;
            }
            a.isJson = false;
            if (sig.empty() || se.empty() || !checkGrant("blob:folio", sig)) {
                a.status = 403;
                a.body = "AuthenticationFailed";
                return a;
            }
            if (r.header("x-ms-blob-type").value_or("") != "BlockBlob" || req.body.empty()) {
                a.status = 400;
                a.body = "InvalidHeaderValue";
                return a;
            }
            storeUpload(publicPath, req.body, r.header("content-type").value_or("application/octet-stream"));
            a.status = 201;
            return a;
        }
    }
    a.status = 405;
    a.isJson = false;
    return a;
}

Answer OrchidLocal::Impl::imageService(SeenRequest& r)
{
    Answer a;
    a.isJson = false;
    std::lock_guard lock(mutex);
    auto it = uploads.find(r.path);
    if (it != uploads.end()) {
        a.body = it->second.first;
        a.contentType = it->second.second;
        return a;
    }
    if (r.path == "/img/head_pic.png") {
        a.body = Digest::base64Decode(kHeadPicturePNG).value_or("");
        a.contentType = "image/png";
        return a;
    }
    a.status = 404;
    a.body = "not found";
    a.contentType = "text/plain";
    return a;
}

// ----------------------------------------------------------------------------------------------

OrchidLocal::OrchidLocal() : m(std::make_unique<Impl>()) {}

OrchidLocal::~OrchidLocal() { stop(); }

int OrchidLocal::start(int port)
{
    if (m->port > 0)
        return m->port;
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { m->handle(req, res); };
    m->server.Get(".*", handler);
    m->server.Post(".*", handler);
    m->server.Put(".*", handler);
    m->server.Delete(".*", handler);
    m->server.set_payload_max_length(64u << 20);
    // Answers go out at once rather than waiting on the peer's delayed acknowledgement.
    m->server.set_tcp_nodelay(true);
    m->server.set_keep_alive_max_count(1000);
    // Idle connections are let go quickly, so stopping the server does not wait on them.
    m->server.set_keep_alive_timeout(m->keepAliveSeconds);
    int bound = port == 0 ? m->server.bind_to_any_port("127.0.0.1") : (m->server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0)
        return -1;
    m->port = bound;
    m->stopping = false;
    m->thread = std::thread([this] { m->server.listen_after_bind(); });
    // stop() only reaches a server that is already listening; wait (bounded) until it is.
    for (int i = 0; i < 5000 && !m->server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // One connection through the accept loop shows it is in accept(): a stop() that came between
    // "running" and the first accept() could otherwise be missed by the listening thread.
    {
        httplib::Client probe("127.0.0.1", bound);
        probe.set_connection_timeout(1, 0);
        probe.Get("/__ready");
    }
    return bound;
}

void OrchidLocal::stop()
{
    if (m->port <= 0)
        return;
    {
        std::lock_guard lock(m->mutex);
        m->stopping = true;
    }
    m->stopWake.notify_all();
    m->server.stop();
    if (m->thread.joinable())
        m->thread.join();
    m->port = -1;
}

int OrchidLocal::port() const { return m->port; }

std::string OrchidLocal::baseURL() const { return m->base(); }

Json OrchidLocal::serviceConfiguration() const
{
    std::string b = m->base();
    Json c = Json::object();
    c["main"] = b + "/main";
    c["social"] = b + "/social";
    c["signin"] = b + "/signin";
    c["message"] = b + "/message";
    c["log"] = b + "/log";
    c["image"] = b + "/img";
    c["music"] = b + "/music";
    c["help"] = b + "/static";
    c["timeout"] = 60;
    return c;
}

void OrchidLocal::failNext(const std::string& route, Fault fault, int times)
{
    std::lock_guard lock(m->mutex);
    m->faults.push_back({ route, fault, times });
}

void OrchidLocal::clearFaults()
{
    std::lock_guard lock(m->mutex);
    m->faults.clear();
}

std::vector<SeenRequest> OrchidLocal::requests() const
{
    std::lock_guard lock(m->mutex);
    return m->seen;
}

std::vector<SeenRequest> OrchidLocal::requestsTo(const std::string& route) const
{
    std::lock_guard lock(m->mutex);
    std::vector<SeenRequest> out;
    for (const auto& r : m->seen)
        if (endsWithIgnoringCase(r.route, route) || endsWithIgnoringCase(r.path, route))
            out.push_back(r);
    return out;
}

std::optional<SeenRequest> OrchidLocal::lastRequestTo(const std::string& route) const
{
    auto all = requestsTo(route);
    if (all.empty())
        return std::nullopt;
    return all.back();
}

void OrchidLocal::clearRequests()
{
    std::lock_guard lock(m->mutex);
    m->seen.clear();
}

bool OrchidLocal::waitForRequests(const std::string& route, size_t count, double seconds) const
{
    std::unique_lock lock(m->mutex);
    return m->changed.wait_for(lock, std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000)), [&] {
        size_t n = 0;
        for (const auto& r : m->seen)
            n += endsWithIgnoringCase(r.route, route) || endsWithIgnoringCase(r.path, route);
        return n >= count;
    });
}

int64_t OrchidLocal::addUser(const std::string& username, const std::string& password, const std::string& nickname)
{
    std::lock_guard lock(m->mutex);
    int64_t id = m->nextUserId++;
    m->users[std::to_string(id)] = Json { { "Username", username }, { "Password", password }, { "Nickname", nickname.empty() ? username : nickname } };
    return id;
}

std::string OrchidLocal::issueToken(int64_t userId)
{
    std::lock_guard lock(m->mutex);
    std::string token = Digest::md5Hex("token/" + std::to_string(userId) + "/" + NSUUID::lowercaseUUIDString());
    m->tokens[token] = userId;
    return token;
}

void OrchidLocal::revokeTokens(int64_t userId)
{
    std::lock_guard lock(m->mutex);
    for (auto it = m->tokens.begin(); it != m->tokens.end();)
        it = it->second == userId ? m->tokens.erase(it) : std::next(it);
}

void OrchidLocal::setCatalogueVersions(int64_t layouts, int64_t themes, int64_t music)
{
    std::lock_guard lock(m->mutex);
    m->layoutVersion = layouts;
    m->themeVersion = themes;
    m->musicVersion = music;
}

void OrchidLocal::setLayouts(Json list) { std::lock_guard lock(m->mutex); m->layouts = std::move(list); }
void OrchidLocal::setThemes(Json list) { std::lock_guard lock(m->mutex); m->themes = std::move(list); }
void OrchidLocal::setMusics(Json list) { std::lock_guard lock(m->mutex); m->musics = std::move(list); }
void OrchidLocal::setMessageBox(Json box) { std::lock_guard lock(m->mutex); m->messageBox = std::move(box); }
void OrchidLocal::setForceUpdate(Json update) { std::lock_guard lock(m->mutex); m->forceUpdate = std::move(update); }

void OrchidLocal::setUploadProvider(const std::string& provider, int validitySeconds)
{
    std::lock_guard lock(m->mutex);
    m->provider = provider;
    m->providerValidity = validitySeconds;
}

void OrchidLocal::queueMessages(int64_t userId, Json items)
{
    std::lock_guard lock(m->mutex);
    Json& list = m->pendingMessages[userId];
    if (!list.is_array())
        list = Json::array();
    for (auto& item : items)
        list.push_back(item);
}

void OrchidLocal::addNotice(Json notice)
{
    std::lock_guard lock(m->mutex);
    m->notices.push_back(std::move(notice));
}

Json OrchidLocal::state() const
{
    std::lock_guard lock(m->mutex);
    Json s = Json::object();
    s["users"] = m->users;
    s["works"] = m->works;
    s["medias"] = m->medias;
    Json f = Json::array();
    for (const auto& [a, b] : m->follows)
        f.push_back(Json::array({ a, b }));
    s["follows"] = f;
    s["comments"] = m->comments;
    Json l = Json::array();
    for (const auto& [w, u] : m->likes)
        l.push_back(Json::array({ w, u }));
    s["likes"] = l;
    s["logs"] = m->logs;
    s["feedback"] = m->feedback;
    Json up = Json::array();
    for (const auto& [path, v] : m->uploads)
        up.push_back(m->base() + path);
    s["uploads"] = up;
    return s;
}

std::string OrchidLocal::storePicture(const std::string& name, std::string bytes, const std::string& contentType)
{
    std::lock_guard lock(m->mutex);
    return m->storeUpload("/img/" + name, std::move(bytes), contentType);
}

std::optional<std::string> OrchidLocal::uploadedObject(const std::string& publicURL) const
{
    std::lock_guard lock(m->mutex);
    std::string path = publicURL;
    if (path.rfind(m->base(), 0) == 0)
        path = path.substr(m->base().size());
    auto it = m->uploads.find(path);
    if (it == m->uploads.end())
        return std::nullopt;
    return it->second.first;
}

void OrchidLocal::setKeepAliveTimeout(int seconds)
{
    m->keepAliveSeconds = seconds;
}

void OrchidLocal::setDateTolerance(int seconds)
{
    std::lock_guard lock(m->mutex);
    m->dateTolerance = seconds;
}

} // namespace orchid
