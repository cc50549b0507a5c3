#pragma once
// Device facts: configuration values with sensible defaults, read by the app through this one
// interface and settable by hosts and tests (Device::set / Device::update). Thread-safe.
#include <functional>
#include <string>

struct DeviceFacts {
    std::string model = "iPhone7,2";          // the uname machine name of the handset
    std::string systemName = "iPhone OS";
    std::string systemVersion = "8.4";
    std::string deviceName = "iPhone";
    double screenWidth = 375;                   // points, portrait
    double screenHeight = 667;
    double screenScale = 2;
    bool landscape = false;
    std::string carrier = "中国移动";           // the SIM's carrier name; "" without a SIM
    std::string networkType = "WIFI";           // "WIFI", "2G", "3G", "4G", "LTE" or "notReachable"
    std::string timeZone = "Asia/Shanghai";     // the device's time zone (NSTimeZone::systemTimeZone)
    std::string locale = "zh_CN";               // the device's locale identifier
    std::string preferredLanguage = "zh-Hans";  // the first preferred language
    std::string identifierForVendor = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    bool hasGyroscope = true;                   // motion sensors Core Motion offers (CoreMotion/)
    bool hasAccelerometer = true;
};

namespace Device {
// A copy of the current facts.
DeviceFacts current();
void set(const DeviceFacts& facts);
// Changes some facts in place: Device::update([](DeviceFacts& d) { d.networkType = "4G"; }).
void update(const std::function<void(DeviceFacts&)>& change);
// Back to the defaults above.
void reset();
// The system version read as a number, as the app compares it ("8.4" -> 8.4, "10.3.1" -> 10.3).
double systemVersionNumber();
// True for the network types above.
bool isKnownNetworkType(const std::string& type);
} // namespace Device
