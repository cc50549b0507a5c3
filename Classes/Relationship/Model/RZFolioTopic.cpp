/*
 * Gives an event's start time in two readings and measures its summary. Both time methods work
 * from the untouched _StartTime, so neither depends on the other having run. Only textHeight
 * writes to the record, where it keeps its measurement.
 */
#include <Relationship/Model/RZFolioTopic.h>

#include <Main/Category/NSDateQX.h>
#include <UIKit/NSAttributedString.h>
#include <UIKit/NSStringDrawing.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIScreen.h>

#include <limits>

std::optional<std::string> RZFolioTopic::StartTime() const
{
    if (!_StartTime)
        return std::nullopt;
    std::string t = *_StartTime;
    if (t.find("/Date") != std::string::npos) {
        // For a text that begins with "/Date", this cut leaves "(1500)/" of "/Date(1500)/"; the
        // loop then skips "(" and the ")/" pair, giving "1500".
        t = t.size() > 5 ? t.substr(5) : std::string();
        std::string out;
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i] == '(')
                continue;
            if (t[i] == ')' && i + 1 < t.size() && t[i + 1] == '/') {
                ++i;
                continue;
            }
            out.push_back(t[i]);
        }
        return out;
    }
    // Index 10 follows the ten characters of "yyyy-MM-dd"; the length test keeps the write inside
    // the text.
    if (t.size() >= 11)
        t[10] = ' ';
    return t;
}

std::optional<std::string> RZFolioTopic::creatat(const NSDate& now) const
{
    if (!_StartTime)
        return std::nullopt;
    const bool wrapped = _StartTime->find("/Date") != std::string::npos;
    // The wrapped form is exempt from the length test because a small count is short: "/Date(5)/"
    // has only 9 characters.
    if (!wrapped && _StartTime->size() < 11)
        return std::nullopt;
    // The text as sent: NSDateQX reads both forms as the instants they are.
    return NSDateQX::relativeTimeTextOfServiceText(*_StartTime, now);
}

double RZFolioTopic::textHeight()
{
    // Zero doubles as "not measured", so a Summary changed after a non-zero result keeps the old
    // height until _textHeight is reset.
    if (_textHeight == 0 && Summary && !Summary->empty()) {
        // Scale against a 320-point wide layout: at 375 points u is about 1.17 and the text wraps
        // within about 252.
        const double u = UIScreen::mainScreen()->bounds().size.width / 320;
        const NSAttributes attributes { { NSFontAttributeName, UIFont::fontWithName("FZLanTingHei-L-GBK", 13) } };
        const unsigned options = NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingUsesFontLeading | NSStringDrawingTruncatesLastVisibleLine;
        _textHeight = NSStringDrawing::boundingRectWithSize(*Summary, CGSizeMake(215 * u, std::numeric_limits<double>::max()), options, attributes).size.height;
    }
    return _textHeight;
}

const BNXFieldTable<RZFolioTopic>& RZFolioTopic::fieldTable()
{
    static const auto table = BNXFieldTable<RZFolioTopic>()
                                  .field("Status", &RZFolioTopic::Status)
                                  .field("_StartTime", &RZFolioTopic::_StartTime)
                                  .field("Id", &RZFolioTopic::Id)
                                  .field("Duration", &RZFolioTopic::Duration)
                                  .field("Summary", &RZFolioTopic::Summary)
                                  .field("Title", &RZFolioTopic::Title)
                                  .field("EventWorkRule", &RZFolioTopic::EventWorkRule)
                                  .field("EndTime", &RZFolioTopic::EndTime);
    return table;
}
