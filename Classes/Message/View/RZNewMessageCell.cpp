/*
 * Builds the row of one message with fixed columns and lets setMessage fill it and settle the
 * vertical places that depend on the comment. The text and the heart share one spot, and the
 * comment's type decides which is shown. A left swipe is passed to the delegate along with the
 * cell itself, because the cell does not know its row number. The separator is drawn by hand from
 * the title's column.
 */
#include <Message/View/RZNewMessageCell.h>

#include <CoreGraphics/CGContext.h>
#include <Main/Category/UIView+GestureRecognizer.h>
#include <Message/Model/RZNewMessage.h>
#include <UIKit/NSAttributedString.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <WebImage/UIImageViewWebCache.h>

namespace {

std::shared_ptr<UIFont> appFont(double size)
{
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

double screenWidth() { return UIScreen::mainScreen()->bounds().size.width; }

std::shared_ptr<UIColor> rgb(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

} // namespace

RZNewMessageCell::RZNewMessageCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
}

std::shared_ptr<RZNewMessageCell> RZNewMessageCell::initWithStyle(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier)
{
    auto cell = makeObject<RZNewMessageCell>(style, reuseIdentifier);
    cell->setup();
    cell->stupSubViews();
    UIViewGestureRecognizer::addSwipeGestureRecognizerAddTarg(*cell, cell, &RZNewMessageCell::delegateCell, UISwipeGestureRecognizerDirectionLeft);
    return cell;
}

void RZNewMessageCell::stupSubViews()
{
    const double W = screenWidth();
    auto content = contentView();

    iconView = UIImageView::create(CGRectMake(10, 11, 37, 37));
    // Half of the 37 point side, 18.5, makes a circle; the picture is cut to it only because the
    // view also clips to its bounds.
    iconView->layer()->setCornerRadius(iconView->frame().size.height / 2);
    iconView->setClipsToBounds(true);
    content->addSubview(iconView);

    workImageView = UIImageView::create(CGRectMake(W - 54, 11, 44, 44));
    content->addSubview(workImageView);

    nameLabel = UILabel::create(CGRectMake(CGRectGetMaxX(iconView->frame()) + 9, 11, W * 200 / 320, 14));
    content->addSubview(nameLabel);

    // Made with no height; setMessage gives it the measured one. Its top is y 33: the name ends at
    // 25, plus 8.
    contentLabel = UILabel::create(CGRectMake(nameLabel->frame().origin.x, CGRectGetMaxY(nameLabel->frame()) + 8, W * 220 / 320, 0));
    contentLabel->setNumberOfLines(0);
    contentLabel->setFont(appFont(14));
    content->addSubview(contentLabel);

    timeLabel = UILabel::create(CGRectMake(contentLabel->frame().origin.x, 0, W * 100 / 320, 11));
    timeLabel->setFont(appFont(11));
    timeLabel->setTextColor(rgb(0xBB, 0xBB, 0xBB));
    content->addSubview(timeLabel);

    // The dot starts at (43, 9), above the avatar's top at 11. It is added to the content view and
    // not to the avatar, whose clipping would cut it off, and after the avatar so that it lies
    // over it.
    pointView = UIView::create(CGRectMake(CGRectGetMaxX(iconView->frame()) - 4, iconView->frame().origin.y - 2, 4, 4));
    pointView->layer()->setCornerRadius(2);
    pointView->setBackgroundColor(rgb(0xFE, 0x24, 0x54));
    content->addSubview(pointView);

    goodView = UIImageView::create(CGRectMake(timeLabel->frame().origin.x, 0, 16.2, 13.8));
    goodView->setImage(UIImage::imageNamed("mess_heart"));
    content->addSubview(goodView);
}

void RZNewMessageCell::setMessage(const std::shared_ptr<RZNewMessage>& m)
{
    // With null the message is dropped but the row keeps what it showed.
    message = m;
    if (!m)
        return;
    // Pictures load without a placeholder; a reused row shows no picture of another message.
    UIImageViewWebCache::setImageWithURL(iconView, m->Commenter ? m->Commenter->HeadPhoto : std::nullopt);
    UIImageViewWebCache::setImageWithURL(workImageView, m->Work ? m->Work->Thumbnail : std::nullopt);
    nameLabel->setAttributedText(m->selfTitle());
    pointView->setHidden(m->readed);
    auto comment = m->Comment ? m->Comment : std::make_shared<RZMessageComment>();
    timeLabel->setText(comment->SelfCeateAt());
    contentLabel->setText(comment->Content);
    CGRect text = contentLabel->frame();
    text.size.height = comment->contentHeight();
    contentLabel->setFrame(text);
    const bool like = comment->Type == 1;
    contentLabel->setHidden(like);
    goodView->setHidden(!like);
    CGRect time = timeLabel->frame();
    // Uses the text's new frame, so it must follow setFrame above. With a contentHeight of 40 the
    // text runs from 33 to 73 and the time from 81 to 92, leaving 10 points in a row of 40 + 62 =
    // 102. A like goes the same way: its text is hidden, but the frame still places the time.
    time.origin.y = CGRectGetMaxY(contentLabel->frame()) + 8;
    timeLabel->setFrame(time);
    CGRect heart = goodView->frame();
    heart.origin.y = contentLabel->frame().origin.y;
    goodView->setFrame(heart);
    setNeedsDisplay();
}

void RZNewMessageCell::delegateCell()
{
    // The delegate is held weakly, so a swipe after its end does nothing.
    if (auto d = delegate.lock())
        d->delectedWith(self<RZNewMessageCell>());
}

void RZNewMessageCell::drawRect(CGRect rect)
{
    auto ctx = UIGraphicsGetCurrentContext();
    if (!ctx)
        return;
    CGContextSetLineCap(ctx, kCGLineCapButt);
    CGContextSetLineWidth(ctx, 0.5);
    CGContextSetRGBStrokeColor(ctx, 0xAB / 255.0, 0xAB / 255.0, 0xAB / 255.0, 1);
    // The line is centred on the bottom edge, so half of its 0.5 point width falls inside the row.
    CGContextMoveToPoint(ctx, nameLabel->frame().origin.x, rect.size.height);
    CGContextAddLineToPoint(ctx, rect.size.width, rect.size.height);
    CGContextStrokePath(ctx);
}
