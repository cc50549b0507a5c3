/*
 * Sends the app's service calls and turns the answers into callbacks. Signed calls pass through
 * sendSigned, which adds the token and an MD5 signature and sorts answers by their "code"; plain
 * calls pass through sendPlain, which looks at the HTTP status and the JSON alone. Catalogue calls
 * store their rows in the local database and keep version marks in user defaults. Shared state is
 * the cached sign-in token, the token of the last sign-out and the hooks through which screens
 * react. Failures are logged to the database through logFailure, and uploadClientLog later sends
 * those records.
 */
#include <Main/Tools/RZNetWorkTool.h>

#include <Foundation/Device.h>
#include <Foundation/Digest.h>
#include <Foundation/Gzip.h>
#include <Foundation/Log.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSData.h>
#include <Foundation/NSDate.h>
#include <Foundation/NSString.h>
#include <Foundation/NSURL.h>
#include <Foundation/NSUserDefaults.h>
#include <Foundation/RunLoop.h>
#include <Foundation/Sandbox.h>
#include <Main/Category/NSObjectCategory.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Model/RZWorkList.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Main/Tools/RZUploadProvider.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <MainSetting/Model/RZBgmModel.h>
#include <Network/HTTPClient.h>
#include <Network/Reachability.h>
#include <UIKit/UIImage.h>

#include <cxxabi.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <typeinfo>

