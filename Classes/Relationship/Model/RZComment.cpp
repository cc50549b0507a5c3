#include <Relationship/Model/RZComment.h>

#include <Foundation/NSString.h>
#include <Main/Category/NSDateQX.h>
#include <UIKit/NSAttributedString.h>
#include <UIKit/NSParagraphStyle.h>
#include <UIKit/NSStringDrawing.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIScreen.h>

#include <cfloat>

namespace {

constexpr const char* kNoName = "佚名";

std::shared_ptr<UIFont> commentFont(double size)
{
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

std::shared_ptr<UIColor> darkText() { return UIColor::colorWithRed(25 / 255.0, 26 / 255.0, 27 / 255.0, 1.0); }
std::shared_ptr<UIColor> nicknameColour() { return UIColor::colorWithRed(254 / 255.0, 36 / 255.0, 84 / 255.0, 0.8); }

std::shared_ptr<NSParagraphStyle> leftStyle(double lineSpacing)
{
    auto style = NSParagraphStyle::defaultParagraphStyle();
    style->alignment = NSTextAlignmentLeft;
    style->lineSpacing = lineSpacing;
    return style;
}

// The attributes the comment row's text is shown and measured with; made once (records are made
// and measured on the main thread only), and never changed.
const NSAttributes& rowAttributes()
{
    static const NSAttributes attributes { { NSFontAttributeName, commentFont(13) }, { NSParagraphStyleAttributeName, leftStyle(2) } };
    return attributes;
}

std::string nicknameOf(const std::shared_ptr<RZUser>& user)
{
    return user && user->Nickname && !user->Nickname->empty() ? *user->Nickname : std::string(kNoName);
}

double measure(const std::string& text)
{
    const CGRect r = NSStringDrawing::boundingRectWithSize(text, CGSizeMake(RZComment::measuringWidth(), double(FLT_MAX)),
        NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingUsesFontLeading | NSStringDrawingTruncatesLastVisibleLine, rowAttributes());
    return r.size.height;
}

// Appends `part` in `colour` and returns the span it was placed at, so each part is coloured where
// it stands (a nickname that also occurs in the prefix colours only itself).
NSRange appendPart(NSMutableAttributedString& text, const std::string& part, const std::shared_ptr<UIColor>& colour)
{
    const size_t start = text.length();
    text.appendAttributedString(NSAttributedString::create(part));
    const NSRange span { start, text.length() - start };
    if (span.length > 0)
        text.addAttribute(NSForegroundColorAttributeName, colour, span);
    return span;
}

} // namespace

std::string RZComment::SelfCreatat(const NSDate& now)
{
    if (!CreateAt)
        return {};
    std::string written = *CreateAt;
    // A text too short to hold a date, a separator and a time is no moment: shown as it stands.
    if (NSString::length(written) < 11)
        return written;
    // The service writes a "T" between date and time; the blank form is kept from here on.
    const NSRange separator = NSString::rangeOfComposedCharacterSequenceAtIndex(written, 10);
    written = NSString::stringByReplacingCharactersInRange(written, separator, " ");
    CreateAt = written;
    if (auto moment = NSDateQX::dateFromServiceText(written))
        return NSDateQX::relativeTimeText(*moment, now);
    return written;
}

NSDate RZComment::getNowDateFromatAnDate(const NSDate& date)
{
    const int offset = NSTimeZone::systemTimeZone().secondsFromGMTForDate(date) - NSTimeZone::UTC().secondsFromGMTForDate(date);
    return date.dateByAddingTimeInterval(offset);
}

std::shared_ptr<NSMutableAttributedString> RZComment::comText()
{
    if (!_comText)
        _comText = NSMutableAttributedString::create(Content.value_or(""), rowAttributes());
    return _comText;
}

std::shared_ptr<NSMutableAttributedString> RZComment::commentText()
{
    if (!_commentText) {
        auto text = NSMutableAttributedString::create();
        appendPart(*text, nicknameOf(User), nicknameColour());
        appendPart(*text, ": " + Content.value_or(""), darkText());
        text->addAttributes({ { NSFontAttributeName, commentFont(11) }, { NSParagraphStyleAttributeName, leftStyle(5) } }, NSRange { 0, text->length() });
        _commentText = text;
    }
    return _commentText;
}

std::shared_ptr<NSMutableAttributedString> RZComment::replyText()
{
    if (!_replyText) {
        auto text = NSMutableAttributedString::create();
        appendPart(*text, "回复 ", darkText());
        appendPart(*text, nicknameOf(ReplyUser), nicknameColour());
        appendPart(*text, ": " + Content.value_or(""), darkText());
        text->addAttributes(rowAttributes(), NSRange { 0, text->length() });
        _replyText = text;
    }
    return _replyText;
}

double RZComment::measuringWidth() { return UIScreen::mainScreen()->bounds().size.width - 67; }

double RZComment::textHeight()
{
    if (_textHeight == 0)
        _textHeight = measure(Content.value_or(""));
    return _textHeight;
}

double RZComment::replyTextHeight()
{
    // The characters replyText holds, measured without building the styled text.
    if (_replyTextHeight == 0)
        _replyTextHeight = _replyText ? measure(_replyText->string()) : measure("回复 " + nicknameOf(ReplyUser) + ": " + Content.value_or(""));
    return _replyTextHeight;
}

const BNXFieldTable<RZComment>& RZComment::fieldTable()
{
    static const auto table = BNXFieldTable<RZComment>()
                                  .field("User", &RZComment::User)
                                  .field("Content", &RZComment::Content)
                                  .field("Id", &RZComment::Id)
                                  .field("CreateAt", &RZComment::CreateAt)
                                  .field("ReplyUser", &RZComment::ReplyUser);
    return table;
}
