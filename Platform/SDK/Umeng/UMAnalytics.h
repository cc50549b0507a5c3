#pragma once
// Stand-in for the Umeng analytics service: start with the app key, the app version, page begin and
// end, events, and the online configuration (the runtime switches the service hands out). Nothing
// leaves the device: every call is recorded, and tests script the online configuration.
#include <Foundation/Json.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class UMAnalytics {
public:
    static void startWithAppkey(const std::string& appKey);
    static void setAppVersion(const std::string& version);
    static void beginLogPageView(const std::string& pageName);
    static void endLogPageView(const std::string& pageName);
    static void event(const std::string& eventId);
    static void event(const std::string& eventId, const std::string& label);

    // Fetches the online configuration; `done` runs on the main queue in a later turn with every
    // parameter (an empty object when the service gave none). Without `done` the values only land.
    static void updateOnlineConfig(std::function<void(const Json& params)> done = nullptr);
    // A parameter of the last fetched configuration, as text; nullopt when absent.
    static std::optional<std::string> getConfigParams(const std::string& key);

    // --- The stand-in's side ---
    struct Call {
        std::string kind;   // "start", "version", "beginPage", "endPage", "event", "onlineConfig"
        std::string name;   // the key, version, page name or event id
        std::string label;
    };
    static const std::vector<Call>& calls();
    // Pages begun and not yet ended, in order.
    static std::vector<std::string> openPages();
    static const std::string& appKey();
    // What the service will answer at the next fetch.
    static void setOnlineConfig(const Json& params);
    static void reset();
};
