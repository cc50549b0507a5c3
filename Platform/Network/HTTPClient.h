#pragma once
// The HTTP client: asynchronous transfers run on one worker thread (a libcurl multi loop) and every
// callback (progress, completion) is delivered on the main queue. TLS certificate and host name
// verification are always on; cookies are never stored or sent; redirects are not followed (a 3xx
// answer comes back as it is). Transport failures come back as NSError values, never as exceptions.
#include <Foundation/Json.h>
#include <Foundation/NSObject.h>
#include <Foundation/NSError.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One part of a multipart/form-data body: a plain field (no file name) or a file part.
struct HTTPFormPart {
    std::string name;
    std::string data;
    std::optional<std::string> fileName;
    std::optional<std::string> contentType;
};

struct HTTPRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    // Sent exactly as given (POST, PUT); ignored when `multipart` has parts.
    std::string body;
    // Non-empty: the body is multipart/form-data made of these parts, in order.
    std::vector<HTTPFormPart> multipart;
    // Seconds for the whole transfer; <= 0 means no limit.
    double timeoutInterval = 60;

    // Sets a header, replacing an earlier value of the same name (names compare case-insensitively).
    void setValue(const std::string& value, const std::string& forHTTPHeaderField);
    std::optional<std::string> valueForHTTPHeaderField(const std::string& name) const;

    // Body helpers. JSON: the app's exact text writer, "application/json; charset=utf-8".
    // Form: "k=v&..." with every key and value percent-escaped, "application/x-www-form-urlencoded".
    void setJSONBody(const Json& dictionary);
    void setFormBody(const Json& dictionary);
};

struct HTTPResponse {
    long statusCode = 0;
    // Header fields in the order received, names as the server wrote them.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string URL;

    std::optional<std::string> valueForHTTPHeaderField(const std::string& name) const;
    bool isSuccessStatus() const { return statusCode >= 200 && statusCode <= 299; }
};

// What a transfer ends with: an answer (of any status) or a transport error.
struct HTTPResult {
    std::optional<HTTPResponse> response;
    std::optional<NSError> error;

    bool hasResponse() const { return response.has_value(); }
    // The answer when it came with a 2xx status; otherwise the transport error, or an
    // NSURLErrorBadServerResponse error naming the status (the answer kept in userInfo["body"]).
    std::optional<NSError> errorUnlessSuccessStatus() const;
};

class HTTPTask : public NSObject {
public:
    uint64_t taskIdentifier() const { return m_id; }
    // Stops the transfer. Its completion then runs once with NSURLErrorCancelled, unless it had
    // already been delivered; no progress is reported after a cancel.
    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }
    const HTTPRequest& originalRequest() const { return m_request; }

protected:
    HTTPTask(uint64_t id, HTTPRequest request) : m_id(id), m_request(std::move(request)) {}

private:
    friend class HTTPClient;
    uint64_t m_id;
    HTTPRequest m_request;
    std::atomic<bool> m_cancelled { false };
};

class HTTPClient {
public:
    using Completion = std::function<void(const HTTPResult&)>;
    // Fraction (0..1) of the request body sent so far (uploads) or, for downloads without a body,
    // of the answer received when its size is known.
    using Progress = std::function<void(double fraction)>;

    // Starts the transfer at once and returns its handle. `completion` runs exactly once on the main
    // queue; `progress` (optional) runs on the main queue before it, never after it.
    static std::shared_ptr<HTTPTask> send(HTTPRequest request, Completion completion, Progress progress = {});

    // Number of transfers started and not yet completed (tests, diagnostics).
    static size_t activeTransfers();
};
