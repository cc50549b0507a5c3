/*
 * Stacks a picture, a translucent shade and a centred title, all filling the tile, and picks the
 * title font from the tile's size at layout time.
 */
#include <HotWork/View/RZHotWorkTopicCell.h>

#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <WebImage/UIImageViewWebCache.h>

std::shared_ptr<RZHotWorkTopicCell> RZHotWorkTopicCell::create(CGRect frame)
{
    auto cell = makeObject<RZHotWorkTopicCell>(frame);
    cell->stupSubViews();
    return cell;
}

void RZHotWorkTopicCell::stupSubViews()
{
    imageView = UIImageView::create();
    // Aspect fill scales the picture until it covers the tile, so it can overhang the edges;
    // clipping keeps the excess off the neighbouring tiles.
    imageView->setClipsToBounds(true);
    imageView->setBackgroundColor(UIColor::whiteColor());
    imageView->setContentMode(UIViewContentModeScaleAspectFill);
    contentView()->addSubview(imageView);

    // Added between picture and title, the shade darkens the picture but leaves the white text at
    // full brightness.
    m_shade = UIView::create(contentView()->bounds());
    m_shade->setBackgroundColor(UIColor::colorWithWhite(0, 0.3));
    contentView()->addSubview(m_shade);

    titleLabel = UILabel::create();
    titleLabel->setTextColor(UIColor::whiteColor());
    titleLabel->setTextAlignment(NSTextAlignmentCenter);
    contentView()->addSubview(titleLabel);
}

void RZHotWorkTopicCell::layoutSubviews()
{
    UICollectionViewCell::layoutSubviews();
    const CGRect content = contentView()->bounds();
    imageView->setFrame(content);
    titleLabel->setFrame(content);
    // A grid makes its cells at their item's size; ours are made empty and sized afterwards, so the
    // shade takes the content's bounds here, where it would have had them from the start.
    m_shade->setFrame(content);
    const CGFloat s = UIScreen::mainScreen()->bounds().size.width / 320;
    // The width is tested first. On a 320-point screen the limit is 150 points: a tile 150 wide
    // gets size 25, one 100 wide and 160 high gets bold 20, and one 100 by 100 gets bold 17.
    if (bounds().size.width >= 150 * s)
        titleLabel->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 25));
    else if (bounds().size.height > 150 * s)
        titleLabel->setFont(UIFont::boldSystemFontOfSize(20));
    else
        titleLabel->setFont(UIFont::boldSystemFontOfSize(17));
}

void RZHotWorkTopicCell::setImgUrl(const std::optional<std::string>& link)
{
    // The weak reference keeps a pending load from holding the picture view alive after its tile
    // is gone.
    std::weak_ptr<UIImageView> view = imageView;
    UIImageViewWebCache::setImageWithURL(imageView, link, nullptr, ImageLoadOptions {},
        [view](const std::shared_ptr<UIImage>& image, const std::optional<NSError>&, bool) {
            if (auto v = view.lock())
                v->setImage(image);
        });
}

void RZHotWorkTopicCell::setTitle(const std::optional<std::string>& text)
{
    title = text;
    titleLabel->setText(text);
}
