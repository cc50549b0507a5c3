/*
 * Computes heights and one styled text for feed items and stores the results on the records.
 * rowHeight is the sum that draws on titleHeight and commentHeight, so asking for a row's height
 * also fills those stored values. A stored height of 0 means not measured yet, and the screen
 * width sets both the scale and the limits for wrapping.
 */
#include <Relationship/View/RZFollowWorkMeasure.h>

#include <Main/Model/RZFollowWork.h>
#include <UIKit/NSAttributedString.h>
#include <UIKit/NSParagraphStyle.h>
#include <UIKit/NSStringDrawing.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIScreen.h>

namespace {

// The line fragment option makes the measurement wrap over several lines; without it the text
// would be measured as a single line.
constexpr unsigned kOptions = NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingUsesFontLeading | NSStringDrawingTruncatesLastVisibleLine;

double screenWidth() { return UIScreen::mainScreen()->bounds().size.width; }

std::shared_ptr<UIFont> lanTing(double size)
{
    auto f = UIFont::fontWithName("FZLanTingHei-L-GBK", size);
    return f ? f : UIFont::systemFontOfSize(size);
}

std::shared_ptr<UIColor> rgb(double r, double g, double b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

// Appends `text` in `attributes`; returns the range it took.
void append(NSMutableAttributedString& out, const std::string& text, const NSAttributes& attributes)
{
    out.appendAttributedString(NSAttributedString::create(text, attributes));
}

} // namespace

namespace RZFollowWorkMeasure {

double titleHeight(RZFollowWork& work)
{
    if (work.titleHeight != 0)
        return work.titleHeight;
    const double s = screenWidth() / 320;
    const double width = (work.PreviewImgUrl ? 250 : 150) * s;
    // A missing title is measured as an empty string. The height limit of 35 keeps a long title
    // from stretching the row.
    const CGRect r = NSStringDrawing::boundingRectWithSize(work.Title.value_or(""), CGSizeMake(width, 35), kOptions,
        NSAttributes { { NSFontAttributeName, lanTing(15) } });
    work.titleHeight = r.size.height;
    return work.titleHeight;
}

std::shared_ptr<NSAttributedString> commentText(RZComment& comment) { return comment.commentText(); }

double commentHeight(RZComment& comment)
{
    // A height stored already (this feed's own) is kept.
    if (comment._textHeight != 0)
        return comment._textHeight;
    const double s = screenWidth() / 320;
    auto para = NSParagraphStyle::defaultParagraphStyle();
    para->lineSpacing = 5;
    para->alignment = NSTextAlignmentLeft;
    // The whole line is measured, nickname included, because the prefix takes room and can push
    // the content onto a second line.
    const std::string plain = commentText(comment)->string();
    const CGRect r = NSStringDrawing::boundingRectWithSize(plain, CGSizeMake(250 * s, 32), kOptions,
        NSAttributes { { NSFontAttributeName, lanTing(11) }, { NSParagraphStyleAttributeName, para } });
    comment.setTextHeight(r.size.height);
    return comment._textHeight;
}

double rowHeight(RZFollowWork& work)
{
    const double w = screenWidth();
    // The stored height counts only for the same screen width, since the picture block and the
    // scale both depend on it.
    if (work.rowHeight != 0 && work.measuredWidth == w)
        return work.rowHeight;
    const double s = w / 320;
    double h;
    // An item without preview pictures has a fixed height, and its title and comments add nothing
    // to it.
    if (!work.PreviewImgUrl) {
        h = 105 * s;
    } else {
        // On a 320-point screen a picture unit is (320 - 29) / 3 = 97, so the fixed part is 194 +
        // 4.5 + 96 + 12 + 24 = 330.5. A title of 18 and two comments of 14 bring it to 348.5 + 23
        // + 23 = 394.5, and the closing 25 makes 419.5.
        h = ((w - 20 - 9) / 3) * 2 + 4.5 + 96 + s * 12 + titleHeight(work) + 24 * s;
        for (auto& c : work.Comments)
            if (c)
                h += commentHeight(*c) + 9;
        if (!work.Comments.empty())
            h += 25;
    }
    work.rowHeight = h;
    work.measuredWidth = w;
    return h;
}

std::shared_ptr<NSAttributedString> accessText(RZFollowWork& work)
{
    // The text is built once per item and then reused, so its counts and time are those of the
    // first call.
    if (work.accessText)
        return work.accessText;
    // An item without totals reads "0/0"; 12 visits and 3 shares read "12/3".
    const int64_t visits = work.Total ? work.Total->Visit : 0, shares = work.Total ? work.Total->Share : 0;
    const std::string counts = std::to_string(visits) + "/" + std::to_string(shares);
    auto font = lanTing(11);
    auto out = NSMutableAttributedString::create();
    append(*out, counts, { { NSFontAttributeName, font }, { NSForegroundColorAttributeName, rgb(25, 26, 27) } });
    append(*out, "  |  ", { { NSFontAttributeName, font }, { NSForegroundColorAttributeName, rgb(200, 204, 206) } });
    append(*out, work.CreateAt().value_or(""), { { NSFontAttributeName, font }, { NSForegroundColorAttributeName, rgb(142, 145, 147) } });
    work.accessText = out;
    return out;
}

} // namespace RZFollowWorkMeasure
