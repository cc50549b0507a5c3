/*
 * Shows one comment in a table row and reports taps to a delegate. initWithStyle builds the object
 * first and its subviews second, because the tap and button targets need the cell itself.
 * setComment then fills those views from the record, whose cached height sizes the text and, in
 * drawRect, places the line below it. The tap handlers read the same stored Comment, so they
 * follow whatever was set last.
 */
#include <Relationship/View/RZCommentCell.h>

#include <CoreGraphics/CGContext.h>
#include <Main/Category/UIView+GestureRecognizer.h>
#include <Relationship/Model/RZComment.h>
#include <UIKit/NSAttributedString.h>
#include <UIKit/UIButton.h>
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
    // The named font may be unavailable on the device; the system font of the same size then
    // stands in.
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

double screenWidth() { return UIScreen::mainScreen()->bounds().size.width; }

// The picture ends at 10 + 36 = 46, so text starts 11 points after it. The text width W - 67 is
// this 57 plus a 10-point right margin.
constexpr double kTextX = 57;

} // namespace

RZCommentCell::RZCommentCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
}

std::shared_ptr<RZCommentCell> RZCommentCell::initWithStyle(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier)
{
    auto cell = makeObject<RZCommentCell>(style, reuseIdentifier);
    cell->setup();
    cell->stupSubViews();
    return cell;
}

void RZCommentCell::stupSubViews()
{
    const double W = screenWidth();
    auto me = self<RZCommentCell>();
    contentView()->setBackgroundColor(UIColor::clearColor());

    iconView = UIImageView::createWithImage(UIImage::imageNamed("head_pic"));
    // Image views and labels ignore touches by default, so the tap recognizer needs this switch.
    // contentLabel gets its own in setComment, depending on the comment.
    iconView->setUserInteractionEnabled(true);
    UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*iconView, me, &RZCommentCell::click, 1);
    contentView()->addSubview(iconView);

    nameLabel = UILabel::create();
    nameLabel->setFont(appFont(13));
    nameLabel->setText(std::string("打哈丢儿~"));
    contentView()->addSubview(nameLabel);

    contentLabel = UILabel::create();
    contentLabel->setFont(appFont(13));
    contentLabel->setTextColor(UIColor::colorWithRed(96 / 255.0, 96 / 255.0, 96 / 255.0, 1));
    // Zero means no line limit, letting the text wrap to the full measured height.
    contentLabel->setNumberOfLines(0);
    contentLabel->setBackgroundColor(UIColor::clearColor());
    contentLabel->setText(std::string("呀嘿呀果打哈丢儿~巴扎黑~"));
    UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*contentLabel, me, &RZCommentCell::clickReplyUser, 1);
    contentView()->addSubview(contentLabel);

    timeLabel = UILabel::create();
    timeLabel->setFont(appFont(10));
    timeLabel->setTextColor(UIColor::colorWithRed(142 / 255.0, 145 / 255.0, 147 / 255.0, 1));
    timeLabel->setText(std::string("30分钟前"));
    contentView()->addSubview(timeLabel);

    iconView->setFrame(CGRectMake(10, 6, 36, 36));
    iconView->layer()->setCornerRadius(18);
    iconView->setClipsToBounds(true);
    // Each frame builds on the one above: the name spans 8 to 21, the time 27 to 37, and the
    // content starts at 48. Its height stays 0 until setComment knows the text.
    nameLabel->setFrame(CGRectMake(kTextX, 8, W * 180 / 320, 13));
    timeLabel->setFrame(CGRectMake(kTextX, CGRectGetMaxY(nameLabel->frame()) + 6, W * 45 / 320, 10));
    contentLabel->setFrame(CGRectMake(kTextX, CGRectGetMaxY(timeLabel->frame()) + 11, W - 67, 0));

    replyBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    replyBtn->setFrame(CGRectMake(W - 30, 0, 30, 30));
    replyBtn->setImage(UIImage::imageNamed("answer_btn"), UIControlStateNormal);
    replyBtn->addTarget(me, &RZCommentCell::replyComment, UIControlEventTouchUpInside);
    contentView()->addSubview(replyBtn);
}

