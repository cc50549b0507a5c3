// The signed POST path (parameters -> JSON text -> signature -> transfer on the HTTP worker ->
// answer read and the envelope applied on the main queue) against its reference: the same body and
// headers (Date, Authorization, Content-Type) POSTed to the same local stand-in over a kept-alive
// loopback connection by one libcurl easy handle on the calling thread — the same exchange, so the
// ratio is what signing, the two hand-offs and the envelope add. BM_SignedVersusPlain runs the two
// in alternating rounds and reports the ratio ("ratio"); the others are single-side diagnostics.
#include <Foundation/NSString.h>
#include <Foundation/RunLoop.h>
#include <Foundation/Sandbox.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Category/NSObjectCategory.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <Network/HTTPClient.h>

#include <OrchidLocal.h>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Fixture {
    // A home of its own for the sign-in file and the store, removed at exit.
    std::filesystem::path home = std::filesystem::temp_directory_path() / ("folio-network-bench-" + std::to_string(::getpid()));
    orchid::OrchidLocal server;
    std::string token;
    std::string url;
    Json params;

    Fixture()
    {
        std::filesystem::create_directories(home);
        Sandbox::setHomeDirectory(home.string());
        RZSqliteTool::setDatabaseDirectory((home / "db").string());
        server.setKeepAliveTimeout(30);
        server.start();
        RZServiceConfig::overrideConfiguration(server.serviceConfiguration());
        int64_t id = server.addUser("bench", "benchpw");
        token = server.issueToken(id);
        RZUserInfoModel::archiveUserIfo(token, Json { { "Id", id }, { "nickname", "bench" } }, std::nullopt);
        url = RZServiceConfig::mainBase() + "/Feedback/Feedback";
        params = Json::object();
        params["WorkID"] = 123456789;
        params["Type"] = 2;
        params["Content"] = "这个作品的第3页图片加载不出来 / the third page shows no picture";
        params["Device"] = "iPhone7,2";
    }
    ~Fixture()
    {
        server.stop();
        RZSqliteTool::closeDatabases();
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

size_t discard(char*, size_t size, size_t n, void*) { return size * n; }

// The reference: one easy handle on the calling thread, its connection kept between calls.
class PlainPost {
public:
    explicit PlainPost(Fixture& f)
    {
        sent = NSString::stringByAddingPercentEscapesForURL(RZNetWorkTool::urlWithDeviceQuery(f.url));
        body = NSObjectCategory::jsonStringWithDictionary(f.params);
        std::string date = RZNetWorkTool::httpDate();
        std::string authorization = RZNetWorkTool::authorization("POST", sent, date, f.token, body);
        curl = curl_easy_init();
        headers = curl_slist_append(headers, ("Date: " + date).c_str());
        headers = curl_slist_append(headers, ("Authorization: " + authorization).c_str());
        headers = curl_slist_append(headers, "Content-Type: application/json; charset=utf-8");
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(curl, CURLOPT_URL, sent.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &discard);
    }
    ~PlainPost()
    {
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
    }
    PlainPost(const PlainPost&) = delete;
    PlainPost& operator=(const PlainPost&) = delete;

    bool perform() { return curl_easy_perform(curl) == CURLE_OK; }

private:
    std::string sent;
    std::string body;
    CURL* curl = nullptr;
    curl_slist* headers = nullptr;
};

// One call of the app's path, from the parameters to the callback on the main queue.
bool signedPost(Fixture& f)
{
    bool done = false;
    bool ok = false;
    auto p = LXMutableDictionary::dictionaryWithDictionary(f.params);
    RZNetWorkTool::rzPostWithURL(f.url, p, [&](const Json&) { done = ok = true; }, [&](const RZFailure&) { done = true; });
    RunLoop::main().runUntil([&] { return done; }, 10);
    return ok;
}

void BM_PlainCurlPost(benchmark::State& state)
{
    PlainPost plain(fixture());
    for (auto _ : state) {
        if (!plain.perform())
            state.SkipWithError("plain POST failed");
    }
}

void BM_SignedPost(benchmark::State& state)
{
    Fixture& f = fixture();
    int64_t failures = 0;
    for (auto _ : state) {
        if (!signedPost(f))
            ++failures;
    }
    if (failures)
        state.SkipWithError("signed POST failed");
}

// Both sides in one run: each iteration is a round of kRound plain calls and then kRound signed
// ones (calls of one kind follow each other, as in the two benchmarks above). Counters: the time
// per call of each side and "ratio" = signed / plain.
void BM_SignedVersusPlain(benchmark::State& state)
{
    constexpr int kRound = 500;
    using Clock = std::chrono::steady_clock;
    Fixture& f = fixture();
    PlainPost plain(f);
    Clock::duration plainTime {}, signedTime {};
    int64_t failures = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        for (int i = 0; i < kRound; ++i)
            failures += plain.perform() ? 0 : 1;
        auto middle = Clock::now();
        for (int i = 0; i < kRound; ++i)
            failures += signedPost(f) ? 0 : 1;
        auto end = Clock::now();
        plainTime += middle - start;
        signedTime += end - middle;
    }
    if (failures)
        state.SkipWithError("a POST failed");
    double calls = static_cast<double>(state.iterations()) * kRound;
    state.counters["plain_us"] = std::chrono::duration<double, std::micro>(plainTime).count() / calls;
    state.counters["signed_us"] = std::chrono::duration<double, std::micro>(signedTime).count() / calls;
    state.counters["ratio"] = std::chrono::duration<double>(signedTime).count() / std::chrono::duration<double>(plainTime).count();
}

