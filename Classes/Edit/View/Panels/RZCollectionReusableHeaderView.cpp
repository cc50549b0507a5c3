/*
 * Builds a strip header holding one fixed-size picture and centres it again whenever the header is
 * laid out.
 */
#include <Edit/View/Panels/RZCollectionReusableHeaderView.h>

#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>

std::shared_ptr<RZCollectionReusableHeaderView> RZCollectionReusableHeaderView::create(CGRect frame)
{
    auto header = makeObject<RZCollectionReusableHeaderView>(frame);
    header->build();
    return header;
}

void RZCollectionReusableHeaderView::build()
{
    imageView = UIImageView::create(CGRectMake(0, (frame().size.height - 91) / 2, 52, 91));
    imageView->setImage(UIImage::imageNamed("more_page"));
    imageView->setBackgroundColor(UIColor::redColor());
    addSubview(imageView);
}

void RZCollectionReusableHeaderView::layoutSubviews()
{
    UICollectionReusableView::layoutSubviews();
    // A height of 191 puts the top at 50. A header shorter than 91 gives a negative top, so the
    // picture overhangs equally at both ends.
    imageView->setFrame(CGRectMake(0, (bounds().size.height - 91) / 2, 52, 91));
}
