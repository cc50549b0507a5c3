// The HTTP client against a real server on loopback: answers, bodies, multipart, failures as values,
// time-outs, cancellation, and that every callback arrives on the main thread.
#include "support/FolioTest.h"

#include <Foundation/Device.h>
#include <Network/HTTPClient.h>
#include <Network/Reachability.h>

#include <OrchidLocal.h>

#include <thread>

namespace {

// Drives an HTTP client end to end against a server that the fixture starts before a test body
// runs and stops after it. Requests mostly go through sendAndWait, which turns the callback
// interface into a return value by waiting for the completion; the two tests that count
// completions call the client directly. Faults and upload settings have to be put on the server
// before the request goes out, and what the server received is read back from it afterwards.
class HTTPClientTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        // A fatal failure here makes GoogleTest skip the test body, so no test builds URLs on a
        // port that was never opened. TearDown still runs then, which means stop() is also called
        // after a failed start.
        ASSERT_GT(server.start(), 0);
    }
    void TearDown() override
    {
        server.stop();
        FolioTest::TearDown();
    }

    // Sends one request and returns its outcome. Progress fractions are appended to the caller's
    // vector in order of arrival when one is passed.
    HTTPResult sendAndWait(HTTPRequest request, std::vector<double>* progress = nullptr)
    {
        std::optional<HTTPResult> result;
        HTTPClient::send(std::move(request), [&](const HTTPResult& r) {
            EXPECT_TRUE(RunLoop::isMainThread());
            result = r;
        }, [&](double f) {
            EXPECT_TRUE(RunLoop::isMainThread());
            // The result doubles as the "completed" flag: once it is set, a further progress call
            // is an ordering error.
            EXPECT_FALSE(result.has_value()) << "progress after completion";
            if (progress)
                progress->push_back(f);
        });
        // The completion is expected on this same thread, so the wait has to keep the run loop
        // going; a blocking wait would keep the callback from arriving.
        EXPECT_TRUE(runUntil([&] { return result.has_value(); }));
        // After a wait that gave up, callers get an empty result, and their own ASSERT on the
        // response or the error ends the test.
        return result.value_or(HTTPResult {});
    }

    orchid::OrchidLocal server;
};

TEST_F(HTTPClientTest, AnswerCarriesStatusHeadersAndBody)
{
    HTTPRequest request;
    request.url = server.baseURL() + "/img/head_pic.png";
    HTTPResult result = sendAndWait(request);
    ASSERT_TRUE(result.response);
    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.response->statusCode, 200);
    EXPECT_EQ(result.response->valueForHTTPHeaderField("content-type"), "image/png");
    // A PNG file begins with one non-ASCII byte followed by the letters PNG, hence the offset of
    // 1.
    EXPECT_EQ(result.response->body.substr(1, 3), "PNG");
    EXPECT_FALSE(result.errorUnlessSuccessStatus());
}

TEST_F(HTTPClientTest, StatusOutsideSuccessIsAnAnswerThatCallersCanTurnIntoAnError)
{
    HTTPRequest request;
    request.url = server.baseURL() + "/img/nothing-here.png";
    HTTPResult result = sendAndWait(request);
    // A 404 still fills the response; only the explicit conversion below makes an error of it,
    // with the status kept in userInfo.
    ASSERT_TRUE(result.response);
    EXPECT_EQ(result.response->statusCode, 404);
    auto error = result.errorUnlessSuccessStatus();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, NSURLErrorBadServerResponse);
    EXPECT_EQ(error->userInfo["statusCode"], 404);
}

