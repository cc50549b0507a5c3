// The stand-in's core: the request pipeline every call goes through (reading the request, the
// signature, the fault a test asked for, the route table, the store commit, the envelope), the
// shapes answers share, and the public interface.
#include "LayoutCatalogue.h"
#include "Service.h"
#include "Themes.h"

#include <Foundation/Digest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orchid {

namespace {

// Key of the HMAC that grant() writes and checkGrant() recomputes. As a fixed value, it lets a
// grant given out before a restart still pass until it expires.
const char* const kGrantSecret = "orchid-local-grant-secret";
// The header a multipart Content-Type is kept under while the server reads the body, so that the
// stand-in's own parser (RequestParsing) reads the bytes as sent.
const char* const kMultipartTypeHeader = "X-Orchid-Local-Multipart-Type";

// The services, their tables, and what a path none of their routes serves is answered with.
struct Service {
    // Compared as it stands with the first path component, so "/Map" does not find "map", although
    // the route behind it is matched in lower case.
    const char* name;
    const RouteTable& (*routes)();
    Access unknownPathAccess; // checked before the "no such endpoint" answer, as the service does
    bool envelope;            // answers in the service's envelope (else an upload provider or files)
};

// dispatch() takes the first entry with the right name, so names must be unique. For a path no
// route serves, the envelope services answer 404 with a JSON message and the others a bare 404.
const std::vector<Service>& services()
{
    static const std::vector<Service> all {
        { "main", mainRoutes, Access::Signed, true },
        { "social", socialRoutes, Access::Signed, true },
        { "signin", signInRoutes, Access::Signed, true },
        { "message", messageRoutes, Access::Signed, true },
        { "log", logRoutes, Access::Signed, true },
        { "upyun", upYunRoutes, Access::Open, false },
        { "qcloud", qCloudRoutes, Access::Open, false },
        { "blob", blobRoutes, Access::Open, false },
        { "layouts", layoutPictureRoutes, Access::Open, false },
        { "img", pictureRoutes, Access::Open, false },
        { "music", musicFileRoutes, Access::Open, false },
        { "static", helpRoutes, Access::Open, false },
        { "map", mapRoutes, Access::Open, false },
        { "weibo", weiboRoutes, Access::Open, false },
        { "wechat", weChatRoutes, Access::Open, false },
    };
    return all;
}

// Resets the connection a request came on: the socket between the server's port and the peer's,
// closed with no lingering (an RST), its descriptor replaced at once by an unconnected socket so
// that the server's own later write and close touch nothing else.
bool resetConnection(int localPort, int remotePort)
{
    // The connection is known here by its two ports, so its descriptor is sought among the
    // process's open ones, which Linux lists in this folder. The result is false when none fits.
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return false;
    bool done = false;
    while (dirent* entry = readdir(dir)) {
        // atoi gives 0 for "." and "..", so the test below drops them along with the standard
        // streams and the descriptor of this listing itself.
        int fd = std::atoi(entry->d_name);
        if (fd <= 2 || fd == dirfd(dir))
            continue;
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode))
            continue;
        sockaddr_in local {}, peer {};
        socklen_t ll = sizeof local, pl = sizeof peer;
        // getpeername fails on a listening socket, which keeps the server's own listener out of
        // the search. IPv4 is enough because start() binds to 127.0.0.1.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &ll) != 0 || local.sin_family != AF_INET
            || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &pl) != 0)
            continue;
        // Both ports must fit in this direction. If the client runs in the same process, its end
        // of the connection has them the other way round and is passed over.
        if (ntohs(local.sin_port) != localPort || ntohs(peer.sin_port) != remotePort)
            continue;
        // Lingering switched on with a time of zero makes the close drop unsent data and send RST
        // instead of the usual FIN.
        linger abort { 1, 0 };
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        // Simply closing fd would free its number for another thread to receive, and the server's
        // later close would then hit that thread's file. The new socket keeps the number occupied.
        int stand = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (stand < 0)
            break;
        done = dup2(stand, fd) >= 0; // closes the connection's last descriptor: the RST goes out
        close(stand);
        break;
    }
    closedir(dir);
    return done;
}

} // namespace

const char* const kUpYunFormSecret = "orchid-local-upyun-form-secret";

// --- Small shared helpers ---

