#pragma once
// Delayed calls on an object, cancellable (performSelector:withObject:afterDelay: and
// cancelPreviousPerformRequestsWithTarget:). The "selector" is a key the caller names; the call runs
// on the main run loop in the default mode (so not while a scroll view tracks), a zero delay meaning
// the next turn. The object is kept alive until its call runs or is cancelled, as on the platform.
// Main thread only.
#include <Foundation/NSObject.h>

#include <functional>
#include <memory>
#include <string>

namespace NSObjectPerform {

// Runs `fn` after `delay` seconds unless cancelled. Several requests with one key may be pending.
void performAfterDelay(const std::shared_ptr<NSObject>& object, const std::string& key, double delay, std::function<void()> fn);
// Cancels the pending requests of `object` with `key`.
void cancelPreviousPerformRequests(const NSObject* object, const std::string& key);
// Cancels every pending request of `object`.
void cancelPreviousPerformRequests(const NSObject* object);
// Pending requests of `object` (with `key` when not empty).
size_t pendingCount(const NSObject* object, const std::string& key = {});
// Forgets every pending request (between tests, after the run loop was reset).
void reset();

} // namespace NSObjectPerform
