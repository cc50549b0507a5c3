/*
 * Drives the log uploader on the test clock and checks when a half-hour round sends the stored
 * records. Each round reports through onRound whether it uploaded, and the tests read that beside
 * the server's requests and the local record count. Records carry over between rounds, so the
 * steps of the test depend on their order.
 */
#include "ServiceFixture.h"

#include <Main/Other/RZClientLogUploader.h>

namespace {

class ClientLogTest : public ServiceFixture {
protected:
    void storeRecords(int n)
    {
        for (int i = 0; i < n; ++i) {
            RZLogRecord r;
            r.Method = "GET";
            r.Level = "Info";
            r.Code = "500";
            r.URL = "http://x/" + std::to_string(i);
            ASSERT_TRUE(RZSqliteTool::saveLogRecord(r));
        }
    }
    // Moves the clock and waits for the round the timer started (if any) to finish.
    void passAndSettle(double seconds, std::vector<bool>& rounds, size_t expectRounds)
    {
        // The upload finishes outside the clock's step, so the wait ends on the round count. A
        // round that does not come shows up in the caller's checks.
        advance(seconds);
        runUntil([&] { return rounds.size() >= expectRounds; }, 5.0);
    }
};

} // namespace

TEST_F(ClientLogTest, UploadsEveryHalfHourOnlyWithTenRecordsWhileSignedIn)
{
    signIn();
    // Starts the count from zero, so that nine really means nine.
    ASSERT_TRUE(RZSqliteTool::deleteLogRecordsUpTo(INT64_MAX));
    auto up = RZClientLogUploader::create();
    std::vector<bool> rounds;
    up->onRound = [&](bool u) { rounds.push_back(u); };
    up->start();
    storeRecords(9);

    passAndSettle(1799, rounds, 1);
    EXPECT_TRUE(rounds.empty()) << "nothing before 1800 s";
    passAndSettle(1, rounds, 1);
    ASSERT_EQ(rounds.size(), 1u);
    EXPECT_FALSE(rounds[0]) << "nine records stay on the device";
    EXPECT_TRUE(server.requestsTo("/api/Log/Upload").empty());
    EXPECT_EQ(RZSqliteTool::logRecordCount(), 9);

    // Nine kept plus one makes ten, exactly the threshold.
    storeRecords(1);
    passAndSettle(1800, rounds, 2);
    ASSERT_EQ(rounds.size(), 2u);
    EXPECT_TRUE(rounds[1]);
    auto sent = server.lastRequestTo("/api/Log/Upload");
    ASSERT_TRUE(sent);
    EXPECT_EQ(server.state()["logs"].size(), 10u) << "the service read ten gzip-compressed records";
    EXPECT_EQ(RZSqliteTool::logRecordCount(), 0) << "uploaded records are deleted";

    // Signed out: the records wait, however many.
    RZUserInfoModel::removeSignIn();
    storeRecords(12);
    passAndSettle(1800, rounds, 3);
    ASSERT_EQ(rounds.size(), 3u);
    EXPECT_FALSE(rounds[2]);
    EXPECT_EQ(server.requestsTo("/api/Log/Upload").size(), 1u);

    up->stop();
    EXPECT_FALSE(up->isRunning());
    // Two more intervals pass, and a fourth round must not come.
    passAndSettle(3600, rounds, 4);
    EXPECT_EQ(rounds.size(), 3u);
}