std::string lower(std::string s)
{
    // The unsigned char parameter matters: a byte of a UTF-8 character may be negative as plain
    // char, which std::tolower does not accept.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Fault rules and recorded requests are matched with this. An empty suffix fits all texts, so a
// rule with an empty route applies to whatever request comes.
bool endsWithIgnoringCase(const std::string& text, const std::string& suffix)
{
    if (suffix.size() > text.size())
        return false;
    return lower(text.substr(text.size() - suffix.size())) == lower(suffix);
}

int64_t nowSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

// UTC, without a zone mark: 0 gives "1970-01-01T00:00:00".
std::string timeText(int64_t t)
{
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm {};
    gmtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    return buf;
}

// Reads loosely, as ids arrive as numbers in JSON bodies and as strings in queries: 3.9 gives 3,
// true gives 1, "12abc" gives 12. Null, lists, objects and text without a leading number give the
// fallback.
int64_t toInt(const Json& v, int64_t fallback)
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

int64_t intParam(const Json& params, const char* key, int64_t fallback)
{
    return toInt(params.value(key, Json(fallback)));
}

// "3,7" gives 3 and 7, and a trailing comma adds nothing. An empty piece between two commas still
// adds an entry, with toInt's default value, so positions are kept.
std::vector<int64_t> idList(const std::string& text)
{
    std::vector<int64_t> ids;
    size_t start = 0;
    while (start < text.size()) {
        size_t comma = text.find(',', start);
        // Without a further comma the length is a huge number, and substr cuts it to the rest of
        // the text.
        ids.push_back(toInt(Json(text.substr(start, comma - start))));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return ids;
}

Json envelope(Json data, int code, const std::string& message)
{
    Json a = Json::object();
    a["code"] = code;
    a["message"] = message;
    a["data"] = std::move(data);
    return a;
}

// The code goes into the body; the HTTP status keeps Answer's default. A refusal made here is
// therefore told apart by the envelope, not by the status line.
Answer answer(Json data, int code, const std::string& message)
{
    Answer a;
    a.json = envelope(std::move(data), code, message);
    return a;
}

Answer signInFirst() { return answer(nullptr, 401, "请先登录"); }

// dispatch() gives this both for an unknown work and for one of another user, so the caller cannot
// tell the two apart.
Answer noSuchWork() { return answer(nullptr, 404, "作品不存在"); }

Answer notServed(const std::string& what)
{
    Answer a;
    a.status = 404;
    a.json = Json { { "message", "no such " + what } };
    return a;
}

// Unlike answer(), this sets the HTTP status and the code in the body separately and leaves out
// the envelope's data.
Answer providerRefusal(int status, int code, const std::string& message)
{
    Answer a;
    a.status = status;
    a.json = Json { { "code", code }, { "message", message } };
    return a;
}

// With isJson off, handle() sends the body as given: it is not dumped from json, its code is not
// recorded, and a ShortList fault leaves it alone.
Answer plainStatus(int status, std::string body, std::string contentType)
{
    Answer a;
    a.status = status;
    a.isJson = false;
    a.body = std::move(body);
    a.contentType = std::move(contentType);
    return a;
}

// Returns the first part with this name, or null. The pointer leads into the request's own list,
// so it must not outlive the request.
const BodyPart* Call::part(const std::string& name) const
{
    for (const auto& p : r.parts)
        if (p.name == name)
            return &p;
    return nullptr;
}

// The query is searched before the JSON body, and the first hit wins; the params built in handle()
// work the other way round, with the body overwriting the query. Values that are not strings come
// back as JSON text, so 5 gives "5".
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

// handle() stores header names in lower case, hence the lowered lookup.
std::optional<std::string> SeenRequest::header(const std::string& name) const
{
    auto it = headers.find(lower(name));
    if (it == headers.end())
        return std::nullopt;
    return it->second;
}

// The client has to build exactly this text and send its MD5. The fields are joined by "&" in this
// order and lowered, while the body enters as its own digest. An empty token still keeps its place
// between two separators.
std::string signatureText(const std::string& method, const std::string& url, const std::string& date,
    const std::string& token, const std::string& body)
{
    return lower(method) + "&" + lower(url) + "&" + lower(date) + "&" + lower(token) + "&" + Digest::md5Hex(body);
}

// --- The state and its store ---

OrchidLocal::Impl::Impl(std::string dir)
{
    // load() seeds as well, but it does not run when the store cannot be opened; seeding here
    // fills the catalogue in that case too.
    seedCatalogue();
    std::string error;
    if (dir.empty()) {
        // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
        // ownsDataDir then tells the destructor to delete the folder and start() not to look for
        // an earlier port in it.
        std::string pattern = (std::filesystem::temp_directory_path() / "orchid-local-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            dir = pattern;
            ownsDataDir = true;
        }
    }
    dataDir = dir;
    // The order counts: the store has to be open before load() can read its rows. After a failure
    // the store is left closed, which is how start() and storeError() notice.
    if (dataDir.empty() || !store.open(dataDir, &error) || !load(&error)) {
        std::fprintf(stderr, "orchid-local: %s\n", error.empty() ? "cannot make a data folder" : error.c_str());
        store.close();
        return;
    }
    wasEmpty = store.wasEmpty();
}

// The store is closed before its folder is removed. A folder named by the caller stays. remove_all
// is given an error_code so that a failure does not throw out of the destructor.
OrchidLocal::Impl::~Impl()
{
    store.close();
    if (ownsDataDir) {
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
}

// The starting catalogue. load() calls this before it reads the rows, so a stored "catalogue" row
// replaces these values.
void OrchidLocal::Impl::seedCatalogue()
{
    layouts = catalogueLayouts();
    themes = seedThemes();
    musics = Json::parse(R"([
        {"Id":1,"Name":"清晨","Url":"/music/morning.mp3","Category":"轻音乐"},
        {"Id":2,"Name":"海浪","Url":"/music/waves.mp3","Category":"自然"}
    ])");
}

// commit() compares this text with the last one written to see whether an id has been taken, and
// load() reads the same field names back, so change both together.
std::string OrchidLocal::Impl::countersText() const
{
    return Json { { "User", ids.nextUserId }, { "Work", ids.nextWorkId }, { "Page", ids.nextPageId }, { "Media", ids.nextMediaId },
        { "Comment", ids.nextCommentId }, { "Feed", ids.nextFeedId } }.dump();
}

// Just notes that a row changed. commit() looks up its value later, so touching before or after
// the change is equally good, and touching a removed row passes the removal on. The caller holds
// the mutex.
void OrchidLocal::Impl::touch(Store::Table table, std::string key)
{
    touched.emplace(table, std::move(key));
}

namespace {
// "12,34" gives {12, 34}; without a comma the second number is 0. Follows are keyed as follower
// and followed, likes as work and user.
std::pair<int64_t, int64_t> pairKey(const std::string& key)
{
    auto comma = key.find(',');
    return { toInt(Json(key.substr(0, comma))), comma == std::string::npos ? 0 : toInt(Json(key.substr(comma + 1))) };
}
} // namespace

// Gives the text to store for a row as memory has it now; nullopt means that the row no longer
// exists. load() must be able to read back what is written here.
std::optional<std::string> OrchidLocal::Impl::rowValue(Store::Table table, const std::string& key) const
{
    using T = Store::Table;
    switch (table) {
    case T::Users: {
        auto it = users.find(key);
        return it == users.end() ? std::nullopt : std::optional(it->dump());
    }
    case T::Tokens: {
        auto it = tokens.find(key);
        return it == tokens.end() ? std::nullopt : std::optional(std::to_string(it->second));
    }
    case T::Works: {
        auto it = works.find(key);
        return it == works.end() ? std::nullopt : std::optional(it->dump());
    }
    case T::Medias: {
        auto it = medias.find(key);
        if (it == medias.end())
            return std::nullopt;
        // The owner is kept in a map of its own, so the row joins it to the record; a media
        // without an owner is stored with 0.
        auto owner = mediaOwners.find(key);
        return Json { { "Owner", owner == mediaOwners.end() ? 0 : owner->second }, { "Record", *it } }.dump();
    }
    case T::Follows:
        // The key says everything about a follow, so its value is an empty string; likes below
        // work the same way.
        return follows.count(pairKey(key)) ? std::optional<std::string>("") : std::nullopt;
    case T::Likes:
        return likes.count(pairKey(key)) ? std::optional<std::string>("") : std::nullopt;
    case T::Comments:
        // Comments are kept in a list, so the row is found by searching for the Id whose text
        // equals the key.
        for (const auto& c : comments)
            if (std::to_string(toInt(c.value("Id", Json(0)))) == key)
                return c.dump();
        return std::nullopt;
    case T::Messages: {
        // A queue that has been emptied counts as absent, which takes its row out of the store.
        auto it = pendingMessages.find(toInt(Json(key)));
        return it == pendingMessages.end() || it->second.empty() ? std::nullopt : std::optional(it->second.dump());
    }
    case T::Notices:
    case T::Logs:
    case T::Feedback: {
        const Json& list = table == T::Notices ? notices : table == T::Logs ? logs : feedback;
        // These rows are keyed by their index in the list. A key that is not a number becomes -1,
        // which as a size_t is past the end and finds nothing.
        size_t i = static_cast<size_t>(toInt(Json(key), -1));
        return i < list.size() ? std::optional(list[i].dump()) : std::nullopt;
    }
    case T::Uploads:
        return std::nullopt; // written by commit() with its object file
    case T::Settings:
        if (key == "counters")
            return countersText();
        // The whole catalogue is one row, so changing one field rewrites all of them. The names
        // here are the ones load() reads.
        if (key == "catalogue")
            return Json { { "LayoutVersion", layoutVersion }, { "ThemeVersion", themeVersion }, { "MusicVersion", musicVersion },
                { "Layouts", layouts }, { "Themes", themes }, { "Musics", musics }, { "MessageBox", messageBox },
                { "ForceUpdate", forceUpdate }, { "Provider", provider }, { "ProviderValidity", providerValidity } }.dump();
        if (key == "port")
            return std::to_string(port);
        if (key == "discover")
            return Json { { "Banners", discoverBanners }, { "Topics", discoverTopics } }.dump();
        if (key == "events")
            return eventsRowText(*this);
        return std::nullopt;
    }
    return std::nullopt;
}

// Writes the touched rows in one call to the store, with the caller holding the mutex. When it
// returns false the state has been read again from an open store, so pointers into users, works or
// other tables, such as Call::work, are no longer valid.
bool OrchidLocal::Impl::commit()
{
    std::string counters = countersText();
    // Taking an id changes the counters' text, so their row is saved without the code that took
    // the id having to touch it.
    if (counters != committedCounters)
        touched.emplace(Store::Table::Settings, "counters");
    if (touched.empty())
        return true;
    std::vector<Store::Change> changes;
    bool ok = store.isOpen();
    for (const auto& [table, key] : touched) {
        if (!ok)
            break;
        // The bytes go into an object of their own and the row holds just their type and the
        // object's name. The object is put first, so that the row does not name something that is
        // not there yet.
        if (table == Store::Table::Uploads) {
            auto it = uploads.find(key);
            if (it == uploads.end()) {
                changes.push_back({ table, key, std::nullopt });
                continue;
            }
            auto object = store.putObject(it->second.bytes);
            if (!object) {
                ok = false;
                break;
            }
            changes.push_back({ table, key, Json { { "Type", it->second.type }, { "Object", *object } }.dump() });
            continue;
        }
        changes.push_back({ table, key, rowValue(table, key) });
    }
    // Cleared on either outcome: the marks have become changes by now, or they belong to a change
    // that is about to be undone.
    touched.clear();
    ok = ok && store.write(changes);
    if (ok) {
        committedCounters = counters;
        return true;
    }
    // Back to the last committed state, so memory never shows what the store does not hold.
    std::fprintf(stderr, "orchid-local: a write failed and was undone: %s\n", store.lastError().c_str());
    std::string error;
    if (store.isOpen() && !load(&error))
        std::fprintf(stderr, "orchid-local: %s\n", error.c_str());
    return false;
}

// Empties the state first and then fills it from the rows, which is what lets commit() use it as
// an undo as well as the constructor as a first read.
bool OrchidLocal::Impl::load(std::string* error)
{
    using T = Store::Table;
    users = Json::object();
    tokens.clear();
    works = Json::object();
    medias = Json::object();
    mediaOwners.clear();
    follows.clear();
    comments = Json::array();
    likes.clear();
    notices = Json::array();
    pendingMessages.clear();
    logs = Json::array();
    feedback = Json::array();
    events = Json::array();
    uploads.clear();
    ids = Counters {};
    // Seeded before the rows are read, so a store without a "catalogue" row still serves the
    // built-in lists.
    seedCatalogue();
    layoutVersion = themeVersion = musicVersion = 1;
    messageBox = forceUpdate = nullptr;
    provider = "qcloud";
    providerValidity = 1800;
    touched.clear();

    for (T table : Store::tables()) {
        auto rows = store.rows(table);
        if (!rows) {
            if (error)
                *error = "cannot read the store: " + store.lastError();
            return false;
        }
        for (const auto& [key, value] : *rows) {
            std::optional<Json> json;
            // These values are plain text: a user id, a port, or nothing at all. An empty value
            // would not parse as JSON, and the row would be skipped as unreadable.
            if (table != T::Tokens && table != T::Follows && table != T::Likes && !(table == T::Settings && key == "port")) {
                json = JSON::parse(value);
                if (!json) {
                    // Left as it is in the store; the rest of the state is still served.
                    std::fprintf(stderr, "orchid-local: unreadable %s row %s skipped\n", Store::name(table), key.c_str());
                    continue;
                }
            }
            switch (table) {
            case T::Users: users[key] = *json; break;
            case T::Tokens: tokens[key] = toInt(Json(value)); break;
            case T::Works: works[key] = *json; break;
            case T::Medias:
                medias[key] = json->value("Record", Json::object());
                mediaOwners[key] = toInt(json->value("Owner", Json(0)));
                break;
            case T::Follows: follows.insert(pairKey(key)); break;
            case T::Likes: likes.insert(pairKey(key)); break;
            case T::Comments: comments.push_back(*json); break;
            case T::Messages: pendingMessages[toInt(Json(key))] = *json; break;
            case T::Notices: notices.push_back(*json); break;
            case T::Logs: logs.push_back(*json); break;
            case T::Feedback: feedback.push_back(*json); break;
            case T::Uploads: {
                auto bytes = store.object(json->value("Object", ""));
                // An upload whose object cannot be read is left out of memory, so its address
                // answers as unknown; the other rows are still loaded.
                if (!bytes) {
                    std::fprintf(stderr, "orchid-local: the object of %s is missing\n", key.c_str());
                    continue;
                }
                uploads[key] = { *bytes, json->value("Type", "application/octet-stream") };
                break;
            }
            case T::Settings:
                if (key == "counters") {
                    // A field missing from the row keeps the number that Counters starts with.
                    ids.nextUserId = toInt(json->value("User", Json(ids.nextUserId)));
                    ids.nextWorkId = toInt(json->value("Work", Json(ids.nextWorkId)));
                    ids.nextPageId = toInt(json->value("Page", Json(ids.nextPageId)));
                    ids.nextMediaId = toInt(json->value("Media", Json(ids.nextMediaId)));
                    ids.nextCommentId = toInt(json->value("Comment", Json(ids.nextCommentId)));
                    ids.nextFeedId = toInt(json->value("Feed", Json(ids.nextFeedId)));
                } else if (key == "catalogue") {
                    layoutVersion = toInt(json->value("LayoutVersion", Json(1)));
                    themeVersion = toInt(json->value("ThemeVersion", Json(1)));
                    musicVersion = toInt(json->value("MusicVersion", Json(1)));
                    // The fallback is the seeded list, so a row without this field leaves the
                    // built-in one in place.
                    layouts = json->value("Layouts", layouts);
                    themes = json->value("Themes", themes);
                    musics = json->value("Musics", musics);
                    messageBox = json->value("MessageBox", Json());
                    forceUpdate = json->value("ForceUpdate", Json());
                    provider = json->value("Provider", provider);
                    providerValidity = static_cast<int>(toInt(json->value("ProviderValidity", Json(providerValidity))));
                } else if (key == "discover") {
                    discoverBanners = json->value("Banners", Json::array());
                    discoverTopics = json->value("Topics", Json::array());
                } else if (key == "events") {
                    loadEventsRow(*this, *json);
                }
                break;
            }
        }
    }
    // What was just loaded counts as committed, so the counters' row is written again only after
    // an id has been taken.
    committedCounters = countersText();
    return true;
}

// --- The request pipeline ---

bool OrchidLocal::Impl::waitOrStop(int ms)
{
    // True when the full time has passed, false when stop() ended the wait. The wait gives the
    // mutex up meanwhile, so other requests go on; the caller must not hold it already.
    std::unique_lock lock(mutex);
    return !stopWake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping.load(); });
}

