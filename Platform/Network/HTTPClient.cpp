/*
 * Runs HTTP requests through libcurl's multi interface on one worker thread and posts the results
 * to the main run loop. HTTPClient::send pairs an HTTPTask with a Transfer and queues it on the
 * single Engine, whose loop configures an easy handle, drives it and passes curl's result to
 * finish. Cancelling sets a flag on the task and wakes the loop, which ends the transfer with
 * NSURLErrorCancelled. The handle's options point into the Transfer and its request, so both must
 * stay alive and in place until the handle is reset or destroyed.
 */
#include <Network/HTTPClient.h>

#include <Foundation/NSURL.h>
#include <Foundation/RunLoop.h>

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace {

bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    // The size test comes first because std::equal reads as many characters of b as a has. The
    // casts matter because tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string trim(std::string s)
{
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    // base() of the reverse iterator points just past the last character kept. Text made only of
    // spaces is already empty by now, and this erases nothing.
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

NSError errorForCurlCode(CURLcode code, const std::string& detail)
{
    // Codes without a case below keep this general error; curl's own number and message go into
    // the info either way.
    int64_t ns = NSURLErrorUnknown;
    std::string text = "An unknown error occurred.";
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT: ns = NSURLErrorTimedOut; text = "The request timed out."; break;
    case CURLE_COULDNT_RESOLVE_HOST: ns = NSURLErrorCannotFindHost; text = "A server with the specified hostname could not be found."; break;
    case CURLE_COULDNT_CONNECT: ns = NSURLErrorCannotConnectToHost; text = "Could not connect to the server."; break;
    case CURLE_URL_MALFORMAT: ns = NSURLErrorBadURL; text = "unsupported URL"; break;
    case CURLE_UNSUPPORTED_PROTOCOL: ns = NSURLErrorUnsupportedURL; text = "unsupported URL"; break;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING: ns = NSURLErrorNetworkConnectionLost; text = "The network connection was lost."; break;
    case CURLE_PEER_FAILED_VERIFICATION: ns = NSURLErrorServerCertificateUntrusted; text = "The certificate for this server is invalid."; break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE: ns = NSURLErrorSecureConnectionFailed; text = "An SSL error has occurred and a secure connection to the server cannot be made."; break;
    case CURLE_BAD_CONTENT_ENCODING: ns = NSURLErrorCannotDecodeContentData; text = "cannot decode raw data"; break;
    default: break;
    }
    Json info = Json::object();
    info["curlCode"] = static_cast<int>(code);
    // curl does not fill the error buffer for every failure, so an empty one falls back to the
    // fixed text for the code.
    info["curlMessage"] = detail.empty() ? std::string(curl_easy_strerror(code)) : detail;
    return NSError::errorWithDomain(NSURLErrorDomain, ns, text, std::move(info));
}

// The state of one request from send() to its answer. It lives behind a shared_ptr and must not be
// copied or moved once configured, because curl holds its address for the callbacks and the error
// buffer.
struct Transfer {
    std::shared_ptr<HTTPTask> task;
    HTTPClient::Completion completion;
    HTTPClient::Progress progress;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    curl_mime* mime = nullptr;
    HTTPResponse response;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // -1 means nothing reported yet, which lets a first fraction of 0 through the tests in
    // onProgress.
    double lastReported = -1;
    bool uploading = false;

    const HTTPRequest& request() const { return task->originalRequest(); }

    // What the handle pointed at; the handle itself goes back to the engine (Engine::giveBack).
    void freeOptions()
    {
        if (headerList)
            curl_slist_free_all(headerList);
        if (mime)
            curl_mime_free(mime);
        headerList = nullptr;
        mime = nullptr;
    }

    ~Transfer()
    {
        // The handle goes before the header list and the form it still points at. After giveBack
        // it is null and nothing is left to release here.
        if (easy)
            curl_easy_cleanup(easy);
        freeOptions();
    }
};

void deliverCompletion(const std::shared_ptr<Transfer>& transfer, HTTPResult result)
{
    // Moving the completion out ensures it is posted at most once. The caller's function runs on
    // the main run loop, not on the worker.
    auto completion = std::move(transfer->completion);
    transfer->completion = nullptr;
    transfer->progress = nullptr;
    if (!completion)
        return;
    RunLoop::main().post([completion = std::move(completion), result = std::move(result)]() { completion(result); });
}

// Owns the worker thread and the curl handles. Other threads only queue transfers, wake the
// worker, read the count and draw ids; configuring and finishing happen on the worker.
class Engine {
public:
    static Engine& shared()
    {
        static Engine engine;
        return engine;
    }

    void add(std::shared_ptr<Transfer> transfer)
    {
        {
            std::lock_guard lock(m_mutex);
            m_incoming.push_back(std::move(transfer));
            // Counted from the moment of queueing, so active() includes transfers the worker has
            // not picked up yet.
            ++m_active;
        }
        wake();
    }

    // Called without m_mutex held: the worker wakes at once and its first step is to take that lock,
    // so waking it while holding the lock would put it straight back to sleep for a second wake-up.
    // The multi handle lives until the worker has been joined, and curl_multi_wakeup may be called
    // from any thread.
    void wake() { curl_multi_wakeup(m_multi); }

    size_t active() const
    {
        std::lock_guard lock(m_mutex);
        return m_active;
    }

private:
    Engine()
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        m_multi = curl_multi_init();
        // Started last, because the loop uses m_multi from its first pass.
        m_thread = std::thread([this] { loop(); });
    }

    ~Engine()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        wake();
        // Once the worker is joined, m_running and m_idle can be emptied without a lock. Transfers
        // still running are dropped without a completion.
        if (m_thread.joinable())
            m_thread.join();
        m_running.clear();
        for (CURL* e : m_idle)
            curl_easy_cleanup(e);
        curl_multi_cleanup(m_multi);
    }

    // Easy handles are kept between transfers (reset to their defaults) rather than made anew each
    // time; the connections themselves live in the multi handle's cache either way.
    CURL* takeEasy()
    {
        if (m_idle.empty())
            return curl_easy_init();
        CURL* e = m_idle.back();
        m_idle.pop_back();
        return e;
    }

    void giveBack(Transfer& t)
    {
        if (!t.easy)
            return;
        // Reset comes before freeOptions so the handle no longer refers to the lists being freed.
        // It keeps the handle's caches and clears the options, so configure must set everything
        // again for the next request.
        curl_easy_reset(t.easy);
        t.freeOptions();
        // At most eight spare handles are kept; one returned after a larger burst is destroyed.
        if (m_idle.size() < kIdleHandles)
            m_idle.push_back(t.easy);
        else
            curl_easy_cleanup(t.easy);
        t.easy = nullptr;
    }

    static size_t writeBody(char* data, size_t size, size_t count, void* user)
    {
        auto* t = static_cast<Transfer*>(user);
        // Returning less than was offered makes curl fail the transfer with a write error; finish
        // tests the cancelled flag first and reports it as cancelled.
        if (t->task->isCancelled())
            return 0;
        t->response.body.append(data, size * count);
        return size * count;
    }

    static size_t writeHeader(char* data, size_t size, size_t count, void* user)
    {
        auto* t = static_cast<Transfer*>(user);
        std::string line(data, size * count);
        if (line.rfind("HTTP/", 0) == 0) {
            // A new status line (e.g. after "100 Continue"): the headers so far belonged to it.
            t->response.headers.clear();
            return size * count;
        }
        // Only the first colon separates, so values may contain more. "Content-Type:
        // text/html\r\n" becomes "Content-Type" and "text/html"; the blank line ending the headers
        // has no colon and is skipped. Repeated headers stay separate entries in order of arrival.
        auto colon = line.find(':');
        if (colon != std::string::npos)
            t->response.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
        return size * count;
    }

    static int onProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow)
    {
        auto* t = static_cast<Transfer*>(user);
        if (t->task->isCancelled())
            return 1; // aborts the transfer
        if (!t->progress)
            return 0;
        double fraction = -1;
        // An upload reports only the bytes sent, and its reply is not counted. A total of 0 means
        // the size is not known, and then nothing is reported.
        if (t->uploading) {
            if (ulTotal > 0)
                fraction = static_cast<double>(ulNow) / static_cast<double>(ulTotal);
        } else if (dlTotal > 0) {
            fraction = static_cast<double>(dlNow) / static_cast<double>(dlTotal);
        }
        if (fraction < 0)
            return 0;
        fraction = std::clamp(fraction, 0.0, 1.0);
        // Report each percent at most once, and the end, so a large body does not flood the main queue.
        if (fraction < 1.0 && fraction - t->lastReported < 0.01)
            return 0;
        if (fraction <= t->lastReported)
            return 0;
        t->lastReported = fraction;
        auto progress = t->progress;
        auto task = t->task;
        // The flag is tested again on the main run loop, since the task may be cancelled after
        // this was posted.
        RunLoop::main().post([progress, task, fraction]() {
            if (!task->isCancelled())
                progress(fraction);
        });
        return 0;
    }

    // Fills a handle from the request and returns false only when no handle can be had. curl
    // copies the URL and method strings, but not the header list or the plain body.
    bool configure(Transfer& t)
    {
        CURL* e = takeEasy();
        if (!e)
            return false;
        t.easy = e;
        const HTTPRequest& r = t.request();
        curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
        // Keeps curl from using signals for timeouts, which would not suit a process with several
        // threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        // A redirect is not followed; its 3xx status and headers come back as the response.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        // Certificates and host names are always verified; there is deliberately no switch.
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Engine::writeBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Engine::writeHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Engine::onProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
        // Rounded up so that a tiny interval does not become 0, which curl takes as no limit. An
        // interval of 90 gives 90 seconds overall and 30 to connect; with 0 only the 30-second
        // connect limit remains.
        if (r.timeoutInterval > 0)
            curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(std::ceil(r.timeoutInterval * 1000.0)));
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, r.timeoutInterval > 0 ? static_cast<long>(std::ceil(std::min(r.timeoutInterval, 30.0) * 1000.0)) : 30000L);

        // POST, PUT and PATCH count as having a body even when it is empty, so they take the
        // branch that sends a length of 0.
        bool hasBody = !r.multipart.empty() || !r.body.empty() || r.method == "POST" || r.method == "PUT" || r.method == "PATCH";
        for (const auto& [name, value] : r.headers)
            t.headerList = curl_slist_append(t.headerList, (name + ": " + value).c_str());
        // curl would otherwise add "Expect: 100-continue" to larger bodies and wait for the server.
        t.headerList = curl_slist_append(t.headerList, "Expect:");

        if (!r.multipart.empty()) {
            // curl builds the multipart body and its Content-Type with the boundary. The parts'
            // data is copied into the form.
            t.mime = curl_mime_init(e);
            for (const auto& part : r.multipart) {
                curl_mimepart* p = curl_mime_addpart(t.mime);
                curl_mime_name(p, part.name.c_str());
                curl_mime_data(p, part.data.data(), part.data.size());
                if (part.fileName)
                    curl_mime_filename(p, part.fileName->c_str());
                if (part.contentType)
                    curl_mime_type(p, part.contentType->c_str());
            }
            curl_easy_setopt(e, CURLOPT_MIMEPOST, t.mime);
            if (r.method != "POST")
                curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
            // A body on GET or HEAD is not sent: neither enters this branch without multipart
            // parts.
            t.uploading = true;
        } else if (hasBody && r.method != "GET" && r.method != "HEAD") {
            if (r.method == "PUT") {
                curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
            } else if (r.method != "POST") {
                curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
            }
            // The POST option makes curl send the body, while CUSTOMREQUEST changes only the verb
            // on the wire. That is how PUT, PATCH or a DELETE with a body go out.
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            // The explicit size lets a body contain zero bytes. curl reads it straight from the
            // request, which the Transfer keeps alive through its task.
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
            t.uploading = !r.body.empty();
        } else if (r.method == "HEAD") {
            // Naming HEAD through CUSTOMREQUEST would leave curl waiting for a body that does not
            // come.
            curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        } else if (r.method != "GET") {
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
        }
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);
        return true;
    }

    // Ends a running transfer exactly once: a pointer no longer in m_running is ignored. The
    // shared_ptr copied before the erase keeps the Transfer alive to the end of the function.
    void finish(Transfer* raw, CURLcode code)
    {
        auto it = m_running.find(raw);
        if (it == m_running.end())
            return;
        auto transfer = it->second;
        m_running.erase(it);
        {
            std::lock_guard lock(m_mutex);
            --m_active;
        }
        HTTPResult result;
        // Tested before curl's code, so a task cancelled just as its transfer succeeded still
        // reports cancelled.
        if (transfer->task->isCancelled()) {
            result.error = NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorCancelled, "cancelled");
        } else if (code != CURLE_OK) {
            result.error = errorForCurlCode(code, transfer->errorBuffer);
            result.error->userInfo["NSErrorFailingURLStringKey"] = transfer->request().url;
        } else {
            // Any HTTP status, 404 included, counts as a response here; errorUnlessSuccessStatus
            // turns it into an error for callers who want that. The status must be read before
            // giveBack resets the handle.
            long status = 0;
            curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
            transfer->response.statusCode = status;
            transfer->response.URL = transfer->request().url;
            result.response = std::move(transfer->response);
        }
        // The answer goes to the main queue first; putting the handle away can wait for that.
        deliverCompletion(transfer, std::move(result));
        // The handle must leave the multi handle before it is reset, reused or destroyed.
        curl_multi_remove_handle(m_multi, transfer->easy);
        giveBack(*transfer);
    }

    void loop()
    {
        for (;;) {
            std::deque<std::shared_ptr<Transfer>> incoming;
            {
                std::lock_guard lock(m_mutex);
                if (m_stop)
                    break;
                // Swapping empties the queue in one short step, so send() does not wait while
                // handles are configured.
                incoming.swap(m_incoming);
            }
            for (auto& t : incoming) {
                if (t->task->isCancelled() || !configure(*t)) {
                    giveBack(*t);
                    HTTPResult result;
                    if (t->task->isCancelled())
                        result.error = NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorCancelled, "cancelled");
                    else
                        result.error = NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorUnknown, "The transfer could not be started.");
                    {
                        std::lock_guard lock(m_mutex);
                        --m_active;
                    }
                    deliverCompletion(t, std::move(result));
                    continue;
                }
                m_running.emplace(t.get(), t);
                curl_multi_add_handle(m_multi, t->easy);
            }
            // Cancelled transfers stop here even when no data moves (a stalled server).
            std::vector<Transfer*> cancelled;
            // Collected first because finish erases from m_running, which would invalidate the
            // iterator of this loop.
            for (auto& [raw, t] : m_running)
                if (t->task->isCancelled())
                    cancelled.push_back(raw);
            for (auto* raw : cancelled)
                finish(raw, CURLE_ABORTED_BY_CALLBACK);

            int running = 0;
            curl_multi_perform(m_multi, &running);
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(m_multi, &queued)) {
                if (msg->msg != CURLMSG_DONE)
                    continue;
                Transfer* raw = nullptr;
                // Gets back the Transfer address that configure stored with CURLOPT_PRIVATE.
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
                finish(raw, msg->data.result);
            }
            int numfds = 0;
            // Wakes on socket activity, on wake() or after 50 ms with transfers running, 1000 ms
            // without. A wake() sent while the worker is busy is remembered and ends the next poll
            // at once, so a newly queued transfer is not left waiting.
            curl_multi_poll(m_multi, nullptr, 0, m_running.empty() ? 1000 : 50, &numfds);
        }
    }

    // Guards m_stop, m_incoming and m_active. m_running and m_idle need no lock, because only the
    // worker touches them until it is joined.
    mutable std::mutex m_mutex;
    CURLM* m_multi = nullptr;
    std::thread m_thread;
    bool m_stop = false;
    std::deque<std::shared_ptr<Transfer>> m_incoming;
    std::map<Transfer*, std::shared_ptr<Transfer>> m_running;
    static constexpr size_t kIdleHandles = 8;
    std::vector<CURL*> m_idle; // worker thread only
    size_t m_active = 0;
    // Atomic because send() draws ids without taking the lock.
    std::atomic<uint64_t> m_nextID { 1 };