TEST_F(HTTPClientTest, JSONAndFormBodiesArriveExactly)
{
    Json params = Json::object();
    params["Username"] = "中文 & more/slash";
    params["n"] = 5;
    HTTPRequest json;
    json.method = "POST";
    json.url = server.baseURL() + "/signin/api/User/Login?v=2";
    json.setJSONBody(Json { { "Folio", params } });
    sendAndWait(json);
    // The lookup names only part of the URL: neither the /signin prefix nor the query is given.
    auto seen = server.lastRequestTo("/api/User/Login");
    ASSERT_TRUE(seen);
    // The expected text comes from the same JSON writer, so this checks that the bytes travel
    // unchanged, not how the writer formats them.
    EXPECT_EQ(seen->body, JSON::write(Json { { "Folio", params } }));
    EXPECT_EQ(seen->header("content-type"), "application/json; charset=utf-8");

    HTTPRequest form;
    form.method = "POST";
    form.url = server.baseURL() + "/signin/api/User/Login";
    form.setFormBody(params);
    sendAndWait(form);
    // Both requests went to the same path, so the record has to be fetched again to see the form
    // instead of the JSON.
    seen = server.lastRequestTo("/api/User/Login");
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->header("content-type"), "application/x-www-form-urlencoded");
    // The UTF-8 bytes are escaped one by one, a space becomes %20 and not a plus sign, and &
    // becomes %26, since a bare one would split the field in two.
    EXPECT_EQ(seen->body, "Username=%E4%B8%AD%E6%96%87%20%26%20more%2Fslash&n=5");
}

TEST_F(HTTPClientTest, MultipartUploadReportsProgressBeforeCompletion)
{
    server.setUploadProvider("upyun");
    HTTPRequest request;
    request.method = "POST";
    request.url = server.baseURL() + "/upyun/folio";
    request.multipart.push_back({ "policy", "bad", std::nullopt, std::nullopt });
    request.multipart.push_back({ "signature", "bad", std::nullopt, std::nullopt });
    request.multipart.push_back({ "file", std::string(300000, 'x'), std::string("a.jpg"), std::string("image/jpeg") });
    std::vector<double> progress;
    HTTPResult result = sendAndWait(request, &progress);
    ASSERT_TRUE(result.response);
    EXPECT_EQ(result.response->statusCode, 403); // the stand-in refuses the made-up signature
    // Has to be fatal: back() on an empty vector is undefined.
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // Progress counts what was sent, so it reaches 1.0 even though the answer is a refusal.
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    auto seen = server.lastRequestTo("/upyun/folio");
    ASSERT_TRUE(seen);
    // Only a part of the header is compared because a multipart content type also carries a
    // boundary.
    EXPECT_NE(seen->header("content-type")->find("multipart/form-data"), std::string::npos);
}

struct TransportCase {
    // Also becomes the last part of the test's name, so it must be unique and made of letters,
    // digits or underscores.
    const char* name;
    orchid::Fault fault;
    double timeout;
    int64_t expectedCode;
};

// Adds the parameter to the existing fixture, so the server and sendAndWait stay available.
class HTTPClientTransportTest : public HTTPClientTest, public ::testing::WithParamInterface<TransportCase> {};

TEST_P(HTTPClientTransportTest, FailureComesBackAsAnErrorValue)
{
    const TransportCase& c = GetParam();
    // Must come before the send, as it applies to the next matching request.
    server.failNext("/head_pic.png", c.fault);
    HTTPRequest request;
    request.url = server.baseURL() + "/img/head_pic.png";
    request.timeoutInterval = c.timeout;
    HTTPResult result = sendAndWait(request);
    ASSERT_TRUE(result.error) << c.name;
    EXPECT_EQ(result.error->domain, NSURLErrorDomain);
    EXPECT_EQ(result.error->code, c.expectedCode) << c.name << ": " << result.error->localizedDescription;
    EXPECT_FALSE(result.response);
}