// Looks for a throttle before the body is read, without using the rule up; takeFault() does that
// later in handle(). The first rule that fits decides, so a fitting rule of another kind, or one
// with calls still to skip, means no pause.
std::optional<int> OrchidLocal::Impl::throttleFor(const std::string& path)
{
    const size_t slash = path.find('/', 1);
    const std::string route = slash == std::string::npos ? "/" : path.substr(slash);
    std::lock_guard lock(mutex);
    for (const auto& rule : faults)
        if (endsWithIgnoringCase(route, rule.route) || endsWithIgnoringCase(path, rule.route))
            return rule.skip == 0 && rule.fault.kind == Fault::Kind::Throttle ? std::optional<int>(rule.fault.value) : std::nullopt;
    return std::nullopt;
}

void OrchidLocal::Impl::readThenHandle(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader)
{
    const std::optional<int> pause = throttleFor(req.path);
    std::string body;
    // Once stop() has cut a pause short, the remaining pieces are taken without waiting, so the
    // handler thread can finish and be joined.
    bool stopped = false;
    reader([&](const char* data, size_t length) {
        body.append(data, length);
        // The connection's buffers fill, so the client sends the rest only as it is taken.
        if (pause && !stopped)
            stopped = !waitOrStop(*pause);
        return true;
    });
    const_cast<httplib::Request&>(req).body = std::move(body); // the server's own request
    handle(req, res);
}

