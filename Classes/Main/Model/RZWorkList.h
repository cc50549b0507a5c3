#pragma once
// One work as the service lists it (own and other users' lists, discover, topics, search).
#include <Foundation/NSDate.h>
#include <Main/Model/RZFans.h>
#include <Main/Model/RZTotal.h>

struct RZWorkList {
    int64_t ID = 0;                          // work ID; paging cursor of the users' lists
    int64_t MID = 0;                         // paging cursor of the discover list
    std::optional<std::string> Guid;
    std::optional<std::string> Uri;          // key "Url", then "Uri"
    int64_t Public = 0;                      // visibility: 1 everyone, 2 only me, 3 friends, 4 password
    int64_t ThemeId = 0;
    std::optional<std::string> Title;
    std::optional<std::string> Description;
    std::optional<std::string> Thumbnail;    // key "ThumbnailUrl", then "Thumbnail"
    std::optional<std::string> thumbImage;   // local cover file, device only
    std::optional<std::string> CreateAt;     // as the service sends it
    std::optional<std::string> creatat;      // relative time text for the player overlay
    bool PraiseEnable = false;
    int64_t EditorVer = 0;
    std::shared_ptr<RZUser> User;
    std::shared_ptr<RZTotal> Total;
    std::vector<std::shared_ptr<RZFans>> likes;

    bool isDay = false; // set by day(): today or yesterday

    // "今天" or "昨天" (both set isDay), else the two-digit day of the month (clears isDay); "" when
    // CreateAt cannot be read.
    std::string day(const NSDate& now = NSDate::date());
    // "" for today and yesterday, else the month number followed by "月".
    std::string month(const NSDate& now = NSDate::date()) const;

    static const BNXFieldTable<RZWorkList>& fieldTable();
};