// Must make the same choice as setComment, since an answer's text carries a prefix and may wrap to
// more lines than the content alone.
double RZCommentCell::textHeightOf(RZComment& comment) { return comment.ReplyUser ? comment.replyTextHeight() : comment.textHeight(); }

void RZCommentCell::setComment(const std::shared_ptr<RZComment>& comment)
{
    // Stored before the null test, so after a null comment the taps report nothing, although the
    // views keep their earlier content.
    Comment = comment;
    if (!comment)
        return;
    auto head = UIImage::imageNamed("head_pic");
    UIImageViewWebCache::setImageWithURL(iconView, comment->User ? comment->User->HeadPhoto : std::nullopt, head);
    timeLabel->setText(comment->SelfCreatat());
    nameLabel->setText(comment->User ? comment->User->Nickname : std::nullopt);
    const double W = screenWidth();
    const double top = CGRectGetMaxY(timeLabel->frame()) + 11;
    if (comment->ReplyUser) {
        // The width must equal RZComment::measuringWidth(), in which the height was measured; a
        // narrower label could wrap further and cut off text.
        contentLabel->setFrame(CGRectMake(kTextX, top, W - 67, comment->replyTextHeight()));
        contentLabel->setAttributedText(comment->replyText());
        // Set in both branches because a reused row keeps the switch from its previous comment.
        contentLabel->setUserInteractionEnabled(true);
    } else {
        contentLabel->setFrame(CGRectMake(kTextX, top, W - 67, comment->textHeight()));
        contentLabel->setAttributedText(comment->comText());
        contentLabel->setUserInteractionEnabled(false);
    }
    // The lines follow the record's height.
    setNeedsDisplay();
}

void RZCommentCell::drawRect(CGRect)
{
    const double W = screenWidth();
    // The content ends at 48 + h and the grey line lies at h + 60, 12 points below: a 40-point
    // text ends at 88, with its line at 100. Without a comment the line is at 60.
    const double h = Comment ? textHeightOf(*Comment) : 0;
    auto ctx = UIGraphicsGetCurrentContext();
    if (!ctx)
        return;
    CGContextSetLineCap(ctx, kCGLineCapButt);
    CGContextSetLineWidth(ctx, 0.5);
    CGContextSetRGBStrokeColor(ctx, 171 / 255.0, 171 / 255.0, 171 / 255.0, 1);
    CGContextMoveToPoint(ctx, kTextX, h + 60);
    CGContextAddLineToPoint(ctx, W, h + 60);
    CGContextStrokePath(ctx);
    // Stroking empties the current path but keeps width and colour, so both are set again for the
    // white line along the top edge.
    CGContextSetLineWidth(ctx, 1);
    CGContextSetRGBStrokeColor(ctx, 1, 1, 1, 1);
    CGContextMoveToPoint(ctx, 0, 0);
    CGContextAddLineToPoint(ctx, W, 0);
    CGContextStrokePath(ctx);
}

void RZCommentCell::click()
{
    // The locked pointer keeps the delegate alive during the call. The user is passed on as stored
    // and may be null.
    if (auto d = delegate.lock(); d && Comment)
        d->commentCellSelectedUser(*this, Comment->User);
}

void RZCommentCell::clickReplyUser()
{
    // Plain comments switch the label's taps off; the check keeps a stray call harmless too.
    if (auto d = delegate.lock(); d && Comment && Comment->ReplyUser)
        d->commentCellSelectedUser(*this, Comment->ReplyUser);
}

void RZCommentCell::replyComment()
{
    // Hands over the whole comment, not just its user, so the delegate knows which comment is
    // being answered.
    if (auto d = delegate.lock(); d && Comment)
        d->commentCellReplyWithComment(*this, Comment);
}