// The same request through the app's HTTP client, without the signing and envelope (diagnostic).
void BM_ClientPost(benchmark::State& state)
{
    Fixture& f = fixture();
    HTTPRequest request;
    request.method = "POST";
    request.url = NSString::stringByAddingPercentEscapesForURL(RZNetWorkTool::urlWithDeviceQuery(f.url));
    request.body = NSObjectCategory::jsonStringWithDictionary(f.params);
    std::string date = RZNetWorkTool::httpDate();
    request.setValue(date, "Date");
    request.setValue(RZNetWorkTool::authorization("POST", request.url, date, f.token, request.body), "Authorization");
    request.setValue("application/json; charset=utf-8", "Content-Type");
    for (auto _ : state) {
        bool done = false;
        HTTPClient::send(request, [&](const HTTPResult&) { done = true; });
        RunLoop::main().runUntil([&] { return done; }, 10);
    }
}

// The signing work alone: token read, date, JSON text, digests (diagnostic).
void BM_SignOnly(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        auto p = LXMutableDictionary::dictionaryWithDictionary(f.params);
        std::string url = NSString::stringByAddingPercentEscapesForURL(RZNetWorkTool::urlWithDeviceQuery(f.url));
        std::string body = NSObjectCategory::jsonStringWithDictionary(p->json());
        std::string auth = RZNetWorkTool::authorization("POST", url, RZNetWorkTool::httpDate(), RZNetWorkTool::currentToken(), body);
        benchmark::DoNotOptimize(auth);
    }
}

// What one hand-off costs by itself: a thread that has waited `range(0)` µs on a condition variable
// is woken, and the time from the notify to its running again is reported ("wake_us", the median;
// diagnostic). The client's path has two such wake-ups per call that the plain call does not.
void BM_WakeAfterIdle(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto idle = std::chrono::microseconds(state.range(0));
    std::mutex m;
    std::condition_variable cv;
    bool ready = false, stop = false;
    Clock::time_point sent;
    std::vector<double> wakes;
    std::thread waiter([&] {
        std::unique_lock lock(m);
        for (;;) {
            cv.wait(lock, [&] { return ready || stop; });
            if (stop)
                return;
            wakes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
            ready = false;
            cv.notify_all();
        }
    });
    for (auto _ : state) {
        std::this_thread::sleep_for(idle);
        {
            std::lock_guard lock(m);
            sent = Clock::now();
            ready = true;
        }
        cv.notify_all();
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return !ready; });
    }
    {
        std::lock_guard lock(m);
        stop = true;
    }
    cv.notify_all();
    waiter.join();
    std::sort(wakes.begin(), wakes.end());
    if (!wakes.empty())
        state.counters["wake_us"] = wakes[wakes.size() / 2];
}

} // namespace

BENCHMARK(BM_WakeAfterIdle)->Arg(5)->Arg(150)->Arg(400)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_ClientPost)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_SignOnly)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_PlainCurlPost)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SignedPost)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SignedVersusPlain)->UseRealTime()->MinTime(4.0);
