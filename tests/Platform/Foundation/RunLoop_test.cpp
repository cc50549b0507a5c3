/*
 * Drives the main queue and the main run loop by hand: closures are queued through dispatch calls
 * or RunLoop::schedule, and they run when the test calls advance or runUntil. The closures write
 * to locals captured by reference, so a test has to let them run or cancel them before it returns.
 * Two tests pass work to worker threads and wait for it before they read the results. The last
 * test swaps the fixture's clock for a RealClock and measures advance against steady_clock.
 */
#include "support/FolioTest.h"

#include <Foundation/Dispatch.h>

#include <chrono>

#include <string>
#include <vector>

using RunLoopTest = FolioTest;

TEST_F(RunLoopTest, DelayedCallsRunInTimeOrderOnlyWhenTheClockPassesThem)
{
    std::vector<std::string> order;
    auto main = dispatch_get_main_queue();
    // The later call is queued first, so running the calls in the order they were queued would
    // give the wrong result.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 700 * NSEC_PER_MSEC), main, [&] { order.push_back("0.7"); });
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 200 * NSEC_PER_MSEC), main, [&] { order.push_back("0.2"); });
    dispatch_async(main, [&] { order.push_back("now"); });
    EXPECT_TRUE(order.empty()); // nothing runs inside the call
    advance(0.1);
    EXPECT_EQ(order, (std::vector<std::string> { "now" }));
    // The clock is now at 0.6, past the call due at 0.2 and short of the one due at 0.7.
    advance(0.5);
    EXPECT_EQ(order, (std::vector<std::string> { "now", "0.2" }));
    // 0.1 + 0.5 + 0.1 brings the clock to the due time itself, which already counts as due.
    advance(0.1);
    EXPECT_EQ(order, (std::vector<std::string> { "now", "0.2", "0.7" }));
}

TEST_F(RunLoopTest, WorkScheduledByDueWorkSeesTheClockAtItsOwnFireTime)
{
    std::vector<double> seen;
    const double start = clock->now();
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, NSEC_PER_SEC), dispatch_get_main_queue(), [&] {
        seen.push_back(clock->now() - start);
        // DISPATCH_TIME_NOW is read while the outer block runs, so this call is due at 1 + 1 = 2.
        // If the clock had jumped straight to 5, the outer block would record 5 and this one would
        // be left waiting.
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, NSEC_PER_SEC), dispatch_get_main_queue(), [&] { seen.push_back(clock->now() - start); });
    });
    advance(5);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_DOUBLE_EQ(seen[0], 1.0);
    EXPECT_DOUBLE_EQ(seen[1], 2.0);
}

TEST_F(RunLoopTest, DefaultModeTimerWaitsWhileTrackingAndCommonModeTimerDoesNot)
{
    auto& loop = RunLoop::main();
    int defaultFires = 0, commonFires = 0;
    // The first argument is an absolute time on the clock and the second is the repeat interval;
    // an interval of 0 makes the timer fire once.
    loop.schedule(clock->now() + 1, 1, { NSDefaultRunLoopMode }, [&] { ++defaultFires; });
    loop.schedule(clock->now() + 1, 1, { NSRunLoopCommonModes }, [&] { ++commonFires; });
    loop.setCurrentMode(UITrackingRunLoopMode);
    // The common-mode timer falls due at 1, 2 and 3. Stopping at 3.5 keeps the count clear of a
    // fire time.
    advance(3.5);
    EXPECT_EQ(defaultFires, 0);
    EXPECT_EQ(commonFires, 3);
    loop.setCurrentMode(NSDefaultRunLoopMode);
    // No time passes here, but the loop still takes a turn and runs what is overdue in the new
    // mode.
    advance(0);
    EXPECT_EQ(defaultFires, 1); // missed fires collapse into one
    advance(1);
    EXPECT_EQ(defaultFires, 2);
}

TEST_F(RunLoopTest, CancelledTimerNeverFires)
{
    auto& loop = RunLoop::main();
    int fires = 0;
    auto id = loop.schedule(clock->now() + 1, 0, { NSDefaultRunLoopMode }, [&] { ++fires; });
    EXPECT_TRUE(loop.isScheduled(id));
    loop.cancel(id);
    advance(2);
    EXPECT_EQ(fires, 0);
    EXPECT_FALSE(loop.isScheduled(id));
}

TEST_F(RunLoopTest, WorkerResultsComeBackThroughTheMainQueue)
{
    bool onMain = false, done = false;
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [&] {
        int sum = 0;
        for (int i = 0; i < 1000; ++i)
            sum += i;
        // sum is copied because it is a local of the worker block, which may have ended before
        // this block runs.
        dispatch_async(dispatch_get_main_queue(), [&, sum] {
            onMain = RunLoop::isMainThread();
            // done is set after onMain because it ends the wait below. The sum of 0 to 999 is 999
            // * 1000 / 2 = 499500.
            done = sum == 499500;
        });
    });
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_TRUE(onMain);
}

TEST_F(RunLoopTest, SerialQueueRunsBlocksInOrder)
{
    auto queue = dispatch_queue_create("test.serial");
    std::vector<int> order;
    std::mutex m;
    // The mutex protects the vector only; the order has to come from the serial queue.
    for (int i = 0; i < 50; ++i)
        dispatch_async(queue, [&, i] { std::lock_guard l(m); order.push_back(i); });
    // The blocks refer to locals of this test, so all of them must finish before the vector is
    // read without the lock and goes out of scope.
    dispatch_wait_idle_workers();
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[i], i);
}

TEST_F(RunLoopTest, OnTheRealClockAdvanceReturnsAtItsEndTimeAndRunsWhatFallsDueBefore)
{
    // The app's clock: advance waits in real time. The bounds are generous (a loaded machine may be
    // slow to wake), but a wait that runs on to the next second is well outside them.
    setCurrentClock(std::make_shared<RealClock>());
    auto& loop = RunLoop::main();
    bool early = false, late = false;
    // Due times must come from currentClock(), since the fixture's clock member still points to
    // the clock that was replaced.
    loop.schedule(currentClock().now() + 0.05, 0, { NSDefaultRunLoopMode }, [&] { early = true; });
    loop.schedule(currentClock().now() + 5, 0, { NSDefaultRunLoopMode }, [&] { late = true; });
    using namespace std::chrono;
    auto elapsed = [](auto from) { return duration<double>(steady_clock::now() - from).count(); };

    auto start = steady_clock::now();
    loop.advance(0.2);
    double withTimers = elapsed(start);
    // The timer due in 5 seconds is dropped, so the second measurement waits with nothing
    // scheduled.
    loop.reset();

    start = steady_clock::now();
    loop.advance(0.2);
    double idle = elapsed(start);
    // The fixture's clock goes back before the checks, so a failed one can't leave the real clock
    // in place.
    setCurrentClock(clock);

    EXPECT_TRUE(early);
    EXPECT_FALSE(late);
    EXPECT_GE(withTimers, 0.19);
    EXPECT_LT(withTimers, 0.8);
    EXPECT_GE(idle, 0.19);
    EXPECT_LT(idle, 0.8);
}
