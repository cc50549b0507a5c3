/*
 * Runs operations in the order they were added, each moving from m_waiting to m_running under the
 * queue's mutex and then executing with the mutex free. The main queue posts one run loop callback
 * per operation, while a private queue hands operations to a global dispatch queue up to its
 * limit. Both end in runOperation, which removes the finished operation, starts more on a private
 * queue and wakes waiters. A thread-local pointer names the queue whose operation is running on
 * the current thread.
 */
#include <Foundation/NSOperationQueue.h>

#include <Foundation/Dispatch.h>
#include <Foundation/RunLoop.h>

#include <algorithm>

namespace {
thread_local NSOperationQueue* tCurrentQueue = nullptr;
constexpr int kPoolWidth = 4; // what the worker pool runs at once at most
} // namespace

std::shared_ptr<NSBlockOperation> NSBlockOperation::blockOperationWithBlock(std::function<void()> block)
{
    auto op = makeObject<NSBlockOperation>();
    op->addExecutionBlock(std::move(block));
    return op;
}

void NSBlockOperation::addExecutionBlock(std::function<void()> block)
{
    if (!block)
        return;
    std::lock_guard lock(m_mutex);
    m_blocks.push_back(std::move(block));
}

void NSBlockOperation::main()
{
    std::vector<std::function<void()>> blocks;
    {
        std::lock_guard lock(m_mutex);
        // Copied so that the blocks run unlocked and may call addExecutionBlock; a block added
        // that way is not part of this run.
        blocks = m_blocks;
    }
    for (auto& b : blocks) {
        if (isCancelled())
            break;
        b();
    }
}

std::shared_ptr<NSOperationQueue> NSOperationQueue::mainQueue()
{
    static std::shared_ptr<NSOperationQueue> queue = [] {
        auto q = makeObject<NSOperationQueue>(true);
        q->name = "NSOperationQueue Main Queue";
        q->m_maxConcurrent = 1;
        return q;
    }();
    return queue;
}

std::shared_ptr<NSOperationQueue> NSOperationQueue::currentQueue()
{
    if (tCurrentQueue)
        return tCurrentQueue->self<NSOperationQueue>();
    if (RunLoop::isMainThread())
        return mainQueue();
    return nullptr;
}

std::shared_ptr<NSOperationQueue> NSOperationQueue::create() { return makeObject<NSOperationQueue>(false); }

void NSOperationQueue::addOperation(const std::shared_ptr<NSOperation>& operation)
{
    // An operation is good for one run: once it is executing or finished, adding it again does
    // nothing.
    if (!operation || operation->m_state != 0)
        return;
    std::unique_lock lock(m_mutex);
    if (std::find(m_waiting.begin(), m_waiting.end(), operation) != m_waiting.end())
        return;
    m_waiting.push_back(operation);
    if (m_isMain) {
        lock.unlock();
        std::weak_ptr<NSOperationQueue> weak = self<NSOperationQueue>();
        // One operation per turn of the main loop, in the order added.
        RunLoop::main().post([weak] {
            auto queue = weak.lock();
            if (!queue)
                return;
            std::shared_ptr<NSOperation> op;
            {
                std::lock_guard lock(queue->m_mutex);
                // resetMainQueue can empty the list while callbacks are still posted; those find
                // nothing and return.
                if (queue->m_waiting.empty())
                    return;
                op = queue->m_waiting.front();
                queue->m_waiting.pop_front();
                queue->m_running.push_back(op);
            }
            queue->runOperation(op);
        });
        return;
    }
    startMoreLocked(lock);
}

void NSOperationQueue::addOperationWithBlock(std::function<void()> block)
{
    if (block)
        addOperation(NSBlockOperation::blockOperationWithBlock(std::move(block)));
}

// Expects the lock held and returns with it held, but releases it while dispatching, so callers
// must not rely on state read before the call. Operations are counted in m_running before the
// release, which keeps concurrent calls within the limit. With a limit of 2, one running and five
// waiting, exactly one starts.
void NSOperationQueue::startMoreLocked(std::unique_lock<std::mutex>& lock)
{
    const int limit = m_maxConcurrent > 0 ? m_maxConcurrent : kPoolWidth;
    std::vector<std::shared_ptr<NSOperation>> starting;
    while (!m_waiting.empty() && static_cast<int>(m_running.size()) < limit) {
        auto op = m_waiting.front();
        m_waiting.pop_front();
        m_running.push_back(op);
        starting.push_back(op);
    }
    lock.unlock();
    auto self = this->self<NSOperationQueue>();
    // The closure holds the queue strongly, so a private queue outlives the operations it has
    // dispatched.
    for (auto& op : starting)
        dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [self, op] { self->runOperation(op); });
    lock.lock();
}

void NSOperationQueue::runOperation(const std::shared_ptr<NSOperation>& op)
{
    // Saved and restored because an operation that turns the run loop can have another one run
    // inside it.
    NSOperationQueue* previous = tCurrentQueue;
    tCurrentQueue = this;
    if (!op->isCancelled()) {
        op->m_state = 1;
        try {
            op->main();
        } catch (...) {
            // An operation's own failure ends that operation only.
        }
    }
    // Set before the completion block, which therefore sees isFinished() as true, while
    // operationCount() still includes the operation until it is erased below. A cancelled
    // operation also passes through here.
    op->m_state = 2;
    if (op->completionBlock)
        op->completionBlock();
    tCurrentQueue = previous;

    std::unique_lock lock(m_mutex);
    m_running.erase(std::remove(m_running.begin(), m_running.end(), op), m_running.end());
    if (!m_isMain)
        startMoreLocked(lock);
    m_changed.notify_all();
}

void NSOperationQueue::cancelAllOperations()
{
    // Only sets flags. Waiting operations stay queued and are dropped as their turn comes, so
    // operationCount() does not fall at once.
    std::lock_guard lock(m_mutex);
    for (auto& op : m_waiting)
        op->cancel();
    for (auto& op : m_running)
        op->cancel();
}

size_t NSOperationQueue::operationCount() const
{
    std::lock_guard lock(m_mutex);
    return m_waiting.size() + m_running.size();
}

void NSOperationQueue::setMaxConcurrentOperationCount(int count)
{
    if (m_isMain)
        return; // the main queue is serial
    std::unique_lock lock(m_mutex);
    // Zero becomes 1, and a negative count is kept and read as kPoolWidth. Raising the limit
    // starts waiting operations at once; lowering it leaves running ones alone.
    m_maxConcurrent = count == 0 ? 1 : count;
    startMoreLocked(lock);
}

int NSOperationQueue::maxConcurrentOperationCount() const
{
    std::lock_guard lock(m_mutex);
    return m_maxConcurrent;
}

void NSOperationQueue::waitUntilAllOperationsAreFinished()
{
    if (m_isMain) {
        // The main queue's operations need this very thread, so it turns the run loop instead of
        // blocking. A call from another thread returns without waiting.
        if (RunLoop::isMainThread())
            RunLoop::main().runUntil([this] { return operationCount() == 0; }, 60.0);
        return;
    }
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_waiting.empty() && m_running.empty(); });
}

void NSOperationQueue::resetMainQueue()
{
    auto q = mainQueue();
    std::lock_guard lock(q->m_mutex);
    q->m_waiting.clear();
    q->m_running.clear();
}
