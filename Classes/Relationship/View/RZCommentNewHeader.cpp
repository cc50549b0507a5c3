/*
 * Builds one set of subviews and fills it from either of two record types. initWithFrame creates
 * the image view and the three labels once; setWork and setList then write to those same views, so
 * the latest call decides what is shown. Values are passed to the views and the record is not
 * kept, so a later change to it needs another call.
 */
#include <Relationship/View/RZCommentNewHeader.h>

#include <CoreGraphics/CGContext.h>
#include <Main/Model/RZFollowWork.h>
#include <Main/Model/RZWorkList.h>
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
    // Falls back to the system font when the named font can't be loaded, so the labels still get a
    // font of the requested size.
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

} // namespace

RZCommentNewHeader::RZCommentNewHeader(CGRect frame) : UIView(frame) { }

std::shared_ptr<RZCommentNewHeader> RZCommentNewHeader::initWithFrame(CGRect frame)
{
    auto header = makeObject<RZCommentNewHeader>(frame);
    // The fill methods use the subviews without checking them, so they have to exist before the
    // header is handed out.
    header->stupSubViews();
    return header;
}

void RZCommentNewHeader::stupSubViews()
{
    const double S = UIScreen::mainScreen()->bounds().size.width / 320;
    setBackgroundColor(UIColor::colorWithRed(248 / 255.0, 248 / 255.0, 248 / 255.0, 1));

    iconView = UIImageView::createWithImage(UIImage::imageNamed("head_pic"));
    iconView->setFrame(CGRectMake(10, 10, 55, 55));
    addSubview(iconView);

    // Each label is placed from the frame of the view before it, so the order of creation matters.
    // The text column starts at 10 + 55 + 10 = 75; the title sits at y 10, the time at 10 + 16 + 7
    // = 33 and the name at 33 + 10 + 7 = 50. Only the label widths grow with the screen.
    titleLabel = UILabel::create(CGRectMake(CGRectGetMaxX(iconView->frame()) + 10, 10, 230 * S, 16));
    titleLabel->setFont(appFont(16));
    titleLabel->setBackgroundColor(UIColor::clearColor());
    addSubview(titleLabel);

    timeLabel = UILabel::create(CGRectMake(titleLabel->frame().origin.x, CGRectGetMaxY(titleLabel->frame()) + 7, 45 * S, 10));
    timeLabel->setFont(appFont(10));
    timeLabel->setTextColor(UIColor::colorWithRed(142 / 255.0, 145 / 255.0, 147 / 255.0, 1));
    addSubview(timeLabel);

    nameLabel = UILabel::create(CGRectMake(titleLabel->frame().origin.x, CGRectGetMaxY(timeLabel->frame()) + 7, 180 * S, 14));
    nameLabel->setFont(appFont(13));
    addSubview(nameLabel);
}

void RZCommentNewHeader::setWork(const std::shared_ptr<RZFollowWork>& work)
{
    if (!work)
        return;
    UIImageViewWebCache::setImageWithURL(iconView, work->ThumbnailUrl);
    titleLabel->setText(work->Title);
    timeLabel->setText(work->CreateAt());
    // A missing user clears the label, so the nickname of the previous work doesn't stay.
    nameLabel->setText(work->User ? work->User->Nickname : std::nullopt);
}

void RZCommentNewHeader::setList(const std::shared_ptr<RZWorkList>& list)
{
    if (!list)
        return;
    UIImageViewWebCache::setImageWithURL(iconView, list->Thumbnail);
    titleLabel->setText(list->Title);
    timeLabel->setText(list->creatat);
    nameLabel->setText(list->User ? list->User->Nickname : std::nullopt);
}

void RZCommentNewHeader::drawRect(CGRect rect)
{
    auto ctx = UIGraphicsGetCurrentContext();
    // There is no current context outside a drawing pass, and then nothing is drawn.
    if (!ctx)
        return;
    CGContextSetLineCap(ctx, kCGLineCapButt);
    CGContextSetLineWidth(ctx, 0.5);
    CGContextSetRGBStrokeColor(ctx, 171 / 255.0, 171 / 255.0, 171 / 255.0, 1);
    CGContextMoveToPoint(ctx, 0, rect.size.height);
    CGContextAddLineToPoint(ctx, rect.size.width, rect.size.height);
    CGContextStrokePath(ctx);
}
