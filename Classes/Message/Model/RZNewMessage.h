#pragma once
// One interaction message (a like, comment or reply on one of the user's works) as the message
// service sends it and the store keeps it, and what the message row derives from it: the title line,
// the relative time and the height of the comment text.
//
// Stored values sit in the underscored fields (key without the underscore); the plain-named methods
// compute from them. The stored form of a read message (`storedDictionary`) carries the normalised
// time, the relative time of that moment and the measured height, as the row showed them.
#include <Foundation/NSDate.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>

#include <memory>
#include <optional>
#include <string>

class NSMutableAttributedString;

struct RZMessageCommenter {
    int64_t Id = 0;
    std::optional<std::string> Nickname;
    std::optional<std::string> HeadPhoto;
    static const BNXFieldTable<RZMessageCommenter>& fieldTable();
};

struct RZMessageWork {
    int64_t Id = 0;
    std::optional<std::string> Title;
    std::optional<std::string> Thumbnail;
    static const BNXFieldTable<RZMessageWork>& fieldTable();
};

struct RZMessageComment {
    std::optional<std::string> Content;
    int64_t Type = 0; // 1 like, 2 comment, 3 reply
    // The service's moment in UTC: "yyyy-MM-ddTHH:mm:ss" with a longer tail, or already normalised.
    std::optional<std::string> _CreateAt;
    // Kept in stored dictionaries only; never read back (the relative time follows the clock).
    std::optional<std::string> _SelfCeateAt;
    // Display height of Content in points; 0 means not yet measured.
    double _contentHeight = 0;

    // The stored time with every "T" turned into a blank, cut to its first 19 characters
    // ("yyyy-MM-dd HH:mm:ss"); a shorter text is kept as it is. nullopt when none is stored.
    std::optional<std::string> CreateAt() const;
    // The relative time of CreateAt: the text read as the service's UTC moment and worded in the
    // device's calendar ("刚刚", "5分钟前", "昨天", "07/01", "14/12/31"). A text shorter than a date
    // and a time, or one that cannot be read, is shown as it stands; no time gives nullopt.
    std::optional<std::string> SelfCeateAt(const NSDate& now = NSDate::date()) const;
    // The height of Content at 14 points in the row's text column (screen width × 220 / 320),
    // measured on the first read that finds 0 and kept; an empty text gives 15.
    double contentHeight();
    // The width contentHeight measures in, on the current screen.
    static double measuringWidth();

    static const BNXFieldTable<RZMessageComment>& fieldTable();
};

struct RZNewMessage {
    std::shared_ptr<RZMessageCommenter> Commenter;
    std::shared_ptr<RZMessageComment> Comment;
    std::shared_ptr<RZMessageWork> Work;
    bool readed = false;
    std::optional<std::string> selfId; // the message's row key in the store

    // "<nickname>  赞了" (评论了, 回复了), the name at 14 points in RGB (25, 26, 27), the verb in
    // RGB (142, 145, 147); "佚名" without a commenter or nickname. Built on first read and kept.
    std::shared_ptr<NSMutableAttributedString> selfTitle();
    std::shared_ptr<NSMutableAttributedString> _selfTitle;
    // The verb of a comment type, with its two leading blanks; "" for a type that is none of the three.
    static std::string verbOfType(int64_t type);

    // The dictionary the store keeps for this message: every field, with CreateAt normalised,
    // SelfCeateAt as worded now and contentHeight measured (the title line is never stored).
    Json storedDictionary(const NSDate& now = NSDate::date());
    // The same form as JSON text (what the store keeps), written without building the dictionary.
    std::string storedText(const NSDate& now = NSDate::date());

    static const BNXFieldTable<RZNewMessage>& fieldTable();
};
