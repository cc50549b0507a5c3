#pragma once
// One comment on a work: its author, text, identifier, creation time and the user it answers, and
// what the comment views derive from it: the relative time text, three styled texts in the comment
// font and colours, and the measured heights of the comment row's text.
//
// The styled texts and heights are built once, on first read, and kept (tables ask for them on every
// pass); changing Content or the users afterwards does not rebuild them. The relative time text is
// computed on every read, so it follows the clock.
#include <Foundation/NSDate.h>
#include <Main/Model/RZUser.h>

#include <memory>
#include <optional>
#include <string>

class NSMutableAttributedString;

struct RZComment {
    std::shared_ptr<RZUser> User;
    std::optional<std::string> Content;
    std::optional<std::string> Id;
    // "yyyy-MM-dd", one separator and "HH:mm:ss": the service's moment in UTC.
    std::optional<std::string> CreateAt;
    std::shared_ptr<RZUser> ReplyUser;

    // --- Derived (memory only) ---
    // The relative time text of `now`. The first read turns the separator (the 11th character) into
    // a blank and keeps that in CreateAt; a text shorter than that is shown as it stands. The moment is
    // CreateAt read as UTC, and the today / yesterday / year tests and the "MM/dd" / "yy/MM/dd" texts
    // come from that moment in the device's calendar. A text that cannot be read is shown as it
    // stands; a missing CreateAt gives "".
    std::string SelfCreatat(const NSDate& now = NSDate::date());
    // `date` plus the local zone's offset from UTC at that date.
    static NSDate getNowDateFromatAnDate(const NSDate& date);

    // The content alone, 13 points, line spacing 2, no colour of its own (the comment row's text).
    std::shared_ptr<NSMutableAttributedString> comText();
    void setComText(std::shared_ptr<NSMutableAttributedString> text) { _comText = std::move(text); }
    // "<nickname>: <content>" at 11 points, line spacing 5, the nickname in the nickname colour and
    // the rest dark (the home feed's lines). "佚名" stands for a missing nickname.
    std::shared_ptr<NSMutableAttributedString> commentText();
    void setCommentText(std::shared_ptr<NSMutableAttributedString> text) { _commentText = std::move(text); }
    // "回复 <answered user's nickname>: <content>" at 13 points, line spacing 2, the nickname in the
    // nickname colour and the rest dark (an answer's text in the comment row).
    std::shared_ptr<NSMutableAttributedString> replyText();
    void setReplyText(std::shared_ptr<NSMutableAttributedString> text) { _replyText = std::move(text); }

    // The heights of the comment row's text column (screen width - 67), measured on a read that finds
    // 0 stored; a stored non-zero height is returned unchanged (the home feed stores its own).
    double textHeight();
    void setTextHeight(double height) { _textHeight = height; }
    double replyTextHeight();
    void setReplyTextHeight(double height) { _replyTextHeight = height; }
    // The width the heights are measured in.
    static double measuringWidth();

    double _textHeight = 0;
    double _replyTextHeight = 0;
    std::shared_ptr<NSMutableAttributedString> _comText;
    std::shared_ptr<NSMutableAttributedString> _commentText;
    std::shared_ptr<NSMutableAttributedString> _replyText;

    static const BNXFieldTable<RZComment>& fieldTable();
};
