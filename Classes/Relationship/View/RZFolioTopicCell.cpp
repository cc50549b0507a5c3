/*
 * Shows one topic per row, with a mark for selection and a height that follows the summary. create
 * builds the subviews once; setTopic fills the texts and asks for layout and drawing, which both
 * read the topic's text height. layoutSubviews places the views from it and drawRect puts the
 * closing line under the text, so the two have to use matching offsets.
 */
#include <Relationship/View/RZFolioTopicCell.h>

#include <CoreGraphics/CGContext.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>

namespace {

std::shared_ptr<UIColor> pale() { return UIColor::colorWithRed(171 / 255.0, 171 / 255.0, 171 / 255.0, 1); }
CGFloat unit() { return UIScreen::mainScreen()->bounds().size.width / 320; }

} // namespace

// The subviews are built here, after construction, and setTopic, setSelected and layoutSubviews
// use them without a null check.
std::shared_ptr<RZFolioTopicCell> RZFolioTopicCell::create()
{
    auto cell = makeObject<RZFolioTopicCell>();
    cell->setup();
    cell->build();
    return cell;
}

void RZFolioTopicCell::build()
{
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    contentView()->setBackgroundColor(UIColor::clearColor());
    iconView = UIImageView::create(CGRectMake(10, 8.5, 36, 36));
    iconView->setImage(UIImage::imageNamed("select_btn"));
    iconView->setContentMode(UIViewContentModeCenter);
    iconView->setHidden(true);
    contentView()->addSubview(iconView);

    nameLabel = UILabel::create(CGRectMake(57, 12, 180 * unit(), 14));
    nameLabel->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 15));
    contentView()->addSubview(nameLabel);

    // The height is 0 only until layoutSubviews gives the label the topic's text height.
    contentLabel = UILabel::create(CGRectMake(57, 30, 215 * unit(), 0));
    contentLabel->setNumberOfLines(0);
    contentLabel->setTextColor(pale());
    contentLabel->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 13));
    contentView()->addSubview(contentLabel);

    timeLabel = UILabel::create();
    timeLabel->setTextAlignment(NSTextAlignmentRight);
    timeLabel->setTextColor(pale());
    timeLabel->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 12));
    contentView()->addSubview(timeLabel);
}

void RZFolioTopicCell::setTopic(const std::shared_ptr<RZFolioTopic>& value)
{
    topic = value;
    nameLabel->setText(value ? value->EventWorkRule : std::nullopt);
    contentLabel->setText(value ? value->Summary : std::nullopt);
    timeLabel->setText(value ? value->creatat() : std::nullopt);
    // A new topic can change the text height, which moves both the summary's frame and the
    // hairline, so a layout pass and a redraw are both needed. Without the redraw a reused row
    // could keep the line at the old topic's height.
    setNeedsLayout();
    setNeedsDisplay();
}

void RZFolioTopicCell::setSelected(bool selected, bool animated)
{
    // The base class has to record the state too; the mark only mirrors it.
    UITableViewCell::setSelected(selected, animated);
    iconView->setHidden(!selected);
}

void RZFolioTopicCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const CGFloat u = unit();
    const CGFloat h = contentView()->bounds().size.height;
    iconView->setFrame(CGRectMake(10, h / 2 - 18, 36, 36));
    const double textHeight = topic ? topic->textHeight() : 0;
    nameLabel->setFrame(CGRectMake(57, 12, 180 * u, 14));
    // Without a summary the rule text is centred in the row: in a row 44 high its centre moves
    // from y 19 to 22.
    if (!topic || !topic->Summary || topic->Summary->empty())
        nameLabel->setCenter(CGPointMake(nameLabel->center().x, h / 2));
    contentLabel->setFrame(CGRectMake(57, 30, 215 * u, textHeight));
    // The label ends 10 points before the right edge; in a cell 320 wide on a 320-point screen it
    // runs from x 265 to 310.
    timeLabel->setFrame(CGRectMake(bounds().size.width - 45 * u - 10, 13, 45 * u, 12));
}

void RZFolioTopicCell::drawRect(CGRect)
{
    auto c = UIGraphicsGetCurrentContext();
    if (!c)
        return;
    const CGFloat W = UIScreen::mainScreen()->bounds().size.width;
    // The summary starts at y 30, so the line falls 10 points below its end: a text height of 32
    // gives 72. The row height must match this sum for the line to close the row.
    const CGFloat y = (topic ? topic->textHeight() : 0) + 40;
    CGContextSetLineCap(c, kCGLineCapButt);
    CGContextSetStrokeColorWithColor(c, pale()->CGColor());
    CGContextSetLineWidth(c, 0.5);
    CGContextMoveToPoint(c, 57, y);
    CGContextAddLineToPoint(c, W, y);
    CGContextStrokePath(c);
    CGContextSetStrokeColorWithColor(c, UIColor::whiteColor()->CGColor());
    CGContextSetLineWidth(c, 1);
    CGContextMoveToPoint(c, 0, 0);
    CGContextAddLineToPoint(c, W, 0);
    CGContextStrokePath(c);
}