public:
    uint64_t nextID() { return m_nextID++; }
};

} // namespace

void HTTPRequest::setValue(const std::string& value, const std::string& field)
{
    // Replaces the first entry whose name matches in any letter case and keeps its spelling, so
    // setting "Content-Type" over "content-type" does not send the header twice.
    for (auto& [name, v] : headers) {
        if (equalsIgnoringCase(name, field)) {
            v = value;
            return;
        }
    }
    headers.emplace_back(field, value);
}

std::optional<std::string> HTTPRequest::valueForHTTPHeaderField(const std::string& name) const
{
    for (const auto& [n, v] : headers)
        if (equalsIgnoringCase(n, name))
            return v;
    return std::nullopt;
}

void HTTPRequest::setJSONBody(const Json& dictionary)
{
    // Replaces an earlier body and its Content-Type together. setFormBody does the same, so the
    // last of the two calls wins.
    body = JSON::write(dictionary);
    setValue("application/json; charset=utf-8", "Content-Type");
}

void HTTPRequest::setFormBody(const Json& dictionary)
{
    body = NSURLQuery::build(dictionary);
    setValue("application/x-www-form-urlencoded", "Content-Type");
}

std::optional<std::string> HTTPResponse::valueForHTTPHeaderField(const std::string& name) const
{
    // For a header that was sent several times this gives the first value; the others are still in
    // `headers`.
    for (const auto& [n, v] : headers)
        if (equalsIgnoringCase(n, name))
            return v;
    return std::nullopt;
}

