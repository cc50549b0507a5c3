/*
 * Stacks a thumbnail and a selection picture in the content view and keeps both at the cell's
 * size.
 */
#include <Edit/View/EditCellViews/RZEditViewVcCell.h>

#include <Main/Category/UIImage+Category.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImageView.h>
#include <WebImage/UIImageViewWebCache.h>

std::shared_ptr<RZEditViewVcCell> RZEditViewVcCell::initWithFrame(CGRect frame)
{
    auto cell = makeObject<RZEditViewVcCell>(frame);
    cell->setUp();
    return cell;
}

void RZEditViewVcCell::setUp()
{
    setUserInteractionEnabled(true);
    // These frames are provisional: with the default CGRectZero they are empty until
    // layoutSubviews sizes both pictures.
    imageView = UIImageView::create(bounds());
    contentView()->addSubview(imageView);
    setBackgroundColor(UIColor::clearColor());
    selectedImageView = UIImageView::create(bounds());
    selectedImageView->setImage(UIImageCategory::imageWithName("selected_bg"));
    selectedImageView->setHidden(true);
    // Added after imageView, so it lies above the thumbnail when shown.
    contentView()->addSubview(selectedImageView);
    // With a clear background and no shadow path set, the shadow follows the opaque parts of the
    // cell's contents.
    layer()->setShadowColor(UIColor::blackColor()->CGColor());
    layer()->setShadowOffset(CGSizeMake(0, 1));
    layer()->setShadowOpacity(0.2f);
    layer()->setShadowRadius(1);
}

void RZEditViewVcCell::layoutSubviews()
{
    UICollectionViewCell::layoutSubviews();
    imageView->setFrame(bounds());
    selectedImageView->setFrame(bounds());
}

void RZEditViewVcCell::setUrl(const std::optional<std::string>& url)
{
    // A thumbnail that does not load leaves the placeholder in the cell.
    UIImageViewWebCache::setImageWithURL(imageView, url, UIImageCategory::imageWithName("folio.jpg"));
}

void RZEditViewVcCell::setSelected(bool selected)
{
    // The base call keeps the cell's own selected state in step with the picture toggled below.
    UICollectionViewCell::setSelected(selected);
    selectedImageView->setHidden(!selected);
}