namespace {

// Null and not an empty object, since rzPostWithURL sends a body for any object. It lives for the
// whole run because parametersOf hands out a reference to it.
const Json kNoParameters = Json(nullptr);

std::string exceptionName(const std::exception& e)
{
    int status = 0;
    // typeid on a reference gives the type actually thrown, so the log names the derived class.
    // __cxa_demangle allocates with malloc, hence std::free; if it fails, the raw name is used.
    const char* mangled = typeid(e).name();
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

// Appends the text lower-cased as NSString::lowercaseString does. Header names and the signed parts
// are nearly always ASCII (the URL as sent is percent-escaped), where that is A-Z to a-z and the
// Unicode case tables are not needed.
void appendLowercased(std::string& out, const std::string& text)
{
    if (!std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        out += NSString::lowercaseString(text);
        return;
    }
    for (char c : text)
        out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
}

// The request headers a log record keeps: everything but the credentials. Kept as they are and
// turned into the record's dictionary only when a record is written (most calls write none).
class LogHeaders {
public:
    // For the upload callbacks, which have no HTTPRequest at hand to take headers from.
    LogHeaders() = default;
    explicit LogHeaders(const HTTPRequest& request)
    {
        for (const auto& [name, value] : request.headers) {
            std::string lower;
            appendLowercased(lower, name);
            // Compared in lower case because HTTP header names ignore case. "Authorization"
            // carries the token in clear, so it must not reach a record.
            if (lower == "authorization" || lower == "cookie" || lower == "set-cookie")
                continue;
            m_headers.emplace_back(name, value);
        }
    }
    Json json() const
    {
        Json headers = Json::object();
        for (const auto& [name, value] : m_headers)
            headers[name] = value;
        return Log::redacted(headers);
    }

private:
    std::vector<std::pair<std::string, std::string>> m_headers;
};

// The reference points into the dictionary or at the static null, so it must not outlive the
// dictionary.
const Json& parametersOf(const std::shared_ptr<LXMutableDictionary>& dictionary)
{
    return dictionary ? dictionary->json() : kNoParameters;
}

// Runs a callback of an answer; an exception it throws is recorded and goes no further.
template<class F>
void guarded(const std::string& method, const std::string& url, const LogHeaders& headers, F&& f)
{
    // An exception must not unwind into the HTTP client that runs the callback. The code is logged
    // as "200" whatever the answer was, and a success callback that throws is not followed by the
    // error callback.
    try {
        f();
    } catch (const std::exception& e) {
        RZNetWorkTool::logFailure(method, url, "Error", "200", std::nullopt, exceptionName(e), headers.json(), std::nullopt);
    } catch (...) {
        RZNetWorkTool::logFailure(method, url, "Error", "200", std::nullopt, std::string("unknown exception"), headers.json(), std::nullopt);
    }
}

// The platform's code for a write that failed for a reason it does not name.
constexpr int64_t kFileWriteUnknownError = 512;

// A catalogue answer with code 200 whose list cannot be used, and one that the store refused.
NSError unreadableCatalogueError(const std::string& what)
{
    return NSError::errorWithDomain(NSCocoaErrorDomain, NSPropertyListReadCorruptError, "The " + what + " in the answer cannot be read.");
}

NSError catalogueNotStoredError(const std::string& what)
{
    return NSError::errorWithDomain(NSCocoaErrorDomain, kFileWriteUnknownError, "The " + what + " cannot be stored: " + RZSqliteTool::lastError());
}

NSError notJSONError(const std::string& url)
{
    return NSError::errorWithDomain(NSCocoaErrorDomain, NSPropertyListReadCorruptError,
        "The data couldn't be read because it isn't in the correct format.", Json { { "NSErrorFailingURLStringKey", url } });
}

} // namespace

// The status is checked before the body, so an HTML error page with a 500 is reported as that
// status and not as bad JSON. Reading result.response relies on errorUnlessSuccessStatus having
// returned an error when there is no response.
RZNetWorkTool::Reading RZNetWorkTool::readPlainAnswer(const HTTPResult& result, const std::string& url)
{
    if (auto error = result.errorUnlessSuccessStatus())
        return { Reading::Kind::Failed, nullptr, error };
    auto answer = JSON::parse(result.response->body);
    if (!answer)
        return { Reading::Kind::Failed, nullptr, notJSONError(url) };
    return { Reading::Kind::Answered, std::move(*answer), std::nullopt };
}

RZNetWorkTool::Reading RZNetWorkTool::readSignedAnswer(const HTTPResult& result, const std::string& url)
{
    Reading reading = readPlainAnswer(result, url);
    if (reading.kind == Reading::Kind::Failed)
        return reading;
    if (!reading.answer.is_object())
        return { Reading::Kind::Failed, nullptr, notJSONError(url) };
    // {"code":200} is Success, {"code":401} is SignInEnded, and {"code":500} or an object without
    // "code" is Refused. A Refused or SignInEnded reading still carries the answer, and its
    // `error` stays empty.
    auto code = JSON::integer(reading.answer, "code");
    if (code && *code == 200)
        reading.kind = Reading::Kind::Success;
    else if (code && (*code == 302 || *code == 401))
        reading.kind = Reading::Kind::SignInEnded;
    else
        reading.kind = Reading::Kind::Refused;
    return reading;
}

namespace {

// One signed call with the body given as the exact bytes to send.
void sendSigned(const std::string& method, const std::string& urlSent, std::string body, bool hasBody,
    std::vector<std::pair<std::string, std::string>> extraHeaders, RZNetWorkTool::Success success, RZNetWorkTool::Error error)
{
    // Read once and used twice: it signs the request now and is compared in the SignInEnded branch
    // with the sign-in current when the answer arrives.
    std::string token = RZNetWorkTool::currentToken();
    std::string date = RZNetWorkTool::httpDate();
    HTTPRequest request;
    request.method = method;
    request.url = urlSent;
    request.timeoutInterval = RZServiceConfig::timeoutInterval();
    request.setValue(date, "Date");
    // Signs the same `date` and `body` that are sent. The body is moved into the request further
    // down, so this has to stay above that move; a call without a body signs the digest of empty
    // text.
    request.setValue(RZNetWorkTool::authorization(method, urlSent, date, token, body), "Authorization");
    request.setValue("application/json; charset=utf-8", "Content-Type");
    // Set after the defaults, so uploadClientLog's "application/gzip" follows the JSON content
    // type set above.
    for (auto& [name, value] : extraHeaders)
        request.setValue(value, name);
    if (hasBody)
        request.body = std::move(body);
    // Copied now because the request is moved into send by the next statement.
    LogHeaders logHeaders(request);
    HTTPClient::send(std::move(request), [method, urlSent, token, logHeaders = std::move(logHeaders), success = std::move(success), error = std::move(error)](const HTTPResult& result) {
        guarded(method, urlSent, logHeaders, [&] {
            using Kind = RZNetWorkTool::Reading::Kind;
            RZNetWorkTool::Reading reading = RZNetWorkTool::readSignedAnswer(result, urlSent);
            if (reading.kind == Kind::Failed) {
                const NSError& e = *reading.error;
                RZNetWorkTool::logFailure(method, urlSent, "Error", std::to_string(e.code), std::nullopt, std::nullopt, logHeaders.json(), e);
                if (error)
                    error(RZFailure::withError(e));
                return;
            }
            const Json& answer = reading.answer;
            if (reading.kind == Kind::Success) {
                if (success)
                    success(answer);
                return;
            }
            if (reading.kind == Kind::SignInEnded) {
                // Only the sign-in the request was made with can end: a late answer to a call of a
                // user who has signed out (or is signing out) since tells nobody anything.
                if (RZNetWorkTool::isCurrentSignIn(token))
                    if (auto& ended = RZNetWorkTool::hooks().signInEnded)
                        ended();
                // Runs for a stale sign-in too: the hook is skipped for it, but the caller still
                // learns that its call has ended.
                if (error)
                    error(RZFailure::withAnswer(answer));
                return;
            }
            // The service's log reader takes "500" for a refused GET and the answer's own code for a POST.
            std::string recorded = "500";
            if (method != "GET") {
                const Json* written = JSON::find(answer, "code");
                // A missing code is logged as empty text, a text code as it stands, and a number
                // as its JSON text, so 500 becomes "500".
                recorded = !written ? std::string() : written->is_string() ? written->get<std::string>() : JSON::write(*written);
            }
            RZNetWorkTool::logFailure(method, urlSent, "Info", recorded, JSON::write(answer), std::nullopt, logHeaders.json(), std::nullopt);
            if (error)
                error(RZFailure::withAnswer(answer));
        });
    });
}

std::string getURLWithParameters(const std::string& url, const Json& parameters)
{
    // The device query comes first, which guarantees a "?" in the address, so parameters can be
    // joined with "&": "/Layout/GetList" with {"count":0} ends in "&count=0". The returned text is
    // also what gets signed for an rzGetWithURL call.
    std::string sent = RZNetWorkTool::urlWithDeviceQuery(url);
    if (parameters.is_object())
        for (auto it = parameters.begin(); it != parameters.end(); ++it)
            sent.append("&").append(NSString::stringByAddingPercentEscapes(it.key())).append("=").append(NSString::stringByAddingPercentEscapes(NSURLQuery::valueText(it.value())));
    return NSString::stringByAddingPercentEscapesForURL(sent);
}

// No token, no signature and no look at "code": a refusal sent with a success status arrives in
// `success`, so callers such as OrchidLoginWithUserName read the code themselves.
void sendPlain(HTTPRequest request, RZNetWorkTool::Success success, RZNetWorkTool::Error error)
{
    std::string method = request.method;
    std::string url = request.url;
    LogHeaders logHeaders(request);
    HTTPClient::send(std::move(request), [method, url, logHeaders = std::move(logHeaders), success = std::move(success), error = std::move(error)](const HTTPResult& result) {
        guarded(method, url, logHeaders, [&] {
            RZNetWorkTool::Reading reading = RZNetWorkTool::readPlainAnswer(result, url);
            if (reading.error) {
                RZNetWorkTool::logFailure(method, url, "Error", std::to_string(reading.error->code), std::nullopt, std::nullopt, logHeaders.json(), reading.error);
                if (error)
                    error(RZFailure::withError(*reading.error));
                return;
            }
            if (success)
                success(reading.answer);
        });
    });
}

// Files read for upload must lie in the app's caches or temporary folder: a path that came from
// elsewhere (a service answer) never makes the app read an arbitrary file.
std::optional<std::string> readUploadFile(const std::string& path)
{
    if (path.empty())
        return std::nullopt;
    if (!Sandbox::isPathInside(path, Sandbox::cachesDirectory()) && !Sandbox::isPathInside(path, Sandbox::temporaryDirectory()))
        return std::nullopt;
    auto data = NSData::dataWithContentsOfFile(path);
    // An empty file counts as unreadable, so no upload starts with zero bytes.
    if (!data || data->empty())
        return std::nullopt;
    return data;
}

NSError unreadableFileError(const std::string& path)
{
    return NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorCannotOpenFile, "The picture file cannot be read.",
        Json { { "NSFilePath", NSString::lastPathComponent(path) } });
}

void logUploadFailure(const std::string& path, const NSError& error)
{
    RZNetWorkTool::logFailure("UPLOAD", NSString::lastPathComponent(path), "Error", std::to_string(error.code), std::nullopt, std::nullopt, Json::object(), error);
}

// A GUID gives a name that does not depend on the content, and "a/../b" becomes "a____b". Without
// a GUID the content's MD5 is the name, so the same bytes get the same name again, whatever path
// they were read from.
std::string objectNameFor(const std::optional<std::string>& guid, const std::string& data)
{
    if (guid && !guid->empty()) {
        // A GUID names the object; anything that could form a path is replaced.
        std::string name;
        for (char c : *guid)
            name.push_back(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_');
        return name;
    }
    return Digest::md5Hex(data);
}

// Hosts are compared whole, so over http a longer name that merely begins with "localhost" is
// refused. The IPv6 loopback is listed with and without brackets so that either form of host() is
// recognised.
bool isLoopbackOrHTTPS(const std::string& base)
{
    auto url = NSURL::URLWithString(base);
    if (!url)
        return false;
    if (url->scheme() == "https")
        return true;
    const std::string& host = url->host();
    return url->scheme() == "http" && (host == "127.0.0.1" || host == "localhost" || host == "::1" || host == "[::1]");
}

std::shared_ptr<NSUserDefaults> defaults() { return NSUserDefaults::standardUserDefaults(); }

// Nothing announced means nothing to update. A first run, with no stored value, counts as
// different, and so does a value that cannot be read as a number, so doubt leads to a reload.
bool versionDiffers(const std::string& key, const Json* announced)
{
    if (!announced)
        return false;
    auto stored = defaults()->objectForKey(key);
    if (!stored)
        return true;
    // Accepts a version given as a number or as text; 12 and "12" compare equal and cause no
    // reload.
    auto asNumber = [](const Json& v) -> std::optional<double> {
        if (v.is_number())
            return v.get<double>();
        if (v.is_string()) {
            const std::string& s = v.get_ref<const std::string&>();
            char* end = nullptr;
            double d = std::strtod(s.c_str(), &end);
            if (end != s.c_str())
                return d;
        }
        return std::nullopt;
    };
    auto a = asNumber(*announced);
    auto b = asNumber(*stored);
    if (!a || !b)
        return true;
    return *a != *b;
}

} // namespace

// ---------------------------------------------------------------------------------------------------

int64_t RZFailure::code() const
{
    // A transport or reading error wins over the answer; 0 stands for an answer without a code.
    if (error)
        return error->code;
    return JSON::integerOr(answer, "code", 0);
}

std::string RZFailure::description() const
{
    if (error)
        return error->domain + " " + std::to_string(error->code) + ": " + error->localizedDescription;
    return "code " + std::to_string(code()) + ": " + JSON::stringOr(answer, "message");
}

RZNetWorkToolHooks& RZNetWorkTool::hooks()
{
    // The hooks start out empty and may stay so, which is why the code here tests a hook before it
    // calls it.
    static RZNetWorkToolHooks h;
    return h;
}

void RZNetWorkTool::setupSharedClient()
{
    auto reachability = Reachability::sharedReachability();
    // Keeps a repeated setup call from starting the notifier again.
    if (!reachability->isNotifying())
        reachability->startNotifier();
}

std::string RZNetWorkTool::urlWithDeviceQuery(const std::string& url)
{
    std::string query = "device=iOS&version=" + NSString::stringByAddingPercentEscapes(NSBundle::mainBundle()->shortVersion())
        + "&nettp=" + NSString::stringByAddingPercentEscapes(Reachability::sharedReachability()->networkType());
    // An address that already has a query gets "&": "/api/User/Login?v=2" goes on as
    // "/api/User/Login?v=2&device=iOS" and so forth.
    return url + (url.find('?') == std::string::npos ? "?" : "&") + query;
}

std::string RZNetWorkTool::httpDate()
{
    // Building a formatter costs far more than using one; each thread keeps its own, and with it the
    // text of the last second it wrote (the format has nothing finer than seconds).
    thread_local NSDateFormatter formatter("EEE, dd MMM yyyy HH:mm:ss ZZZZ", NSTimeZone::GMT(), "en_US");
    // NaN equals nothing, itself included, so the first call on a thread formats. Afterwards calls
    // at 1000.2 and 1000.9 both floor to 1000 and share one text.
    thread_local double writtenSecond = std::nan("");
    thread_local std::string written;
    double second = std::floor(NSDate::date().timeIntervalSince1970);
    if (second != writtenSecond) {
        written = formatter.stringFromDate(NSDate { second });
        writtenSecond = second;
    }
    return written;
}

namespace {

// What tells one version of the sign-in file from another.
struct FileIdentity {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {};
    // A program can set a file's modification time back but cannot set its change time that way,
    // so a rewrite that restores the former still shows.
    timespec changed {};

