/*
 * Schedules calls on the main run loop and records each timer id under the target's address, so
 * that pending calls can be found again by object and key. The timer's closure owns the object,
 * while the registry holds just its address. A record leaves the registry before its call runs or
 * its timer is cancelled, and an object with no records left has no entry.
 */
#include <Foundation/NSObjectPerform.h>

#include <Foundation/RunLoop.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace {

using Pending = std::vector<std::pair<std::string, RunLoop::TimerID>>;

std::map<const NSObject*, Pending>& registry()
{
    static std::map<const NSObject*, Pending> map;
    return map;
}

void forget(const NSObject* object, RunLoop::TimerID id)
{
    auto it = registry().find(object);
    if (it == registry().end())
        return;
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(), [id](const auto& p) { return p.second == id; }), list.end());
    if (list.empty())
        registry().erase(it);
}

void cancelMatching(const NSObject* object, const std::string* key)
{
    auto it = registry().find(object);
    if (it == registry().end())
        return;
    std::vector<RunLoop::TimerID> ids;
    auto& list = it->second;
    for (auto p = list.begin(); p != list.end();) {
        // A null key matches every request; an empty string matches only requests made with an
        // empty key, unlike in pendingCount.
        if (!key || p->first == *key) {
            ids.push_back(p->second);
            p = list.erase(p);
        } else {
            ++p;
        }
    }
    if (list.empty())
        registry().erase(it);
    // Cancelling may release the object, whose destructor may cancel again: the registry is already
    // consistent here.
    for (auto id : ids)
        RunLoop::main().cancel(id);
}

} // namespace

namespace NSObjectPerform {

void performAfterDelay(const std::shared_ptr<NSObject>& object, const std::string& key, double delay, std::function<void()> fn)
{
    if (!object || !fn)
        return;
    // The closure needs its own timer id, which is known only once schedule returns, so it reads
    // the id from this shared slot, filled right after.
    auto idSlot = std::make_shared<RunLoop::TimerID>(0);
    const NSObject* raw = object.get();
    RunLoop::TimerID id = RunLoop::main().schedule(currentClock().now() + std::max(0.0, delay), 0, { NSDefaultRunLoopMode },
        [object, raw, idSlot, fn = std::move(fn)] {
            // Forgotten first, so that fn can request the same key again without its new record
            // being mixed up with this one.
            forget(raw, *idSlot);
            fn();
        });
    *idSlot = id;
    registry()[raw].emplace_back(key, id);
}

void cancelPreviousPerformRequests(const NSObject* object, const std::string& key) { cancelMatching(object, &key); }
void cancelPreviousPerformRequests(const NSObject* object) { cancelMatching(object, nullptr); }

size_t pendingCount(const NSObject* object, const std::string& key)
{
    auto it = registry().find(object);
    if (it == registry().end())
        return 0;
    size_t n = 0;
    for (const auto& p : it->second)
        if ((key.empty() || p.first == key) && RunLoop::main().isScheduled(p.second))
            ++n;
    return n;
}

// Drops the records only; timers are not cancelled here.
void reset() { registry().clear(); }

} // namespace NSObjectPerform