// Finds the fault for this request and counts it down. With failOnCall(route, 3, fault, 2) the
// rule starts with skip 2 and times 2: calls 1 and 2 pass, calls 3 and 4 get the fault, and then
// the rule is removed.
std::optional<Fault> OrchidLocal::Impl::takeFault(const SeenRequest& r)
{
    std::lock_guard lock(mutex);
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if (endsWithIgnoringCase(r.route, it->route) || endsWithIgnoringCase(r.path, it->route)) {
            if (it->skip > 0) {
                --it->skip;
                // A rule that is still skipping does not end the search, so a later rule can apply
                // to the same request.
                continue;
            }
            // Copied because the rule may be erased on the next lines.
            Fault f = it->fault;
            if (--it->times <= 0)
                faults.erase(it);
            return f;
        }
    }
    return std::nullopt;
}

void OrchidLocal::Impl::handle(const httplib::Request& req, httplib::Response& res)
{
    // Answered before anything is recorded or a fault is taken, so the probe in start() leaves no
    // trace in requests() and uses up no rule.
    if (req.path == "/__ready") {
        res.status = 204;
        return;
    }
    SeenRequest r;
    r.method = req.method;
    r.path = req.path;
    r.target = req.target;
    // The client signs the full address with its query, so the target is used as received and not
    // put together again from parsed parts.
    r.url = base() + req.target;
    r.query = parseQuery(queryOfTarget(req.target));
    for (const auto& [k, v] : req.headers)
        r.headers[lower(k)] = v;
    // Undoes the renaming made in start() before routing, so that the recorded request shows the
    // header as the client sent it.
    if (auto moved = r.headers.find(lower(kMultipartTypeHeader)); moved != r.headers.end()) {
        r.headers["content-type"] = moved->second;
        r.headers.erase(moved);
    }
    r.body = req.body;
    std::optional<std::string> boundary = multipartBoundary(r.header("content-type").value_or(""));
    if (boundary)
        if (auto parts = parseMultipart(r.body, *boundary))
            r.parts = std::move(*parts);

    // The first path component names the service.
    {
        const std::string& p = req.path;
        size_t slash = p.find('/', 1);
        // "/main/api/x" gives the service "main" and the route "/api/x"; "/main" alone gives the
        // route "/".
        r.service = p.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
        r.route = slash == std::string::npos ? "/" : p.substr(slash);
    }

    std::string bodyText = req.body;
    // Unpacked just for parsing: the signature below covers req.body, the bytes as they came. If
    // unpacking fails, the text is empty and no JSON is read.
    if (auto enc = r.header("content-encoding"); enc && lower(*enc) == "gzip")
        bodyText = gunzipBody(req.body).value_or("");
    if (!bodyText.empty() && !boundary) {
        if (auto j = JSON::parse(bodyText))
            r.json = *j;
    }

    // Parameters: the query for GET, the JSON or form body for POST.
    Json params = Json::object();
    // These three keys are held back from the handlers' parameters; they remain readable in
    // r.query.
    for (const auto& [k, v] : r.query)
        if (k != "device" && k != "version" && k != "nettp")
            params[k] = v;
    // Body fields replace query fields of the same name. The form branch is reached only when the
    // body did not parse to a JSON object.
    if (r.json.is_object())
        for (auto it = r.json.begin(); it != r.json.end(); ++it)
            params[it.key()] = it.value();
    else if (auto ct = r.header("content-type"); ct && ct->find("x-www-form-urlencoded") != std::string::npos)
        for (const auto& [k, v] : parseQuery(req.body))
            params[k] = v;

    // Signed requests: the service recomputes the signature over exactly what it received.
    auto date = r.header("date");
    auto authorization = r.header("authorization");
    // Without both headers and this prefix the request counts as unsigned, which dispatch()
    // refuses on routes that are not open.
    if (date && authorization && authorization->rfind("_token ", 0) == 0) {
        r.signedRequest = true;
        if (auto split = splitAuthorization(*authorization)) {
            r.token = split->first;
            std::string expected = Digest::md5Hex(signatureText(r.method, r.url, *date, r.token, req.body));
            auto when = parseHTTPDate(*date);
            // Three things must hold: the digest is the same, the date can be parsed, and it lies
            // within dateTolerance seconds of this clock, before or after.
            r.signatureValid = expected == split->second && when && std::llabs(*when - nowSeconds()) <= dateTolerance;
        }
        // Held to the end of this block only; takeFault() locks the same mutex next. A token that
        // is not in the table leaves the user id unset, and dispatch() answers that the login has
        // expired.
        std::lock_guard lock(mutex);
        auto it = tokens.find(r.token);
        if (it != tokens.end())
            r.userId = it->second;
    }

    std::optional<Fault> fault = takeFault(r);
    using K = Fault::Kind;
    auto is = [&](K kind) { return fault && fault->kind == kind; };
    // Moves r into the list, so it has to be the last use of r on its path. Waiters are woken
    // after the lock is released, and waitForRequests() then counts again.
    auto record = [&] {
        {
            std::lock_guard lock(mutex);
            seen.push_back(std::move(r));
        }
        changed.notify_all();
    };
    // If the connection's socket cannot be found or replaced, the client gets a 500 instead. The
    // request is recorded either way.
    if (is(K::Reset)) {
        // Nothing is answered: the client sees the connection reset before any header.
        if (!resetConnection(port, req.remote_port))
            res.status = 500;
        record();
        return;
    }
    // If stop() cuts the delay short, the answer is still made, just earlier.
    if (is(K::Delay))
        waitOrStop(fault->value);

    Answer a;
    // This branch and the next four stand in for the handler, so nothing in the state changes.
    // With the other kinds dispatch() runs and its changes are committed, even if the client then
    // gets a damaged answer.
    if (is(K::AnswerCode)) {
        a.json = envelope(nullptr, fault->value, fault->value == 401 || fault->value == 302 ? "登录过期" : "服务出错");
    } else if (is(K::Body)) {
        a = plainStatus(200, fault->text, "application/json; charset=utf-8");
    } else if (is(K::HttpStatus)) {
        a.status = fault->value;
        a.json = Json { { "message", "HTTP " + std::to_string(fault->value) } };
    } else if (is(K::Redirect)) {
        a = plainStatus(fault->value);
        a.headers.emplace_back("Location", fault->text);
    } else if (is(K::Unauthorized)) {
        a.status = 401;
        a.json = Json { { "message", "登录过期" } };
        a.headers.emplace_back("WWW-Authenticate", "_token realm=\"orchid\"");
    } else {
        a = dispatch(r, params);
    }
    // Keeps the first fault->value entries of data: a list of 5 with value 2 keeps 2. Shorter
    // lists and data that is not a list stay as they are.
    if (is(K::ShortList) && a.isJson && a.json.is_object()) {
        Json& data = a.json["data"];
        if (data.is_array() && data.size() > static_cast<size_t>(fault->value))
            data.erase(data.begin() + fault->value, data.end());
    }
    if (a.isJson) {
        // Read before the body is damaged below, so the record shows the code that was meant for
        // the client even when a Malformed or Truncated fault hides it.
        if (a.json.is_object() && a.json.contains("code") && a.json["code"].is_number())
            r.answerCode = a.json["code"].get<int>();
        a.body = a.json.dump();
    }
    if (is(K::Malformed)) {
        a.body = "<html>502 Bad Gateway</html>{code:";
        a.contentType = "text/html";
    }
    if (is(K::Truncated))
        a.body = a.body.substr(0, a.body.size() / 2);

    res.status = a.status;
    for (const auto& [k, v] : a.headers)
        res.set_header(k, v);
    // In this branch and the next, the body is sent by a callback that runs after handle() has
    // returned. It therefore shares ownership of a copy and does not refer to the local answer.
    if (is(K::Drop)) {
        // Promise more than is sent, then give up: the client sees the connection end mid-answer.
        auto body = std::make_shared<std::string>(a.body.substr(0, a.body.size() / 3));
        // For an answer of 300 bytes the length promised is 364 and 100 bytes are sent. Returning
        // false then makes httplib give the connection up.
        size_t promised = a.body.size() + 64;
        res.set_content_provider(promised, a.contentType, [body](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset == 0 && !body->empty())
                sink.write(body->data(), body->size());
            return false;
        });
    } else if (is(K::Drip) || is(K::Stall)) {
        auto body = std::make_shared<std::string>(a.body);
        const bool drip = is(K::Drip);
        const int ms = fault->value;
        res.set_content_provider(body->size(), a.contentType, [this, body, drip, ms](size_t offset, size_t, httplib::DataSink& sink) {
            if (drip) {
                // The pause comes before each piece except the first. A body of 40 bytes goes out
                // as 16, 16 and 8, with two pauses between them.
                if (offset > 0 && !waitOrStop(ms))
                    return false;
                size_t n = std::min<size_t>(16, body->size() - offset);
                return sink.write(body->data() + offset, n);
            }
            // Stall: a third of the answer, then nothing until the time is up, then the end.
            size_t third = body->size() / 3;
            // A body of 300 bytes sends 100 on the first call; the next call finds the offset at
            // the third and waits. A body under 3 bytes has a third of 0 and waits at once.
            if (offset < third)
                return sink.write(body->data() + offset, third - offset);
            waitOrStop(ms);
            return false;
        });
    } else {
        res.set_content(a.body, a.contentType);
    }
    // Recorded after dispatch() has committed, so a test woken by waitForRequests() finds the
    // state already changed, though the answer may still be on its way.
    record();
}