    bool operator==(const FileIdentity& o) const
    {
        auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
        return path == o.path && device == o.device && inode == o.inode && size == o.size && same(modified, o.modified) && same(changed, o.changed);
    }
};

std::optional<FileIdentity> identityOf(const std::string& path)
{
    struct stat st {};
    // No sign-in file, as when nobody is signed in, gives no identity, and currentToken then
    // caches nothing.
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileIdentity { path, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim };
}

} // namespace

std::string RZNetWorkTool::currentToken()
{
    // Every signed call needs the token, and reading and decoding the sign-in file each time cost
    // more than the rest of the signing. The token is kept with the identity of the file it came
    // from (inode, size, modification and change times) and read again whenever that differs.
    // Modification times are coarse (a clock tick; whole seconds on some file systems), so a rewrite
    // within the same tick could keep it, and a replacement may get a freed inode number back: a
    // token is only kept when its file had not been modified for kSettled when it was read, so that
    // any later write shows a later time.
    static constexpr double kSettled = 2.0;
    static std::mutex mutex;
    static std::optional<FileIdentity> cachedFile;
    static std::string cachedToken;

    std::string path = RZUserInfoModel::archivePath();
    double readAt = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // Taken before the file is read, so that the check after the read can tell whether the file
    // changed in between.
    auto file = identityOf(path);
    {
        // Held for the comparison and the copy, not while the file is read and decoded: two
        // threads may both read it, but neither waits for the other's disk access.
        std::lock_guard lock(mutex);
        if (file && cachedFile && *file == *cachedFile)
            return cachedToken;
    }
    auto record = RZUserInfoModel::takeUserToken();
    std::string token = record && record->usr_token ? *record->usr_token : std::string();
    std::lock_guard lock(mutex);
    // Drops the old entry first, so a missing or too recent file leaves no token cached.
    cachedFile.reset();
    if (file) {
        double modified = static_cast<double>(file->modified.tv_sec) + static_cast<double>(file->modified.tv_nsec) * 1e-9;
        // With kSettled at 2.0, a file modified at 100.0 and read at 101.5 is not cached (102.0 is
        // not below 101.5), while one read at 102.5 is. The second stat catches a file replaced
        // during the read, whose token could belong to either version.
        if (modified + kSettled < readAt && identityOf(path) == file) {
            cachedFile = file;
            cachedToken = token;
        }
    }
    return token;
}

// The signed text is method, URL, date and token in lower case, each followed by "&", then the MD5
// of the body. The header carries the token in its own case with the digest straight after it, so
// its last 32 characters are the signature.
std::string RZNetWorkTool::authorization(const std::string& method, const std::string& url, const std::string& date,
    const std::string& token, const std::string& body)
{
    std::string text;
    // 36 is four "&" plus the 32 hex digits of the body's MD5.
    text.reserve(method.size() + url.size() + date.size() + token.size() + 36);
    for (const std::string* part : { &method, &url, &date, &token }) {
        appendLowercased(text, *part);
        text.push_back('&');
    }
    text += Digest::md5Hex(body);
    return "_token " + token + Digest::md5Hex(text);
}

void RZNetWorkTool::logFailure(const std::string& method, const std::string& url, const std::string& level, const std::string& code,
    const std::optional<std::string>& respones, const std::optional<std::string>& errorName, const Json& headers,
    const std::optional<NSError>& error)
{
    RZLogRecord record;
    record.Method = method;
    record.Level = level;
    record.Code = code;
    // Everything stored here is masked here, whatever the caller did: the records leave the device.
    record.URL = Log::redactedText(url);
    if (respones) {
        // Parsed so that masking can work on the answer's fields; text that is not JSON is masked
        // as plain text.
        auto answer = JSON::parse(*respones);
        record.Respones = answer ? JSON::write(Log::redacted(*answer)) : Log::redactedText(*respones);
    }
    if (errorName)
        record.Error = Log::redactedText(*errorName);
    record.Headers = Log::redacted(headers.is_object() ? headers : Json::object());
    if (error) {
        record.ErrorCode = error->code;
        record.ErrorDescription = Log::redactedText(error->localizedDescription);
    }
    if (auto user = RZUserInfoModel::takeUserToken())
        record.UserId = user->isSignedIn() ? user->ID : 0;
    DeviceFacts facts = Device::current();
    record.Device = facts.model;
    record.SystemVersion = facts.systemVersion;
    record.AppVersion = NSBundle::mainBundle()->shortVersion();
    record.NetType = Reachability::sharedReachability()->networkType();
    record.Carrier = facts.carrier;
    // A failed write gives a warning and not another record, which would need the same store.
    if (!RZSqliteTool::saveLogRecord(record))
        Log::warning("client log record not stored: " + RZSqliteTool::lastError());
    Log::info("service call failed: " + method + " " + Log::redactedText(url) + " " + code);
}

// --- Requests ----------------------------------------------------------------------------------

void RZNetWorkTool::rzGetWithURL(const std::string& url, const Json& andPrame, Success Success, Error orError)
{
    // The parameters are in the URL, and the URL is part of the signed text, so the empty body
    // leaves them covered by the signature.
    sendSigned("GET", getURLWithParameters(url, andPrame), std::string(), false, {}, std::move(Success), std::move(orError));
}

void RZNetWorkTool::rzGetWithURL(const std::string& url, const std::shared_ptr<LXMutableDictionary>& andPrame, Success Success, Error orError)
{
    rzGetWithURL(url, parametersOf(andPrame), std::move(Success), std::move(orError));
}

void RZNetWorkTool::rzPostWithURL(const std::string& url, const Json& andPrame, Success Success, Error orError)
{
    std::string sent = NSString::stringByAddingPercentEscapesForURL(urlWithDeviceQuery(url));
    // Null parameters send no body, while an empty object still counts as one. The text is built
    // once here so that sendSigned signs and sends the same bytes.
    bool hasBody = andPrame.is_object();
    std::string body = hasBody ? NSObjectCategory::jsonStringWithDictionary(andPrame) : std::string();
    sendSigned("POST", sent, std::move(body), hasBody, {}, std::move(Success), std::move(orError));
}

void RZNetWorkTool::rzPostWithURL(const std::string& url, const std::shared_ptr<LXMutableDictionary>& andPrame, Success Success, Error orError)
{
    rzPostWithURL(url, parametersOf(andPrame), std::move(Success), std::move(orError));
}

void RZNetWorkTool::postWithURL(const std::string& url, const Json& andPrame, Success Success, Error orError)
{
    HTTPRequest request;
    request.method = "POST";
    request.url = NSString::stringByAddingPercentEscapesForURL(urlWithDeviceQuery(url));
    request.timeoutInterval = RZServiceConfig::timeoutInterval();
    Json parameters = andPrame.is_object() ? andPrame : Json::object();
    // Chosen by text found anywhere in the address: "weixin" and "weibo" addresses get form
    // fields, the rest JSON.
    if (url.find("weixin") != std::string::npos || url.find("weibo") != std::string::npos)
        request.setFormBody(parameters);
    else
        request.setJSONBody(parameters);
    sendPlain(std::move(request), std::move(Success), std::move(orError));
}

void RZNetWorkTool::getWithURL(const std::string& url, const Json& andPrame, Success Success, Error orError)
{
    HTTPRequest request;
    request.method = "GET";
    request.url = getURLWithParameters(url, andPrame);
    request.timeoutInterval = RZServiceConfig::timeoutInterval();
    sendPlain(std::move(request), std::move(Success), std::move(orError));
}

void RZNetWorkTool::postImage(const std::shared_ptr<UIImage>& image, const std::string& WithURL, const Json& andPrame, Success Success, Error orError)
{
    auto png = image ? UIImagePNGRepresentation(image) : std::nullopt;
    if (!png) {
        NSError e = NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorCannotOpenFile, "The picture cannot be encoded.");
        // Posted to the main loop and not called on the spot, so the caller is not called back
        // from inside its own postImage call.
        RunLoop::main().post([orError = std::move(orError), e] {
            if (orError)
                orError(RZFailure::withError(e));
        });
        return;
    }
    postImage(*png, WithURL, andPrame, std::move(Success), std::move(orError));
}

