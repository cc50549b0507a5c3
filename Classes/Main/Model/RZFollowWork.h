#pragma once
// One item of the following feed.
#include <Foundation/NSDate.h>
#include <Main/Model/RZFans.h>
#include <Main/Model/RZTotal.h>
#include <Relationship/Model/RZComment.h>

class NSAttributedString;

struct RZFollowWork {
    std::shared_ptr<RZUser> User;
    std::shared_ptr<RZTotal> Total;
    std::optional<std::string> Id;            // paging cursor
    std::optional<std::string> ThumbnailUrl;
    std::optional<std::string> _CreateAt;     // key "CreateAt": the time as sent; CreateAt() shows it
    int64_t RelateId = 0;                     // the work
    std::optional<std::string> Title;
    std::optional<std::string> Description;
    std::optional<std::string> PreviewImgUrl; // preview picture URLs joined by ","
    std::vector<std::shared_ptr<RZFans>> Likes;
    std::vector<std::shared_ptr<RZComment>> Comments;

    bool gooding = false; // device only: a like request is under way
    double rowHeight = 0, titleHeight = 0; // measured by the feed's cells
    double measuredWidth = 0;              // the screen width rowHeight was measured for
    std::shared_ptr<NSAttributedString> accessText; // built once by the feed's cells

    // The relative time text of the stored time; nil stays nil, an unreadable text is returned as
    // it is. The stored text is not changed.
    std::optional<std::string> CreateAt(const NSDate& now = NSDate::date()) const;
    // The work's public page: the main service base and RelateId joined by "/".
    std::string url(const std::string& mainServiceBase) const;
    // PreviewImgUrl split at ",".
    std::vector<std::string> thumArray() const;

    static const BNXFieldTable<RZFollowWork>& fieldTable();
};
