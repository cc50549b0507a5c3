/*
 * Keeps one process-wide set of facts behind one mutex; current() hands out a copy, so facts
 * already read do not change when a host later sets, updates or resets them.
 */
#include <Foundation/Device.h>

#include <Foundation/NSString.h>

#include <mutex>

namespace {
std::mutex& deviceMutex()
{
    static std::mutex m;
    return m;
}
DeviceFacts& facts()
{
    static DeviceFacts f;
    return f;
}
} // namespace

namespace Device {

DeviceFacts current()
{
    std::lock_guard lock(deviceMutex());
    return facts();
}

void set(const DeviceFacts& f)
{
    std::lock_guard lock(deviceMutex());
    facts() = f;
}

void update(const std::function<void(DeviceFacts&)>& change)
{
    if (!change)
        return;
    // The callback runs with this non-recursive mutex held, so it must work through its argument
    // and not call back into current() or set().
    std::lock_guard lock(deviceMutex());
    change(facts());
}

void reset() { set(DeviceFacts {}); }

double systemVersionNumber()
{
    // "10.3.1" reads 10.3, as the platform's doubleValue of the text does.
    return NSString::doubleValue(current().systemVersion);
}

bool isKnownNetworkType(const std::string& type)
{
    for (const char* t : { "WIFI", "2G", "3G", "4G", "LTE", "notReachable" })
        if (type == t)
            return true;
    return false;
}

} // namespace Device