void RZNetWorkTool::postImage(const std::string& pngData, const std::string& WithURL, const Json& andPrame, Success Success, Error orError)
{
    HTTPRequest request;
    request.method = "POST";
    // Used as given: unlike in postWithURL, no device query is added and nothing is escaped.
    request.url = WithURL;
    request.timeoutInterval = RZServiceConfig::uploadTimeoutInterval();
    if (andPrame.is_object())
        for (auto it = andPrame.begin(); it != andPrame.end(); ++it)
            request.multipart.push_back({ it.key(), NSURLQuery::valueText(it.value()), std::nullopt, std::nullopt });
    request.multipart.push_back({ "pic", pngData, std::string("my.png"), std::string("image/png") });
    sendPlain(std::move(request), std::move(Success), std::move(orError));
}

// --- Works -------------------------------------------------------------------------------------

void RZNetWorkTool::settingWork(int64_t workId, const std::string& musicURL, int64_t withWorkVer)
{
    auto p = LXMutableDictionary::dictionary();
    p->setObject(Json(workId), "workId");
    p->setObject(Json(musicURL), "musicUrl");
    p->setObject(Json(withWorkVer), "editorVer");
    // No callbacks: the caller hears nothing of the outcome, though a refusal or a transport
    // failure is still logged by sendSigned.
    rzPostWithURL(RZServiceConfig::mainBase() + "/WorkV2/UptBgMusic", p, nullptr, nullptr);
}

