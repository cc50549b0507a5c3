/*
 * Checks three ways to run work later: NSTimer, delayed performs tied to an object, and operation
 * queues. Timers, performs and main-queue operations all go through the main run loop, so they run
 * when advance moves the clock or gives the loop a turn. Several tests watch a weak pointer to see
 * who owns a timer or an object while work is pending, and when it is let go. The private-queue
 * tests use real threads, and rely on atomics, promises and waits to order what the two sides see.
 */
#include "support/FolioTest.h"

#include <Foundation/Dispatch.h>
#include <Foundation/NSObjectPerform.h>
#include <Foundation/NSOperationQueue.h>
#include <Foundation/NSTimer.h>

#include <atomic>
#include <future>
#include <string>
#include <vector>

namespace {

using TimerTest = FolioTest;

// Serves as the target of a timer and as the owner of delayed performs, where only its identity
// and lifetime matter.
class Ticker : public NSObject {
public:
    static std::shared_ptr<Ticker> create() { return makeObject<Ticker>(); }
    // Has the signature that the timer's target form takes as a member pointer.
    void tick(NSTimer&) { ++ticks; }
    int ticks = 0;
};

TEST_F(TimerTest, OneShotFiresOnceAtItsFireDateThenIsInvalid)
{
    int fires = 0;
    auto timer = NSTimer::scheduledTimerWithTimeInterval(1.5, false, [&](NSTimer&) { ++fires; });
    EXPECT_DOUBLE_EQ(timer->fireDate(), clock->now() + 1.5);
    advance(1.4);
    EXPECT_EQ(fires, 0);
    // 1.4 + 0.1 reaches the fire date itself, which is enough for the timer to fire.
    advance(0.1);
    EXPECT_EQ(fires, 1);
    EXPECT_FALSE(timer->isValid());
    advance(10);
    EXPECT_EQ(fires, 1);
}

TEST_F(TimerTest, RepeatingTimerFiresEveryIntervalUntilInvalidated)
{
    std::vector<double> at;
    const double start = clock->now();
    std::weak_ptr<NSTimer> weak;
    {
        // The timer is passed to its block, so the block can stop it without capturing a shared
        // pointer to it, which would tie the timer to itself.
        auto timer = NSTimer::scheduledTimerWithTimeInterval(3.0, true, [&](NSTimer& t) {
            at.push_back(clock->now() - start);
            // The count is checked after the push, so the third fire, at 9, is the last. Left
            // running, the timer would also fire at 12, 15 and 18 within the advance below.
            if (at.size() == 3)
                t.invalidate(); // from inside its own block
        });
        weak = timer;
    } // the run loop owns it from here
    EXPECT_FALSE(weak.expired());
    advance(20);
    EXPECT_EQ(at, (std::vector<double> { 3, 6, 9 }));
    EXPECT_TRUE(weak.expired()); // invalidation released it
}

TEST_F(TimerTest, DefaultModeTimerWaitsWhileTrackingUnlessAddedToTrackingToo)
{
    auto& loop = RunLoop::main();
    int plain = 0, both = 0;
    NSTimer::scheduledTimerWithTimeInterval(0.5, true, [&](NSTimer&) { ++plain; });
    // This factory only creates the timer; it runs in the modes it is added to next.
    auto tracked = NSTimer::timerWithTimeInterval(0.5, true, [&](NSTimer&) { ++both; });
    loop.addTimer(tracked, NSDefaultRunLoopMode);
    loop.addTimer(tracked, UITrackingRunLoopMode);
    loop.setCurrentMode(UITrackingRunLoopMode);
    // Fires at 0.5, 1.0, 1.5 and 2.0. Being in two modes must not make the same timer fire twice
    // for one date.
    advance(2.0);
    EXPECT_EQ(plain, 0);
    EXPECT_EQ(both, 4);
    loop.setCurrentMode(NSDefaultRunLoopMode);
    advance(0);
    EXPECT_EQ(plain, 1); // the missed fires collapse into one
}

TEST_F(TimerTest, TargetIsHeldWeaklyAndItsDeathEndsTheTimer)
{
    auto ticker = Ticker::create();
    auto timer = NSTimer::scheduledTimerWithTimeInterval(1.0, ticker, &Ticker::tick, true);
    advance(2.0);
    EXPECT_EQ(ticker->ticks, 2);
    std::weak_ptr<Ticker> weakTicker = ticker;
    // This was the last strong reference outside the timer, so the object dies here unless the
    // timer holds one.
    ticker.reset();
    EXPECT_TRUE(weakTicker.expired()); // the timer did not keep its target alive
    // The clock passes one more fire date before validity is checked, so the timer may find out
    // about its target as late as its next fire.
    advance(1.0);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(TimerTest, UnscheduledTimerWaitsUntilAddedAndFireDateCanMove)
{
    int fires = 0;
    auto timer = NSTimer::timerWithTimeInterval(1.0, false, [&](NSTimer&) { ++fires; }, Json { { "page", 2 } });
    // The original fire date passes at 1, but a timer that is in no run loop doesn't fire.
    advance(5);
    EXPECT_EQ(fires, 0);
    EXPECT_EQ(timer->userInfo()["page"], 2);
    // The date is moved before the timer is added, because the original one is already past. The
    // new one is 5 + 2 = 7.
    timer->setFireDate(clock->now() + 2);
    timer->addToRunLoop(NSRunLoopCommonModes);
    advance(1.9);
    EXPECT_EQ(fires, 0);
    advance(0.1);
    EXPECT_EQ(fires, 1);
    timer->addToRunLoop(NSDefaultRunLoopMode); // invalid now: ignored
    advance(5);
    EXPECT_EQ(fires, 1);
}

TEST_F(TimerTest, InvalidatedTimerNeverFiresAndFireRunsItNow)
{
    int fires = 0;
    auto timer = NSTimer::scheduledTimerWithTimeInterval(1.0, true, [&](NSTimer&) { ++fires; });
    // fire() runs the block inside the call, with no advance.
    timer->fire();
    EXPECT_EQ(fires, 1);
    EXPECT_TRUE(timer->isValid()); // a repeating timer stays valid after fire()
    timer->invalidate();
    advance(5);
    EXPECT_EQ(fires, 1);
    // On an invalid timer fire() does nothing.
    timer->fire();
    EXPECT_EQ(fires, 1);
}

TEST_F(TimerTest, TimersAndDelayedBlocksRunInTimeOrder)
{
    std::vector<std::string> order;
    // The three are scheduled with the latest first, so the result shows one order by due time
    // across all three interfaces.
    NSTimer::scheduledTimerWithTimeInterval(0.3, false, [&](NSTimer&) { order.push_back("timer 0.3"); });
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 100 * NSEC_PER_MSEC), dispatch_get_main_queue(), [&] { order.push_back("after 0.1"); });
    auto owner = Ticker::create();
    NSObjectPerform::performAfterDelay(owner, "show", 0.2, [&] { order.push_back("perform 0.2"); });
    advance(1);
    EXPECT_EQ(order, (std::vector<std::string> { "after 0.1", "perform 0.2", "timer 0.3" }));
}

