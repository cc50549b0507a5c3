/*
 * Obtains a time-limited upload grant from the service, keeps it in file-level state, and turns it
 * into the right request for one of three storage providers. A refresh fetches the answer, parses
 * it into a grant and caches it, then tells the callers that were waiting. The upload step works
 * purely from the grant it is handed and reads neither the cache nor the expiry time, so callers
 * refresh first and then pass in the current grant. The shared state has no lock.
 */
#include <Main/Tools/RZUploadProvider.h>

#include <Foundation/NSDate.h>
#include <Foundation/NSString.h>
#include <Main/Tools/RZServiceConfig.h>

#include <algorithm>
#include <vector>

namespace {

// Replaced only by a successfully parsed answer; an expired grant stays here but is no longer
// handed out.
std::optional<RZUploadProvider::Grant> cached;
bool refreshing = false;
// Completions of callers that asked while a request was in flight; they are all answered by that
// one request.
std::vector<std::function<void(const std::optional<RZFailure>&)>> waiting;

// Credentials are given up a little before the service's deadline, so an upload that starts just
// before it does not arrive with an expired grant.
constexpr double kExpiryMargin = 60;

} // namespace

// The provider name is matched without regard to case. A missing, zero or negative "ExpiresIn"
// rejects the whole answer, as does an unknown provider or a missing required field.
std::optional<RZUploadProvider::Grant> RZUploadProvider::Grant::fromAnswer(const Json& data, double now)
{
    if (!data.is_object())
        return std::nullopt;
    Grant g;
    std::string provider = NSString::lowercaseString(JSON::stringOr(data, "Provider"));
    double validity = JSON::number(data, "ExpiresIn").value_or(0);
    if (validity <= 0)
        return std::nullopt;
    // The margin is at most half the validity, so short grants stay usable: 3600 seconds gives now
    // + 3540, while 80 seconds gives now + 40 rather than now + 20.
    g.expiresAt = now + std::max(0.0, validity - std::min(kExpiryMargin, validity / 2));
    if (provider == "upyun") {
        const Json* u = JSON::dictionary(data, "UpYun");
        if (!u || !JSON::string(*u, "Url") || !JSON::string(*u, "Policy") || !JSON::string(*u, "Signature"))
            return std::nullopt;
        g.kind = Kind::UpYun;
        g.upyun = UpYunGrant { *JSON::string(*u, "Url"), *JSON::string(*u, "Policy"), *JSON::string(*u, "Signature") };
        g.upyunHost = JSON::stringOr(*u, "Host");
        return g;
    }
    if (provider == "qcloud") {
        const Json* q = JSON::dictionary(data, "QCloud");
        if (!q || !JSON::string(*q, "Url") || !JSON::string(*q, "Sign"))
            return std::nullopt;
        g.kind = Kind::QCloud;
        g.qcloud = QCloudGrant { *JSON::string(*q, "Url"), *JSON::string(*q, "Sign") };
        return g;
    }
    if (provider == "blob") {
        const Json* b = JSON::dictionary(data, "Blob");
        if (!b || !JSON::string(*b, "Url") || !JSON::string(*b, "Sas"))
            return std::nullopt;
        g.kind = Kind::Blob;
        g.blobContainer = *JSON::string(*b, "Url");
        // The container is later joined with "/" and the blob name, so trailing slashes would
        // double up in the address.
        while (!g.blobContainer.empty() && g.blobContainer.back() == '/')
            g.blobContainer.pop_back();
        g.blobSas = *JSON::string(*b, "Sas");
        // blobRequest puts its own "?" before the token.
        if (!g.blobSas.empty() && g.blobSas.front() == '?')
            g.blobSas.erase(g.blobSas.begin());
        return g;
    }
    return std::nullopt;
}

std::optional<RZUploadProvider::Grant> RZUploadProvider::current()
{
    if (cached && cached->expiresAt > NSDate::date().timeIntervalSince1970)
        return cached;
    return std::nullopt;
}

bool RZUploadProvider::isValid() { return current().has_value(); }

// A request already in flight is not cancelled; its answer still fills the cache.
void RZUploadProvider::invalidate() { cached.reset(); }

