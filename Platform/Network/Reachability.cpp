/*
 * Polls the device facts for the network type and maps it to a status. The timer and outside
 * callers share refresh, which reports only when the type text differs from the last one seen.
 */
#include <Network/Reachability.h>

#include <Foundation/Clock.h>
#include <Foundation/Device.h>

std::shared_ptr<Reachability> Reachability::sharedReachability()
{
    static std::shared_ptr<Reachability> shared = create();
    return shared;
}

std::shared_ptr<Reachability> Reachability::create()
{
    return makeObject<Reachability>();
}

NetworkStatus Reachability::statusForNetworkType(const std::string& type)
{
    if (type == "WIFI")
        return NetworkStatus::ReachableViaWiFi;
    if (type == "2G" || type == "3G" || type == "4G" || type == "LTE")
        return NetworkStatus::ReachableViaWWAN;
    return NetworkStatus::NotReachable;
}

std::string Reachability::networkType() const
{
    std::string type = Device::current().networkType;
    return Device::isKnownNetworkType(type) ? type : std::string("notReachable");
}

NetworkStatus Reachability::currentReachabilityStatus() const
{
    return statusForNetworkType(networkType());
}

void Reachability::refresh()
{
    std::string type = networkType();
    if (type == m_lastType)
        return;
    // Stored before the callback so that a refresh called inside onChange compares equal and
    // stops.
    m_lastType = type;
    if (onChange)
        onChange(statusForNetworkType(type), type);
}

void Reachability::startNotifier(double interval)
{
    if (m_timer)
        return;
    // Taking a baseline first keeps the first tick from reporting the state already present.
    m_lastType = networkType();
    // Weak, so a running timer doesn't keep the monitor alive.
    std::weak_ptr<Reachability> weak = self<Reachability>();
    m_timer = RunLoop::main().schedule(currentClock().now() + interval, interval, { NSRunLoopCommonModes }, [weak] {
        if (auto self = weak.lock())
            self->refresh();
    });
}

void Reachability::stopNotifier()
{
    if (m_timer)
        RunLoop::main().cancel(m_timer);
    m_timer = 0;
}
