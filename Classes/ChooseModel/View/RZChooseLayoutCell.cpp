/*
 * Builds a gallery thumbnail and installs the bundled package when its button is tapped. create()
 * constructs the cell and then runs build(), which makes the three subviews; layoutSubviews,
 * setLayout and downLoadLayout use them unchecked, so build() has to come first. A tap swaps the
 * button for the progress bar and leaves the outcome in m_lastInstall.
 */
#include <ChooseModel/View/RZChooseLayoutCell.h>

#include <Foundation/Log.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSString.h>
#include <Foundation/Sandbox.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIProgressView.h>
#include <WebImage/UIImageViewWebCache.h>

std::shared_ptr<RZChooseLayoutCell> RZChooseLayoutCell::create(CGRect frame)
{
    auto cell = makeObject<RZChooseLayoutCell>(frame);
    // build() hands self<RZChooseLayoutCell>() to the button as its target, so it runs on the
    // finished object and not in the constructor.
    cell->build();
    return cell;
}

void RZChooseLayoutCell::build()
{
    layer()->setShadowColor(UIColor::blackColor()->CGColor());
    layer()->setShadowOffset(CGSizeMake(0, 2));
    layer()->setShadowOpacity(0.2f);

    imageView = UIImageView::create(contentView()->bounds());
    contentView()->addSubview(imageView);

    downLoadBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    downLoadBtn->setBackgroundImage(UIImage::imageNamed("down_btn"), UIControlStateNormal);
    downLoadBtn->addTarget(self<RZChooseLayoutCell>(), &RZChooseLayoutCell::downLoadLayout, UIControlEventTouchUpInside);
    contentView()->addSubview(downLoadBtn);

    progressView = UIProgressView::create();
    progressView->trackTintColor = UIColor::lightGrayColor();
    progressView->progressTintColor = UIColor::colorWithRed(254 / 255.0, 36 / 255.0, 84 / 255.0, 1);
    progressView->setHidden(true);
    contentView()->addSubview(progressView);
}

void RZChooseLayoutCell::layoutSubviews()
{
    UICollectionViewCell::layoutSubviews();
    const CGRect content = contentView()->bounds();
    imageView->setFrame(content);
    // Both controls hang from the bottom edge: in a cell 100 high the button spans y 72 to 97 and
    // the bar y 89 to 92.
    downLoadBtn->setFrame(CGRectMake(3, content.size.height - 28, 25, 25));
    progressView->setFrame(CGRectMake(5, content.size.height - 11, content.size.width - 10, 3));
}

void RZChooseLayoutCell::setLayout(const std::shared_ptr<RZModelLayout>& value)
{
    // The layout itself is not kept; only its picture is shown (no placeholder).
    UIImageViewWebCache::setImageWithURL(imageView, value ? value->Thumbnail : std::nullopt, nullptr, ImageLoadOptions {});
}

std::string RZChooseLayoutCell::createFileWithName(const std::string& name)
{
    return NSString::stringByAppendingPathComponent(Sandbox::cachesDirectory(), name);
}

void RZChooseLayoutCell::downLoadLayout()
{
    progressView->setHidden(false);
    downLoadBtn->setHidden(true);
    auto package = NSBundle::mainBundle()->pathForResource("258", "zip");
    // The folder name is fixed, so every cell unpacks into the same place in the caches folder.
    const std::string folder = createFileWithName("258");
    // A missing package takes the same road as an unreadable one: nothing stored, folder removed.
    m_lastInstall = RZLayoutPackage::installLayoutPackage(package.value_or(NSBundle::mainBundle()->bundlePath() + "/258.zip"), folder);
}
