#pragma once
// The base fixture of every suite: a manual clock, an empty main run loop, a fresh temporary folder
// that is removed afterwards, and inside it the test's own sandbox home. Each test also starts with
// fresh user defaults, an empty notification centre, an empty main operation queue, no pending
// delayed calls, the default device facts and the main bundle from $FOLIO_RESOURCES. The wall clock
// (NSDate::date) is the system's, since the loopback services check request dates against it; a test
// that needs a fixed "now" calls pinNow().
#include <Foundation/Clock.h>
#include <Foundation/RunLoop.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

class FolioTest : public ::testing::Test {
protected:
    // 2015-07-01 12:00:00 UTC (20:00 in the default device zone, Asia/Shanghai).
    static constexpr double kTestEpoch = 1435752000.0;

    void SetUp() override;
    void TearDown() override;

    // Makes NSDate::date() read `t` now and move with the manual clock from here on.
    void pinNow(double t = kTestEpoch);

    // Moves the manual clock forward, running everything that falls due in time order.
    void advance(double seconds) { RunLoop::main().advance(seconds); }
    // Runs posted work (e.g. results coming back from worker threads) until `done` or a wall timeout.
    bool runUntil(const std::function<bool()>& done, double timeout = 10.0) { return RunLoop::main().runUntil(done, timeout); }

    std::shared_ptr<ManualClock> clock;
    std::filesystem::path tempDir;
    std::filesystem::path homeDir; // tempDir/home: Documents, Library, Library/Caches, tmp
};
