#pragma once
// One event topic of "/HotWorks/GetWorkEvents": its rule text (what a work is filed under), a
// summary and the start time, shown relative to now.
#include <Foundation/NSDate.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>

#include <cstdint>
#include <optional>
#include <string>

struct RZFolioTopic {
    int64_t Status = 0;
    std::optional<std::string> _StartTime; // key "StartTime": as sent; StartTime() gives its normal form
    int64_t Id = 0;
    std::optional<std::string> Duration;
    std::optional<std::string> Summary;
    std::optional<std::string> Title;
    std::optional<std::string> EventWorkRule;
    std::optional<std::string> EndTime;
    // Height of the summary text, measured on the first textHeight() and kept (0: not yet).
    double _textHeight = 0;

    // The start time in normal form: a "/Date(ms)/" text gives the bare count; an ISO text has its
    // "T" (index 10) made a blank; a shorter text stays as it is.
    std::optional<std::string> StartTime() const;
    // The relative time text of the start ("刚刚", "5分钟前", "3小时前", "昨天", "MM/dd", "yy/MM/dd").
    // Service times are true instants: a millisecond count is one, and an ISO text without an offset
    // is the service's UTC time. None without a start time or for a text under 11 characters; a
    // longer text that is no time comes back unchanged.
    std::optional<std::string> creatat(const NSDate& now = NSDate::date()) const;
    // The summary's height in "FZLanTingHei-L-GBK" 13 within 215 × W / 320 (0 for no summary).
    double textHeight();

    static const BNXFieldTable<RZFolioTopic>& fieldTable();
};
