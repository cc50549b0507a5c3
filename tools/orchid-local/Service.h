#pragma once
// Inside the stand-in: what it keeps, the steps every call goes through (signature check, owner
// check, fault injection, envelope, store commit) and the route tables the service files fill, one
// handler function per endpoint.
#include "OrchidLocal.h"
#include "RequestParsing.h"
#include "Store.h"

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace orchid {

// --- Small shared helpers ---
std::string lower(std::string s);
bool endsWithIgnoringCase(const std::string& text, const std::string& suffix);
int64_t nowSeconds();
std::string timeText(int64_t t);
int64_t toInt(const Json& v, int64_t fallback = 0);
// An integer parameter, sent as a number or as text.
int64_t intParam(const Json& params, const char* key, int64_t fallback = 0);
// Ids sent as one text, "1,2,3".
std::vector<int64_t> idList(const std::string& text);
Json envelope(Json data = nullptr, int code = 200, const std::string& message = "ok");

struct Answer {
    int status = 200;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
    Json json;              // JSON answers: written into `body` at the end
    bool isJson = true;
    std::vector<std::pair<std::string, std::string>> headers;
};

// An answer in the service's envelope (HTTP 200 whatever the code says).
Answer answer(Json data = nullptr, int code = 200, const std::string& message = "ok");
// What the service says to a call that needs a signed-in user.
Answer signInFirst();
Answer noSuchWork();
// A route the stand-in does not serve: HTTP 404 and a bare message ("no such endpoint").
Answer notServed(const std::string& what);
// An upload provider's refusal, in the provider's own JSON rather than the envelope.
Answer providerRefusal(int status, int code, const std::string& message);
// A bare HTTP answer without a JSON body.
Answer plainStatus(int status, std::string body = {}, std::string contentType = "text/plain");

struct Call;
using Handler = Answer (*)(Call&);

// Who may call a route.
enum class Access {
    Open,      // no signature (sign-in, the form data list, the upload providers and pictures)
    Signed,    // a valid signature; a token, when sent, must be one the service issued
    SignedIn,  // as Signed, and the token names a user
};

struct Route {
    const char* method;   // "GET", "POST", "PUT", or nullptr for any method
    const char* path;     // below the service prefix, in lower case
    Handler handler;
    Access access = Access::Signed;
    // The parameter naming a work the caller must own; someone else's work is answered as missing,
    // so a caller learns nothing of works that are not theirs.
    const char* ownWork = nullptr;
    bool prefix = false;  // `path` matches every path that starts with it
};
using RouteTable = std::vector<Route>;

// The feed, likers and follow lists and the template banner's copy (FeedService.cpp).
Answer feedLatest(Call& c);
Answer feedLikers(Call& c);
Answer feedFollowers(Call& c);
Answer feedFollowing(Call& c);
Answer bannerTemplateWork(Call& c);

// One table per service file.
const RouteTable& mainRoutes();
// GET "<main base>/<ID>": the work's web page (WorkPages.cpp); last in the main table.
Route workPageRoute();
// The work player's command links a work page carries (PlayerLinks.cpp).
std::string playerLinks(Call& c, int64_t workId);
const RouteTable& socialRoutes();
// The comment pages (CommentPages.cpp).
Answer commentPage(Call& c);
const RouteTable& signInRoutes();
const RouteTable& messageRoutes();
const RouteTable& logRoutes();
const RouteTable& upYunRoutes();
const RouteTable& qCloudRoutes();
const RouteTable& blobRoutes();
const RouteTable& pictureRoutes();
// The static page host: the help pages, then what the picture host serves (HelpPages.cpp).
const RouteTable& helpRoutes();
// The five sign-up button pictures at the image host's root (SignUpButtons.cpp).
Answer signUpButtonPicture(Call& c);
const RouteTable& mapRoutes();
const RouteTable& musicFileRoutes();
const RouteTable& weiboRoutes();
// "/dataflow/hot": the discover list with its banners, topics and recommended avatars (DiscoverService.cpp).
Answer discoverHot(Call& c);
// WeChat's web API and the profile save (AccountService.cpp).
const RouteTable& weChatRoutes();
Answer personalizeProfile(Call& c);
Answer weiboUsersShow(Call& c);
// Topics, events, recommended people and search (TopicsService.cpp).
Answer activeTopics(Call& c);
Answer workEvents(Call& c);
Answer recommendFollows(Call& c);
Answer searchWorks(Call& c);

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
        int skip = 0; // matching calls to let through before the first faulted one
    };
    std::deque<FaultRule> faults;
    std::vector<SeenRequest> seen;

    int dateTolerance = 900;
    int keepAliveSeconds = 1;

    // --- The state the store keeps ---
    struct Counters {
        int64_t nextUserId = 1000;
        int64_t nextWorkId = 5000;
        int64_t nextPageId = 70000;
        int64_t nextMediaId = 900000;
        int64_t nextCommentId = 300;
        int64_t nextFeedId = 1;
    } ids;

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
    Json events = Json::array();        // the event topics, {"Id", "EventWorkRule", "StartTime", ...}
    // Weibo's web side (sign-in codes, tokens, posts); kept in memory only.
    Json weibo = Json { { "codes", Json::object() }, { "tokens", Json::object() }, { "posts", Json::array() } };
    // WeChat's web side (one-time codes issued for the WeChat app's answers, tokens); memory only.
    Json wechat = Json { { "codes", Json::object() }, { "tokens", Json::object() } };
    struct Upload {
        std::string bytes, type;
    };
    std::map<std::string, Upload> uploads; // public path -> object

    int64_t layoutVersion = 1, themeVersion = 1, musicVersion = 1;
    Json layouts = Json::array();
    Json themes = Json::array();
    Json musics = Json::array();
    Json messageBox = nullptr;
    // The discover answer's banners and topics, as seeded (DiscoverService.cpp).
    Json discoverBanners = Json::array();
    Json discoverTopics = Json::array();
    Json forceUpdate = nullptr;
    std::string provider = "qcloud";
    int providerValidity = 1800;

    Store store;
    std::string dataDir;
    bool ownsDataDir = false;
    bool wasEmpty = true;
    // Rows changed since the last commit, written together by commit().
    std::set<std::pair<Store::Table, std::string>> touched;
    std::string committedCounters;

    explicit Impl(std::string dir);
    ~Impl();
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port); }

    // The request pipeline.
    void handle(const httplib::Request& req, httplib::Response& res);
    // Takes a POST or PUT body from the connection (slowly while a throttle is armed for its
    // route), then handles the request.
    void readThenHandle(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader);
    std::optional<int> throttleFor(const std::string& path);
    std::optional<Fault> takeFault(const SeenRequest& r);
    bool waitOrStop(int ms);
    Answer dispatch(SeenRequest& r, const Json& params);

    // --- Keeping state ---
    // Marks a row as changed; commit() writes it (or removes it, when it is gone from memory).
    void touch(Store::Table table, std::string key);
    void touchFollow(int64_t a, int64_t b) { touch(Store::Table::Follows, std::to_string(a) + "," + std::to_string(b)); }
    void touchLike(int64_t w, int64_t u) { touch(Store::Table::Likes, std::to_string(w) + "," + std::to_string(u)); }
    // Writes every touched row in one transaction. On failure the memory goes back to the last
    // committed state and false is returned.
    bool commit();
    void seedCatalogue();
    bool load(std::string* error);
    std::optional<std::string> rowValue(Store::Table table, const std::string& key) const;
    std::string countersText() const;

    // --- The shapes answers share ---
    Json userSummary(int64_t id) const;
    Json workEntry(const Json& work) const;
    Json feedItem(const Json& work) const;
    Json totals(int64_t workId, int64_t viewer) const;
    int relation(int64_t viewer, int64_t other) const;
    Json followTotals(int64_t user) const;
    Json pagedWorks(std::function<bool(const Json&)> filter, int64_t lastId, size_t size = 10) const;
    Json* findWork(int64_t id);
    std::string storeUpload(const std::string& publicPath, std::string bytes, std::string type);
    std::string grant(const std::string& scope, int64_t expiry) const;
    bool checkGrant(const std::string& scope, const std::string& grantText) const;
};

// The event topics as the store keeps them (the settings row "events"), and back.
std::string eventsRowText(const OrchidLocal::Impl& s);
void loadEventsRow(OrchidLocal::Impl& s, const Json& row);

// What a handler is given: the stand-in (locked for the call), the request, its parameters (the
// query for GET, the JSON or form body for POST), the caller and, for routes that name one, the
// caller's own work.
struct Call {
    OrchidLocal::Impl& s;
    SeenRequest& r;
    const Json& p;
    int64_t me = 0;
    Json* work = nullptr;

    const BodyPart* part(const std::string& name) const;
};

// The secrets only the service knows: the clients get signed, time-limited grants made with them.
extern const char* const kUpYunFormSecret;

} // namespace orchid
