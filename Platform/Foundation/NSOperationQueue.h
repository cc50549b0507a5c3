#pragma once
// Operation queues: the main queue (operations run on the main run loop, one per turn, in order) and
// private queues (operations run on the worker pool, at most maxConcurrentOperationCount at once, in
// the order added). A cancelled operation that has not started never runs; one that runs sees
// isCancelled() and may stop early. Results go back to the main thread through the main queue.
#include <Foundation/NSObject.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class NSOperationQueue;

class NSOperation : public NSObject {
public:
    virtual void main() = 0;
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }
    bool isExecuting() const { return m_state == 1; }
    bool isFinished() const { return m_state == 2; }
    // Runs after main() (or when a cancelled operation is dropped), on the thread that ran it.
    std::function<void()> completionBlock;

protected:
    NSOperation() = default;

private:
    friend class NSOperationQueue;
    std::atomic<bool> m_cancelled { false };
    std::atomic<int> m_state { 0 }; // 0 waiting, 1 executing, 2 finished
};

class NSBlockOperation : public NSOperation {
public:
    static std::shared_ptr<NSBlockOperation> blockOperationWithBlock(std::function<void()> block);
    void addExecutionBlock(std::function<void()> block);
    void main() override;

protected:
    NSBlockOperation() = default;

private:
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_blocks;
};

class NSOperationQueue : public NSObject {
public:
    static inline constexpr int NSOperationQueueDefaultMaxConcurrentOperationCount = -1;

    static std::shared_ptr<NSOperationQueue> mainQueue();
    // The queue running the calling code: the queue of the running operation, the main queue on the
    // main thread, else nullptr.
    static std::shared_ptr<NSOperationQueue> currentQueue();
    // A new private queue.
    static std::shared_ptr<NSOperationQueue> create();

    void addOperation(const std::shared_ptr<NSOperation>& operation);
    void addOperationWithBlock(std::function<void()> block);
    // Cancels every operation waiting or running; waiting ones never start.
    void cancelAllOperations();
    // Operations added and not yet finished.
    size_t operationCount() const;
    // 1 makes a private queue serial; -1 (the default) allows as many as the worker pool runs.
    void setMaxConcurrentOperationCount(int count);
    int maxConcurrentOperationCount() const;
    // Blocks until every operation added so far has finished. Private queues only (on the main
    // queue it would wait for itself): for the main queue it runs them on the calling main thread.
    void waitUntilAllOperationsAreFinished();

    bool isMainQueue() const { return m_isMain; }
    std::string name;

    // Drops the main queue's waiting operations (between tests).
    static void resetMainQueue();

protected:
    explicit NSOperationQueue(bool isMain) : m_isMain(isMain) {}

private:
    void startMoreLocked(std::unique_lock<std::mutex>& lock);
    void runOperation(const std::shared_ptr<NSOperation>& op);
    bool m_isMain = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::shared_ptr<NSOperation>> m_waiting;
    std::vector<std::shared_ptr<NSOperation>> m_running;
    int m_maxConcurrent = -1;
};
