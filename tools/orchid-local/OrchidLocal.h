#pragma once
// A local stand-in for the Orchid service: a real HTTP server on 127.0.0.1 that answers every
// endpoint the app uses, checks signed requests as the service does, keeps what the app sends in a
// store of its own (an SQLite database and picture files in its data folder), plays the three
// upload providers and serves the pictures it stored. Tests start it in-process on a free port,
// tell it to fail calls and read back every request it saw.
#include "RequestParsing.h"

#include <Foundation/Json.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orchid {

// How a call is made to fail.
struct Fault {
    enum class Kind {
        AnswerCode,   // HTTP 200 with {"code": value, "message": ...}
        HttpStatus,   // HTTP status `value` with a short JSON body
        Drop,         // the connection is closed in the middle of the answer
        Delay,        // the normal answer, `value` milliseconds late (a time-out when the client gives up first)
        Malformed,    // HTTP 200 with text that is not JSON
        Truncated,    // HTTP 200 with the normal answer cut in half
        ShortList,    // the normal answer with its "data" list cut to `value` items
        Body,         // HTTP 200 with `text` as the whole answer (an answer without "code", a list, ...)
        Redirect,     // HTTP `value` (302) with `Location: text` and no body
        Unauthorized, // HTTP 401 with a WWW-Authenticate challenge, outside the envelope
        Drip,         // the normal answer sent 16 bytes at a time, `value` milliseconds apart
        Stall,        // the headers and a third of the answer, then silence for `value` milliseconds
                      // (or until the server stops), then the connection closes
        Reset,        // the connection is reset before any byte of the answer is sent
        Throttle,     // the request's body is taken 4 KB at a time, `value` milliseconds apart, then
                      // answered normally (an upload's progress moves in steps)
    };
    Kind kind = Kind::AnswerCode;
    int value = 0;
    std::string text;

    static Fault code(int c) { return { Kind::AnswerCode, c, {} }; }
    static Fault status(int s) { return { Kind::HttpStatus, s, {} }; }
    static Fault drop() { return { Kind::Drop, 0, {} }; }
    static Fault delay(int ms) { return { Kind::Delay, ms, {} }; }
    static Fault malformed() { return { Kind::Malformed, 0, {} }; }
    static Fault truncated() { return { Kind::Truncated, 0, {} }; }
    static Fault shortList(int n) { return { Kind::ShortList, n, {} }; }
    static Fault body(std::string text) { return { Kind::Body, 0, std::move(text) }; }
    static Fault redirect(std::string location, int status = 302) { return { Kind::Redirect, status, std::move(location) }; }
    static Fault unauthorized() { return { Kind::Unauthorized, 401, {} }; }
    static Fault drip(int msBetweenPieces) { return { Kind::Drip, msBetweenPieces, {} }; }
    static Fault stall(int ms) { return { Kind::Stall, ms, {} }; }
    static Fault reset() { return { Kind::Reset, 0, {} }; }
    static Fault throttle(int msBetweenPieces) { return { Kind::Throttle, msBetweenPieces, {} }; }
};

// One request as the server saw it.
struct SeenRequest {
    std::string method;
    std::string path;     // decoded path, service prefix included ("/main/WorkV2/Create")
    std::string route;    // the path below the service prefix ("/WorkV2/Create")
    std::string service;  // "main", "social", "account", "message", "log", "upyun", "qcloud", "blob", "img"
    std::string target;   // the request target exactly as sent (path and raw query)
    std::string url;      // "http://127.0.0.1:<port>" + target: what a signature covers
    std::vector<std::pair<std::string, std::string>> query; // decoded, in order
    std::map<std::string, std::string> headers;             // names in lower case
    std::string body;     // as received (a multipart body is also split into `parts`)
    using Part = BodyPart;
    std::vector<Part> parts;
    Json json;            // the body parsed as JSON (null when it is not JSON)
    bool signedRequest = false;   // carried Date and Authorization
    bool signatureValid = false;
    std::string token;            // the token the Authorization carried
    int64_t userId = 0;           // the user the token belongs to (0 when none)
    int answerCode = 0;           // the envelope code answered (0 when the answer is not an envelope)

    std::optional<std::string> param(const std::string& key) const;
    std::optional<std::string> header(const std::string& name) const;
};

class OrchidLocal {
public:
    // `dataDir`: the folder the stand-in keeps its state in (made when missing). Empty: a fresh
    // temporary folder, removed when the object goes.
    explicit OrchidLocal(std::string dataDir = {});
    ~OrchidLocal();
    OrchidLocal(const OrchidLocal&) = delete;
    OrchidLocal& operator=(const OrchidLocal&) = delete;

    // True when the store held nothing when it was opened (a caller then seeds its demo data).
    bool storeWasEmpty() const;
    // Why the store could not be opened (empty when it is open).
    std::string storeError() const;
    // The folder the state is kept in.
    const std::string& dataDirectory() const;

    // Listens on 127.0.0.1:`port` on a thread of its own. 0: a free port (with a kept data folder,
    // the port it listened on last when that is free, so the addresses it handed out still reach
    // it). Returns the port, or -1 (also when the store could not be opened).
    int start(int port = 0);
    void stop();
    int port() const;
    // "http://127.0.0.1:<port>"
    std::string baseURL() const;
    // The app's service configuration pointing every base at this server (the Service.json shape).
    Json serviceConfiguration() const;

