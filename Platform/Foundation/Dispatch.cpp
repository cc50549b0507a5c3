/*
 * Runs blocks on the main run loop, on a shared pool of detached threads, or one at a time on a
 * serial queue that borrows the pool. Every delay is timed by the main run loop on the current
 * clock, and the block is handed to its target queue when due, so delayed work depends on that
 * loop running. The free functions drop null queues or blocks and turn absolute times into delays
 * before calling the queue.
 */
#include <Foundation/Dispatch.h>

#include <cmath>
#include <condition_variable>
#include <deque>
#include <future>
#include <thread>
#include <vector>

namespace {

// A small fixed pool; background work here is picture scaling and blur, a few tasks at a time.
class WorkerPool {
public:
    static WorkerPool& shared()
    {
        static WorkerPool* pool = new WorkerPool(); // never joined: workers may outlive static teardown
        return *pool;
    }

    void submit(std::function<void()> job)
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
            // Counts queued and running jobs alike, so waitIdle() does not return while the last
            // job taken from the deque is still running. A pool job must not call waitIdle(), as
            // it would wait for itself.
            ++m_pending;
        }
        m_cv.notify_one();
    }

    void waitIdle()
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [&] { return m_pending == 0; });
    }

private:
    WorkerPool()
    {
        // Between 2 and 4 threads: 8 cores give 4, and an unknown count, reported as 0, gives 2.
        unsigned n = std::max(2u, std::min(4u, std::thread::hardware_concurrency()));
        for (unsigned i = 0; i < n; ++i)
            std::thread([this] { loop(); }).detach();
    }

    void loop()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                m_cv.wait(lock, [&] { return !m_jobs.empty(); });
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            // The mutex is free here, so a job may submit more jobs.
            job();
            // Destroys the job's captures before it stops counting as pending, so a caller back
            // from waitIdle() finds them released.
            job = nullptr;
            {
                std::lock_guard lock(m_mutex);
                --m_pending;
            }
            m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_jobs;
    size_t m_pending = 0;
};

class MainQueue final : public DispatchQueue {
public:
    void async(dispatch_block_t block) override { RunLoop::main().post(std::move(block)); }
    void after(double seconds, dispatch_block_t block) override
    {
        // Blocks on the main queue run in every run-loop mode.
        auto schedule = [seconds, block = std::move(block)]() mutable {
            RunLoop::main().schedule(currentClock().now() + std::max(0.0, seconds), 0, { NSRunLoopCommonModes }, std::move(block));
        };
        // The due time is computed when `schedule` runs, so from another thread the delay starts
        // once the main loop reaches the posted call.
        if (RunLoop::isMainThread())
            schedule();
        else
            RunLoop::main().post(std::move(schedule));
    }
    bool isMain() const override { return true; }
};

class GlobalQueue final : public DispatchQueue {
public:
    void async(dispatch_block_t block) override { WorkerPool::shared().submit(std::move(block)); }
    void after(double seconds, dispatch_block_t block) override
    {
        // The delay is measured on the host's clock, so it is timed by the main loop, then handed off.
        dispatch_get_main_queue()->after(seconds, [block = std::move(block)]() mutable { WorkerPool::shared().submit(std::move(block)); });
    }
};

class SerialQueue final : public DispatchQueue, public std::enable_shared_from_this<SerialQueue> {
public:
    void async(dispatch_block_t block) override
    {
        bool start = false;
        {
            std::lock_guard lock(m_mutex);
            m_blocks.push_back(std::move(block));
            // m_running is true from the moment a drain is requested until it finds the deque
            // empty. At most one drain per queue is therefore in the pool, which keeps blocks in
            // order and never overlapping.
            if (!m_running) {
                m_running = true;
                start = true;
            }
        }
        // The captured shared_ptr keeps the queue alive until its blocks have run, even if the
        // caller lets go of it.
        if (start)
            WorkerPool::shared().submit([self = shared_from_this()] { self->runAll(); });
    }
    void after(double seconds, dispatch_block_t block) override
    {
        // A delayed block does not keep its queue alive; if the queue is gone when the time comes,
        // the block is dropped.
        std::weak_ptr<SerialQueue> weak = shared_from_this();
        dispatch_get_main_queue()->after(seconds, [weak, block = std::move(block)]() mutable {
            if (auto self = weak.lock())
                self->async(std::move(block));
        });
    }

private:
    void runAll()
    {
        for (;;) {
            dispatch_block_t block;
            {
                std::lock_guard lock(m_mutex);
                // The empty test and the clearing of m_running share one lock, so a concurrent
                // async() either has its block picked up here or starts a new drain.
                if (m_blocks.empty()) {
                    m_running = false;
                    return;
                }
                block = std::move(m_blocks.front());
                m_blocks.pop_front();
            }
            block();
        }
    }
    std::mutex m_mutex;
    std::deque<dispatch_block_t> m_blocks;
    bool m_running = false;
};

} // namespace

dispatch_queue_t dispatch_get_main_queue()
{
    static dispatch_queue_t queue = std::make_shared<MainQueue>();
    return queue;
}

dispatch_queue_t dispatch_get_global_queue(long, unsigned long)
{
    static dispatch_queue_t queue = std::make_shared<GlobalQueue>();
    return queue;
}

dispatch_queue_t dispatch_queue_create(const char*) { return std::make_shared<SerialQueue>(); }

dispatch_time_t dispatch_time(dispatch_time_t when, int64_t deltaNanoseconds)
{
    // "Now" becomes a clock reading in nanoseconds: at 1000.0 seconds, a delta of 500000000 gives
    // 1000500000000.
    if (when == DISPATCH_TIME_NOW)
        when = static_cast<dispatch_time_t>(std::llround(currentClock().now() * NSEC_PER_SEC));
    return when + deltaNanoseconds;
}

void dispatch_async(const dispatch_queue_t& queue, dispatch_block_t block)
{
    if (queue && block)
        queue->async(std::move(block));
}

void dispatch_after(dispatch_time_t when, const dispatch_queue_t& queue, dispatch_block_t block)
{
    if (!queue || !block)
        return;
    double at = when == DISPATCH_TIME_NOW ? currentClock().now() : static_cast<double>(when) / NSEC_PER_SEC;
    // A time already past becomes a delay of 0.
    queue->after(std::max(0.0, at - currentClock().now()), std::move(block));
}

void dispatch_sync_main(dispatch_block_t block)
{
    if (!block)
        return;
    // Posting and waiting from the main thread would block the very thread that has to run the
    // block.
    if (RunLoop::isMainThread()) {
        block();
        return;
    }
    std::promise<void> done;
    // Capturing locals by reference works because this frame waits until the block has finished.
    RunLoop::main().post([&] {
        block();
        done.set_value();
    });
    done.get_future().wait();
}

void dispatch_once(dispatch_once_t& once, const dispatch_block_t& block) { std::call_once(once, block); }

// Delayed blocks still held by the main loop are not waited for, as they count only once submitted
// to the pool.
void dispatch_wait_idle_workers() { WorkerPool::shared().waitIdle(); }