// Checks in a fixed order: service, route, signature, login, ownership. Then the handler runs and
// its changes are committed. An earlier refusal means that neither the handler nor the store is
// reached.
Answer OrchidLocal::Impl::dispatch(SeenRequest& r, const Json& params)
{
    const auto& all = services();
    auto service = std::find_if(all.begin(), all.end(), [&](const Service& s) { return r.service == s.name; });
    if (service == all.end())
        return notServed("service");
    const std::string path = lower(r.route);
    const Route* found = nullptr;
    bool pathServed = false;
    for (const Route& route : service->routes()) {
        // A prefix route fits the beginning of the path, other routes the whole of it. The first
        // fit with the right method wins, so a narrow route has to come before a prefix that
        // covers it.
        if (route.prefix ? path.rfind(route.path, 0) != 0 : path != route.path)
            continue;
        // Remembers that the path exists even if the method does not fit, which makes the answer
        // 405 instead of 404.
        pathServed = true;
        if (!route.method || r.method == route.method) {
            found = &route;
            break;
        }
    }
    // With no fitting route the service's own rule applies, so an unsigned call to an unknown path
    // of a signed service gets 403 and does not learn that the path is missing.
    Access access = found ? found->access : service->unknownPathAccess;
    if (access != Access::Open) {
        if (!r.signedRequest)
            return answer(nullptr, 403, "missing signature");
        if (!r.signatureValid)
            return answer(nullptr, 403, "invalid signature");
        // A valid signature with an empty token is a signed call without a user and goes on;
        // routes that need a user refuse it below. A token that belongs to nobody is taken as
        // expired.
        if (!r.token.empty() && r.userId == 0)
            return answer(nullptr, 401, "登录过期");
    }
    if (!found)
        return pathServed ? plainStatus(405) : service->envelope ? notServed("endpoint") : plainStatus(404);

    // Held until the commit is done, so handlers run one at a time and see a steady state. A
    // handler must not call anything that locks this mutex again, such as OrchidLocal's public
    // methods that do so.
    std::lock_guard lock(mutex);
    Call c { *this, r, params, r.userId, nullptr };
    if (found->access == Access::SignedIn && c.me == 0)
        return signInFirst();
    std::string ownedId;
    // ownWork names the parameter that carries a work's id. Handlers of such routes can count on
    // c.work being set and belonging to the caller.
    if (found->ownWork) {
        Json* w = findWork(intParam(params, found->ownWork));
        if (!w || toInt((*w)["UserId"]) != c.me)
            return noSuchWork();
        c.work = w;
        // Copied before the handler runs, because the handler may delete the work and leave w
        // pointing at nothing. The touch afterwards then saves the change or the removal.
        ownedId = std::to_string(toInt((*w)["ID"]));
    }
    Answer a = found->handler(c);
    if (!ownedId.empty())
        touch(Store::Table::Works, ownedId);
    // A failed commit has undone the handler's work, so its answer would describe changes that are
    // gone and is dropped.
    if (!commit())
        return answer(nullptr, 500, "服务出错");
    return a;
}

