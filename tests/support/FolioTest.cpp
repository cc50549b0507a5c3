/*
 * Gives each test a clean start in a process that many tests share. The run loop, notification
 * centre, defaults and log settings are process-wide, so SetUp() and TearDown() both reset them,
 * and nothing carries over in either direction.
 */
#include "support/FolioTest.h"

#include <Foundation/Device.h>
#include <Foundation/Dispatch.h>
#include <Foundation/Log.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSDate.h>
#include <Foundation/NSNotificationCenter.h>
#include <Foundation/NSObjectPerform.h>
#include <Foundation/NSOperationQueue.h>
#include <Foundation/NSUserDefaults.h>
#include <Foundation/Sandbox.h>

#include <random>

namespace {
void resetPlatformState()
{
    RunLoop::main().reset();
    NSObjectPerform::reset();
    NSOperationQueue::resetMainQueue();
    NSNotificationCenter::defaultCenter()->removeAllObservers();
    NSUserDefaults::resetStandardUserDefaults();
    NSBundle::setMainBundlePath({});
    Device::reset();
    Log::setSink(nullptr);
    Log::toStandardError();
    Log::setLevel(LogLevel::Info);
}
} // namespace

void FolioTest::SetUp()
{
    clock = std::make_shared<ManualClock>();
    setCurrentClock(clock);
    resetPlatformState();
    std::random_device rd;
    // Random digits keep test programs that run at the same time out of each other's folders.
    tempDir = std::filesystem::temp_directory_path() / ("folio-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(tempDir);
    homeDir = tempDir / "home";
    Sandbox::setHomeDirectory(homeDir.string());
    NSDate::useSystemNow();
}

void FolioTest::pinNow(double t) { NSDate::followClock(t); }

void FolioTest::TearDown()
{
    // Workers finish first because they may still post to the main loop, which is drained next.
    dispatch_wait_idle_workers();
    RunLoop::main().drain();
    NSOperationQueue::mainQueue()->cancelAllOperations();
    resetPlatformState();
    NSDate::useSystemNow();
    // With an error code, a folder that can't be removed doesn't throw.
    std::error_code ec;
    std::filesystem::remove_all(tempDir, ec);
}