void RZUploadProvider::refresh(bool onlyWhenExpired, std::function<void(const std::optional<RZFailure>&)> completion)
{
    if (onlyWhenExpired && isValid()) {
        if (completion)
            completion(std::nullopt);
        return;
    }
    // Queued before the in-flight check, so a caller that joins a running request is answered too.
    if (completion)
        waiting.push_back(std::move(completion));
    if (refreshing)
        return;
    refreshing = true;
    auto finish = [](const std::optional<RZFailure>& failure) {
        refreshing = false;
        // The flag is cleared and the list emptied before any callback runs, so a callback may
        // call refresh again: it starts a new request and queues in a fresh list instead of
        // changing the one being walked.
        auto callbacks = std::move(waiting);
        waiting.clear();
        for (auto& cb : callbacks)
            cb(failure);
    };
    RZNetWorkTool::rzGetWithURL(RZServiceConfig::mainBase() + "/Upload/Provider", Json(nullptr),
        [finish](const Json& answer) {
            const Json* data = JSON::dictionary(answer, "data");
            auto grant = data ? Grant::fromAnswer(*data, NSDate::date().timeIntervalSince1970) : std::nullopt;
            // An answer that yields no grant counts as a failure, and the previously cached grant
            // is left as it was.
            if (!grant) {
                finish(RZFailure::withAnswer(answer));
                return;
            }
            // Stored before finish, so the callbacks already see the new grant through current().
            cached = grant;
            finish(std::nullopt);
        },
        [finish](const RZFailure& failure) { finish(failure); });
}

std::optional<HTTPRequest> RZUploadProvider::blobRequest(const Grant& grant, std::string data, const std::string& blobName)
{
    if (grant.kind != Kind::Blob)
        return std::nullopt;
    HTTPRequest request;
    request.method = "PUT";
    // Only the blob name is escaped; the token is itself a query string and goes in unchanged.
    request.url = grant.blobContainer + "/" + NSString::stringByAddingPercentEscapes(blobName) + "?" + grant.blobSas;
    request.timeoutInterval = RZServiceConfig::uploadTimeoutInterval();
    request.setValue("BlockBlob", "x-ms-blob-type");
    request.setValue("2015-04-05", "x-ms-version");
    request.setValue("image/jpeg", "Content-Type");
    request.body = std::move(data);
    return request;
}

void RZUploadProvider::upload(const Grant& grant, std::string data, const std::string& objectName,
    std::function<void(double)> progress, std::function<void(const std::string& url)> success,
    std::function<void(const NSError&)> failure)
{
    double timeout = RZServiceConfig::uploadTimeoutInterval();
    switch (grant.kind) {
    case Kind::UpYun: {
        // Copied because the answer arrives after this call has returned, when the grant reference
        // may be gone.
        std::string host = grant.upyunHost;
        UpYunFormUpload::uploadData(grant.upyun, std::move(data), objectName + ".jpg", "image/jpeg", std::move(progress),
            [host, success](const Json& answer) { success(host + JSON::stringOr(answer, "url")); },
            [failure](const NSError& e) { failure(e); }, timeout);
        return;
    }
    case Kind::QCloud: {
        // A finished transfer, 1.0, is reported as about 0.98. With no progress callback the
        // wrapper stays empty too, since calling an empty std::function throws.
        auto scaled = progress ? std::function<void(double)>([progress](double f) { progress(f / 1.02); }) : std::function<void(double)>();
        QCloudPhotoUpload::uploadPhoto(grant.qcloud, std::move(data), objectName, std::move(scaled),
            [success](const Json& d) { success(JSON::stringOr(d, "download_url")); },
            [failure](const NSError& e) { failure(e); }, timeout);
        return;
    }
    case Kind::Blob: {
        std::string name = objectName + ".jpg";
        // Dereferenced below without a check, because blobRequest gives nullopt only for another
        // kind of grant.
        auto request = blobRequest(grant, std::move(data), name);
        // The reported address is built without the token, so the upload credential is not passed
        // on with the picture's URL.
        std::string address = grant.blobContainer + "/" + NSString::stringByAddingPercentEscapes(name);
        HTTPClient::send(std::move(*request), [address, success, failure](const HTTPResult& result) {
            if (result.response && result.response->statusCode == 201) {
                success(address);
                return;
            }
            // Reached for every outcome but 201; the fallback error covers a result that carries
            // no error of its own.
            failure(result.errorUnlessSuccessStatus().value_or(
                NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorBadServerResponse, "The blob was not created.")));
        }, std::move(progress));
        return;
    }
    }
}