// --- The shapes answers share ---

Json* OrchidLocal::Impl::findWork(int64_t id)
{
    // The pointer leads into works, so it ends when the work is erased or load() rebuilds the
    // table. The caller holds the mutex.
    auto it = works.find(std::to_string(id));
    return it == works.end() ? nullptr : &*it;
}

// Copies chosen fields one by one, so Username and Password stay out of answers. An unknown user
// gives null, which callers put into their JSON as it is.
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

// Returns -1 for oneself, 0 for no tie, 1 when viewer follows other, 2 when other follows viewer,
// and 3 when both do.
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
        // Each comparison adds 0 or 1. With the follows 1 to 2, 3 to 2 and 2 to 1, user 2 has two
        // followers and follows one.
        followers += to == user;
        following += from == user;
    }
    return Json { { "Follower", followers }, { "Following", following } };
}

// Visits and shares are stored with the work, while likes and comments are counted afresh on each
// call, so there is no total to keep in step. An unknown work still gets an object, with visits
// and shares at 0.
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
    // Comments of Type 1 are left out of the count.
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

// Turns a stored work into the shape sent out, where some names differ: Name becomes Title,
// Visibility becomes Public. Missing fields get defaults, but ID must be there and be a number.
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
    // The feed entry has an id of its own, sent as text; a work without FeedId uses its work id.
    // RelateId below is the work's id in both cases.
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

// Newest first, with lastId as an exclusive upper bound; 0 or less means from the top. With works
// 1 to 5 and size 2, lastId 0 gives 5 and 4, lastId 4 gives 3 and 2, lastId 2 gives 1.
Json OrchidLocal::Impl::pagedWorks(std::function<bool(const Json&)> filter, int64_t lastId, size_t size) const
{
    std::vector<const Json*> found;
    for (const auto& w : works)
        if (filter(w) && (lastId <= 0 || w["ID"].get<int64_t>() < lastId))
            found.push_back(&w);
    // Sorted by number because works are keyed by the id as text, where "10" comes before "9".
    std::sort(found.begin(), found.end(), [](const Json* a, const Json* b) { return (*a)["ID"].get<int64_t>() > (*b)["ID"].get<int64_t>(); });
    Json list = Json::array();
    for (size_t i = 0; i < found.size() && i < size; ++i)
        list.push_back(workEntry(*found[i]));
    return list;
}

// Grants travel in headers and query strings: hex only, nothing that needs escaping.
std::string OrchidLocal::Impl::grant(const std::string& scope, int64_t expiry) const
{
    // Scope "a" with expiry 100 gives the payload "a|100". It travels as hex, followed by a dot
    // and its HMAC, so checkGrant() needs no list of grants given out.
    std::string payload = scope + "|" + std::to_string(expiry);
    return Digest::hex(payload) + "." + Digest::hmacSHA256Hex(kGrantSecret, payload);
}

// Decodes the payload, checks its HMAC, and after that compares the scope and the expiry. A
// malformed text gives false at the first step that fails.
bool OrchidLocal::Impl::checkGrant(const std::string& scope, const std::string& grantText) const
{
    auto dot = grantText.find('.');
    if (dot == std::string::npos)
        return false;
    std::string hexText = grantText.substr(0, dot);
    if (hexText.size() % 2)
        return false;
    std::string payload;
    for (size_t i = 0; i < hexText.size(); i += 2) {
        char* end = nullptr;
        std::string pair = hexText.substr(i, 2);
        long v = std::strtol(pair.c_str(), &end, 16);
        if (!end || *end)
            return false;
        payload.push_back(static_cast<char>(v));
    }
    if (Digest::hmacSHA256Hex(kGrantSecret, payload) != grantText.substr(dot + 1))
        return false;
    // Searched from the end because a scope may contain "|" itself, while the expiry behind the
    // last one is a plain number.
    auto bar = payload.rfind('|');
    if (bar == std::string::npos || payload.substr(0, bar) != scope)
        return false;
    // The grant still holds during the second in which it expires.
    return toInt(Json(payload.substr(bar + 1))) >= nowSeconds();
}

// Replaces an earlier upload at the same path. The caller holds the mutex and has to commit.
// Uploads are keyed by path without the base address, so the keys do not depend on the port.
std::string OrchidLocal::Impl::storeUpload(const std::string& publicPath, std::string bytes, std::string type)
{
    uploads[publicPath] = { std::move(bytes), std::move(type) };
    touch(Store::Table::Uploads, publicPath);
    return base() + publicPath;
}

// ----------------------------------------------------------------------------------------------

OrchidLocal::OrchidLocal(std::string dataDir) : m(std::make_unique<Impl>(std::move(dataDir))) {}

