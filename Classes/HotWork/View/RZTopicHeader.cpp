/*
 * Shows a topic's picture, title and description, and moves the picture with a scroll offset.
 * setTopic fills the views, layoutSubviews sets shade and texts from the bottom edge, and
 * layoutHeaderViewForScrollViewOffset places the picture and remembers the offset. Nothing here
 * listens to a scroll view, so the offset has to be passed in whenever it changes.
 */
#include <HotWork/View/RZTopicHeader.h>

#include <Foundation/NSString.h>
#include <Foundation/NSURL.h>
#include <Main/Category/UIImage+Category.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <WebImage/UIImageViewWebCache.h>

#include <algorithm>
#include <cmath>

std::shared_ptr<RZTopicHeader> RZTopicHeader::create(CGRect frame)
{
    auto header = makeObject<RZTopicHeader>(frame);
    header->build();
    return header;
}

void RZTopicHeader::build()
{
    setBackgroundColor(UIColor::colorWithRed(239 / 255.0, 239 / 255.0, 246 / 255.0, 1));
    setClipsToBounds(true);
    imageView = UIImageView::create(bounds());
    imageView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    imageView->setContentMode(UIViewContentModeScaleAspectFill);
    imageView->setClipsToBounds(true);
    addSubview(imageView);

    shdowView = UIImageView::create();
    shdowView->setImage(UIImageCategory::resizeImageWithName("hotwork_cell_back", 0, 1));
    shdowView->setAlpha(0.7);
    addSubview(shdowView);

    label = UILabel::create();
    label->setTextColor(UIColor::whiteColor());
    label->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 12));
    label->setNumberOfLines(0);
    addSubview(label);

    titleLabel = UILabel::create();
    titleLabel->setTextColor(UIColor::whiteColor());
    titleLabel->setFont(UIFont::fontWithName("FZYunDongHeiS-M-GB", 25));
    titleLabel->layer()->setShadowColor(UIColor::blackColor()->CGColor());
    titleLabel->layer()->setShadowOffset(CGSizeMake(0.1, 0.1));
    titleLabel->layer()->setShadowOpacity(0.5f);
    titleLabel->layer()->setShadowRadius(1);
    addSubview(titleLabel);
}

std::optional<std::string> RZTopicHeader::pictureAddress(const std::optional<std::string>& thumbnailUrl)
{
    if (!thumbnailUrl || thumbnailUrl->empty())
        return std::nullopt;
    // An address that parses is already escaped as it should be; escaping it again would turn its
    // "%20" into "%2520" and load nothing.
    if (NSURL::URLWithString(*thumbnailUrl))
        return thumbnailUrl;
    return NSString::stringByAddingPercentEscapesForURL(*thumbnailUrl);
}

void RZTopicHeader::setTopic(const std::shared_ptr<RZHotworkTopic>& topic)
{
    // A null topic empties the picture and both texts, so a reused header keeps nothing of the
    // last one.
    UIImageViewWebCache::setImageWithURL(imageView, pictureAddress(topic ? topic->ThumbnailUrl : std::nullopt), nullptr, ImageLoadOptions {});
    label->setText(topic ? topic->Description : std::nullopt);
    titleLabel->setText(topic ? topic->Title() : std::nullopt);
}

void RZTopicHeader::layoutSubviews()
{
    UICollectionReusableView::layoutSubviews();
    const CGFloat W = UIScreen::mainScreen()->bounds().size.width, u = W / 320;
    const CGRect b = bounds();
    // At W = 320 and a height of 200 the shade starts at 120, the title spans 150 to 178 and the
    // description 181 to 196.
    shdowView->setFrame(CGRectMake(0, b.size.height - 80, W, 80));
    titleLabel->setFrame(CGRectMake(10, b.size.height - 50 * u, W - 20, 28 * u));
    label->setFrame(CGRectMake(10, CGRectGetMaxY(titleLabel->frame()) + 3, W - 20, 15));
    // Replays the last offset, so a layout pass in mid-scroll fits the picture to the new bounds
    // without losing its shift or the texts' alpha.
    layoutHeaderViewForScrollViewOffset(CGPointMake(0, m_offsetY));
}

void RZTopicHeader::layoutHeaderViewForScrollViewOffset(CGPoint offset)
{
    m_offsetY = offset.y;
    const CGRect b = bounds();
    if (offset.y > 0) {
        // The picture lags behind the content; its size is the header's (as at offset 0, which a
        // scroll from a pull passes through).
        imageView->setFrame(CGRectMake(0, std::max<CGFloat>(offset.y * kParallaxDeltaFactor, 0), b.size.width, b.size.height));
        // The shifted picture reaches below the header; clipping keeps it off what follows.
        setClipsToBounds(true);
        titleLabel->setAlpha(1);
        label->setAlpha(1);
        return;
    }
    // Pulled down by d, the picture starts d higher and is d taller, so its bottom stays on the
    // header's: at height 200 and offset −30 it starts at −30 and is 230 high. It leaves the
    // bounds at the top, hence no clipping. Offset 0 also comes this way and gives exactly the
    // bounds.
    const CGFloat d = std::fabs(offset.y);
    imageView->setFrame(CGRectMake(0, -d, b.size.width, b.size.height + d));
    setClipsToBounds(false);
    // Falls evenly from 1 at rest to 0 at kMaxTitleAlphaOffset; the max keeps a longer pull from
    // going negative.
    const CGFloat alpha = std::max<CGFloat>(0, 1 - d / kMaxTitleAlphaOffset);
    titleLabel->setAlpha(alpha);
    label->setAlpha(alpha);
}
