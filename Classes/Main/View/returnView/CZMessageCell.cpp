/*
 * Builds a chat row once and refills it for each message. cellWithTableView takes a pooled row or
 * goes through initWithStyle, where makeView creates the subviews; setMessageFrame then puts text,
 * pictures and the ready-made rectangles into them. The content view owns the subviews and the
 * cell keeps weak references, which setMessageFrame locks before use.
 */
#include <Main/View/returnView/CZMessageCell.h>

#include <Main/Category/UIImage+CZHelp.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UITableView.h>

const std::string CZMessageCell::identifier = "message";

CZMessageCell::CZMessageCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
}

std::shared_ptr<CZMessageCell> CZMessageCell::initWithStyle(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier)
{
    auto cell = makeObject<CZMessageCell>(style, reuseIdentifier);
    cell->setup();
    cell->makeView();
    return cell;
}

std::shared_ptr<CZMessageCell> CZMessageCell::cellWithTableView(UITableView& tableView)
{
    // The cast gives null for an empty pool as well as for a row of another class; both end in a
    // new row.
    if (auto cell = std::dynamic_pointer_cast<CZMessageCell>(tableView.dequeueReusableCellWithIdentifier(identifier)))
        return cell;
    return initWithStyle(UITableViewCellStyleDefault, identifier);
}

void CZMessageCell::makeView()
{
    auto time = UILabel::create();
    time->setTextAlignment(NSTextAlignmentCenter);
    time->setFont(UIFont::systemFontOfSize(13));
    contentView()->addSubview(time);
    // Once makeView returns, the content view's reference is what keeps the label alive, so it has
    // to be added there and not just assigned here.
    timeView = time;

    auto icon = UIImageView::create();
    contentView()->addSubview(icon);
    iconView = icon;

    auto text = UIButton::buttonWithType(UIButtonTypeCustom);
    text->titleLabel()->setFont(UIFont::systemFontOfSize(CZMessageFrame::kTextFontSize));
    // Zero lines means no limit, so long text wraps inside the bubble.
    text->titleLabel()->setNumberOfLines(0);
    const double p = CZMessageFrame::kPadding;
    text->setContentEdgeInsets(UIEdgeInsetsMake(p, p, p, p));
    contentView()->addSubview(text);
    textView = text;

    setBackgroundColor(UIColor::clearColor());
    contentView()->setBackgroundColor(UIColor::clearColor());
}

void CZMessageCell::setMessageFrame(const std::shared_ptr<CZMessageFrame>& frame)
{
    m_messageFrame = frame;
    const std::shared_ptr<CZMessage> none;
    const auto& m = frame ? frame->message() : none;
    // Type 0 is the user's own message, other types a reply. Without a message the row falls to
    // the user's own look, with no text and, when the frame record is missing too, empty
    // rectangles.
    const bool own = !m || m->type == 0;
    if (auto time = timeView.lock()) {
        time->setText(m ? std::optional<std::string>(m->time) : std::nullopt);
        time->setFrame(frame ? frame->timeF() : CGRectZero);
    }
    if (auto icon = iconView.lock()) {
        icon->setImage(UIImage::imageNamed(own ? "me" : "other"));
        icon->setFrame(frame ? frame->iconF() : CGRectZero);
    }
    if (auto text = textView.lock()) {
        text->setTitle(m ? std::optional<std::string>(m->text) : std::nullopt, UIControlStateNormal);
        text->setFrame(frame ? frame->textF() : CGRectZero);
        text->setBackgroundImage(UIImageCZHelp::resizableImageWithImage(own ? "chat_send_red_nor" : "chat_send_gray_nor"), UIControlStateNormal);
        text->setTitleColor(own ? UIColor::whiteColor() : UIColor::colorWithRed(0x3D / 255.0, 0x42 / 255.0, 0x45 / 255.0, 1), UIControlStateNormal);
    }
}