std::optional<NSError> HTTPResult::errorUnlessSuccessStatus() const
{
    // A transport error comes first, then a missing response, then the status. A response with
    // status 404 gives NSURLErrorBadServerResponse with "Request failed: 404" and the number under
    // "statusCode".
    if (error)
        return error;
    if (!response)
        return NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorUnknown, "An unknown error occurred.");
    if (response->isSuccessStatus())
        return std::nullopt;
    Json info = Json::object();
    info["statusCode"] = response->statusCode;
    info["NSErrorFailingURLStringKey"] = response->URL;
    return NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorBadServerResponse,
        "Request failed: " + std::to_string(response->statusCode), std::move(info));
}

void HTTPTask::cancel()
{
    // Only the first call wakes the worker; later ones find the flag set. A transfer that has
    // already finished is no longer in m_running, so cancelling it has no effect there.
    if (m_cancelled.exchange(true))
        return;
    Engine::shared().wake();
}

std::shared_ptr<HTTPTask> HTTPClient::send(HTTPRequest request, Completion completion, Progress progress)
{
    auto& engine = Engine::shared();
    auto task = makeObject<HTTPTask>(engine.nextID(), std::move(request));
    auto transfer = std::make_shared<Transfer>();
    transfer->task = task;
    transfer->completion = std::move(completion);
    transfer->progress = std::move(progress);
    // The worker may start on the transfer at once, so the task and both callbacks are in place
    // before this. The caller's task shares its cancel flag with the Transfer; dropping it does
    // not cancel the request.
    engine.add(std::move(transfer));
    return task;
}

size_t HTTPClient::activeTransfers()
{
    return Engine::shared().active();
}
