#pragma once
// The reachability monitor: the device's network status as the status bar shows it (the device
// facts' network type, Foundation/Device.h), watched on the main run loop; observers hear of changes.
#include <Foundation/NSObject.h>
#include <Foundation/RunLoop.h>

#include <functional>
#include <memory>
#include <string>

enum class NetworkStatus { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

class Reachability : public NSObject {
public:
    // The monitor the shared server client starts.
    static std::shared_ptr<Reachability> sharedReachability();
    static std::shared_ptr<Reachability> create();

    // Starts watching: re-reads the network type every `interval` seconds of the run loop's clock and
    // calls `onChange` (main queue) when the status or the network type changed. Main thread.
    void startNotifier(double interval = 2.0);
    void stopNotifier();
    bool isNotifying() const { return m_timer != 0; }

    NetworkStatus currentReachabilityStatus() const;
    bool isReachable() const { return currentReachabilityStatus() != NetworkStatus::NotReachable; }
    // "WIFI", "2G", "3G", "4G", "LTE" or "notReachable": the text the device query and the log
    // records carry.
    std::string networkType() const;
    // Reads the facts now and notifies when they changed (hosts call it after changing the facts).
    void refresh();

    std::function<void(NetworkStatus, const std::string& networkType)> onChange;

    static NetworkStatus statusForNetworkType(const std::string& type);

protected:
    Reachability() = default;

private:
    RunLoop::TimerID m_timer = 0;
    std::string m_lastType;
};
