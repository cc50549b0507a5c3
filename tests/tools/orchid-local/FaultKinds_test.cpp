// The faults the stand-in plays, as a real client meets them: a redirect, an HTTP 401 outside the
// envelope, an answer that drips or stalls, a connection reset before any header, and a fault on the
// k-th call only.
#include "support/FolioTest.h"

#include <Network/HTTPClient.h>

#include <OrchidLocal.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class FaultKindsTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        ASSERT_GT(server.start(), 0);
        // The tests compare bytes only and never decode the picture, so 200 equal letters will do.
        // The length also sets how many pieces the dripping answer has.
        picture = server.storePicture("p.png", std::string(200, 'p'), "image/png");
    }
    void TearDown() override
    {
        server.stop();
        FolioTest::TearDown();
    }

    HTTPResult get(const std::string& url, double timeout = 10)
    {
        HTTPRequest request;
        request.url = url;
        request.timeoutInterval = timeout;
        std::optional<HTTPResult> result;
        HTTPClient::send(request, [&](const HTTPResult& r) { result = r; });
        // The 20-second wait is longer than the default request timeout of 10, so the client has
        // time to report its own timeout as a result.
        EXPECT_TRUE(runUntil([&] { return result.has_value(); }, 20));
        return result.value_or(HTTPResult {});
    }

    orchid::OrchidLocal server;
    std::string picture;
};

TEST_F(FaultKindsTest, ARedirectAndAnUnauthorizedAnswerComeBackAsTheyAre)
{
    // The target need not exist, because the client hands back the 302 itself and does not go on
    // to the new address.
    server.failNext("/p.png", orchid::Fault::redirect(server.baseURL() + "/img/elsewhere.png"));
    auto moved = get(picture);
    ASSERT_TRUE(moved.response);
    EXPECT_EQ(moved.response->statusCode, 302);
    EXPECT_EQ(moved.response->valueForHTTPHeaderField("Location"), server.baseURL() + "/img/elsewhere.png");
    EXPECT_TRUE(moved.response->body.empty());

    server.failNext("/p.png", orchid::Fault::unauthorized());
    auto refused = get(picture);
    ASSERT_TRUE(refused.response);
    EXPECT_EQ(refused.response->statusCode, 401);
    EXPECT_TRUE(refused.response->valueForHTTPHeaderField("WWW-Authenticate"));
    EXPECT_EQ(get(picture).response->body, std::string(200, 'p')) << "one call each, then the normal answer";
}

TEST_F(FaultKindsTest, ADrippingAnswerArrivesWholeAndAStalledOneTimesOut)
{
    server.failNext("/p.png", orchid::Fault::drip(10));
    auto started = std::chrono::steady_clock::now();
    auto dripped = get(picture);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(dripped.response);
    EXPECT_EQ(dripped.response->body, std::string(200, 'p'));
    // Even if only the gaps between the pieces count, twelve of 10 ms make 120 ms, so the bound of
    // 0.1 seconds holds.
    EXPECT_GE(took, 0.1) << "13 pieces, 10 ms apart";

    server.failNext("/p.png", orchid::Fault::stall(10000));
    // The server would hold the answer for 10 seconds, far past the half second allowed here, so
    // the client's timeout has to end the call.
    auto stalled = get(picture, 0.5);
    ASSERT_TRUE(stalled.error);
    EXPECT_EQ(stalled.error->code, NSURLErrorTimedOut);
    EXPECT_EQ(get(picture).response->body, std::string(200, 'p'));
}

TEST_F(FaultKindsTest, AResetComesBeforeAnyHeader)
{
    server.failNext("/p.png", orchid::Fault::reset());
    auto reset = get(picture);
    ASSERT_TRUE(reset.error);
    EXPECT_FALSE(reset.response);
    EXPECT_EQ(reset.error->code, NSURLErrorNetworkConnectionLost);

    // On the socket: not one byte, and the connection ends with a reset rather than a close.
    server.failNext("/p.png", orchid::Fault::reset());
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(server.port()));
    inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    std::string request = "GET /img/p.png HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ASSERT_EQ(send(fd, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
    char buf[64];
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    // The error number is saved before close(), which may overwrite it.
    int error = errno;
    close(fd);
    // An orderly close would make recv return 0 and any data a positive count; only an error gives
    // -1, and the number then tells a reset from other errors.
    EXPECT_EQ(n, -1);
    EXPECT_EQ(error, ECONNRESET);
    // The server goes on serving.
    EXPECT_EQ(get(picture).response->body, std::string(200, 'p'));
}

TEST_F(FaultKindsTest, AFaultOnTheKthCallOnly)
{
    server.failOnCall("/p.png", 3, orchid::Fault::status(503));
    std::vector<long> statuses;
    for (int i = 0; i < 5; ++i)
        statuses.push_back(get(picture).response->statusCode);
    // Calls are counted from 1, starting when the fault is registered, so only the third of the
    // five fails.
    EXPECT_EQ(statuses, (std::vector<long> { 200, 200, 503, 200, 200 }));
    // Calls elsewhere do not count.
    server.failOnCall("/p.png", 2, orchid::Fault::status(500));
    EXPECT_EQ(get(server.baseURL() + "/img/head_pic.png").response->statusCode, 200);
    // Had the head_pic call been counted, this would be call 2 and answer 500. It is call 1, and
    // the next one fails.
    EXPECT_EQ(get(picture).response->statusCode, 200);
    EXPECT_EQ(get(picture).response->statusCode, 500);
}

} // namespace