    // --- Faults ---
    // The next `times` calls whose route (or path) ends with `route` fail with `fault`.
    void failNext(const std::string& route, Fault fault, int times = 1);
    // Only the `k`-th call (counted from now, 1 = the next) to `route` fails with `fault` (and the
    // `times` - 1 calls after it).
    void failOnCall(const std::string& route, int k, Fault fault, int times = 1);
    void clearFaults();

    // --- What it saw ---
    std::vector<SeenRequest> requests() const;
    std::vector<SeenRequest> requestsTo(const std::string& route) const;
    std::optional<SeenRequest> lastRequestTo(const std::string& route) const;
    void clearRequests();
    // Waits (real time) until `count` requests to `route` were answered; false on time-out.
    bool waitForRequests(const std::string& route, size_t count, double seconds = 5.0) const;

    // --- State, seeded by tests ---
    // Each change below is committed to the store before the call returns.
    // An account for "/api/User/Login?v=2"; returns the user's ID (0 when it cannot be stored).
    int64_t addUser(const std::string& username, const std::string& password, const std::string& nickname = {});
    // A user that signs in as new (the profile completion follows) until its first profile save.
    bool setUserFlags(int64_t userId, bool isNewUser, bool usernameModificationRequired);
    // What the WeChat app hands back after a granted sign-in: a one-time code that
    // "/sns/oauth2/access_token" trades for a token of that WeChat user.
    std::string weChatCode(const std::string& openid, const std::string& nickname = {}, const std::string& headimgurl = {});
    // What the Weibo app hands back: a token of that Weibo user ("/2/users/show.json" knows it).
    std::string weiboToken(const std::string& uid, const std::string& name = {});
    // Signs a user in directly: a fresh token for that ID.
    std::string issueToken(int64_t userId);
    void revokeTokens(int64_t userId);
    void setCatalogueVersions(int64_t layouts, int64_t themes, int64_t music);
    void setLayouts(Json list);
    void setThemes(Json list);
    void setMusics(Json list);
    // The start call's message box / forced update (null: none).
    void setMessageBox(Json box);
    void setForceUpdate(Json update);
    // The discover answer's banners ({"Thumbnail", "Url", "Type", "WorkId"}; a banner of Type 2 gets
    // "Work", the work WorkId names as the lists show it) and topics ({"Id", "Title", "ThumbnailUrl",
    // "Width", "Height", "Description", "FeelingUrl"}), in the order given.
    void setDiscoverBanners(Json list);
    void setDiscoverTopics(Json list);
    // Files a stored work under a topic (its "TopicId", which the topic's list reads); false when
    // no such work is stored.
    bool setWorkTopic(int64_t workId, int64_t topicId);
    // Marks a stored work as made by the old edition: "/WorkV2/WorkData" then refuses it with a
    // "message" holding "旧版". False when no such work is stored.
    bool setWorkLegacy(int64_t workId, bool legacy = true);
    // A stored work's making time, `secondsAgo` before now (its list entries' "CreateAt"). False when
    // no such work is stored.
    bool setWorkAge(int64_t workId, int64_t secondsAgo);
    // The provider "/Upload/Provider" prefers ("upyun", "qcloud" or "blob") and the validity in
    // seconds of the credentials it hands out.
    void setUploadProvider(const std::string& provider, int validitySeconds = 1800);
    // Interaction messages waiting for a user (answered once by the message service).
    void queueMessages(int64_t userId, Json items);
    void addNotice(Json notice);
    // A comment by `userId` on `workId` (an answer to the comment `replyTo` when not 0), made at
    // `createAt` ("yyyy-MM-ddTHH:mm:ss" in UTC; empty: now). Returns its id, 0 when the work, the
    // user or the answered comment is unknown.
    int64_t addComment(int64_t workId, int64_t userId, const std::string& content, const std::string& createAt = {}, int64_t replyTo = 0);
    // A topic {"Title", "ThumbnailUrl", "Description", ...} added after the discover topics (the
    // active topics are the same list); returns its new "Id" (0 when it cannot be stored). Works go
    // under it with setWorkTopic.
    int64_t addTopic(Json topic);
    // An event topic {"EventWorkRule", "Summary", "StartTime", ...}; returns its new "Id".
    int64_t addWorkEvent(Json event);
    // A user's avatar address and self-introduction (nullopt keeps what is stored).
    bool setUserProfile(int64_t userId, std::optional<std::string> headPhoto, std::optional<std::string> introduction);
    // The recommended people's cursor ("RID") of a user.
    static std::string recommendCursorOf(int64_t userId);
    // A copy of the stored state ("works", "medias", "follows", "comments", "uploads", "logs", ...).
    Json state() const;
    // Serves `bytes` at <base>/img/<name>; returns its address.
    std::string storePicture(const std::string& name, std::string bytes, const std::string& contentType = "image/png");
    // The bytes of an uploaded picture by its public URL, if stored.
    std::optional<std::string> uploadedObject(const std::string& publicURL) const;
    // Accept signatures whose date is off by up to `seconds` from now (default 900).
    void setDateTolerance(int seconds);
    // How long an idle kept-alive connection is held open (seconds; default 1). Set before start().
    void setKeepAliveTimeout(int seconds);

    struct Impl;

private:
    std::unique_ptr<Impl> m;
};

// The service's signature check, shared by the server and tests: the text a signature covers (the
// Authorization value is split by `splitAuthorization`, RequestParsing.h).
std::string signatureText(const std::string& method, const std::string& url, const std::string& date,
    const std::string& token, const std::string& body);

} // namespace orchid
