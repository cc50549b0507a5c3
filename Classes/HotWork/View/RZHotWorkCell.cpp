/*
 * Builds a tile from three stacked views when it is created, fills them from one work record in
 * setList, and positions them from the tile's current size in layoutSubviews.
 */
#include <HotWork/View/RZHotWorkCell.h>

#include <Main/Category/UIImage+Category.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <WebImage/UIImageViewWebCache.h>

std::shared_ptr<RZHotWorkCell> RZHotWorkCell::create(CGRect frame)
{
    auto cell = makeObject<RZHotWorkCell>(frame);
    cell->stupSubViews();
    return cell;
}

void RZHotWorkCell::stupSubViews()
{
    contentView()->setBackgroundColor(UIColor::whiteColor());
    imageView = UIImageView::create();
    contentView()->addSubview(imageView);

    // Added after the cover and before the label: the stacking order puts the strip over the
    // picture and the title over the strip.
    imageBackView = UIImageView::create();
    imageBackView->setAlpha(1.0);
    imageBackView->setImage(UIImageCategory::resizeImageWithName("hotwork_cell_back", 0, 1));
    contentView()->addSubview(imageBackView);

    nameLabel = UILabel::create();
    nameLabel->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 12));
    nameLabel->setTextColor(UIColor::whiteColor());
    nameLabel->setBackgroundColor(UIColor::clearColor());
    contentView()->addSubview(nameLabel);
}

// A null work is allowed: the title is cleared and the image loader gets no address, so a reused
// tile drops its old text.
void RZHotWorkCell::setList(const std::shared_ptr<RZWorkList>& work)
{
    list = work;
    UIImageViewWebCache::setImageWithURL(imageView, work ? work->Thumbnail : std::nullopt);
    nameLabel->setText(work ? work->Title : std::nullopt);
}

void RZHotWorkCell::layoutSubviews()
{
    UICollectionViewCell::layoutSubviews();
    const CGRect content = contentView()->bounds();
    const CGFloat w = content.size.width, h = content.size.height;
    const CGFloat s = UIScreen::mainScreen()->bounds().size.width / 320;
    imageView->setFrame(CGRectMake(0, 0, w, h));
    // The title ends 5 points above the bottom edge. On a 320-point screen s is 1, so a 98-point
    // tile puts it at y 81 to 93, inside the strip at 38 to 98.
    nameLabel->setFrame(CGRectMake(4, h - 12 * s - 5, w - 8, 12 * s));
    imageBackView->setFrame(CGRectMake(0, CGRectGetMaxY(imageView->frame()) - 60, w, 60));
}
