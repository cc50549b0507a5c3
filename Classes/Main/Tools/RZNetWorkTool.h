#pragma once
// The signed server client of the Orchid service: request signing, the response envelope, request
// log records, the picture uploads through the upload provider the service prefers, the catalogue
// sync at activation, messages and notices. Class-level calls; every callback (progress included)
// runs on the main queue; nothing throws across these calls.
//
// Signed requests carry "Date" and "Authorization" ("_token " + token + MD5 of the signature text
// "<method>&<URL as sent>&<Date>&<token>&<MD5 of the body bytes>", each lower-cased). GET values
// are percent-escaped and the signature covers the URL exactly as sent; a POST body is the JSON
// text written once, signed and sent as those same bytes.
#include <Foundation/Json.h>
#include <Foundation/NSError.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class LXMutableDictionary;
class UIImage;
struct HTTPResult;
struct RZWorkList;

// What an error callback receives: the service's answer dictionary (it answered, with a code other
// than 200) or the transport error (no answer, a status outside 200-299, an answer that is not a
// JSON dictionary). Callers tell them apart with isAnswer().
struct RZFailure {
    Json answer;                  // the answer when the service answered; null otherwise
    std::optional<NSError> error; // the transport error otherwise

    bool isAnswer() const { return !error.has_value(); }
    // The answer's "code", or the error's code.
    int64_t code() const;
    // A short text for logs and toasts (never holds a token).
    std::string description() const;

    static RZFailure withAnswer(Json answer) { return RZFailure { std::move(answer), std::nullopt }; }
    static RZFailure withError(NSError error) { return RZFailure { nullptr, std::move(error) }; }
};

// What the rest of the app plugs in: the data layer reports and the app shell acts.
struct RZNetWorkToolHooks {
    // An answer with code 302 or 401: the sign-in has ended (the app shell shows the expiry alert,
    // RZChangeVCsTool::timeOutOrlogout). Runs before the error callback.
    std::function<void()> signInEnded;
    // The start call delivered a server message box (alert tag 10001) or a forced update (10000).
    std::function<void(const Json& messageBox)> serverMessageBox;
    std::function<void(const Json& forceUpdate)> forcedUpdate;
    // After a successful account sign-in: register the token with the push service as the user's
    // alias of type "WEIXIN".
    std::function<void(const std::string& token)> registerPushAlias;
    // The account sign-in failed without an answer: hide the HUD and show "出错啦".
    std::function<void()> signInTransportFailed;
};

class RZNetWorkTool {
public:
    using Success = std::function<void(const Json& answer)>;
    using Error = std::function<void(const RZFailure& failure)>;

    static RZNetWorkToolHooks& hooks();

    // Creates the shared client at launch: starts the reachability monitor. Idempotent.
    static void setupSharedClient();

    // --- Requests -------------------------------------------------------------------------------
    // The URL with the device query "?device=iOS&version=<app version>&nettp=<network type>"
    // ("&device=..." when it already holds a "?").
    static std::string urlWithDeviceQuery(const std::string& url);

    // Signed GET: the parameters, each key and value percent-escaped, follow the device query in the
    // dictionary's order. Envelope: code 200 → Success(answer); 302/401 → hooks().signInEnded (when
    // the request's token is the current sign-in, isCurrentSignIn) then orError(answer); other
    // codes → orError(answer) and a log record; transport failure →
    // orError(error) and a log record. An exception thrown by a callback is caught and logged.
    static void rzGetWithURL(const std::string& url, const Json& andPrame, Success Success, Error orError);
    static void rzGetWithURL(const std::string& url, const std::shared_ptr<LXMutableDictionary>& andPrame, Success Success, Error orError);
    // Signed POST with the parameters as the JSON body (none for nil / null).
    static void rzPostWithURL(const std::string& url, const Json& andPrame, Success Success, Error orError);
    static void rzPostWithURL(const std::string& url, const std::shared_ptr<LXMutableDictionary>& andPrame, Success Success, Error orError);

    // Unsigned POST: the device query is added; a form body when the address contains "weixin" or
    // "weibo", JSON otherwise; the parsed answer goes to Success unchanged (no code test).
    static void postWithURL(const std::string& url, const Json& andPrame, Success Success, Error orError);
    // Unsigned GET: device query, then the escaped parameters; the parsed answer unchanged.
    static void getWithURL(const std::string& url, const Json& andPrame, Success Success, Error orError);
    // Unsigned multipart POST to the address unchanged: the parameters as form fields and the picture
    // as PNG in the part "pic" ("my.png", "image/png").
    static void postImage(const std::shared_ptr<UIImage>& image, const std::string& WithURL, const Json& andPrame, Success Success, Error orError);
    static void postImage(const std::string& pngData, const std::string& WithURL, const Json& andPrame, Success Success, Error orError);

