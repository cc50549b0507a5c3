/*
 * Lays out a tile with a square picture, a border of the same size above it and a name underneath.
 * build creates the three views without frames, and layoutSubviews places them whenever the cell
 * is laid out. setTopic changes the name and picture while setSelected changes the text colour and
 * the border, so the two can be called in either order.
 */
#include <Edit/MutableImagePicker/RZMutableImageStyleCell.h>

#include <QuartzCore/CALayer.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <WebImage/UIImageViewWebCache.h>

namespace {

std::shared_ptr<UIColor> pink() { return UIColor::colorWithRed(254 / 255.0, 36 / 255.0, 84 / 255.0, 1); }

} // namespace

std::shared_ptr<RZMutableImageStyleCell> RZMutableImageStyleCell::create(CGRect frame)
{
    auto cell = makeObject<RZMutableImageStyleCell>(frame);
    cell->build();
    return cell;
}

void RZMutableImageStyleCell::build()
{
    imageView = UIImageView::create(CGRectZero);
    imageView->setContentMode(UIViewContentModeScaleAspectFill);
    // Needed both for the rounded corners and to cut off what aspect fill draws outside the
    // square.
    imageView->setClipsToBounds(true);
    // The ground a theme without a picture shows.
    imageView->setBackgroundColor(UIColor::colorWithWhite(1, 0.15));
    imageView->layer()->setCornerRadius(3);
    contentView()->addSubview(imageView);

    selectedFrame = UIView::create(CGRectZero);
    selectedFrame->setBackgroundColor(UIColor::clearColor());
    selectedFrame->layer()->setBorderColor(pink()->CGColor());
    selectedFrame->layer()->setBorderWidth(2);
    selectedFrame->layer()->setCornerRadius(3);
    // The border view lies over the picture and would otherwise be the view that receives the
    // touches.
    selectedFrame->setUserInteractionEnabled(false);
    selectedFrame->setHidden(true);
    contentView()->addSubview(selectedFrame);

    nameLabel = UILabel::create(CGRectZero);
    nameLabel->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 11));
    nameLabel->setTextColor(UIColor::whiteColor());
    nameLabel->setTextAlignment(NSTextAlignmentCenter);
    nameLabel->setBackgroundColor(UIColor::clearColor());
    contentView()->addSubview(nameLabel);
}

void RZMutableImageStyleCell::layoutSubviews()
{
    UICollectionViewCell::layoutSubviews();
    const CGRect b = contentView()->bounds();
    // Keeps at least 20 points for the name. A 100 by 90 cell gives side = min(100, 70) = 70, a
    // picture at x = 15 and a label 20 high; a 60 by 100 cell gives side 60 and a label 40 high.
    const CGFloat side = std::min(b.size.width, b.size.height - 20);
    const CGRect picture = CGRectMake((b.size.width - side) / 2, 0, side, side);
    imageView->setFrame(picture);
    selectedFrame->setFrame(picture);
    nameLabel->setFrame(CGRectMake(0, side, b.size.width, b.size.height - side));
}

void RZMutableImageStyleCell::setTopic(const std::shared_ptr<RZTopic>& topic)
{
    m_topic = topic;
    nameLabel->setText(topic ? topic->ThemeName : std::nullopt);
    // A reused tile never keeps another theme's picture: no address clears it at once.
    std::optional<std::string> address;
    // An empty address is treated like a missing one, so both reach the loader as no address.
    if (topic && topic->Thumbnail && !topic->Thumbnail->empty())
        address = topic->Thumbnail;
    UIImageViewWebCache::setImageWithURL(imageView, address);
}

void RZMutableImageStyleCell::setSelected(bool selected)
{
    UICollectionViewCell::setSelected(selected);
    nameLabel->setTextColor(selected ? pink() : UIColor::whiteColor());
    selectedFrame->setHidden(!selected);
}