void RZNetWorkTool::settingWork(const RZWorkList& entry, const std::optional<std::string>&, int64_t workVisibility,
    const std::optional<std::string>&, const std::optional<std::string>&)
{
    auto p = LXMutableDictionary::dictionary();
    p->setObject(Json(entry.ID), "Id");
    p->setObject(entry.Title, "Title");
    p->setObject(entry.Description, "Description");
    p->setObject(entry.Thumbnail, "Thumbnail");
    // 0 is left out of the body, so this call cannot set a visibility of 0. The unnamed text
    // arguments are not sent.
    if (workVisibility != 0)
        p->setObject(Json(workVisibility), "WorkVisibility");
    rzPostWithURL(RZServiceConfig::mainBase() + "/WorkV2/Setting", p, nullptr, nullptr);
}

void RZNetWorkTool::UploadShare(const Json& prame)
{
    rzPostWithURL(RZServiceConfig::mainBase() + "/Work/Share", prame, [](const Json&) {}, [](const RZFailure&) {});
}

// Nothing local changes here: updating the stored lists is up to the caller's `success`.
void RZNetWorkTool::RecycleWithID(int64_t workID, Success success, Error error)
{
    auto p = LXMutableDictionary::dictionary();
    p->setObject(Json(workID), "workid");
    rzPostWithURL(RZServiceConfig::mainBase() + "/WorkV2/Recycle", p, std::move(success), std::move(error));
}

void RZNetWorkTool::DeletePublishWithID(int64_t workID, Success success, Error error)
{
    auto p = LXMutableDictionary::dictionary();
    p->setObject(Json(workID), "workid");
    rzPostWithURL(RZServiceConfig::mainBase() + "/WorkV2/Delete", p, std::move(success), std::move(error));
}

// --- Element media -----------------------------------------------------------------------------

void RZNetWorkTool::Upload(const std::optional<std::string>& text, const std::optional<std::string>& addressUrL, const std::string& WithGuid,
    int64_t Category, std::function<void()> andComplete, Error andError)
{
    auto p = LXMutableDictionary::dictionary();
    p->setObject(Json(WithGuid), "Guid");
    p->setObject(text, "Text");
    p->setObject(addressUrL, "ActionLink");
    p->setObject(Json(Category), "Category");
    rzPostWithURL(RZServiceConfig::mainBase() + "/Media/SignUp", p,
        [andComplete = std::move(andComplete)](const Json&) { if (andComplete) andComplete(); }, std::move(andError));
}

void RZNetWorkTool::UploadSignUp(const std::optional<std::string>& text, const std::optional<std::string>& addressUrL, const std::string& WithGuid,
    int64_t, std::function<void()> andComplete, Error error)
{
    // The category the caller passes is ignored; 6 is sent instead.
    Upload(text, addressUrL, WithGuid, 6, std::move(andComplete), std::move(error));
}

void RZNetWorkTool::UploadImageGuid(const std::string& guid, const std::optional<std::string>& AndUrl, const std::optional<std::string>& Text,
    int64_t ID, int64_t Category, std::function<void(bool)> andBlock, Error error)
{
    auto p = LXMutableDictionary::dictionary();
    p->setObject(Json(guid), "Guid");
    p->setObject(AndUrl, "Uri");
    p->setObject(Text, "Text");
    if (ID != 0)
        p->setObject(Json(ID), "ID");
    p->setObject(Json(Category), "Category");
    // The block is called with true or not at all; a failure goes to `error`, so a caller must not
    // wait for false.
    rzPostWithURL(RZServiceConfig::mainBase() + "/Media/Media", p,
        [andBlock = std::move(andBlock)](const Json&) { if (andBlock) andBlock(true); }, std::move(error));
}

// --- Music and catalogues ----------------------------------------------------------------------

void RZNetWorkTool::getWebMusicsWith(const std::string& text, Success success, Error error)
{
    auto p = LXMutableDictionary::dictionary();
    p->setObject(Json(text), "key");
    p->setObject(Json("music"), "type");
    rzPostWithURL(RZServiceConfig::mainBase() + "/Media/Search", p, std::move(success), std::move(error));
}

namespace {

// The music step proper: fetches and stores the service's entries, then keeps `version` as the
// stored "MusicVersion" (as the start call announced it, like the layout and theme versions).
void fetchMusic(const Json& version, std::function<void(bool)> completion)
{
    RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + "/Media/Musics", Json(nullptr),
        [version, completion](const Json& answer) {
            const Json* data = JSON::array(answer, "data");
            bool stored = false;
            if (data) {
                std::vector<RZBgmModel> entries;
                for (const auto& item : *data)
                    if (auto bgm = NSObjectDictAndModel::modelWithKeyValues<RZBgmModel>(item)) {
                        bgm->customBgm = "网络";
                        entries.push_back(*bgm);
                    }
                // An answer without entries is not a catalogue: the stored one stays.
                stored = !entries.empty() && RZSqliteTool::saveServiceBgmList(entries);
            }
            // Written after the rows: if the fetch or the store fails, the old version stays, and
            // the next start call sees a difference and tries again.
            if (stored)
                defaults()->setObject(version, "MusicVersion");
            if (completion)
                completion(stored);
        },
        [completion](const RZFailure&) { if (completion) completion(false); });
}

} // namespace