// In the first case the time limit is long enough for the drop to be seen first; in the second the
// delay outlasts the limit of 0.3.
INSTANTIATE_TEST_SUITE_P(Faults, HTTPClientTransportTest, ::testing::Values(
    TransportCase { "dropped", orchid::Fault::drop(), 10, NSURLErrorNetworkConnectionLost },
    TransportCase { "timeout", orchid::Fault::delay(1500), 0.3, NSURLErrorTimedOut }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HTTPClientTest, UnreachableHostAndPlainServerOverTLSFail)
{
    int closedPort = 0;
    {
        // Starting and stopping a second server yields a port number that was just free and has no
        // listener any more, so the connection is refused.
        orchid::OrchidLocal gone;
        closedPort = gone.start();
        gone.stop();
    }
    HTTPRequest refused;
    refused.url = "http://127.0.0.1:" + std::to_string(closedPort) + "/x";
    HTTPResult r1 = sendAndWait(refused);
    ASSERT_TRUE(r1.error);
    EXPECT_EQ(r1.error->code, NSURLErrorCannotConnectToHost);

    // A server that does not speak TLS: the handshake fails, nothing is accepted unverified.
    HTTPRequest tls;
    tls.url = "https://127.0.0.1:" + std::to_string(server.port()) + "/img/head_pic.png";
    tls.timeoutInterval = 3;
    HTTPResult r2 = sendAndWait(tls);
    ASSERT_TRUE(r2.error);
    EXPECT_EQ(r2.error->code, NSURLErrorSecureConnectionFailed);
}

TEST_F(HTTPClientTest, CancelledTransferCompletesOnceWithCancelled)
{
    // Keeps the answer back, so the transfer is still open when it is cancelled.
    server.failNext("/head_pic.png", orchid::Fault::delay(3000));
    HTTPRequest request;
    request.url = server.baseURL() + "/img/head_pic.png";
    int completions = 0;
    std::optional<NSError> error;
    auto task = HTTPClient::send(request, [&](const HTTPResult& r) {
        ++completions;
        error = r.error;
    });
    task->cancel();
    // The second call must not produce a second completion.
    task->cancel();
    ASSERT_TRUE(runUntil([&] { return completions > 0; }));
    // The wait ends at the first completion; draining the loop lets a queued duplicate arrive
    // before the count is checked.
    RunLoop::main().drain();
    EXPECT_EQ(completions, 1);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, NSURLErrorCancelled);
    EXPECT_TRUE(task->isCancelled());
}

TEST_F(HTTPClientTest, ManyTransfersAtOnceEachCompleteOnce)
{
    const int n = 12;
    std::vector<int> completions(n, 0);
    for (int i = 0; i < n; ++i) {
        HTTPRequest request;
        request.url = server.baseURL() + "/img/head_pic.png?i=" + std::to_string(i);
        // The index is captured by value because the loop variable changes before the callbacks
        // run. The returned task is dropped, so a transfer has to finish without anyone holding
        // it.
        HTTPClient::send(request, [&, i](const HTTPResult& r) {
            EXPECT_TRUE(r.response && r.response->statusCode == 200);
            ++completions[i];
        });
    }
    // Waiting for "more than zero" lets a double completion end the wait and then fail the exact
    // check below.
    ASSERT_TRUE(runUntil([&] { return std::all_of(completions.begin(), completions.end(), [](int c) { return c > 0; }); }));
    RunLoop::main().drain();
    for (int c : completions)
        EXPECT_EQ(c, 1);
}

TEST_F(HTTPClientTest, ReachabilityFollowsTheNetworkTypeOnTheRunLoop)
{
    // The device facts are shared by the whole process, so they are reset before and after.
    Device::reset();
    auto monitor = Reachability::create();
    std::vector<std::string> changes;
    monitor->onChange = [&](NetworkStatus, const std::string& type) { changes.push_back(type); };
    monitor->startNotifier(2.0);
    EXPECT_EQ(monitor->currentReachabilityStatus(), NetworkStatus::ReachableViaWiFi);
    Device::update([](DeviceFacts& d) { d.networkType = "4G"; });
    // With a period of 2 the type is not looked at again until 2.0: nothing is reported at 1.0,
    // and the change shows by 2.5. The next look falls at 4.0, inside the later advance from 2.5
    // to 4.5.
    advance(1.0);
    EXPECT_TRUE(changes.empty());
    advance(1.5);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], "4G");
    EXPECT_EQ(monitor->currentReachabilityStatus(), NetworkStatus::ReachableViaWWAN);
    Device::update([](DeviceFacts& d) { d.networkType = "bogus"; });
    advance(2.0);
    ASSERT_EQ(changes.size(), 2u);
    // An unknown network type is reported as no connection, under this name and not under the
    // unknown one.
    EXPECT_EQ(changes[1], "notReachable");
    EXPECT_FALSE(monitor->isReachable());
    monitor->stopNotifier();
    Device::reset();
}

} // namespace
