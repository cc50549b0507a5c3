/*
 * Sets up a clear table row with white title text and draws its separators by hand in drawRect.
 * The row number set through setIndex decides whether a top line is drawn as well, so a change of
 * number asks for a redraw.
 */
#include <Share/View/RZShareCell.h>

#include <CoreGraphics/CGContext.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UILabel.h>

RZShareCell::RZShareCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
}

std::shared_ptr<RZShareCell> RZShareCell::initWithStyle(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier)
{
    auto cell = makeObject<RZShareCell>(style, reuseIdentifier);
    cell->setup();
    cell->build();
    return cell;
}

void RZShareCell::build()
{
    contentView()->setBackgroundColor(UIColor::clearColor());
    setBackgroundColor(UIColor::clearColor());
    textLabel()->setTextColor(UIColor::whiteColor());
    textLabel()->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 15));
    detailTextLabel()->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 13));
}

void RZShareCell::setIndex(int64_t index)
{
    // A reused cell may go from row 0 to row 5 and must then lose its top line. Drawing happens
    // later, so it already sees the number stored below.
    if (m_index != index)
        setNeedsDisplay();
    m_index = index;
}

void RZShareCell::drawRect(CGRect)
{
    auto c = UIGraphicsGetCurrentContext();
    if (!c)
        return;
    const CGFloat w = bounds().size.width, h = bounds().size.height;
    CGContextSetLineWidth(c, 0.5);
    CGContextSetLineCap(c, kCGLineCapButt);
    CGContextSetStrokeColorWithColor(c, UIColor::colorWithRed(171 / 255.0, 171 / 255.0, 171 / 255.0, 1)->CGColor());
    if (m_index == 0) {
        CGContextMoveToPoint(c, 16, 0);
        CGContextAddLineToPoint(c, w - 15, 0);
    }
    // Each row draws its bottom line, which also divides it from the next row; only row 0 needs
    // one above. At a width of 320 it runs from 16 to 305.
    CGContextMoveToPoint(c, 16, h);
    CGContextAddLineToPoint(c, w - 15, h);
    CGContextStrokePath(c);
}