void RZNetWorkTool::loadBgmlistWith(int64_t announcedVersion, std::function<void(bool)> completion)
{
    Json announced(announcedVersion);
    // A matching version is not enough: with an empty table the list is fetched all the same.
    // False at completion covers both nothing to do and a failed fetch; true means that new rows
    // were stored.
    if (!versionDiffers("MusicVersion", &announced) && RZSqliteTool::bgmCount() > 0) {
        if (completion)
            completion(false);
        return;
    }
    fetchMusic(announced, std::move(completion));
}

void RZNetWorkTool::newLoadModelsWith(int64_t count, std::function<void(bool)> completion)
{
    auto p = LXMutableDictionary::dictionary();
    p->setObject(Json(count), "count");
    rzGetWithURL(RZServiceConfig::mainBase() + "/Layout/GetList", p,
        [completion](const Json& answer) {
            const Json* data = JSON::array(answer, "data");
            // An empty list is not saved, so the stored layouts stay. The version is left to the
            // caller: bootStart writes "LayoutVersion" when this reports true.
            bool stored = data && !data->empty() && RZSqliteTool::saveLayoutsList(*data);
            if (completion)
                completion(stored);
        },
        [completion](const RZFailure&) { if (completion) completion(false); });
}

void RZNetWorkTool::loadThemesSuccess(Success success, Error error)
{
    // `error` is copied into the first callback because the same function is also passed as the
    // failure callback.
    rzGetWithURL(RZServiceConfig::mainBase() + "/theme/themes", Json(nullptr),
        [success = std::move(success), error](const Json& answer) {
            const Json* data = JSON::array(answer, "data");
            // One entry with an integer "SerialNumber" is enough; entries without one do not
            // reject the list.
            const bool anyTheme = data && std::any_of(data->begin(), data->end(), [](const Json& t) { return JSON::integer(t, "SerialNumber").has_value(); });
            // A bad answer leaves the stored themes as they are. The service said 200, so the
            // caller gets an error of its own, not that answer as if the service had refused.
            if (!anyTheme) {
                if (error)
                    error(RZFailure::withError(unreadableCatalogueError("themes")));
                return;
            }
            if (!RZSqliteTool::saveTopics(*data)) {
                if (error)
                    error(RZFailure::withError(catalogueNotStoredError("themes")));
                return;
            }
            if (success)
                success(answer);
        },
        error);
}

void RZNetWorkTool::bootStart(std::function<void(bool)> completion)
{
    rzGetWithURL(RZServiceConfig::mainBase() + "/boot/start", Json(nullptr),
        [completion](const Json& answer) {
            const Json* data = JSON::dictionary(answer, "data");
            if (!data) {
                if (completion)
                    completion(false);
                return;
            }
            if (const Json* box = JSON::dictionary(*data, "MessageBox"))
                if (auto& show = hooks().serverMessageBox)
                    show(*box);
            if (const Json* update = JSON::dictionary(*data, "ForceUpdate"))
                if (auto& force = hooks().forcedUpdate)
                    force(*update);

            // The three catalogues are independent: each step runs when its version changed (or its
            // table is empty) and stores its version only once its rows are stored.
            auto pending = std::make_shared<int>(1);
            auto allOK = std::make_shared<bool>(true);
            // Runs once for each catalogue under way and once for bootStart itself; the last call
            // reports, and one failure makes the result false. `pending` and `allOK` are shared
            // pointers because the steps may end after this callback has returned.
            auto stepDone = [pending, allOK, completion](bool ok) {
                *allOK = *allOK && ok;
                if (--*pending == 0 && completion)
                    completion(*allOK);
            };
            const Json* layoutVersion = JSON::find(*data, "LayoutVersion");
            // versionDiffers is false for a null pointer and the second half tests it, so
            // *layoutVersion below is reached just with a version present. The same holds for the
            // theme and music steps.
            if (versionDiffers("LayoutVersion", layoutVersion) || (layoutVersion && RZSqliteTool::cacheLayouts().empty())) {
                ++*pending;
                // Copied, as the answer it points into belongs to this callback and may be gone
                // when the layouts arrive.
                Json version = *layoutVersion;
                newLoadModelsWith(0, [version, stepDone](bool stored) {
                    if (stored)
                        defaults()->setObject(version, "LayoutVersion");
                    stepDone(stored);
                });
            }
            const Json* themeVersion = JSON::find(*data, "ThemeVersion");
            if (versionDiffers("ThemeVersion", themeVersion) || (themeVersion && RZSqliteTool::cacheTopics().empty())) {
                ++*pending;
                Json version = *themeVersion;
                loadThemesSuccess([version, stepDone](const Json&) {
                    // loadThemesSuccess calls back here after saveTopics has succeeded, so the
                    // version cannot run ahead of the stored themes.
                    defaults()->setObject(version, "ThemeVersion");
                    stepDone(true);
                }, [stepDone](const RZFailure&) { stepDone(false); });
            }
            const Json* musicVersion = JSON::find(*data, "MusicVersion");
            if (versionDiffers("MusicVersion", musicVersion) || (musicVersion && RZSqliteTool::bgmCount() == 0)) {
                ++*pending;
                // Goes to fetchMusic and not loadBgmlistWith, which would repeat the version test
                // and takes an integer, while the version is kept here as the service wrote it.
                fetchMusic(*musicVersion, stepDone);
            }
            // Releases the count of 1 that `pending` started with. With two catalogues to load it
            // has risen to 3, falls to 2 here, and the two steps bring it to 0. Without that extra
            // count, a step ending at once would report before the next was started. With nothing
            // to load, this call reports true.
            stepDone(true);
        },
        [completion](const RZFailure&) { if (completion) completion(false); });
}

// --- Account and people ------------------------------------------------------------------------