// Has to stop first: the listening thread and its handlers use the Impl that is destroyed right
// after this.
OrchidLocal::~OrchidLocal() { stop(); }

bool OrchidLocal::storeWasEmpty() const { return m->wasEmpty; }

// An empty text means that the store is open.
std::string OrchidLocal::storeError() const
{
    std::lock_guard lock(m->mutex);
    if (!m->store.isOpen())
        return m->store.lastError().empty() ? "the store is not open" : m->store.lastError();
    return {};
}

const std::string& OrchidLocal::dataDirectory() const { return m->dataDir; }

// Returns the bound port, or -1 if the store is closed or no port could be had; a running server
// just returns its port. With port 0 the port used last in a kept folder is tried first, then a
// free one.
int OrchidLocal::start(int port)
{
    if (m->port > 0)
        return m->port;
    if (!m->store.isOpen())
        return -1;
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { m->handle(req, res); };
    // A multipart body is read as bytes and split by the stand-in's own parser.
    m->server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        auto& request = const_cast<httplib::Request&>(req); // the server's own, not yet read
        auto it = request.headers.find("Content-Type");
        if (it != request.headers.end() && multipartBoundary(it->second)) {
            // Copied out first, since erase destroys the entry that it points to.
            std::string type = it->second;
            request.headers.erase(it);
            request.headers.emplace(kMultipartTypeHeader, type);
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    auto reading = [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) { m->readThenHandle(req, res, reader); };
    // One handler takes all paths for these methods; dispatch() does the routing by service and
    // route.
    m->server.Get(".*", handler);
    m->server.Post(".*", handler);
    m->server.Put(".*", handler);
    // Bodies are taken through a reader first, so a throttle can pace them.
    m->server.Post(".*", reading);
    m->server.Put(".*", reading);
    m->server.Delete(".*", handler);
    // 64 x 2^20 bytes, so 64 MiB for one body.
    m->server.set_payload_max_length(64u << 20);
    // A small receive buffer on every connection (inherited from the listening socket): a client
    // can then send only a little ahead of what the stand-in has taken, so a throttled body read
    // shows in the client's upload progress.
    m->server.set_socket_options([](socket_t sock) {
        // Setting a callback replaces httplib's own, so the default options are applied here by
        // hand before the buffer is made smaller.
        httplib::default_socket_options(sock);
        int bytes = 16 * 1024;
        setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    });
    // Answers go out at once rather than waiting on the peer's delayed acknowledgement.
    m->server.set_tcp_nodelay(true);
    m->server.set_keep_alive_max_count(1000);
    // Idle connections are let go quickly, so stopping the server does not wait on them.
    m->server.set_keep_alive_timeout(m->keepAliveSeconds);
    int bound = -1;
    if (port != 0)
        bound = m->server.bind_to_port("127.0.0.1", port) ? port : -1;
    else {
        int last = 0;
        // A temporary folder was made for this object, so it holds no port from an earlier run.
        if (!m->ownsDataDir) {
            std::lock_guard lock(m->mutex);
            if (auto rows = m->store.rows(Store::Table::Settings))
                for (const auto& [key, value] : *rows)
                    if (key == "port")
                        last = static_cast<int>(toInt(Json(value)));
        }
        // If another program has taken the old port, binding fails and a free one is used instead.
        if (last > 0 && last < 65536 && m->server.bind_to_port("127.0.0.1", last))
            bound = last;
        else
            bound = m->server.bind_to_any_port("127.0.0.1");
    }
    if (bound <= 0)
        return -1;
    // Set before the commit below, because rowValue() reads it to write the "port" row. A failed
    // commit is reported, but the server still starts.
    m->port = bound;
    m->stopping = false;
    {
        std::lock_guard lock(m->mutex);
        m->touch(Store::Table::Settings, "port");
        if (!m->commit())
            std::fprintf(stderr, "orchid-local: the port was not kept: %s\n", m->store.lastError().c_str());
    }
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

// Waiting handlers must be released before the join, or it would sit through their delays. The
// flag is set under the mutex so that a handler just entering waitOrStop() cannot miss the
// wake-up. Port -1 at the end makes a second call do nothing.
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

// The keys are the client's names and not all match the path: "image" leads to "/img" and "help"
// to "/static".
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
    c["map"] = b + "/map";
    c["timeout"] = 60;
    return c;
}

// The fault hits the next `times` requests whose route or path ends with route, ignoring case.
// Rules are tried in the order they were added, and one with times 0 or less still strikes once.
void OrchidLocal::failNext(const std::string& route, Fault fault, int times)
{
    std::lock_guard lock(m->mutex);
    m->faults.push_back({ route, fault, times, 0 });
}

// k counts from 1, so k = 1 is the same as failNext() and k = 3 lets two matching requests through
// first. max() keeps a smaller k from giving a negative skip.
void OrchidLocal::failOnCall(const std::string& route, int k, Fault fault, int times)
{
    std::lock_guard lock(m->mutex);
    m->faults.push_back({ route, fault, times, std::max(0, k - 1) });
}

void OrchidLocal::clearFaults()
{
    std::lock_guard lock(m->mutex);
    m->faults.clear();
}

// Returns a copy made under the lock, which the caller can read while more requests come in.
std::vector<SeenRequest> OrchidLocal::requests() const
{
    std::lock_guard lock(m->mutex);
    return m->seen;
}

// Route is compared as an ending, ignoring case, so "/api/x" finds requests for it on more than
// one service. The order is that of recording, which happens once an answer is ready.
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
    // requestsTo() takes the mutex itself, so it must not be held here.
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

// Counts all matching requests since the last clearRequests(), including those from before this
// call, so it may return at once. False means that the time ran out.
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

// Returns the new id, or 0 when the user could not be stored; 0 stands for "no user" elsewhere
// too. An empty nickname is replaced by the username.
int64_t OrchidLocal::addUser(const std::string& username, const std::string& password, const std::string& nickname)
{
    std::lock_guard lock(m->mutex);
    int64_t id = m->ids.nextUserId++;
    m->users[std::to_string(id)] = Json { { "Username", username }, { "Password", password }, { "Nickname", nickname.empty() ? username : nickname } };
    m->touch(Store::Table::Users, std::to_string(id));
    return m->commit() ? id : 0;
}

// False for an unknown user as well as for a failed write.
bool OrchidLocal::setUserFlags(int64_t userId, bool isNewUser, bool usernameModificationRequired)
{
    std::lock_guard lock(m->mutex);
    auto it = m->users.find(std::to_string(userId));
    if (it == m->users.end())
        return false;
    (*it)["IsNewUser"] = isNewUser;
    (*it)["UsernameModificationRequired"] = usernameModificationRequired;
    m->touch(Store::Table::Users, std::to_string(userId));
    return m->commit();
}

std::string OrchidLocal::weChatCode(const std::string& openid, const std::string& nickname, const std::string& headimgurl)
{
    std::lock_guard lock(m->mutex);
    // The random UUID makes the code differ on each call, even for the same openid. "wxc" and 29
    // digits of the digest make 32 characters. No row is touched, so the code stays in memory.
    const std::string code = "wxc" + Digest::md5Hex(openid + "/" + NSUUID::lowercaseUUIDString()).substr(0, 29);
    m->wechat["codes"][code] = Json { { "openid", openid }, { "nickname", nickname.empty() ? "微信用户" : nickname }, { "headimgurl", headimgurl } };
    return code;
}

std::string OrchidLocal::weiboToken(const std::string& uid, const std::string& name)
{
    std::lock_guard lock(m->mutex);
    // "2.00" and 28 digits of the digest make 32 characters. As with weChatCode(), no row is
    // touched here.
    const std::string token = "2.00" + Digest::md5Hex(uid + "/" + NSUUID::lowercaseUUIDString()).substr(0, 28);
    Json entry = Json { { "uid", uid }, { "client_id", "" } };
    // The name is left out altogether when none was given, so a reader can tell a missing name
    // from a set one.
    if (!name.empty())
        entry["name"] = name;
    m->weibo["tokens"][token] = entry;
    return token;
}

std::string OrchidLocal::issueToken(int64_t userId)
{
    std::lock_guard lock(m->mutex);
    std::string token = Digest::md5Hex("token/" + std::to_string(userId) + "/" + NSUUID::lowercaseUUIDString());
    m->tokens[token] = userId;
    m->touch(Store::Table::Tokens, token);
    // A failed commit has already taken the token out of memory again, so an empty string is
    // returned instead of a token that would not work.
    return m->commit() ? token : std::string();
}

void OrchidLocal::revokeTokens(int64_t userId)
{
    std::lock_guard lock(m->mutex);
    for (auto it = m->tokens.begin(); it != m->tokens.end();) {
        if (it->second == userId) {
            // Touched before the erase, because the key belongs to the entry that goes away.
            // erase() returns the next entry, so the loop steps forward itself only in the other
            // branch.
            m->touch(Store::Table::Tokens, it->first);
            it = m->tokens.erase(it);
        } else {
            ++it;
        }
    }
    m->commit();
}

namespace {
// A catalogue setter: the change and its commit under the lock.
template <typename F>
void changeCatalogue(OrchidLocal::Impl& s, F&& change)
{
    // Holds the lock over the change and the commit, so no request sees half of it. If the write
    // fails, the commit brings the stored catalogue back.
    std::lock_guard lock(s.mutex);
    change();
    s.touch(Store::Table::Settings, "catalogue");
    s.commit();
}
} // namespace

void OrchidLocal::setCatalogueVersions(int64_t layouts, int64_t themes, int64_t music)
{
    changeCatalogue(*m, [&] {
        m->layoutVersion = layouts;
        m->themeVersion = themes;
        m->musicVersion = music;
    });
}

// Setting a list leaves its version number as it was; setCatalogueVersions() changes that
// separately.
void OrchidLocal::setLayouts(Json list) { changeCatalogue(*m, [&] { m->layouts = std::move(list); }); }
void OrchidLocal::setThemes(Json list) { changeCatalogue(*m, [&] { m->themes = std::move(list); }); }
void OrchidLocal::setMusics(Json list) { changeCatalogue(*m, [&] { m->musics = std::move(list); }); }
void OrchidLocal::setMessageBox(Json box) { changeCatalogue(*m, [&] { m->messageBox = std::move(box); }); }
void OrchidLocal::setForceUpdate(Json update) { changeCatalogue(*m, [&] { m->forceUpdate = std::move(update); }); }

void OrchidLocal::setUploadProvider(const std::string& provider, int validitySeconds)
{
    changeCatalogue(*m, [&] {
        m->provider = provider;
        m->providerValidity = validitySeconds;
    });
}

void OrchidLocal::queueMessages(int64_t userId, Json items)
{
    std::lock_guard lock(m->mutex);
    // A user without a queue gets a null entry here, which is made a list before anything is
    // added. New items go behind those still waiting.
    Json& list = m->pendingMessages[userId];
    if (!list.is_array())
        list = Json::array();
    for (auto& item : items)
        list.push_back(item);
    m->touch(Store::Table::Messages, std::to_string(userId));
    m->commit();
}

void OrchidLocal::addNotice(Json notice)
{
    std::lock_guard lock(m->mutex);
    m->notices.push_back(std::move(notice));
    // The row's key is the index of the notice just added, hence size() - 1 after the push.
    m->touch(Store::Table::Notices, std::to_string(m->notices.size() - 1));
    m->commit();
}

// A copy of the state taken under one lock, so its parts agree with each other. Follows come as
// [follower, followed] and likes as [work, user]; uploads are listed by address, without their
// bytes.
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
    Json tokens = Json::object();
    for (const auto& [token, user] : m->tokens)
        tokens[token] = user;
    s["tokens"] = tokens;
    s["weibo"] = m->weibo;
    s["wechat"] = m->wechat;
    Json messages = Json::object();
    for (const auto& [user, list] : m->pendingMessages)
        messages[std::to_string(user)] = list;
    s["messages"] = messages;
    return s;
}

// Kept among the uploads under "/img/" and the name; a picture already there is replaced. The
// returned address is the public one.
std::string OrchidLocal::storePicture(const std::string& name, std::string bytes, const std::string& contentType)
{
    std::lock_guard lock(m->mutex);
    std::string url = m->storeUpload("/img/" + name, std::move(bytes), contentType);
    m->commit();
    return url;
}

std::optional<std::string> OrchidLocal::uploadedObject(const std::string& publicURL) const
{
    std::lock_guard lock(m->mutex);
    std::string path = publicURL;
    // Takes either the full address or the bare path: the base is cut off when present, as uploads
    // are keyed by path.
    if (path.rfind(m->base(), 0) == 0)
        path = path.substr(m->base().size());
    auto it = m->uploads.find(path);
    if (it == m->uploads.end())
        return std::nullopt;
    return it->second.bytes;
}

// start() passes this value to the server, so set it before starting.
void OrchidLocal::setKeepAliveTimeout(int seconds)
{
    m->keepAliveSeconds = seconds;
}

// Seconds by which a signed request's Date may differ from this clock in either direction.
void OrchidLocal::setDateTolerance(int seconds)
{
    std::lock_guard lock(m->mutex);
    m->dateTolerance = seconds;
}

} // namespace orchid
