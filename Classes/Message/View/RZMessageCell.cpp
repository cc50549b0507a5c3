/*
 * Builds the three labels of a notice row once, refills them for each notice and strokes the
 * timeline behind them by hand. initWithStyle creates the labels, so setSystemmessage, which
 * writes to them, needs a cell made through it. The label frames chain downwards from the time
 * label, and only the last one changes height with the notice.
 */
#include <Message/View/RZMessageCell.h>

#include <CoreGraphics/CGContext.h>
#include <Message/Model/RZMessage.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>

#include <cmath>

namespace {

std::shared_ptr<UIFont> appFont(double size)
{
    // Where the named font is not installed the lookup gives null, and the system font of the same
    // size takes its place.
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

std::shared_ptr<UIColor> rgb(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

} // namespace

RZMessageCell::RZMessageCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
}

std::shared_ptr<RZMessageCell> RZMessageCell::initWithStyle(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier)
{
    auto cell = makeObject<RZMessageCell>(style, reuseIdentifier);
    cell->setup();
    cell->stupSubViews();
    CGRect content = cell->contentView()->frame();
    content.size.width = UIScreen::mainScreen()->bounds().size.width;
    cell->contentView()->setFrame(content);
    return cell;
}

void RZMessageCell::stupSubViews()
{
    const double W = UIScreen::mainScreen()->bounds().size.width;
    auto content = contentView();

    timeLabel = UILabel::create(CGRectMake(56, 16, 100, 12));
    timeLabel->setFont(appFont(12));
    timeLabel->setTextColor(UIColor::grayColor());
    timeLabel->setBackgroundColor(UIColor::clearColor());
    content->addSubview(timeLabel);

    messageLabel = UILabel::create(CGRectMake(timeLabel->frame().origin.x, CGRectGetMaxY(timeLabel->frame()) + 12, 100, 14));
    messageLabel->setText(std::string("系统消息"));
    messageLabel->setFont(appFont(14));
    messageLabel->setTextAlignment(NSTextAlignmentLeft);
    messageLabel->setTextColor(rgb(0xFE, 0x24, 0x54));
    messageLabel->setBackgroundColor(UIColor::clearColor());
    content->addSubview(messageLabel);

    // The text starts at y 62: the time ends at 28, the title runs from 40 to 54, and 8 points
    // follow. On a 320 point wide screen it is 240 wide. A row of textHeight + 77 leaves 15 points
    // under the text.
    deLabel = UILabel::create(CGRectMake(messageLabel->frame().origin.x, CGRectGetMaxY(messageLabel->frame()) + 8, W * 240 / 320, 50));
    deLabel->setFont(appFont(13));
    deLabel->setTextColor(rgb(0x19, 0x1A, 0x1B));
    deLabel->setNumberOfLines(0);
    deLabel->setBackgroundColor(UIColor::clearColor());
    content->addSubview(deLabel);
}

void RZMessageCell::setSystemmessage(const std::shared_ptr<RZMessage>& n)
{
    // A null notice is still stored, but the labels keep their former text.
    systemmessage = n;
    if (!n)
        return;
    timeLabel->setText(n->time());
    deLabel->setText(n->Content);
    // The label is measured in its own font and column, the height the list gives the row.
    CGRect text = deLabel->frame();
    text.size.height = n->textHeight();
    deLabel->setFrame(text);
    setNeedsDisplay();
}

void RZMessageCell::drawRect(CGRect rect)
{
    auto ctx = UIGraphicsGetCurrentContext();
    if (!ctx)
        return;
    const double grey = 0x8E / 255.0, green = 0x91 / 255.0, blue = 0x93 / 255.0;
    CGContextSetLineCap(ctx, kCGLineCapButt);
    // A white line over the top edge.
    CGContextSetLineWidth(ctx, 1);
    CGContextSetRGBStrokeColor(ctx, 1, 1, 1, 1);
    CGContextMoveToPoint(ctx, 0, 0);
    CGContextAddLineToPoint(ctx, rect.size.width, 0);
    CGContextStrokePath(ctx);
    // The branch from the timeline to the circle beside the time.
    CGContextSetRGBStrokeColor(ctx, grey, green, blue, 1);
    CGContextMoveToPoint(ctx, 19.5, 21);
    CGContextAddLineToPoint(ctx, 44.5, 21);
    CGContextStrokePath(ctx);
    // Stroking the branch emptied the current path, so the arc starts a new one and no line joins
    // the two. The circle spans x 43.5 to 51.5, which the branch, ending at 44.5, reaches.
    CGContextAddArc(ctx, 47.5, 21, 4, 0, 2 * M_PI, 0);
    CGContextStrokePath(ctx);
    // The timeline itself, dashed, through the whole row.
    const CGFloat dash[] = { 1, 1 };
    // The dash pattern stays set for later strokes, so the solid lines have to come first.
    CGContextSetLineDash(ctx, 0, dash, 2);
    CGContextSetLineWidth(ctx, 0.5);
    CGContextMoveToPoint(ctx, 19, 0);
    CGContextAddLineToPoint(ctx, 19, UIScreen::mainScreen()->bounds().size.height);
    CGContextStrokePath(ctx);
}
