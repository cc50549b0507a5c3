/*
 * Turns a raw interaction message into what its row shows, namely a styled title, a readable time
 * and a text height, and produces the form that is stored. The title and the height are kept after
 * the first read, while the relative time is worked out from the clock on each call. Both storing
 * methods first write the derived values into the comment's own fields, so storing a message
 * changes it. The field tables at the end decide which fields take part in the mapping.
 */
#include <Message/Model/RZNewMessage.h>

#include <Foundation/NSString.h>
#include <Main/Category/NSDateQX.h>
#include <UIKit/NSAttributedString.h>
#include <UIKit/NSStringDrawing.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIScreen.h>

#include <cfloat>

namespace {

constexpr const char* kNoName = "佚名";

std::shared_ptr<UIFont> messageFont(double size)
{
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

} // namespace

std::optional<std::string> RZMessageComment::CreateAt() const
{
    if (!_CreateAt)
        return std::nullopt;
    // "2015-07-01T08:30:00.123" becomes "2015-07-01 08:30:00", exactly 19 characters. Text already
    // in that form passes through unchanged, so the result can be written back to _CreateAt and
    // normalised again without harm.
    std::string text = NSString::stringByReplacingOccurrencesOfString(*_CreateAt, "T", " ");
    if (NSString::length(text) <= 19)
        return text;
    return NSString::substringToIndex(text, 19);
}

std::optional<std::string> RZMessageComment::SelfCeateAt(const NSDate& now) const
{
    auto written = CreateAt();
    if (!written)
        return std::nullopt;
    // A text too short for a date and a time is no moment: shown as it stands.
    if (NSString::length(*written) < 19)
        return written;
    if (auto moment = NSDateQX::dateFromServiceText(*written))
        return NSDateQX::relativeTimeText(*moment, now);
    return written;
}

// A screen 320 wide gives 220 points and one 375 wide gives 257.8125.
double RZMessageComment::measuringWidth() { return UIScreen::mainScreen()->bounds().size.width / 320 * 220; }

double RZMessageComment::contentHeight()
{
    // The kept height is not tied to the text or the screen width, so code that changes Content
    // has to set _contentHeight back to 0 to have it measured again.
    if (_contentHeight != 0)
        return _contentHeight;
    static const NSAttributes attributes { { NSFontAttributeName, messageFont(14) } };
    const CGRect r = NSStringDrawing::boundingRectWithSize(Content.value_or(""), CGSizeMake(measuringWidth(), double(FLT_MAX)),
        NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingUsesFontLeading | NSStringDrawingTruncatesLastVisibleLine, attributes);
    // Zero means not yet measured, so storing a measured 0 would repeat the work on each read; 15
    // prevents that and gives an empty comment some height.
    _contentHeight = r.size.height == 0 ? 15 : r.size.height;
    return _contentHeight;
}

std::string RZNewMessage::verbOfType(int64_t type)
{
    switch (type) {
    case 1: return "  赞了";
    case 2: return "  评论了";
    case 3: return "  回复了";
    default: return "";
    }
}

// Once built, the same title object is returned on each call. A later change of nickname or
// comment type shows only after _selfTitle is cleared.
std::shared_ptr<NSMutableAttributedString> RZNewMessage::selfTitle()
{
    if (_selfTitle)
        return _selfTitle;
    // The substitute name covers a missing commenter or nickname; a nickname that is present but
    // empty is used as it is.
    const std::string name = Commenter && Commenter->Nickname ? *Commenter->Nickname : std::string(kNoName);
    const std::string verb = verbOfType(Comment ? Comment->Type : 0);
    auto title = NSMutableAttributedString::create(name + verb);
    // Each part is styled where it stands: a nickname ending in a verb's characters stays one part.
    const size_t nameLength = NSString::length(name);
    // Attribute ranges count in NSString units, not in the bytes of the UTF-8 string. For the name
    // "Tom" and type 1 the name covers 0 to 2, and the verb, two blanks and two characters, starts
    // at 3 with length 4.
    const size_t verbLength = NSString::length(verb);
    title->addAttributes({ { NSFontAttributeName, messageFont(14) }, { NSForegroundColorAttributeName, UIColor::colorWithRed(25 / 255.0, 26 / 255.0, 27 / 255.0, 1) } },
        NSMakeRange(0, nameLength));
    // An unknown type has an empty verb, so there is no second part to style.
    if (verbLength > 0)
        title->addAttributes({ { NSFontAttributeName, messageFont(14) }, { NSForegroundColorAttributeName, UIColor::colorWithRed(142 / 255.0, 145 / 255.0, 147 / 255.0, 1) } },
            NSMakeRange(nameLength, verbLength));
    _selfTitle = title;
    return _selfTitle;
}

namespace {

// The derived values the stored form carries, set on the record's own fields.
void fixStoredValues(RZMessageComment* comment, const NSDate& now)
{
    if (!comment)
        return;
    // Overwrites the raw service time with its normalised form. SelfCeateAt normalises for itself,
    // so it gives the same wording before or after this step.
    comment->_CreateAt = comment->CreateAt();
    comment->_SelfCeateAt = comment->SelfCeateAt(now);
    (void)comment->contentHeight();
}

} // namespace

// Refreshes the comment's stored fields before converting, so a second call with a later moment
// replaces the relative time written by the first. A message without a comment is converted as it
// stands.
Json RZNewMessage::storedDictionary(const NSDate& now)
{
    fixStoredValues(Comment.get(), now);
    return NSObjectDictAndModel::toDictionary(*this, DictScope::Device);
}

// Makes the same preparation as storedDictionary, so the two forms carry the same derived values.
// The read mark is taken as it is, so a caller storing a read message sets readed beforehand.
std::string RZNewMessage::storedText(const NSDate& now)
{
    fixStoredValues(Comment.get(), now);
    return NSObjectDictAndModel::toJSONString(*this, DictScope::Device);
}

const BNXFieldTable<RZMessageCommenter>& RZMessageCommenter::fieldTable()
{
    static const auto table = BNXFieldTable<RZMessageCommenter>()
                                  .field("Id", &RZMessageCommenter::Id)
                                  .field("Nickname", &RZMessageCommenter::Nickname)
                                  .field("HeadPhoto", &RZMessageCommenter::HeadPhoto);
    return table;
}

const BNXFieldTable<RZMessageWork>& RZMessageWork::fieldTable()
{
    static const auto table = BNXFieldTable<RZMessageWork>()
                                  .field("Id", &RZMessageWork::Id)
                                  .field("Title", &RZMessageWork::Title)
                                  .field("Thumbnail", &RZMessageWork::Thumbnail);
    return table;
}

const BNXFieldTable<RZMessageComment>& RZMessageComment::fieldTable()
{
    static const auto table = BNXFieldTable<RZMessageComment>()
                                  .field("Content", &RZMessageComment::Content)
                                  .field("Type", &RZMessageComment::Type)
                                  .field("_CreateAt", &RZMessageComment::_CreateAt)
                                  .field("_SelfCeateAt", &RZMessageComment::_SelfCeateAt)
                                  .field("_contentHeight", &RZMessageComment::_contentHeight);
    return table;
}

const BNXFieldTable<RZNewMessage>& RZNewMessage::fieldTable()
{
    // _selfTitle is left out, so the styled title stays in memory and is rebuilt for a message
    // loaded from the store.
    static const auto table = BNXFieldTable<RZNewMessage>()
                                  .field("Commenter", &RZNewMessage::Commenter)
                                  .field("Comment", &RZNewMessage::Comment)
                                  .field("Work", &RZNewMessage::Work)
                                  .field("readed", &RZNewMessage::readed)
                                  .field("selfId", &RZNewMessage::selfId);
    return table;
}
