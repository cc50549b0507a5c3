/*
 * Setting up happens in two steps: create() builds the label before returning the tile, so
 * setList() and layoutSubviews(), which use it unchecked, can run at any time afterwards.
 */
#include <HotWork/View/RZWorkTitleTile.h>

#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>

std::shared_ptr<RZWorkTitleTile> RZWorkTitleTile::create(CGRect frame)
{
    auto tile = makeObject<RZWorkTitleTile>(frame);
    tile->build();
    return tile;
}

void RZWorkTitleTile::build()
{
    contentView()->setBackgroundColor(UIColor::colorWithRed(240 / 255.0, 239 / 255.0, 245 / 255.0, 1));
    nameLabel = UILabel::create();
    nameLabel->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 12));
    nameLabel->setTextColor(UIColor::colorWithRed(25 / 255.0, 26 / 255.0, 27 / 255.0, 1));
    nameLabel->setTextAlignment(NSTextAlignmentCenter);
    contentView()->addSubview(nameLabel);
}

void RZWorkTitleTile::setList(const std::shared_ptr<RZWorkList>& work)
{
    list = work;
    // A null work empties the label, so a reused tile does not keep an earlier title.
    nameLabel->setText(work ? work->Title : std::nullopt);
}

void RZWorkTitleTile::layoutSubviews()
{
    UICollectionViewCell::layoutSubviews();
    const CGRect b = contentView()->bounds();
    // A tile 100 points wide gets a label of 92.
    nameLabel->setFrame(CGRectMake(4, 0, b.size.width - 8, b.size.height));
}