    // --- Works -------------------------------------------------------------------------------------
    // "/WorkV2/UptBgMusic" with "workId", "musicUrl", "editorVer"; the answer is only logged.
    static void settingWork(int64_t workId, const std::string& musicURL, int64_t withWorkVer);
    // "/WorkV2/Setting" with "Id", "Title", "Description", "Thumbnail" and "WorkVisibility" (when not 0).
    static void settingWork(const RZWorkList& entry, const std::optional<std::string>& musicURL, int64_t workVisibility,
        const std::optional<std::string>& workSwitch, const std::optional<std::string>& workMode);
    // "/WorkV2/Setting" with "Id" and "PraiseEnable" (a JSON boolean): whether visitors may like the work.
    static void settingPraise(int64_t workId, bool praiseEnable, Success success, Error error);
    // "/Work/Share" with the share record; nothing reported.
    static void UploadShare(const Json& prame);
    // "/WorkV2/Recycle" / "/WorkV2/Delete" with "workid". The optional callbacks let a caller change
    // its local state only once the service agreed.
    static void RecycleWithID(int64_t workID, Success success = {}, Error error = {});
    static void DeletePublishWithID(int64_t workID, Success success = {}, Error error = {});

    // --- Element media -----------------------------------------------------------------------------
    // "/Media/SignUp" with "Guid", "Text" (when given), "ActionLink" (when given), "Category".
    static void Upload(const std::optional<std::string>& text, const std::optional<std::string>& addressUrL, const std::string& WithGuid,
        int64_t Category, std::function<void()> andComplete, Error andError);
    // "/Media/SignUp" with "Guid", "Text", "ActionLink" (each left out when none) and "Category" 6.
    static void UploadSignUp(const std::optional<std::string>& text, const std::optional<std::string>& addressUrL, const std::string& WithGuid,
        int64_t ID, std::function<void()> andComplete, Error error);
    // "/Media/Media" with "Guid", "Uri" (when given), "Text" (when given), "ID" (when not 0), "Category".
    static void UploadImageGuid(const std::string& guid, const std::optional<std::string>& AndUrl, const std::optional<std::string>& Text,
        int64_t ID, int64_t Category, std::function<void(bool)> andBlock, Error error);

    // --- Music and catalogues ----------------------------------------------------------------------
    // "/Media/Search" with "key" and "type" "music".
    static void getWebMusicsWith(const std::string& text, Success success, Error error);
    // The music sync: when `announcedVersion` differs from the user default "MusicVersion" (as
    // numbers) or the music table is empty, fetches "/Media/Musics" and replaces the service's
    // entries; "MusicVersion" is stored only once they are stored.
    static void loadBgmlistWith(int64_t announcedVersion, std::function<void(bool stored)> completion = {});
    // "/Layout/GetList" with "count" (0: all); the answer's layouts replace the stored ones by ID.
    static void newLoadModelsWith(int64_t count, std::function<void(bool stored)> completion = {});
    // "/theme/themes"; a valid answer replaces the theme catalogue, then Success runs. An answer
    // with code 200 whose "data" holds no usable themes (or that the store refuses) changes nothing
    // and reaches `error` as an error (isAnswer() false), never as that answer.
    static void loadThemesSuccess(Success success, Error error);
    // The start call at activation: "/boot/start", then each catalogue whose announced version
    // differs from the stored one (user defaults "LayoutVersion", "ThemeVersion", "MusicVersion";
    // each a number or a text, compared as numbers) or whose table is empty, and the message box /
    // forced update through the hooks. `completion` runs when every step ended, with false when the
    // call or any of the steps failed.
    static void bootStart(std::function<void(bool ok)> completion = {});

