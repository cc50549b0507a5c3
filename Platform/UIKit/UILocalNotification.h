#pragma once
// A notification the app schedules for the user at a time (or presents now).
#include <Foundation/Json.h>
#include <Foundation/NSDate.h>
#include <Foundation/NSObject.h>

#include <memory>
#include <optional>
#include <string>

class UILocalNotification : public NSObject {
public:
    static std::shared_ptr<UILocalNotification> create() { return makeObject<UILocalNotification>(); }

    std::optional<NSDate> fireDate;
    std::optional<std::string> alertBody;
    std::optional<std::string> alertAction;
    std::optional<std::string> soundName;
    long applicationIconBadgeNumber = 0;
    Json userInfo;

protected:
    UILocalNotification() = default;
};
