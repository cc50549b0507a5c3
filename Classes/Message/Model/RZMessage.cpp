/*
 * Derives what a notice row displays, its relative time and text height, and lists the fields that
 * are mapped to and from dictionaries. Both values are computed afresh on each call, so they
 * follow the clock, the screen width and the current content.
 */
#include <Message/Model/RZMessage.h>

#include <Main/Category/NSDateQX.h>
#include <UIKit/NSStringDrawing.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIScreen.h>

#include <cfloat>

std::optional<std::string> RZMessage::time(const NSDate& now) const
{
    if (!creatat)
        return std::nullopt;
    // The store wrote the device's own wall clock: read back in the device's zone.
    auto moment = NSDateFormatter("yyyy-MM-dd HH:mm:ss", NSTimeZone::systemTimeZone(), "en_US").dateFromString(*creatat);
    if (!moment)
        return std::nullopt;
    return NSDateQX::relativeTimeText(*moment, now);
}

// A screen 320 wide gives 240 points and one 375 wide gives 281.25.
double RZMessage::measuringWidth() { return UIScreen::mainScreen()->bounds().size.width * 240 / 320; }

// The height limit is practically unbounded, so only the width makes the text wrap. Missing
// content is measured as an empty string.
double RZMessage::textHeight()
{
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", 13);
    const NSAttributes attributes { { NSFontAttributeName, font ? font : UIFont::systemFontOfSize(13) } };
    const CGRect r = NSStringDrawing::boundingRectWithSize(Content.value_or(""), CGSizeMake(measuringWidth(), double(FLT_MAX)),
        NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingUsesFontLeading | NSStringDrawingTruncatesLastVisibleLine, attributes);
    _textHeight = r.size.height;
    return _textHeight;
}

const BNXFieldTable<RZMessage>& RZMessage::fieldTable()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid. Keys
    // differ by case: "Url" and "url" fill two separate fields. Display values such as
    // messageHeight and _textHeight are not listed and so take no part in the mapping.
    static const auto table = BNXFieldTable<RZMessage>()
                                  .field("creatat", &RZMessage::creatat)
                                  .field("Title", &RZMessage::Title)
                                  .field("Content", &RZMessage::Content)
                                  .field("Thumbnail", &RZMessage::Thumbnail)
                                  .field("Url", &RZMessage::Url)
                                  .field("type", &RZMessage::type)
                                  .field("user", &RZMessage::user)
                                  .field("text", &RZMessage::text)
                                  .field("icon", &RZMessage::icon)
                                  .field("d", &RZMessage::d)
                                  .field("activeText", &RZMessage::activeText)
                                  .field("workGuid", &RZMessage::workGuid)
                                  .field("url", &RZMessage::url)
                                  .field("Read", &RZMessage::Read)
                                  .field("userInfo", &RZMessage::userInfo)
                                  .field("isSystemMessage", &RZMessage::isSystemMessage);
    return table;
}
