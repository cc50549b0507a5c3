#include "support/FolioTest.h"

#include <Foundation/Dispatch.h>

#include <random>

void FolioTest::SetUp()
{
    clock = std::make_shared<ManualClock>();
    setCurrentClock(clock);
    RunLoop::main().reset();
    std::random_device rd;
    tempDir = std::filesystem::temp_directory_path() / ("folio-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(tempDir);
}

void FolioTest::TearDown()
{
    dispatch_wait_idle_workers();
    RunLoop::main().drain();
    RunLoop::main().reset();
    std::error_code ec;
    std::filesystem::remove_all(tempDir, ec);
}