using PerformTest = FolioTest;

TEST_F(PerformTest, ZeroDelayRunsInTheNextTurnNotInsideTheCall)
{
    auto owner = Ticker::create();
    bool ran = false;
    // A delay of 0 still goes through the run loop, so the caller can finish its own work before
    // the block runs.
    NSObjectPerform::performAfterDelay(owner, "next", 0, [&] { ran = true; });
    EXPECT_FALSE(ran);
    advance(0);
    EXPECT_TRUE(ran);
}

TEST_F(PerformTest, CancelByKeyLeavesOtherKeysAndCancelAllCancelsEverything)
{
    auto owner = Ticker::create();
    auto other = Ticker::create();
    std::vector<std::string> ran;
    // Requests are told apart by object and key together. The first two share both, the third
    // differs in its key and the fourth in its object. A second request with the same key is added
    // and doesn't replace the first.
    NSObjectPerform::performAfterDelay(owner, "hide", 1, [&] { ran.push_back("hide"); });
    NSObjectPerform::performAfterDelay(owner, "hide", 2, [&] { ran.push_back("hide2"); });
    NSObjectPerform::performAfterDelay(owner, "fade", 1, [&] { ran.push_back("fade"); });
    NSObjectPerform::performAfterDelay(other, "hide", 1, [&] { ran.push_back("other"); });
    EXPECT_EQ(NSObjectPerform::pendingCount(owner.get(), "hide"), 2u);
    NSObjectPerform::cancelPreviousPerformRequests(owner.get(), "hide");
    advance(3);
    // Both are due at 1 and run in the order they were requested.
    EXPECT_EQ(ran, (std::vector<std::string> { "fade", "other" }));
    NSObjectPerform::performAfterDelay(owner, "a", 1, [&] { ran.push_back("a"); });
    NSObjectPerform::performAfterDelay(owner, "b", 1, [&] { ran.push_back("b"); });
    // Without a key, all requests of this object go, whatever their key.
    NSObjectPerform::cancelPreviousPerformRequests(owner.get());
    advance(3);
    EXPECT_EQ(ran.size(), 2u);
    EXPECT_EQ(NSObjectPerform::pendingCount(owner.get()), 0u);
}

TEST_F(PerformTest, RunsInTheDefaultModeOnly)
{
    auto owner = Ticker::create();
    bool ran = false;
    NSObjectPerform::performAfterDelay(owner, "k", 0.5, [&] { ran = true; });
    // What counts is the mode when the request falls due, not the mode when it was made.
    RunLoop::main().setCurrentMode(UITrackingRunLoopMode);
    advance(2);
    EXPECT_FALSE(ran);
    RunLoop::main().setCurrentMode(NSDefaultRunLoopMode);
    advance(0);
    EXPECT_TRUE(ran);
}

