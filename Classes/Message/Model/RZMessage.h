#pragma once
// One system notification from the main service's notice list, as the store keeps it, and what the
// notice row derives from it: the relative time of the moment it was first stored, and the height of
// its text.
#include <Foundation/Json.h>
#include <Foundation/NSDate.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>

#include <memory>
#include <optional>
#include <string>

class UIColor;

struct RZMessage {
    // Local time ("yyyy-MM-dd HH:mm:ss", the device's zone) at which the store first kept the notice.
    std::optional<std::string> creatat;
    std::optional<std::string> Title;   // carried; the row does not show it
    std::optional<std::string> Content;
    std::optional<std::string> Thumbnail;
    std::optional<std::string> Url;     // carried; nothing opens it

    // Fields the mapping fills when a notice carries keys of these names; nothing reads them.
    int64_t type = 0;
    std::optional<std::string> user;
    std::optional<std::string> text;
    std::optional<std::string> icon;
    std::optional<std::string> d;
    std::optional<std::string> activeText;
    std::optional<std::string> workGuid;
    std::optional<std::string> url;
    double Read = 0;
    Json userInfo;
    bool isSystemMessage = false;

    // Display state (memory only).
    std::optional<std::string> messageText;
    double messageHeight = 0;
    std::shared_ptr<UIColor> edgeNomColor;
    std::shared_ptr<UIColor> edgeReadColor;

    // The relative time of creatat, read in the device's zone ("刚刚", "3小时前", "昨天", "MM/dd",
    // "yy/MM/dd"); nullopt when creatat is missing or cannot be read.
    std::optional<std::string> time(const NSDate& now = NSDate::date()) const;
    // The height of Content at 13 points in the notice column (screen width × 240 / 320), the
    // column the row's text label has; measured at every read and kept in _textHeight.
    double textHeight();
    double _textHeight = 0;
    static double measuringWidth();

    static const BNXFieldTable<RZMessage>& fieldTable();
};