    // --- Account and people ------------------------------------------------------------------------
    // Plain POST of {"Folio": {"Username", "Password"}} to the sign-in service's "/api/User/Login?v=2".
    // Code 200 archives the sign-in (token, name), stamps "oldLoginDate" and registers the push alias;
    // the block then gets (code, answer) for every answer. A transport failure runs
    // hooks().signInTransportFailed and the block with code -1 and a null answer, so the screen can
    // restore itself. The password is sent only over HTTPS (or to this device itself).
    static void OrchidLoginWithUserName(const std::string& name, const std::string& andPassWord,
        std::function<void(int64_t code, const Json& answer)> withBlock);
    // Social service "/api/User/Summary" with "userId" (left out for 0: the signed-in user).
    static void loadUserInfoWithFollowID(int64_t followID, Success success, Error error);
    // Sign-in service "/api/User/LogOut"; only logged. From here on the token signed out no longer
    // counts as the current sign-in, though the file still holds it until the local sign-out.
    static void logOut();
    // Whether an answer ending the sign-in (302, 401) to a request signed with `token` ends the one
    // there is now: the token is still the current one and is not being signed out. Any other such
    // answer only reaches the caller's error callback.
    static bool isCurrentSignIn(const std::string& token);

    // --- Uploads -----------------------------------------------------------------------------------
    // Refreshes the upload provider and its credentials when signed in and they have run out.
    static void getQCloudSign();
    // Uploads every picture at once after refreshing the provider. For each picture: success(url,
    // index) and then a progress report of the batch's overall fraction (sum of 1/n × each picture's
    // fraction) with that picture at 1.0; a picture that fails (unreadable file included) gets
    // error(failure, path, index) and counts as done for the fraction. A failed provider refresh runs
    // error once with index 0.
    static void upLoadImagesWithPaths(const std::vector<std::string>& paths, const std::optional<std::vector<std::string>>& andGuids,
        std::function<void(double)> Progress, std::function<void(const std::string& url, int64_t index)> success,
        std::function<void(const RZFailure& failure, const std::string& path, int64_t index)> error);
    // One picture: refreshes the provider when its validity ran out, uploads the file at `Path`, then
    // exactly one of complete(url, index) or error(failure, path, index); progress before, never after.
    static void uploadImageJudgeToFolioWithImageData(const std::string& imageData, const std::optional<std::string>& Guid,
        const std::string& Path, int64_t andIndex, std::function<void(double)> progress,
        std::function<void(const std::string& url, int64_t index)> complete,
        std::function<void(const RZFailure& failure, const std::string& path, int64_t index)> error);

    // --- Messages and notices ----------------------------------------------------------------------
    // Message service "/api/Comment": stores new interaction messages and marks the sign-in record.
    static void getMessages(std::function<void(int64_t stored)> completion = {});
    // "/SysNotice/List" with "lastId" = the largest stored notice ID.
    static void getSystemMessage(Success success, Error error);

    // --- Client log --------------------------------------------------------------------------------
    // Log service "/api/Log/Upload": the stored records as a gzip-compressed JSON list; on success
    // the uploaded records are deleted. Only when signed in and at least `minimumRecords` are stored.
    static void uploadClientLog(std::function<void(bool uploaded)> completion = {}, int64_t minimumRecords = 10);

    // --- Reading answers ------------------------------------------------------------------------
    // What one answer comes to. Failed: the transport error (no answer, a status outside 200-299, a
    // body that is not JSON; for a signed call also a JSON value that is not a dictionary).
    // Otherwise the parsed answer: for a plain call always Answered; for a signed call Success (code
    // 200), SignInEnded (302 or 401) or Refused (any other code, or none).
    struct Reading {
        enum class Kind { Answered, Success, SignInEnded, Refused, Failed };
        Kind kind = Kind::Failed;
        Json answer;                   // null when Failed
        std::optional<NSError> error;  // set only when Failed
    };
    // `url` is the address the call was sent to (named in the errors).
    static Reading readPlainAnswer(const HTTPResult& result, const std::string& url);
    static Reading readSignedAnswer(const HTTPResult& result, const std::string& url);

    // --- Helpers shared with the upload code and tests -------------------------------------------
    // The current "Date" header text ("EEE, dd MMM yyyy HH:mm:ss ZZZZ", GMT, en_US).
    static std::string httpDate();
    // The token the sign-in file holds now (read again whenever the file changed), "" when nobody is
    // signed in.
    static std::string currentToken();
    // "_token " + token + MD5(lower-cased "<method>&<url>&<date>&<token>&<MD5 of body>").
    static std::string authorization(const std::string& method, const std::string& url, const std::string& date,
        const std::string& token, const std::string& body);
    // Writes a client log record for a failed call or upload. Everything it stores (URL, headers,
    // answer text, error texts) is masked here, whatever the caller passed.
    static void logFailure(const std::string& method, const std::string& url, const std::string& level, const std::string& code,
        const std::optional<std::string>& respones, const std::optional<std::string>& errorName, const Json& headers,
        const std::optional<NSError>& error);
};
