#pragma once
// Stand-in for the Umeng push service: start with the app key (and the launch options), the automatic
// alert and badge clearing switches, the device token, received notifications, click reports, and the
// user's alias. Nothing leaves the device; every call is recorded and the alias answer can be scripted.
#include <Foundation/Json.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class UMPush {
public:
    static void startWithAppkey(const std::string& appKey, const Json& launchOptions = nullptr);
    static void setAutoAlert(bool on);
    static void setBadgeClear(bool on);
    static void registerDeviceToken(const std::string& deviceToken);
    static void didReceiveRemoteNotification(const Json& userInfo);
    static void sendClickReportForRemoteNotification(const Json& userInfo);
    // Registers `alias` of `type` for this device; `response` (optional) runs on the main queue with
    // the service's answer and an error text (empty on success).
    static void addAlias(const std::string& alias, const std::string& type, std::function<void(const Json& response, const std::string& error)> response = nullptr);
    // Unregisters `alias` of `type` for this device (pushes for it stop coming); `response` as for
    // addAlias.
    static void removeAlias(const std::string& alias, const std::string& type, std::function<void(const Json& response, const std::string& error)> response = nullptr);

    // --- The stand-in's side ---
    struct Call {
        std::string kind;   // "start", "autoAlert", "badgeClear", "deviceToken", "receive", "clickReport", "alias", "removeAlias"
        std::string value;  // key, "1"/"0", token, alias
        std::string type;   // alias type
        Json payload;       // notification or launch options
    };
    static const std::vector<Call>& calls();
    static const std::string& appKey();
    static bool autoAlert();
    static bool badgeClear();
    // The aliases registered now (alias, type), in the order they were added; a failed registration
    // adds none.
    static std::vector<std::pair<std::string, std::string>> aliases();
    // The error text the next alias registrations answer with (empty: success).
    static void setAliasError(const std::string& error);
    static void reset();
};