TEST_F(PerformTest, KeepsTheObjectAliveUntilItRunsOrIsCancelled)
{
    auto owner = Ticker::create();
    std::weak_ptr<Ticker> weak = owner;
    NSObjectPerform::performAfterDelay(owner, "k", 1, [] {});
    // The pending request now holds the only reference to the object.
    owner.reset();
    EXPECT_FALSE(weak.expired());
    advance(1);
    EXPECT_TRUE(weak.expired());

    auto second = Ticker::create();
    weak = second;
    NSObjectPerform::performAfterDelay(second, "k", 1, [] {});
    // The raw pointer only identifies the object. It is still valid when passed to the cancel call
    // because the pending request keeps the object alive.
    const NSObject* raw = second.get();
    second.reset();
    NSObjectPerform::cancelPreviousPerformRequests(raw, "k");
    // Cancelling releases the object at once, with no turn of the loop.
    EXPECT_TRUE(weak.expired());
}

using OperationQueueTest = FolioTest;

TEST_F(OperationQueueTest, MainQueueRunsOperationsInOrderInLaterTurns)
{
    auto main = NSOperationQueue::mainQueue();
    std::vector<int> order;
    bool sawMain = false;
    for (int i = 0; i < 3; ++i)
        main->addOperationWithBlock([&, i] {
            order.push_back(i);
            sawMain = NSOperationQueue::currentQueue() == main && RunLoop::isMainThread();
        });
    EXPECT_TRUE(order.empty());
    // Operations that are still waiting are part of the count.
    EXPECT_EQ(main->operationCount(), 3u);
    advance(0);
    EXPECT_EQ(order, (std::vector<int> { 0, 1, 2 }));
    EXPECT_TRUE(sawMain);
    EXPECT_EQ(main->operationCount(), 0u);
    EXPECT_EQ(NSOperationQueue::currentQueue(), main); // the main thread's queue
}

TEST_F(OperationQueueTest, PrivateQueueRunsOffTheMainThreadAndHandsResultsBack)
{
    auto queue = NSOperationQueue::create();
    // These are atomic because a worker thread writes them. result is a plain int because it is
    // written and read on the main thread.
    std::atomic<bool> offMain { false }, knowsItsQueue { false };
    int result = 0;
    // The raw pointer is used for comparison only, so the block holds no reference to the queue
    // that holds the block.
    queue->addOperationWithBlock([&, q = queue.get()] {
        offMain = !RunLoop::isMainThread();
        knowsItsQueue = NSOperationQueue::currentQueue().get() == q;
        NSOperationQueue::mainQueue()->addOperationWithBlock([&] { result = 42; });
    });
    EXPECT_TRUE(runUntil([&] { return result == 42; }));
    EXPECT_TRUE(offMain);
    EXPECT_TRUE(knowsItsQueue);
}

TEST_F(OperationQueueTest, CancelAllOperationsStopsEveryOperationNotYetStarted)
{
    auto queue = NSOperationQueue::create();
    // With one operation at a time, the three added later have to wait behind the first.
    queue->setMaxConcurrentOperationCount(1);
    std::promise<void> release;
    // The shared future can be copied into the block, which a plain std::future can't.
    std::shared_future<void> gate = release.get_future().share();
    std::atomic<int> ran { 0 };
    std::atomic<bool> firstSawCancel { false };
    std::promise<void> started;
    auto first = NSBlockOperation::blockOperationWithBlock([&, gate] {
        ++ran;
        // Signals from inside the operation, so the test doesn't cancel before it has really
        // started.
        started.set_value();
        gate.wait();
    });
    std::atomic<int> completions { 0 };
    // Set before the operation is queued, so it can't be missed. The operation is captured as a
    // raw pointer, since a shared one stored in its own block would keep it alive for good.
    first->completionBlock = [&, op = first.get()] { firstSawCancel = op->isCancelled(); ++completions; };
    queue->addOperation(first);
    for (int i = 0; i < 3; ++i)
        queue->addOperationWithBlock([&] { ++ran; });
    started.get_future().wait(); // the first is running, the others wait behind it
    queue->cancelAllOperations();
    // Has to follow the cancel: if the first operation were let go earlier, the next could start
    // before it was cancelled.
    release.set_value();
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(ran, 1);             // only the one already running
    EXPECT_TRUE(firstSawCancel);   // and it was told
    // Being cancelled while running doesn't suppress the completion block.
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(first->isFinished());
    EXPECT_EQ(queue->operationCount(), 0u);

    auto main = NSOperationQueue::mainQueue();
    bool mainRan = false;
    main->addOperationWithBlock([&] { mainRan = true; });
    // The operation waits for the next turn, so there is still time to cancel it after adding it.
    main->cancelAllOperations();
    advance(0);
    EXPECT_FALSE(mainRan);
}

} // namespace
