#pragma once
// The base fixture of every suite: a manual clock, an empty main run loop and a fresh temporary
// folder that is removed afterwards.
#include <Foundation/Clock.h>
#include <Foundation/RunLoop.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

class FolioTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Moves the manual clock forward, running everything that falls due in time order.
    void advance(double seconds) { RunLoop::main().advance(seconds); }
    // Runs posted work (e.g. results coming back from worker threads) until `done` or a wall timeout.
    bool runUntil(const std::function<bool()>& done, double timeout = 10.0) { return RunLoop::main().runUntil(done, timeout); }

    std::shared_ptr<ManualClock> clock;
    std::filesystem::path tempDir;
};
