#pragma once
// Grand Central Dispatch in the shape the app uses: the main queue, global queues on a small thread
// pool, delayed calls on the host's clock and one-time initialisation.
#include <Foundation/RunLoop.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class DispatchQueue;
using dispatch_queue_t = std::shared_ptr<DispatchQueue>;
using dispatch_block_t = std::function<void()>;
// Nanoseconds on the host's clock; DISPATCH_TIME_NOW stands for "now" when the call is made.
using dispatch_time_t = int64_t;
using dispatch_once_t = std::once_flag;

inline constexpr dispatch_time_t DISPATCH_TIME_NOW = 0;
inline constexpr int64_t NSEC_PER_SEC = 1000000000LL;
inline constexpr int64_t NSEC_PER_MSEC = 1000000LL;
inline constexpr long DISPATCH_QUEUE_PRIORITY_DEFAULT = 0;
inline constexpr long DISPATCH_QUEUE_PRIORITY_HIGH = 2;
inline constexpr long DISPATCH_QUEUE_PRIORITY_LOW = -2;
inline constexpr long DISPATCH_QUEUE_PRIORITY_BACKGROUND = INT16_MIN;

class DispatchQueue {
public:
    virtual ~DispatchQueue() = default;
    virtual void async(dispatch_block_t block) = 0;
    // Runs `block` after `seconds` of the host's clock.
    virtual void after(double seconds, dispatch_block_t block) = 0;
    virtual bool isMain() const { return false; }
};

dispatch_queue_t dispatch_get_main_queue();
dispatch_queue_t dispatch_get_global_queue(long priority, unsigned long flags);
// A private serial queue: its blocks run one at a time, in order, off the main thread.
dispatch_queue_t dispatch_queue_create(const char* label);

dispatch_time_t dispatch_time(dispatch_time_t when, int64_t deltaNanoseconds);
void dispatch_async(const dispatch_queue_t& queue, dispatch_block_t block);
void dispatch_after(dispatch_time_t when, const dispatch_queue_t& queue, dispatch_block_t block);
// Runs `block` on the main queue synchronously when called on the main thread, else posts and waits.
void dispatch_sync_main(dispatch_block_t block);
void dispatch_once(dispatch_once_t& once, const dispatch_block_t& block);

// Blocks until every block handed to the global and private queues so far has finished (tests).
void dispatch_wait_idle_workers();
