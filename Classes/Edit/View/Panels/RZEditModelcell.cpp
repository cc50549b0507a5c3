/*
 * Shows one web picture filling a cell, over a soft shadow. The address is stored and its load
 * started in the same call, so setting it is all a caller needs to do for the picture.
 */
#include <Edit/View/Panels/RZEditModelcell.h>

#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <WebImage/UIImageViewWebCache.h>

RZEditModelcell::RZEditModelcell(CGRect frame)
    : UICollectionViewCell(frame)
{
}

std::shared_ptr<RZEditModelcell> RZEditModelcell::create(CGRect frame)
{
    auto cell = makeObject<RZEditModelcell>(frame);
    cell->build();
    return cell;
}

void RZEditModelcell::build()
{
    coruntImageView = UIImageView::create(contentView()->bounds());
    // Aspect fill can overflow the frame, so the picture is clipped here. Clipping the cell's own
    // layer instead would cut off its shadow.
    coruntImageView->setClipsToBounds(true);
    coruntImageView->setContentMode(UIViewContentModeScaleAspectFill);
    contentView()->addSubview(coruntImageView);
    setBackgroundColor(UIColor::clearColor());
    layer()->setShadowColor(UIColor::blackColor()->CGColor());
    layer()->setShadowOffset(CGSizeMake(0, 2));
    layer()->setShadowOpacity(0.2f);
}

void RZEditModelcell::layoutSubviews()
{
    UICollectionViewCell::layoutSubviews();
    // A cell may be made with a zero frame and sized later, so the picture follows the content
    // view on each pass.
    coruntImageView->setFrame(contentView()->bounds());
}

void RZEditModelcell::setImageurl(const std::optional<std::string>& url)
{
    m_imageurl = url;
    auto placeholder = UIImage::imageNamed("folio.jpg");
    // Default options: the thumbnail's server must present a certificate that validates.
    ImageLoadOptions options;
    // A failed load keeps the placeholder on show.
    UIImageViewWebCache::setImageWithURL(coruntImageView, url, placeholder, options);
}