void RZNetWorkTool::OrchidLoginWithUserName(const std::string& name, const std::string& andPassWord,
    std::function<void(int64_t, const Json&)> withBlock)
{
    std::string base = RZServiceConfig::signInBase();
    if (!isLoopbackOrHTTPS(base)) {
        // The password never travels in clear text.
        Log::error("the sign-in service is not HTTPS; the account sign-in is not sent");
        // Reported through the main loop and not on the spot; -1 marks a sign-in that got no
        // usable answer.
        RunLoop::main().post([withBlock] {
            if (auto& failed = hooks().signInTransportFailed)
                failed();
            if (withBlock)
                withBlock(-1, Json(nullptr));
        });
        return;
    }
    Json body = Json::object();
    body["Folio"] = Json { { "Username", name }, { "Password", andPassWord } };
    postWithURL(base + "/api/User/Login?v=2", body,
        [name, withBlock](const Json& answer) {
            int64_t code = JSON::integerOr(answer, "code", 0);
            if (code == 200) {
                const Json* data = JSON::dictionary(answer, "data");
                auto token = data ? JSON::string(*data, "Token") : std::nullopt;
                if (token && !token->empty()) {
                    Json profile = Json::object();
                    // The typed name is the fallback nickname and is replaced when the service
                    // sends a non-empty "Nickname".
                    profile["nickname"] = name;
                    if (const Json* user = JSON::dictionary(*data, "User")) {
                        if (auto id = JSON::integer(*user, "Id"))
                            profile["Id"] = *id;
                        if (auto nick = JSON::string(*user, "Nickname"); nick && !nick->empty())
                            profile["nickname"] = *nick;
                        if (auto head = JSON::string(*user, "HeadPhoto"))
                            profile["headimgurl"] = *head;
                    }
                    // Stored before the alias hook and withBlock run, so both find the new sign-in
                    // in place.
                    RZUserInfoModel::archiveUserIfo(*token, profile, std::nullopt);
                    if (auto& alias = hooks().registerPushAlias)
                        alias(*token);
                }
            }
            if (withBlock)
                withBlock(code, answer);
        },
        [withBlock](const RZFailure&) {
            if (auto& failed = hooks().signInTransportFailed)
                failed();
            if (withBlock)
                withBlock(-1, Json(nullptr));
        });
}

void RZNetWorkTool::loadUserInfoWithFollowID(int64_t followID, Success success, Error error)
{
    auto p = LXMutableDictionary::dictionary();
    if (followID != 0)
        p->setObject(Json(followID), "userId");
    rzGetWithURL(RZServiceConfig::socialBase() + "/api/User/Summary", p, std::move(success), std::move(error));
}

namespace {

// The token of the sign-in that the last sign-out ended (main thread).
std::string& signedOutToken()
{
    static std::string token;
    return token;
}

} // namespace

bool RZNetWorkTool::isCurrentSignIn(const std::string& token)
{
    // After logOut() the file may still hold token A, yet A counts as ended; once user B is signed
    // in, a late answer for A fails the first test. The empty token is let through because
    // signedOutToken() also starts out empty, and calls made with nobody signed in would otherwise
    // fail.
    return token == currentToken() && (token.empty() || token != signedOutToken());
}

void RZNetWorkTool::logOut()
{
    // Recorded before the request goes out, so a 401 to this very call does not raise the expiry
    // alert. The request is signed with the token still stored, so logOut has to run before
    // forgetSignIn or another removal of the sign-in file.
    signedOutToken() = currentToken();
    rzPostWithURL(RZServiceConfig::signInBase() + "/api/User/LogOut", Json(nullptr), nullptr, nullptr);
}

// --- Uploads -----------------------------------------------------------------------------------

void RZNetWorkTool::getQCloudSign()
{
    if (currentToken().empty())
        return;
    RZUploadProvider::refresh(true, nullptr);
}

void RZNetWorkTool::upLoadImagesWithPaths(const std::vector<std::string>& paths, const std::optional<std::vector<std::string>>& andGuids,
    std::function<void(double)> Progress, std::function<void(const std::string&, int64_t)> success,
    std::function<void(const RZFailure&, const std::string&, int64_t)> error)
{
    // Returns with no callback at all, so a caller must not wait for an empty batch.
    if (paths.empty())
        return;
    std::optional<std::vector<std::string>> guids = andGuids;
    RZUploadProvider::refresh(false, [paths, guids, Progress, success, error](const std::optional<RZFailure>& failure) {
        auto grant = RZUploadProvider::current();
        if (failure || !grant) {
            // One error stands for the whole batch here: the first path with index 0, however many
            // pictures were given.
            RZFailure f = failure ? *failure : RZFailure::withError(NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorUnknown, "No upload provider."));
            if (error)
                error(f, paths.front(), 0);
            return;
        }
        struct Batch {
            std::vector<double> fractions;
            std::vector<bool> done;
            double overall() const
            {
                double sum = 0;
                for (double f : fractions)
                    sum += f / static_cast<double>(fractions.size());
                // Three pictures at 1.0, 0.5 and 0.0 give 0.5. The cap is there because adding up
                // rounded shares can end slightly above 1.
                return std::min(sum, 1.0);
            }
        };
        auto batch = std::make_shared<Batch>();
        batch->fractions.assign(paths.size(), 0.0);
        batch->done.assign(paths.size(), false);
        for (size_t i = 0; i < paths.size(); ++i) {
            const std::string path = paths[i];
            const int64_t index = static_cast<int64_t>(i);
            auto data = readUploadFile(path);
            if (!data) {
                NSError e = unreadableFileError(path);
                logUploadFailure(path, e);
                // Marked done with its fraction left at 0, so four pictures with one unreadable
                // end at 0.75 overall; a caller has to judge the end by counting answers, not by
                // progress.
                batch->done[i] = true;
                RunLoop::main().post([error, e, path, index] {
                    if (error)
                        error(RZFailure::withError(e), path, index);
                });
                continue;
            }
            std::optional<std::string> guid;
            // The GUID list may be shorter than the paths; pictures past its end are named by
            // their MD5.
            if (guids && i < guids->size())
                guid = (*guids)[i];
            // Has to be worked out before *data is moved into upload below.
            std::string name = objectNameFor(guid, *data);
            RZUploadProvider::upload(*grant, std::move(*data), name,
                [batch, i, Progress](double f) {
                    if (batch->done[i])
                        return;
                    // The lower bound is the last value, so 0.6 followed by 0.4 stays at 0.6. The
                    // upper bound holds the last step back for the success callback; as no stored
                    // value exceeds it before then, the bounds stay in the order std::clamp
                    // requires.
                    batch->fractions[i] = std::clamp(f, batch->fractions[i], 0.999);
                    if (Progress)
                        Progress(batch->overall());
                },
                [batch, i, index, success, Progress, path](const std::string& url) {
                    // A repeated or late callback for a picture that has already ended is dropped,
                    // so a picture yields one success or one error.
                    if (batch->done[i])
                        return;
                    batch->done[i] = true;
                    // Guarded so that a throwing callback still lets the fraction reach 1.0.
                    // `success` runs before the last Progress, so a caller that counts pictures in
                    // it has the new count when the bar moves.
                    guarded("UPLOAD", NSString::lastPathComponent(path), LogHeaders(), [&] {
                        if (success)
                            success(url, index);
                    });
                    batch->fractions[i] = 1.0;
                    if (Progress)
                        Progress(batch->overall());
                },
                [batch, i, index, error, path](const NSError& e) {
                    if (batch->done[i])
                        return;
                    batch->done[i] = true;
                    logUploadFailure(path, e);
                    if (error)
                        error(RZFailure::withError(e), path, index);
                });
        }
    });
}

void RZNetWorkTool::uploadImageJudgeToFolioWithImageData(const std::string& imageData, const std::optional<std::string>& Guid,
    const std::string& Path, int64_t andIndex, std::function<void(double)> progress,
    std::function<void(const std::string&, int64_t)> complete,
    std::function<void(const RZFailure&, const std::string&, int64_t)> error)
{
    (void)imageData; // the file at Path holds the same bytes and is what is uploaded
    RZUploadProvider::refresh(true, [Guid, Path, andIndex, progress, complete, error](const std::optional<RZFailure>& failure) {
        auto grant = RZUploadProvider::current();
        if (failure || !grant) {
            RZFailure f = failure ? *failure : RZFailure::withError(NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorUnknown, "No upload provider."));
            if (error)
                error(f, Path, andIndex);
            return;
        }
        // Read when the grant has arrived, so the file at Path must still exist then.
        auto data = readUploadFile(Path);
        if (!data) {
            NSError e = unreadableFileError(Path);
            logUploadFailure(Path, e);
            if (error)
                error(RZFailure::withError(e), Path, andIndex);
            return;
        }
        // Shared by the three callbacks: the first success or error sets it, and what comes later
        // is dropped.
        auto finished = std::make_shared<bool>(false);
        std::string name = objectNameFor(Guid, *data);
        RZUploadProvider::upload(*grant, std::move(*data), name,
            [finished, progress](double f) {
                // Unlike in the batch upload, progress may go back and may reach 1.0 before
                // `complete`.
                if (!*finished && progress)
                    progress(std::clamp(f, 0.0, 1.0));
            },
            [finished, complete, andIndex](const std::string& url) {
                if (*finished)
                    return;
                *finished = true;
                if (complete)
                    complete(url, andIndex);
            },
            [finished, error, Path, andIndex](const NSError& e) {
                if (*finished)
                    return;
                *finished = true;
                logUploadFailure(Path, e);
                if (error)
                    error(RZFailure::withError(e), Path, andIndex);
            });
    });
}

// --- Messages and notices ----------------------------------------------------------------------

void RZNetWorkTool::getMessages(std::function<void(int64_t)> completion)
{
    // With nobody signed in, completion runs before this method returns and no request is made.
    if (currentToken().empty()) {
        if (completion)
            completion(0);
        return;
    }
    rzGetWithURL(RZServiceConfig::messageBase() + "/api/Comment", Json(nullptr),
        [completion](const Json& answer) {
            int64_t stored = 0;
            const Json* data = JSON::dictionary(answer, "data");
            const Json* body = data ? JSON::array(*data, "msgBody") : nullptr;
            // `body` is set just when `data` is, so *data can be read here. Message lists with
            // another "msgType" are not stored and count as 0.
            if (body && JSON::integerOr(*data, "msgType", 0) == 1)
                stored = RZSqliteTool::saveMessages(*body);
            if (stored > 0) {
                // The record is read again at this point, so the flag goes to the user signed in
                // when the answer arrives.
                auto record = RZUserInfoModel::takeUserToken();
                if (record && record->isSignedIn()) {
                    record->haveNewMessage = true;
                    RZUserInfoModel::archiveUserModel(record);
                }
            }
            if (completion)
                completion(stored);
        },
        [completion](const RZFailure&) { if (completion) completion(0); });
}

void RZNetWorkTool::getSystemMessage(Success success, Error error)
{
    auto p = LXMutableDictionary::dictionary();
    // The highest stored notice ID. The answer is not stored here, so until the caller stores it
    // the next call asks with the same "lastId".
    p->setObject(Json(RZSqliteTool::maxSystemNotificationID()), "lastId");
    rzPostWithURL(RZServiceConfig::mainBase() + "/SysNotice/List", p, std::move(success), std::move(error));
}

// --- Client log --------------------------------------------------------------------------------

void RZNetWorkTool::uploadClientLog(std::function<void(bool)> completion, int64_t minimumRecords)
{
    // Nobody signed in or too few records gives an empty list, which ends below with false. At
    // most 500 records are asked for at a time; the rest wait for a later call.
    auto records = currentToken().empty() || RZSqliteTool::logRecordCount() < minimumRecords
        ? std::vector<RZLogRecord>() : RZSqliteTool::cacheLogRecords(500);
    if (records.empty()) {
        if (completion)
            completion(false);
        return;
    }
    Json list = Json::array();
    for (const auto& r : records)
        list.push_back(r.toJson());
    auto gz = Gzip::compress(JSON::write(list));
    if (!gz) {
        if (completion)
            completion(false);
        return;
    }
    // The deletion after the upload goes up to this ID, which relies on records coming in rising
    // logId order. Records logged during the upload then have higher IDs and stay.
    int64_t lastId = records.back().logId;
    std::string sent = NSString::stringByAddingPercentEscapesForURL(urlWithDeviceQuery(RZServiceConfig::logBase() + "/api/Log/Upload"));
    // The signature covers the compressed bytes, since those are what is sent. A refused or failed
    // upload keeps the records and, through sendSigned, adds one about itself.
    sendSigned("POST", sent, std::move(*gz), true, { { "Content-Type", "application/gzip" } },
        [lastId, completion](const Json&) {
            // The upload itself succeeded; records left behind only go up once more.
            if (!RZSqliteTool::deleteLogRecordsUpTo(lastId))
                Log::warning("uploaded client log records not deleted: " + RZSqliteTool::lastError());
            if (completion)
                completion(true);
        },
        [completion](const RZFailure&) { if (completion) completion(false); });
}
